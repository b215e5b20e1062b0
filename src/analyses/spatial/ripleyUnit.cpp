/*
 * Shows Ripley's K of the selected points with limits from simulated random patterns, as a plot
 * and a table. execute takes the points, lays out the distances and calls compute, which works out
 * the observed curve at once and leaves the simulations to a pool task. When that task completes,
 * the limits are taken from its matrix and plot and table are refreshed. Only K is stored; the L
 * forms are derived on display, so changing a plot option needs no new simulation.
 */
#include "analyses/spatial/ripleyUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "analyses/common/columnpairs.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/mathfunctions.h"
#include "numlib/ripleyk.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The ranks 10 and 390 in compute belong to this count; change them together.
constexpr std::int32_t simulations = 400;

// The curve the plot and the table show of K at distance d.
double transformed(double K, double d, int curve) {
  // curve is the index in curveCombo: 0 for K, 1 for L, 2 for L - d.
  if (curve == 0) return K;
  // Under complete randomness K is about pi d^2, which makes L about d and L - d about 0. For d =
  // 2, K = 12.566 gives L = 2 and L - d = 0.
  const double L = std::sqrt(K / pi);
  return curve == 1 ? L : L - d;
}

}  // namespace

TripleyForm::TripleyForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  BINS = 100;
  const Tpointframe f = buildpointwindow(this, QStringLiteral("ripleyForm"), QStringLiteral("Ripley's K"),
                                         QStringLiteral("ripley.html"));

  plotCombo = addoptioncombo(f, "Plot style", "plotCombo", {"Graph", "Points"}, 0);
  curveCombo = addoptioncombo(f, "Plot function", "curveCombo", {"K(d)", "L(d)", "L(d) - d"}, 2);
  areaEdit = addoptionedit(f, "Area:", "areaEdit");
  computeButton = addoptionbutton(f, "Compute", "computeButton");
  confCheck = namedcheckbox("confCheck", "95% confidence", true);
  f.options->addWidget(confCheck);
  finishpointframe(f);
  // Just the heading row until filltable supplies the values.
  TMSFMXGrid1->setsize(8, 1);
  TMSFMXGrid1->setfixedrows(1);

  grcontextP grc = PaintBox1->graph();
  grc->xlabeltext = QStringLiteral("Distance");
  grc->plotcallback = [this] { columnsplot(); };

  // Connected after all controls exist, because columnsplot reads both combos and the check box.
  connect(computeButton, &QPushButton::clicked, this, &TripleyForm::computeButtonClick);
  connect(plotCombo, &QComboBox::currentIndexChanged, this, &TripleyForm::columnsplot);
  connect(curveCombo, &QComboBox::currentIndexChanged, this, &TripleyForm::columnsplot);
  connect(confCheck, &QCheckBox::toggled, this, &TripleyForm::columnsplot);
}

// The base destructor also resets the task, but it runs after this class's own members are
// destroyed, and the completion callback writes to kdlo and kdhi.
TripleyForm::~TripleyForm() { task_.reset(); }

void TripleyForm::execute() {
  if (!takepoints(this)) return;
  // A rectangle whose area overflows would show "INF" in the Area box and divide by it.
  if (!std::isfinite(rect.A)) {
    platform::showerror(QStringLiteral("The points span ") + formatnumber(rect.maxx - rect.minx, 6) +
                        QStringLiteral(" by ") + formatnumber(rect.maxy - rect.miny, 6) +
                        QStringLiteral(": their area is too large for this computation"));
    hide();
    return;
  }
  BINS = 100;
  // A new selection replaces any area typed for the previous one.
  A = rect.A;
  areaEdit->setText(formatnumber(A, 6));
  kd = TarrayD(BINS + 1);
  dist = TarrayD(BINS + 1);
  kdlo = TarrayD(BINS + 1);
  kdhi = TarrayD(BINS + 1);
  // Distances run in equal steps up to half the shorter side. A rectangle 10.01 by 20.02 gives
  // dmax = 5.005, so dist[1] = 0.05005 and dist[100] = 5.005.
  const double dmax = std::min(rect.maxx - rect.minx, rect.maxy - rect.miny) / 2;
  for (std::int32_t k = 1; k <= BINS; ++k)
    dist[k] = k * dmax / BINS;
  show();
  bringtofront(this);
  compute();
}

void TripleyForm::computeButtonClick() { compute(); }

void TripleyForm::compute() {
  // K is built from pairs of points, so at least two are needed.
  if (!columns || N < 2) return;
  // A text that is no number, or no positive area, leaves the area as it was.
  double a;
  if (readoptionnumber(areaEdit, a) && a > 0) A = a;
  computeripley(vec1, vec2, kd, dist, N, BINS, A, rect);

  // Shared by the work and the completion callback, so the matrix lives until both are finished
  // with it and the pool thread need not write into the window.
  auto sims = std::make_shared<TarrayDD>();
  task_->start(
      {},
      [sims, dist = dist, N = N, bins = BINS, A = A, rect = rect, hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        *sims = simulateripley(simulations, dist, N, bins, A, rect,
                               [&control](std::int32_t s) { control.step(s, simulations); });
      },
      [this, sims](bool completed) {
        // A failed run keeps what the last good one showed; the scheme shows its fault.
        if (!completed) return;
        // Of 400 sorted values the 10th and the 390th mark 10/400 = 2.5% and 390/400 = 97.5%, the
        // bounds of the 95% band.
        simulationenvelope(*sims, simulations, BINS, 10, 390, kdlo, kdhi);
        columnsplot();
        filltable();
      });
}

TarrayDD TripleyForm::simulateripley(std::int32_t nsim, const TarrayD& dist, std::int32_t N,
                                     std::int32_t bins, double A, const Tstudyrect& rect,
                                     const std::function<void(std::int32_t)>& progress) {
  TarrayDD K(nsim + 1, bins + 1);
  // A pattern of some thousand points takes a good part of a second: Stop is looked for within each,
  // with the count of patterns done that the bar last heard.
  std::atomic<std::int32_t> heard{0};
  // heard is only a number to report and guards no other data, so relaxed ordering is enough.
  const auto tell = [&progress, &heard](std::int32_t done) {
    heard.store(done, std::memory_order_relaxed);
    progress(done);
  };
  simulatepatterns(
      nsim, rect, N,
      [&](std::int32_t s, const TarrayD& x, const TarrayD& y) {
        TarrayD k(bins + 1);
        // The checkpoint repeats the last count instead of advancing it; its purpose is to let
        // progress throw in the middle of a pattern.
        computeripley(x, y, k, dist, N, bins, A, rect,
                      [&progress, &heard] { progress(heard.load(std::memory_order_relaxed)); });
        // Each pattern writes row s alone, so the workers fill K without a lock.
        for (std::int32_t j = 1; j <= bins; ++j)
          K[s][j] = k[j];
      },
      tell);
  return K;
}

// The area and the edges are passed separately: a typed area changes A while the edges stay those
// of the points. Observed and simulated curves must use the same A to be comparable.
void TripleyForm::computeripley(const TarrayD& x, const TarrayD& y, TarrayD& kd, const TarrayD& dist,
                                std::int32_t N, std::int32_t bins, double A, const Tstudyrect& rect,
                                const std::function<void()>& checkpoint) {
  ripleyk(x, y, N, dist, bins, A, rect.minx, rect.maxx, rect.miny, rect.maxy, kd, checkpoint);
}

void TripleyForm::columnsplot() {
  // A combo or the check box can be changed before any points are taken. Testing kd is enough for
  // the other arrays, since execute sizes all four together.
  if (!columns || kd.length() < BINS + 1) return;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  const int curve = curveCombo->currentIndex();
  static const char* const titles[] = {"K(d)", "L(d)", "L(d)-d"};
  grc->ylabeltext = QLatin1String(titles[curve]);
  setscale(grc);
  const bool graph = plotCombo->currentIndex() == 0;
  auto add = [&](const TarrayD& K, Talphacolor colour) {
    // The transformed values go into a separate array, so the stored K stays available for the
    // other curves.
    TarrayD v(BINS + 1);
    for (std::int32_t k = 1; k <= BINS; ++k)
      v[k] = transformed(K[k], dist[k], curve);
    if (graph)
      addpolyline(grc, dist, v, 2, colour, Tstrokedash::solid, false, -1);
    else
      adddots(grc, dist, v, colour, false);
  };
  add(kd, 0xFF000000);
  if (confCheck->isChecked()) {
    add(kdlo, 0xFFFF0000);
    add(kdhi, 0xFFFF0000);
  }
  autoscale(grc, false, true);
  PaintBox1->replot();
}

void TripleyForm::filltable() {
  // The grid's cell function keeps these copies, so the table stays consistent when a later
  // compute overwrites kd.
  const TarrayD d = dist, K = kd, lo = kdlo, hi = kdhi;
  // Row 0 is the heading and row r is distance r. The order of the headings must match the cases
  // below.
  TMSFMXGrid1->setcellsource(8, BINS + 1, [d, K, lo, hi](int c, int r) {
    static const char* const headers[] = {"d",         "K(d)",       "L(d)",      "L(d)-d",
                                          "K(d) 2.5%", "K(d) 97.5%", "L(d) 2.5%", "L(d) 97.5%"};
    if (r == 0) return QString::fromLatin1(headers[c]);
    double v = 0;
    switch (c) {
    case 0:
      v = d[r];
      break;
    case 1:
      v = K[r];
      break;
    case 2:
      v = transformed(K[r], d[r], 1);
      break;
    case 3:
      v = transformed(K[r], d[r], 2);
      break;
    case 4:
      v = lo[r];
      break;
    case 5:
      v = hi[r];
      break;
    case 6:
      // The square root keeps the order of the values, so the limits of L follow directly from
      // those of K without sorting again.
      v = transformed(lo[r], d[r], 1);
      break;
    default:
      v = transformed(hi[r], d[r], 1);
      break;
    }
    return formatnumber(v, 5);
  });
}

}  // namespace lumo
