// The diversity comparisons at their largest: the permutation test of two samples of 300 taxa and
// 90,000 individuals each (9999 tables), the profile bootstrap of one sample of 10^5 individuals
// (2000 replicates at 100 orders), and taxonomic distinctness of 10 samples over 1000 taxa in a
// genus / family / order hierarchy (1000 subsamples each). R's r2dtable on the permutation margins:
// bench/r2dtable_margins.R.
#include <benchmark/benchmark.h>

#include <vector>

#include "numlib/distinctness.h"
#include "numlib/diversitycompare.h"
#include "numlib/randomgenerators.h"
#include "zipfsample.h"

using namespace lumo;

namespace {

void BM_permutation2x300x90000(benchmark::State& state) {
  const TarrayD a = zipfsample(300, 90000, 0), b = zipfsample(300, 90000, 5);
  for (auto _ : state) {
    const Tdivpermutation p = divpermutation(a, b, false, 9999);
    benchmark::DoNotOptimize(p.p[pShannon]);
  }
}

void BM_profilebootstrap1e5(benchmark::State& state) {
  const TarrayD x = zipfsample(500, 100000, 0);
  for (auto _ : state) {
    TarrayD lo, hi;
    profilebootstrap(x, 2000, lo, hi);
    benchmark::DoNotOptimize(lo[51]);
  }
}

void BM_distinctness1000x10(benchmark::State& state) {
  const std::int32_t taxa = 1000, samples = 10;
  std::vector<TarrayI> groups(3, TarrayI(taxa + 1));
  for (std::int32_t t = 1; t <= taxa; ++t) {
    groups[0][t] = (t - 1) / 4 + 1;
    groups[1][t] = (t - 1) / 20 + 1;
    groups[2][t] = (t - 1) / 100 + 1;
  }
  const Ttaxonomy taxonomy(groups, taxa);
  TarrayDD a(taxa + 1, samples + 1);
  for (std::int32_t s = 1; s <= samples; ++s) {
    const TarrayD x = zipfsample(taxa, 5000, s);
    for (std::int32_t t = 1; t <= taxa; ++t)
      a[(t + 37 * s) % taxa + 1][s] = x[t];
  }
  for (auto _ : state) {
    setrandomseed(-2);
    benchmark::DoNotOptimize(taxonomicdistinctness(taxonomy, a, samples, 1000));
  }
}

}  // namespace

BENCHMARK(BM_permutation2x300x90000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_profilebootstrap1e5)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_distinctness1000x10)->Iterations(1)->Unit(benchmark::kSecond);
