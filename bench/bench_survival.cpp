// Survival analysis of two groups of 50,000 subjects: sorting each group by time, its Kaplan-Meier
// table and the three two-group tests, as the window computes them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/univariate/survivalUnit.h"
#include "numlib/descriptivestats.h"

using namespace lumo;

namespace {

// Exponential times in hundredths (so that times tie), one in three censored.
void makegroup(std::mt19937& random, double rate, int n, TarrayD& times, TarrayD& codes) {
  std::exponential_distribution<double> time(rate);
  std::uniform_int_distribution<int> code(0, 2);
  times = TarrayD(n + 1);
  codes = TarrayD(n + 1);
  for (int i = 1; i <= n; ++i) {
    times[i] = std::round(100 * time(random)) / 100;
    codes[i] = code(random) == 0 ? 0 : 1;
  }
}

void BM_survivaltwogroups(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::mt19937 random(7);
  TarrayD t1, c1, t2, c2;
  makegroup(random, 0.1, n, t1, c1);
  makegroup(random, 0.12, n, t2, c2);
  for (auto _ : state) {
    TarrayD a1 = t1, b1 = c1, a2 = t2, b2 = c2;
    sortpair(n, a1, b1);
    sortpair(n, a2, b2);
    Tkaplanmeier km1, km2;
    kaplanmeier(a1, b1, n, km1);
    kaplanmeier(a2, b2, n, km2);
    const Tsurvivaltests tests = survivaltests(a1, b1, n, km1, a2, b2, n, km2);
    benchmark::DoNotOptimize(tests.score[0]);
  }
}
BENCHMARK(BM_survivaltwogroups)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
