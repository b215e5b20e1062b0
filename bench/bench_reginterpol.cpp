// Regular interpolation of 10^5 unevenly spaced points onto 10^5 evenly spaced ones, "Linear" and
// "Antialiasing" (50 filter taps per point). The points are those of bench/reginterpol_approx.R, which
// times R's approx(x, y, xout) on the same series for comparison:
//   Rscript bench/reginterpol_approx.R
#include <benchmark/benchmark.h>

#include <cmath>

#include "sheet/regularinterpolation.h"

using namespace lumo;

namespace {

constexpr int points = 100000;

struct Tinput {
  TarrayDD arr;
  TarrayD xvals, index;
  double meandt = 0;
  Tinput() : arr(points + 1, 3, 0.0), xvals(points + 1, 0.0), index(points + 1, 0.0) {
    for (int k = 1; k <= points; k++) {
      xvals[k] = arr[k][1] = k + 0.5 * std::sin(double(k));
      arr[k][2] = std::sin(k / 100.0) + std::cos(k / 7.0);
      index[k] = k;
    }
    meandt = (xvals[points] - xvals[1]) / (points - 1);
  }
};

void resample(benchmark::State& state, Tinterpolation method) {
  const Tinput in;
  TarrayDD out;
  for (auto _ : state) {
    resampleseries(in.arr, in.xvals, in.index, points, 2, points, in.meandt, in.meandt, method, out);
    benchmark::DoNotOptimize(out[points][2]);
  }
}

void BM_reginterpollinear(benchmark::State& state) { resample(state, Tinterpolation::linear); }
void BM_reginterpolantialiasing(benchmark::State& state) { resample(state, Tinterpolation::antialiasing); }

BENCHMARK(BM_reginterpollinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reginterpolantialiasing)->Unit(benchmark::kMillisecond);

}  // namespace
