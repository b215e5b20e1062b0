/*
 * Gives a command window its row of standard buttons and carries out their clicks on the window
 * and layout passed to the constructor. Copy prefers the window's copyhandler and otherwise takes
 * the text found by shownresulttext.
 */
#include "app/bottompanel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"

namespace lumo {

Tbottompanel::Tbottompanel(QWidget* window, QWidget* layout, const QString& helppage, int which)
    : QWidget(window), window_(window), layout_(layout), helppage_(helppage) {
  setObjectName(QStringLiteral("bottomPanel"));
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(6, 4, 6, 4);
  // Makes a button only if its flag is in which, and returns null otherwise. With which = 9 only
  // Close and Help exist, and copyButton and printButton stay null.
  auto add = [&](int flag, const char* caption, const char* name, void (Tbottompanel::*click)()) {
    if (!(which & flag)) return static_cast<QPushButton*>(nullptr);
    auto* b = new QPushButton(QLatin1String(caption), this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, click);
    row_->addWidget(b);
    return b;
  };
  closeButton = add(closebutton, "Close", "closeButton", &Tbottompanel::closeButtonClick);
  copyButton = add(copybutton, "Copy", "copyButton", &Tbottompanel::copyButtonClick);
  printButton = add(printbutton, "Print", "printButton", &Tbottompanel::printButtonClick);
  helpButton = add(helpbutton, "Help", "helpButton", &Tbottompanel::helpButtonClick);
  // The stretch takes the free space, so whatever is added to the row later sits at the right end.
  row_->addStretch(1);
}

// The bar is made on demand, so it follows the controls added to the row before the first call;
// name has no effect after that.
QProgressBar* Tbottompanel::progressbar(const QString& name) {
  if (!bar_) {
    bar_ = new QProgressBar(this);
    bar_->setObjectName(name);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setFixedWidth(160);
    bar_->hide();
    row_->addWidget(bar_);
  }
  return bar_;
}

void Tbottompanel::closeButtonClick() { window_->close(); }

void Tbottompanel::copyButtonClick() {
  if (copyhandler) {
    copyhandler();
    return;
  }
  QString text;
  // The clipboard keeps its contents when no grid or report is in view.
  if (shownresulttext(layout_, text)) QGuiApplication::clipboard()->setText(text);
}

void Tbottompanel::printButtonClick() {
  if (TmainForm* m = mainForm()) m->printform(layout_);
}

void Tbottompanel::helpButtonClick() { openhelp(window_, helppage_); }

bool shownresulttext(QWidget* layout, QString& text) {
  QWidget* top = layout->window();
  for (QWidget* w : layout->findChildren<QWidget*>()) {
    // Visibility is judged relative to the window, so a widget on a hidden tab page is passed over
    // even though it is a child of layout.
    if (!w->isVisibleTo(top)) continue;
    if (auto* g = qobject_cast<Tresultgrid*>(w)) {
      text = gridtotext(*g);
      return true;
    }
    if (auto* r = qobject_cast<Treportview*>(w)) {
      text = r->plaintext();
      return true;
    }
  }
  return false;
}

}  // namespace lumo
