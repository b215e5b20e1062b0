/*
 * Designs a symmetric FIR filter by the Remez exchange and applies it to one column. remez lays a
 * dense frequency grid and repeats three steps: CalcParms fits a curve through the current
 * extremals, CalcError measures its weighted error and Search moves the extremals to the peaks.
 * Once TestConvergence accepts them, or the passes end otherwise, FreqSample turns the curve into
 * taps. In the window a changed setting runs redesign and computeFilter, which corrects the band
 * edges and renews h and hspec for graph and table. After execute has loaded the column, vecout
 * changes only when the apply button runs filterData.
 */
#include "analyses/timeseries/filterUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "analyses/common/seriesparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/fft.h"
#include "numlib/mathfunctions.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Grid points lie 0.5 / (16 r) apart: 67 taps give r = 34 and a spacing of about 0.00092.
constexpr int griddensity = 16;
constexpr int maxpasses = 80;

// r for N taps: the cosine terms of a symmetric response less one.
int cosineterms(int N) { return N % 2 == 1 ? N / 2 + 1 : N / 2; }

}  // namespace

// The band's width over the grid spacing, rounded to the nearest count. With r = 34, the band
// 0..0.1 gives 108.8 and so 109 points, and 0.12..0.5 gives 413.44 and so 413.
int remezbandpoints(double lo, double hi, int r) {
  return static_cast<int>(std::trunc(2.0 * r * griddensity * (hi - lo) + 0.5));
}

// gridsize must be the sum of remezbandpoints over the same bands, as remez computes it; at()
// throws if the points overrun it. bands holds a lower and an upper edge per band, des and weight
// one value per band.
void CreateDenseGrid(int r, int numband, const std::vector<double>& bands, const std::vector<double>& des,
                     const std::vector<double>& weight, int gridsize, std::vector<double>& Grid,
                     std::vector<double>& D, std::vector<double>& W) {
  const double delf = 0.5 / (griddensity * r);
  Grid.assign(gridsize, 0);
  D.assign(gridsize, 0);
  W.assign(gridsize, 0);
  int j = 0;
  for (int band = 0; band < numband; ++band) {
    const double lo = bands[2 * band], hi = bands[2 * band + 1];
    const int k = remezbandpoints(lo, hi, r);
    for (int i = 0; i < k; ++i, ++j) {
      Grid.at(j) = lo + i * delf;
      D.at(j) = des[band];
      W.at(j) = weight[band];
    }
    // The band's last point lies on its edge; a band too narrow for a point of its own moves the
    // last point of the one before.
    if (j > 0) Grid.at(j - 1) = hi;
  }
}

// Spreads r + 1 starting extremals evenly over the grid, both ends included: with r = 34 and 522
// points they begin 0, 15, 30 and end at 521.
void InitialGuess(int r, std::vector<int>& Ext, int gridsize) {
  Ext.assign(r + 1, 0);
  for (int i = 0; i <= r; ++i)
    Ext[i] = static_cast<int>(static_cast<std::int64_t>(i) * (gridsize - 1) / r);
}

// Finds the deviation delta at which a cosine polynomial meets the extremals with weighted errors
// of equal size and alternating sign. The polynomial is kept in barycentric form for ComputeA: ad
// holds the weights, x the nodes as cosines, y the values there. Returns false when delta is not
// finite; y is then unusable.
bool CalcParms(int r, const std::vector<int>& Ext, const std::vector<double>& Grid,
               const std::vector<double>& D, const std::vector<double>& W, std::vector<double>& ad,
               std::vector<double>& x, std::vector<double>& y) {
  ad.assign(r + 1, 0);
  x.assign(r + 1, 0);
  y.assign(r + 1, 0);
  for (int i = 0; i <= r; ++i)
    x[i] = std::cos(twopi * Grid[Ext[i]]);
  // Taking the factors in interleaved order keeps the running product from overflowing or
  // underflowing for many extremals.
  const int stride = (r - 1) / 15 + 1;
  for (int i = 0; i <= r; ++i) {
    double product = 1;
    for (int j = 0; j < stride; ++j)
      for (int k = j; k <= r; k += stride)
        if (k != i) product *= 2 * (x[i] - x[k]);
    // Coinciding extremals make the product zero; the floor keeps the weight finite, at most
    // 100000 in size.
    if (std::fabs(product) < 0.00001) product = 0.00001;
    ad[i] = 1 / product;
  }
  double numer = 0, denom = 0, sign = 1;
  for (int i = 0; i <= r; ++i, sign = -sign) {
    numer += ad[i] * D[Ext[i]];
    denom += sign * ad[i] / W[Ext[i]];
  }
  const double delta = numer / denom;
  // With these values the weighted error W * (D - y) runs delta, -delta, delta and so on along the
  // extremals.
  sign = 1;
  for (int i = 0; i <= r; ++i, sign = -sign)
    y[i] = D[Ext[i]] - sign * delta / W[Ext[i]];
  return std::isfinite(delta);
}

// Barycentric interpolation at one frequency. At a node the term would divide by zero, so a cosine
// within 1e-7 of one returns the stored value.
double ComputeA(double freq, int r, const std::vector<double>& ad, const std::vector<double>& x,
                const std::vector<double>& y) {
  const double xc = std::cos(twopi * freq);
  double numer = 0, denom = 0;
  for (int i = 0; i <= r; ++i) {
    const double d = xc - x[i];
    if (std::fabs(d) < 1e-7) return y[i];
    const double c = ad[i] / d;
    denom += c;
    numer += c * y[i];
  }
  return numer / denom;
}

void CalcError(int r, const std::vector<double>& ad, const std::vector<double>& x,
               const std::vector<double>& y, int gridsize, const std::vector<double>& Grid,
               const std::vector<double>& D, const std::vector<double>& W, std::vector<double>& E) {
  E.assign(gridsize, 0);
  for (int i = 0; i < gridsize; ++i)
    E[i] = W[i] * (D[i] - ComputeA(Grid[i], r, ad, x, y));
}

// Collects the positive peaks and negative troughs of the error in grid order and reduces them to
// r + 1. Returns the number found before that reduction, capped at 2 r + 1. Below r + 1 it leaves
// Ext as it was, which remez relies on when it stops there.
int Search(int r, std::vector<int>& Ext, int gridsize, const std::vector<double>& E) {
  const int capacity = 2 * r + 1;
  std::vector<int> found;
  found.reserve(capacity);
  auto take = [&](int i) {
    if (static_cast<int>(found.size()) < capacity) found.push_back(i);
  };
  if (gridsize < 2) return 0;
  if ((E[0] > 0 && E[0] > E[1]) || (E[0] < 0 && E[0] < E[1])) take(0);
  // On a flat top only the last of the equal points passes, because the left comparison admits
  // equality and the right one does not.
  for (int i = 1; i < gridsize - 1; ++i)
    if ((E[i] >= E[i - 1] && E[i] > E[i + 1] && E[i] > 0) ||
        (E[i] <= E[i - 1] && E[i] < E[i + 1] && E[i] < 0))
      take(i);
  const int last = gridsize - 1;
  if ((E[last] > 0 && E[last] > E[last - 1]) || (E[last] < 0 && E[last] < E[last - 1])) take(last);
  const int count = static_cast<int>(found.size());
  if (count < r + 1) return count;

  // Too many: drop the smallest error of the first pair that does not alternate, or of all when
  // they alternate, and with one too many the smaller of the two ends.
  auto err = [&](int position) { return std::fabs(E[found[position]]); };
  while (static_cast<int>(found.size()) > r + 1) {
    const int k = static_cast<int>(found.size());
    bool up = E[found[0]] > 0;
    int l = 0;
    bool alternating = true;
    for (int j = 1; j < k; ++j) {
      // The minimum is updated before the sign test, so when the scan stops at j, l marks the
      // smallest error among positions 0 to j.
      if (err(j) < err(l)) l = j;
      const double e = E[found[j]];
      if (up && e < 0)
        up = false;
      else if (!up && e > 0)
        up = true;
      else {
        alternating = false;
        break;
      }
    }
    // Removing an inner point would leave two neighbours of the same sign; removing an end keeps
    // the remaining r + 1 alternating.
    if (alternating && k == r + 2) l = err(k - 1) < err(0) ? k - 1 : 0;
    found.erase(found.begin() + l);
  }
  Ext.assign(found.begin(), found.end());
  return count;
}

// Accepts the extremals when their error sizes are nearly equal: 0.0099995 against 0.01 is a share
// of 0.00005 and passes, 0.00998 against 0.01 is 0.002 and does not.
bool TestConvergence(int r, const std::vector<int>& Ext, const std::vector<double>& E) {
  double mx = std::fabs(E[Ext[0]]), mn = mx;
  for (int i = 1; i <= r; ++i) {
    const double e = std::fabs(E[Ext[i]]);
    mx = std::max(mx, e);
    mn = std::min(mn, e);
  }
  return (mx - mn) / mx < 0.0001;
}

// Inverse transform of a symmetric response from its samples A[k] at the frequencies k / N. Angles
// are taken about the centre M, so h[n] equals h[N - 1 - n]. N = 67 gives M = 33 and K = 33; N =
// 68 gives M = 33.5 and again K = 33, leaving out the sample at 0.5, where a symmetric response of
// even length is zero.
void FreqSample(int N, const std::vector<double>& A, std::vector<double>& h) {
  h.assign(N, 0);
  const double M = (N - 1) / 2.0;
  const int K = N % 2 == 1 ? (N - 1) / 2 : N / 2 - 1;
  for (int n = 0; n < N; ++n) {
    const double a = twopi * (n - M) / N;
    double v = A[0];
    for (int k = 1; k <= K; ++k)
      v += 2 * A[k] * std::cos(a * k);
    h[n] = v / N;
  }
}

// Fills h with numtaps coefficients even when it returns false, using the last extremals that
// stand; the result tells only whether the error sizes levelled out.
bool remez(std::vector<double>& h, int numtaps, int numband, const std::vector<double>& bands,
           const std::vector<double>& des, const std::vector<double>& weight) {
  const int r = cosineterms(numtaps);
  const bool even = numtaps % 2 == 0;
  int gridsize = 0;
  for (int b = 0; b < numband; ++b)
    gridsize += remezbandpoints(bands[2 * b], bands[2 * b + 1], r);
  std::vector<double> Grid, D, W, E, ad, x, y;
  std::vector<int> Ext;
  CreateDenseGrid(r, numband, bands, des, weight, gridsize, Grid, D, W);
  InitialGuess(r, Ext, gridsize);
  // Every symmetric response of even length carries the factor cos(pi f); the exchange approximates
  // what is left.
  if (even)
    for (int i = 0; i < gridsize; ++i) {
      // W c (D / c - P) equals W (D - c P), so the error being levelled is still that of the full
      // response.
      const double c = std::cos(pi * Grid[i]);
      D[i] /= c;
      W[i] *= c;
    }
  bool converged = false;
  std::vector<int> usable = Ext;  // the extremals of the last pass with a finite deviation
  for (int pass = 0; pass < maxpasses; ++pass) {
    // Extremals that coincide in pairs can cancel the deviation's denominator exactly: the exchange
    // cannot go on from them, and the pass before stands.
    if (!CalcParms(r, Ext, Grid, D, W, ad, x, y)) {
      Ext = usable;
      break;
    }
    usable = Ext;
    CalcError(r, ad, x, y, gridsize, Grid, D, W, E);
    // Too few extrema would leave extremals undefined: the last pass's extremals stand.
    if (Search(r, Ext, gridsize, E) < r + 1) break;
    if (TestConvergence(r, Ext, E)) {
      converged = true;
      break;
    }
  }
  // Ext may have moved or been put back since the last fit, so the parameters are computed again
  // for the final extremals.
  CalcParms(r, Ext, Grid, D, W, ad, x, y);
  std::vector<double> A(numtaps / 2 + 1);
  for (int i = 0; i <= numtaps / 2; ++i) {
    // Even lengths get back the factor cos(pi f) divided out above, at f = i / numtaps.
    const double c = even ? std::cos(pi * i / numtaps) : 1;
    A[i] = ComputeA(static_cast<double>(i) / numtaps, r, ad, x, y) * c;
  }
  FreqSample(numtaps, A, h);
  return converged;
}

namespace {

// The values must match the order of the entries in filtertypeCombo, whose index is compared with
// them.
enum : int { lowpass = 0, highpass = 1, bandpass = 2, bandstop = 3 };

QDoubleSpinBox* frequencyspin(const char* name, double lo, double hi) {
  auto* s = withname(new QDoubleSpinBox, name);
  s->setRange(lo, hi);
  s->setSingleStep(0.002);
  s->setDecimals(3);
  // A value is taken when it is complete, not at every key.
  s->setKeyboardTracking(false);
  return s;
}

namespace filterunit {
QWidget* captioned(const char* caption, QWidget* control) {
  auto* box = new QWidget;
  auto* label = new QLabel(QLatin1String(caption), box);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(label);
  layout->addWidget(control);
  return box;
}
}  // namespace filterunit

}  // namespace

TfilterForm::TfilterForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("filterForm"), QStringLiteral("FIR filter"), 660, 520);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  filtertypeCombo = withname(new QComboBox, "filtertypeCombo");
  filtertypeCombo->addItems({QStringLiteral("Lowpass"), QStringLiteral("Highpass"),
                             QStringLiteral("Bandpass"), QStringLiteral("Bandstop")});
  fromSpin = frequencyspin("fromSpin", 0, 0.5);
  toSpin = frequencyspin("toSpin", 0, 0.5);
  toSpin->setValue(0.1);
  tapsSpin = withname(new QSpinBox, "tapsSpin");
  tapsSpin->setRange(5, 255);
  // Steps of 2 from 67 keep the length odd, but an even one can be typed.
  tapsSpin->setSingleStep(2);
  tapsSpin->setValue(67);
  tapsSpin->setKeyboardTracking(false);
  transSpin = frequencyspin("transSpin", 0.004, 0.2);
  transSpin->setValue(0.02);
  applyButton = withname(new QPushButton(QStringLiteral("Apply filter")), "applyButton");
  applyButton->setAutoDefault(false);
  plotCombo = withname(new QComboBox, "plotCombo");
  plotCombo->addItems({QStringLiteral("Filter response, linear"), QStringLiteral("Filter response, log"),
                       QStringLiteral("Impulse response"), QStringLiteral("Filtered data"),
                       QStringLiteral("Original+filtered data")});
  flipCheck = namedcheckbox("flipCheck", "Flip axes");

  const Tspectrumtabs t = addplottabs(
      TabControl1, this, QStringLiteral("Frequency"), QStringLiteral("Gain"),
      {filterunit::captioned("Filter type", filtertypeCombo), filterunit::captioned("From (0-0.5)", fromSpin),
       filterunit::captioned("To (0-0.5)", toSpin), filterunit::captioned("Order", tapsSpin),
       filterunit::captioned("Transition", transSpin), applyButton, filterunit::captioned("Plot", plotCombo),
       flipCheck});
  PaintBox1 = t.graph;
  PaintBox1->setMinimumSize(448, 416);
  graphsetButton = t.settings;
  TMSFMXGrid1 = t.grid;
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("firfilter.html"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  // Connected after the starting values are set, so building the window triggers no design.
  connect(filtertypeCombo, &QComboBox::currentIndexChanged, this, [this] { redesign(); });
  for (QDoubleSpinBox* s : {fromSpin, toSpin, transSpin})
    connect(s, &QDoubleSpinBox::valueChanged, this, [this] { redesign(); });
  connect(tapsSpin, &QSpinBox::valueChanged, this, [this] { redesign(); });
  connect(applyButton, &QPushButton::clicked, this, &TfilterForm::applyButtonClick);
  connect(plotCombo, &QComboBox::currentIndexChanged, this, [this] {
    columnsplot();
    fillgrid();
  });
  connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
}

TfilterForm::~TfilterForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TfilterForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacecolumns(columns)) return;
  auto fail = [this, m](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(columns);
  };
  if (columns->numcolumns != 1) return fail("One column must be selected");
  const Tcolumn& c = *columns->columnlist[0];
  if (c.nall <= 2) return fail("At least 3 values must be given");
  ndata = c.nall;
  vec = TarrayD(ndata + 1);
  for (std::int32_t i = 1; i <= ndata; ++i)
    vec[i] = i < c.vec.length() ? c.vec[i] : missingvalue;
  // Each filtered value is a sum over neighbouring rows, so gaps are interpolated before any
  // filtering.
  interpolatemissing(vec);
  // Until the filter is applied, the filtered plots show this unfiltered copy.
  vecout = vec;
  tapn = 67;
  startfreq = 0;
  endfreq = 0.1;
  transition = 0.02;
  showfields();
  computeFilter();
  columnsplot();
  show();
  bringtofront(this);
}

void TfilterForm::showfields() {
  // Without the blockers each setValue could run redesign, which would read back fields still
  // holding old values and end up here again.
  const QSignalBlocker b1(fromSpin), b2(toSpin), b3(tapsSpin), b4(transSpin);
  fromSpin->setValue(startfreq);
  toSpin->setValue(endfreq);
  tapsSpin->setValue(tapn);
  transSpin->setValue(transition);
}

void TfilterForm::redesign() {
  if (!columns) return;
  startfreq = fromSpin->value();
  endfreq = toSpin->value();
  tapn = tapsSpin->value();
  transition = transSpin->value();
  computeFilter();
  // Plots of the data keep their state, since vecout still holds the result of the last applied
  // filter.
  if (plotCombo->currentIndex() <= plotimpulse) columnsplot();
}

void TfilterForm::computeFilter() {
  // References, so that the corrections below reach the members and, through showfields, the spin
  // boxes.
  double& F = startfreq;
  double& T = endfreq;
  const double Tr = transition;
  std::vector<double> bands, des, weight;
  switch (filtertypeCombo->currentIndex()) {
  case highpass:
    T = 0.5;
    if (F <= 0) F = 0.01;
    // Keeps the passband at least 0.002 wide: with a transition of 0.02, F stops at 0.478 and the
    // passband begins at 0.498.
    if (F >= 0.5 - Tr - 0.002) F = 0.5 - Tr - 0.002;
    bands = {0, F, F + Tr, 0.5};
    des = {0, 1};
    // Stopband errors count five times, so a converged design has a stopband ripple about a fifth
    // of the passband's.
    weight = {5, 1};
    break;
  case bandpass:
  case bandstop: {
    const bool pass = filtertypeCombo->currentIndex() == bandpass;
    // With a transition of 0.02, F = 0 becomes 0.022, which leaves 0..0.002 for the first band; T
    // is held to 0.478 in the same way.
    if (F - Tr < 0.002) F = Tr + 0.002;
    if (T + Tr > 0.498) T = 0.5 - Tr - 0.002;
    if (F >= T) T = F + (pass ? 0.01 : 0.002);
    bands = {0, F - Tr, F, T, T + Tr, 0.5};
    des = pass ? std::vector<double>{0, 1, 0} : std::vector<double>{1, 0, 1};
    weight = pass ? std::vector<double>{5, 1, 5} : std::vector<double>{1, 5, 1};
    break;
  }
  default:
    F = 0;
    if (T <= 0) T = 0.01;
    if (T >= 0.5 - Tr - 0.002) T = 0.5 - Tr - 0.002;
    // T = 0.1 with a transition of 0.02 gives the edges 0, 0.1, 0.12 and 0.5. The gap between the
    // bands gets no grid points, so the response there is unconstrained.
    bands = {0, T, T + Tr, 0.5};
    des = {1, 0};
    weight = {1, 5};
  }
  // The corrections can push an edge past the Nyquist frequency (a wide transition beside a band
  // near 0.5); the grid then holds only what lies inside, and a band left empty gets no points.
  for (double& e : bands)
    e = std::clamp(e, 0.0, 0.5);
  F = std::clamp(F, 0.0, 0.5);
  T = std::clamp(T, 0.0, 0.5);
  showfields();

  filterfailed = !remez(h, tapn, static_cast<int>(des.size()), bands, des, weight);

  // Zero padding gives a finely spaced response curve: 67 taps lead to b = 128, c = 4096 complex
  // points and specN = 2048 frequencies, the last just below 0.5.
  std::int32_t b = 2;
  while (b < tapn)
    b *= 2;
  const std::int32_t c = 32 * b;
  TarrayD data(2 * c);
  for (int i = 0; i < tapn; ++i)
    data[2 * i] = h[i];
  fft(data, c, true);
  specN = c / 2;
  hspec = TarrayD(specN + 1);
  // data interleaves real and imaginary parts. Bin l lies at frequency l / c, which equals l * 0.5
  // / specN, the scale the graph and the table use.
  for (std::int32_t l = 0; l < specN; ++l)
    hspec[l + 1] = 2.0 * c * std::hypot(data[2 * l], data[2 * l + 1]);
  fillgrid();
}

// Convolution centred on row i, so the output is not delayed: 67 taps reach from vec[i - 33] to
// vec[i + 33]. Terms outside the data are left out and count as zero; row 1 uses only rows 1 to
// 34, and the sum is not rescaled for that.
void TfilterForm::filterData() {
  const int half = tapn / 2;
  for (std::int32_t i = 1; i <= ndata; ++i) {
    double sum = 0;
    for (int j = 0; j < tapn; ++j) {
      const std::int32_t k = i + half - j;
      if (k >= 1 && k <= ndata) sum += h[j] * vec[k];
    }
    vecout[i] = sum;
  }
}

void TfilterForm::applyButtonClick() {
  if (!columns) return;
  // A design that did not converge still has taps, so the data are filtered after the warning.
  if (filterfailed)
    platform::showwarning(QStringLiteral("The filter does not seem optimal - another order suggested"));
  filterData();
  if (plotCombo->currentIndex() >= plotfiltered) columnsplot();
  fillgrid();
}

void TfilterForm::columnsplot() {
  if (!columns) return;
  grcontextP grc = PaintBox1->renewgraph();
  grc->axes = true;
  const bool flip = flipCheck->isChecked();
  const int choice = plotCombo->currentIndex();
  // These comparisons depend on the order of the entries in plotCombo: two response plots, the
  // impulse response, then two data plots.
  if (choice <= plotlog) {
    grc->xlabeltext = QStringLiteral("Frequency");
    grc->ylabeltext = choice == plotlog ? QStringLiteral("Gain (dB)") : QStringLiteral("Gain");
    TarrayD f(specN + 1), g(specN + 1);
    for (std::int32_t l = 1; l <= specN; ++l) {
      f[l] = (l - 1) * 0.5 / specN;
      g[l] = choice == plotlog ? 20 * std::log10(hspec[l]) : hspec[l];
      // An exact zero of the gain has no decibels; the line passes over it.
      if (!std::isfinite(g[l])) g[l] = missingvalue;
    }
    addpolyline(grc, f, g, 2, 0xFF000000, Tstrokedash::solid, flip, -1);
  } else if (choice == plotimpulse) {
    grc->xlabeltext = QStringLiteral("Tap");
    grc->ylabeltext = QStringLiteral("Coefficient");
    TarrayD taps(tapn + 1);
    for (int k = 1; k <= tapn; ++k)
      taps[k] = h[k - 1];
    addlineseries(grc, taps, 1, 0xFF000000, Tstrokedash::solid, flip);
    adddotseries(grc, taps, 1, 0xFF000000, flip);
  } else {
    grc->xlabeltext = QStringLiteral("i");
    grc->ylabeltext = columns->columnlist[0]->name;
    addlineseries(grc, vecout, 1, 0xFFFF0000, Tstrokedash::solid, flip);
    if (choice == plotboth) addlineseries(grc, vec, 1, 0xFF000000, Tstrokedash::solid, flip);
  }
  autoscale(grc, false, false);
  PaintBox1->replot();
}

void TfilterForm::fillgrid() {
  const int choice = plotCombo->currentIndex();
  Tresultgrid& g = *TMSFMXGrid1;
  Tresultupdate update(g);
  if (choice <= plotlog) {
    const bool decibels = choice == plotlog;
    // The cell function owns a copy of the gains and captures their count and unit, so the table
    // stays consistent when a later design replaces hspec and specN.
    auto gains = std::make_shared<const TarrayD>(hspec);
    const std::int32_t n = specN;
    g.setcellsource(2, n + 1, [gains, n, decibels](int c, int r) {
      if (r == 0)
        return c == 0     ? QStringLiteral("Freq")
               : decibels ? QStringLiteral("Gain (dB)")
                          : QStringLiteral("Gain");
      const double v = c == 0 ? (r - 1) * 0.5 / n : decibels ? 20 * std::log10((*gains)[r]) : (*gains)[r];
      return formatnumber(v, 5);
    });
  } else if (choice == plotimpulse) {
    g.setsize(2, tapn + 1);
    g.setcell(0, 0, QStringLiteral("Tap"));
    g.setcell(1, 0, QStringLiteral("Coeff."));
    for (int k = 1; k <= tapn; ++k) {
      g.setcell(0, k, QString::number(k));
      g.setcell(1, k, formatnumber(h[k - 1], 5));
    }
  } else {
    auto values = std::make_shared<const TarrayD>(vecout);
    g.setcellsource(2, ndata + 1, [values](int c, int r) {
      if (r == 0) return c == 0 ? QStringLiteral("i") : QStringLiteral("Filtered");
      return c == 0 ? QString::number(r) : formatnumber((*values)[r], 5);
    });
  }
}

}  // namespace lumo
