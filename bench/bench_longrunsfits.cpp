// The fitting windows that compute as background tasks, at the sizes users have: bivariate
// regression, the polynomial and the nonlinear fit with their bootstraps on 10^5 pairs, the sum of
// sinusoids with the periods of its partials searched (Arg 2: their number) on 10^5 pairs, circular
// statistics of 10^5 angles, multivariate allometry on 10^5 x 100 measurements, the spiral fit of 10^5
// points (Arg 2: 1 logarithmic on a noisy spiral, 2 Archimedean on an exact one, where the search runs to
// its limit of evaluations). For each the time the UI
// thread spends starting a run (ui_ms) and taking its hand-over (handover_ms), the whole run as the wall
// time, and with Arg 1 Stop after a second and the time until the work has ended (stop_ms). Allometry's whole
// run at 10^5 x 100 is some 2,000 decompositions of that block; its run to the end is timed at 10^4 rows.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "analyses/curvefit/logspiralUnit.h"
#include "analyses/curvefit/nonlinearUnit.h"
#include "analyses/curvefit/sinusoidalUnit.h"
#include "analyses/directional/circoneUnit.h"
#include "analyses/linear/linmodUnit.h"
#include "analyses/linear/polynomialUnit.h"
#include "analyses/outlines/multAllometryUnit.h"
#include "guibench.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// n pairs of a noisy line.
void noisyline(int n, TarrayD& x, TarrayD& y) {
  std::mt19937 draw(159);
  x = TarrayD(n + 1);
  y = TarrayD(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = i * 0.01;
    y[i] = 2 + 0.5 * x[i] + (draw() / 4294967296.0 - 0.5);
  }
}

TcolumnsP paircolumns(const TarrayD& x, const TarrayD& y, int n) {
  auto columns = std::make_unique<Tcolumns>();
  for (const auto* v : {&x, &y}) {
    auto c = std::make_unique<Tcolumn>();
    c->name = v == &x ? QStringLiteral("x") : QStringLiteral("y");
    c->nall = c->n = n;
    c->vec = *v;
    columns->columnlist.push_back(std::move(c));
  }
  columns->numrows = n;
  columns->numcolumns = 2;
  // The row attributes the plots draw with, as a selection of the sheet has them.
  columns->rowcolors = TarrayCol(n + 1, 0xFF000000);
  for (int i = 1; i <= n; ++i) {
    columns->rownames << QString::number(i);
    columns->rowsymbols << QStringLiteral("Square");
  }
  return columns;
}

void BM_bivariatewindow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  TlinmodForm w(nullptr);
  TarrayD x, y;
  noisyline(n, x, y);
  w.columns = paircolumns(x, y, n);
  w.numreg = 1;
  w.sizefor(1);
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_bivariatewindow)
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_polynomialwindow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  TpolynomialForm w(nullptr);
  noisyline(n, w.vec1, w.vec2);
  w.columns = paircolumns(w.vec1, w.vec2, n);
  w.col1 = w.columns->columnlist[0].get();
  w.col2 = w.columns->columnlist[1].get();
  w.N = n;
  w.minx = w.vec1[1];
  w.maxx = w.vec1[n];
  {
    QSignalBlocker block(w.confCheck);
    w.confCheck->setChecked(true);
  }
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_polynomialwindow)
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The fit is made on the UI thread as the run starts (ui_ms), the bootstrap is the run.
void BM_nonlinearwindow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  TnonlinearForm w(nullptr);
  noisyline(n, w.vec1, w.vec2);
  w.columns = paircolumns(w.vec1, w.vec2, n);
  w.col1 = w.columns->columnlist[0].get();
  w.col2 = w.columns->columnlist[1].get();
  w.N = n;
  w.minx = w.maxx = w.vec1[1];
  w.miny = w.maxy = w.vec2[1];
  for (int i = 2; i <= n; ++i) {
    w.minx = std::min(w.minx, w.vec1[i]);
    w.maxx = std::max(w.maxx, w.vec1[i]);
    w.miny = std::min(w.miny, w.vec2[i]);
    w.maxy = std::max(w.maxy, w.vec2[i]);
  }
  {
    QSignalBlocker block(w.confCheck);
    w.confCheck->setChecked(true);
  }
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_nonlinearwindow)
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_sinusoidalwindow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  TsinusoidalForm w(nullptr);
  TarrayD x, y;
  noisyline(n, x, y);
  for (int i = 1; i <= n; ++i)
    y[i] += 3 * std::cos(x[i] / 2.7) + std::sin(x[i] / 0.61);
  w.columns = paircolumns(x, y, n);
  w.col1 = w.columns->columnlist[0].get();
  w.col2 = w.columns->columnlist[1].get();
  w.vec1 = x;
  w.vec2 = y;
  w.n = n;
  w.minx = x[1];
  w.maxx = x[n];
  for (int k = 1; k <= maxpartials; ++k)
    w.pers[k] = (w.maxx - w.minx) / k;
  {
    QSignalBlocker block(w.periodCheck), blockn(w.nCombo);
    w.periodCheck->setChecked(true);
    w.nCombo->setCurrentIndex(static_cast<int>(state.range(2)) - 1);
  }
  w.enablepartials();
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_sinusoidalwindow)
    ->Args({0, 100000, 2})
    ->Args({1, 100000, 8})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_circonewindow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  TcirconeForm w(nullptr);
  std::mt19937 draw(360);
  w.columns = std::make_unique<Tcolumns>();
  auto c = std::make_unique<Tcolumn>();
  c->name = QStringLiteral("angle");
  c->nall = c->n = n;
  c->vec = TarrayD(n + 1);
  for (int i = 1; i <= n; ++i)
    c->vec[i] = std::fmod((i % 3 ? 40 : 220) + (draw() / 4294967296.0 - 0.5) * 90 + 360, 360);
  w.column = c.get();
  w.columns->columnlist.push_back(std::move(c));
  windowrun(state, w, [&] { w.recompute(); });
}
BENCHMARK(BM_circonewindow)
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// rows x columns of logged measurements that grow with a size at rates of their own.
void BM_allometrywindow(benchmark::State& state) {
  const int M = static_cast<int>(state.range(1)), N = 100;
  TmultAllometryForm w(nullptr);
  std::mt19937 draw(11);
  auto logged = std::make_shared<TarrayDD>(M + 1, N + 1);
  for (int i = 1; i <= M; ++i) {
    const double size = std::log(1 + draw() / 4294967296.0 * 9);
    for (int j = 1; j <= N; ++j)
      (*logged)[i][j] = (0.5 + j / 100.0) * size + std::log(1 + draw() / 4294967296.0 / 5);
  }
  w.logged = std::move(logged);
  w.arr = std::make_unique<Tmyarray>();
  for (int j = 1; j <= N; ++j)
    w.arr->colnames << QStringLiteral("m%1").arg(j);
  w.M = M;
  w.N = N;
  secondrandomseed(3);
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_allometrywindow)
    ->Args({0, 10000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_logspiralwindow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  const bool logarithmic = state.range(2) == 1;
  TlogspiralForm w(nullptr);
  std::mt19937 draw(7);
  auto points = std::make_shared<Tspiralpoints>();
  points->N = n;
  points->x = TarrayD(n + 1);
  points->y = TarrayD(n + 1);
  points->rows = TarrayI(n + 1);
  w.nextarr = std::make_unique<Tmyarray>();
  w.nextarr->numrows = n;
  w.nextarr->numcolumns = 2;
  w.nextarr->rowcolors = TarrayCol(n + 1, 0xFF000000);
  for (int i = 1; i <= n; ++i) {
    const double th = 0.5 + 12.0 * i / n;
    const double r = logarithmic ? 0.5 * std::exp(0.2 * th) * (1 + 0.3 * (draw() / 4294967296.0 - 0.5))
                                 : 1 + 0.5 * th;
    points->x[i] = 3 + r * std::cos(th);
    points->y[i] = -2 + r * std::sin(th);
    points->rows[i] = i;
    w.nextarr->rownames << QString::number(i);
    w.nextarr->rowsymbols << QStringLiteral("Dot");
  }
  w.nextpoints = std::move(points);
  {
    QSignalBlocker block(w.archimedesRadioButton), blocklog(w.logRadioButton);
    (logarithmic ? w.logRadioButton : w.archimedesRadioButton)->setChecked(true);
  }
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_logspiralwindow)
    ->Args({0, 100000, 1})
    ->Args({0, 100000, 2})
    ->Args({1, 100000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
