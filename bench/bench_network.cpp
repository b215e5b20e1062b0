// The network plot's force-directed recompute at 1,000 rows with every second pair of rows joined:
// the similarities in percent, the edge counts and the 200 iterations of the layout (the similarity
// routine itself is measured in bench_similarity).
#include <benchmark/benchmark.h>

#include "numlib/networklayout.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

void BM_networkforcedirected(benchmark::State& state) {
  const int M = static_cast<int>(state.range(0));
  // Pairs of an odd sum of row numbers are alike, the others not: half of all pairs are edges.
  TarrayDD s(M + 1, M + 1);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j)
      s[i][j] = i == j || (i + j) % 2 == 1 ? 1 : 0;
  secondrandomseed(1);
  for (auto _ : state) {
    TarrayDD carr = s;
    percentofrange(carr, M);
    TarrayI cardinality;
    std::int32_t maxcard = 0;
    edgecounts(carr, M, 50, cardinality, maxcard);
    TarrayD x, y;
    frlayout(carr, M, 50, x, y);
    benchmark::DoNotOptimize(x[1]);
  }
}
BENCHMARK(BM_networkforcedirected)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
