// Windows that rewrite the selection or draw it, at the sizes users have, run as a user runs them
// through the workbench: Transform > Regular interpolation on 10^5 rows x 95 columns, the Procrustes
// fit (2-D: 10^4 specimens of 30 landmarks, 60 columns; 3-D: 90 columns) and the landmark transform
// of 10^4 x 60, the stratigraphic chart opened again on 10^5 x 95 with ten panels, and the "Mixed"
// similarity matrix of 5,000 rows x 10 columns of four types. Per run: ui_ms the time the UI thread
// spends in the user's step (the command or the button), gap_ms the longest the event loop then went
// without turning until the work was handed over (the hand-over included), the whole run to its
// hand-over (wall time); with Arg 1 Stop once the run's bar has shown and 0.3 s have passed, and the time
// until the work has ended (stop_ms). Two cores: taskset -c 0,1 build/bench_longrunswindows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QWidget>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "analyses/stratigraphy/stratchartUnit.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "guibench.h"
#include "sheet/gridmodel.h"
#include "sheet/sheetcell.h"
#include "support/workbench.h"

using namespace lumo;
using lumo::test::workbench;

namespace {

// Made at the first run, and freed before the application ends: its windows need it.
std::unique_ptr<workbench> made;
workbench& bench() { return made ? *made : *(made = std::make_unique<workbench>()); }

// The data cells of a sheet of rows x columns, value(r, c) from 0, with the type texts given (all
// "-" when none), each number's cell made directly so that the sheet fills in a moment.
void fillsheet(int rows, int columns, const std::function<double(int, int)>& value,
               const std::vector<QString>& types = {}) {
  Tgridmodel& grid = bench().mainform().grid();
  grid.initializeGrid();
  {
    Tgridupdate bracket(grid);
    grid.setsize(firstdatacol + columns, firstdatarow + rows);
    for (int c = 0; c < columns; ++c)
      grid.setcell(firstdatacol + c, typerow,
                   types.empty() ? QStringLiteral("-") : types[static_cast<std::size_t>(c)]);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        Tsheetcell cell;
        cell.setnumber(value(r, c));
        grid.setheldcell(firstdatacol + c, firstdatarow + r, std::move(cell));
      }
  }
  bench().mainform().fixgrid();
  bench().messages().clear();
  bench().select(QStringLiteral("all"));
}

// Positions in no order with values of three digits, as a measured series comes.
void seriessheet() {
  fillsheet(100000, 95, [](int r, int c) {
    if (c == 0) return std::round(std::fmod(r * 0.6180339887498949, 1.0) * 1e8) / 100;
    return std::round(1000 * (std::sin(r * 0.001 * c) * 100 + c)) / 1000;
  });
}

// specimens configurations of 30 landmarks in dim dimensions: one base shape turned, scaled, moved
// and given noise, rounded to four decimals as digitized coordinates come.
void landmarksheet(int specimens, int dim) {
  const int points = 30;
  std::mt19937 gen(159);
  std::normal_distribution<double> normal;
  std::vector<double> base(static_cast<std::size_t>(points * dim));
  for (double& b : base)
    b = normal(gen);
  std::vector<double> X(static_cast<std::size_t>(specimens) * points * dim);
  for (int i = 0; i < specimens; ++i) {
    const double a = 2 * std::numbers::pi * (i * 0.6180339887498949), c = std::cos(a), s = std::sin(a);
    const double scale = 0.5 + std::fmod(i * 0.7548776662466927, 1.5);
    for (int j = 0; j < points; ++j) {
      const double x = base[static_cast<std::size_t>(j * dim)],
                   y = base[static_cast<std::size_t>(j * dim + 1)];
      double* out = &X[(static_cast<std::size_t>(i) * points + j) * dim];
      out[0] = scale * (c * x - s * y) + 10 + 0.02 * normal(gen);
      out[1] = scale * (s * x + c * y) - 5 + 0.02 * normal(gen);
      if (dim == 3) out[2] = scale * base[static_cast<std::size_t>(j * dim + 2)] + 0.02 * normal(gen);
    }
  }
  fillsheet(specimens, points * dim, [&](int r, int c) {
    return std::round(1e4 * X[static_cast<std::size_t>(r) * points * dim + c]) / 1e4;
  });
}

// 5,000 rows of four numeric, two ordinal, two nominal and two binary columns.
void mixedsheet() {
  const std::vector<QString> types = {"-",       "-",       "-",       "-",      "Ordinal",
                                      "Ordinal", "Nominal", "Nominal", "Binary", "Binary"};
  fillsheet(
      5000, 10,
      [](int r, int c) {
        const int h = (r * 7919 + c * 104729 + r * c * 31) % 1009;
        if (c < 4) return h / 10.0 + c;
        if (c < 6) return static_cast<double>(h % 7);
        if (c < 8) return static_cast<double>(h % 4);
        return static_cast<double>(h % 2);
      },
      types);
}

// A shown Stop of any window, or null.
QPushButton* shownstop() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible())
      for (auto* b : w->findChildren<QPushButton*>(QStringLiteral("stopButton")))
        if (b->isVisible()) return b;
  return nullptr;
}

// One run: prepare (untimed) fills the sheet and opens what the step needs, step is the user's
// step; then the work to its hand-over, or with Arg 1 Stop once a Stop has shown.
void userrun(benchmark::State& state, const std::function<void()>& prepare,
             const std::function<void()>& step) {
  const bool stop = state.range(0) == 1;
  double uims = 0, gapms = 0, stopms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    bench().waitidle(600000);
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    step();
    uims += clock.nsecsElapsed() / 1e6;
    if (stop) {
      // Stop once it has shown and the run has gone on for a while, as a user presses it.
      QElapsedTimer running;
      running.start();
      gapms +=
          longestgap([&] { return !pendingpooltasks() || (shownstop() && running.elapsed() >= 300); }, 5000);
      QPushButton* button = shownstop();
      if (!button) {
        state.SkipWithError("no run to stop");
        break;
      }
      clock.restart();
      button->click();
      bench().waitidle(60000);
      stopms += clock.nsecsElapsed() / 1e6;
    } else {
      gapms += longestgap([] { return pendingpooltasks() == 0; }, 600000);
    }
    // A run that ended in a message did not do the work measured.
    if (!bench().messages().texts().empty()) {
      state.SkipWithError(bench().messages().texts().front().toStdString().c_str());
      break;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != &bench().mainform() && w->objectName() != QStringLiteral("stratchartForm"))
        w->close();
    bench().processevents();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ui_ms"] = uims / runs;
  state.counters["gap_ms"] = gapms / runs;
  if (stop) state.counters["stop_ms"] = stopms / runs;
}

void opencommand(const char* path) { bench().command(QString::fromLatin1(path)); }

void BM_reginterpolwindow(benchmark::State& state) {
  userrun(
      state,
      [] {
        seriessheet();
        opencommand("Transform/Regular interpolation");
      },
      [] { bench().click(QStringLiteral("nButton")); });
}

void procrustes(benchmark::State& state, int dim) {
  userrun(
      state,
      [dim] {
        landmarksheet(10000, dim);
        opencommand("Transform/Landmarks/Procrustes (2D+3D)");
        if (dim == 3) bench().set(QStringLiteral("Radio3D"), QStringLiteral("true"));
      },
      [] { bench().click(QStringLiteral("computeButton")); });
}
void BM_procrustes2dwindow(benchmark::State& state) { procrustes(state, 2); }
void BM_procrustes3dwindow(benchmark::State& state) { procrustes(state, 3); }

void BM_landtranswindow(benchmark::State& state) {
  userrun(
      state,
      [] {
        landmarksheet(10000, 2);
        opencommand("Transform/Landmarks/Transform (2D)");
        bench().set(QStringLiteral("rotarbRadio"), QStringLiteral("true"));
        bench().set(QStringLiteral("rotEdit"), QStringLiteral("30"));
      },
      [] { bench().click(QStringLiteral("computeButton")); });
}

// The chart opened once, given ten panels of a column each, and opened again on the same selection,
// which redraws every panel with its range taken from the data.
void BM_stratchartreopen(benchmark::State& state) {
  userrun(
      state,
      [] {
        seriessheet();
        if (TstratchartForm* chart = stratchartForm()) chart->clearpanels();
        opencommand("Stratigraphy/Stratigraphic chart");
        TstratchartForm& chart = *stratchartForm();
        for (int p = 1; p <= 10; ++p) {
          bench().click(QStringLiteral("addgraphButton"));
          chart.graphs.back()->dataCombo->setCurrentIndex(p + 1);
        }
      },
      [] { opencommand("Stratigraphy/Stratigraphic chart"); });
}

// The index chosen in the window, which asks for its indices per type (the first of each taken).
void BM_similaritymixed(benchmark::State& state) {
  userrun(
      state,
      [] {
        mixedsheet();
        opencommand("Multivariate/Similarity and distance indices");
      },
      [] {
        bench().messages().queue(test::dialogaction(
            [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("closeButton"))->click(); }));
        bench().set(QStringLiteral("corrCombo"), QStringLiteral("Mixed"));
      });
}

}  // namespace

int main(int argc, char** argv) {
  return lumo::workbenchbenchmain(
      argc, argv,
      [] {
        // Stop (Arg 1) only where a run lasts long enough to show its bar.
        const std::pair<const char*, void (*)(benchmark::State&)> stoppable[] = {
            {"BM_reginterpolwindow", &BM_reginterpolwindow},
            {"BM_procrustes2dwindow", &BM_procrustes2dwindow},
            {"BM_similaritymixed", &BM_similaritymixed}};
        const std::pair<const char*, void (*)(benchmark::State&)> quick[] = {
            {"BM_procrustes3dwindow", &BM_procrustes3dwindow},
            {"BM_landtranswindow", &BM_landtranswindow},
            {"BM_stratchartreopen", &BM_stratchartreopen}};
        for (const auto& [name, run] : stoppable)
          benchmark::RegisterBenchmark(name, run)
              ->Arg(0)
              ->Arg(1)
              ->Unit(benchmark::kMillisecond)
              ->Iterations(1)
              ->UseRealTime();
        for (const auto& [name, run] : quick)
          benchmark::RegisterBenchmark(name, run)
              ->Arg(0)
              ->Unit(benchmark::kMillisecond)
              ->Iterations(1)
              ->UseRealTime();
      },
      [] { made.reset(); });
}
