// A graph paint box whose bitmap has the size the window gives it rather than the box's own, and
// which shows that bitmap scaled by a zoom: for a window that sizes its drawing itself (a large tree
// in a scroll box) and zooms the view of it without drawing it again.
#pragma once

#include "graph/graphbox.h"

namespace lumo {

class Tzoomgraphbox : public Tgraphbox {
  Q_OBJECT
public:
  using Tgraphbox::Tgraphbox;

  // The bitmap takes size (white when it changes), the box size x zoom. The caller replots.
  void setbitmapsize(QSize size, double zoom);
  double zoom() const { return zoom_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  // The box's size never changes the bitmap.
  void resizeEvent(QResizeEvent* event) override;

private:
  double zoom_ = 1;
};

}  // namespace lumo
