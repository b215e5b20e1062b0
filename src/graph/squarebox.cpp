/*
 * Wraps a child widget and, on every resize or change of aspect, fits it to the space as a square
 * plus extra height, or by a plot ratio.
 */
#include "graph/squarebox.h"

#include <QLayout>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace lumo {

Tsquarebox::Tsquarebox(QWidget* child, int extra, QSize hint)
    : QWidget(child->parentWidget()), child_(child), extra_(extra), hint_(hint) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Must come before setParent(), while the layout still holds the child; replaceWidget() hands
  // back the old layout item for the caller to delete.
  if (QWidget* parent = child->parentWidget(); parent && parent->layout())
    delete parent->layout()->replaceWidget(child, this);
  child->setParent(this);
  child->show();
}

void Tsquarebox::setaspect(double ratio) {
  aspect_ = std::isfinite(ratio) && ratio > 0 ? std::clamp(ratio, 1e-3, 1e3) : 0;
  place();
}

void Tsquarebox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void Tsquarebox::place() {
  if (aspect_ > 0) {
    constexpr int across = 120, down = 140;  // the graph engine's margins
    // At 520 x 540 with aspect 0.5, min(400, 800) gives a plot 400 wide and a child of 520 x 340.
    const double plot = std::max(1.0, std::min<double>(width() - across, (height() - down) / aspect_));
    const int w = static_cast<int>(std::lround(plot)) + across;
    const int h = static_cast<int>(std::lround(plot * aspect_)) + down;
    child_->setGeometry(std::max(0, (width() - w) / 2), 0, w, h);
    return;
  }
  const int w = std::max(1, std::min(width(), height() - extra_));
  child_->setGeometry((width() - w) / 2, 0, w, w + extra_);
}

}  // namespace lumo
