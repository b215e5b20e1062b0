#include <benchmark/benchmark.h>

#include <cmath>

#include "numlib/randomgenerators.h"
#include "numlib/smoothspline.h"

using namespace lumo;

namespace {

struct points {
  TarrayD x, y, dy;
};

// n points on a smooth curve with a small deterministic scatter, errors 0.1.
points curve(int n) {
  points p{TarrayD(n + 1), TarrayD(n + 1), TarrayD(n + 1, 0.1)};
  for (int i = 1; i <= n; ++i) {
    p.x[i] = i * 0.01;
    p.y[i] = std::sin(p.x[i]) + 0.05 * std::sin(37.0 * i);
  }
  return p;
}

void BM_smoothfit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const points p = curve(n);
  Tsmoothspline s;
  for (auto _ : state)
    benchmark::DoNotOptimize(s.smooth(p.x, p.y, p.dy, n, double(n)));
}
BENCHMARK(BM_smoothfit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// "Optimize smoothing": 401 factors, each scored by n - 2 refits, the factors on all cores. Side by side:
// R's smooth.spline(x, y, cv = TRUE) on the same points (smoothspline_cv.R).
void BM_crossvalidate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const points p = curve(n);
  for (auto _ : state)
    benchmark::DoNotOptimize(crossvalidate(p.x, p.y, p.dy, n, false));
}
BENCHMARK(BM_crossvalidate)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_splinebootstrap(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const points p = curve(n);
  Tsplineboot d;
  d.npoints = n;
  d.x = p.x;
  d.y = p.y;
  d.dy = p.dy;
  d.xmin = p.x[1];
  d.xmax = p.x[n];
  d.ninterp = 10;
  d.interpx = TarrayD(11);
  for (int j = 1; j <= 10; ++j)
    d.interpx[j] = p.x[1] + j * (p.x[n] - p.x[1]) / 11;
  secondrandomseed(1);
  for (auto _ : state) {
    Tgasdev g;
    Tsplinelimits out;
    benchmark::DoNotOptimize(splinebootstrap(d, g, [](double& f) { return f = 1, true; }, {}, out));
  }
}
BENCHMARK(BM_splinebootstrap)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
