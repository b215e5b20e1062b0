/*
 * Tests one series of event times for a trend in density and for departure from a Poisson process,
 * and writes the result as a report. The form's execute reads and sorts a single column, keeps it
 * as vec and N, and compute hands copies of both to a report task. The report function works out
 * both observed statistics first, because its Monte Carlo replicates are scaled and compared with
 * them. Replicates pass through three stages, drawing, testing and counting, over two alternating
 * buffers.
 */
#include "analyses/timeseries/pointeventsUnit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/common/seriesparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reporttask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/parallelfor.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// One short of 10000, since the observed series counts as one more case in the p values; the
// divisor there has to change along with this.
constexpr int replicates = 9999;

QString g5(double x) { return formatnumber(x, 5); }

// The M statistic of the sorted times t[0..n-1] against the reference waiting time m: the shortfall
// of each shorter waiting time, relative to m, over the n - 1 waiting times.
double mstatistic(const double* t, std::int32_t n, double m) {
  // With times 0, 1, 4 and m = 2 the waits are 1 and 3; only the first is short, adding 1 - 1/2,
  // so the result is 0.5 / 2 = 0.25.
  double M = 0;
  for (std::int32_t i = 0; i + 1 < n; ++i) {
    const double d = t[i + 1] - t[i];
    if (d < m) M += 1 - d / m;
  }
  return M / (n - 1);
}

}  // namespace

QString pointeventsreport(const TarrayD& x, std::int32_t N, const Tstepfunction& step) {
  double span = 0;
  for (std::int32_t i = 1; i < N; ++i)
    span += x[i + 1] - x[i];
  const double m = span / (N - 1);
  // The window extends half a mean wait beyond each end of the series, so evenly spaced times give
  // U = 0: for 0, 2, 4, m = 2 and T = 6, and the shifted times 1, 3, 5 average T / 2.
  const double T = x[N] - x[1] + m;
  // Standard deviation of the mean of N independent uniform times on 0 .. T.
  const double scale = T * std::sqrt(1.0 / (12.0 * N));

  double sum = 0;
  for (std::int32_t i = 1; i <= N; ++i)
    sum += x[i] - x[1] + m / 2;
  const double U = (sum / N - T / 2) / scale;
  // Two-sided normal probability: U = 1.96 or -1.96 gives about 0.05.
  const double pU = erfc(std::fabs(U) / std::sqrt(2.0));

  const double M = mstatistic(&x[1], N, m);
  // Mean and standard deviation of M under exponential waits. For N = 10 they are about 0.347 and
  // 0.081.
  const double EM = 1 / std::exp(1.0) - 0.189 / (N - 1);
  const double sd = 0.2427 / std::sqrt(N - 1.0);
  const double Z = (M - EM) / sd;
  const double pZ = erfc(std::fabs(Z) / std::sqrt(2.0));

  // Only the draws follow one another; each batch's replicates are sorted and tested on the other
  // cores while the next batch is drawn, at most a few million values a batch.
  const std::int64_t batch = std::clamp<std::int64_t>((std::int64_t{1} << 21) / N, 1, 256);
  std::vector<double> drawn[2];
  // Bytes rather than vector<bool>, whose packed bits could not be written from several threads at
  // once.
  std::vector<char> reachedU[2], reachedZ[2];
  for (int k = 0; k < 2; ++k) {
    drawn[k].resize(static_cast<std::size_t>(batch * N));
    reachedU[k].resize(static_cast<std::size_t>(batch));
    reachedZ[k].resize(static_cast<std::size_t>(batch));
  }
  int countU = 0, countZ = 0;
  std::int64_t batchfirst[2] = {0, 0};
  pipelinedbatches(
      replicates, batch,
      [&](std::int64_t first, std::int64_t count, int slot) {
        batchfirst[slot] = first;
        for (std::int64_t b = 0; b < count; ++b) {
          if (step) step(static_cast<double>(first + b), replicates);
          uniformrandoms(&drawn[slot][static_cast<std::size_t>(b * N)], N);
        }
      },
      [&](int slot, std::int64_t count) {
        parallelfor(count, [&](std::int64_t b) {
          // A stop point before each sort as well, so that a stop need not wait for the batch.
          if (step) step(static_cast<double>(batchfirst[slot]), replicates);
          double* s = &drawn[slot][static_cast<std::size_t>(b * N)];
          double total = 0;
          for (std::int32_t i = 0; i < N; ++i) {
            s[i] *= T;
            total += s[i];
          }
          // Sorting must come before both statistics: mstatistic needs neighbouring times, and
          // s[0] has to be the earliest. The total does not depend on order.
          std::sort(s, s + N);
          const double Zs = (mstatistic(s, N, m) - EM) / sd;
          const double Us = (total / N - s[0] + m / 2 - T / 2) / scale;
          reachedZ[slot][b] = std::fabs(Zs) >= std::fabs(Z);
          reachedU[slot][b] = std::fabs(Us) >= std::fabs(U);
        });
      },
      [&](int slot, std::int64_t count) {
        for (std::int64_t b = 0; b < count; ++b) {
          countZ += reachedZ[slot][b];
          countU += reachedU[slot][b];
        }
      });
  // Counting the observed series keeps p above zero: no replicate reaching it gives 0.0001, and
  // 499 give 0.05.
  const double mcU = (countU + 1) / 10000.0, mcZ = (countZ + 1) / 10000.0;

  QString r;
  r += "<b>Density trend (Laplace test)</b><br><br><b><i>U</i>:</b><ind x=\"120\">" + g5(U) +
       "<ind x=\"200\"><b><i>p</i> (no trend):</b><ind x=\"320\">" + g5(pU) + "<br>";
  r += "<ind x=\"200\"><b><i>p</i> Monte Carlo:</b><ind x=\"320\">" + g5(mcU) + "<br>";
  r += "<br><b>Exp test for Poisson process</b><br><br>";
  r += "<b>Mean waiting time:</b><ind x=\"120\">" + g5(m) + "<br>";
  r += "<b><i>M</i> statistic:</b><ind x=\"120\">" + g5(M) + "<br>";
  r += "<b>Expected <i>M</i>:</b><ind x=\"120\">" + g5(EM) +
       "<ind x=\"200\"><b><i>p</i> (Poisson):</b><ind x=\"320\">" + g5(pZ) + "<br>";
  r += "<b><i>Z</i>:</b><ind x=\"120\">" + g5(Z) +
       "<ind x=\"200\"><b><i>p</i> Monte Carlo:</b><ind x=\"320\">" + g5(mcZ) + "<br>";
  return r;
}

TpointeventsForm::TpointeventsForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("pointeventsForm"), QStringLiteral("Point events"), 460, 300);
  Layout1 = withname(new QWidget(this), "Layout1");
  pointevents_HTMLText = addreportcontent(Layout1, QStringLiteral("pointevents_HTMLText"));
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("pointevents.html"));
  task_ = std::make_unique<Treporttask>(this, processing, bottomPanel);
  placecontent(this, Layout1, bottomPanel);
}

// The task goes first, while the members and widgets it was given still exist.
TpointeventsForm::~TpointeventsForm() {
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

// The new columns stay in fresh until every check has passed, so a rejected selection is freed and
// the earlier series stays in place.
void TpointeventsForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP fresh;
  if (!m->getcolumns(fresh)) return;
  auto fail = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(fresh);
  };
  if (fresh->numcolumns != 1) return fail("One column must be selected");
  std::int32_t n = 0;
  TarrayD times = presentvalues(*fresh->columnlist[0], n);
  sortvector(n, times);
  // One time, or all at one time, leaves no waiting time to divide by.
  if (n < 2 || times[n] == times[1]) return fail("Zero variance in column");
  if (columns) m->freecolumns(columns);
  columns = std::move(fresh);
  vec = std::move(times);
  N = n;
  compute();
  show();
  bringtofront(this);
}

void TpointeventsForm::compute() {
  if (N < 2) return;
  // The task gets its own copies of the series and its length, so a later execute can replace the
  // members.
  task_->start(pointevents_HTMLText,
               [x = vec, n = N](const Tstepfunction& step) { return pointeventsreport(x, n, step); });
}

}  // namespace lumo
