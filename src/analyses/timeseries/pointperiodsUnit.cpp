/*
 * Looks for periodicity in one column of event times by computing, over a range of trial periods,
 * the mean vector length R and its phase, with a 95% level from simulated series. The form's
 * execute validates and sorts the column, and compute passes copies of the data and options to a
 * background task that runs compute2. Its results go into a separate object and are moved to the
 * form only when the run completes, after which the plot and table are rebuilt from them. Changing
 * the gamma shape or the wrapping correction starts a new run, while the other two check boxes
 * only redraw.
 */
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

#include "analyses/common/seriesparts.h"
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
#include "numlib/phasevector.h"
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

  // Connected after the default states are set, so that setting them calls no handler.
  connect(phaseCheck, &QCheckBox::toggled, this, &TpointspectrumForm::phaseCheckChange);
  connect(sigCheck, &QCheckBox::toggled, this, &TpointspectrumForm::sigCheckChange);
  connect(gamma1Radio, &QRadioButton::toggled, this, &TpointspectrumForm::gamma1RadioChange);
  connect(gamma2Radio, &QRadioButton::toggled, this, &TpointspectrumForm::gamma2RadioChange);
  connect(gamma3Radio, &QRadioButton::toggled, this, &TpointspectrumForm::gamma3RadioChange);
  connect(wrapCheck, &QCheckBox::toggled, this, &TpointspectrumForm::wrapCheckChange);

  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();
}

// The task goes first, while the progress bar and flag it was given still exist.
TpointspectrumForm::~TpointspectrumForm() {
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TpointspectrumForm::execute() {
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
  // The trial periods run from the mean wait up to a third of the span. Three times would have a
  // mean wait of half the span, already above that upper end.
  if (n < 4) return fail("At least 4 event times required");
  sortvector(n, times);
  // Equal times have no span to hold a trial period.
  if (times[n] == times[1]) return fail("Zero variance in column");
  // The previous columns are released only now, when the new selection has passed every check.
  if (columns) m->freecolumns(columns);
  columns = std::move(fresh);
  vec = std::move(times);
  N = n;
  show();
  bringtofront(this);
  compute();
}

// Anything other than k=2 or k=3 counts as the exponential case.
int TpointspectrumForm::gammashape() const {
  if (gamma2Radio->isChecked()) return 2;
  if (gamma3Radio->isChecked()) return 3;
  return 1;
}

void TpointspectrumForm::compute() {
  if (N < 4) return;
  // The options are read from the widgets here, before the task starts, and passed by value, so
  // the run does not touch the controls.
  runshape_ = gammashape();
  runwrap_ = wrapCheck->isChecked();
  auto run = std::make_shared<Tpointspectrum>();
  task_->start(
      {},
      [run, times = vec, n = N, k = runshape_, wrap = runwrap_, hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        compute2(times, n, k, wrap, *run, [&control](std::int32_t sim) { control.step(sim, simulations); });
      },
      [this, run](bool completed) {
        // A run that did not complete leaves the earlier results, plot and table as they were.
        if (completed) {
          specN = run->specN;
          periodvec = std::move(run->periodvec);
          Rvec = std::move(run->Rvec);
          sigvec = std::move(run->sigvec);
          phasevec = std::move(run->phasevec);
          columnsplot();
          filltable();
        }
      });
}

// At both calls t points at element 0 of an array whose times start at element 1.
void TpointspectrumForm::meanvector(const double* t, std::int32_t N, double origin, double p, double M,
                                    double U, bool wrap, double& R, double& angle) {
  phasevector(t, N, origin, p, M, U, wrap, R, angle);
}

// For k = 1 the N times are independent uniform draws on 0 .. T, left unsorted. For larger k gamma
// waits are accumulated from 0 and stretched so that the last time falls on T: waits 1 and 3 with
// T = 8 give 0, 2, 8. The stretching makes the scale of the gamma draws irrelevant.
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

// Runs without any widget: it works in local arrays and fills result only at the end. The trial
// periods and their wrapping terms come from the observed series and are reused for every
// simulated one, which is possible because those series are built on the same span T.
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
    // Equal steps that leave out m itself and end on T / 3. With T = 300 and m = 10 the step is
    // 0.18, so the periods run from 10.18 to 100.
    const double p = m + i * (T / 3 - m) / nperiods;
    period[i] = p;
    // Whole periods in the span, and below it the remainder as an angle. T = 100 and p = 30 give 3
    // periods and 10 left over, or 10 * 2 pi / 30, about 2.09 radians.
    Ms[i] = std::trunc(T / p);
    Us[i] = (T - Ms[i] * p) * twopi / p;
    double angle = 0;
    // On long series the one pass over the observed times is a stop point every 50 periods.
    if (N > 5000 && i % 50 == 0) progress(0);
    meanvector(&vec[0], N, vec[1], p, Ms[i], Us[i], wrap, R[i], angle);
    // Turns the angle into a time counted from the first event: for p = 30, an angle of pi / 2
    // lies 7.5 after it.
    phase[i] = p / twopi * angle + vec[1];
  }
  // Period by simulation, so that each period's 1000 values lie together for the sort.
  std::vector<double> simR(static_cast<std::size_t>(nperiods) * simulations);
  // The series of a batch are drawn in turn, as one after the other would draw them, and their
  // spectra computed side by side; on long series a batch is one series a core, so that the run
  // reports (and can stop) often.
  const std::int32_t batch = N <= 5000 ? 50 : std::max(8, parallelworkers());
  std::vector<TarrayD> series(batch, TarrayD(N + 1));
  for (std::int32_t first = 1; first <= simulations; first += batch) {
    // The last batch may be short: batches of 12 leave 4 series for the final one.
    const std::int32_t count = std::min(batch, simulations - first + 1);
    // Drawing stays outside the parallel loop, so the generator's sequence is shared out the same
    // way whatever the batch size or number of cores.
    for (std::int32_t b = 0; b < count; ++b)
      simulatedseries(N, T, k, series[b]);
    parallelfor(count, [&](std::int64_t b) {
      const std::int32_t sim = first + static_cast<std::int32_t>(b);
      const TarrayD& s = series[b];
      for (std::int32_t i = 1; i <= nperiods; ++i) {
        // Called from the parallel loop, so it reports only the series finished before this batch.
        if (N > 5000 && i % 50 == 0) progress(first - 1);
        double r = 0, angle = 0;
        // Simulated series start at 0, so their origin is 0 where the observed series uses its
        // first time.
        meanvector(&s[0], N, 0, period[i], Ms[i], Us[i], wrap, r, angle);
        // Each pair of period and simulation has its own element, so the parallel writes need no
        // lock: period 2, simulation 3 goes to index 1002.
        simR[static_cast<std::size_t>(i - 1) * simulations + static_cast<std::size_t>(sim - 1)] = r;
      }
    });
    const std::int32_t last = first + count - 1;
    progress(last);
  }
  for (std::int32_t i = 1; i <= nperiods; ++i) {
    auto first = simR.begin() + static_cast<std::ptrdiff_t>(i - 1) * simulations;
    std::sort(first, first + simulations);
    // Fifty sorted values lie after this one. The index is tied to 1000 simulations and must
    // change with that number.
    sig[i] = first[949];  // the 950th of 1000
  }
  result.specN = nperiods;
  result.periodvec = std::move(period);
  result.Rvec = std::move(R);
  result.sigvec = std::move(sig);
  result.phasevec = std::move(phase);
}

// Phases and R share one graph but are drawn in turn, and the significance line belongs to R
// alone. Nothing is drawn until a run has completed, as specN is still 0.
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
  // Set after autoscale, so that the period axis starts at 0 whatever start the scaling left.
  grc->xscalestart = 0;
  PaintBox1->replot();
}

void TpointspectrumForm::filltable() {
  // Row 0 holds the headings, so the row number is also the index into the result arrays, which
  // start at 1.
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
  // Switching shapes toggles two buttons, one off and one on; reacting only to the one switched on
  // starts a single run.
  if (checked) compute();
}
void TpointspectrumForm::gamma2RadioChange(bool checked) {
  if (checked) compute();
}
void TpointspectrumForm::gamma3RadioChange(bool checked) {
  if (checked) compute();
}
// The correction enters every mean vector, observed and simulated, so either state needs a full
// new run.
void TpointspectrumForm::wrapCheckChange() { compute(); }

}  // namespace lumo
