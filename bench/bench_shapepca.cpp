// The landmark PCA computation of 100 specimens x 200 coordinates with a bootstrap of 1000
// replicates of the explained variance. R for the same work (bench/shapepca_bootstrap.R): a loop of
// prcomp() over 1000 resamples of the same matrix.
#include <benchmark/benchmark.h>

#include <random>

#include "analyses/common/shapepca.h"

using namespace lumo;

namespace {

Tmyarray landmarks(int n, int m, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> normal;
  Tmyarray a;
  a.numrows = n;
  a.numcolumns = m;
  a.arr = TarrayDD(n + 1, m + 1);
  for (int j = 1; j <= m; ++j)
    a.colnames.append(QString::number(j));
  for (int i = 1; i <= n; ++i) {
    // A common shape, one size-like factor and noise, so the components are not all alike.
    const double f = normal(gen);
    for (int j = 1; j <= m; ++j)
      a.arr[i][j] = j + f * (j % 7) + normal(gen);
  }
  return a;
}

void BM_shapepcabootstrap(benchmark::State& state) {
  const Tmyarray data = landmarks(100, 200, 1);
  for (auto _ : state) {
    Tshapepca r;
    TarrayDD from;
    std::int32_t err = 0;
    shapepcacompute(data, 1, 200, Tshapegroups::disregard, Tshapemissing::mean, r, &from, err);
    benchmark::DoNotOptimize(shapebootstrap(from, r, 1000, [](double, double) {}));
  }
}
BENCHMARK(BM_shapepcabootstrap)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
