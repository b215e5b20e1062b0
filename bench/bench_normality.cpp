// The normality window's default on a realistic column: n = 1000 values and 9999 Monte Carlo
// samples per test, about 10^7 normal draws (and for two of the tests 9999 sorts) each.
#include <benchmark/benchmark.h>

#include <cmath>

#include "numlib/lumolibUnit.h"

using namespace lumo;

namespace {

constexpr std::int32_t n = 1000;
constexpr std::int32_t samples = 9999;

TarrayD skewedcolumn() {
  setrandomseed(-2);
  resetnormalcache(0);
  TarrayD x(n + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    x[i] = std::exp(0.3 * normalrandom());
  return x;
}

template <void (*test)(TarrayD&, std::int32_t, std::int32_t, double&, double&, double&)>
void runtest(benchmark::State& state) {
  const TarrayD column = skewedcolumn();
  double stat = 0, p = 0, pmc = 0;
  for (auto _ : state) {
    TarrayD x = column;
    test(x, n, samples, stat, p, pmc);
    benchmark::DoNotOptimize(pmc);
  }
}

void jarquebera(TarrayD& x, std::int32_t n, std::int32_t N, double& s, double& p, double& pmc) {
  jarqueberatest(x, n, N, s, p, pmc);
}
void andersondarling(TarrayD& x, std::int32_t n, std::int32_t N, double& s, double& p, double& pmc) {
  andersondarlingtest(x, n, N, s, p, pmc);
}
void lilliefors(TarrayD& x, std::int32_t n, std::int32_t N, double& s, double& p, double& pmc) {
  lillieforstest(x, n, N, s, p, pmc);
}

// The window's whole run on one column of n values at real sizes: the three tests of 9999
// simulated samples each. R: shapiro.test (n <= 5000 only), nortest::ad.test, nortest::lillie.test
// and tseries::jarque.bera.test, which simulate nothing.
void BM_normalitywindow(benchmark::State& state) {
  const auto size = static_cast<std::int32_t>(state.range(0));
  setrandomseed(-2);
  resetnormalcache(0);
  TarrayD column(size + 1);
  for (std::int32_t i = 1; i <= size; ++i)
    column[i] = std::exp(0.3 * normalrandom());
  double stat = 0, p = 0, pmc = 0;
  for (auto _ : state) {
    TarrayD x = column;
    jarqueberatest(x, size, samples, stat, p, pmc);
    andersondarlingtest(x, size, samples, stat, p, pmc);
    lillieforstest(x, size, samples, stat, p, pmc);
    benchmark::DoNotOptimize(pmc);
  }
}

}  // namespace

BENCHMARK(BM_normalitywindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(runtest<jarquebera>)
    ->Name("jarqueberatest/n1000/N9999")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(runtest<andersondarling>)
    ->Name("andersondarlingtest/n1000/N9999")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(runtest<lilliefors>)
    ->Name("lillieforstest/n1000/N9999")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
