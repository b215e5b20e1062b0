// The wavelet windows' computations: the continuous transform of 16,384 evenly spaced values on
// its 192 scales (Morlet, 6) with the red-noise levels, and the weighted wavelet Z scan of 2,000
// unevenly spaced points (401 time shifts x 1001 frequencies). The evenly spaced series is the one
// bench/wavelet_cwt.py forms for scipy's side.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/timeseries/waveletUnequalUnit.h"
#include "analyses/timeseries/waveletUnit.h"
#include "guibench.h"

using namespace lumo;

namespace {

// Two sines of periods 32 and 300 and a deterministic jitter standing in for noise.
double signal(int i) {
  return std::sin(2 * M_PI * i / 32.0) + 0.5 * std::sin(2 * M_PI * i / 300.0) + std::fmod(i * 0.6180339887, 1.0) - 0.5;
}

void BM_wavelettransform(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  TarrayD y(n + 1);
  for (int i = 1; i <= n; ++i)
    y[i] = signal(i - 1);
  const std::int32_t J = TwaveletForm::scalecount(n), npad = TwaveletForm::paddedlength(n);
  for (auto _ : state) {
    TarrayDD wavere(n + 1, J + 1), waveim(n + 1, J + 1);
    TarrayD s(J + 1), period(J + 1), cone(n + 1), dof(J + 1), theor(J + 1), level(J + 1);
    TwaveletForm::WAVELET(n, y, 1, 0, 6, 2, 0.0625, J, npad, wavere, waveim, s, period, cone);
    double ymean = 0, variance = 0, Cdelta = 0, psi0 = 0;
    std::int32_t ierr = 0;
    TwaveletForm::WAVE_SIGNIF(0, n, y, 1, 0, 6, 0.0625, J, s, period, 0.5, 0.05, dof, theor, level, ymean, variance,
                              Cdelta, psi0, ierr);
    benchmark::DoNotOptimize(wavere[n][J]);
  }
  state.counters["scales"] = J;
}

void BM_weightedwaveletscan(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  TarrayD t(n + 1), x(n + 1);
  double at = 0;
  for (int i = 1; i <= n; ++i) {
    at += 0.5 + std::fmod(i * 0.7548776662, 1.0);  // gaps between 0.5 and 1.5
    t[i] = at;
    x[i] = std::sin(2 * M_PI * at / 40.0) + std::fmod(i * 0.5698402910, 1.0) - 0.5;
  }
  double step = 0;
  const TarrayD tau = TwaveletUnequalForm::maketau(t, n, step);
  const TarrayD freq = TwaveletUnequalForm::makefreq(t, n);
  const auto ntau = static_cast<std::int32_t>(tau.length()) - 1, nfreq = static_cast<std::int32_t>(freq.length()) - 1;
  for (auto _ : state) {
    TarrayDD all;
    TwaveletUnequalForm::wwt(t, x, n, tau, ntau, freq, nfreq, 1.0 / 72, all, {});
    benchmark::DoNotOptimize(all);
  }
  state.counters["shifts"] = ntau;
  state.counters["frequencies"] = nfreq;
}

}  // namespace

BENCHMARK(BM_wavelettransform)->Arg(16384)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_weightedwaveletscan)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
