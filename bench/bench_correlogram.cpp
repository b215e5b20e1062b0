// The Mantel correlogram of 2,000 rows x 5 columns under the Euclidean index: the similarity
// matrix, the mean similarity by lag, its spectrum and the smoothed scalogram, each timed alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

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

}  // namespace
