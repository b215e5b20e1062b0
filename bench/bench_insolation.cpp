// The month output of the insolation window over 1 myr at a step of 10 years: 100,001 Romberg means,
// each over 30 degrees of mean longitude, from the orbital elements interpolated between the records.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "analyses/timeseries/insolationUnit.h"

using namespace lumo;

namespace {

QString orbitalfile() {
  const std::string here = __FILE__;
  return QString::fromStdString(here.substr(0, here.rfind('/'))) + "/../tests/data/la2004-past-3200kyr.asc";
}

void BM_insolationmonths(benchmark::State& state) {
  Tinsolation s;
  if (!s.TRANSBIN(-2, -1, orbitalfile(), 4, 5, s.ddate_pas)) {
    state.SkipWithError("orbital file not read");
    return;
  }
  s.ddate_itdebut = static_cast<int>(s.bin(1, 1, 1) * 1000 / s.ddate_pas);
  std::vector<double> t, W;
  for (auto _ : state) {
    s.telor_firstcall = true;
    s.series(Tinsolation::month, -2e6, 10, 100001, 65 * 3.141592653589793 / 180, 7, t, W);
    benchmark::DoNotOptimize(W.back());
  }
}
BENCHMARK(BM_insolationmonths)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
