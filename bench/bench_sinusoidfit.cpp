#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "numlib/sinusoidfit.h"

using namespace lumo;

namespace {

constexpr double twopi = 2 * std::numbers::pi;

// One period search of the "Sum-of-sinusoids" window: partial 8 of eight free partials searched
// over 1000 coarse and 1000 fine periods, the other seven fixed, on n points of a sum of three
// sinusoids with a deterministic scatter. Each fit solves an n x 17 least-squares problem.
void BM_sinusoidsearch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x(n + 1), y(n + 1), t(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = i;
    y[i] = 10 + 3 * std::cos(twopi * i / 365.25) + std::sin(twopi * i / 29.5) + 0.5 * std::cos(twopi * i / 7) +
           0.2 * std::sin(1.7 * i * i);
  }
  const double minx = 1, maxx = n;
  for (int i = 1; i <= n; ++i)
    t[i] = sinusoidabscissa(x[i], minx, maxx);
  Tperiods pers{};
  const double fixed[] = {365.25, 29.5, 7, 182.6, 91.3, 14, 3.5};
  for (int k = 1; k <= 7; ++k)
    pers[k] = fixed[k - 1];
  pers[8] = (maxx - minx) / 8;
  Tsinusoidfitter fitter(t, y, n, minx, maxx, Tsinusoidphase::free);
  for (auto _ : state) {
    bool failed = false;
    const double P = sinusoidsearch(fitter, pers, 8, 8, n, minx, maxx, {}, failed);
    benchmark::DoNotOptimize(P);
  }
}
BENCHMARK(BM_sinusoidsearch)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
