// Partitional clustering at the sizes that matter: partitioning around 10 medoids of 3,000 rows, the
// k-means passes with 10 clusters on 100,000 rows of 10 variables from given centres, and the
// silhouette of 10,000 rows from a distance matrix.
//
// The data are standard normal deviates by Box-Muller from the minimal standard generator
// (x := 16807 x mod 2147483647 from 1, u = x / 2147483647, z = sqrt(-2 ln u1) cos(2 pi u2)), row by
// row, so that another program can be given the same numbers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "numlib/distances.h"
#include "numlib/partition.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

TarrayDD normaldata(int n, int m) {
  std::int32_t state = 1;
  auto uniform = [&state] {
    state = congruentialstep(state);
    return state / 2147483647.0;
  };
  TarrayDD a(n + 1, m + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) {
      const double u1 = uniform(), u2 = uniform();
      a[i][j] = std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
    }
  return a;
}

TarrayDD euclidean(const TarrayDD& data) {
  TarrayDD d;
  std::int32_t err = 0;
  euclideandist(data, d, static_cast<std::int32_t>(data.length() - 1),
                static_cast<std::int32_t>(data.width() - 1), err);
  return d;
}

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
