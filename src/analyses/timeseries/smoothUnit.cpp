/*
 * Smooths one column with a choice of moving windows, an exponential filter or non-local means,
 * and shows the result as a graph and a table. execute loads the column into vec and sets the
 * options to suit its length and range; compute reads the options, has smoothed fill vecout, and
 * then redraws both views. Changes of a smoothing option come back to compute, while the two
 * display boxes only redraw the graph. Series are one-based, and a missing cell stays missing in
 * the output but is left out of its neighbours' windows.
 */
#include "analyses/timeseries/smoothUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <memory>

#include "analyses/common/seriesparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/optionrows.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/linearsystems.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Sum of weight(j) vec[i + j] / sum of weight(j) over j = -h..h, positions inside the series with a
// value; no such position gives 0.
template <class Weight>
double cutwindowmean(const TarrayD& vec, std::int32_t n, std::int32_t i, int h, Weight weight) {
  // The sum is divided by the weights actually used, so a window cut by an end or a gap is
  // rescaled: at i = 1 with h = 2 only positions 1 to 3 count. Callers ask only for positions that
  // hold a value, so position i itself is in the window.
  double sum = 0, wsum = 0;
  const std::int32_t first = std::max<std::int32_t>(1, i - h), last = std::min<std::int32_t>(n, i + h);
  for (std::int32_t k = first; k <= last; ++k)
    if (!ismissing(vec[k])) {
      const double w = weight(static_cast<int>(k - i));
      sum += w * vec[k];
      wsum += w;
    }
  return sum / wsum;
}

TarrayD missingcopy(std::int32_t n) {
  TarrayD out(n + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    out[i] = missingvalue;
  return out;
}

TarrayD windowmeans(const TarrayD& vec, std::int32_t n, int h, auto weight) {
  TarrayD out = missingcopy(n);
  for (std::int32_t i = 1; i <= n; ++i)
    if (!ismissing(vec[i])) out[i] = cutwindowmean(vec, n, i, h, weight);
  return out;
}

// The window is counted before it is filled because median takes the whole array, which must
// therefore have exactly count + 1 elements, index 0 being unused.
TarrayD medians(const TarrayD& vec, std::int32_t n, int h) {
  TarrayD out = missingcopy(n);
  for (std::int32_t i = 1; i <= n; ++i) {
    if (ismissing(vec[i])) continue;
    const std::int32_t first = std::max<std::int32_t>(1, i - h), last = std::min<std::int32_t>(n, i + h);
    std::int32_t count = 0;
    for (std::int32_t k = first; k <= last; ++k)
      if (!ismissing(vec[k])) ++count;
    TarrayD window(count + 1);
    for (std::int32_t k = first, j = 0; k <= last; ++k)
      if (!ismissing(vec[k])) window[++j] = vec[k];
    out[i] = median(window);
  }
  return out;
}

// Each output mixes the previous output with the present value, so only earlier values have
// influence. The first value present starts the filter, and a gap carries prev over unchanged:
// with alpha 0.5 the values 2, 4, missing, 8 give 2, 3, missing, 5.5.
TarrayD exponential(const TarrayD& vec, std::int32_t n, double alpha) {
  TarrayD out = missingcopy(n);
  bool started = false;
  double prev = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (ismissing(vec[i])) continue;
    prev = started ? alpha * prev + (1 - alpha) * vec[i] : vec[i];
    started = true;
    out[i] = prev;
  }
  return out;
}

TarrayD polynomialsmooth(const TarrayD& vec, std::int32_t n, int points, int m) {
  // A polynomial of degree m needs at least m + 1 points, so degree 4 with 3 points asked for uses
  // 5. With exactly m + 1 points the fit passes through each of them and does no smoothing.
  const int np = std::max(points, m + 1);
  TarrayD c(np + 1);
  TsmoothForm::savgol(c, np, np / 2, np / 2, 0, m);
  // savgol stores its weights in wrap-around order: for np = 5 the offsets 0, -1, -2, 2, 1 are at
  // c[1] to c[5]. Near the ends these same weights are cut and rescaled, not fitted anew.
  return windowmeans(vec, n, np / 2, [&](int k) { return c[((np - k) % np) + 1]; });
}

// Each patch distance is a difference of running sums of the squared differences at one offset, so
// the cost does not grow with the patch.
TarrayD nonlocal(const TarrayD& vec, std::int32_t n, int points, int D, double lambda) {
  const int c = (points - 1) / 2, h = points / 2;
  auto flat = [](int) { return 1.0; };
  TarrayD out = missingcopy(n);
  // Positions too near an end for the patch comparison get a plain moving average instead; this
  // range must stay the complement of first..last below.
  for (std::int32_t i = 1; i <= n; ++i)
    if (!ismissing(vec[i]) && (i <= c + 1 || i >= n - c + 1)) out[i] = cutwindowmean(vec, n, i, h, flat);
  const std::int32_t first = c + 2, last = n - c;
  if (first > last) return out;
  TarrayD W(n + 1), sums(n + 1), S(n + 1);
  // The squared differences are averaged over the 2c + 1 patch points. With c = 1 and lambda 0.5
  // the scale is 1.5, so patches whose squared differences sum to 1.5 weigh exp(-1) = 0.37.
  const double scale = 2.0 * (2 * c + 1) * lambda * lambda;
  // The search reaches D positions to either side, so D = 7 averages up to 15 positions. Offset 0
  // compares a patch with itself and adds weight 1, which keeps W above zero.
  for (int b = -D; b <= D; ++b) {
    for (std::int32_t k = 1; k <= n; ++k) {
      const std::int32_t kb = k + b;
      // Pairs with a missing or outside half add nothing to the distance, so the running sum goes
      // on across them.
      double term = 0;
      if (kb >= 1 && kb <= n && !ismissing(vec[k]) && !ismissing(vec[kb])) {
        const double d = vec[k] - vec[kb];
        term = d * d;
      }
      S[k] = S[k - 1] + term;
    }
    for (std::int32_t i = first; i <= last; ++i) {
      if (ismissing(vec[i])) continue;
      const std::int32_t ib = i + b;
      if (ib < 1 || ib > n || ismissing(vec[ib])) continue;
      // The sum over k = i - c..i + c, the whole patch around i. Starting at first = c + 2 keeps
      // the lower index at 1 or more.
      const double q = S[i + c] - S[i - c - 1];
      // Identical patches weigh 1 whatever lambda, so that lambda 0 (a constant series) is no 0/0.
      const double w = q <= 0 ? 1 : std::exp(-q / scale);
      sums[i] += w * vec[ib];
      W[i] += w;
    }
  }
  for (std::int32_t i = first; i <= last; ++i)
    if (!ismissing(vec[i])) out[i] = sums[i] / (W[i] + 1e-40);
  return out;
}

}  // namespace

// Solves for b in place from the factors and row order that ludecompose left in a and indx:
// forward through the lower triangle, whose diagonal is taken as 1, then backward through the
// upper one. A zero on the diagonal of a would divide by zero.
void TsmoothForm::lubksb(const TarrayDD& a, int n, const TarrayI& indx, TarrayD& b) {
  int ii = 0;
  for (int i = 1; i <= n; ++i) {
    const int ip = indx[i];
    double sum = b[ip];
    b[ip] = b[i];
    // ii is the first row with a non-zero right-hand side; the zeros before it need no
    // elimination, which pays for the unit vectors savgol passes.
    if (ii != 0) {
      for (int j = ii; j <= i - 1; ++j)
        sum -= a[i][j] * b[j];
    } else if (sum != 0) {
      ii = i;
    }
    b[i] = sum;
  }
  for (int i = n; i >= 1; --i) {
    double sum = b[i];
    for (int j = i + 1; j <= n; ++j)
      sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

// Finds the weights whose sum over a window gives coefficient ld of the least-squares polynomial
// of degree m, with ld 0 for the fitted value at the centre. It needs ld <= m, nl + nr >= m and np
// >= nl + nr + 1, and c must have np + 1 elements.
void TsmoothForm::savgol(TarrayD& c, int np, int nl, int nr, int ld, int m) {
  const int size = m + 1;
  TarrayDD a(size + 1, size + 1);
  // Element (i, j) of the normal equations is the sum of k^(i + j - 2), so one sum per exponent e
  // fills a whole antidiagonal. For nl = nr = 2 and m = 2 the sums for e = 0, 2, 4 are 5, 10, 34,
  // and the odd ones cancel. The centre k = 0 adds only to e = 0, hence the start at 1.
  for (int e = 0; e <= 2 * m; ++e) {
    // The powers are taken in single precision, the sums in double.
    double sum = e == 0 ? 1 : 0;
    for (int k = 1; k <= nr; ++k)
      sum += static_cast<float>(std::pow(static_cast<double>(k), e));
    for (int k = 1; k <= nl; ++k)
      sum += static_cast<float>(std::pow(static_cast<double>(-k), e));
    for (int i = 1; i <= size; ++i) {
      const int j = e + 2 - i;
      if (j >= 1 && j <= size) a[i][j] = sum;
    }
  }
  TarrayI indx(size + 1);
  double d = 0;
  ludecompose(a, size, indx, d);
  TarrayD b(size + 1);
  // The unit vector picks one column of the inverse matrix, which is symmetric, so one solution
  // serves for all the weights.
  b[ld + 1] = 1;
  lubksb(a, size, indx, b);
  for (int i = 1; i <= np; ++i)
    c[i] = 0;
  for (int k = -nl; k <= nr; ++k) {
    // The weight at offset k is the polynomial with coefficients b. In the example above b is
    // 17/35, 0, -1/7, giving weights 17/35 at 0, 12/35 at 1 and -3/35 at 2.
    double sum = b[1], fac = 1;
    for (int j = 1; j <= m; ++j) {
      fac *= k;
      sum += b[j + 1] * fac;
    }
    c[((np - k) % np) + 1] = sum;
  }
}

TarrayD TsmoothForm::smoothed(const TarrayD& vec, std::int32_t n, int smoother, const Toptions& o) {
  const int h = o.points / 2;
  switch (smoother) {
  case gaussian: {
    // k - d is just j, so the weight is exp(-j * j / (2 * s * s)), with s tied to the window. For
    // 7 points h = 3, d = 4 and s = 0.8, and the outermost points weigh about 0.0009.
    const double d = h + 1, s = d / 5;
    return windowmeans(vec, n, h, [&](int j) {
      const double k = j + d;
      return std::exp(-(k - d) * (k - d) / (2 * s * s));
    });
  }
  case movingmedian:
    return medians(vec, n, h);
  case ar1:
    return exponential(vec, n, o.alpha);
  case savitzkygolay2:
    return polynomialsmooth(vec, n, o.points, 2);
  case savitzkygolay4:
    return polynomialsmooth(vec, n, o.points, 4);
  case nonlocalmeans:
    return nonlocal(vec, n, o.points, o.search, o.lambda);
  default:
    return windowmeans(vec, n, h, [](int) { return 1.0; });
  }
}

TsmoothForm::TsmoothForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("smoothForm"), QStringLiteral("Simple smoothers"), 600, 470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  filtertypeCombo = withname(new QComboBox, "filtertypeCombo");
  // The position in this list is the smoother number that compute passes to smoothed, so the order
  // must match the constants there.
  filtertypeCombo->addItems({QStringLiteral("Moving average"), QStringLiteral("Gaussian"),
                             QStringLiteral("Moving median"), QStringLiteral("AR1 (exponential)"),
                             QStringLiteral("Savitzky-Golay 2"), QStringLiteral("Savitzky-Golay 4"),
                             QStringLiteral("Non-local means")});
  avnSpin = withname(new QSpinBox, "avnSpin");
  avnSpin->setRange(3, 3);
  avnSpin->setSingleStep(2);
  alphaSpin = withname(new QDoubleSpinBox, "alphaSpin");
  alphaSpin->setRange(0, 0.99);
  alphaSpin->setSingleStep(0.01);
  alphaSpin->setDecimals(2);
  alphaSpin->setValue(0.5);
  lambdaEdit = namededit("lambdaEdit", QString());
  searchSpin = withname(new QSpinBox, "searchSpin");
  searchSpin->setRange(3, 9999);
  searchSpin->setSingleStep(2);
  searchSpin->setValue(7);
  // A number is taken when it is complete, not at every key.
  for (QAbstractSpinBox* s : std::initializer_list<QAbstractSpinBox*>{avnSpin, alphaSpin, searchSpin})
    s->setKeyboardTracking(false);
  origCheck = namedcheckbox("origCheck", "Plot original values");
  flipCheck = namedcheckbox("flipCheck", "Flip axes");
  pointsRow = captionedrow(QStringLiteral("Points:"), avnSpin);
  alphaRow = captionedrow(QStringLiteral("Alpha:"), alphaSpin);
  lambdaRow = captionedrow(QStringLiteral("Lambda:"), lambdaEdit);
  searchRow = captionedrow(QStringLiteral("Search:"), searchSpin);

  const Tspectrumtabs t = addplottabs(TabControl1, this, QString(), QString(),
                                      {new QLabel(QStringLiteral("Smoother")), filtertypeCombo, pointsRow,
                                       alphaRow, lambdaRow, searchRow, origCheck, flipCheck});
  PaintBox1 = t.graph;
  PaintBox1->setMinimumSize(381, 345);
  graphsetButton = t.settings;
  TMSFMXGrid1 = t.grid;
  // With no fixed rows, grid row 0 is already the first value, which fillgrid relies on.
  TMSFMXGrid1->setfixedrows(0);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("smooth.html"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  connect(filtertypeCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
  connect(avnSpin, &QSpinBox::valueChanged, this, [this] { avnSpinChange(); });
  connect(alphaSpin, &QDoubleSpinBox::valueChanged, this, [this] { compute(); });
  connect(searchSpin, &QSpinBox::valueChanged, this, [this] { compute(); });
  connect(lambdaEdit, &QLineEdit::editingFinished, this, [this] { lambdaEditChange(); });
  connect(origCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
}

TsmoothForm::~TsmoothForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TsmoothForm::execute() {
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
  double lo = 0, hi = 0;
  bool any = false;
  for (std::int32_t i = 1; i <= ndata; ++i) {
    // Cells counted in nall but beyond the stored values are taken as missing, so that positions
    // still match the column's rows.
    vec[i] = i < c.vec.length() ? c.vec[i] : missingvalue;
    if (ismissing(vec[i])) continue;
    lo = any ? std::min(lo, vec[i]) : vec[i];
    hi = any ? std::max(hi, vec[i]) : vec[i];
    any = true;
  }
  vecout = vec;
  {
    // Blocked so that resetting the options does not start compute while lambda still belongs to
    // the previous column.
    const QSignalBlocker b1(avnSpin), b2(alphaSpin);
    // Three cells still smooth with the smallest window.
    avnSpin->setMaximum(std::max(3, ndata > 1000 ? 500 : ndata / 2));
    avnSpin->setValue(3);
    alphaSpin->setValue(0.5);
  }
  // The default is a tenth of the range, and is read back from the text so that the lambda used is
  // the one shown. A constant or empty column gives 0.
  lambdaEdit->setText(formatnumber(0.1 * (hi - lo), 3));
  strictstrtofloat(lambdaEdit->text().toStdString(), decimalseparator(), lambda);
  compute();
  show();
  bringtofront(this);
}

void TsmoothForm::avnSpinChange() {
  // The windows are symmetric about their position: an even count becomes the next odd one (the one
  // below at the maximum).
  int p = avnSpin->value();
  if (p % 2 == 0) {
    // With a maximum of 10, an entry of 4 becomes 5, while 10 becomes 9 because 11 is out of
    // range.
    p = p + 1 <= avnSpin->maximum() ? p + 1 : p - 1;
    const QSignalBlocker block(avnSpin);
    avnSpin->setValue(p);
  }
  compute();
}

void TsmoothForm::lambdaEditChange() {
  double value = 0;
  if (!strictstrtofloat(lambdaEdit->text().trimmed().toStdString(), decimalseparator(), value)) {
    platform::showerror(QStringLiteral("Illegal value for lambda"));
    // The last valid lambda stays in force and the graph is left as it was.
    return;
  }
  lambda = value;
  compute();
}

void TsmoothForm::compute() {
  // The option widgets can send signals before a column has been loaded.
  if (!columns) return;
  const int smoother = filtertypeCombo->currentIndex();
  pointsRow->setEnabled(smoother != ar1);
  alphaRow->setEnabled(smoother == ar1);
  lambdaRow->setEnabled(smoother == nonlocalmeans);
  searchRow->setEnabled(smoother == nonlocalmeans);
  Toptions o;
  o.points = avnSpin->value();
  o.alpha = alphaSpin->value();
  o.search = searchSpin->value();
  o.lambda = lambda;
  vecout = smoothed(vec, ndata, smoother, o);
  columnsplot();
  fillgrid();
}

void TsmoothForm::columnsplot() {
  if (!columns) return;
  grcontextP grc = PaintBox1->renewgraph();
  grc->axes = true;
  const bool flip = flipCheck->isChecked();
  if (origCheck->isChecked()) addlineseries(grc, vec, 1, 0xFF000000, Tstrokedash::solid, flip);
  addlineseries(grc, vecout, 1, 0xFFFF0000, Tstrokedash::solid, flip);
  autoscale(grc, false, false);
  PaintBox1->replot();
}

void TsmoothForm::fillgrid() {
  // The cell source holds its own shared series, so cells asked for later do not depend on vecout,
  // which the next compute replaces.
  auto values = std::make_shared<const TarrayD>(vecout);
  Tresultupdate update(*TMSFMXGrid1);
  TMSFMXGrid1->setcellsource(1, ndata, [values](int, int r) {
    const double v = (*values)[r + 1];
    return ismissing(v) ? QStringLiteral("?") : formatnumber(v, 5);
  });
}

}  // namespace lumo
