// Calibration at real sizes: 1000 IntCal20 dates of 20,000 +/- 100 14C BP, each a window of about
// 1800 calendar years. The R side: Rscript bench/radiocarbon_calibrate.R --bench 1000 (approx and
// dnorm over the same windows).
#include <benchmark/benchmark.h>

#include "numlib/radiocarbon.h"

using namespace lumo;
using namespace lumo::radiocarbon;

namespace {

void BM_calibrate1000(benchmark::State& state) {
  const Tcurve curve = intcal20curve();
  for (auto _ : state)
    for (int k = 0; k < 1000; ++k)
      benchmark::DoNotOptimize(calibrate(curve, 20000, 100, 0, 0, Tcalformat::bp1950));
}

}  // namespace

BENCHMARK(BM_calibrate1000)->Unit(benchmark::kMillisecond);
