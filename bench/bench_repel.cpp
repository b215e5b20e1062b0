// The label repel at its limit of 500 labels, which every render, resize and zoom of a labelled
// scatter plot pays for: ten passes over all pairs.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include "graph/grrepel.h"
#include "graph/grscale.h"
#include "graph/grtext.h"

using namespace lumo;

namespace {

// Text measurement needs a GUI application; one for the whole program.
void ensureapplication() {
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_repel";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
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

}  // namespace

BENCHMARK(BM_repellabels)->Arg(50)->Arg(maxrepellabels)->Unit(benchmark::kMillisecond);
