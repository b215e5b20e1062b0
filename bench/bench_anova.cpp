// The one-way ANOVA's permutation test (99,999 relabellings of 1000 values in 10 groups) and its
// Bayes factor (531,441 evaluations of the integrand). scipy's permutation_test of the f_oneway
// statistic on the same values, vectorized, is the figure to compare with.
#include <benchmark/benchmark.h>

#include <vector>

#include "numlib/randomgenerators.h"
#include "numlib/severalsampletests.h"

using namespace lumo;

namespace {

// Value t = 0..999 of group t / 100: ((t * 7919) mod 1000) / 1000 + 0.01 (t / 100), the values
// the scipy figure was measured on.
std::vector<TarrayD> groups() {
  std::vector<TarrayD> s(10, TarrayD(101));
  for (int t = 0; t < 1000; ++t)
    s[t / 100][t % 100 + 1] = ((t * 7919) % 1000) / 1000.0 + 0.01 * (t / 100);
  return s;
}

void BM_anovapermtest(benchmark::State& state) {
  const std::vector<TarrayD> s = groups();
  double total = 0;
  for (const TarrayD& g : s)
    for (int i = 1; i <= 100; ++i)
      total += g[i];
  setrandomseed(-2);
  for (auto _ : state)
    benchmark::DoNotOptimize(anovapermtest(s, 1.0, total / 1000, 99999));
}

void BM_anovabayesfactor(benchmark::State& state) {
  const std::vector<TarrayD> s = groups();
  TarrayD n(11, 100), m(11);
  double ssw = 0, sst = 0, grand = 0;
  for (int j = 1; j <= 10; ++j) {
    for (int i = 1; i <= 100; ++i)
      m[j] += s[j - 1][i] / 100;
    grand += m[j] / 10;
  }
  for (int j = 1; j <= 10; ++j)
    for (int i = 1; i <= 100; ++i) {
      ssw += (s[j - 1][i] - m[j]) * (s[j - 1][i] - m[j]);
      sst += (s[j - 1][i] - grand) * (s[j - 1][i] - grand);
    }
  for (auto _ : state) {
    double midinfs = 0;
    benchmark::DoNotOptimize(anovabayesfactor(n, m, ssw, sst, midinfs));
  }
}

// The window's 99,999 permutations at real sizes: n values in three groups.
// R: oneway.test / aov on the same values (no permutations) for the comparison.
void BM_anovapermtestrealsize(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  std::vector<TarrayD> s(3, TarrayD(n / 3 + 1));
  double total = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 1; i <= n / 3; ++i) {
      s[j][i] = ((i * (31 + 6 * j)) % 997) / 10.0 + j * 0.25;
      total += s[j][i];
    }
  setrandomseed(-2);
  for (auto _ : state)
    benchmark::DoNotOptimize(anovapermtest(s, 1.0, total / (3 * (n / 3)), 99999));
}

}  // namespace

BENCHMARK(BM_anovapermtest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_anovabayesfactor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_anovapermtestrealsize)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
