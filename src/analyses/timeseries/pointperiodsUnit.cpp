#include "analyses/timeseries/pointperiodsUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/timeseries/seriesparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/mathfunctions.h"
#include "numlib/parallelfor.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr std::int32_t trialperiods = 500;

}  // namespace

TpointspectrumForm::TpointspectrumForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("pointspectrumForm"), QStringLiteral("Point events spectrum"), 620,
                     470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  phaseCheck = namedcheckbox("phaseCheck", "Phases");
  sigCheck = namedcheckbox("sigCheck", "95% significance", true);
  GroupBox1 = withname(new QGroupBox(QStringLiteral("Gamma shape")), "GroupBox1");
  auto* gl = new QVBoxLayout(GroupBox1);
  gamma1Radio = withname(new QRadioButton(QStringLiteral("k=1 (exponential)")), "gamma1Radio");
  gamma2Radio = withname(new QRadioButton(QStringLiteral("k=2")), "gamma2Radio");
  gamma3Radio = withname(new QRadioButton(QStringLiteral("k=3")), "gamma3Radio");
  gamma1Radio->setChecked(true);
  for (QRadioButton* b : {gamma1Radio, gamma2Radio, gamma3Radio})
    gl->addWidget(b);
  wrapCheck = namedcheckbox("wrapCheck", "Wrapping correction", true);
  const Tspectrumtabs t = addplottabs(TabControl1, this, QStringLiteral("Period"), QStringLiteral("R"),
                                      {phaseCheck, sigCheck, GroupBox1, wrapCheck});
  PaintBox1 = t.graph;
  PaintBox1->setMinimumSize(419, 380);
  graphsetButton = t.settings;
  TMSFMXGrid1 = t.grid;
  TMSFMXGrid1->setcolcount(4);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("pointperiods.html"));
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  connect(phaseCheck, &QCheckBox::toggled, this, &TpointspectrumForm::phaseCheckChange);
  connect(sigCheck, &QCheckBox::toggled, this, &TpointspectrumForm::sigCheckChange);
  connect(gamma1Radio, &QRadioButton::toggled, this, &TpointspectrumForm::gamma1RadioChange);
  connect(gamma2Radio, &QRadioButton::toggled, this, &TpointspectrumForm::gamma2RadioChange);
  connect(gamma3Radio, &QRadioButton::toggled, this, &TpointspectrumForm::gamma3RadioChange);
  connect(wrapCheck, &QCheckBox::toggled, this, &TpointspectrumForm::wrapCheckChange);

  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
}

TpointspectrumForm::~TpointspectrumForm() {
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TpointspectrumForm::execute() {
  if (processing) return;
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP fresh;
  if (!m->getcolumns(fresh)) return;
  auto fail = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(fresh);
  };
  if (fresh->numcolumns == 0) return fail("No data selected");
  if (fresh->numcolumns > 1) return fail("One column of event times must be selected");
  std::int32_t n = 0;
  TarrayD times = presentvalues(*fresh->columnlist[0], n);
  if (n < 4) return fail("At least 4 event times required");
  sortvector(n, times);
  // Equal times have no span to hold a trial period.
  if (times[n] == times[1]) return fail("Zero variance in column");
  if (columns) m->freecolumns(columns);
  columns = std::move(fresh);
  vec = std::move(times);
  N = n;
  show();
  bringtofront(this);
  compute();
}

int TpointspectrumForm::gammashape() const {
  if (gamma2Radio->isChecked()) return 2;
  if (gamma3Radio->isChecked()) return 3;
  return 1;
}

void TpointspectrumForm::compute() {
  if (processing || N < 4) return;
  runshape_ = gammashape();
  runwrap_ = wrapCheck->isChecked();
  auto run = std::make_shared<Tpointspectrum>();
  task_->start(
      {bottomPanel->closeButton},
      [run, times = vec, n = N, k = runshape_, wrap = runwrap_, hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        compute2(times, n, k, wrap, *run,
                 [&control](std::int32_t sim) { control.progress(sim * 100 / simulations); });
      },
      [this, run](bool completed) {
        if (completed) {
          specN = run->specN;
          periodvec = std::move(run->periodvec);
          Rvec = std::move(run->Rvec);
          sigvec = std::move(run->sigvec);
          phasevec = std::move(run->phasevec);
          columnsplot();
          filltable();
        }
        // Options changed while the run was under way started nothing; the result shown must
        // match them, so one more run follows once this one has ended.
        if (gammashape() != runshape_ || wrapCheck->isChecked() != runwrap_)
          QTimer::singleShot(0, this, [this] { compute(); });
      });
}

namespace {

// Angles handled at a time: a block of whole vector widths, so that the polynomials below run on
// vectors with no scalar remainder.
constexpr std::int32_t angleblock = 256;

// The sine and cosine of each angle of a block, every angle in [0, 2 pi): reduced by whole quarter
// turns to |r| <= pi / 4 (the quarter turn in two parts, so that the reduction is exact to the last
// bit), then the minimax polynomials of the standard double kernels. They differ from the library's
// sin and cos by at most one unit in the last place, at a fraction of their cost: the spectrum takes
// one pair for every event, period and simulation.
void sincosblock(const double* __restrict theta, double* __restrict s, double* __restrict c) {
  constexpr double twobypi = 6.36619772367581382433e-01, pio2hi = 1.57079632673412561417e+00,
                   pio2lo = 6.07710050650619224932e-11;
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  for (std::int32_t l = 0; l < angleblock; ++l) {
    const std::int32_t q = static_cast<std::int32_t>(theta[l] * twobypi + 0.5);
    const double qd = q;
    const double r = (theta[l] - qd * pio2hi) - qd * pio2lo;
    const double z = r * r;
    const double sr = r + r * z * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))));
    const double hz = 0.5 * z, w = 1.0 - hz;
    const double cr =
        w + (((1.0 - w) - hz) + z * z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6))))));
    const bool swap = (q & 1) != 0;
    const double ss = swap ? cr : sr, cc = swap ? sr : cr;
    s[l] = (q & 2) != 0 ? -ss : ss;
    c[l] = ((q + 1) & 2) != 0 ? -cc : cc;
  }
}

}  // namespace

void TpointspectrumForm::meanvector(const double* t, std::int32_t N, double origin, double p, double M,
                                    double U, bool wrap, double& R, double& angle) {
  const double light = M / (M + 1);
  double S = 0, C = 0, W = 0;
  alignas(64) double theta[angleblock], sine[angleblock], cosine[angleblock];
  for (std::int32_t first = 1; first <= N; first += angleblock) {
    const std::int32_t count = std::min(angleblock, N - first + 1);
    for (std::int32_t l = 0; l < count; ++l) {
      const double a = (t[first + l] - origin) * twopi / p;
      theta[l] = a - twopi * std::trunc(a / twopi);
    }
    for (std::int32_t l = count; l < angleblock; ++l)
      theta[l] = 0;
    sincosblock(theta, sine, cosine);
    // The sums in event order, as one event after the other.
    for (std::int32_t l = 0; l < count; ++l) {
      const double w = wrap && theta[l] < U ? light : 1.0;
      S += w * sine[l];
      C += w * cosine[l];
      W += w;
    }
  }
  S /= W;
  C /= W;
  R = std::sqrt(S * S + C * C);
  angle = std::atan2(S, C);
}

void TpointspectrumForm::simulatedseries(std::int32_t N, double T, int k, TarrayD& s) {
  if (k == 1) {
    uniformrandoms(&s[1], N);
    for (std::int32_t l = 1; l <= N; ++l)
      s[l] *= T;
    return;
  }
  s[1] = 0;
  for (std::int32_t l = 2; l <= N; ++l)
    s[l] = s[l - 1] + gammarandom(k);
  const double last = s[N];
  for (std::int32_t l = 1; l <= N; ++l)
    s[l] = T * s[l] / last;
}

void TpointspectrumForm::compute2(const TarrayD& vec, std::int32_t N, int k, bool wrap,
                                  Tpointspectrum& result, const std::function<void(std::int32_t)>& progress) {
  const std::int32_t nperiods = trialperiods;
  TarrayD period(nperiods + 1), R(nperiods + 1), sig(nperiods + 1), phase(nperiods + 1), Ms(nperiods + 1),
      Us(nperiods + 1);
  const double T = vec[N] - vec[1];
  double sum = 0;
  for (std::int32_t i = 1; i < N; ++i)
    sum += vec[i + 1] - vec[i];
  const double m = sum / (N - 1);
  for (std::int32_t i = 1; i <= nperiods; ++i) {
    const double p = m + i * (T / 3 - m) / nperiods;
    period[i] = p;
    Ms[i] = std::trunc(T / p);
    Us[i] = (T - Ms[i] * p) * twopi / p;
    double angle = 0;
    meanvector(&vec[0], N, vec[1], p, Ms[i], Us[i], wrap, R[i], angle);
    phase[i] = p / twopi * angle + vec[1];
  }
  // Period by simulation, so that each period's 1000 values lie together for the sort.
  std::vector<double> simR(static_cast<std::size_t>(nperiods) * simulations);
  // The series of a batch are drawn in turn, as one after the other would draw them, and their
  // spectra computed side by side.
  constexpr std::int32_t batch = 50;
  std::vector<TarrayD> series(batch, TarrayD(N + 1));
  for (std::int32_t first = 1; first <= simulations; first += batch) {
    const std::int32_t count = std::min(batch, simulations - first + 1);
    for (std::int32_t b = 0; b < count; ++b)
      simulatedseries(N, T, k, series[b]);
    parallelfor(count, [&](std::int64_t b) {
      const std::int32_t sim = first + static_cast<std::int32_t>(b);
      const TarrayD& s = series[b];
      for (std::int32_t i = 1; i <= nperiods; ++i) {
        double r = 0, angle = 0;
        meanvector(&s[0], N, 0, period[i], Ms[i], Us[i], wrap, r, angle);
        simR[static_cast<std::size_t>(i - 1) * simulations + static_cast<std::size_t>(sim - 1)] = r;
      }
    });
    const std::int32_t last = first + count - 1;
    if (last % 50 == 0) progress(last);
  }
  for (std::int32_t i = 1; i <= nperiods; ++i) {
    auto first = simR.begin() + static_cast<std::ptrdiff_t>(i - 1) * simulations;
    std::sort(first, first + simulations);
    sig[i] = first[949];  // the 950th of 1000
  }
  result.specN = nperiods;
  result.periodvec = std::move(period);
  result.Rvec = std::move(R);
  result.sigvec = std::move(sig);
  result.phasevec = std::move(phase);
}

void TpointspectrumForm::columnsplot() {
  if (specN == 0) return;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  grc->ylabeltext = phaseCheck->isChecked() ? QStringLiteral("Phase") : QStringLiteral("R");
  setscale(grc);
  if (phaseCheck->isChecked()) {
    addpolyline(grc, periodvec, phasevec, 2, 0xFF008000, Tstrokedash::solid, false, -1);
  } else {
    addpolyline(grc, periodvec, Rvec, 2, 0xFF0000FF, Tstrokedash::solid, false, -1);
    if (sigCheck->isChecked())
      addpolyline(grc, periodvec, sigvec, 2, 0xFFFF0000, Tstrokedash::solid, false, -1);
  }
  autoscale(grc, false, true);
  grc->xscalestart = 0;
  PaintBox1->replot();
}

void TpointspectrumForm::filltable() {
  TMSFMXGrid1->setcellsource(4, specN + 1, [this](int c, int r) {
    static const char* const heads[] = {"Period", "R", "95% level", "Phase"};
    if (r == 0) return QLatin1String(heads[c]).toString();
    const TarrayD* columns[] = {&periodvec, &Rvec, &sigvec, &phasevec};
    return formatnumber(columns[c]->at(r), 6);
  });
}

// The hand-back draws the state the check boxes have then.
void TpointspectrumForm::phaseCheckChange() {
  if (!processing) columnsplot();
}
void TpointspectrumForm::sigCheckChange() {
  if (!processing) columnsplot();
}
void TpointspectrumForm::gamma1RadioChange(bool checked) {
  if (checked) compute();
}
void TpointspectrumForm::gamma2RadioChange(bool checked) {
  if (checked) compute();
}
void TpointspectrumForm::gamma3RadioChange(bool checked) {
  if (checked) compute();
}
void TpointspectrumForm::wrapCheckChange() { compute(); }

}  // namespace lumo
