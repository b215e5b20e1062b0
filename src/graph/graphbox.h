// The paint box of a command window's graph: it owns the graph context, keeps the context's bitmap
// at its own size and shows it. Every window that draws a graph places one (or more) of these and
// builds its objects into graph().
#pragma once

#include <QPointer>
#include <QWidget>

#include "graph/grcontext.h"

class QPushButton;

namespace lumo {

class Tgraphbox : public QWidget {
  Q_OBJECT
public:
  // owner: the command window, which the graph's preferences window belongs to.
  Tgraphbox(QWidget* owner, QWidget* parent = nullptr);
  ~Tgraphbox() override;

  grcontextP graph() const { return grc_; }
  // Throws the graph away, with its objects, settings and preferences window, and puts a new one
  // from newgraph in its place, drawing at the box's size: for a window whose every run starts from
  // the default settings. The old context pointer is dead afterwards; the new one is returned.
  grcontextP renewgraph();
  // setscale now, and drawgraph when the box next paints: what a window calls after building or
  // changing its objects. The render waits for the paint so that the replots, resizes and the
  // showing of one turn of the event loop draw the graph once, at the size it is shown at, and a
  // box that is not shown (a tab out of view, a window not yet open) draws nothing.
  void replot();
  // The render a replot or resize left waiting, done now: for whatever reads the bitmap itself (a
  // copy, a bitmap export) rather than looking at the box. Nothing when none is waiting.
  void rendernow() const;
  // The objects the box's renders have drawn, summed over them: a window that opens with a graph of
  // n objects should have drawn n, not draw them once at its design size and again as it is shown.
  std::size_t drawnobjects() const { return drawnobjects_; }
  // The renders of the graph onto the box's bitmap so far.
  int renders() const { return renders_; }
  // A "Graph settings" button for the window's bottom panel, bound to this graph.
  QPushButton* makesettingsbutton(QWidget* parent);
  // Fills the preferences window from the graph and shows it, not modal.
  void graphsettingsButtonClick();
  // Puts the graph's bitmap on the clipboard as a picture.
  void copybitmap() const;

  QSize sizeHint() const override { return {520, 440}; }

protected:
  // rendernow, from a paint event.
  void paintrender();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* owner_;
  grcontextP grc_;
  // The bitmap is the box's picture of its graph, brought up to date whenever it is looked at.
  mutable std::size_t drawnobjects_ = 0;
  mutable int renders_ = 0;
  mutable bool stale_ = false;  // the bitmap lags the objects, settings or size: the next paint renders
  QPointer<QWidget> watchedwindow_;  // the window whose repaints the box looks at
};

}  // namespace lumo
