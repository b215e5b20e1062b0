// Windows whose hand-over at real size is filling tables and drawing rather than computing, driven
// as a user drives them (the sheet filled, the block selected, the command chosen, an option
// changed): ui_ms, the time the window's thread spends in the step measured (the command, or the
// option change after it); gap_ms, the longest time a 10 ms timer then waited until every background
// run had handed over (how long the window was frozen at a stretch in the hand-over); wall_ms, the
// time from the step's start to that end and the window's paint. A case marked stop presses Stop a
// second into the run instead: stop_ms, the time from Stop until the work has ended.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/startup.h"
#include "guibench.h"
#include "support/workbench.h"

namespace {

using lumo::test::workbench;

enum class sheetkind { abundances, grouped, proportions, numbers };

// rows x columns of generated values, fixed seed: positive whole abundances spread over several
// orders of magnitude, one sample per column; normal values with a group column, or without; or a
// percentage and a sample size per row.
QString sheetof(sheetkind kind, int rows, int columns) {
  if (kind == sheetkind::grouped || kind == sheetkind::numbers)
    return lumo::sheettext(rows, columns, kind == sheetkind::grouped);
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
  bool stop = false;
};

void windowrun(benchmark::State& state, const windowcase& c) {
  workbench& bench = benchwith(c.kind, c.rows, c.columns);
  double uims = 0, gapms = 0, wallms = 0, stopms = 0;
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
    if (c.stop) {
      QElapsedTimer running;
      running.start();
      gapms += lumo::longestgap([&] { return running.elapsed() >= 1000; }, 1000);
      QElapsedTimer stopping;
      stopping.start();
      bench.click(QStringLiteral("stopButton"));
      bench.waitidle(600000);
      stopms += stopping.nsecsElapsed() / 1e6;
    } else {
      gapms += lumo::longestgap([] { return lumo::pendingpooltasks() == 0; }, 1800000);
    }
    // Until the window has painted: its graphs are drawn as their boxes paint.
    bench.processevents();
    wallms += wall.nsecsElapsed() / 1e6;
    // A window that refused its input measured nothing: its message says so beside the figures.
    if (const std::vector<QString> said = bench.messages().texts(); !said.empty())
      state.SetLabel(said.front().left(80).toStdString());
    if (QWidget* w = bench.commandwindow()) w->close();
    bench.waitidle(60000);
    bench.processevents();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ui_ms"] = uims / runs;
  state.counters["gap_ms"] = gapms / runs;
  state.counters["wall_ms"] = wallms / runs;
  if (c.stop) state.counters["stop_ms"] = stopms / runs;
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
    {"abundance/logseries-stop", "Model/Abundance distribution", sheetkind::abundances, 100000, 100,
     [](workbench& b) { set(b, "modelCombo", "Log series"); }, true},
    {"LDA/open", "Multivariate/Ordination/Discriminant analysis (LDA)", sheetkind::grouped, 100000, 95, {}},
    {"proportions/open", "Univariate/Multiple proportion CIs", sheetkind::proportions, 100000, 2, {}},
    // Windows that compute on their own thread, opened on 10^5 rows: each must stay under a second
    // or so to keep its place there.
    {"sweep/onesample", "Univariate/One-sample tests (t, Wilcoxon, single-case)", sheetkind::numbers, 100000, 1, {}},
    {"sweep/correlation", "Univariate/Correlation", sheetkind::numbers, 100000, 10, {}},
    {"sweep/intraclass", "Univariate/Intraclass correlation", sheetkind::numbers, 100000, 10, {}},
    {"sweep/outliers", "Univariate/Outlier tests", sheetkind::numbers, 100000, 1, {}},
    {"sweep/manova", "Multivariate/Tests/MANOVA", sheetkind::grouped, 100000, 10, {}},
    {"sweep/naivebayes", "Multivariate/Classifiers/Naive Bayes", sheetkind::grouped, 100000, 10, {}},
    {"sweep/pairedhotelling", "Multivariate/Tests/Paired Hotelling", sheetkind::numbers, 100000, 10, {}},
    {"sweep/dca", "Multivariate/Ordination/Detrended correspondence (DCA)", sheetkind::abundances, 100000, 10, {}},
    {"dca/detrending-stop", "Multivariate/Ordination/Detrended correspondence (DCA)", sheetkind::abundances, 100000,
     10, [](workbench& b) { set(b, "detrendCheck", "false"); }, true},
    {"sweep/rda", "Multivariate/Ordination/Redundancy Analysis (RDA)", sheetkind::numbers, 100000, 10, {}},
    {"sweep/multipleregression", "Model/Linear/Multiple regression (1 dependent, n independent)", sheetkind::numbers,
     100000, 10, {}},
    {"sweep/multivariateregression", "Model/Linear/Multivariate regression (1 independent, n dependent)",
     sheetkind::numbers, 100000, 10, {}},
    {"sweep/glm", "Model/Generalized Linear Model", sheetkind::numbers, 100000, 2, {}},
    {"sweep/logspiral", "Model/Logarithmic spiral", sheetkind::numbers, 100000, 2, {}},
    {"sweep/betadiversity", "Diversity/Beta diversity", sheetkind::abundances, 100000, 10, {}},
    {"sweep/maotau", "Diversity/Sample rarefaction (Mao's tau)", sheetkind::abundances, 100000, 10, {}},
    {"sweep/she", "Diversity/SHE analysis", sheetkind::abundances, 100000, 10, {}},
    {"sweep/diversityttest", "Diversity/Diversity t test", sheetkind::abundances, 100000, 2, {}},
    {"sweep/multitaper", "Timeseries/Spectral analysis/Multitaper", sheetkind::numbers, 100000, 1, {}},
    {"sweep/walsh", "Timeseries/Spectral analysis/Walsh transform", sheetkind::numbers, 100000, 1, {}},
    {"sweep/wavelet", "Timeseries/Spectral analysis/Wavelet transform", sheetkind::numbers, 100000, 1, {}},
    {"sweep/crosscorrelation", "Timeseries/Correlation/Cross correlation", sheetkind::numbers, 100000, 2, {}},
    {"sweep/mannkendall", "Timeseries/Mann-Kendall trend test", sheetkind::numbers, 100000, 1, {}},
    {"sweep/arma", "Timeseries/ARMA", sheetkind::numbers, 100000, 1, {}},
    {"sweep/smoothers", "Timeseries/Simple smoothers", sheetkind::numbers, 100000, 1, {}},
    {"sweep/fir", "Timeseries/FIR filter", sheetkind::numbers, 100000, 1, {}},
    {"sweep/circulartwo", "Geometry/Directional analysis/Circular, two samples", sheetkind::numbers, 100000, 2, {}},
    {"sweep/circularcorrelation", "Geometry/Directional analysis/Circular correlation", sheetkind::numbers, 100000, 2,
     {}},
    {"sweep/nearestneighbours", "Geometry/Point pattern analysis (2D)/Nearest neighbours", sheetkind::numbers, 100000,
     2, {}},
    {"sweep/rangeconfidence", "Stratigraphy/Range confidence interval", sheetkind::numbers, 100000, 1, {}},
    {"sweep/twowayanova", "Univariate/ANOVA etc. (several samples)/Two-way ANOVA", sheetkind::grouped, 100000, 2, {}},
    {"sweep/ancova", "Univariate/ANOVA etc. (several samples)/One-way ANCOVA", sheetkind::grouped, 100000, 2, {}},
    {"sweep/spherical", "Geometry/Directional analysis/Spherical, one sample", sheetkind::numbers, 100000, 2, {}},
    {"sweep/markov", "Timeseries/Markov chain", sheetkind::abundances, 100000, 1, {}},
    {"sweep/xygraph", "Plot/XY graph", sheetkind::numbers, 100000, 2, {}},
    {"sweep/graph", "Plot/Graph", sheetkind::numbers, 100000, 3, {}},
    {"sweep/errorbars", "Plot/XY with error bars", sheetkind::numbers, 100000, 4, {}},
    {"sweep/histogram", "Plot/Histogram", sheetkind::numbers, 100000, 3, {}},
    {"sweep/boxplot", "Plot/Barchart/Boxplot", sheetkind::numbers, 100000, 3, {}},
    {"sweep/stacked", "Plot/Stacked chart", sheetkind::abundances, 100000, 3, {}},
    {"sweep/percentiles", "Plot/Percentiles", sheetkind::numbers, 100000, 3, {}},
    {"sweep/normalprobability", "Plot/Normal probability plot", sheetkind::numbers, 100000, 1, {}},
    {"sweep/ternary", "Plot/Ternary plot", sheetkind::abundances, 100000, 3, {}},
    {"sweep/bubble", "Plot/Bubble plot", sheetkind::abundances, 100000, 3, {}},
    {"sweep/matrixplot", "Plot/Matrix plot", sheetkind::numbers, 100000, 10, {}},
    {"sweep/radar", "Plot/Radar chart", sheetkind::abundances, 100000, 3, {}},
    {"sweep/polar", "Plot/Polar plot", sheetkind::abundances, 100000, 2, {}},
    {"sweep/vector", "Plot/Vector plot", sheetkind::numbers, 100000, 4, {}},
    {"sweep/scatter3d", "Plot/3D plots/Scatter/bubble/line", sheetkind::numbers, 100000, 3, {}},
    // 10^5 points in their rows' symbols and colours, with the key of three groups.
    {"XYgraph/open", "Plot/XY graph", sheetkind::grouped, 100000, 2, {}},
    // Analysis windows of several graph tabs, each drawn once it is in view: a scatter of 10^5 scores
    // with its loadings and scree; a fit through 10^5 points with its residuals.
    {"PCA/open", "Multivariate/Ordination/Principal components (PCA)", sheetkind::grouped, 100000, 10, {}},
    {"PCA/scatter", "Multivariate/Ordination/Principal components (PCA)", sheetkind::grouped, 100000, 10,
     [](workbench& b) {
       b.commandwindow()->findChild<QTabWidget*>(QStringLiteral("TabControl1"))->setCurrentIndex(1);
       b.processevents();
     }},
    {"regression/open", "Model/Linear/Bivariate regression", sheetkind::numbers, 100000, 2, {}},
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
