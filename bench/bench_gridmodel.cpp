// The spreadsheet at the scale of a million cells: filling it in one update and finding its used block.
#include <benchmark/benchmark.h>

#include "sheet/gridmodel.h"

using namespace lumo;

namespace {

void fillgrid(Tgridmodel& grid, int n) {
  Tgridupdate bracket(grid);
  grid.setsize(n + firstdatacol, n + firstdatarow);
  for (int r = firstdatarow; r < grid.rowcount(); ++r)
    for (int c = firstdatacol; c < grid.colcount(); ++c)
      grid.setcell(c, r, QString::number(r + c));
}

void BM_fillmillioncells(benchmark::State& state) {
  for (auto _ : state) {
    Tgridmodel grid;
    grid.initializeGrid();
    fillgrid(grid, 1000);
    benchmark::DoNotOptimize(grid.cell(500, 500));
  }
}
BENCHMARK(BM_fillmillioncells)->Unit(benchmark::kMillisecond);

void BM_boundgridmillioncells(benchmark::State& state) {
  Tgridmodel grid;
  grid.initializeGrid();
  fillgrid(grid, 1000);
  for (auto _ : state) {
    int maxrow = 0, maxcol = 0;
    grid.boundgrid(maxrow, maxcol);
    benchmark::DoNotOptimize(maxrow + maxcol);
  }
}
BENCHMARK(BM_boundgridmillioncells)->Unit(benchmark::kMillisecond);

}  // namespace
