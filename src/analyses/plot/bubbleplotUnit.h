// Plot > "Bubble plot": the first two selected columns as a scatter plot whose third column sets
// each point's circle, by its size or, with the colour map, by its colour; largest bubbles first,
// so that small ones stay in sight on top.
#pragma once

#include <QWidget>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tcombotrack;
class Tgraphbox;

class TbubbleplotForm : public QWidget {
  Q_OBJECT
public:
  explicit TbubbleplotForm(QWidget* owner);
  ~TbubbleplotForm() override;

  void execute();
  // The whole graph from the kept copy and the options; the graph's replot.
  void columnsplot();

  grcontextP grc = nullptr;  // owned by PaintBox1, new for every run
  TmyarrayP arr;             // column 1 x, 2 y, 3 the size

  Tgraphbox* PaintBox1;
  QCheckBox *labelsCheck, *ellipseCheck, *mstCheck, *flipCheck, *colorCheck, *subtractCheck;
  QLabel* bubbleLabel;
  Tcombotrack* bubbleComboTrackBar;  // 0..100: the size factor, or the radius in px under the colour map
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
};

}  // namespace lumo
