#include <benchmark/benchmark.h>

#include <random>

#include "numlib/mixturefit.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// 100,000 values drawn from eight normal groups (means 0, 5, .., 35, unit spread, equal weights),
// continuous so that nearly every value is a distinct value: the whole fit of eight normal groups
// from its ten random starts, as the mixture window runs it.
void BM_mixture8normal(benchmark::State& state) {
  const int n = 100000;
  std::mt19937 gen(11);
  std::normal_distribution<double> z(0, 1);
  TarrayD values(n + 1);
  for (int i = 1; i <= n; ++i)
    values[i] = 5.0 * (i % 8) + z(gen);
  Tmixturefit fit;
  for (auto _ : state) {
    state.PauseTiming();
    TarrayD vec = values;
    secondrandomseed(3);
    state.ResumeTiming();
    mixturefit(Tmixturemodel::normal, 8, vec, n, fit);
    benchmark::DoNotOptimize(fit.logl);
  }
}

}  // namespace

BENCHMARK(BM_mixture8normal)->Unit(benchmark::kSecond)->Iterations(1);
