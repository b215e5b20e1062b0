// The multivariate windows at the sizes users have, driven as a user drives them (the sheet filled,
// the block selected, the command chosen, an option changed): ui_ms, the time the window's thread
// spends in the step that starts a run; gap_ms, the longest time a 10 ms timer waited while the run
// went on (how long the window was frozen at a stretch); the wall time to the hand-over; and with
// Arg 1 Stop pressed after a second and stop_ms, the time from Stop until the work has ended.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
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
      s += QStringLiteral("\t%1").arg(
          1 + std::poisson_distribution<int>(means[static_cast<std::size_t>(c - 1)] * f)(draw));
  }
  return s;
}

// Four numeric, two ordinal, two nominal and two binary columns and three groups a, b, c, for
// "Mixed"; with unknowns every fifth row's group is unknown ("?"), for a classifier to assign.
QString mixedsheet(int rows, bool unknowns) {
  std::mt19937 draw(159);
  std::normal_distribution<double> normal;
  QString s = QStringLiteral("\t-\t-\t-\t-\tOrdinal\tOrdinal\tNominal\tNominal\tBinary\tBinary\tGroup\nname");
  for (int c = 1; c <= 10; ++c)
    s += QStringLiteral("\tv%1").arg(c);
  s += QStringLiteral("\tg");
  for (int r = 1; r <= rows; ++r) {
    const int g = r % 3;
    s += QStringLiteral("\nr%1").arg(r);
    for (int c = 1; c <= 4; ++c)
      s += QStringLiteral("\t%1").arg(normal(draw) + 0.3 * g * c, 0, 'f', 3);
    for (int c = 0; c < 6; ++c)
      s += QStringLiteral("\t%1").arg(static_cast<unsigned>(draw()) % (c < 2 ? 7u : c < 4 ? 4u : 2u));
    s += unknowns && r % 5 == 0 ? QStringLiteral("\t?") : QStringLiteral("\t") + QChar(u'a' + g);
  }
  return s;
}

enum class sheetkind { normal, counts, mixed, mixedunknowns };

// One bench per sheet, kept between the benchmarks: filling 10^5 x 96 cells takes longer than
// most runs.
std::map<std::string, std::unique_ptr<workbench>> benches;  // emptied before the application ends

workbench& benchwith(int rows, int columns, bool grouped, sheetkind kind) {
  const std::string key = std::to_string(rows) + "x" + std::to_string(columns) + (grouped ? "g" : "") +
                          std::to_string(static_cast<int>(kind));
  auto& bench = benches[key];
  if (!bench) {
    benches.clear();  // one big sheet at a time
    auto& made = benches[key];
    made = std::make_unique<workbench>();
    const QString text = kind == sheetkind::counts          ? countsheet(rows, columns)
                         : kind == sheetkind::mixed         ? mixedsheet(rows, false)
                         : kind == sheetkind::mixedunknowns ? mixedsheet(rows, true)
                                                            : sheettext(rows, columns, grouped);
    made->fill(text, lumo::namecol, lumo::typerow);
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
  sheetkind sheet = sheetkind::normal;
};

void windowrun(benchmark::State& state, const windowcase& c) {
  const bool stop = state.range(0) == 1;
  workbench& bench = benchwith(c.rows, c.columns, c.grouped, c.sheet);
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

// "Mixed" chosen, its dialog answered asks times (the first index of every type), and a run
// started by then.
std::function<void(workbench&)> mixed(int asks, std::function<void(workbench&)> then) {
  return [asks, then](workbench& b) {
    for (int k = 0; k < asks; ++k)
      b.messages().queue(lumo::test::dialogaction(
          [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("closeButton"))->click(); }));
    set(b, "corrCombo", "Mixed");
    then(b);
  };
}

void recompute(workbench& b) { b.click(QStringLiteral("recomputeButton")); }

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
    {"Multivariate/Ordination/Correspondence (CA)",
     100000,
     90,
     false,
     {},
     nullptr,
     true,
     false,
     nullptr,
     sheetkind::counts},
    // Every pair of rows of groups a and b, taxon by taxon.
    {"Multivariate/Tests/SIMPER", 10000, 100, true, {}},
    // "Mixed" at 5,000 rows of ten columns of four types: the opening run (Euclidean) stopped,
    // then the dialog answered (the tests of groups ask for all rows and each of three pairs) and
    // a run of it stopped after a second.
    {"Multivariate/Tests/One-way PERMANOVA", 5000, 10, true, mixed(4, recompute), nullptr, false, true,
     "One-way PERMANOVA, Mixed", sheetkind::mixed},
    {"Multivariate/Tests/One-way ANOSIM", 5000, 10, true, mixed(4, recompute), nullptr, false, true,
     "One-way ANOSIM, Mixed", sheetkind::mixed},
    {"Multivariate/Tests/Multivariate dispersion", 5000, 10, true, mixed(1, recompute), nullptr, false, true,
     "Multivariate dispersion, Mixed", sheetkind::mixed},
    {"Multivariate/Clustering/K-medoids", 5000, 10, true,
     mixed(1, [](workbench& b) { set(b, "groupSpin", "10"); }), nullptr, false, true, "K-medoids, Mixed",
     sheetkind::mixed},
    {"Multivariate/Clustering/Neighbour  joining", 5000, 10, true, mixed(1, recompute), nullptr, false, true,
     "Neighbour joining, Mixed", sheetkind::mixed},
    {"Multivariate/Classifiers/K-nearest neighbors", 5000, 10, true,
     mixed(1, [](workbench& b) { b.click(QStringLiteral("computeButton")); }), nullptr, false, true,
     "K-nearest neighbours, Mixed", sheetkind::mixedunknowns},
};

}  // namespace

int main(int argc, char** argv) {
  return lumo::workbenchbenchmain(
      argc, argv,
      [] {
        for (const windowcase& c : cases) {
          auto* b = benchmark::RegisterBenchmark(c.name ? c.name : c.path, windowrun, c);
          if (c.full) b->Arg(0);
          b->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
        }
      },
      [] { benches.clear(); });
}
