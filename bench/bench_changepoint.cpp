#include <benchmark/benchmark.h>

#include <cmath>

#include "numlib/changepoint.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// A million iterations of the sampler on 1000 positions of 3 variables that step twice.
void BM_changepoint1000x3(benchmark::State& state) {
  const int R = 1000, C = 3;
  TarrayDD arr(R + 1, C + 1);
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= C; ++j)
      arr[i][j] = (i > 300 ? 2.0 * j : 0) + (i > 700 ? -1.5 : 0) + std::sin(0.37 * i * j + 1.1 * j);
  for (auto _ : state) {
    secondrandomseed(5);
    Tchangepoints r;
    computechangepoint(arr, R, C, 10, 1000000, r);
    benchmark::DoNotOptimize(r.avchp);
  }
}

}  // namespace

BENCHMARK(BM_changepoint1000x3)->Unit(benchmark::kMillisecond)->Iterations(1);
