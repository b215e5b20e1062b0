// Plot > "XY graph": the selected columns taken in pairs (x, y) and drawn as points, lines or
// silhouettes, with group hulls and ellipses, the minimal spanning tree, row and group labels and
// the reference curves of the van Krevelen diagram; pairs may be told apart as groups of their own.
#pragma once

#include <QWidget>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tgraphbox;

class TgraphxyForm : public QWidget {
  Q_OBJECT
public:
  explicit TgraphxyForm(QWidget* owner);
  ~TgraphxyForm() override;

  void execute();
  // The whole graph from the kept copy and the options; the graph's replot.
  void columnsplot();

  grcontextP grc = nullptr;  // owned by PaintBox1, new for every run
  TcolumnsP columns;         // column 2k - 1 the x and column 2k the y of pair k
  int N2 = 0;                // the number of pairs

  Tgraphbox* PaintBox1;
  QLabel* styleLabel;
  QCheckBox *pointsCheck, *lineCheck, *silhouetteCheck, *logCheck, *avgCheck, *ellipseCheck, *convexCheck,
      *mstCheck, *labelsCheck, *grouplabelsCheck, *vankrevelenCheck, *flipCheck, *columnCheck;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
  // The message of the first check the copy fails, empty when it passes them all.
  QString checkcolumns() const;
  void addvankrevelen(bool flip);
};

}  // namespace lumo
