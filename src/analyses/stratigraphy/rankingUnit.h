// Stratigraphy > "Ranking-Scaling": the events (columns) observed at levels in wells (rows) ranked
// into their most likely order by presorting and the modified Hay method, each position with its
// range of uncertainty, then scaled by the normal z-values of the pair frequencies into distances
// between successive events; with the events per well, the scattergram of one well with its line
// of correlation, the dendrogram of the scaled sequence and the deviations of one event.
#pragma once

#include <QWidget>
#include <memory>

#include "analyses/stratigraphy/rankingcore.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tnumberbox;
class Tpooltask;
class Tresultgrid;

class TrankingForm : public QWidget {
  Q_OBJECT
public:
  explicit TrankingForm(QWidget* owner);
  ~TrankingForm() override;

  // Takes the selection and shows the window; nothing is computed until "Compute".
  void execute();
  void goButtonClick();

  void fillranking();
  void fillscaling();
  void plotevdistrib();
  void plotscatter();
  void plotdendro();
  void plotvariance();

  TmyarrayP arr;
  int M = 0, N = 0;
  int kc = 1, mc1 = 1, mc2 = 1;
  double tol = 0;
  TarrayDD events;       // wells (in reverse row order) x accepted events
  TarrayI eventindices;  // the selection column of each accepted event
  TarrayDD s, s2;
  TarrayD Ai, rank;
  TarrayII irange;
  Tscaling scaling;  // z, qdar, mpair, ircode, jircod, st, wgt, ssize

  QTabWidget* TabControl1;
  Tnumberbox *wellthreshNumber, *pairthreshNumber, *scalethreshNumber, *tolNumber;
  QPushButton* goButton;
  QLabel *Label8, *Label10, *Label6;
  QProgressBar* progressBar;
  Tresultgrid *rankingGrid, *scalingGrid;
  Tgraphbox *PaintBox1, *PaintBox2, *PaintBox3, *PaintBox4;
  QPushButton *graphsetButton1, *graphsetButton2, *graphsetButton3, *graphsetButton4;
  QSpinBox *wellSpin, *varianceSpin;
  QLabel *wellLabel, *eventLabel;
  QCheckBox *rankdepthCheck, *scaledoptseqCheck, *LOCCheck, *labelCheck;
  QCheckBox *rankdepthvarCheck, *scaledoptseqvarCheck;
  Tbottompanel* bottomPanel;
  QWidget* Layout1;

  bool processing = false;
  bool computed = false;  // the results belong to the copy held

private:
  void clearresults();
  // The tables and graphs of the run held.
  void showresults();
  // The points of well w (a row of the copy) in the scaled sequence, with their columns: at the
  // cumulative distance or the position, at the level or its dense rank.
  int wellpoints(int w, bool scaled, bool ranked, TarrayD& x, TarrayD& y, TarrayI& cols) const;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
