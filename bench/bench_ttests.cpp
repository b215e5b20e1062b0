// The exact permutation test of the means enumerates every split of 13 + 13 values (10,400,600 of
// them), and the Bayes factor integrates its integrand at 531,441 points of the midpoint rule.
#include <benchmark/benchmark.h>

#include "numlib/bayesfactor.h"
#include "numlib/twosampletests.h"

using namespace lumo;

namespace {

// The samples the scipy figure in the notes was measured on: 1.1 i and 1.3 i + 0.5, i = 1..13.
void samples(TarrayD& a, TarrayD& b) {
  a.setlength(14);
  b.setlength(14);
  for (int i = 1; i <= 13; ++i) {
    a[i] = 1.1 * i;
    b[i] = 1.3 * i + 0.5;
  }
}

void BM_exactpermtestmeans(benchmark::State& state) {
  TarrayD a, b;
  samples(a, b);
  double sa = 0, sb = 0;
  for (int i = 1; i <= 13; ++i) {
    sa += a[i];
    sb += b[i];
  }
  const double d = (sb - sa) / 13;
  double p = 0;
  for (auto _ : state) {
    exactpermtestmeans(a, b, d, p);
    benchmark::DoNotOptimize(p);
  }
}

void BM_bayesttest(benchmark::State& state) {
  for (auto _ : state) {
    double midinfs = 0;
    benchmark::DoNotOptimize(bayesttest(2.0, 6.5, 24, midinfs));
  }
}

}  // namespace

BENCHMARK(BM_exactpermtestmeans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bayesttest)->Unit(benchmark::kMillisecond);
