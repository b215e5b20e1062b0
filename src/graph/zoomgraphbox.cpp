/*
 * Holds the drawing at one size and the widget at another: setbitmapsize sets both, and paintEvent
 * stretches the bitmap over the widget by the stored zoom.
 */
#include "graph/zoomgraphbox.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace lumo {

void Tzoomgraphbox::setbitmapsize(QSize size, double zoom) {
  zoom_ = zoom;
  grcontextP grc = graph();
  // An unchanged size keeps the drawn pixels, so a call for a new zoom alone loses nothing.
  if (grc->bitmap.size() != size) {
    grc->bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
    grc->bitmap.fill(Qt::white);
  }
  setFixedSize(std::max(1, static_cast<int>(size.width() * zoom)),
               std::max(1, static_cast<int>(size.height() * zoom)));
  update();
}

void Tzoomgraphbox::paintEvent(QPaintEvent* event) {
  paintrender();
  QPainter p(this);
  p.fillRect(event->rect(), Qt::white);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.scale(zoom_, zoom_);
  p.drawImage(0, 0, graph()->bitmap);
}

void Tzoomgraphbox::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

}  // namespace lumo
