// The whole WA-PLS computation of the window: the fit on all modern samples and one leave-one-out fit
// per sample, 5 components, 500 modern samples x 100 taxa with unimodal responses along a gradient.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/calibration/waPLSUnit.h"
#include "guibench.h"

using namespace lumo;

namespace {

TarrayDD gradientdata(int n, int ntax, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> position(0, 30);
  std::poisson_distribution<int> noise(2);
  TarrayDD a(n + 1, ntax + 2);
  TarrayD optimum(ntax + 1);
  for (int k = 1; k <= ntax; ++k)
    optimum[k] = position(gen);
  for (int i = 1; i <= n; ++i) {
    const double e = position(gen);
    a[i][1] = e;
    for (int k = 1; k <= ntax; ++k)
      a[i][k + 1] = std::round(50 * std::exp(-(e - optimum[k]) * (e - optimum[k]) / 18)) + noise(gen);
  }
  return a;
}

void BM_waplscompute(benchmark::State& state) {
  const int n = 500, ntax = 100, ncomp = 5;
  const TarrayDD a = gradientdata(n, ntax, 1);
  for (auto _ : state) {
    Twaplsfit fit, scratch;
    computepls(a, n, 0, ntax, 0, ncomp, fit);
    double s = 0;
    for (int i = 1; i <= n; ++i)
      s += computepls(a, n, 0, ntax, i, ncomp, scratch);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_waplscompute)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
