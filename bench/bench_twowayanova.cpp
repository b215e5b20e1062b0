// The unbalanced crossed two-way ANOVA: 20 x 20 levels and about 10^4 rows, so both effect-coded
// regressions have 400 coefficients. R's anova(lm(y ~ A * B)) on the same values is the figure to
// compare with.
#include <benchmark/benchmark.h>

#include "analyses/univariate/twowayANOVAUnit.h"

using namespace lumo;

namespace {

// Row t = 0..9999 unless t mod 97 = 0: A = t mod 20 + 1, B = (t div 20) mod 20 + 1,
// y = ((t * 7919) mod 1000) / 100 + A / 10 + B / 20, the values the R figure was measured on.
Tmyarray unbalanced() {
  Tmyarray a;
  int n = 0;
  for (int t = 0; t < 10000; ++t)
    if (t % 97 != 0) ++n;
  a.numrows = n;
  a.numcolumns = 1;
  a.numgroups = 2;
  a.arr = TarrayDD(n + 1, 2, 0.0);
  a.group1nums = TarrayI(n + 1);
  a.group2nums = TarrayI(n + 1);
  a.group1name = QStringLiteral("A");
  a.group2name = QStringLiteral("B");
  for (int t = 0, i = 0; t < 10000; ++t) {
    if (t % 97 == 0) continue;
    ++i;
    const int A = t % 20 + 1, B = (t / 20) % 20 + 1;
    a.group1nums[i] = A;
    a.group2nums[i] = B;
    a.arr[i][1] = ((t * 7919) % 1000) / 100.0 + A / 10.0 + B / 20.0;
  }
  return a;
}

void BM_twowayunbalanced(benchmark::State& state) {
  const Tmyarray a = unbalanced();
  for (auto _ : state) {
    const Ttwowayanova r = twoanova(a, 0);
    if (!r.error.isEmpty() || r.balanced) state.SkipWithError("not an unbalanced analysis");
    benchmark::DoNotOptimize(r.ssAB);
  }
}

}  // namespace

BENCHMARK(BM_twowayunbalanced)->Unit(benchmark::kMillisecond);
