#include "analyses/timeseries/lombUnit.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <mutex>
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
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/fft.h"
#include "numlib/lombsums.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr double ofac = 8.0, hifac = 2.0;

namespace lombunit {
QString g4(double x) { return formatnumber(x, 4); }
}  // namespace lombunit

// Detrended values this close to zero, relative to the centred ones, are what rounding leaves of a
// straight line: there is no variance left to analyse.
bool nothingbutthetrend(const TarrayD& centred, const TarrayD& residuals, std::int32_t n) {
  double before = 0, after = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    before = std::max(before, std::fabs(centred[i]));
    after = std::max(after, std::fabs(residuals[i]));
  }
  return after <= 1e-10 * before;
}

}  // namespace

TspectralForm::TspectralForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("spectralForm"), QStringLiteral("Lomb periodogram"), 600, 470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  const Tspectrumtabs t =
      addspectrumtabs(TabControl1, this, QStringLiteral("Frequency"), QStringLiteral("Power"));
  PaintBox1 = t.graph;
  graphsetButton = t.settings;
  TMSFMXGrid1 = t.grid;
  fLabel = addcaptionedvalue(t.labels, "Peak freq:", "fLabel");
  powLabel = addcaptionedvalue(t.labels, "Peak power:", "powLabel");
  pLabel = addcaptionedvalue(t.labels, "p(random):", "pLabel");
  Label001 = addcaptionedvalue(t.labels, "p<0.01 line:", "Label001");
  Label005 = addcaptionedvalue(t.labels, "p<0.05 line:", "Label005");

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("periodogram.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
}

TspectralForm::~TspectralForm() {
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TspectralForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  if (!m->replacecolumns(columns)) return;
  auto fail = [this, m](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(columns);
  };
  if (columns->numcolumns == 0) return fail("No data selected");
  if (columns->numcolumns >= 3) return fail("One or two columns must be selected");
  TarrayD x, y;
  std::int32_t n = 0;
  if (const char* refusal = selectedseries(*columns, INT32_MAX, nullptr, x, y, n)) return fail(refusal);

  const double ybar = mean(y);
  for (std::int32_t i = 1; i <= n; ++i)
    y[i] -= ybar;
  sortpair(n, x, y);
  const TarrayD centred = y;
  removelineartrend(x, y, n);
  if (x[n] == x[1] || nothingbutthetrend(centred, y, n)) return fail("Zero variance in column");

  show();
  bringtofront(this);
  auto run = std::make_shared<Tperiodogram>();
  task_->start(
      {},
      [run, x = std::move(x), y = std::move(y), n, hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        period(x, y, n, ofac, hifac, *run, [&control](int percent) { control.step(percent, 100); });
      },
      [this, run](bool completed) {
        // A failed run keeps what the last good one showed; the scheme shows its fault.
        if (completed) handback(*run);
      });
}

void TspectralForm::period(const TarrayD& x, const TarrayD& y, std::int32_t n, double ofac, double hifac,
                           Tperiodogram& result, const std::function<void(int)>& progress) {
  const std::int32_t nout = static_cast<std::int32_t>(ofac * 0.5 * hifac * n);
  TarrayD px(nout + 1), py(nout + 1);
  TarrayD values(n + 1);
  for (std::int32_t j = 1; j <= n; ++j)
    values[j] = y.at(j);
  const double ybar = mean(values), var = variance(values);
  double xmax = x.at(1), xmin = x.at(1);
  for (std::int32_t j = 1; j <= n; ++j) {
    xmax = std::max(xmax, x.at(j));
    xmin = std::min(xmin, x.at(j));
  }
  const double T = xmax - xmin, xmid = 0.5 * (xmax + xmin);
  const double fhi = hifac * 0.5 * n / T;
  const double df = 1 / (T * ofac);
  // The frequencies as the one-by-one sum gives them, shown in the table.
  double f = df;
  for (std::int32_t i = 1; i <= nout; ++i) {
    px[i] = f;
    f += 1 / (ofac * T);
  }
  std::vector<double> t(n), v(n), wpr(n), wpi(n);
  for (std::int32_t j = 1; j <= n; ++j) {
    t[j - 1] = x[j] - xmid;
    const double theta = twopi * t[j - 1] * df;
    const double h = std::sin(0.5 * theta);
    wpr[j - 1] = -2 * h * h;
    wpi[j - 1] = std::sin(theta);
    v[j - 1] = values[j] - ybar;
  }
  // Runs of 100 frequencies on all cores, each run's phases started afresh from their own sines and
  // cosines: the runs are fixed by the frequencies alone, so the powers are the same on any number of
  // cores. Progress counts the frequencies of the whole runs done, under a lock so that the bar
  // never steps back when two runs end together.
  constexpr std::int32_t run = 100;
  std::int64_t done = 0;
  std::mutex donelock;
  parallelfor((nout + run - 1) / run, [&](std::int64_t r) {
    const std::int32_t first = static_cast<std::int32_t>(r) * run + 1;
    const std::int32_t count = std::min(run, nout - first + 1);
    lombsums(t.data(), v.data(), wpr.data(), wpi.data(), n, px[first], count, &py[first]);
    if (count < run) return;
    std::lock_guard lock(donelock);
    done += run;
    progress(static_cast<int>(done * 100 / nout));
  });
  double pmax = 0;
  std::int32_t jmax = 0;
  for (std::int32_t i = 1; i <= nout; ++i) {
    py[i] /= var;
    if (py[i] >= pmax && px[i] <= 0.49 * fhi) {
      jmax = i;
      pmax = py[i];
    }
  }
  const double e = std::exp(-pmax);
  const double M = (2 * nout) / ofac;  // the number of independent frequencies
  double prob = M * e;
  if (prob > 0.01) prob = 1 - std::pow(1 - e, M);
  result.px = std::move(px);
  result.py = std::move(py);
  result.nout = nout;
  result.jmax = jmax;
  result.prob = prob;
  // The 0.01 level by the small-probability approximation, the 0.05 level exact.
  result.sig001 = std::log(M) - std::log(0.01);
  result.sig005 = -std::log(1 - std::exp(std::log(0.95) / M));
}

void TspectralForm::handback(const Tperiodogram& run) {
  px2 = run.px;
  py2 = run.py;
  nout_ = run.nout;
  sig001 = run.sig001;
  sig005 = run.sig005;
  fLabel->setText(lombunit::g4(px2.at(run.jmax)));
  powLabel->setText(lombunit::g4(py2.at(run.jmax)));
  pLabel->setText(lombunit::g4(run.prob));
  Label001->setText(lombunit::g4(sig001));
  Label005->setText(lombunit::g4(sig005));
  columnsplot();
  fillgrid();
}

void TspectralForm::columnsplot() {
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  setscale(grc);
  addpolyline(grc, px2, py2, 2, 0xFF0000FF, Tstrokedash::solid, false, -1);
  // Only the lower half of the computed range, up to about the mean Nyquist frequency, is shown.
  autoscale(grc, false, true);
  grc->xscaleend /= 2;
  for (double level : {sig001, sig005})
    addline(grc, 0, level, grc->xscaleend, level, 1, 0xFFFF0000, Tstrokedash::dash, -1);
  grc->xscalestart = 0;
  PaintBox1->replot();
}

void TspectralForm::fillgrid() {
  // The table lists the same lower half of the range as the plot.
  const std::int32_t rows = nout_ / 2 + 2;
  TMSFMXGrid1->setcellsource(2, rows, [this](int c, int r) {
    if (r == 0) return c == 0 ? QStringLiteral("Frequency") : QStringLiteral("Power");
    return QString::fromStdString(formatg(c == 0 ? px2.at(r) : py2.at(r), 5));
  });
}

}  // namespace lumo
