// The generalized linear model at 10^5 rows: a Poisson response under the log link, the fit with its
// standard errors and the intercept-only fit of the slope test, beside R's glm on data drawn the
// same way (bench/glm_timing.R).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/linear/glimfit.h"

using namespace lumo;

namespace {

Tglimdata poissondata(int n) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> unif(0, 10);
  Tglimdata d;
  d.N = n;
  d.x = TarrayD(n + 1);
  d.y = TarrayD(n + 1);
  for (int i = 1; i <= n; ++i) {
    d.x[i] = unif(gen);
    d.y[i] = std::poisson_distribution<int>(std::exp(0.2 * d.x[i] - 0.5))(gen);
  }
  return d;
}

void BM_glmpoisson(benchmark::State& state) {
  const Tglimdata d = poissondata(static_cast<int>(state.range(0)));
  Tglimfamily f;
  f.distrib = glimdistrib::poisson;
  f.link = glimlink::log;
  for (auto _ : state) {
    Tglimresult r;
    std::string message;
    benchmark::DoNotOptimize(glimfit(f, d, r, message));
    benchmark::DoNotOptimize(r.G);
  }
}

}  // namespace

BENCHMARK(BM_glmpoisson)->Arg(100000)->Unit(benchmark::kMillisecond);
