// Copies of a two-column selection from a sheet of 10^5 rows and 50 columns: a request visits only
// the cells of the selection, so its cost follows the selection, not the sheet.
#include <benchmark/benchmark.h>

#include <QStringList>

#include "sheet/gridmodel.h"
#include "sheet/gridselection.h"
#include "sheet/selectioncopy.h"

using namespace lumo;

namespace {

constexpr int rows = 100000, columns = 50;

// Cells share a few hundred texts, so the sheet's memory stays small.
void fillsheet(Tgridmodel& grid) {
  QStringList texts;
  for (int k = 0; k < 997; ++k)
    texts.append(QString::number(k * 0.25 - 100));
  Tgridupdate bracket(grid);
  grid.setsize(firstdatacol + columns, firstdatarow + rows);
  for (int r = firstdatarow; r < grid.rowcount(); ++r)
    for (int c = firstdatacol; c < grid.colcount(); ++c)
      grid.setcell(c, r, texts[(r * 31 + c) % texts.size()]);
}

Tgridmodel& sheet() {
  static Tgridmodel* grid = [] {
    auto* g = new Tgridmodel;
    g->initializeGrid();
    fillsheet(*g);
    return g;
  }();
  return *grid;
}

const Tgridselection twocolumns =
    Tgridselection::cellrange(firstdatacol + 20, firstdatarow, firstdatacol + 21, firstdatarow + rows - 1);

void BM_getarraytwocolumns(benchmark::State& state) {
  Tgridmodel& grid = sheet();
  TmyarrayP arr;
  for (auto _ : state) {
    if (!getarray(grid, twocolumns, arr, false)) state.SkipWithError("no copy");
    benchmark::DoNotOptimize(arr->arr[rows][2]);
  }
}
BENCHMARK(BM_getarraytwocolumns)->Unit(benchmark::kMillisecond);

void BM_getcolumnstwocolumns(benchmark::State& state) {
  Tgridmodel& grid = sheet();
  TcolumnsP cols;
  for (auto _ : state) {
    if (!getcolumns(grid, twocolumns, false, cols)) state.SkipWithError("no copy");
    benchmark::DoNotOptimize(cols->columnlist[1]->vec[rows]);
  }
}
BENCHMARK(BM_getcolumnstwocolumns)->Unit(benchmark::kMillisecond);

}  // namespace
