// The point pattern computations on uniform random points: Ripley's K with the edge correction, the
// minimal spanning tree's edge lengths, correlation length's pair distances, each with the window's
// simulated patterns, quadrat counts' permutation rounds and the Gaussian kernel density map. Run
// under taskset -c 0,1 for the figures on two cores.
#include <benchmark/benchmark.h>

#include "analyses/spatial/distancepatternUnit.h"
#include "analyses/spatial/kerneldens2dUnit.h"
#include "analyses/spatial/quadratcountUnit.h"
#include "analyses/spatial/ripleyUnit.h"
#include "guibench.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

void randompattern(int n, TarrayD& x, TarrayD& y) {
  x = TarrayD(n + 1);
  y = TarrayD(n + 1);
  setrandomseed(-2);
  for (int i = 1; i <= n; ++i) {
    x[i] = 100 * uniformrandom();
    y[i] = 50 * uniformrandom();
  }
}

void BM_computeripley(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y;
  randompattern(n, x, y);
  const Tstudyrect rect = studyrectangle(x, y, n);
  TarrayD kd(101), dist(101);
  for (int k = 1; k <= 100; ++k)
    dist[k] = k * std::min(rect.maxx - rect.minx, rect.maxy - rect.miny) / 2 / 100;
  for (auto _ : state)
    TripleyForm::computeripley(x, y, kd, dist, n, 100, rect.A, rect);
}
BENCHMARK(BM_computeripley)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The window's whole run: K of the data and of the 400 simulated patterns for the envelope.
// spatstat's Kest(X, r = the same 100 distances, correction = "isotropic") takes 0.15 s on one
// pattern of 1,000 points, 1.0 s on 5,000 and 1.06 s on 10,000 here, its envelope of 400 simulations
// 86 s at 1,000 points on a loaded machine (bench/ripley_kest.R; on a later, less loaded run 0.25 s
// at 5,000 and 1.0 s at 10^4). Every pair within half the shorter side counts with its own weight,
// some 40 % of all pairs here, so a pattern costs n^2 whatever the index: here 0.10 s at 5,000 and
// 0.39 s at 10^4 on one core, the 400 patterns of 5,000 points 6.4 s on 15 loaded cores and 21 s on
// two (taskset -c 0,1; 22.7 s with the batches drawn between runs on all cores).
void BM_ripleywindow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y;
  randompattern(n, x, y);
  const Tstudyrect rect = studyrectangle(x, y, n);
  TarrayD kd(101), dist(101);
  for (int k = 1; k <= 100; ++k)
    dist[k] = k * std::min(rect.maxx - rect.minx, rect.maxy - rect.miny) / 2 / 100;
  for (auto _ : state) {
    TripleyForm::computeripley(x, y, kd, dist, n, 100, rect.A, rect);
    TarrayDD sims = TripleyForm::simulateripley(400, dist, n, 100, rect.A, rect, [](std::int32_t) {});
    benchmark::DoNotOptimize(sims[400][100]);
  }
}
BENCHMARK(BM_ripleywindow)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Correlation length: the counts and the mean of all n (n - 1) / 2 pair distances of one pattern, and
// the window's whole run with its 999 simulated patterns, drawn in turn and counted on all cores as
// its task does. R's dist and tabulate of the same counts (bench/corrlength_dist.R, one thread): 0.33 s
// a pattern of 3,000 points and 165 s for the 999; here 15 ms and 2.5 s on 15 loaded cores, 8.6 s on
// two.
void BM_computecorr(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y, fd(101), dist(101);
  randompattern(n, x, y);
  double sbar = 0;
  for (auto _ : state)
    Tdistancepatternform::computecorr(x, y, n, 55.9, 100, fd, dist, sbar);
}
BENCHMARK(BM_computecorr)->Arg(3000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_corrlengthwindow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y, fd(101), dist(101);
  randompattern(n, x, y);
  const Tstudyrect rect = studyrectangle(x, y, n);
  const Tdistancekind kind{false, 0.5, 100, "f(d)", false};
  const double D = std::sqrt(rect.rangex * rect.rangex + rect.rangey * rect.rangey) * kind.diagonalshare;
  TarrayDD counts(1000, 101);
  TarrayD means(1000);
  double sbar = 0;
  for (auto _ : state) {
    Tdistancepatternform::computecorr(x, y, n, D, 100, fd, dist, sbar);
    Tdistancepatternform::simulatedistances(kind, 999, n, D, 100, rect, counts, means, [](std::int32_t) {});
  }
  benchmark::DoNotOptimize(means[999]);
}
BENCHMARK(BM_corrlengthwindow)->Arg(3000)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The spanning tree's edge lengths of one pattern, and the window's 999 random patterns of the same
// size, drawn in turn and counted on all cores as its task does. scipy's figures for the same trees
// on this loaded machine (bench/emst_delaunay.py, one thread, two runs): minimum_spanning_tree over
// all pairs, quadratic in time and memory there, takes 0.22-0.25 s at 1,000 points, 1.0-1.3 s at
// 2,000 and 55-79 s at 10^4 (3.4 GB; 10^5 would need an 80 GB matrix); over the Delaunay edges
// 8-16 ms at 10^3, 96-160 ms at 10^4 and 1.6-2.3 s at 10^5. The tree here: about 1 ms, 11 ms and
// 0.13 s on one core.
void BM_computemst(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y, md(11), dist(11);
  randompattern(n, x, y);
  Tspantreebuffers buffers;
  double mbar = 0;
  for (auto _ : state)
    Tdistancepatternform::computemst(x, y, n, 10, 10, md, dist, mbar, buffers);
}
BENCHMARK(BM_computemst)->Arg(1000)->Arg(2000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same tree of 10^5 points that are not uniform: in 100 tight clusters (Arg 1), on a line (2),
// rounded to a 100 x 50 grid of whole numbers, some 20 points in each place (3).
void BM_computemstshapes(benchmark::State& state) {
  const int n = 100000;
  TarrayD x, y, md(11), dist(11);
  randompattern(n, x, y);
  for (int i = 1; i <= n; ++i) {
    if (state.range(0) == 1) {
      x[i] = (i % 10) * 10 + x[i] * 0.001;
      y[i] = (i / 10 % 10) * 5 + y[i] * 0.001;
    } else if (state.range(0) == 2) {
      y[i] = x[i] * 0.5;
    } else if (state.range(0) == 3) {
      x[i] = std::round(x[i]);
      y[i] = std::round(y[i]);
    }
  }
  Tspantreebuffers buffers;
  double mbar = 0;
  for (auto _ : state)
    Tdistancepatternform::computemst(x, y, n, 10, 10, md, dist, mbar, buffers);
}
BENCHMARK(BM_computemstshapes)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

// The 999 patterns at 10^4 points: 1.9 s on 15 loaded cores, 5.8 s on two (3.0 and 12.0 s when
// threads were made afresh for every batch of a few patterns).
void BM_spantreesimulations(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y;
  randompattern(n, x, y);
  const Tstudyrect rect = studyrectangle(x, y, n);
  const Tdistancekind kind{true, 0.125, 10, "m(d)", true};
  const double D = std::hypot(rect.rangex, rect.rangey) * kind.diagonalshare;
  TarrayDD counts(1000, 11);
  TarrayD means(1000);
  for (auto _ : state)
    Tdistancepatternform::simulatedistances(kind, 999, n, D, 10, rect, counts, means, [](std::int32_t) {});
  benchmark::DoNotOptimize(means[999]);
}
BENCHMARK(BM_spantreesimulations)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// Quadrat counts' 9999 permutation rounds, each scattering the individuals over the quadrats: 1,000
// quadrats and 2 x 10^6 individuals (Arg), as many draws of the second generator a round. The whole
// window at that size took 59 s on one core as one loop; the rounds take 3.5 s on 15 loaded cores
// and 11.7 s on two (5.9 and 19 s with each round's draws in one chain of the generator).
void BM_morisitarounds(benchmark::State& state) {
  const std::int64_t total = state.range(0);
  secondrandomseed(7);
  for (auto _ : state)
    benchmark::DoNotOptimize(morisitarounds(1000, total, 1.02));
}
BENCHMARK(BM_morisitarounds)
    ->Arg(20000)
    ->Arg(2000000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// numpy's vectorised sum of the same kernel takes about 0.2 s here.
void BM_kerneldensgaussian(benchmark::State& state) {
  TarrayD x, y;
  randompattern(1000, x, y);
  TarrayDD grid(201, 201);
  for (auto _ : state)
    Tkerneldens2dForm::kerneldens(x, y, -2.5, 102.5, -27.5, 77.5, 5, Tkerneldens2dForm::gaussian, 200, 200,
                                  grid, [](int) {});
}
BENCHMARK(BM_kerneldensgaussian)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
