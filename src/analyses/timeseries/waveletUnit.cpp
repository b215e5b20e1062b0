/*
 * Computes a continuous wavelet transform of one evenly spaced series and shows it as a scalogram,
 * a table and a curve at one chosen scale. execute validates, interpolates and detrends the column
 * into vec; compute then runs WAVELET and, with the periods that gives, WAVE_SIGNIF, and on
 * success replaces the stored results and refreshes the three views. The transform itself works in
 * samples: interval scales only what is shown. The views share all, whose second index runs from
 * the largest scale to the smallest, so scale j is read at nscale + 1 - j.
 */
#include "analyses/timeseries/waveletUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/timeseries/transformparts.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grcontour.h"
#include "graph/grlines.h"
#include "graph/grraster.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/fft.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

namespace {

// The smallest scale is 2 samples and there are 16 scales to an octave: scale j is 2 * 2^((j - 1)
// / 16), so scale 17 is 4.
constexpr double s0 = 2, dj = 0.0625;
constexpr std::int32_t maxpadded = 131072;

// mother and param of the basisCombo items.
void basis(int item, std::int32_t& mother, double& param) {
  static const std::int32_t mothers[] = {0, 1, 2, 2};
  static const double params[] = {6, 4, 2, 6};
  // A combo box without a current item reports -1, which becomes the first basis here.
  item = std::clamp(item, 0, 3);
  mother = mothers[item];
  param = params[item];
}

// Repeated multiplication keeps the sign of a negative x, which the negative frequencies of mother
// 2 pass in; m = 0 gives 1.
double intpower(double x, int m) {
  double r = 1;
  for (int i = 0; i < m; ++i)
    r *= x;
  return r;
}

}  // namespace

// Works in double because 13! is already beyond 32 bits; n below 2 gives 1.
double TwaveletForm::factoril(std::int32_t n) {
  double f = 1;
  for (std::int32_t i = 2; i <= n; ++i)
    f *= i;
  return f;
}

// Fills daughter with the wavelet's Fourier transform at scale1, as interleaved complex numbers:
// frequency k has its real part at 2k - 2 and a zero imaginary part after it. period1 is the
// equivalent Fourier period, and coi1 the cone's growth per unit of time from an end, which does
// not depend on the scale.
void TwaveletForm::wave_function(std::int32_t nk, double dt, std::int32_t mother, double param, double scale1,
                                 const TarrayD& kwave, double& period1, double& coi1, TarrayD& daughter) {
  // Gives the wavelet the same energy at each scale, so that power can be compared between scales.
  const double norm0 = std::sqrt(2 * pi * scale1 / dt);
  // The buffer still holds the previous scale's inverse transform. Mothers 0 and 1 write just the
  // first nk / 2 + 1 frequencies, so without this the old values would remain at the negative
  // ones.
  zerofill(daughter, 0, 2 * nk);
  double fourier = 0;
  if (mother == 1) {
    const int m = static_cast<int>(param);
    const double norm = norm0 * intpower(2, m) / std::sqrt(m * factoril(2 * m - 1));
    for (std::int32_t k = 1; k <= nk / 2 + 1; ++k) {
      const double sw = scale1 * kwave[k];
      daughter[2 * k - 2] = norm * intpower(sw, m) * std::exp(-sw);
    }
    fourier = 4 * pi / (2 * m + 1);
    coi1 = fourier * std::sqrt(2.0);
  } else if (mother == 2) {
    const int m = static_cast<int>(param);
    const double norm = norm0 * std::sqrt(1 / std::exp(loggammalanczos(m + 0.5)));
    // This wavelet is real, so the negative frequencies are filled too. The general formula's
    // factor -i^m is 1 for m = 2 and m = 6, the orders basis offers; an order such as 4 would need
    // a sign change.
    for (std::int32_t k = 1; k <= nk; ++k) {
      const double sw = scale1 * kwave[k];
      daughter[2 * k - 2] = norm * intpower(sw, m) * std::exp(-sw * sw / 2);
    }
    fourier = 2 * pi * std::sqrt(2.0 / (2 * m + 1));
    coi1 = fourier / std::sqrt(2.0);
  } else {
    const double norm = norm0 * std::pow(pi, -0.25);
    for (std::int32_t k = 1; k <= nk / 2 + 1; ++k) {
      const double d = scale1 * kwave[k] - param;
      daughter[2 * k - 2] = norm * std::exp(-d * d / 2);
    }
    // Converts scale to period: about 1.03 for param 6, so scale and period nearly agree here,
    // while mother 2 with m = 2 has a factor near 3.97.
    fourier = 4 * pi / (param + std::sqrt(2 + param * param));
    coi1 = fourier / std::sqrt(2.0);
  }
  period1 = scale1 * fourier;
}

// Convolves the series with the wavelet at each scale by multiplying transforms. The caller sizes
// the outputs: wavere and waveim by [n + 1][jtot + 1], the scale vectors by jtot + 1 and coiv by n
// + 1. npad must be at least n.
void TwaveletForm::WAVELET(std::int32_t n, const TarrayD& y, double dt, std::int32_t mother, double param,
                           double s0v, double djv, std::int32_t jtot, std::int32_t npad, TarrayDD& wavere,
                           TarrayDD& waveim, TarrayD& scalev, TarrayD& period, TarrayD& coiv) {
  if (mother < 0 || mother > 2) mother = 0;
  double ymean = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    ymean += y[i];
  ymean /= n;
  // The three work vectors serve every scale.
  TarrayD yfft(2 * npad), kwave(npad + 1);
  // Writes the real parts of the first n entries; the rest, up to npad, is the padding. The mean
  // is taken off so that the series does not step down to it.
  for (std::int32_t k = 1; k <= n; ++k)
    yfft[2 * k - 2] = y[k] - ymean;
  fft(yfft, npad, true);
  kwave[1] = 0;
  for (std::int32_t k = 2; k <= npad / 2 + 1; ++k)
    kwave[k] = 2 * pi * (k - 1) / (npad * dt);
  // The upper half of the transform holds the negative frequencies, mirrored: for npad = 8, entry
  // 6 is minus entry 4 and entry 8 is minus entry 2.
  for (std::int32_t k = npad / 2 + 2; k <= npad; ++k)
    kwave[k] = -kwave[npad - k + 2];
  // The scales are independent: runs of neighbouring scales on all cores, each with its own daughter,
  // every scale computed as the one loop does it. The cone's factor is the same at every scale.
  double coi1 = 0;
  const std::int32_t runs = std::max(1, std::min(jtot, parallelworkers()));
  // One slot for each run, so that no two threads write the same variable.
  std::vector<double> coiof(static_cast<std::size_t>(runs), 0.0);
  parallelfor(runs, [&](std::int64_t r) {
    TarrayD daughter(2 * npad);
    // Splits the scales without gaps or overlaps: 127 scales in 4 runs give 1-31, 32-63, 64-95 and
    // 96-127. r is 64-bit, so the product cannot overflow.
    const auto first = static_cast<std::int32_t>(1 + r * jtot / runs);
    const auto last = static_cast<std::int32_t>((r + 1) * jtot / runs);
    for (std::int32_t j = first; j <= last; ++j) {
      scalev[j] = s0v * std::pow(2.0, (j - 1) * djv);
      double period1 = 0;
      wave_function(npad, dt, mother, param, scalev[j], kwave, period1, coiof[static_cast<std::size_t>(r)],
                    daughter);
      period[j] = period1;
      // The daughters are real, so the product only scales both parts of the series' transform.
      for (std::int32_t k = 0; k < npad; ++k) {
        // Kept aside because the real part is overwritten before the imaginary part needs it.
        const double d = daughter[2 * k];
        daughter[2 * k] = d * yfft[2 * k];
        daughter[2 * k + 1] = d * yfft[2 * k + 1];
      }
      fft(daughter, npad, false);
      // Copies back the n points of the series and drops the padding. Threads write different
      // columns j of the shared matrices.
      for (std::int32_t m = 1; m <= n; ++m) {
        wavere[m][j] = daughter[2 * m - 2];
        waveim[m][j] = daughter[2 * m - 1];
      }
    }
  });
  // There are never more runs than scales, so the last run has computed at least one scale and its
  // slot is set.
  if (jtot >= 1) coi1 = coiof.back();
  // The cone grows with the distance to the nearer end and is filled from both sides: for n = 5
  // the distances are 0, 1, 2, 1, 0.
  for (std::int32_t i = 1; i <= (n + 1) / 2; ++i) {
    coiv[i] = coi1 * dt * (i - 1);
    coiv[n - i + 1] = coiv[i];
  }
  // Finite for the logarithm the scalogram takes of the cone.
  coiv[1] = 0.00001;
  coiv[n] = 0.00001;
}

// Finds for each scale the power that a red-noise background of the same variance exceeds with
// probability siglvl. It needs the periods already filled in by WAVELET. A mother outside 0 to 2
// returns before the mean, variance and levels are set.
void TwaveletForm::WAVE_SIGNIF(std::int32_t /*isigtest*/, std::int32_t n, const TarrayD& y, double dt,
                               std::int32_t mother, double param, double /*dj*/, std::int32_t jtot,
                               const TarrayD& /*scale*/, const TarrayD& period, double lag1, double siglvl,
                               TarrayD& dof, TarrayD& fft_theor, TarrayD& signifv, double& ymean,
                               double& variance, double& Cdelta, double& psi0, std::int32_t& ierrv) {
  if (siglvl <= 0) siglvl = 0.05;
  if (lag1 <= 0) lag1 = 0;
  double dofmin = 0;
  // Both stay -1 when the chosen order has no constant in the table below.
  Cdelta = -1;
  psi0 = -1;
  const int m = static_cast<int>(param);
  switch (mother) {
  case 0:
    // A complex wavelet has a real and an imaginary part, hence two degrees of freedom; the real
    // wavelet of mother 2 has one.
    dofmin = 2;
    if (param == 6) {
      Cdelta = 0.776;
      psi0 = std::pow(pi, -0.25);
    }
    break;
  case 1:
    dofmin = 2;
    if (m == 4) {
      Cdelta = 1.132;
      psi0 = 1.079;
    }
    break;
  case 2:
    dofmin = 1;
    if (m == 2) {
      Cdelta = 3.541;
      psi0 = 0.867;
    } else if (m == 6) {
      Cdelta = 1.966;
      psi0 = 0.884;
    }
    break;
  default:
    return;
  }
  ymean = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    ymean += y[i];
  ymean /= n;
  variance = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    variance += (y[i] - ymean) * (y[i] - ymean);
  variance /= n;
  const double chi2 = GETCHI2(dofmin, siglvl, ierrv);
  for (std::int32_t j = 1; j <= jtot; ++j) {
    // The spectrum of a first-order autoregressive process. With lag1 = 0 it is flat and equals
    // the variance; a larger lag1 raises the long periods and lowers the short ones.
    fft_theor[j] =
        variance * (1 - lag1 * lag1) / (1 - 2 * lag1 * std::cos(2 * pi * dt / period[j]) + lag1 * lag1);
    dof[j] = dofmin;
    // Scales the background by chi-square per degree of freedom: a chi2 of 5.99 at two degrees
    // puts the level at about 3 times the background.
    signifv[j] = fft_theor[j] * chi2 / dofmin;
  }
}

// Subtracting 16 takes off the octave below s0, so the largest scale stays under n / 2. For n =
// 1000, log2(500) * 16 is 143.4, which gives 127 scales, the last about 469.5.
std::int32_t TwaveletForm::scalecount(std::int32_t n) {
  return static_cast<std::int32_t>(std::trunc(std::log(n / 2.0) / std::log(2.0) / dj)) - 16;
}

// Four times the largest power of two not above n, for n from 1: 1000 gives 512 and so 2048. The
// result exceeds 2n, so the padding is longer than the series and keeps the wrap-around of the
// transform from carrying one end into the other.
std::int32_t TwaveletForm::paddedlength(std::int32_t n) {
  std::int32_t b = maxpadded;
  while (b > n)
    b /= 2;
  return 4 * b;
}

TwaveletForm::TwaveletForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("waveletForm"), QStringLiteral("Continuous wavelet transform"), 680,
                     500);

  Layout1 = named(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  const Tplotpage plot = makeplotpage(this, 170);
  PaintBox1 = plot.PaintBox1;
  PaintBox1->setMinimumSize(419, 380);
  QWidget* options = plot.options;
  QVBoxLayout* ol = plot.column;
  auto* basisLabel = new QLabel(QStringLiteral("Basis function"), options);
  ol->addWidget(basisLabel);
  basisCombo = named(new QComboBox(options), "basisCombo");
  basisCombo->addItems({QStringLiteral("Morlet"), QStringLiteral("Paul, m=4"), QStringLiteral("DOG, m=2"),
                        QStringLiteral("DOG, m=6")});
  ol->addWidget(basisCombo);
  auto check = [options, ol](const char* text, const char* name, bool on) {
    auto* c = named(new QCheckBox(QLatin1String(text), options), name);
    c->setChecked(on);
    ol->addWidget(c);
    return c;
  };
  powerCheck = check("Power", "powerCheck", true);
  coiCheck = check("Cone of influence", "coiCheck", true);
  signifCheck = check("p=0.05 signif. level", "signifCheck", false);
  auto* edits = new QGridLayout;
  lagLabel = new QLabel(QStringLiteral("Lag:"), options);
  lagEdit = named(new QLineEdit(QStringLiteral("0"), options), "lagEdit");
  edits->addWidget(lagLabel, 0, 0);
  edits->addWidget(lagEdit, 0, 1);
  edits->addWidget(new QLabel(QStringLiteral("Sample interval:"), options), 1, 0);
  intervalEdit = named(new QLineEdit(QStringLiteral("1"), options), "intervalEdit");
  edits->addWidget(intervalEdit, 1, 1);
  ol->addLayout(edits);
  linearCheck = check("Linear scale units", "linearCheck", false);
  computeButton = named(new QPushButton(QStringLiteral("Recompute"), options), "computeButton");
  computeButton->setAutoDefault(false);
  ol->addWidget(computeButton);
  graphsetButton = named(PaintBox1->makesettingsbutton(options), "graphsetButton");
  ol->addWidget(graphsetButton);
  // Called after the last option is in place, since it ends the column with a stretch.
  addplotpage(TabControl1, plot);
  TMSFMXGrid1 = addnumberspage(TabControl1);

  auto* filtertab = new QWidget;
  auto* fl = new QHBoxLayout(filtertab);
  PaintBox2 = named(new Tgraphbox(this, filtertab), "PaintBox2");
  PaintBox2->setMinimumSize(419, 380);
  fl->addWidget(PaintBox2, 1);
  auto* foptions = named(new QWidget(filtertab), "filterPanel");
  foptions->setFixedWidth(170);
  auto* fo = new QGridLayout(foptions);
  fo->addWidget(new QLabel(QStringLiteral("Scale"), foptions), 0, 0, 1, 2);
  scaleTrackBar = named(new QSlider(Qt::Horizontal, foptions), "scaleTrackBar");
  // A percentage of the number of scales, so the range holds for a series of any length.
  scaleTrackBar->setRange(1, 100);
  scaleTrackBar->setValue(1);
  fo->addWidget(scaleTrackBar, 1, 0, 1, 2);
  fo->addWidget(new QLabel(QStringLiteral("Scale:"), foptions), 2, 0);
  scaleLabel = named(new QLabel(foptions), "scaleLabel");
  fo->addWidget(scaleLabel, 2, 1);
  fo->addWidget(new QLabel(QStringLiteral("log2 scale:"), foptions), 3, 0);
  log2scaleLabel = named(new QLabel(foptions), "log2scaleLabel");
  fo->addWidget(log2scaleLabel, 3, 1);
  coi2Check = named(new QCheckBox(QStringLiteral("Cone of influence"), foptions), "coi2Check");
  fo->addWidget(coi2Check, 4, 0, 1, 2);
  graphset2Button = named(PaintBox2->makesettingsbutton(foptions), "graphset2Button");
  fo->addWidget(graphset2Button, 5, 0, 1, 2);
  fo->setRowStretch(6, 1);
  fl->addWidget(foptions);
  TabControl1->addTab(filtertab, QStringLiteral("Filter"));
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("wavelet.html"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, Layout1, bottomPanel);

  grcontextP grc = PaintBox1->graph();
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("i");
  grc->negativey = true;
  grcontextP grc2 = PaintBox2->graph();
  grc2->axes = true;
  grc2->xlabeltext = QStringLiteral("i");

  // Matches the unchecked significance box; columnsplot keeps the two in step from then on.
  lagLabel->setEnabled(false);
  lagEdit->setEnabled(false);
  // Connected last, because filling the combo box and ticking the boxes emit these same signals.
  // Basis, power and linear units affect the table as well, so they go through compute; the cone
  // and significance boxes need just a redraw. Edits of the lag and interval wait for the button.
  connect(basisCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
  connect(powerCheck, &QCheckBox::toggled, this, [this] { compute(); });
  connect(linearCheck, &QCheckBox::toggled, this, [this] { compute(); });
  connect(coiCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(signifCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(coi2Check, &QCheckBox::toggled, this, [this] { columnsplot2(); });
  connect(scaleTrackBar, &QSlider::valueChanged, this, [this] { columnsplot2(); });
  connect(computeButton, &QPushButton::clicked, this, &TwaveletForm::computeButtonClick);
}

TwaveletForm::~TwaveletForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TwaveletForm::execute() {
  if (!takeselectedcolumns(columns)) return;
  TmainForm* m = mainForm();
  auto fail = [this, m](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(columns);
  };
  if (columns->numcolumns != 1) return fail("One column must be selected");
  const Tcolumn& c = *columns->columnlist[0];
  const std::int32_t n = c.nall;
  if (n < 32) return fail("At least 32 values must be given");
  // Beyond this the padded series would outgrow the transform's largest length.
  if (n >= 65536) return fail("At most 65535 values can be given");
  // Stored after the checks, so a refused column leaves the result on view with its own length.
  npoints = n;
  vec = TarrayD(n + 1);
  // Stored values can end before nall; the cells past the end are set to missing for the
  // interpolation to fill.
  for (std::int32_t i = 1; i <= n; ++i)
    vec[i] = i < c.vec.length() ? c.vec[i] : missingvalue;
  // Must come before the trend is removed, or the missing-value marker would enter the fit as a
  // number.
  interpolatemissing(vec);
  TarrayD x(n + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    x[i] = i;
  removelineartrend(x, vec, n);
  // A run from the menu starts from the defaults whatever the edit boxes were left showing.
  lagval = 0;
  interval = 1;
  compute();
  show();
  bringtofront(this);
}

void TwaveletForm::computeButtonClick() {
  double v = 0;
  if (!strictstrtofloat(lagEdit->text().toStdString(), decimalseparator(), v) || !std::isfinite(v))
    return platform::showerror(QStringLiteral("Invalid numerical value for lag"));
  // At a lag of 1 the factor 1 - lag1^2 in WAVE_SIGNIF would make the background zero.
  if (v < 0 || v >= 1) return platform::showerror(QStringLiteral("Lag must be between 0 and 1"));
  lagval = v;
  if (!strictstrtofloat(intervalEdit->text().toStdString(), decimalseparator(), v) || !std::isfinite(v))
    return platform::showerror(QStringLiteral("Invalid numerical value for sample interval"));
  // The interval goes into logarithms of scale when plotting, so zero and negative values are
  // ruled out.
  if (!(v > 0)) return platform::showerror(QStringLiteral("Sample interval must be positive"));
  interval = v;
  compute();
}

void TwaveletForm::compute() {
  const std::int32_t N = npoints;
  // The controls can call this before a series has been taken.
  if (N < 32 || vec.length() < N + 1) return;
  err = 0;
  const std::int32_t J = scalecount(N), npad = paddedlength(N);
  std::int32_t mother = 0;
  double param = 6;
  basis(basisCombo->currentIndex(), mother, param);
  const bool power = powerCheck->isChecked();
  // The run works in fresh arrays, and the members are replaced after it succeeds, so a failed run
  // does not leave a half-written result.
  TarrayDD wavere(N + 1, J + 1), waveim(N + 1, J + 1), freshall(N + 1, J + 2), freshsig(J + 1, N + 1);
  TarrayD s(J + 1), period(J + 1), cone(N + 1), dof(J + 1), theor(J + 1), level(J + 1);
  const bool ok = runguarded(
      [&] {
        // The sample spacing is passed as 1 here and to WAVE_SIGNIF, so scales, periods and cone
        // are in samples.
        WAVELET(N, vec, 1, mother, param, s0, dj, J, npad, wavere, waveim, s, period, cone);
        double ymean = 0, variance = 0, Cdelta = 0, psi0 = 0;
        WAVE_SIGNIF(0, N, vec, 1, mother, param, dj, J, s, period, lagval, 0.05, dof, theor, level, ymean,
                    variance, Cdelta, psi0, ierr);
        for (std::int32_t t = 1; t <= N; ++t)
          for (std::int32_t j = 1; j <= J; ++j) {
            const double re = wavere[t][j], im = waveim[t][j], p = re * re + im * im;
            // Either the power or the real part is kept, so switching between them needs a new
            // run. The parts 3 and 4 give 25 or 3. The significance ratio uses the power in both
            // cases: 25 against a level of 10 is 2.5, and values above 1 are significant.
            freshall[t][J + 1 - j] = power ? p : re;
            // A series without variance has no level: nothing there is significant.
            freshsig[j][t] = level[j] > 0 ? p / level[j] : 0;
          }
      },
      {}, fpcheck::off);
  if (!ok) return;
  nscale = J;
  scale = std::move(s);
  coi = std::move(cone);
  signif = std::move(level);
  all = std::move(freshall);
  allsig = std::move(freshsig);
  // The views read the members just replaced, so they come after the moves.
  columnsplot();
  columnsplot2();
  fillgrid();
}

void TwaveletForm::columnsplot() {
  const bool withsig = signifCheck->isChecked();
  lagLabel->setEnabled(withsig);
  lagEdit->setEnabled(withsig);
  const std::int32_t N = npoints, J = nscale;
  if (J < 1 || all.length() < N + 1) return;
  const double D = interval;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  const bool linear = linearCheck->isChecked(), power = powerCheck->isChecked();
  grc->linearizey = linear;
  grc->ylabeltext = linear ? QStringLiteral("Scale") : QStringLiteral("log2 scale");
  TarrayDD M(J + 1, N + 1);
  double mmin = 0, mmax = 0;
  bool first = true;
  for (std::int32_t j = 1; j <= J; ++j)
    for (std::int32_t t = 1; t <= N; ++t) {
      double v = all[t][J + 1 - j];
      // Power is shown as log2, with 1e-20 standing in for zero. The real part can be negative and
      // is plotted as it is.
      if (power) v = std::log2(v > 0 ? v : 1e-20);
      M[j][t] = v;
      if (first || v > mmax) mmax = v;
      first = false;
    }
  if (power) {
    // Thirteen octaves of colour at most, so the noise floor does not swamp the scale.
    const double floor = mmax - 13;
    for (std::int32_t j = 1; j <= J; ++j)
      for (std::int32_t t = 1; t <= N; ++t)
        M[j][t] = std::max(M[j][t], floor);
  }
  // The range is taken again because the floor may have raised the smallest values.
  first = true;
  for (std::int32_t j = 1; j <= J; ++j)
    for (std::int32_t t = 1; t <= N; ++t) {
      if (first || M[j][t] < mmin) mmin = M[j][t];
      if (first || M[j][t] > mmax) mmax = M[j][t];
      first = false;
    }
  // The vertical axis is minus log2 of the scale, which puts small scales on top. With 127 scales
  // and an interval of 1 it runs from -8.875 to -1; an interval of 2 shifts both ends down by 1.
  const double x2 = N * D, ylow = -std::log2(scale[J] * D), yhigh = -std::log2(scale[1] * D);
  // The levels apply to power, so no contours are drawn over the real part.
  if (withsig && power) {
    const Talphacolor colour = grc->colorscheme != 0 ? 0xFF0000FF : 0xFF000000;
    addcontours(grc, allsig, 0, ylow, x2, yhigh, false, TarrayD(), TarrayD(), 1, 0, 2, colour);
  }
  addmatrix(grc, M, 0, ylow, x2, yhigh, 0, rasternoclip, true);
  if (coiCheck->isChecked()) {
    TarrayD cx(N + 1), cy(N + 1);
    for (std::int32_t t = 1; t <= N; ++t) {
      cx[t] = t * D;
      cy[t] = -std::log2(coi[t] * D);
    }
    addpolyline(grc, cx, cy, 0, 0xFF000000, Tstrokedash::solid, false, -1);
  }
  grc->colorscale = true;
  grc->colorscalemin = mmin;
  grc->colorscalemax = mmax;
  grc->xscalestart = 0;
  grc->xscaleend = x2;
  // Set from the map and not from the cone, whose ends at 0.00001 lie near +16.6 on this axis, far
  // above the top.
  grc->yscalestart = ylow;
  grc->yscaleend = yhigh;
  PaintBox1->replot();
}

void TwaveletForm::columnsplot2() {
  const std::int32_t N = npoints, J = nscale;
  if (J < 1 || all.length() < N + 1) return;
  const double D = interval;
  // Turns the percentage into a scale index: with 127 scales, 50 gives 63 and a scale of about
  // 29.3. The lower bound is needed because 1 percent of fewer than 100 scales truncates to 0.
  const std::int32_t k =
      std::max(1, static_cast<std::int32_t>(std::trunc(J * scaleTrackBar->value() / 100.0)));
  scaleLabel->setText(formatnumber(scale[k] * D, 5));
  log2scaleLabel->setText(formatnumber(std::log2(scale[k] * D), 5));
  grcontextP grc = PaintBox2->graph();
  cleargraph(grc);
  TarrayD x(N + 1), y(N + 1);
  for (std::int32_t t = 1; t <= N; ++t) {
    x[t] = D * (t - 1);
    y[t] = all[t][J + 1 - k];
  }
  addpolyline(grc, x, y, 1, 0xFF000000, Tstrokedash::solid, false, -1);
  std::int32_t t1 = 1, t2 = N;
  while (t1 < N && scale[k] > coi[t1])
    ++t1;
  while (t2 > 1 && scale[k] > coi[t2])
    --t2;
  // Must come before the marks below, which run from the bottom to the top of the axis found here.
  autoscale(grc, false, true);
  // When the two searches meet or cross, no stretch is left between them and no marks are drawn.
  if (coi2Check->isChecked() && t1 * D < t2 * D) {
    const double bottom = grc->yscalestart, top = grc->yscaleend;
    addline(grc, t1 * D, bottom, t1 * D, top, 1, 0xFF808080, Tstrokedash::solid, -1);
    addline(grc, t2 * D, bottom, t2 * D, top, 1, 0xFF808080, Tstrokedash::solid, -1);
  }
  PaintBox2->replot();
}

void TwaveletForm::fillgrid() {
  const std::int32_t N = npoints, J = nscale;
  if (J < 1 || all.length() < N + 1) return;
  const bool power = powerCheck->isChecked(), linear = linearCheck->isChecked();
  // The first column of coefficients: with power, column 1 holds the significance level and the
  // times begin at column 2.
  const int first = power ? 2 : 1;
  const double D = interval;
  // Scales x times reach millions of cells: each text is made when it is read or comes into view.
  TMSFMXGrid1->setcellsource(N + first, J + 1, [this, N, J, first, power, linear, D](int c, int r) {
    if (r == 0) {
      if (c == 0) return linear ? QStringLiteral("Scale") : QStringLiteral("log2 scale");
      if (power && c == 1) return QStringLiteral("p=0.05 level");
      return formatnumber((c - first + 1) * D, 15);
    }
    if (c == 0) return formatnumber(linear ? scale[r] * D : std::log2(scale[r] * D), 6);
    if (power && c == 1) return formatnumber(signif[r], 6);
    // Converts a grid column to a time index: with power, column 2 is time 1 and column N + 1 is
    // time N.
    const std::int32_t t = c - first + 1;
    return t >= 1 && t <= N ? formatnumber(all[t][J + 1 - r], 5) : QString();
  });
}

void TwaveletForm::copyButtonClick() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  // The cases follow the order in which the constructor adds the tabs: plot, numbers, filter.
  switch (TabControl1->currentIndex()) {
  case 0:
    clipboard->setImage(PaintBox1->graph()->bitmap);
    break;
  case 1:
    clipboard->setText(gridtotext(*TMSFMXGrid1));
    break;
  default:
    clipboard->setImage(PaintBox2->graph()->bitmap);
  }
}

}  // namespace lumo
