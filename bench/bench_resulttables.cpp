// Windows whose hand-over at real size is filling tables and drawing rather than computing, driven
// as a user drives them (the sheet filled, the block selected, the command chosen, an option
// changed): ui_ms, the time the window's thread spends in the step measured (the command, or the
// option change after it); gap_ms, the longest time a 10 ms timer then waited until every background
// run had handed over (how long the window was frozen at a stretch in the hand-over); wall_ms, the
// time from the step's start to that end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "app/application.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/startup.h"
#include "guibench.h"
#include "support/workbench.h"

namespace {

using lumo::test::workbench;

enum class sheetkind { abundances, grouped, proportions };

// rows x columns of generated values, fixed seed: positive whole abundances spread over several
// orders of magnitude, one sample per column; normal values with a group column; or a percentage
// and a sample size per row.
QString sheetof(sheetkind kind, int rows, int columns) {
  if (kind == sheetkind::grouped) return lumo::sheettext(rows, columns, true);
  std::mt19937 draw(159);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> percent(0, 100);
  std::uniform_int_distribution<int> sizes(10, 2000);
  QString s = lumo::sheethead(columns);
  for (int r = 1; r <= rows; ++r) {
    s += QStringLiteral("\nr%1").arg(r);
    for (int c = 1; c <= columns; ++c)
      if (kind == sheetkind::abundances)
        s += QStringLiteral("\t%1").arg(1 + std::floor(std::exp(3 + 1.5 * normal(draw))), 0, 'f', 0);
      else if (c == 1)
        s += QStringLiteral("\t%1").arg(percent(draw), 0, 'f', 1);
      else
        s += QStringLiteral("\t%1").arg(sizes(draw));
  }
  return s;
}

// One bench per sheet, kept between the benchmarks: filling 10^7 cells takes longer than most runs.
std::map<std::string, std::unique_ptr<workbench>> benches;  // emptied before the application ends

workbench& benchwith(sheetkind kind, int rows, int columns) {
  const std::string key =
      std::to_string(int(kind)) + ":" + std::to_string(rows) + "x" + std::to_string(columns);
  auto& bench = benches[key];
  if (bench) return *bench;
  benches.clear();  // one big sheet at a time
  auto& made = benches[key];
  made = std::make_unique<workbench>();
  made->fill(sheetof(kind, rows, columns), lumo::namecol, lumo::typerow);
  made->mainform().fixgrid();
  return *made;
}

struct windowcase {
  const char* name;
  const char* path;
  sheetkind kind;
  int rows, columns;
  // After the command has opened the window and its runs have ended: the step measured, or empty
  // when the command itself is.
  std::function<void(workbench&)> step;
};

void windowrun(benchmark::State& state, const windowcase& c) {
  workbench& bench = benchwith(c.kind, c.rows, c.columns);
  double uims = 0, gapms = 0, wallms = 0;
  for (auto _ : state) {
    bench.messages().clear();
    bench.select("all");
    if (c.step) {
      bench.command(QString::fromLatin1(c.path));
      bench.waitidle(600000);
      bench.processevents();
    }
    QElapsedTimer wall;
    wall.start();
    if (c.step)
      c.step(bench);
    else
      bench.command(QString::fromLatin1(c.path));
    uims += wall.nsecsElapsed() / 1e6;
    gapms += lumo::longestgap([] { return lumo::pendingpooltasks() == 0; }, 1800000);
    wallms += wall.nsecsElapsed() / 1e6;
    if (QWidget* w = bench.commandwindow()) w->close();
    bench.waitidle(60000);
    bench.processevents();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ui_ms"] = uims / runs;
  state.counters["gap_ms"] = gapms / runs;
  state.counters["wall_ms"] = wallms / runs;
}

void set(workbench& bench, const char* name, const char* value) {
  bench.set(QString::fromLatin1(name), QString::fromLatin1(value));
}

const windowcase cases[] = {
    {"abundance/open", "Model/Abundance distribution", sheetkind::abundances, 100000, 100, {}},
    {"abundance/brokenstick", "Model/Abundance distribution", sheetkind::abundances, 100000, 100,
     [](workbench& b) { set(b, "modelCombo", "Broken stick"); }},
    {"abundance/logseries", "Model/Abundance distribution", sheetkind::abundances, 100000, 100,
     [](workbench& b) { set(b, "modelCombo", "Log series"); }},
    {"LDA/open", "Multivariate/Ordination/Discriminant analysis (LDA)", sheetkind::grouped, 100000, 95, {}},
    {"proportions/open", "Univariate/Multiple proportion CIs", sheetkind::proportions, 100000, 2, {}},
    // 10^5 points in their rows' symbols and colours, with the key of three groups.
    {"XYgraph/open", "Plot/XY graph", sheetkind::grouped, 100000, 2, {}},
};

}  // namespace

int main(int argc, char** argv) {
  return lumo::workbenchbenchmain(
      argc, argv,
      [] {
        for (const windowcase& c : cases)
          benchmark::RegisterBenchmark(c.name, windowrun, c)
              ->Iterations(1)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
      },
      [] { benches.clear(); });
}
