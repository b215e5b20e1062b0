// Geometry > Points with z values (2D+z) > "Gridding": scattered points x, y, z interpolated onto a
// regular grid over a square region by inverse distance weighting, thin-plate spline, multiquadric
// or ordinary kriging, each on the residuals of a least-squares plane that is added back. The
// semivariogram of the residuals (with the four models and the search for the best one) is live
// from the start; the grid is shown as a colour map, listed, and optionally cross-validated by
// leaving out each point in turn. Compute runs on the UI thread, letting events run once a row.
#pragma once

#include <QWidget>
#include <cstdint>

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
class Tbusyguard;
class Tgraphbox;
class Tsquarebox;
class Tresultgrid;

class TgriddingForm : public QWidget {
  Q_OBJECT
public:
  explicit TgriddingForm(QWidget* owner);
  ~TgriddingForm() override;

  void execute();
  void compute();

  // The square gridding region: 1.05 times the larger range of the points about their centre.
  void boundgridding(double& x0, double& x1, double& y0, double& y1) const;
  // Residual surfaces at the M x N nodes (row 1 the top, edge to edge over the region) into grd
  // (sized by the caller); false, after Gauss's message, when a system is singular. Each lets the
  // event loop run after every row when a busy guard is active.
  void movingaverage(TarrayDD& grd, std::int32_t M, std::int32_t N);
  bool gridspline(TarrayDD& grd, std::int32_t M, std::int32_t N);
  bool kriging(TarrayDD& grd, TarrayDD& vari, std::int32_t M, std::int32_t N);
  // Leave-one-out residual estimate of point l into jack[l].
  void movingaverage_jack(std::int32_t l, TarrayD& jack);
  bool gridspline_jack(std::int32_t l, TarrayD& jack);
  bool kriging_jack(std::int32_t l, TarrayD& jack);

  // The semivariogram.
  void calcbins();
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

  std::int32_t pairsN = 0;
  TarrayD dvec, svec;
  std::int32_t numbins = 10;
  TarrayD bindvec, binsvec;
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
  void rowdone(std::int32_t i, std::int32_t rows);
  void redrawsemi();
  // The node coordinates of the grid being computed.
  double nodex(std::int32_t j, std::int32_t cols) const;
  double nodey(std::int32_t i, std::int32_t rows) const;

  Tbusyguard* busy_ = nullptr;
  bool typed_[3] = {false, false, false};  // nugget, range, scale edited since last read
};

}  // namespace lumo
