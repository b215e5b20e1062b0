// The robust line fit on the data of a typical outlier-ridden sample: the regression bootstrap
// refits it 1999 times per pair, so this is what a user waits for.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "numlib/fastlts.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// y = 2x + 1 + noise with 20 % of the rows shifted by +30.
void makedata(int n, TarrayD& x, TarrayD& y) {
  secondrandomseed(12345);
  x.setlength(n + 1);
  y.setlength(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = 10 * secondrandom();
    double noise = 0;
    for (int k = 0; k < 12; ++k)
      noise += secondrandom();
    y[i] = 2 * x[i] + 1 + (noise - 6) + (i % 5 == 0 ? 30 : 0);
  }
}

void fastltsfit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y;
  makedata(n, x, y);
  secondrandomseed(1);
  for (auto _ : state) {
    double slope = 0, interc = 0;
    bool ltserr = false;
    fastlts(x, y, n, slope, interc, ltserr, false, true);
    benchmark::DoNotOptimize(slope);
  }
}
BENCHMARK(fastltsfit)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

// One bootstrap refit: the fit of a resample drawn with replacement, whose repeated rows tie in
// every residual vector.
void fastltsresampled(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y, bx(n + 1), by(n + 1);
  makedata(n, x, y);
  secondrandomseed(1);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 1; i <= n; ++i) {
      const int r = 1 + std::min(n - 1, static_cast<int>(secondrandom() * n));
      bx[i] = x[r];
      by[i] = y[r];
    }
    state.ResumeTiming();
    double slope = 0, interc = 0;
    bool ltserr = false;
    fastlts(bx, by, n, slope, interc, ltserr, false, true);
    benchmark::DoNotOptimize(slope);
  }
}
BENCHMARK(fastltsresampled)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
