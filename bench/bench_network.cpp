// The network plot's force-directed recompute at 1,000 rows with every second pair of rows joined:
// the similarities in percent, the edge counts and the 200 iterations of the layout (the similarity
// routine itself is measured in bench_similarity); and its principal-coordinates layout at 1,000 and
// 3,000 rows.
#include <benchmark/benchmark.h>

#include <cmath>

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

// The principal-coordinates layout from the percentages of the negated Euclidean distances between
// rows of six spread-out columns (the eigen-decomposition of the double-centred matrix is its cost).
void BM_networkprincipalcoordinates(benchmark::State& state) {
  const int M = static_cast<int>(state.range(0));
  TarrayDD X(M + 1, 7);
  for (int i = 1; i <= M; ++i)
    for (int c = 1; c <= 6; ++c)
      X[i][c] = (i * (31 + 6 * c) + c * c * 7) % (97 + c) + (i % (c + 2)) * 0.5;
  TarrayDD s(M + 1, M + 1);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) {
      double d2 = 0;
      for (int c = 1; c <= 6; ++c)
        d2 += (X[i][c] - X[j][c]) * (X[i][c] - X[j][c]);
      s[i][j] = -std::sqrt(d2);
    }
  percentofrange(s, M);
  for (auto _ : state) {
    TarrayD x, y;
    benchmark::DoNotOptimize(pcolayout(s, M, x, y));
    benchmark::DoNotOptimize(x[1]);
  }
}
BENCHMARK(BM_networkprincipalcoordinates)->Arg(1000)->Arg(3000)->Unit(benchmark::kSecond)->Iterations(1);
