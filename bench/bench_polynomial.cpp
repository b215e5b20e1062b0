#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/linear/polyfit.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// n pairs of a quintic over x in [0, 10] with a deterministic scatter; bench/polynomial_lmfit.R
// builds the same points for R.
void quinticdata(int n, TarrayD& x, TarrayD& y) {
  x.setlength(n + 1);
  y.setlength(n + 1);
  for (int i = 1; i <= n; ++i) {
    const double t = 10.0 * (i - 1) / (n - 1);
    x[i] = t;
    y[i] = 1 + 2 * t - 0.5 * t * t + 0.03 * std::pow(t, 5) / 100 + 3 * std::sin(7.0 * i);
  }
}

// The "95% confidence" run of the window: 1999 refits of 10,000 resampled pairs at order 5 with the
// coefficient limits and the 200-point band.
void BM_polybootstrap(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y;
  quinticdata(n, x, y);
  secondrandomseed(12345);
  for (auto _ : state) {
    Tpairbootstrap out;
    benchmark::DoNotOptimize(polybootstrap(x, y, n, 5, 0, 10, {}, out));
    benchmark::DoNotOptimize(out.confhi[200]);
  }
}
BENCHMARK(BM_polybootstrap)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One fit of the window's compute.
void BM_polyfit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y;
  quinticdata(n, x, y);
  for (auto _ : state) {
    Tpolyfit fit;
    benchmark::DoNotOptimize(fitpolynomial(x, y, n, 5, true, fit));
  }
}
BENCHMARK(BM_polyfit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
