#include "support/workbench.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/startupforms.h"
#include "sheet/maingrid.h"

namespace lumo::test {

workbench::workbench() : main_(std::make_unique<TmainForm>()) { createstartupforms(main_.get()); }

workbench::~workbench() = default;

void workbench::processevents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

void sendkey(QWidget* target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

}  // namespace

void workbench::typeincell(int c, int r, const QString& text) {
  processevents();  // no editor of an earlier edit is left
  Tmaingrid* view = main_->MainGrid;
  view->setfocuscell(c, r);
  // The first key opens the editor, which receives it; the rest go to the editor.
  QWidget* target = view;
  for (int i = 0; i < text.size(); ++i) {
    sendkey(target, text[i].toUpper().unicode(), text.mid(i, 1));
    if (auto* editor = view->viewport()->findChild<QLineEdit*>()) target = editor;
  }
  sendkey(target, Qt::Key_Return, QStringLiteral("\r"));
  processevents();
}

QString resultstext(QWidget* window) {
  QString out;
  for (auto* g : window->findChildren<Tresultgrid*>())
    out += QStringLiteral("## grid ") + g->objectName() + u'\n' + gridtotext(*g);
  for (auto* r : window->findChildren<Treportview*>())
    out += QStringLiteral("## report ") + r->objectName() + u'\n' + r->plaintext() + u'\n';
  return out;
}

}  // namespace lumo::test
