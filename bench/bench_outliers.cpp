// The normality window's tests of one column of 10^4 values with its default 9999 Monte Carlo
// samples per test, and the outlier window's generalized ESD table of 10^5 values (20,000 steps,
// which rescanning the values left at every step would make 2 x 10^9 operations).
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/univariate/normalityUnit.h"
#include "analyses/univariate/outlierUnit.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

TarrayD skewedvalues(int n) {
  setrandomseed(-2);
  resetnormalcache(0);
  TarrayD x(n + 1);
  for (int i = 1; i <= n; ++i)
    x[i] = std::exp(0.3 * normalrandom());
  return x;
}

void normalitycolumn(benchmark::State& state) {
  Tcolumn column;
  column.vec = skewedvalues(10000);
  column.nall = column.n = 10000;
  for (auto _ : state) {
    const Tnormalitytests t = normalitytests(column, 9999);
    benchmark::DoNotOptimize(t.mcL);
  }
}

void esdtable(benchmark::State& state) {
  const TarrayD x = skewedvalues(100000);
  for (auto _ : state) {
    const auto steps = esdsteps(x, 20000);
    benchmark::DoNotOptimize(steps.back().R);
  }
}

}  // namespace

BENCHMARK(normalitycolumn)->Name("normalitytests/n10000/N9999")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(esdtable)->Name("esdsteps/n100000/K20000")->Unit(benchmark::kMillisecond);
