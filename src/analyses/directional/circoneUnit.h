// Geometry > Directional analysis > "Circular, one sample": one column of angles in degrees, their
// mean direction with a normal and a bootstrapped interval, the von Mises concentration, Watson's
// test of the von Mises distribution and three tests of uniformity, with a rose or arrow plot.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tnumberbox;
class Treportview;

class TcirconeForm : public QWidget {
  Q_OBJECT
public:
  explicit TcirconeForm(QWidget* owner);
  ~TcirconeForm() override;

  // Takes the selection (one column) and shows statistics and plot; does nothing while computing.
  void execute();
  // The statistics of the kept column under the two computing options, into the report; the angles
  // are left prepared for the plot. The event loop runs at a few points meanwhile.
  void recompute();
  // The rose or arrow plot from what recompute left and the plot options.
  void columnsplot();
  // boot[1..5000]: the sorted deviations from thetaorg of the mean directions of 5000 resamples of
  // vec[1..n], drawn from the shared generator.
  void meanbootstrap(const TarrayD& vec, TarrayD& boot, int n, double thetaorg);

  void geoCheckChange();
  void orientCheckChange();

  TcolumnsP columns;
  const Tcolumn* column = nullptr;  // the one column of columns
  int n = 0;
  TarrayD vec;      // the values; after recompute in the plot's convention, normalised
  TarrayD vecd;     // axial data: each axis as its two directions
  TarrayI origrow;  // the place (1..nall) of each value in its column
  double theta = 0, bconflow = 0, bconfhigh = 0;
  int error = 0;  // 1 from the start of recompute until it has completed
  bool processing = false;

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
  void statistics();
};

}  // namespace lumo
