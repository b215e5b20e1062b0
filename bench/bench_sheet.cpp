// The spreadsheet at 10^5 rows x 100 columns: the memory of a sheet filled as the text import fills
// it, and the Transform commands that rewrite every cell. R's side: bench/sheet_transforms.R on the
// same table, written with LUMO_SHEET_EXPORT=/tmp/sheet.tsv build/bench_sheet.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

#include "fileio/importfileUnit.h"
#include "numlib/numtext.h"
#include "sheet/gridmodel.h"
#include "sheet/gridselection.h"
#include "sheet/selectioncopy.h"
#include "sheet/transforms.h"

using namespace lumo;

namespace {

constexpr int benchrows = 100000, benchcols = 100;

// Resident memory in MB.
double residentmb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// The table's lines: positive numbers with up to six significant digits, as measured data comes,
// the first line the column names.
const QStringList& tablelines() {
  static const QStringList lines = [] {
    std::mt19937_64 gen(160);
    std::lognormal_distribution<double> value(2, 1.5);
    QStringList out;
    QStringList head;
    for (int c = 1; c <= benchcols; ++c)
      head << QStringLiteral("v%1").arg(c);
    out << head.join(u'\t');
    for (int r = 0; r < benchrows; ++r) {
      QString line;
      for (int c = 0; c < benchcols; ++c) {
        if (c) line += u'\t';
        line += QString::fromStdString(formatgeneral(value(gen), 6, 0, '.'));
      }
      out << line;
    }
    if (const char* path = std::getenv("LUMO_SHEET_EXPORT")) {
      std::ofstream file(path);
      for (const QString& l : out)
        file << l.toStdString() << '\n';
    }
    return out;
  }();
  return lines;
}

// What the import does with the cut lines: the attribute columns, then every cell's text.
std::unique_ptr<Tgridmodel> importedsheet() {
  const QStringList& lines = tablelines();
  auto grid = std::make_unique<Tgridmodel>();
  grid->initializeGrid();
  Tgridupdate bracket(*grid);
  grid->setsize(firstdatacol + benchcols, namerow + static_cast<int>(lines.size()));
  for (int r = firstdatarow; r < grid->rowcount(); ++r) {
    grid->setcell(colorcol, r, QStringLiteral("Black"));
    grid->setcell(symbolcol, r, QStringLiteral("Dot"));
    grid->setcell(namecol, r, QString::number(r - 2));
  }
  for (int c = firstdatacol; c < grid->colcount(); ++c)
    grid->setcell(c, typerow, QStringLiteral("-"));
  for (qsizetype k = 0; k < lines.size(); ++k) {
    int c = firstdatacol;
    for (const QString& text : cuttextline(lines[k], u'\t'))
      grid->setcell(c++, namerow + static_cast<int>(k), text);
  }
  return grid;
}

void BM_sheetimportmemory(benchmark::State& state) {
  tablelines();
  for (auto _ : state) {
    const double before = residentmb();
    auto grid = importedsheet();
    state.counters["MB"] = residentmb() - before;
    benchmark::DoNotOptimize(grid->cell(firstdatacol, firstdatarow));
  }
}
BENCHMARK(BM_sheetimportmemory)->Unit(benchmark::kMillisecond)->Iterations(1);

Tgridselection wholetable(const Tgridmodel& grid) {
  return Tgridselection::cellrange(firstdatacol, firstdatarow, grid.colcount() - 1, grid.rowcount() - 1);
}

// Each command as the menu runs it: the copy of the selection, then the rewrite inside one update
// bracket; a fresh sheet for every run.
template <class F>
void columncommand(benchmark::State& state, F&& write) {
  for (auto _ : state) {
    state.PauseTiming();
    auto grid = importedsheet();
    state.ResumeTiming();
    TcolumnsP columns;
    if (!getcolumns(*grid, wholetable(*grid), true, columns)) state.SkipWithError("no columns");
    Tgridupdate bracket(*grid);
    write(*grid, *columns);
  }
}

void BM_sheetlog10(benchmark::State& state) {
  columncommand(state, [](Tgridmodel& g, const Tcolumns& c) { log10columns(g, c); });
}
void BM_sheetranks(benchmark::State& state) {
  columncommand(state, [](Tgridmodel& g, const Tcolumns& c) { rankcolumns(g, c); });
}
void BM_sheetsubtractmean(benchmark::State& state) {
  columncommand(state, [](Tgridmodel& g, const Tcolumns& c) { subtractmeancolumns(g, c); });
}
BENCHMARK(BM_sheetlog10)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_sheetranks)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_sheetsubtractmean)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_sheetrowpercentage(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto grid = importedsheet();
    state.ResumeTiming();
    TmyarrayP arr;
    if (!getarray(*grid, wholetable(*grid), arr, false)) state.SkipWithError("no array");
    Tgridupdate bracket(*grid);
    rowpercentage(*grid, *arr);
  }
}
BENCHMARK(BM_sheetrowpercentage)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
