// Neighbour joining of 2,000 rows of 10 standard normal deviates on the Euclidean distance, the
// matrix included, as the window computes it.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "numlib/distances.h"
#include "numlib/neighjoin.h"

using namespace lumo;

namespace {

void BM_neighjoin2000x10(benchmark::State& state) {
  const int n = 2000, m = 10;
  std::mt19937 gen(1);
  std::normal_distribution<double> normal;
  TarrayDD data(n + 1, m + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j)
      data[i][j] = normal(gen);
  for (auto _ : state) {
    TarrayDD d;
    std::int32_t err = 0;
    euclideandist(data, d, n, m, err);
    std::vector<nj::nodetypeP> leaves;
    for (int i = 1; i <= n; ++i)
      leaves.push_back(nj::newleaf(i));
    nj::nodetypeP root = nullptr;
    nj::neighjoin(root, leaves, d, n, 0);
    benchmark::DoNotOptimize(root);
    nj::freetree(root);
  }
}
BENCHMARK(BM_neighjoin2000x10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
