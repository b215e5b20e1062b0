#include "graph/squarebox.h"

#include <QLayout>
#include <QResizeEvent>
#include <algorithm>

namespace lumo {

Tsquarebox::Tsquarebox(QWidget* child, int extra, QSize hint)
    : QWidget(child->parentWidget()), child_(child), extra_(extra), hint_(hint) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  if (QWidget* parent = child->parentWidget(); parent && parent->layout())
    delete parent->layout()->replaceWidget(child, this);
  child->setParent(this);
  child->show();
}

void Tsquarebox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = std::max(1, std::min(width(), height() - extra_));
  child_->setGeometry((width() - w) / 2, 0, w, w + extra_);
}

}  // namespace lumo
