// The repeated-measures window's two heavy parts on the UI thread: the exact pairwise signed-rank
// tests of 10 treatments on 19 subjects (45 pairs, m = 19 each) and the 9,999 within-subject
// permutations of 100 subjects by 10 treatments; and the largest exact Friedman list (k = 4, n = 7).
// R's wilcox.test(paired = TRUE, exact = TRUE) over the same 45 pairs and a numpy loop of the same
// permutations are the figures to compare with.
#include <benchmark/benchmark.h>

#include <vector>

#include "numlib/randomgenerators.h"
#include "numlib/repeatedmeasures.h"

using namespace lumo;

namespace {

// y[i][j] = ((10 (i - 1) + j) * 7919 mod 1000) / 1000 + 0.01 j, the values the R and numpy figures
// were measured on.
TarrayDD design(int n, int k) {
  TarrayDD y(n + 1, k + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= k; ++j)
      y[i][j] = (((10 * (i - 1) + j) * 7919) % 1000) / 1000.0 + 0.01 * j;
  return y;
}

void BM_pairwisewilcoxon(benchmark::State& state) {
  const TarrayDD y = design(19, 10);
  for (auto _ : state) {
    double sum = 0;
    for (int a = 1; a <= 10; ++a)
      for (int b = 1; b < a; ++b)
        sum += wilcoxonpair(y, 19, a, b).p;
    benchmark::DoNotOptimize(sum);
  }
}

void BM_permutest(benchmark::State& state) {
  const TarrayDD y = design(100, 10);
  const Trmanova a = repmeasanova(y, 100, 10);
  setrandomseed(-2);
  for (auto _ : state)
    benchmark::DoNotOptimize(permutest(y, 100, 10, a.F, a.G, a.sss, 9999));
}

void BM_friedmanexactlist(benchmark::State& state) {
  std::vector<double> v, P;
  for (auto _ : state)
    benchmark::DoNotOptimize(friedmanexactlist(4, 7, v, P));
}

// The window's 9,999 permutations at real sizes: rows x 10 treatments.
void BM_permutestrealsize(benchmark::State& state) {
  const auto rows = static_cast<int>(state.range(0));
  const TarrayDD y = design(rows, 10);
  const Trmanova a = repmeasanova(y, rows, 10);
  setrandomseed(-2);
  for (auto _ : state)
    benchmark::DoNotOptimize(permutest(y, rows, 10, a.F, a.G, a.sss, 9999));
}

}  // namespace

BENCHMARK(BM_pairwisewilcoxon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_permutest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_friedmanexactlist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_permutestrealsize)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
