#include "graph/graphbox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

#include "graph/graphprefUnit.h"
#include "graph/grrender.h"
#include "graph/grscale.h"

namespace lumo {

namespace {

QImage whitebitmap(QSize size) {
  QImage bitmap(size, QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::white);
  return bitmap;
}

}  // namespace

Tgraphbox::Tgraphbox(QWidget* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_OpaquePaintEvent);
  grc_ = newgraph(whitebitmap(sizeHint()), this, owner);
}

Tgraphbox::~Tgraphbox() { freegraph(grc_); }

grcontextP Tgraphbox::renewgraph() {
  const QSize size = grc_->bitmap.isNull() ? sizeHint() : grc_->bitmap.size();
  freegraph(grc_);
  grc_ = newgraph(whitebitmap(size), this, owner_);
  update();
  return grc_;
}

void Tgraphbox::copybitmap() const {
  rendernow();
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(grc_->bitmap);
}

void Tgraphbox::replot() {
  setscale(grc_);
  // The command that changed the graph answers for what its render would meet, though the render
  // itself waits for the paint.
  watchrender(grc_);
  stale_ = true;
  update();
}

void Tgraphbox::rendernow() const {
  if (!stale_) return;
  stale_ = false;
  setscale(grc_);
  drawnobjects_ += grc_->grobjects.size();
  ++renders_;
  drawgraph(grc_);
}

QPushButton* Tgraphbox::makesettingsbutton(QWidget* parent) {
  auto* b = new QPushButton(QStringLiteral("Graph settings"), parent);
  b->setObjectName(QStringLiteral("graphsetButton"));
  b->setAutoDefault(false);
  connect(b, &QPushButton::clicked, this, &Tgraphbox::graphsettingsButtonClick);
  return b;
}

void Tgraphbox::graphsettingsButtonClick() {
  auto* pref = qobject_cast<TgraphprefForm*>(grc_->prefForm.data());
  if (!pref) return;
  pref->init();
  pref->show();
  pref->raise();
}

void Tgraphbox::paintEvent(QPaintEvent* event) {
  paintrender();
  QPainter p(this);
  p.fillRect(event->rect(), Qt::white);
  p.drawImage(0, 0, grc_->bitmap);
}

void Tgraphbox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize size = event->size();
  if (size.width() <= 0 || size.height() <= 0) return;
  grc_->bitmap = whitebitmap(size);
  // Qt paints the box after a resize, which renders it at its new size.
  setscale(grc_);
  stale_ = true;
}

void Tgraphbox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (window() == watchedwindow_) return;
  if (watchedwindow_) watchedwindow_->removeEventFilter(this);
  watchedwindow_ = window();
  watchedwindow_->installEventFilter(this);
}

bool Tgraphbox::eventFilter(QObject* watched, QEvent* event) {
  // A window that has just filled its tables and labels settles its layout a level a turn, and its
  // repaint may come before the last level: the box would render at the size it has and again at
  // the one it gets. The layouts waiting are done first, so that the render is at the final size.
  if (watched == watchedwindow_.data() && event->type() == QEvent::UpdateRequest && stale_ && isVisible())
    for (int level = 0; level < 6; ++level)
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  return QWidget::eventFilter(watched, event);
}

void Tgraphbox::paintrender() {
  // A paint runs from the event loop, where a fault of the render has no window to report to: the
  // box then shows what the render had drawn, and the next replot tries again.
  try {
    rendernow();
  } catch (const std::exception&) {
  }
}

}  // namespace lumo
