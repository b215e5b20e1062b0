// The diversity indices bootstrap at its largest: 99,999 multinomial replicates of each of 10
// samples of 500 taxa and 10^5 individuals, and the figures of one such sample.
#include <benchmark/benchmark.h>

#include <vector>

#include "numlib/diversity.h"
#include "numlib/randomgenerators.h"
#include "zipfsample.h"

using namespace lumo;

namespace {

void BM_diversityindices500(benchmark::State& state) {
  const TarrayD n = zipfsample(500, 100000, 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(diversityindices(n, {}));
}

void BM_bootstrap10x500x1e5(benchmark::State& state) {
  std::vector<TarrayD> samples;
  for (int s = 0; s < 10; ++s)
    samples.push_back(zipfsample(500, 100000, s));
  for (auto _ : state) {
    setrandomseed(-2);
    for (const TarrayD& n : samples) {
      const Tdiversityindices r = diversityindices(n, {});
      benchmark::DoNotOptimize(diversitybootstrap(n, r, {}, 99999, false));
    }
  }
}

}  // namespace

BENCHMARK(BM_diversityindices500);
BENCHMARK(BM_bootstrap10x500x1e5)->Iterations(1)->Unit(benchmark::kSecond);
