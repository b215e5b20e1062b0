#include <benchmark/benchmark.h>

#include <cstdint>

#include "analyses/stratigraphy/rankingcore.h"

using namespace lumo;

namespace {

// 1000 events in 200 wells, each event at its own depth give or take a few places, about one in
// ten absent: the pair frequencies, the presorting and the scaling as "Compute" runs them.
TarrayDD wells(int M, int N) {
  TarrayDD events(M + 1, N + 1);
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  for (int w = 1; w <= M; ++w)
    for (int e = 1; e <= N; ++e)
      events[w][e] = next() < 0.1 ? 0 : e + 6 * (next() - 0.5) + 10;
  return events;
}

void BM_rankingscaling1000x200(benchmark::State& state) {
  const int M = 200, N = 1000;
  const TarrayDD events = wells(M, N);
  for (auto _ : state) {
    TarrayDD s, s2;
    TarrayD Ai, rank;
    compute_s(events, N, 1, s);
    presort(s, N, Ai, rank, s2);
    compute_s_again(events, N, 1, rank, s);
    Tscaling scaling;
    benchmark::DoNotOptimize(scalesequence(s, N, rank, scaling));
  }
}

}  // namespace

BENCHMARK(BM_rankingscaling1000x200)->Unit(benchmark::kMillisecond);
