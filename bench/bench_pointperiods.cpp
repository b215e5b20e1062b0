// One point events spectrum of 2,000 and of 10,000 events: 500 trial periods for the data and for
// each of 1000 simulated series, 1e9 and 5e9 sine and cosine pairs, with the gamma shape 1 and the wrapping
// correction on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "analyses/timeseries/pointperiodsUnit.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {


void BM_pointspectrum(benchmark::State& state) {
  const auto events = static_cast<std::int32_t>(state.range(0));
  // Ascending times with uneven gaps and a weak period of 7.
  TarrayD vec(events + 1);
  double t = 0;
  for (std::int32_t i = 1; i <= events; ++i) {
    t += 0.5 + 0.4 * std::sin(6.283185307179586 * t / 7) + 0.1 * ((i * 7919) % 97) / 97.0;
    vec[i] = t;
  }
  setrandomseed(-2);
  for (auto _ : state) {
    Tpointspectrum run;
    TpointspectrumForm::compute2(vec, events, 1, true, run, [](std::int32_t) {});
    benchmark::DoNotOptimize(run.sigvec[1]);
  }
}
BENCHMARK(BM_pointspectrum)->Arg(2000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
