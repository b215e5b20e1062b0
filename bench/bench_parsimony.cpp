// The parsimony searches on the bench set of n taxa x 30 characters, characters unordered: the
// exhaustive search of 9 and 10 taxa (135,135 and 2,027,025 trees), branch and bound on 15 taxa and
// the SPR search with 9 reorderings on 60 taxa; 100 bootstrap replicates of the NNI search with 9
// reorderings on 30 taxa and of branch and bound on 10 taxa.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "analyses/phylogenetic/parsimonycore.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// A congruential sequence gives about one cell in seven a random state 0..3; the others follow a
// nested pattern of 1s.
Tparsimonydata benchset(int n) {
  TarrayDD a(n + 1, 31);
  std::int64_t s = 1;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= 30; ++j) {
      s = 16807 * s % 2147483647;
      const double u = static_cast<double>(s) / 2147483647.0;
      a[i][j] = u < 0.15 ? std::floor(4 * u / 0.15) : (i <= 2 + (j % (n - 3)) ? 1 : 0);
    }
  Tparsimonydata d;
  std::string error;
  prepareparsimony(a, n, 30, d, error);
  return d;
}

void BM_exhaustive(benchmark::State& state) {
  const Tparsimonydata d = benchset(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Tparsimony p(d);
    p.exhaustive(false);
    benchmark::DoNotOptimize(p.shortest);
  }
}

void BM_branchbound15(benchmark::State& state) {
  const Tparsimonydata d = benchset(15);
  for (auto _ : state) {
    Tparsimony p(d);
    p.exhaustive(true);
    benchmark::DoNotOptimize(p.shortest);
  }
}

void BM_spr60(benchmark::State& state) {
  const Tparsimonydata d = benchset(60);
  for (auto _ : state) {
    Tparsimony p(d);
    secondrandomseed(0);
    p.resetorder();
    p.heuristic(2, 9);
    benchmark::DoNotOptimize(p.shortest);
  }
}

void BM_bootnni30(benchmark::State& state) {
  Tparsimonydata d = benchset(30);
  for (auto _ : state) {
    Tparsimony p(d);
    Tbootgroups groups;
    secondrandomseed(0);
    p.resetorder();
    bootstrap(d, p, 100, groups, [&] { p.heuristic(1, 9); }, {});
    benchmark::DoNotOptimize(groups.entries().size());
  }
}

void BM_bootbranchbound10(benchmark::State& state) {
  Tparsimonydata d = benchset(10);
  for (auto _ : state) {
    Tparsimony p(d);
    Tbootgroups groups;
    secondrandomseed(0);
    bootstrap(d, p, 100, groups, [&] { p.exhaustive(true); }, {});
    benchmark::DoNotOptimize(groups.entries().size());
  }
}

}  // namespace

BENCHMARK(BM_exhaustive)->Arg(9)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_branchbound15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_spr60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bootnni30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bootbranchbound10)->Unit(benchmark::kMillisecond);
