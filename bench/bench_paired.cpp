// The paired tests' task at 22 pairs: the exact sign-flip t test over 4,194,304 patterns, the exact
// and the 99,999-pattern Monte Carlo signed-rank tests and the Bayes factor. scipy's
// permutation_test(..., permutation_type='samples', n_resamples=np.inf) of the mean difference on
// the same pairs is the figure to compare the exact t test with.
#include <benchmark/benchmark.h>

#include "analyses/univariate/twosamplepairedUnit.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// Pair i = 1..22: a = ((i * 7919) mod 1000) / 1000 + 0.05, b = ((i * 104729) mod 1000) / 1000, the
// pairs the scipy figure was measured on.
Tpairedstate pairs() {
  Tpairedstate s;
  s.N = s.N0 = 22;
  s.vec1 = s.vec2 = s.vec = s.vec0 = TarrayD(23);
  for (int i = 1; i <= 22; ++i) {
    s.vec1[i] = ((i * 7919) % 1000) / 1000.0 + 0.05;
    s.vec2[i] = ((i * 104729) % 1000) / 1000.0;
    s.vec[i] = s.vec0[i] = s.vec1[i] - s.vec2[i];
  }
  return s;
}

void BM_exactpairedp(benchmark::State& state) {
  const Tpairedstate s = pairs();
  for (auto _ : state)
    benchmark::DoNotOptimize(exactpairedp(s.vec, s.N));
}

void BM_pairedtask(benchmark::State& state) {
  secondrandomseed(1);
  for (auto _ : state) {
    Tpairedstate s = pairs();
    benchmark::DoNotOptimize(pairedttest(s) + signtest(s) + wilcoxontest(s));
  }
}

// The window's task at real sizes: n pairs, the 99,999 Monte Carlo sign patterns on all cores.
// R: t.test(a, b, paired = TRUE) and wilcox.test(a, b, paired = TRUE) on the same pairs.
void BM_pairedtaskrealsize(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Tpairedstate s;
  s.N = s.N0 = n;
  s.vec1 = s.vec2 = s.vec = s.vec0 = TarrayD(n + 1);
  for (int i = 1; i <= n; ++i) {
    s.vec1[i] = ((i * 7919) % 1000) / 1000.0 + 0.05;
    s.vec2[i] = ((i * 104729) % 1000) / 1000.0;
    s.vec[i] = s.vec0[i] = s.vec1[i] - s.vec2[i];
  }
  secondrandomseed(1);
  for (auto _ : state) {
    Tpairedstate copy = s;
    benchmark::DoNotOptimize(pairedttest(copy) + signtest(copy) + wilcoxontest(copy));
  }
}

}  // namespace

BENCHMARK(BM_exactpairedp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pairedtask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pairedtaskrealsize)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
