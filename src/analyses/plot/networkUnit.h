// Plot > "Network plot": the selected rows as nodes, joined where their similarity in percent of the
// matrix's range reaches the edge cutoff, laid out on a circle, by forces or by principal
// coordinates; or the selection read as a rows-by-columns incidence table, rows and columns on two
// lines joined by S-curves.
#pragma once

#include <QWidget>

#include "analyses/plot/plotframe.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace lumo {

class Tbottompanel;
class Tgraphbox;

class TnetworkForm : public QWidget {
  Q_OBJECT
public:
  // The items of algoCombo.
  enum { circular, fruchtermanreingold, principalcoordinates, bipartitelinear };

  explicit TnetworkForm(QWidget* owner);
  ~TnetworkForm() override;

  void execute();
  // "Redraw" only for the force-directed layout; no similarity index for the incidence table.
  void setbuttons();
  // Similarities, edge counts and node positions of the chosen similarity layout; false, with
  // every field as it was, when the similarity index or the eigen-decomposition failed (they have
  // said why) or a computation is under way.
  bool recompute();
  // The link counts of the incidence table; false while a computation is under way.
  bool recompute_bipartite();
  void columnsplot();
  void columnsplot_bipartite();
  double fr(double x, double k) const;
  double fa(double x, double k) const;
  void transform(TarrayDD& A) const;

  void corrComboChange();
  void algoComboChange();
  void cutoffEditChange();
  void redrawButtonClick();
  void TrackBar1Change();

  grcontextP grc = nullptr;  // owned by PaintBox1; made at the first drawing and kept from run to run
  TmyarrayP arr;
  int M = 0, N = 0;  // rows (nodes), columns
  TarrayDD carr;     // similarity of each ordered pair of rows in percent of the matrix's range
  double cutoff = 50;
  TarrayI cardinality, cardinalitycol;
  int maxcard = 1, maxcardcol = 1;
  TarrayD Vposx, Vposy;
  bool processing = false;
  int computedlayout = -1;  // the algoCombo item the fields were computed for; -1 none

  Tgraphbox* PaintBox1;
  QComboBox *corrCombo, *algoCombo;
  QLineEdit* cutoffEdit;
  QPushButton* redrawButton;
  QCheckBox *labelsCheck, *scalenodesCheck, *edgelengthCheck;
  QSlider* TrackBar1;  // node size in percent, 1 to 200
  QLabel* Label4;      // the node size as a whole number
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  // Recomputes for the chosen layout, then draws it; false when nothing was drawn.
  bool recomputeanddraw();
  // Draws the layout the fields hold.
  void redraw();
  void preparegraph();
};

}  // namespace lumo
