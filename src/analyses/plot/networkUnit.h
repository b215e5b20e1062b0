// Plot > "Network plot": the selected rows as nodes, joined where their similarity in percent of the
// matrix's range reaches the edge cutoff, laid out on a circle, by forces or by principal
// coordinates; or the selection read as a rows-by-columns incidence table, rows and columns on two
// lines joined by S-curves. The similarities and layouts compute as a background task that can be
// stopped.
#pragma once

#include <QWidget>
#include <memory>

#include "analyses/common/plotframe.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;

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
  // Starts the similarities, edge counts and node positions of the chosen similarity layout with
  // the edge cutoff newcutoff as a background task; a run under way gives way to it. The fields take
  // the results, and the layout is drawn, at the hand-over; when the similarity index or the
  // eigen-decomposition fails (they have said why) every field stays as it was, and a window that
  // has shown nothing yet hides. False when no run could start.
  bool recompute(double newcutoff);
  bool recompute() { return recompute(requestedcutoff_); }
  // The link counts of the incidence table, at once; a run under way is stopped first.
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
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  int computedlayout = -1;           // the algoCombo item the fields were computed for; -1 none

  Tgraphbox* PaintBox1;
  QComboBox *corrCombo, *algoCombo;
  QLineEdit* cutoffEdit;
  QPushButton* redrawButton;
  QCheckBox *labelsCheck, *scalenodesCheck, *edgelengthCheck;
  QSlider* TrackBar1;  // node size in percent, 1 to 200
  QLabel* Label4;      // the node size as a whole number
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;  // shown while a computation runs, beside its Stop button

private:
  // Recomputes for the chosen layout and draws it, at once or at the hand-over of its task; false
  // when nothing was drawn or started.
  bool recomputeanddraw(double newcutoff);
  // Draws the layout the fields hold.
  void redraw();
  void preparegraph();

  double requestedcutoff_ = 50;  // the cutoff of the latest run started, the window's from its hand-over
};

}  // namespace lumo
