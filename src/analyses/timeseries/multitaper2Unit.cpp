#include "analyses/timeseries/multitaper2Unit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/common/seriesparts.h"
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
#include "graph/grscale.h"
#include "numlib/fft.h"
#include "numlib/multitaper.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Quantiles of chi-square over its degrees of freedom (2K) at 50, 90, 95 and 99 %, and of F with 2
// and 2K - 2 degrees of freedom at 50, 90, 95, 99, 99.5 and 99.9 %, from the printed tables, rounded
// as printed, for K = 3 and K = 5.
constexpr double chisquare3[4] = {0.891, 1.774, 2.099, 2.802};
constexpr double chisquare5[4] = {0.934, 1.599, 1.831, 2.321};
constexpr double ftable3[6] = {0.828, 4.32, 6.94, 18.0, 26.28, 61.25};
constexpr double ftable5[6] = {0.757, 3.11, 4.46, 8.65, 11.04, 18.49};

// Capacities of the work arrays: the series, the taper and coefficient matrices (time or frequency
// x taper), the eigenvector store and the window of the median smoothing.
constexpr int veccapacity = 50001, tarows = 16401, tacols = 9, zcapacity = 65537, medcapacity = 2001;

// A width in steps of the frequency grid, truncated; one beyond the grid's end when it is wider
// than the grid (or no number, as with an absurd sample interval), so that it flags no line.
int gridsteps(double width, double step, int M) {
  const double s = width / step;
  return s < M + 1.0 ? static_cast<int>(s) : M + 1;
}

QRadioButton* radio(const char* name, const char* text, QWidget* parent) {
  auto* b = new QRadioButton(QLatin1String(text), parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

QCheckBox* check(const char* name, const char* text, bool on, QWidget* parent) {
  auto* b = new QCheckBox(QLatin1String(text), parent);
  b->setObjectName(QLatin1String(name));
  b->setChecked(on);
  return b;
}

QGroupBox* group(const char* title, std::initializer_list<QWidget*> members) {
  auto* g = new QGroupBox(QLatin1String(title));
  auto* l = new QVBoxLayout(g);
  for (QWidget* w : members) {
    w->setParent(g);
    l->addWidget(w);
  }
  return g;
}

}  // namespace

Tmultitaper2Form::Tmultitaper2Form(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("multitaper2Form"), QStringLiteral("Multitaper spectral analysis"),
                     620, 520);
  Layout1 = new QWidget(this);
  Layout1->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(Layout1);

  taper3Radio = radio("taper3Radio", "3", nullptr);
  taper5Radio = radio("taper5Radio", "5", nullptr);
  taper5Radio->setChecked(true);
  hiresRadio = radio("hiresRadio", "High-res", nullptr);
  adaptRadio = radio("adaptRadio", "Adaptive", nullptr);
  adaptRadio->setChecked(true);
  rawCheck = check("rawCheck", "Raw spectrum", true, nullptr);
  resCheck = check("resCheck", "Reshaped", false, nullptr);
  harmCheck = check("harmCheck", "Harmonic", false, nullptr);
  c90Check = check("c90Check", "90% confidence", false, nullptr);
  c95Check = check("c95Check", "95% confidence", true, nullptr);
  c99Check = check("c99Check", "99% confidence", false, nullptr);
  threshCombo = new QComboBox;
  threshCombo->setObjectName(QStringLiteral("threshCombo"));
  threshCombo->addItems({QStringLiteral("50%"), QStringLiteral("90%"), QStringLiteral("95%"),
                         QStringLiteral("99%"), QStringLiteral("99.5%"), QStringLiteral("99.9%")});
  threshCombo->setCurrentIndex(2);
  intervalEdit = new QLineEdit(QStringLiteral("1"));
  intervalEdit->setObjectName(QStringLiteral("intervalEdit"));
  interval_ = intervalEdit->text();
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                          {group("Number of tapers", {taper3Radio, taper5Radio}),
                           group("Spectrum type", {hiresRadio, adaptRadio}),
                           group("Plot", {rawCheck, resCheck, harmCheck, c90Check, c95Check, c99Check}),
                           new QLabel(QStringLiteral("Reshape thresh.:")), threshCombo,
                           new QLabel(QStringLiteral("Sample interval:")), intervalEdit},
                          graphsetButton);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  TMSFMXGrid1->setfixedcols(0);
  TMSFMXGrid1->setcolcount(7);
  TabControl1->setCurrentIndex(0);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("multitaper.html"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, Layout1, bottomPanel);

  grcontextP grc = PaintBox1->graph();
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Frequency");

  // The radio buttons act when they become checked; the button that is unchecked by it does nothing.
  connect(taper3Radio, &QRadioButton::toggled, this, &Tmultitaper2Form::taper3RadioChange);
  connect(taper5Radio, &QRadioButton::toggled, this, &Tmultitaper2Form::taper5RadioChange);
  connect(hiresRadio, &QRadioButton::toggled, this, &Tmultitaper2Form::hiresRadioChange);
  connect(adaptRadio, &QRadioButton::toggled, this, &Tmultitaper2Form::adaptRadioChange);
  connect(threshCombo, &QComboBox::currentIndexChanged, this, &Tmultitaper2Form::threshComboChange);
  // The interval acts when the user is done with the edit, not on every key.
  connect(intervalEdit, &QLineEdit::editingFinished, this, &Tmultitaper2Form::intervalEditChange);
  for (QCheckBox* c : {rawCheck, resCheck, harmCheck, c90Check, c95Check, c99Check})
    connect(c, &QCheckBox::toggled, this, &Tmultitaper2Form::plotCheckChange);
}

Tmultitaper2Form::~Tmultitaper2Form() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void Tmultitaper2Form::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  if (!m->replacecolumns(columns)) return;
  auto fail = [this, m](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(columns);
  };
  if (columns->numcolumns != 1) return fail("One column must be selected");
  std::int32_t n = 0;
  TarrayD series = presentvalues(*columns->columnlist[0], n);
  series.setlength(std::max<std::ptrdiff_t>(n + 1, veccapacity));
  if (n <= 1) return fail("More than one value must be given");
  vec = std::move(series);
  num_points = n;
  if (!compute()) {
    m->freecolumns(columns);
    return;
  }
  columnsplot();
  show();
  bringtofront(this);
}

bool Tmultitaper2Form::compute() {
  vec.setlength(veccapacity);
  for (int i = num_points + 1; i < veccapacity; ++i)
    vec[i] = 0;
  // A sample interval that cannot be used is reported and the spectrum computed with 1; the edit
  // keeps the text, so the message comes again with every recomputation.
  double dt = 1, v = 0;
  if (!strictstrtofloat(intervalEdit->text().toStdString(), decimalseparator(), v) || !std::isfinite(v))
    platform::showerror(QStringLiteral("Illegal value for sample interval"));
  else if (!(v > 0))
    platform::showerror(QStringLiteral("Sample interval must be positive"));
  else
    dt = v;
  f1 = 0;
  const double fhigh = 0.5 / dt;
  const bool three = taper3Radio->isChecked();
  const int K = three ? 3 : 5;
  anpi = three ? 2 : 3;
  // A fifth of the frequency range, unless the full bandwidth of a very short series is wider.
  const double fsmooth = std::max((fhigh - f1) / 5, 2 * anpi / (num_points * dt));
  const int ispec = hiresRadio->isChecked() ? 0 : 1;
  const int iper = threshCombo->currentIndex() + 1;

  // The work arrays of the tapers hold at most this many points.
  if (num_points > (three ? 16384 : 13107)) {
    platform::showerror(three ? QStringLiteral("At most 16,384 values with 3 tapers")
                              : QStringLiteral("At most 13,107 values with 5 tapers"));
    dropresults();
    filltable();
    return false;
  }
  sizearrays();
  const bool ok =
      runguarded([&] { estimatespectrum(vec, K, anpi, dt, num_points, 0, fhigh, fsmooth, ispec, iper); }, {},
                 fpcheck::off);
  if (!ok) dropresults();
  filltable();
  return ok;
}

void Tmultitaper2Form::dropresults() {
  nf0 = 0;
  nfreq = 0;
}

void Tmultitaperestimate::sizearrays() {
  specraw0 = TarrayD(nlim + 1);
  specresh0 = TarrayD(nlim + 1);
  harmonic0 = TarrayD(nlim + 1);
  specback0 = TarrayD(nlim + 1);
  specmed = TarrayD(nlim + 1);
  conf = TarrayD(5);
  ta = TarrayDD(tarows, tacols);
  tai = TarrayDD(tarows, tacols);
  amu = TarrayDD(tarows, tacols);
  z = TarrayD(zcapacity);
  tapsum = TarrayD(11);
}

void Tmultitaperestimate::estimatespectrum(const TarrayD& a0, int nwin0, double p, double dt0, int nscan0,
                                           double flow, double fhigh, double fsmooth, int ispec, int iper) {
  const int N = nscan0, K = nwin0;
  TarrayD a(N + 1);
  for (int i = 1; i <= N; ++i)
    a[i] = a0.at(i);

  // FFT length: a power of two holding the series, never below 1024.
  int e = 0;
  for (int m = N - 1; m > 0; m /= 2)
    ++e;
  const int t = std::max(1024, 1 << e);
  ddf = 1.0 / (t * dt0);
  df = ddf;
  const int M = t / 2;
  nf0 = M;
  nfreq = M;
  f0 = flow;
  fnynew = fhigh;
  // The full bandwidth 2W and the Rayleigh resolution 1/(N dt), in steps of the grid.
  const int nbnd = gridsteps(p * 2 * (1.0 / (N * dt0)), ddf, M);
  const int res = gridsteps(1.0 / (N * dt0), ddf, M);

  double mean = 0;
  for (int i = 1; i <= N; ++i)
    mean += a[i];
  mean /= N;
  TarrayD x(N + 1);
  for (int i = 1; i <= N; ++i)
    x[i] = a[i] - mean;
  double lag1 = 0, var = 0;
  for (int i = 2; i <= N; ++i)
    lag1 += x[i - 1] * x[i] / (N - 1);
  for (int i = 1; i <= N; ++i)
    var += x[i] * x[i] / N;
  // A constant series has no autocorrelation to speak of.
  const double rhoraw = var > 0 ? lag1 / var : 0;

  const double* chi = K == 3 ? chisquare3 : chisquare5;
  const double* fconf = K == 3 ? ftable3 : ftable5;
  for (int i = 1; i <= 4; ++i)
    conf.at(i) = chi[i - 1];
  const double fthresh = fconf[iper - 1];
  const double chithresh = conf.at(std::min(iper, 4));

  TarrayD el(K + 1);
  taper2(N, K, el);

  // Eigencoefficients by the unscaled transform with kernel exp(+2 pi i k m / t); a taper's column
  // is overwritten by its coefficients once it has been used.
  TarrayD data(2 * std::ptrdiff_t(t) + 1);
  for (int k = 1; k <= K; ++k) {
    data.fill(0);
    for (int i = 1; i <= N; ++i)
      data[2 * i - 1] = x[i] * ta.at(i, k);
    complexfft(data, t, 1);
    for (int j = 1; j <= M; ++j) {
      ta.at(j, k) = data[2 * j - 1];
      tai.at(j, k) = data[2 * j];
    }
  }

  // The shared estimators take taper k's values at [(k - 1) M + j - 1].
  const std::ptrdiff_t cells = std::ptrdiff_t(K) * M;
  TarrayD re(cells), im(cells), eig(cells);
  for (int k = 1; k <= K; ++k)
    for (int j = 1; j <= M; ++j) {
      const std::ptrdiff_t c = std::ptrdiff_t(k - 1) * M + j - 1;
      re[c] = ta[j][k];
      im[c] = tai[j][k];
      eig[c] = re[c] * re[c] + im[c] * im[c];
    }
  TarrayD est(M), S(M + 1);
  if (ispec == 0) {
    bool sqrtproblem = false;  // never raised: the powers and concentrations are positive
    hires(eig, el, K, M, est, sqrtproblem);
    for (int j = 1; j <= M; ++j) {
      amu.at(j, 1) = est[j - 1];
      S[j] = amu[j][1] * amu[j][1];
    }
  } else {
    double avar = 0;
    for (int i = 1; i <= N; ++i)
      avar += x[i] * x[i];
    TarrayD weights(cells), dof(M);
    adaptivespectrum(eig, weights, el, K, M, est, dof, avar);
    for (int j = 1; j <= M; ++j) {
      amu.at(j, 1) = est[j - 1];
      S[j] = std::fabs(amu[j][1]);
    }
  }
  for (int j = 1; j <= M; ++j) {
    specraw0.at(j) = S[j];
    specresh0.at(j) = S[j];
    harmonic0.at(j) = S[j];
  }

  TarrayD sums(K), ftest(M), F(M + 1);
  for (int k = 1; k <= K; ++k)
    sums[k - 1] = tapsum.at(k);
  harmonicftest(re, im, M, K, ftest, sums);
  for (int j = 1; j <= M; ++j) {
    amu.at(j, 3) = ftest[j - 1];
    F[j] = ftest[j - 1];
  }

  // Running median: the lower middle value of each window, which a selection finds as well as a
  // full sort would.
  const int h = gridsteps(fsmooth, ddf, M) / 2;
  TarrayD work(medcapacity);
  double sum = 0;
  for (int j = 1; j <= M; ++j) {
    const int lo = std::max(1, j - h), hi = std::min(M, j + h);
    const int cnt = hi - lo + 1;
    for (int i = 1; i <= cnt; ++i)
      work.at(i) = S[lo + i - 1];
    double* first = work.data() + 1;
    std::nth_element(first, first + (cnt + 1) / 2 - 1, first + cnt);
    specmed.at(j) = first[(cnt + 1) / 2 - 1];
    sum += specmed[j];
  }
  white = sum / M;

  // The AR(1) coefficient whose background fits the smoothed spectrum best in log space, on the grid
  // 0, 0.001, ... built by repeated addition as far as 0.999 (which rounding leaves at 0.998).
  lnmed_ = TarrayD(M + 1);
  cosphi_ = TarrayD(M + 1);
  for (int j = 1; j <= M; ++j) {
    lnmed_[j] = std::log(std::max(std::fabs(specmed[j]), 1e-12));
    cosphi_[j] = std::cos((f0 + (j - 1) * ddf) / fnynew * 3.1415926);
  }
  double best = 1e30;
  rho = rhoraw;
  for (double r = 0; r <= 0.999; r += 0.001) {
    const double mse = MSE(r);
    if (mse < best) {
      best = mse;
      rho = r;
    }
  }
  for (int j = 1; j <= M; ++j) {
    const double phi = (f0 + (j - 1) * ddf) / fnynew * 3.141592653589793;
    specback0.at(j) = white * (1 - rho * rho) / (1 - 2 * rho * std::cos(phi) + rho * rho);
  }

  // Lines: significant in the F test and above the background's level; none below the bandwidth.
  TarrayBool line(M + 2), reshaped(M + 2);
  for (int i = nbnd; i <= M; ++i)
    line[i] = F[i] > fthresh && S[i] > chithresh * specback0[i];
  for (int i = nbnd; i <= M; ++i) {
    if (!line[i] || reshaped[i]) continue;
    // The bandwidth around the line takes the level of its two neighbours; the line's power shows
    // as a block over its resolution band.
    const int an = std::max(i - nbnd / 2, nbnd + 1), ao = std::min(i + nbnd / 2, M - 1);
    const int ak = std::max(i - res / 2 - 1, nbnd), aj = std::min(i + res / 2 + 1, M);
    const double level = (S[an - 1] + S[ao + 1]) / 2;
    double total = 0;
    for (int j = an; j <= ao; ++j) {
      specresh0[j] = level;
      harmonic0[j] = level;
      reshaped[j] = true;
      total += S[j];
    }
    for (int j = ak; j <= aj; ++j)
      harmonic0[j] = total / (aj - ak + 1);
  }
}

void Tmultitaperestimate::taper2(int n, int nwin, TarrayD& el) {
  TarrayD lambda, tapers, sums;
  dpsstapers(n, nwin, lambda, anpi, tapers, sums);
  if (el.length() <= nwin) el.setlength(nwin + 1);
  for (int k = 1; k <= nwin; ++k) {
    el[k] = lambda[k];
    for (int i = 1; i <= n; ++i)
      z.at(std::ptrdiff_t(k - 1) * n + i) = tapers[std::ptrdiff_t(k - 1) * n + i - 1];
  }
  // Mean square 1 for every taper; one that does not exist (a series shorter than the number of
  // tapers) stays zero with sum 0.
  for (int k = 1; k <= nwin; ++k) {
    const double* hk = z.data() + std::ptrdiff_t(k - 1) * n;
    double ss = 0, s = 0;
    for (int i = 1; i <= n; ++i) {
      ss += hk[i] * hk[i];
      s += hk[i];
    }
    const double r = std::sqrt(ss / n);
    for (int i = 1; i <= n; ++i)
      ta.at(i, k) = r > 0 ? hk[i] / r : 0;
    tapsum.at(k) = r > 0 ? s / r : 0;
  }
}

double Tmultitaperestimate::MSE(double r) const {
  double sum = 0;
  for (int j = 1; j <= nfreq; ++j) {
    const double P = white * (1 - r * r) / (1 - 2 * r * cosphi_[j] + r * r);
    const double d = lnmed_[j] - std::log(std::max(std::fabs(P), 1e-12));
    sum += d * d;
  }
  return sum;
}

void Tmultitaper2Form::columnsplot() {
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  grc->ylabeltext = QStringLiteral("Power");
  setscale(grc);
  const int M = nf0;
  if (M > 0) {
    TarrayD x(M + 1);
    TarrayD level[3] = {TarrayD(M + 1), TarrayD(M + 1), TarrayD(M + 1)};
    TarrayD raw(M + 1), resh(M + 1), harm(M + 1);
    for (int i = 1; i <= M; ++i) {
      x[i] = f1 + (i - 1) * df;
      raw[i] = specraw0[i];
      resh[i] = specresh0[i];
      harm[i] = harmonic0[i];
      for (int l = 0; l < 3; ++l)
        level[l][i] = conf[l + 2] * specback0[i];
    }
    auto curve = [&](QCheckBox* box, const TarrayD& y, Talphacolor colour) {
      if (box->isChecked()) addpolyline(grc, x, y, 2, colour, Tstrokedash::solid, false, -1);
    };
    curve(rawCheck, raw, blue);
    curve(resCheck, resh, red);
    curve(harmCheck, harm, black);
    curve(c90Check, level[0], green);
    curve(c95Check, level[1], green);
    curve(c99Check, level[2], green);
  }
  autoscale(grc, false, true);
  grc->xscalestart = 0;
  PaintBox1->replot();
}

void Tmultitaper2Form::filltable() {
  Tresultgrid& g = *TMSFMXGrid1;
  Tresultupdate bracket(g);
  const int M = nf0;
  g.setsize(7, M + 1);
  const char* heads[7] = {"Frequency", "Raw spectrum", "Reshaped", "Harmonic",
                          "90% sig",   "95% sig",      "99% sig"};
  for (int c = 0; c < 7; ++c)
    g.Cells(c, 0) = QLatin1String(heads[c]);
  for (int r = 1; r <= M; ++r) {
    const double row[7] = {
        f1 + (r - 1) * df,      specraw0[r],           specresh0[r], harmonic0[r], conf[2] * specback0[r],
        conf[3] * specback0[r], conf[4] * specback0[r]};
    for (int c = 0; c < 7; ++c)
      g.Cells(c, r) = formatnumber(row[c], 5);
  }
}

void Tmultitaper2Form::recompute() {
  if (num_points < 2) return;
  compute();
  columnsplot();
}

void Tmultitaper2Form::taper3RadioChange(bool checked) {
  if (checked) recompute();
}

void Tmultitaper2Form::taper5RadioChange(bool checked) {
  if (checked) recompute();
}

void Tmultitaper2Form::hiresRadioChange(bool checked) {
  if (checked) recompute();
}

void Tmultitaper2Form::adaptRadioChange(bool checked) {
  if (checked) recompute();
}

void Tmultitaper2Form::threshComboChange() { recompute(); }

void Tmultitaper2Form::intervalEditChange() {
  // Enter on an unchanged text, or leaving the edit without a change, computes nothing.
  if (intervalEdit->text() == interval_) return;
  interval_ = intervalEdit->text();
  if (num_points < 2) return;
  compute();
  columnsplot();
  filltable();
}

void Tmultitaper2Form::copyButtonClick() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  if (TabControl1->currentIndex() == 0)
    PaintBox1->copybitmap();
  else
    clipboard->setText(gridtotext(*TMSFMXGrid1));
}

}  // namespace lumo
