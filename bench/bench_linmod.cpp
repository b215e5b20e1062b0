// The bivariate regression window recomputes everything (bootstrap and permutation test included) on
// every option change: ten ordinary least-squares pairs of 5000 points, and one robust pair of 1000
// points whose bootstrap refits the least-trimmed-squares line 1999 times.
#include <benchmark/benchmark.h>

#include "analyses/linear/linfits.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

void makepair(int n, TarrayD& x, TarrayD& y, bool outliers) {
  x.setlength(n + 1);
  y.setlength(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = 10 * secondrandom();
    double noise = 0;
    for (int k = 0; k < 12; ++k)
      noise += secondrandom();
    y[i] = 2 * x[i] + 1 + (noise - 6) + (outliers && i % 5 == 0 ? 30 : 0);
  }
}

// What one pair costs the window: the fit, its bootstrap, the diagnostics and the permutation test.
void onepair(linmethod m, const TarrayD& x, const TarrayD& y, int n) {
  const Tlinefit f = fitline(m, x, y, n, false);
  const Tbootresult b = linbootstrap(m, x, y, n, false, f.intercept, f.slope, 0, 10, {});
  const Tresidualstats r = residualstats(x, y, n, f.slope, f.intercept);
  const double p = permutationp(x, y, n);
  benchmark::DoNotOptimize(b.blo + r.SEE + p);
}

void olspairs(benchmark::State& state) {
  secondrandomseed(7);
  std::vector<TarrayD> xs(10), ys(10);
  for (int k = 0; k < 10; ++k)
    makepair(5000, xs[k], ys[k], false);
  setrandomseed(-2);
  for (auto _ : state)
    for (int k = 0; k < 10; ++k)
      onepair(linmethod::ols, xs[k], ys[k], 5000);
}
BENCHMARK(olspairs)->Unit(benchmark::kMillisecond);

void robustpair(benchmark::State& state) {
  secondrandomseed(12345);
  TarrayD x, y;
  makepair(1000, x, y, true);
  setrandomseed(-2);
  for (auto _ : state)
    onepair(linmethod::robust, x, y, 1000);
}
BENCHMARK(robustpair)->Unit(benchmark::kMillisecond);

}  // namespace
