// The SVG export of a graph holding a 4000 x 4000 Matrix (a fine kriging or density map): the
// raster, its cut to the viewport and the PNG inside the file.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>

#include "graph/grraster.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "guibench.h"

using namespace lumo;

namespace {

void BM_rastersvg(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QImage bitmap(900, 700, QImage::Format_ARGB32_Premultiplied);
  grcontextP grc = newgraph(bitmap, nullptr, nullptr);
  grc->xscaleend = n;
  grc->yscaleend = n;
  grc->colorscalemin = -1.3;
  grc->colorscalemax = 1.3;
  setscale(grc);
  TarrayDD m(n + 1, n + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      m[i][j] = std::sin(i / 137.0) * std::cos(j / 253.0) + 0.3 * std::sin((i + j) / 91.0);
  addmatrix(grc, m, 0, 0, n, n, 0, 0, false);
  QTemporaryDir dir;
  for (auto _ : state) {
    grc->svgfile.setFileName(dir.filePath(QStringLiteral("raster.svg")));
    grc->svgfile.open(QIODevice::WriteOnly);
    grc->svg = true;
    drawgraph(grc);
    grc->svg = false;
    grc->svgfile.close();
  }
  state.counters["bytes"] = static_cast<double>(QFileInfo(dir.filePath(QStringLiteral("raster.svg"))).size());
  freegraph(grc);
}

}  // namespace

BENCHMARK(BM_rastersvg)->Arg(4000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
