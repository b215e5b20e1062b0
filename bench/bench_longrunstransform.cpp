// The Transform commands that rewrite the selection, run from the menu on 10^5 rows x 100 columns
// with the main window shown: the time the UI thread spends in the command (ui_ms: the copy of the
// selection and the start), the longest the event loop went without turning during the run (gap_ms:
// the hand-over, which writes the cells, included), the whole run to its hand-over and the sheet
// redrawn (wall time), the most memory the process held during the run above what it held before
// (peak_MB), and with Arg 1 Stop once the run's window has shown and the time until the work has
// ended (stop_ms). The Transform windows the same way from their button, beside the time their
// window takes to open (open_ms). R's side: bench/sheet_transforms.R, on the table this bench writes
// with LUMO_SHEET_EXPORT=/tmp/sheet.tsv.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/startup.h"
#include "guibench.h"
#include "numlib/numtext.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "sheet/sheetcell.h"
#include "support/workbench.h"

using namespace lumo;
using lumo::test::workbench;

namespace {

constexpr int benchrows = 100000, benchcols = 100;

// The cells of the sheet as a TSV table with a header line, for R to read the same values: written
// once, when LUMO_SHEET_EXPORT names a file.
void exporttable(const std::vector<Tsheetcell>& values) {
  static bool written = false;
  const char* path = std::getenv("LUMO_SHEET_EXPORT");
  if (written || !path) return;
  written = true;
  std::ofstream file(path);
  for (int c = 1; c <= benchcols; ++c)
    file << (c > 1 ? "\t" : "") << 'v' << c;
  std::size_t k = 0;
  for (int r = 0; r < benchrows; ++r) {
    file << '\n';
    for (int c = 0; c < benchcols; ++c)
      file << (c ? "\t" : "") << values[(k++ * 40503u) % values.size()].text().toStdString();
  }
  file << '\n';
}

// Resident memory in MB now, and the most since the last reset.
double statusmb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::string(field).size()) / 1024.0;
  return 0;
}
void resetpeak() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// Positive values with six significant digits, as measured data comes; the cells made once and
// copied, so that the sheet fills in a moment before each run.
void fillsheet(Tgridmodel& grid) {
  static const std::vector<Tsheetcell> values = [] {
    std::mt19937_64 gen(159);
    std::lognormal_distribution<double> value(2, 1.5);
    std::vector<Tsheetcell> made(1 << 16);
    for (Tsheetcell& cell : made)
      cell.setnumber(std::stod(formatgeneral(value(gen), 6, 0, '.')));
    return made;
  }();
  grid.initializeGrid();
  exporttable(values);
  Tgridupdate bracket(grid);
  grid.setsize(firstdatacol + benchcols, firstdatarow + benchrows);
  for (int c = firstdatacol; c < grid.colcount(); ++c)
    grid.setcell(c, typerow, QStringLiteral("-"));
  std::size_t k = 0;
  for (int r = firstdatarow; r < grid.rowcount(); ++r)
    for (int c = firstdatacol; c < grid.colcount(); ++c)
      grid.setheldcell(c, r, Tsheetcell(values[(k++ * 40503u) % values.size()]));
}

// Made at the first run, and freed before the application ends: its windows need it.
std::unique_ptr<workbench>& benchholder() {
  static std::unique_ptr<workbench> made;
  return made;
}

workbench& bench() {
  if (!benchholder()) {
    benchholder() = std::make_unique<workbench>();
    // Shown as a user sees it, so that the hand-over's change signals reach a view that redraws.
    benchholder()->mainform().resize(1200, 800);
    benchholder()->mainform().show();
  }
  return *benchholder();
}

// The sheet filled anew and all of it selected, no message left from before.
void freshsheet(workbench& b) {
  fillsheet(b.mainform().grid());
  b.mainform().fixgrid();
  b.messages().clear();
  b.select("all");
}

// A Transform window's options and its button, once the command has opened it.
struct Twindowrun {
  const char* path;
  std::vector<std::pair<const char*, const char*>> options;
};

// What a command's run reads: with no window, the command itself; with one, the window opened
// first (open_ms), then its button pressed.
void commandrun(benchmark::State& state, const char* path, const Twindowrun* window) {
  const bool stop = state.range(0) == 1;
  workbench& b = bench();
  double uims = 0, gapms = 0, stopms = 0, openms = 0, peakmb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    freshsheet(b);
    b.mainform().MainGrid->viewport()->repaint();
    const double before = statusmb("VmRSS:");
    resetpeak();
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    b.command(QString::fromLatin1(path));
    if (window) {
      b.waitidle(600000);
      openms += clock.nsecsElapsed() / 1e6;
      for (const auto& [name, value] : window->options)
        b.set(QString::fromLatin1(name), QString::fromLatin1(value));
      clock.restart();
      b.click(QStringLiteral("computeButton"));
    }
    uims += clock.nsecsElapsed() / 1e6;
    if (stop) {
      auto* dialog = b.mainform().findChild<QDialog*>(QStringLiteral("transformProgress"));
      gapms += longestgap([&] { return !pendingpooltasks() || (dialog && dialog->isVisible()); }, 5000);
      auto* button = dialog ? dialog->findChild<QPushButton*>(QStringLiteral("stopButton")) : nullptr;
      if (!button || !button->isVisible()) {
        state.SkipWithError("no run to stop once its window showed");
        break;
      }
      clock.restart();
      button->click();
      b.waitidle(60000);
      stopms += clock.nsecsElapsed() / 1e6;
    } else {
      gapms += longestgap([] { return pendingpooltasks() == 0; }, 600000);
    }
    b.processevents();
    b.mainform().MainGrid->viewport()->repaint();
    peakmb += statusmb("VmHWM:") - before;
    // A window left open after Stop goes with its run, before the next command looks for one.
    if (window)
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != &b.mainform() && w->objectName() != QStringLiteral("expressionForm"))
          w->close();
    b.processevents();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ui_ms"] = uims / runs;
  state.counters["gap_ms"] = gapms / runs;
  state.counters["peak_MB"] = peakmb / runs;
  if (window) state.counters["open_ms"] = openms / runs;
  if (stop) state.counters["stop_ms"] = stopms / runs;
}

// Box-Cox's estimate of lambda as its window opens: the command's time on the UI thread (ui_ms), the
// longest the event loop went without turning during the estimate (gap_ms), the whole estimate (wall
// time), and with Arg 1 Stop from the window once its bar has moved and the time until the work has
// ended (stop_ms).
void estimaterun(benchmark::State& state) {
  const bool stop = state.range(0) == 1;
  workbench& b = bench();
  double uims = 0, gapms = 0, stopms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    freshsheet(b);
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    b.command(QStringLiteral("Transform/Box-Cox"));
    uims += clock.nsecsElapsed() / 1e6;
    QWidget* w = b.commandwindow();
    auto* bar = w ? w->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")) : nullptr;
    if (stop) {
      gapms += longestgap([&] { return !pendingpooltasks() || (bar && bar->value() > 0); }, 60000);
      auto* button = w ? w->findChild<QPushButton*>(QStringLiteral("stopButton")) : nullptr;
      if (!button || !button->isVisible()) {
        state.SkipWithError("no estimate to stop once its bar moved");
        break;
      }
      clock.restart();
      button->click();
      b.waitidle(60000);
      stopms += clock.nsecsElapsed() / 1e6;
    } else {
      gapms += longestgap([] { return pendingpooltasks() == 0; }, 600000);
    }
    if (w) w->close();
    // A window closed goes before the next command looks for one.
    b.processevents();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ui_ms"] = uims / runs;
  state.counters["gap_ms"] = gapms / runs;
  if (stop) state.counters["stop_ms"] = stopms / runs;
}

const Twindowrun windows[] = {
    {"Transform/Box-Cox", {}},
    {"Transform/Compositional data transforms", {}},
    {"Transform/Remove size from distances", {}},
    // Each value doubled, and one that reads its row's first column by name.
    {"Transform/Evaluate expression", {{"Edit1", "x * 2"}}},
    {"Transform/Evaluate expression", {{"Edit1", "x + %A"}}},
};

const char* const commands[] = {
    "Transform/Convert to ranks",     "Transform/Subtract mean",
    "Transform/Row percentage",       "Transform/Log 10",
    "Transform/Row normalize length", "Transform/Landmarks/Bookstein fitting (2D)",
};

}  // namespace

int main(int argc, char** argv) {
  return lumo::workbenchbenchmain(
      argc, argv,
      [] {
        for (const char* path : commands)
          benchmark::RegisterBenchmark(path, commandrun, path, nullptr)
              ->Arg(0)
              ->Arg(1)
              ->Iterations(1)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        benchmark::RegisterBenchmark("Transform/Box-Cox estimate", estimaterun)
            ->Arg(0)
            ->Arg(1)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        for (const Twindowrun& w : windows) {
          std::string name = w.path;
          for (const auto& [option, value] : w.options)
            name += std::string(" ") + value;
          benchmark::RegisterBenchmark(name.c_str(), commandrun, w.path, &w)
              ->Arg(0)
              ->Arg(1)
              ->Iterations(1)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
      },
      [] { benchholder().reset(); });
}
