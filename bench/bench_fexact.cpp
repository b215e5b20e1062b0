// Fisher's exact test on two tables near the limits of the size gate: a 4 x 4 table with total 96
// and a 5 x 7 table with total 39. Each run allocates and releases its full work tables.
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "numlib/fexact.h"

using namespace lumo;

namespace {

TarrayII tableof(const std::vector<std::vector<int>>& rows) {
  TarrayII t(static_cast<std::ptrdiff_t>(rows.size()) + 1, static_cast<std::ptrdiff_t>(rows[0].size()) + 1);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j)
      t[i + 1][j + 1] = rows[i][j];
  return t;
}

void runtable(benchmark::State& state, const std::vector<std::vector<int>>& rows) {
  const TarrayII t = tableof(rows);
  const int nrow = static_cast<int>(rows.size()), ncol = static_cast<int>(rows[0].size());
  std::atomic<int> seconds{0};
  for (auto _ : state) {
    Tfexactrun run(seconds);
    fexact(nrow, ncol, t, nrow, run);
    benchmark::DoNotOptimize(run.pre);
  }
}

void BM_fexact_jobsatisfaction(benchmark::State& state) {
  runtable(state, {{1, 2, 1, 0}, {3, 3, 6, 1}, {10, 10, 14, 9}, {6, 7, 12, 11}});
}
BENCHMARK(BM_fexact_jobsatisfaction)->Unit(benchmark::kMillisecond);

void BM_fexact_5x7(benchmark::State& state) {
  runtable(state, {{1, 2, 2, 1, 1, 0, 1},
                   {2, 0, 0, 2, 3, 0, 0},
                   {0, 1, 1, 1, 2, 7, 3},
                   {1, 1, 2, 0, 0, 0, 1},
                   {0, 1, 1, 1, 1, 0, 0}});
}
BENCHMARK(BM_fexact_5x7)->Unit(benchmark::kMillisecond);

}  // namespace
