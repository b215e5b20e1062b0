// The multivariate windows at the sizes users have, driven as a user drives them (the sheet filled,
// the block selected, the command chosen, an option changed): ui_ms, the time the window's thread
// spends in the step that starts a run; gap_ms, the longest time a 10 ms timer waited while the run
// went on (how long the window was frozen at a stretch); the wall time to the hand-over; and with
// Arg 1 Stop pressed after a second and stop_ms, the time from Stop until the work has ended.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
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

using lumo::longestgap;
using lumo::sheettext;
using lumo::test::workbench;

// Counts for the windows that take a table of abundances: a taxon's mean times a sample's size.
QString countsheet(int rows, int columns) {
  std::mt19937 draw(160);
  std::gamma_distribution<double> taxon(2, 2);
  std::uniform_real_distribution<double> size(0.2, 2);
  std::vector<double> means(static_cast<std::size_t>(columns));
  for (double& m : means)
    m = taxon(draw);
  QString s = lumo::sheethead(columns);
  for (int r = 1; r <= rows; ++r) {
    const double f = size(draw);
    s += QStringLiteral("\nr%1").arg(r);
    for (int c = 1; c <= columns; ++c)
      s += QStringLiteral("\t%1").arg(1 + std::poisson_distribution<int>(means[static_cast<std::size_t>(c - 1)] * f)(draw));
  }
  return s;
}

// One bench per sheet, kept between the benchmarks: filling 10^5 x 96 cells takes longer than
// most runs.
std::map<std::string, std::unique_ptr<workbench>> benches;  // emptied before the application ends

workbench& benchwith(int rows, int columns, bool grouped, bool counts = false) {
  const std::string key =
      std::to_string(rows) + "x" + std::to_string(columns) + (grouped ? "g" : "") + (counts ? "c" : "");
  auto& bench = benches[key];
  if (!bench) {
    benches.clear();  // one big sheet at a time
    auto& made = benches[key];
    made = std::make_unique<workbench>();
    made->fill(counts ? countsheet(rows, columns) : sheettext(rows, columns, grouped), lumo::namecol, lumo::typerow);
    made->mainform().fixgrid();
    return *made;
  }
  return *bench;
}

struct windowcase {
  const char* path;
  int rows, columns;
  bool grouped;
  // After the command has opened the window (and its opening run, if any, has ended): the step
  // that starts the run measured, or empty when the opening run is the one measured.
  std::function<void(workbench&)> step;
  const char* answer = nullptr;  // to the window's question as it opens
  bool full = true;              // its run to the end is measured too (not only Stop)
  bool stopopening = false;      // the opening run is stopped before the step, not waited for
  const char* name = nullptr;    // the benchmark's name when it is not the path
  bool counts = false;           // on a table of counts (from 1 up)
};

void windowrun(benchmark::State& state, const windowcase& c) {
  const bool stop = state.range(0) == 1;
  workbench& bench = benchwith(c.rows, c.columns, c.grouped, c.counts);
  double uims = 0, gapms = 0, stopms = 0;
  for (auto _ : state) {
    bench.messages().clear();
    bench.select("all");
    if (c.answer) bench.messages().queue(QString::fromLatin1(c.answer));
    QElapsedTimer clock;
    clock.start();
    bench.command(QString::fromLatin1(c.path));
    if (c.step) {
      if (c.stopopening) bench.click(QStringLiteral("stopButton"));
      bench.waitidle(600000);
      clock.restart();
      c.step(bench);
    }
    uims += clock.nsecsElapsed() / 1e6;
    if (stop) {
      gapms += longestgap([&] { return clock.elapsed() > 1000 + uims; }, 2000);
      QWidget* w = bench.commandwindow();
      auto* button = w ? w->findChild<QPushButton*>(QStringLiteral("stopButton")) : nullptr;
      if (!button || !button->isVisible()) {
        state.SkipWithError("no run to stop after a second");
        break;
      }
      clock.restart();
      button->click();
      bench.waitidle(60000);
      stopms += clock.nsecsElapsed() / 1e6;
    } else {
      gapms += longestgap([] { return lumo::pendingpooltasks() == 0; }, 1800000);
    }
    bench.processevents();
    if (QWidget* w = bench.commandwindow()) w->close();
    bench.waitidle(60000);
    bench.processevents();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ui_ms"] = uims / runs;
  state.counters["gap_ms"] = gapms / runs;
  if (stop) state.counters["stop_ms"] = stopms / runs;
}

void set(workbench& bench, const char* name, const char* value) {
  bench.set(QString::fromLatin1(name), QString::fromLatin1(value));
}

const windowcase cases[] = {
    {"Multivariate/Ordination/Principal components (PCA)", 100000, 95, false, {}},
    // 1999 shuffles of 10^5 rows: hours to the end, so only Stop.
    {"Multivariate/Tests/Box's M for equal var-covar", 100000, 94, true, {}, nullptr, false},
    {"Multivariate/Tests/Multivariate normality", 100000, 95, true, {}},
    {"Multivariate/Ordination/Discriminant analysis (LDA)", 100000, 95, true, {}},
    {"Multivariate/Ordination/Partial Least Squares (PLS)", 100000, 95, false, {}, "45"},
    {"Multivariate/Clustering/K-means", 100000, 95, false, [](workbench& b) { set(b, "groupSpin", "10"); }},
    {"Multivariate/Clustering/DBSCAN", 100000, 10, false, [](workbench& b) { b.click("computeButton"); },
     nullptr, false},
    {"Multivariate/Clustering/K-medoids", 5000, 10, false, [](workbench& b) { set(b, "groupSpin", "10"); }},
    // n^3 paths and an n x n decomposition at 5,000 rows: minutes, so only Stop.
    {"Multivariate/Ordination/Nonlinear ordination (ISOMAP)", 5000, 10, false,
     [](workbench& b) { b.click("recomputeButton"); }, nullptr, false},
    // 100 iterations of an n^3 product at 5,000 rows: hours, so only Stop.
    {"Multivariate/Ordination/Nonlinear ordination (UMAP)", 5000, 10, false,
     [](workbench& b) {
       set(b, "umapRadio", "true");
       b.click("recomputeButton");
     },
     nullptr, false},
    {"Multivariate/Tests/One-way PERMANOVA", 3000, 10, true, {}, nullptr, false},
    // 9999 permutations of 5,000 rows take minutes: the opening run only stopped, and a run of 9
    // to the end, the distances and their ranks its long part.
    {"Multivariate/Tests/One-way ANOSIM", 5000, 10, true, {}, nullptr, false},
    {"Multivariate/Tests/One-way ANOSIM", 5000, 10, true,
     [](workbench& b) {
       set(b, "nNumber", "9");
       b.click("recomputeButton");
     },
     nullptr, true, true, "Multivariate/Tests/One-way ANOSIM, 9 permutations"},
    // Passes to a stable order, then 30 rounds of shuffling and seriating again.
    {"Multivariate/Ordination/Seriation", 100000, 100, false, {}},
    {"Multivariate/Ordination/Correspondence (CA)", 100000, 90, false, {}, nullptr, true, false, nullptr, true},
    // Every pair of rows of groups a and b, taxon by taxon.
    {"Multivariate/Tests/SIMPER", 10000, 100, true, {}},
};

}  // namespace

int main(int argc, char** argv) {
  return lumo::workbenchbenchmain(argc, argv, [] {
    for (const windowcase& c : cases) {
      auto* b = benchmark::RegisterBenchmark(c.name ? c.name : c.path, windowrun, c);
      if (c.full) b->Arg(0);
      b->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
  }, [] { benches.clear(); });
}
