// Timeseries > "Simple smoothers": one evenly spaced series smoothed by a moving average, a Gaussian
// kernel, a moving median, exponential (AR1) smoothing, Savitzky-Golay polynomials or non-local
// means. Missing cells stay missing and are left out of every window, so that windows shrink at the
// ends of the series and across its gaps.
#pragma once

#include <QWidget>
#include <cstdint>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TsmoothForm : public QWidget {
  Q_OBJECT
public:
  explicit TsmoothForm(QWidget* owner);
  ~TsmoothForm() override;

  void execute();
  // Enables the controls of the chosen smoother, smooths, plots and fills the table.
  void compute();
  void columnsplot();
  void fillgrid();

  // The smoothers of filtertypeCombo, in its order.
  enum : int {
    movingaverage = 0,
    gaussian = 1,
    movingmedian = 2,
    ar1 = 3,
    savitzkygolay2 = 4,
    savitzkygolay4 = 5,
    nonlocalmeans = 6
  };
  struct Toptions {
    int points = 3;      // window of 2 (points div 2) + 1 positions
    double alpha = 0.5;  // AR1
    int search = 7;      // non-local means: offsets -search..search
    double lambda = 1;   // non-local means: the scale of patch distances
  };
  // vec[1..n] smoothed by that smoother; the missing value wherever vec has it.
  static TarrayD smoothed(const TarrayD& vec, std::int32_t n, int smoother, const Toptions& options);

  // Savitzky-Golay coefficients of polynomial order m for nl points before and nr after, derivative
  // ld (0 smooths), into c[1..np] in wrap-around order: offset k at ((np - k) mod np) + 1.
  static void savgol(TarrayD& c, int np, int nl, int nr, int ld, int m);
  // Solves a x = b for the LU factors of ludecompose (a and indx), b[1..n] becoming x.
  static void lubksb(const TarrayDD& a, int n, const TarrayI& indx, TarrayD& b);

  TcolumnsP columns;
  std::int32_t ndata = 0;
  TarrayD vec, vecout;  // [1..ndata]
  double lambda = 1;    // the last valid value typed into lambdaEdit

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QComboBox* filtertypeCombo;
  QSpinBox *avnSpin, *searchSpin;
  QDoubleSpinBox* alphaSpin;
  QLineEdit* lambdaEdit;
  QCheckBox *origCheck, *flipCheck;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;

private:
  void avnSpinChange();
  void lambdaEditChange();

  QWidget *pointsRow, *alphaRow, *lambdaRow, *searchRow;  // each control with its label
};

}  // namespace lumo
