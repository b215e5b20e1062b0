// The canvas draws with antialiasing. Lines and boxes parallel to the axes (frame, axes, ticks,
// grid, bars, legend keys) are drawn without it: a 1 px line on whole pixels then stays one dark
// pixel wide instead of two grey ones.
#pragma once

#include <QPainter>

namespace lumo {

class Tcrispedges {
public:
  explicit Tcrispedges(QPainter& canvas)
      : canvas_(canvas), was_(canvas.testRenderHint(QPainter::Antialiasing)) {
    canvas_.setRenderHint(QPainter::Antialiasing, false);
  }
  ~Tcrispedges() { canvas_.setRenderHint(QPainter::Antialiasing, was_); }
  Tcrispedges(const Tcrispedges&) = delete;
  Tcrispedges& operator=(const Tcrispedges&) = delete;

private:
  QPainter& canvas_;
  bool was_;
};

}  // namespace lumo
