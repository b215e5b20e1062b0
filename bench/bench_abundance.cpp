#include <benchmark/benchmark.h>

#include "numlib/abundancemodels.h"
#include "zipfsample.h"

using namespace lumo;

namespace {

// The log series of one sample of 4,000 taxa and 200,000 individuals: the search for x, then the
// inversion of E1 for every rank, as the abundance window runs it.
void BM_logseries4000(benchmark::State& state) {
  const int S = 4000;
  const TarrayD sample = zipfsample(S, 200000, 10);
  double N = 0;
  for (int i = 1; i <= S; ++i)
    N += sample[i];
  TarrayD E;
  for (auto _ : state) {
    const double x = logseriesx(N, S);
    benchmark::DoNotOptimize(logseriesexpected(N, S, logseriesalpha(N, x), E));
  }
}

}  // namespace

BENCHMARK(BM_logseries4000)->Unit(benchmark::kMillisecond);
