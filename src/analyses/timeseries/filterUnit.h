// Timeseries > "FIR filter": a linear-phase lowpass, highpass, bandpass or bandstop filter designed
// by the Parks-McClellan exchange from band edges, a transition width and a number of taps; its gain
// and impulse responses, and on request one evenly spaced series filtered without phase shift.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

// The equiripple design of a filter with a symmetric impulse response. Arrays are zero-based;
// frequencies in cycles per sample, 0 to 0.5. r is the number of cosine terms less one: r + 1
// extremal frequencies carry the alternation.

// The dense-grid points of the band lo..hi: 32 r per unit of width, rounded.
int remezbandpoints(double lo, double hi, int r);
// The grid of every band's points (each band's desired gain and weight), spaced 0.5/(16 r) from the
// band's lower edge, the band's last point moved onto its upper edge. gridsize is the sum of
// remezbandpoints over the bands.
void CreateDenseGrid(int r, int numband, const std::vector<double>& bands, const std::vector<double>& des,
                     const std::vector<double>& weight, int gridsize, std::vector<double>& Grid,
                     std::vector<double>& D, std::vector<double>& W);
// Ext(0..r) spread evenly over the grid.
void InitialGuess(int r, std::vector<int>& Ext, int gridsize);
// The barycentric weights ad, the abscissae x = cos(2 pi f) and the values y at the extremals, from
// the deviation that makes the weighted error alternate there; false when that deviation is not
// finite.
bool CalcParms(int r, const std::vector<int>& Ext, const std::vector<double>& Grid,
               const std::vector<double>& D, const std::vector<double>& W, std::vector<double>& ad,
               std::vector<double>& x, std::vector<double>& y);
// The response at freq by barycentric interpolation through (x, y).
double ComputeA(double freq, int r, const std::vector<double>& ad, const std::vector<double>& x,
                const std::vector<double>& y);
// E(i) = W(i) (D(i) - A(Grid(i))) over the grid.
void CalcError(int r, const std::vector<double>& ad, const std::vector<double>& x,
               const std::vector<double>& y, int gridsize, const std::vector<double>& Grid,
               const std::vector<double>& D, const std::vector<double>& W, std::vector<double>& E);
// The local extrema of E (at most 2r + 1), thinned to r + 1 that alternate in sign, into Ext.
// Returns how many were found before thinning; with fewer than r + 1 Ext is left as it was.
int Search(int r, std::vector<int>& Ext, int gridsize, const std::vector<double>& E);
// True when the errors at the extremals are equal to 1 part in 10^4.
bool TestConvergence(int r, const std::vector<int>& Ext, const std::vector<double>& E);
// The symmetric impulse response h(0..N-1) whose cosine terms are A(0..N div 2).
void FreqSample(int N, const std::vector<double>& A, std::vector<double>& h);
// Designs h (numtaps taps) for the bands bands(2b)..bands(2b + 1) of gain des(b) and weight
// weight(b). False when the exchange stopped short of convergence, after 80 passes, because the
// error showed too few extrema or because the extremals gave no finite deviation; h is then the
// design of the last usable pass.
bool remez(std::vector<double>& h, int numtaps, int numband, const std::vector<double>& bands,
           const std::vector<double>& des, const std::vector<double>& weight);

class TfilterForm : public QWidget {
  Q_OBJECT
public:
  explicit TfilterForm(QWidget* owner);
  ~TfilterForm() override;

  void execute();
  // Band set-up with the edge corrections shown in the spin boxes, design, gain response, table.
  void computeFilter();
  // vecout := vec filtered by h, centred, zeros beyond the ends.
  void filterData();
  void columnsplot();
  void fillgrid();

  void applyButtonClick();

  // The plot choices of plotCombo.
  enum : int { plotlinear = 0, plotlog = 1, plotimpulse = 2, plotfiltered = 3, plotboth = 4 };

  TcolumnsP columns;
  std::int32_t ndata = 0;
  TarrayD vec, vecout;  // [1..ndata]
  int tapn = 67;
  double startfreq = 0, endfreq = 0.1, transition = 0.02;
  std::vector<double> h;  // h(0..tapn-1)
  TarrayD hspec;          // hspec[1..specN]: the gain at frequency (l - 1) / (2 specN)
  std::int32_t specN = 0;
  bool filterfailed = false;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QComboBox *filtertypeCombo, *plotCombo;
  QDoubleSpinBox *fromSpin, *toSpin, *transSpin;
  QSpinBox* tapsSpin;
  QPushButton *applyButton, *graphsetButton;
  QCheckBox* flipCheck;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;

private:
  // A spin box's change: the field takes it and the filter is designed again.
  void redesign();
  // The spin boxes show the fields, without starting another design.
  void showfields();
};

}  // namespace lumo
