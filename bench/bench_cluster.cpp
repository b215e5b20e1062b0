// Hierarchical clustering at the sizes that matter: paired group on 5,000 rows of 20 normal deviates
// with its similarity matrix, single linkage on a chain that joins one row per stage, and Ward's
// method on 2,000 rows of 10 variables; and the bootstrap of paired group on 500 rows. Then the
// joining alone, its similarity matrix made once, beside R's hclust on the same distances
// (bench/hclust_timing.R): paired group and Ward's method on 5,000 x 20 and 20,000 x 10.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "numlib/distances.h"
#include "numlib/linkage.h"

using namespace lumo;
using namespace lumo::linkage;

namespace {

TarrayDD normaldata(int n, int m, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> normal;
  TarrayDD a(n + 1, m + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j)
      a[i][j] = normal(gen);
  return a;
}

std::vector<nodetypeP> leaves(int n) {
  std::vector<nodetypeP> list;
  for (int i = 1; i <= n; ++i)
    list.push_back(newleaf(i, 0));
  return list;
}

// The Euclidean similarity matrix of data into S and the tree of the rule on it.
nodetypeP clustered(const TarrayDD& data, linkrule rule, TarrayDD& S) {
  const int n = static_cast<int>(data.length() - 1), m = static_cast<int>(data.width() - 1);
  std::int32_t err = 0;
  euclideansim(data, S, n, m, err);
  auto list = leaves(n);
  nodetypeP root = nullptr;
  linkcluster(S, list, rule, constraint::none, root, err);
  return root;
}

void linked(benchmark::State& state, const TarrayDD& data, linkrule rule) {
  for (auto _ : state) {
    TarrayDD S;
    nodetypeP root = clustered(data, rule, S);
    benchmark::DoNotOptimize(root);
    freetree(root);
  }
}

void BM_upgma5000x20(benchmark::State& state) { linked(state, normaldata(5000, 20, 1), linkrule::average); }

void BM_singlechain2000(benchmark::State& state) {
  TarrayDD data(2001, 2);
  for (int i = 1; i <= 2000; ++i)
    data[i][1] = static_cast<double>(i) * i;
  linked(state, data, linkrule::single);
}

void BM_ward2000x10(benchmark::State& state) {
  const TarrayDD data = normaldata(2000, 10, 2);
  for (auto _ : state) {
    auto list = leaves(2000);
    nodetypeP root = nullptr;
    std::int32_t err = 0;
    ward(data, 10, list, root, err);
    benchmark::DoNotOptimize(root);
    freetree(root);
  }
}

// The cophenetic correlation alone, on a tree 2000 deep.
void BM_copheneticchain2000(benchmark::State& state) {
  TarrayDD data(2001, 2);
  for (int i = 1; i <= 2000; ++i)
    data[i][1] = static_cast<double>(i) * i;
  TarrayDD S;
  nodetypeP root = clustered(data, linkrule::single, S);
  for (auto _ : state) {
    double r = 0;
    benchmark::DoNotOptimize(cophenetic(S, root, 2000, r));
    benchmark::DoNotOptimize(r);
  }
  freetree(root);
}

// The bootstrap of the window: 1,000 replicates of UPGMA on 500 rows of 10 variables, each its
// similarity matrix, its tree and the count of its groups.
void BM_bootupgma500x10(benchmark::State& state) {
  TarrayDD data = normaldata(500, 10, 3);
  TarrayDD S;
  nodetypeP root = clustered(data, linkrule::average, S);
  auto replicate = [&data]() {
    TarrayDD R;
    return clustered(data, linkrule::average, R);
  };
  for (auto _ : state)
    benchmark::DoNotOptimize(clusterboot(data, 500, 10, 1000, root, replicate, {}));
  freetree(root);
}

// The joining of paired group alone, on the similarity matrix of rows x columns normal deviates.
void BM_upgmajoin(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
  const TarrayDD data = normaldata(n, m, 4);
  TarrayDD S;
  std::int32_t err = 0;
  euclideansim(data, S, n, m, err);
  for (auto _ : state) {
    auto list = leaves(n);
    nodetypeP root = nullptr;
    linkcluster(S, list, linkrule::average, constraint::none, root, err);
    benchmark::DoNotOptimize(root);
    freetree(root);
  }
}

// Ward's method on the data (it needs no similarity matrix).
void BM_wardjoin(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
  const TarrayDD data = normaldata(n, m, 5);
  for (auto _ : state) {
    auto list = leaves(n);
    nodetypeP root = nullptr;
    std::int32_t err = 0;
    ward(data, m, list, root, err);
    benchmark::DoNotOptimize(root);
    freetree(root);
  }
}

}  // namespace

BENCHMARK(BM_upgmajoin)->Args({5000, 20})->Args({20000, 10})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_wardjoin)->Args({5000, 20})->Args({20000, 10})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_upgma5000x20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_singlechain2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ward2000x10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_copheneticchain2000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_bootupgma500x10)->Unit(benchmark::kMillisecond)->Iterations(1);
