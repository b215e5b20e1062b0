// The native data file at the scale of a million cells: writing the sheet and reading it back.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "fileio/lumofileUnit.h"
#include "sheet/gridmodel.h"

using namespace lumo;

namespace {

// A document with nothing beyond its cells.
class Tplainview : public Tlumoview {
public:
  int decimals() const override { return -1; }
  void setdecimals(int) override {}
  int colwidth(int) const override { return 80; }
  void setcolwidth(int, int) override {}
  bool chart(Tchartvalues&, std::vector<Tpanelvalues>&) const override { return false; }
  void restorechart(const Tchartvalues&) override {}
  bool chartcolumns() const override { return false; }
  void restorepanel(const Tpanelvalues&) override {}
};

// Members initialise in declaration order, so doc must stay last: it is built from the grid,
// names, polygons, forest and view above it.
struct Tdocument {
  Tgridmodel grid;
  std::vector<QString> names = std::vector<QString>(9);
  std::vector<std::vector<int>> polygons;
  Ttreelist trees;
  Ttreelist* forest = &trees;
  Tplainview view;
  Tlumodocument doc{grid, names, polygons, forest, view};

  explicit Tdocument(int n) {
    grid.initializeGrid();
    // Lives until the constructor returns, so it spans the resize and every setcell below.
    Tgridupdate bracket(grid);
    // The offsets come on top of n, leaving n by n data cells: 1000 gives a million, 0 gives none.
    grid.setsize(n + firstdatacol, n + firstdatarow);
    // Values repeat within 0.25 to 999.25; row 200, column 3 gives 1403 % 1000 + 0.25 = 403.25.
    for (int r = firstdatarow; r < grid.rowcount(); ++r)
      for (int c = firstdatacol; c < grid.colcount(); ++c)
        grid.setcell(c, r, QString::number((r * 7 + c) % 1000 + 0.25));
  }
};

void BM_writemillioncells(benchmark::State& state) {
  Tdocument d(1000);
  QTemporaryDir dir;
  QString path = dir.filePath("bench.dat");
  // Each pass writes the same path, so later passes find the file already there.
  for (auto _ : state)
    benchmark::DoNotOptimize(writeLumo(path, d.doc));
}
BENCHMARK(BM_writemillioncells)->Unit(benchmark::kMillisecond);

void BM_readmillioncells(benchmark::State& state) {
  Tdocument source(1000);
  QTemporaryDir dir;
  QString path = dir.filePath("bench.dat");
  // Written once before the loop, so the timing leaves it out.
  writeLumo(path, source.doc);
  for (auto _ : state) {
    // A new empty document per pass keeps earlier cells out; its construction and destruction are
    // timed too.
    Tdocument target(0);
    readlumofile(path, target.doc);
    benchmark::DoNotOptimize(target.grid.cell(500, 500));
  }
}
BENCHMARK(BM_readmillioncells)->Unit(benchmark::kMillisecond);

}  // namespace
