// A holder that keeps its one widget at height = width + extra, as large as fits, across the middle
// and at the top: a graph box with extra 20 has a square plot area, the engine leaving 120 px across
// and 140 down for its margins.
#pragma once

#include <QWidget>

namespace lumo {

class Tsquarebox : public QWidget {
  Q_OBJECT
public:
  // child becomes the holder's; the holder takes the child's place in its layout when there is one.
  Tsquarebox(QWidget* child, int extra, QSize hint);

  QSize sizeHint() const override { return hint_; }
  // A plot area of this height to width (a map's extents: y over x) in place of the square one,
  // for a graph box with the engine's margins; 0 goes back to the square rule.
  void setaspect(double ratio);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* child_;
  int extra_;
  QSize hint_;
  double aspect_ = 0;
  void place();
};

}  // namespace lumo
