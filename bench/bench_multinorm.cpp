#include <benchmark/benchmark.h>

#include <cmath>

#include "numlib/arrays.h"
#include "numlib/multinormality.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// n rows of p correlated, skewed variables, centred as the normality window centres them.
TarrayDD sample(int n, int p) {
  setrandomseed(-2);
  TarrayDD X(n + 1, p + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    double shared = uniformrandom();
    for (int j = 1; j <= p; ++j)
      X[i][j] = shared + std::pow(uniformrandom(), j % 3 + 1);
  }
  for (int j = 1; j <= p; ++j) {
    double s = 0;
    for (int i = 1; i <= n; ++i)
      s += X[i][j];
    for (int i = 1; i <= n; ++i)
      X[i][j] -= s / n;
  }
  return X;
}

// Mardia's skewness and kurtosis and the Doornik-Hansen omnibus test together, as one run of the
// window computes them. Besides the data only p x p matrices and the p^3/6 third-order sums are
// held, so memory grows as n p.
void BM_multinorm(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), p = static_cast<int>(state.range(1));
  const TarrayDD X = sample(n, p);
  for (auto _ : state) {
    const Tmultinormresult r = multinormtests(X, n, p);
    benchmark::DoNotOptimize(r.b1p);
    benchmark::DoNotOptimize(r.Ep);
  }
  state.counters["data MB"] = static_cast<double>(n + 1) * (p + 1) * 8 / 1e6;
}

}  // namespace

BENCHMARK(BM_multinorm)->Args({20000, 5})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_multinorm)->Args({100000, 100})->Iterations(1)->Unit(benchmark::kMillisecond);
