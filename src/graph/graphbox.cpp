#include "graph/graphbox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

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
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(grc_->bitmap);
}

void Tgraphbox::replot() {
  setscale(grc_);
  drawnobjects_ += grc_->grobjects.size();
  drawgraph(grc_);
  update();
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
  QPainter p(this);
  p.fillRect(event->rect(), Qt::white);
  p.drawImage(0, 0, grc_->bitmap);
}

void Tgraphbox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize size = event->size();
  if (size.width() <= 0 || size.height() <= 0) return;
  grc_->bitmap = whitebitmap(size);
  replot();
}

}  // namespace lumo
