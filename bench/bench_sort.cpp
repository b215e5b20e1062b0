// Sorting the spreadsheet's rows: a million rows by a numeric column, each key read once.
#include <benchmark/benchmark.h>

#include <random>

#include "sheet/editcommands.h"
#include "sheet/gridmodel.h"

using namespace lumo;

namespace {

// Sorts one grid in place. The key texts are drawn once, and before each run they are written back
// in their drawn order with the clock stopped; without that, the second and third runs would start
// from rows already sorted.
void BM_sortmillionrows(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Tgridmodel grid;
  // The sizes count the leading header rows and columns too, so the n data rows run from
  // firstdatarow to firstdatarow + n - 1.
  grid.setsize(firstdatacol + 2, firstdatarow + n);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-1e6, 1e6);
  std::vector<QString> keys(n);
  for (auto& k : keys)
    k = QString::number(value(random), 'g', 12);
  for (auto _ : state) {
    state.PauseTiming();
    for (int r = 0; r < n; ++r) {
      grid.setcell(firstdatacol, firstdatarow + r, keys[r]);
      grid.setcell(namecol, firstdatarow + r, QString());
    }
    state.ResumeTiming();
    sortsheetrows(grid, firstdatacol, false);
    benchmark::DoNotOptimize(grid.cell(firstdatacol, firstdatarow));
  }
}
BENCHMARK(BM_sortmillionrows)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The order alone: reading the keys and merging.
void BM_sortordermillionkeys(benchmark::State& state) {
  // The same seed, range and 12-digit format as above, so at equal Arg both benchmarks order
  // identical keys.
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-1e6, 1e6);
  std::vector<QString> keys(static_cast<std::size_t>(state.range(0)));
  for (auto& k : keys)
    k = QString::number(value(random), 'g', 12);
  for (auto _ : state)
    benchmark::DoNotOptimize(sortorder(keys, false));
}
BENCHMARK(BM_sortordermillionkeys)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
