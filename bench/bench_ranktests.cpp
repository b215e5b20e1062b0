// Kendall's tau tests every pair (5 10^7 at n = 10^4), and the gift-wrap hull tests every point
// against every candidate: points on a circle are all vertices, its worst case, while uniform
// points in a square leave a short hull.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "numlib/matrixhelpers.h"
#include "numlib/twosampletests.h"

using namespace lumo;

namespace {

void uniformpoints(std::int32_t n, unsigned seed, TarrayD& x, TarrayD& y) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(0, 1);
  x.setlength(n + 1);
  y.setlength(n + 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    x[i] = u(gen);
    y[i] = u(gen);
  }
}

void BM_kendalltau(benchmark::State& state) {
  const auto n = std::int32_t(state.range(0));
  TarrayD x, y;
  uniformpoints(n, 7, x, y);
  double tau = 0, z = 0, p = 0;
  for (auto _ : state) {
    kendalltau(x, y, n, tau, z, p);
    benchmark::DoNotOptimize(p);
  }
}

void BM_convexhullcircle(benchmark::State& state) {
  const auto n = std::int32_t(state.range(0));
  TarrayD x(n + 1), y(n + 1), hx, hy;
  for (std::int32_t i = 1; i <= n; ++i) {
    const double angle = 2 * std::numbers::pi * i / n;
    x[i] = std::cos(angle);
    y[i] = std::sin(angle);
  }
  for (auto _ : state) {
    convexhull(x, y, hx, hy);
    benchmark::DoNotOptimize(hx.data());
  }
  state.counters["vertices"] = double(hx.length() - 1);
}

void BM_convexhullsquare(benchmark::State& state) {
  const auto n = std::int32_t(state.range(0));
  TarrayD x, y, hx, hy;
  uniformpoints(n, 11, x, y);
  for (auto _ : state) {
    convexhull(x, y, hx, hy);
    benchmark::DoNotOptimize(hx.data());
  }
  state.counters["vertices"] = double(hx.length() - 1);
}

}  // namespace

BENCHMARK(BM_kendalltau)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_convexhullcircle)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_convexhullsquare)->Arg(10000)->Unit(benchmark::kMillisecond);
