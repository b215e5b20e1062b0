// The interpreter's loop speed: one million turns of an array read and an addition, the loop R and
// python run side by side in the closing note.
#include <benchmark/benchmark.h>

#include "scripting/scriptengine.h"

namespace {

void BM_ScriptLoop(benchmark::State& state) {
  lumo::script::engine e;
  e.setsource(
      "var a: array[1..100] of Double;\n"
      "for i := 1 to 100 do a[i] := i / 7;\n"
      "s := 0;\n"
      "for i := 1 to 1000000 do s := s + a[i mod 100 + 1]");
  e.compile();
  for (auto _ : state) benchmark::DoNotOptimize(e.execute());
}
BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMillisecond);

}  // namespace
