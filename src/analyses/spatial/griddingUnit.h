// Geometry > Points with z values (2D+z) > "Gridding": scattered points x, y, z interpolated onto a
// regular grid over a square region by inverse distance weighting, thin-plate spline, multiquadric
// or ordinary kriging, each on the residuals of a least-squares plane that is added back. The
// semivariogram of the residuals (with the four models and the search for the best one) is live
// from the start; the grid is shown as a colour map, listed, and optionally cross-validated by
// leaving out each point in turn. Compute runs as a background task that can be stopped.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Tgraphbox;
class Tsquarebox;
class Tresultgrid;

// One gridding: the points (x, y and the residuals z of the plane b0 + b1 x + b2 y), the method and
// its options, and what it makes: the surface g at the rows x cols nodes (row 1 the top, edge to edge
// over the region minx..maxx, miny..maxy) with the plane added back, the kriging standard deviations
// v, and with crossval each point's leave-one-out estimate in jack.
struct Tgriddingrun {
  enum method_t { idw, thinplate, multiquadric, kriging };
  std::int32_t n = 0;
  TarrayD x, y, z;
  double b0 = 0, b1 = 0, b2 = 0;
  double minx = 0, maxx = 0, miny = 0, maxy = 0;
  std::int32_t rows = 0, cols = 0;
  method_t method = idw;
  std::int32_t nn = 0;  // the neighbourhood of inverse distance weighting
  int model = 0;        // the semivariogram of kriging
  double nugget = 0, scale = 0, range = 0;
  bool crossval = false;
  TarrayDD g, v;
  TarrayD jack;
  bool ok = false;

  double nodex(std::int32_t j) const;
  double nodey(std::int32_t i) const;
  double semimodel(double h) const;
};

// Computes the run; false, after Gauss's message, when a system is singular. progress is told the
// steps done of the whole run (grid rows, then points left out) before each step.
bool griddingcompute(Tgriddingrun& run, const std::function<void(double done, double total)>& progress);

class TgriddingForm : public QWidget {
  Q_OBJECT
public:
  explicit TgriddingForm(QWidget* owner);
  ~TgriddingForm() override;

  void execute();
  void compute();

  // The square gridding region: 1.05 times the larger range of the points about their centre.
  void boundgridding(double& x0, double& x1, double& y0, double& y1) const;
  // The semivariogram.
  // The bins of the pairs, and with counts the distance counts' histogram as well.
  void calcbins(bool counts = false);
  double semimodel(double x, int model) const;
  void optimButtonClick();
  void semicolumnsplot();

  void columnsplot();
  void fillnumbers();
  void fillcrossval();

  TmyarrayP arr;
  std::int32_t arrM = 0;
  TarrayD arrx, arry, arrzorg, arrz, arrzjack;
  TarrayI origrow;  // the block row of each point, for its name
  double b0 = 0, b1 = 0, b2 = 0;
  TarrayD convexx, convexy;
  double minx = 0, maxx = 0, miny = 0, maxy = 0;
  TarrayDD grd, varians;
  std::int32_t M = 0, N = 0;
  bool computed = false, processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets

  // The pairs' distances and semivariances are binned as they are made, never held: a table of
  // all of them would be quadratic in the points.
  std::int64_t pairsN = 0;
  std::int32_t numbins = 10;
  TarrayD bindvec, binsvec;
  std::vector<std::int64_t> histvec;  // the distance counts' histogram over 0..maxxsemi
  double maxxsemi = 0;
  int semivarmodel = -1;
  double nugget = 0, scale = 0, range = 0;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QLineEdit *NNEdit, *columnEdit, *rowEdit;
  QRadioButton *inverseRadio, *splineRadio, *multiRadio, *krigingRadio;
  QCheckBox* crossvalCheck;
  QPushButton* computeButton;
  QComboBox* modelCombo;
  QLineEdit *nuggetEdit, *rangeEdit, *scaleEdit, *binsEdit;
  QPushButton* optimButton;
  QLabel* r2Label;
  QRadioButton *semiRadio, *countRadio;
  QPushButton *graphsetButton, *graphsetButton2;
  Tgraphbox *PaintBox1, *PaintBox2;
  Tsquarebox* mapholder;  // holds PaintBox2 at the map's proportions
  QCheckBox *dataCheck, *labelsCheck, *contourCheck, *convexCheck;
  QGroupBox* plotGroupBox;
  QRadioButton *valuesRadio, *stdRadio;
  Tresultgrid *numbersGrid, *crossvalGrid;
  QLabel* mseLabel;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  void redrawsemi();

  std::int32_t binnedfor_ = 0;  // the bins the vectors above were made for; 0 when out of date
  bool countsmade_ = false;     // histvec made with them

  bool typed_[3] = {false, false, false};  // nugget, range, scale edited since last read
};

}  // namespace lumo
