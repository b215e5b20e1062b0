// The diversity indices bootstrap at its largest: 99,999 multinomial replicates of each of 10
// samples of 500 taxa and 10^5 individuals, and the figures of one such sample.
#include <benchmark/benchmark.h>

#include <vector>

#include "numlib/diversity.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// 10^5 individuals over 500 taxa with Zipf abundances, shifted by the sample's number.
TarrayD zipfsample(int taxa, int total, int shift) {
  TarrayD n(taxa + 1);
  double h = 0;
  for (int i = 1; i <= taxa; ++i)
    h += 1.0 / (i + shift);
  int sum = 0;
  for (int i = 1; i <= taxa; ++i) {
    n[i] = static_cast<int>(total / ((i + shift) * h));
    sum += static_cast<int>(n[i]);
  }
  n[1] += total - sum;
  return n;
}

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
