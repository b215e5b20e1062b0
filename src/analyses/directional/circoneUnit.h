// Geometry > Directional analysis > "Circular, one sample": one column of angles in degrees, their
// mean direction with a normal and a bootstrapped interval, the von Mises concentration, Watson's
// test of the von Mises distribution and three tests of uniformity, with a rose or arrow plot.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tnumberbox;
class Treportview;

// What a run of the window computes: the values in the plot's convention and the report.
struct Tcirconerun {
  TarrayD vec, vecd;
  TarrayI origrow;
  int n = 0;
  double theta = 0, bconflow = 0, bconfhigh = 0;
  QString report;
};

class TcirconeForm : public QWidget {
  Q_OBJECT
public:
  explicit TcirconeForm(QWidget* owner);
  ~TcirconeForm() override;

  // Takes the selection (one column) and shows statistics and plot.
  void execute();
  // The statistics of the kept column under the two computing options, on a pool thread; the
  // report and the angles prepared for the plot at the hand-over. A run started while one goes on
  // replaces it.
  void recompute();
  // The statistics of column c under the options into out, on any thread; step gets the bootstrap's
  // resamples and then the Monte Carlo replicates done and may end the run by throwing.
  static void statistics(const Tcolumn& c, bool axial, bool geo, Tcirconerun& out, const Tstepfunction& step);
  // The rose or arrow plot from what recompute left and the plot options.
  void columnsplot();
  // boot[1..5000]: the sorted deviations from thetaorg of the mean directions of 5000 resamples of
  // vec[1..n] (axes with axial), drawn from the shared generator.
  static void meanbootstrap(const TarrayD& vec, TarrayD& boot, int n, double thetaorg, bool axial,
                            const Tstepfunction& step);

  void geoCheckChange();
  void orientCheckChange();

  TcolumnsP columns;
  const Tcolumn* column = nullptr;  // the one column of columns
  int n = 0;
  TarrayD vec;      // the values; after recompute in the plot's convention, normalised
  TarrayD vecd;     // axial data: each axis as its two directions
  TarrayI origrow;  // the place (1..nall) of each value in its column
  double theta = 0, bconflow = 0, bconfhigh = 0;
  int error = 1;                              // 1 until a run has been handed over
  bool shownaxial = false, showngeo = false;  // the options of the run shown
  bool processing = false;
  // Runs on the pool thread before each run; empty in the program. Tests hold a run on it.
  std::function<void()> taskhook;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QWidget *TabItemRose, *TabItemStats;
  Treportview* TMSFMXHTMLText1;
  Tgraphbox* PaintBox1;
  QWidget* Panel4;
  QCheckBox *geoCheck, *orientCheck, *equalareaCheck, *meanCheck, *kdeCheck, *countsCheck;
  Tnumberbox* plotbinsNumber;
  QRadioButton *roseRadio, *arrowRadio, *noneRadio, *coarseRadio, *fineRadio;
  QPushButton* graphsetButton;
  QProgressBar* AniIndicator1;
  Tbottompanel* bottomPanel;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
