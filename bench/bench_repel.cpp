// The label repel at its limit of 500 labels, which every render, resize and zoom of a labelled
// scatter plot pays for: ten passes over all pairs. And a render of a scatter of 10^5 labelled
// rows, beyond the repel's limit, as an ordination window hands one over: each label measured and
// drawn.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <cmath>

#include "graph/grrender.h"
#include "graph/grrepel.h"
#include "graph/grscale.h"
#include "graph/grtext.h"

using namespace lumo;

namespace {

// Text measurement needs a GUI application, and a graph its preferences window; one for the whole
// program.
void ensureapplication() {
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_repel";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  (void)app;
}

void BM_repellabels(benchmark::State& state) {
  ensureapplication();
  QImage bitmap(900, 700, QImage::Format_ARGB32_Premultiplied);
  grcontextP grc = newgraph(bitmap, nullptr, nullptr);
  grc->xscaleend = 10;
  grc->yscaleend = 10;
  setscale(grc);
  const int n = static_cast<int>(state.range(0));
  for (int k = 0; k < n; ++k)
    addtext(grc, 0.5 + 0.375 * (k % 25), 0.5 + 0.45 * (k / 25 % 20), 2, 0xFF000000, QStringLiteral("label"),
            true);
  QPainter canvas(&grc->bitmap);
  for (auto _ : state) {
    repellabels(grc, canvas);
    benchmark::DoNotOptimize(grc->grobjects.front()->x1);
  }
  canvas.end();
  freegraph(grc);
}

void BM_labelledscatter(benchmark::State& state) {
  ensureapplication();
  QImage bitmap(520, 440, QImage::Format_ARGB32_Premultiplied);
  grcontextP grc = newgraph(bitmap, nullptr, nullptr);
  const int n = static_cast<int>(state.range(0));
  // Scores spread as an ordination's are, the row names as a sheet gives them.
  for (int k = 1; k <= n; ++k) {
    const double x = std::sin(k * 0.7071) * std::sqrt(k % 97 + 1.0), y = std::cos(k * 1.3) * (k % 13) / 3.0;
    addtext(grc, x, y, 2, 0xFF000000, QStringLiteral("Row %1").arg(k), true);
  }
  autoscale(grc, true, true);
  for (auto _ : state)
    benchmark::DoNotOptimize(drawgraph(grc));
  freegraph(grc);
}

}  // namespace

BENCHMARK(BM_labelledscatter)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_repellabels)->Arg(50)->Arg(maxrepellabels)->Unit(benchmark::kMillisecond);
