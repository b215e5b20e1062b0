// The Monte Carlo chi-square test of a 20 x 20 table of counts with total 100,000: 9999 random
// tables with its margins, each with its chi-square.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/univariate/contingencyUnit.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// Counts that differ from cell to cell, 250 on average.
TarrayII bigtable() {
  TarrayII t(21, 21, 0);
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 20; ++j)
      t[i][j] = 150 + (i * 37 + j * 11) % 200;
  return t;
}

void BM_montecarlo_20x20(benchmark::State& state) {
  const TarrayII t = bigtable();
  double chisq, df, prob, cramrv, ccc;
  cntab1(t, 20, 20, chisq, df, prob, cramrv, ccc);
  secondrandomseed(1);
  for (auto _ : state) {
    std::int32_t ifault = 0;
    benchmark::DoNotOptimize(montecarlotable(t, 20, 20, chisq, 9999, ifault));
  }
}
BENCHMARK(BM_montecarlo_20x20)->Unit(benchmark::kMillisecond);

}  // namespace
