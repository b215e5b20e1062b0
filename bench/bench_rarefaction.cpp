// Richness by subsampling at real sizes: individual rarefaction of 5 samples of 10^5 individuals
// over 500 taxa at the automatic step (100), and shareholder quorum subsampling with 1000 trials of
// one such sample.
#include <benchmark/benchmark.h>

#include <vector>

#include "numlib/randomgenerators.h"
#include "numlib/rarefaction.h"
#include "zipfsample.h"

using namespace lumo;

namespace {

void BM_rarefaction5x1e5x500(benchmark::State& state) {
  std::vector<TarrayD> samples;
  for (int s = 0; s < 5; ++s)
    samples.push_back(zipfsample(500, 100000, s));
  const std::int32_t step = rarefactionstep(100000);
  for (auto _ : state)
    for (const TarrayD& n : samples)
      benchmark::DoNotOptimize(rarefysample(n, step));
}

void BM_sqs1000x1e5(benchmark::State& state) {
  const TarrayD n = zipfsample(500, 100000, 0);
  Tsqsoptions o;
  o.quorum = state.range(0) / 100.0;
  secondrandomseed(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(shareholderquorum(n, o));
}

}  // namespace

BENCHMARK(BM_rarefaction5x1e5x500)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_sqs1000x1e5)->Arg(50)->Arg(90)->Unit(benchmark::kMillisecond);
