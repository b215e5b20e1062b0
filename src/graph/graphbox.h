// The paint box of a command window's graph: it owns the graph context, keeps the context's bitmap
// at its own size and shows it. Every window that draws a graph places one (or more) of these and
// builds its objects into graph().
#pragma once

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
  // setscale, drawgraph and a repaint: what a window calls after building or changing its objects.
  void replot();
  // The objects the box's renders have drawn, summed over them: a window that opens with a graph of
  // n objects should have drawn n, not draw them once at its design size and again as it is shown.
  std::size_t drawnobjects() const { return drawnobjects_; }
  // A "Graph settings" button for the window's bottom panel, bound to this graph.
  QPushButton* makesettingsbutton(QWidget* parent);
  // Fills the preferences window from the graph and shows it, not modal.
  void graphsettingsButtonClick();
  // Puts the graph's bitmap on the clipboard as a picture.
  void copybitmap() const;

  QSize sizeHint() const override { return {520, 440}; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* owner_;
  grcontextP grc_;
  std::size_t drawnobjects_ = 0;
};

}  // namespace lumo
