// One REDFIT computation on 2,000 unevenly spaced points, Oversample 4, two segments, with the 1000
// Monte Carlo simulations, each of which transforms its series through the stored tables.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "analyses/timeseries/redfitUnit.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// Times 1..n jittered by up to a quarter step, values an AR(1) series with persistence 3 and a
// weak cycle, centred.
void redseries(Tredfit& r, int n) {
  r.np = n;
  r.t = TarrayD(n + 1);
  r.x = TarrayD(n + 1);
  for (int i = 1; i <= n; ++i)
    r.t[i] = i + 0.25 * std::sin(1.7 * i);
  secondrandomseed(12345u);
  r.makear1(r.t, n, 3.0, r.x);
  double s = 0;
  for (int i = 1; i <= n; ++i) {
    r.x[i] += 0.5 * std::sin(0.37 * r.t[i]);
    s += r.x[i];
  }
  for (int i = 1; i <= n; ++i)
    r.x[i] -= s / n;
}

void BM_redfit2000(benchmark::State& state) {
  Tredfit r;
  redseries(r, 2000);
  Tredfitoptions options;
  options.ofac = 4;
  options.n50 = 2;
  options.mctest = true;
  for (auto _ : state) {
    const bool ok = r.compute(options);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(r.ci95.data());
  }
  // Both trigonometric tables together.
  state.counters["tableMB"] = 2 * 8 * Tredfit::tablevalues(r.np, options) / 1e6;
  state.counters["frequencies"] = r.nout;
}
BENCHMARK(BM_redfit2000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
