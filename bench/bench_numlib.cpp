// The shared generator's locked draw sits in every permutation and Monte Carlo loop, and the heap
// sort in most analyses: their cost alone and under contention.
#include <benchmark/benchmark.h>

#include "numlib/descriptivestats.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

const int draws = 1000000;

// 10^6 normal deviates per iteration, by one thread or shared out among the benchmark's threads.
void normaldraws(benchmark::State& state) {
  if (state.thread_index() == 0) setrandomseed(-2);
  const int mine = draws / state.threads();
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < mine; ++i)
      sum += normalrandom();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * mine);
}
BENCHMARK(normaldraws)->Threads(1)->Threads(4)->UseRealTime()->Unit(benchmark::kMillisecond);

void sortrandom(benchmark::State& state) {
  setrandomseed(-2);
  TarrayD source(draws + 1);
  for (int i = 1; i <= draws; ++i)
    source[i] = uniformrandom();
  for (auto _ : state) {
    state.PauseTiming();
    TarrayD v(source);
    state.ResumeTiming();
    sortvector(draws, v);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * draws);
}
BENCHMARK(sortrandom)->Unit(benchmark::kMillisecond);

}  // namespace
