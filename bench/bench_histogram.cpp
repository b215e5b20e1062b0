// The distribution builders on a million values: the histogram's kernel curve sums a Gaussian over
// every value at each of its 201 vertices, and the box plot sorts the sample. The kernel sums alone,
// as the violins of ten samples of 10^5 values (200 points each) and the histogram's curve take them.
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <random>
#include <vector>

#include "graph/grboxplot.h"
#include "graph/grhistogram.h"
#include "guibench.h"

using namespace lumo;

namespace {

TarrayD normalsample(std::ptrdiff_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> z(10, 2);
  TarrayD v(n + 1);
  for (std::ptrdiff_t i = 1; i <= n; ++i)
    v[i] = z(rng);
  return v;
}

void BM_addhistogram(benchmark::State& state) {
  const TarrayD v = normalsample(state.range(0), 1);
  QImage bitmap(400, 300, QImage::Format_ARGB32_Premultiplied);
  grcontextP grc = newgraph(bitmap, nullptr, nullptr);
  const std::int32_t bins = histogrambins(v);
  for (auto _ : state) {
    cleargraph(grc);
    double start = missingvalue, end = missingvalue;
    addhistogram(grc, v, 0, 1, 0, bins, start, end, true, true, false, true, false);
  }
  freegraph(grc);
}

void BM_addboxplot(benchmark::State& state) {
  const TarrayD sample = normalsample(state.range(0), 2);
  TarrayBool flags(sample.length());
  QImage bitmap(400, 300, QImage::Format_ARGB32_Premultiplied);
  grcontextP grc = newgraph(bitmap, nullptr, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    TarrayD v = sample;  // the builder sorts its vector: give it the unsorted one each time
    cleargraph(grc);
    state.ResumeTiming();
    addboxplot(grc, v, 1, 1, 1, true, true, false, 0xFFFFFFFF, flags);
  }
  freegraph(grc);
}

// The density sums at points evenly spaced over the range of each sample.
void kernelsums(benchmark::State& state, int samples, std::ptrdiff_t n, int points) {
  std::vector<TarrayD> v;
  for (int s = 0; s < samples; ++s)
    v.push_back(normalsample(n, 10 + s));
  for (auto _ : state) {
    std::vector<double> d(points);
    for (const TarrayD& x : v) {
      const double h = kernelbandwidth(x);
      const auto [lo, hi] = std::minmax_element(x.begin() + 1, x.end());
      gaussiankernelsums(x, h, *lo, (*hi - *lo) / (points - 1), points, d.data());
      benchmark::DoNotOptimize(d.data());
    }
  }
}

void BM_violindensity(benchmark::State& state) { kernelsums(state, 10, 100000, 200); }
void BM_kernelcurvedensity(benchmark::State& state) { kernelsums(state, 1, 1000000, 201); }

}  // namespace

BENCHMARK(BM_violindensity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kernelcurvedensity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_addhistogram)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_addboxplot)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
