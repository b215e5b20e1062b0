// The lambda likelihood profiles (1001 steps) on 200 taxa: a random tree of 201 leaves with lengths
// 0.5 to 2, rows 2..201 used, x and y seeded normal values; beside it one Gauss-Jordan inversion of
// the 200 x 200 matrix (what inverting V outright would cost at every step) and the GLS fit, to be set
// beside numpy's figures for the same sizes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "numlib/linearsystems.h"
#include "numlib/pgls.h"
#include "numlib/trees.h"

using namespace lumo;

namespace {

struct Tbenchdata {
  TarrayDD C;
  TarrayD x, y;
  std::int32_t n = 0;
};

Tbenchdata benchdata(std::int32_t taxa, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> length(0.5, 2);
  std::vector<nodeP> pool;
  for (std::int32_t t = 1; t <= taxa; ++t) {
    nodeP n = newtreenode(t, 0);
    n->branchlength = length(gen);
    pool.push_back(n);
  }
  while (pool.size() > 1) {
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    const std::size_t a = pick(gen);
    nodeP l = pool[a];
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(a));
    std::uniform_int_distribution<std::size_t> pick2(0, pool.size() - 1);
    const std::size_t b = pick2(gen);
    nodeP j = newtreenode(0, 0);
    j->left = l;
    j->right = pool[b];
    l->parent = pool[b]->parent = j;
    j->branchlength = length(gen);
    pool[b] = j;
  }
  treeT tree{0, pool[0]};
  Tbenchdata d;
  d.n = taxa - 1;
  TarrayI index(d.n + 1), invindex(taxa + 1, 2147483647);
  for (std::int32_t j = 1; j <= d.n; ++j) {
    index[j] = j + 1;
    invindex[j + 1] = j;
  }
  phylogeneticmatrix(tree, index, invindex, d.n, d.C);
  disposesubtree(tree.root);
  std::normal_distribution<double> normal;
  d.x = TarrayD(d.n + 1);
  d.y = TarrayD(d.n + 1);
  for (std::int32_t j = 1; j <= d.n; ++j) {
    d.x[j] = normal(gen);
    d.y[j] = d.x[j] + normal(gen);
  }
  return d;
}

void BM_lambdaprofiles(benchmark::State& state) {
  const Tbenchdata d = benchdata(static_cast<std::int32_t>(state.range(0)) + 1, 7);
  for (auto _ : state) {
    Tlambdaprofile p;
    benchmark::DoNotOptimize(lambdaprofiles(d.C, d.n, d.x, d.y, p));
  }
}
BENCHMARK(BM_lambdaprofiles)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_gaussinverse(benchmark::State& state) {
  const Tbenchdata d = benchdata(static_cast<std::int32_t>(state.range(0)) + 1, 7);
  TarrayDD none;
  for (auto _ : state) {
    TarrayDD V = d.C;
    std::int32_t err = 0;
    Gauss(V, d.n, none, 0, err, true);
    benchmark::DoNotOptimize(V.data());
  }
}
BENCHMARK(BM_gaussinverse)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_pglsfit(benchmark::State& state) {
  const Tbenchdata d = benchdata(static_cast<std::int32_t>(state.range(0)) + 1, 7);
  for (auto _ : state) {
    Tglsfit f;
    benchmark::DoNotOptimize(pglsfit(d.C, d.n, 1, d.x, d.y, f));
  }
}
BENCHMARK(BM_pglsfit)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
