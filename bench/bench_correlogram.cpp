// The Mantel correlogram of 2,000 rows x 5 columns under the Euclidean index: the similarity
// matrix, the mean similarity by lag, its spectrum and the smoothed scalogram, each timed alone.
// Autocorrelation and cross correlation of series of 10^5 values at every lag up to half the
// length, by FFT (bench/lagcorrelation.py times numpy on the same series).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "analyses/timeseries/autocorrUnit.h"
#include "analyses/timeseries/crosscorrUnit.h"
#include "analyses/timeseries/mantelcorrUnit.h"
#include "numlib/distances.h"

using namespace lumo;

namespace {

constexpr std::int32_t rows = 2000, cols = 5;

TarrayDD series() {
  TarrayDD data(rows + 1, cols + 1);
  for (std::int32_t i = 1; i <= rows; ++i)
    for (std::int32_t j = 1; j <= cols; ++j)
      data[i][j] = std::sin(0.013 * i * j) + 0.1 * ((i * 7919 + j * 104729) % 97) / 97.0;
  return data;
}

TarrayDD similarities() {
  TarrayDD c;
  std::int32_t err = 0;
  euclideansim(series(), c, rows, cols, err);
  return c;
}

void BM_mantelsimilarity(benchmark::State& state) {
  const TarrayDD data = series();
  for (auto _ : state) {
    TarrayDD c;
    std::int32_t err = 0;
    euclideansim(data, c, rows, cols, err);
    benchmark::DoNotOptimize(c[1][1]);
  }
}
BENCHMARK(BM_mantelsimilarity)->Unit(benchmark::kMillisecond);

void BM_mantelcorrelogramandspectrum(benchmark::State& state) {
  const TarrayDD c = similarities();
  for (auto _ : state) {
    const TarrayD r = TmantelcorrForm::correlogram(c, rows);
    const TarrayD s = TmantelcorrForm::spectrum(r);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_mantelcorrelogramandspectrum)->Unit(benchmark::kMillisecond);

void BM_mantelscalogram(benchmark::State& state) {
  const TarrayDD c = similarities();
  for (auto _ : state) {
    const TarrayDD w2 = TmantelcorrForm::scalogram(c, rows);
    benchmark::DoNotOptimize(w2[1][1]);
  }
}
BENCHMARK(BM_mantelscalogram)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr std::int32_t serieslength = 100000;

// The same series as bench/lagcorrelation.py: a slow wave, a fast one and every 50th value missing.
TarrayD longseries(double phase) {
  TarrayD y(serieslength + 1);
  for (std::int32_t m = 1; m <= serieslength; ++m)
    y[m] = m % 50 == 0 ? missingvalue : std::sin(0.001 * m + phase) + 0.5 * std::sin(0.37 * m * (1 + phase));
  return y;
}

void BM_autocorrelation(benchmark::State& state) {
  const TarrayD y = longseries(0);
  TarrayD r(serieslength / 2 + 1);
  for (auto _ : state) {
    TautocorrForm::autocorr(y, serieslength, r, serieslength / 2);
    benchmark::DoNotOptimize(r.data());
  }
}
BENCHMARK(BM_autocorrelation)->Unit(benchmark::kMillisecond);

void BM_crosscorrelation(benchmark::State& state) {
  const TarrayD y1 = longseries(0), y2 = longseries(0.3);
  const std::int32_t rn = serieslength / 2;
  TarrayD r(2 * rn + 2), p(2 * rn + 2);
  for (auto _ : state) {
    TcrosscorrForm::crosscorr(y1, y2, serieslength, serieslength, r, rn, p);
    benchmark::DoNotOptimize(r.data());
  }
}
BENCHMARK(BM_crosscorrelation)->Unit(benchmark::kMillisecond);

}  // namespace
