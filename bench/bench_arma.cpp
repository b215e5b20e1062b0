// The ARMA window's two costly steps on 2,000 values: the exact-likelihood fit of an ARMA(2, 1) by
// the simplex search, and the fit of the first half followed by the 1001-step decay scan of an
// intervention over the whole series.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "analyses/timeseries/armaUnit.h"

using namespace lumo;

namespace {

// x(t) = 0.5 x(t - 1) - 0.3 x(t - 2) + e(t) + 0.4 e(t - 1), e(t) the sum of 12 uniforms of the
// generator s' = (1103515245 s + 12345) mod 2^31 (s0 = 12345) less 6; a step of 1 from t = 1001.
TarrayD testseries(int n) {
  std::int64_t s = 12345;
  TarrayD x(n + 1);
  double x1 = 0, x2 = 0, e1 = 0;
  for (int t = 1; t <= n; ++t) {
    double e = -6;
    for (int k = 0; k < 12; ++k) {
      s = (1103515245 * s + 12345) % 2147483648LL;
      e += s / 2147483648.0;
    }
    const double v = 0.5 * x1 - 0.3 * x2 + e + 0.4 * e1;
    x2 = x1;
    x1 = v;
    e1 = e;
    x[t] = v + (t > n / 2 ? 1 : 0);
  }
  return x;
}

void BM_armafit(benchmark::State& state) {
  const int n = 2000;
  const TarrayD x = testseries(n);
  double mean = 0;
  for (int t = 1; t <= n; ++t)
    mean += x[t] / n;
  TarrayD y(n + 1);
  for (int t = 1; t <= n; ++t)
    y[t] = x[t] - mean;
  for (auto _ : state) {
    TarrayD start(4), e(n + 1), alpha(3), beta(2);
    TarrayDD simplex(4, 5);
    double rv = 0, am2ll = 0, vvar = 0;
    int ier = 0;
    Tarmaestimate::dtarma(start, 0.001, 1000000, y, n, e, 2, 1, alpha, beta, 3, simplex, rv, am2ll, ier,
                          vvar);
    benchmark::DoNotOptimize(am2ll);
  }
}
BENCHMARK(BM_armafit)->Unit(benchmark::kMillisecond);

void BM_armaintervention(benchmark::State& state) {
  const int n = 2000;
  const TarrayD x = testseries(n);
  for (auto _ : state) {
    Tarmaestimate fit;
    benchmark::DoNotOptimize(fit.fitmodel(x, n, 1, n / 2, 2, 1, false));
  }
}
BENCHMARK(BM_armaintervention)->Unit(benchmark::kMillisecond);

}  // namespace
