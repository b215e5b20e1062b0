// The superposition matrix of the taxa without marker beds: every ordered pair of 1000 taxa
// compared in each of 60 sections of 50 local maximal horizons (3000 in all).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "analyses/stratigraphy/unitaryUnit.h"
#include "guibench.h"

using namespace lumo;

namespace {

void matrixfast(benchmark::State& state) {
  const int N = 1000, sections = 60, horizons = 50;
  TunitaryForm window(nullptr);
  window.arr = std::make_unique<Tmyarray>();
  for (int t = 1; t <= N; ++t)
    window.arr->colnames << QStringLiteral("t%1").arg(t);
  window.arr->numcolumns = N;
  window.BGB = std::make_unique<Tlevellist>();
  // Each taxon ranges through a stretch of each section, its ends drawn from a fixed generator.
  std::uint32_t h = 20261216;
  auto next = [&h](int n) {
    h = h * 1664525u + 1013904223u;
    return static_cast<int>((h >> 8) % static_cast<std::uint32_t>(n));
  };
  std::vector<std::pair<int, int>> range(static_cast<std::size_t>(N) + 1);
  for (int s = 1; s <= sections; ++s) {
    for (int t = 1; t <= N; ++t) {
      const int a = next(horizons), b = next(horizons);
      range[static_cast<std::size_t>(t)] =
          next(3) == 0 ? std::pair{-1, -1} : std::pair{std::min(a, b), std::max(a, b)};
    }
    for (int l = 0; l < horizons; ++l) {
      levelP level = newlevel(*window.BGB, s, l + 1, 0);
      level->orglevel = static_cast<std::int32_t>(window.BGB->size()) - 1;
      for (int t = 1; t <= N; ++t)
        if (range[static_cast<std::size_t>(t)].first <= l && l <= range[static_cast<std::size_t>(t)].second)
          includeset16(level->taxa, t);
    }
  }
  window.numsections = sections;
  for (auto _ : state) {
    window.makematrix_A_fast(N);
    benchmark::DoNotOptimize(window.BGD.data());
  }
}

}  // namespace

BENCHMARK(matrixfast)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
