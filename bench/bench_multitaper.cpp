// The spectral routines as the short-time Fourier transform uses them: tapers once per window
// length, then one adaptive spectrum per window; the plain complex transform; and the multitaper
// window's whole estimate.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/timeseries/multitaper2Unit.h"
#include "analyses/timeseries/stftUnit.h"
#include "numlib/fft.h"
#include "numlib/multitaper.h"

using namespace lumo;

namespace {

TarrayD testseries(int n) {
  TarrayD x(n);
  for (int t = 0; t < n; ++t)
    x[t] = std::sin(0.37 * t) + 0.5 * std::cos(1.9 * t + 0.2) + 0.01 * (t % 7);
  return x;
}

void BM_dpsstapers(benchmark::State& state) {
  for (auto _ : state) {
    TarrayD lambda(6), tapers(5 * 1024), sums(5);
    benchmark::DoNotOptimize(dpsstapers(1024, 5, lambda, 3.0, tapers, sums));
  }
}
BENCHMARK(BM_dpsstapers)->Unit(benchmark::kMillisecond);

// The largest window: 1024 points, K = 5, nw = 3, padded to 4096, adaptive weighting.
void BM_multitaperspectrum(benchmark::State& state) {
  const int n = 1024, K = 5, nfft = 4096, nf = nfft / 2 + 1;
  TarrayD lambda(K + 1), tapers(K * n), sums(K);
  dpsstapers(n, K, lambda, 3.0, tapers, sums);
  const TarrayD x = testseries(n);
  TarrayD spectrum(nf + 1), dof(nf + 1), F(nf + 1);
  for (auto _ : state) {
    multitaperspectrum(x, n, 2, K, 3.0, 1, 1.0, spectrum, dof, F, lambda, tapers, sums, nfft, 0);
    benchmark::DoNotOptimize(spectrum.data());
  }
}
BENCHMARK(BM_multitaperspectrum)->Unit(benchmark::kMicrosecond);

void BM_fft65536(benchmark::State& state) {
  const int nn = 65536;
  TarrayD data(2 * nn);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 2 * nn; ++i)
      data[i] = std::sin(0.001 * i);
    state.ResumeTiming();
    fft(data, nn, true);
    benchmark::DoNotOptimize(data.data());
  }
}
BENCHMARK(BM_fft65536)->Unit(benchmark::kMicrosecond);

// The spectrogram of 20,000 values with window 1024 and the "Hanning" taper: one padded transform of
// 4096 points per sample position. Side by side with
// scipy.signal.spectrogram(x, window=hann(1024, sym=True), nperseg=1024, noverlap=1023, nfft=4096,
// detrend=False) on the same series.
void BM_stfthanning(benchmark::State& state) {
  const int n = 20000;
  const TarrayD x = testseries(n + 1);
  TarrayDD powers;
  for (auto _ : state) {
    TstftForm::spectrogram(x, n, 1024, 2, powers, [](double, double) {});
    benchmark::DoNotOptimize(powers[n][0]);
  }
}
BENCHMARK(BM_stfthanning)->Unit(benchmark::kMillisecond)->Iterations(1);

// The multitaper window's estimate at its largest series for 3 tapers: 16,384 values, 8,192
// frequencies, a running median over 1,639 of them at each, the AR(1) fit on 999 coefficients.
void BM_multitaperestimate(benchmark::State& state) {
  const int n = 16384;
  const TarrayD x = testseries(n + 1);
  TarrayD a(50001);
  for (int i = 1; i <= n; ++i)
    a[i] = x[i];
  Tmultitaperestimate estimate;
  for (auto _ : state) {
    estimate.sizearrays();
    estimate.estimatespectrum(a, 3, 2.0, 1.0, n, 0.0, 0.5, 0.1, 1, 3);
    benchmark::DoNotOptimize(estimate.specback0[1]);
  }
}
BENCHMARK(BM_multitaperestimate)->Unit(benchmark::kMillisecond);

}  // namespace
