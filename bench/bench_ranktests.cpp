// Kendall's tau tests every pair (5 10^7 at n = 10^4), and the gift-wrap hull tests every point
// against every candidate: points on a circle are all vertices, its worst case, while uniform
// points in a square leave a short hull.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "analyses/univariate/twosampleUnit.h"
#include "numlib/matrixhelpers.h"
#include "numlib/randomgenerators.h"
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

// The two-sample window's run at real sizes, n values in two samples of n / 2, every count at its
// default of 9999. R: t.test, var.test, wilcox.test, ks.test on the same samples.
void BM_twosamplewindow(benchmark::State& state) {
  const auto n = std::int32_t(state.range(0));
  Ttwosamplestate s;
  s.N1 = s.N2 = n / 2;
  TarrayD a, b;
  uniformpoints(n / 2, 3, a, b);
  s.vec1 = a;
  s.vec2 = b;
  for (std::int32_t i = 1; i <= n / 2; ++i)
    s.vec2[i] += 0.01;
  setrandomseed(-2);
  for (auto _ : state) {
    Ttwosamplestate t = s;
    QString r = moodtests(t) + ttests(t, 9999, 9999) + Ftests(t, 9999) + manntests(t, 9999) + kstests(t, 9999) +
                adtest(t) + eppstest(t) + cvartests(t, 9999);
    benchmark::DoNotOptimize(r);
  }
}

// Each test of the window alone at real sizes.
template <int which>
void BM_twosampletest(benchmark::State& state) {
  const auto n = std::int32_t(state.range(0));
  Ttwosamplestate s;
  s.N1 = s.N2 = n / 2;
  uniformpoints(n / 2, 3, s.vec1, s.vec2);
  setrandomseed(-2);
  for (auto _ : state) {
    Ttwosamplestate t = s;
    QString r = which == 0   ? ttests(t, 9999, 9999)
                : which == 1 ? Ftests(t, 9999)
                : which == 2 ? manntests(t, 9999)
                : which == 3 ? kstests(t, 9999)
                             : cvartests(t, 9999);
    benchmark::DoNotOptimize(r);
  }
}

}  // namespace

BENCHMARK(BM_kendalltau)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_convexhullcircle)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_convexhullsquare)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_twosamplewindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_twosampletest<0>)->Name("ttests")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_twosampletest<1>)->Name("Ftests")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_twosampletest<2>)->Name("manntests")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_twosampletest<3>)->Name("kstests")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_twosampletest<4>)->Name("cvartests")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
