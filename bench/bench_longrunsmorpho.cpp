// The morphometric windows and REDFIT and the evolutive Fourier transform, which compute as
// background tasks, at the sizes users have: per window the UI thread's share of a run (ui_ms to
// start it, handover_ms to show it, freeze_ms the longest the event loop stood still), the whole run
// to its hand-over (wall time), and with Arg 1 Stop after a second and the time until the work has
// ended (stop_ms). windowrun in guibench.h measures them.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <memory>

#include "analyses/landmarks/land2dCACUnit.h"
#include "analyses/landmarks/landpca3dUnit.h"
#include "analyses/landmarks/landpcaUnit.h"
#include "analyses/outlines/efacacUnit.h"
#include "analyses/outlines/efapcaUnit.h"
#include "analyses/outlines/eigenshapesUnit.h"
#include "analyses/outlines/hangleUnit.h"
#include "analyses/timeseries/redfitUnit.h"
#include "analyses/timeseries/stftUnit.h"
#include "guibench.h"

using namespace lumo;

namespace {

double wobble(int i, int j) { return ((i * 7919 + j * 104729 + i * j * 31) % 1009) / 1009.0 - 0.5; }

// One group of all rows, as a selection without a group column has.
void onegroup(Tmyarray& a) {
  a.group1nums = TarrayI(a.numrows + 1);
  a.group1nums.fill(1);
  a.group1names = QStringList{QStringLiteral("All")};
  a.numgroups1 = 1;
}

QStringList names(const char* stem, int n) {
  QStringList l;
  for (int i = 1; i <= n; ++i)
    l << QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(i);
  return l;
}

// rows specimens of columns coordinates about a mean shape, with a size column first when sized.
TmyarrayP landmarks(int rows, int columns, bool sized) {
  auto a = std::make_unique<Tmyarray>();
  const int C = columns + (sized ? 1 : 0);
  a->numrows = rows;
  a->numcolumns = C;
  a->arr = TarrayDD(rows + 1, C + 1);
  for (int i = 1; i <= rows; ++i) {
    const double size = 10 + (i * 37) % 23;
    if (sized) a->arr[i][1] = size + wobble(i, 0);
    for (int j = 1; j <= columns; ++j)
      a->arr[i][j + (sized ? 1 : 0)] = std::sin(j * 1.3) * (1 + 0.02 * size) + 0.1 * wobble(i, j);
  }
  a->rownames = names("r", rows);
  a->colnames = names("c", C);
  onegroup(*a);
  return a;
}

// rows closed outlines of points points, x and y in turn.
TmyarrayP outlines(int rows, int points) {
  auto a = std::make_unique<Tmyarray>();
  a->numrows = rows;
  a->numcolumns = 2 * points;
  a->arr = TarrayDD(rows + 1, 2 * points + 1);
  for (int i = 1; i <= rows; ++i) {
    const double size = 5 + (i * 13) % 7, bump = 0.1 * wobble(i, 1), turn = 0.2 * wobble(i, 2);
    for (int p = 0; p < points; ++p) {
      const double t = 6.283185307179586 * p / points;
      const double r = size * (1 + bump * std::cos(3 * t) + 0.05 * wobble(i, p + 3));
      a->arr[i][2 * p + 1] = r * std::cos(t + turn);
      a->arr[i][2 * p + 2] = 0.7 * r * std::sin(t + turn);
    }
  }
  a->rownames = names("o", rows);
  a->colnames = names("v", 2 * points);
  onegroup(*a);
  return a;
}

// 1,000 specimens of 60 coordinates, 1,000 replicates of the bootstrap.
void BM_landpca2dwindow(benchmark::State& state) {
  TlandpcaForm w(nullptr);
  w.orgarr = landmarks(1000, 60, false);
  w.M = 1000;
  w.N = 60;
  w.bootNumber->setValue(1000);
  windowrun(state, w, [&] { w.recompute(); });
}
BENCHMARK(BM_landpca2dwindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_landpca3dwindow(benchmark::State& state) {
  Tlandpca3dForm w(nullptr);
  w.orgarr = landmarks(1000, 60, false);
  w.M = 1000;
  w.N = 60;
  w.bootEdit->setText(QStringLiteral("1000"));
  windowrun(state, w, [&] { w.recompute(); });
}
BENCHMARK(BM_landpca3dwindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 5,000 specimens of 500 coordinates and a size.
void BM_landcac2dwindow(benchmark::State& state) {
  Tland2dCACForm w(nullptr);
  w.orgarr = landmarks(5000, 500, true);
  w.M = 5000;
  w.N = 500;
  w.N2 = 250;
  windowrun(state, w, [&] { w.recompute(); });
}
BENCHMARK(BM_landcac2dwindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 500 outlines of 200 points, 20 harmonics, 1,000 replicates of the bootstrap.
void BM_efapcawindow(benchmark::State& state) {
  TefapcaForm w(nullptr);
  w.arr = outlines(500, 200);
  w.M = 500;
  w.N = 400;
  w.N2 = 200;
  w.modesSpin->setValue(20);
  w.bootNumber->setValue(1000);
  windowrun(state, w, [&] { w.recompute(); });
}
BENCHMARK(BM_efapcawindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 5,000 outlines of 300 points, 40 harmonics.
void BM_efacacwindow(benchmark::State& state) {
  TefacacForm w(nullptr);
  w.arr = outlines(5000, 300);
  w.M = 5000;
  w.N = 600;
  w.N2 = 300;
  w.modesSpin->setValue(40);
  windowrun(state, w, [&] { w.recompute(); });
}
BENCHMARK(BM_efacacwindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 1,000 outlines of 200 points, matched over the tree.
void BM_hanglewindow(benchmark::State& state) {
  ThangleForm w(nullptr);
  const int M = 1000, P = 200;
  w.arr2 = outlines(M, P);
  w.Marr = M;
  w.Narr = 2 * P;
  w.arr = w.arr2->arr;
  w.Nsthisrow = TarrayI(M + 1);
  for (int i = 1; i <= M; ++i)
    w.Nsthisrow[i] = 2 * P;
  w.startCombo->blockSignals(true);
  w.startCombo->setCurrentIndex(w.startCombo->count() - 1);
  w.startCombo->blockSignals(false);
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_hanglewindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 2,000 outlines of 300 points.
void BM_eigenshapeswindow(benchmark::State& state) {
  TeigenshapesForm w(nullptr);
  w.arr = outlines(2000, 300);
  w.M = 2000;
  w.N = 600;
  w.N2 = 300;
  windowrun(state, w, [&] { w.recompute(); });
}
BENCHMARK(BM_eigenshapeswindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 6,000 points (the most REDFIT takes) with the Monte Carlo levels.
void BM_redfitwindow(benchmark::State& state) {
  TredfitForm w(nullptr);
  const int n = 6000;
  w.redfit.t = TarrayD(n + 1);
  w.redfit.x = TarrayD(n + 1);
  double red = 0;
  for (int i = 1; i <= n; ++i) {
    red = 0.7 * red + wobble(i, 5);
    w.redfit.t[i] = i + 0.3 * wobble(i, 7);
    w.redfit.x[i] = std::sin(i / 9.0) + red;
  }
  w.redfit.np = n;
  w.monteCheck->setChecked(true);
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_redfitwindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One column of 19,000 values in ten segments without oversampling, about the largest tables the
// window takes (2^26 values each): a simulated spectrum is one sweep of them, Stop is heard within
// it. Arg 0 runs without the Monte Carlo levels (the data's spectrum and one simulation) to the end,
// Arg 1 with them until Stop.
void largestseries(Tredfit& r) {
  const int n = 19000;
  r.t = TarrayD(n + 1);
  r.x = TarrayD(n + 1);
  double red = 0;
  for (int i = 1; i <= n; ++i) {
    red = 0.7 * red + wobble(i, 5);
    r.t[i] = i;
    r.x[i] = std::sin(i / 9.0) + red;
  }
  r.np = n;
}

void BM_redfitlargest(benchmark::State& state) {
  TredfitForm w(nullptr);
  largestseries(w.redfit);
  w.segSpinBox->setValue(10);
  w.ofacSpinBox->setValue(1);
  w.monteCheck->setChecked(state.range(0) == 1);
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_redfitlargest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One simulated spectrum of those tables (the time per iteration), and the longest time between two
// calls of the step there (longest_step_ms): before Stop reached into the transforms, a whole
// spectrum went by without one.
void BM_redfitsimulatedspectrum(benchmark::State& state) {
  Tredfit r;
  largestseries(r);
  Tredfitoptions options;
  options.n50 = 10;
  options.ofac = 1;
  if (!r.start(options)) {
    state.SkipWithError("no persistence time");
    return;
  }
  TarrayD frq(r.nout + 1), g(r.nout + 1);
  QElapsedTimer gap;
  double longest = 0;
  r.step = [&](double, double) {
    longest = std::max(longest, gap.nsecsElapsed() / 1e6);
    gap.restart();
  };
  for (auto _ : state) {
    gap.start();
    r.spectr(false, r.t, r.x, options.ofac, 1.0, options.n50, options.iwin, frq, g);
    longest = std::max(longest, gap.nsecsElapsed() / 1e6);
  }
  state.counters["longest_step_ms"] = longest;
}
BENCHMARK(BM_redfitsimulatedspectrum)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 10^5 values, a window of 1,024.
void BM_stftwindow(benchmark::State& state) {
  TstftForm w(nullptr);
  const int n = 100000;
  w.npoints = n;
  w.vec = TarrayD(n + 1);
  for (int i = 1; i <= n; ++i)
    w.vec[i] = std::sin(i / 50.0) + 0.2 * wobble(i, 3);
  w.winsizeCombo->setCurrentIndex(w.winsizeCombo->count() - 1);
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_stftwindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
