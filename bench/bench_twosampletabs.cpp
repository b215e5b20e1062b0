// The costly parts of the two-sample window's tabs: the exact F and Mann-Whitney tests over all
// C(26, 13) = 10,400,600 splits of 13 + 13 values, the Anderson-Darling statistic with its 999
// permutations at 1999 + 2000 values, and 9999 Kolmogorov-Smirnov permutations of 10^5 values.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/univariate/twosampleUnit.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributiontests.h"
#include "numlib/randomgenerators.h"
#include "numlib/twosampletests.h"

using namespace lumo;

namespace {

// Reproducible samples: a normal sample of n, scaled and shifted, rounded to 0.01 so that ties occur.
TarrayD normalsample(int n, double mean, double sd) {
  TarrayD v(n + 1);
  for (int i = 1; i <= n; ++i)
    v[i] = std::round((mean + sd * normalrandom()) * 100) / 100;
  return v;
}

void BM_exactF_13_13(benchmark::State& state) {
  TarrayD a(14), b(14);
  for (int i = 1; i <= 13; ++i) {
    a[i] = 1.1 * i;
    b[i] = 1.3 * i + 0.5;
  }
  const double va = variance(a), vb = variance(b);
  double p = 0;
  for (auto _ : state) {
    exactpermtestvariances(a, b, std::max(va, vb) / std::min(va, vb), p);
    benchmark::DoNotOptimize(p);
  }
}

// The whole Mann-Whitney tab without Monte Carlo permutations: its cost is the exact enumeration.
void BM_exactmannwhitney_13_13(benchmark::State& state) {
  Ttwosamplestate s;
  s.N1 = s.N2 = 13;
  s.vec1.setlength(14);
  s.vec2.setlength(14);
  for (int i = 1; i <= 13; ++i) {
    s.vec1[i] = 1.1 * i;
    s.vec2[i] = 1.3 * i + 0.5;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(manntests(s, 0));
}

// Values a numpy script can form alike for the scipy comparison in the closing note: the fractional
// parts of i a, times 3, plus a shift, rounded to 0.01 so that ties occur.
TarrayD spreadsample(int n, double a, double shift) {
  TarrayD v(n + 1);
  for (int i = 1; i <= n; ++i)
    v[i] = std::round((std::fmod(i * a, 1.0) * 3 + shift) * 100) / 100;
  return v;
}

void BM_andersondarling_1999_2000(benchmark::State& state) {
  const TarrayD x = spreadsample(1999, 0.754877666, 0), y = spreadsample(2000, 0.569840291, 0.2);
  for (auto _ : state)
    benchmark::DoNotOptimize(andersondarling(x, 1999, y, 2000, 999));
}

void BM_kstwoperm_100000(benchmark::State& state) {
  setrandomseed(-2);
  TarrayD x = normalsample(50000, 0, 1), y = normalsample(50000, 0.01, 1);
  double D = 0, p = 0;
  kstwosample(50000, 50000, x, y, D, p);
  for (auto _ : state) {
    kstwoperm(50000, 50000, 9999, x, y, D, p);
    benchmark::DoNotOptimize(p);
  }
}

}  // namespace

BENCHMARK(BM_exactF_13_13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_exactmannwhitney_13_13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_andersondarling_1999_2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kstwoperm_100000)->Unit(benchmark::kSecond)->Iterations(1);
