// What every redraw of a stratigraphic chart panel costs before it draws: its levels put in order
// (10^5 rows, a tenth of them without a level) and 100 data columns paired with them.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/stratigraphy/stratchartlayout.h"

using namespace lumo;

namespace {

// Levels in no order: the fractional parts of i times the golden ratio, every tenth row missing.
Tcolumn levelcolumn(int n) {
  Tcolumn c;
  c.nall = n;
  c.vec.setlength(n + 1, 0.0);
  for (int i = 1; i <= n; ++i)
    c.vec[i] = i % 10 == 0 ? missingvalue : std::fmod(i * 0.6180339887498949, 1.0) * 1000;
  return c;
}

void BM_sortandpair_1e5x100(benchmark::State& state) {
  const int n = 100000, columns = 100;
  const Tcolumn levels = levelcolumn(n);
  Tcolumn data;
  data.nall = n;
  data.vec.setlength(n + 1, 0.0);
  for (int i = 1; i <= n; ++i)
    data.vec[i] = i;
  for (auto _ : state) {
    const Tpanellevels sorted = sortlevels(levels);
    for (int c = 0; c < columns; ++c)
      benchmark::DoNotOptimize(pairvalues(data, sorted));
  }
}

}  // namespace

BENCHMARK(BM_sortandpair_1e5x100)->Unit(benchmark::kMillisecond);
