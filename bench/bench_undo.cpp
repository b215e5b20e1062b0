// The undo history at the size limit: a snapshot of a full 1000 x 1000 grid, and undoing to one.
#include <benchmark/benchmark.h>

#include "app/mainUnit.h"
#include "guibench.h"
#include "sheet/gridmodel.h"

using namespace lumo;

namespace {

void fillgrid(Tgridmodel& grid) {
  Tgridupdate bracket(grid);
  grid.setsize(undomaxcols, undomaxrows);
  // The remainder is taken in integers before the division, so values stay below 1000 with at most
  // two decimals: r = 20, c = 5 gives 158385, then 58385, then 583.85.
  for (int r = firstdatarow; r < grid.rowcount(); ++r)
    for (int c = firstdatacol; c < grid.colcount(); ++c)
      grid.setcell(c, r, QString::number((r * 7919 + c) % 100000 / 100.0));
}

void BM_undosavewholegrid(benchmark::State& state) {
  TmainForm form;
  fillgrid(form.grid());
  for (auto _ : state) {
    form.undosave(false);
    benchmark::DoNotOptimize(form.undopt);
  }
}
BENCHMARK(BM_undosavewholegrid)->Unit(benchmark::kMillisecond);

void BM_undotowholegrid(benchmark::State& state) {
  TmainForm form;
  fillgrid(form.grid());
  // Taken before any edit, so that the first undo has the filled grid to go back to.
  form.undosave(false);
  for (auto _ : state) {
    // Each round makes its own edit and snapshot for the undo to step back over, with the clock
    // stopped for both.
    state.PauseTiming();
    form.grid().setcell(500, 500, QStringLiteral("x"));
    form.undosave(false);
    state.ResumeTiming();
    form.undo();
  }
}
BENCHMARK(BM_undotowholegrid)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
