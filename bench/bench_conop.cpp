// The constrained optimization on 150 taxa in 40 sections, their ranges shifted and stretched from
// section to section so that the sections partly contradict each other and about one event in ten
// is missing from a section: one scoring of the start sequence (every trial of the search scores
// one sequence), and a whole search of 300 cooling steps of 20 trials.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "numlib/conop.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

TarrayDD sections(int nsct, int nspc) {
  TarrayDD data(nsct + 1, 2 * nspc + 1);
  std::uint32_t seed = 4711;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  for (int s = 1; s <= nsct; ++s)
    for (int t = 1; t <= nspc; ++t) {
      const double fad = 1 + t + 40 * next();
      const double lad = fad + 1 + 30 * next();
      // Every taxon keeps both events in the first section, so each is observed somewhere.
      data[s][2 * t - 1] = s > 1 && next() < 0.1 ? 0 : static_cast<int>(fad);
      data[s][2 * t] = s > 1 && next() < 0.1 ? 0 : static_cast<int>(lad);
    }
  return data;
}

Tconop tables(int nsct, int nspc) {
  Tconop c;
  c.allocate(nsct, nspc);
  c.build(sections(nsct, nspc));
  return c;
}

void BM_conopscore150x40(benchmark::State& state) {
  Tconop c = tables(40, 150);
  secondrandomseed(3);
  TarrayI start;
  c.START(1, start);
  for (auto _ : state)
    benchmark::DoNotOptimize(c.FNABR(start));
}

void BM_conopsearch150x40(benchmark::State& state) {
  Tconop c = tables(40, 150);
  for (auto _ : state) {
    secondrandomseed(3);
    TarrayI h, best;
    c.START(1, h);
    double pen = 0, T = 400;
    TarrayD th, ph;
    c.ANNEAL(h, 300, 20, pen, best, 0.95, T, th, ph);
    benchmark::DoNotOptimize(pen);
  }
}

}  // namespace

BENCHMARK(BM_conopscore150x40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_conopsearch150x40)->Unit(benchmark::kMillisecond);
