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

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* child_;
  int extra_;
  QSize hint_;
};

}  // namespace lumo
