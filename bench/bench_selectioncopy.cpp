// Copies of a two-column selection from a sheet of 10^5 rows and 50 columns: a request visits only
// the cells of the selection, so its cost follows the selection, not the sheet. And the copy every
// command window makes of a whole 10^5 x 95 table (its time, and MB: the peak resident memory the
// copy adds over the sheet, which must stay near the copy's own 76 MB of doubles).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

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

constexpr int widerows = 100000, widecolumns = 95;

// As the long-run benches fill theirs: normal values with three decimals (a text such as "0.120" is
// held as typed, "0.125" as its number), rows named r1, r2, ..., every row Black and Dot.
Tgridmodel& widesheet() {
  static Tgridmodel* grid = [] {
    auto* g = new Tgridmodel;
    g->initializeGrid();
    std::mt19937 draw(159);
    std::normal_distribution<double> normal;
    Tgridupdate bracket(*g);
    g->setsize(firstdatacol + widecolumns, firstdatarow + widerows);
    for (int c = firstdatacol; c < g->colcount(); ++c)
      g->setcell(c, typerow, QStringLiteral("-"));
    for (int i = 0; i < widerows; ++i) {
      const int r = firstdatarow + i;
      g->setcell(colorcol, r, QStringLiteral("Black"));
      g->setcell(symbolcol, r, QStringLiteral("Dot"));
      g->setcell(namecol, r, QStringLiteral("r%1").arg(i + 1));
      for (int c = 0; c < widecolumns; ++c)
        g->setcell(firstdatacol + c, r, QString::number(normal(draw) + 0.3 * (i % 3) * (c % 4), 'f', 3));
    }
    return g;
  }();
  return *grid;
}

const Tgridselection widetable = Tgridselection::cellrange(
    firstdatacol, firstdatarow, firstdatacol + widecolumns - 1, firstdatarow + widerows - 1);

// The peak resident memory since the last reset, in MB; the reset gives the free heap back first and
// makes the current size the peak, so that a copy's memory counts even where the last one's is reused.
double peakmb() {
  double kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
  }
  return kb / 1024.0;
}
void resetpeak() {
  malloc_trim(0);
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

template <class Copy>
void widecopy(benchmark::State& state, Copy&& copy) {
  widesheet();
  double added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    resetpeak();
    const double before = peakmb();
    state.ResumeTiming();
    copy();
    state.PauseTiming();
    added = std::max(added, peakmb() - before);
    state.ResumeTiming();
  }
  state.counters["MB"] = added;
}

void BM_getarraywide(benchmark::State& state) {
  widecopy(state, [] {
    TmyarrayP arr;
    if (!getarray(widesheet(), widetable, arr, false)) std::abort();
    benchmark::DoNotOptimize(arr->arr[widerows][widecolumns]);
  });
}
BENCHMARK(BM_getarraywide)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_getcolumnswide(benchmark::State& state) {
  widecopy(state, [] {
    TcolumnsP cols;
    if (!getcolumns(widesheet(), widetable, false, cols)) std::abort();
    benchmark::DoNotOptimize(cols->columnlist[widecolumns - 1]->vec[widerows]);
  });
}
BENCHMARK(BM_getcolumnswide)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
