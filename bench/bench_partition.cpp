// Partitional clustering at the sizes that matter: partitioning around 10 medoids of 3,000 rows, the
// k-means passes with 10 clusters on 100,000 rows of 10 variables from given centres, and the
// silhouette of 10,000 rows from a distance matrix.
//
// The data are the standard normal deviates of normaldeviates.h.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "numlib/distances.h"
#include "numlib/partition.h"
#include "numlib/randomgenerators.h"
#include "normaldeviates.h"

using namespace lumo;
using lumo::bench::euclidean;
using lumo::bench::normaldata;

namespace {

void BM_pam3000x5k10(benchmark::State& state) {
  const TarrayDD d = euclidean(normaldata(3000, 5));
  std::int32_t swaps = 0;
  double total = 0;
  for (auto _ : state) {
    TarrayI mm, clustering;
    pambuild(d, 3000, 10, mm);
    swaps = pamswap(d, 3000, 10, mm, 99);
    total = pamassign(d, 3000, 10, mm, clustering);
    benchmark::DoNotOptimize(clustering.data());
  }
  state.counters["swaps"] = swaps;
  state.counters["totdev"] = total;
}

// Centres: the first 10 rows.
void BM_kmeanspasses100000x10k10(benchmark::State& state) {
  const TarrayDD data = normaldata(100000, 10);
  TarrayDD xx(11, 100001);
  for (int i = 1; i <= 100000; ++i)
    for (int k = 1; k <= 10; ++k)
      xx[k][i] = data[i][k];
  std::int64_t passes = 0;
  double wgss = 0;
  for (auto _ : state) {
    TarrayDD z(11, 11);
    for (int j = 1; j <= 10; ++j)
      for (int k = 1; k <= 10; ++k)
        z[k][j] = data[j][k];
    TarrayI c;
    passes = kmeanspasses(xx, 10, z, c);
    wgss = withinss(xx, c, z);
    benchmark::DoNotOptimize(c.data());
  }
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["wgss"] = wgss;
}

// Clusters 1..10 in turn down the rows.
void BM_silhouette10000(benchmark::State& state) {
  const TarrayDD d = euclidean(normaldata(10000, 5));
  TarrayI c(10001);
  for (int i = 1; i <= 10000; ++i)
    c[i] = 1 + (i - 1) % 10;
  double average = 0;
  for (auto _ : state) {
    TarrayD sil;
    silhouettewidths(
        10000, 10, c, [&d](std::int32_t i, std::int32_t j) { return d[i][j]; }, sil);
    double s = 0;
    for (int i = 1; i <= 10000; ++i)
      s += sil[i];
    average = s / 10000;
  }
  state.counters["average"] = average;
}

// The k-means window's own silhouette: Euclidean distances computed on the fly, 10,000 rows of 100.
void BM_silhouetteeuclidean10000x100(benchmark::State& state) {
  const TarrayDD data = normaldata(10000, 100);
  TarrayI c(10001);
  for (int i = 1; i <= 10000; ++i)
    c[i] = 1 + (i - 1) % 10;
  for (auto _ : state) {
    TarrayD sil;
    silhouettewidths(
        10000, 10, c, [&data](std::int32_t i, std::int32_t j) { return normdiff(data[i], data[j], 100); },
        sil);
    benchmark::DoNotOptimize(sil.data());
  }
}

}  // namespace

BENCHMARK(BM_pam3000x5k10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_kmeanspasses100000x10k10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_silhouette10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_silhouetteeuclidean10000x100)->Unit(benchmark::kMillisecond)->Iterations(1);
