// The 3-D scene models: the scatter plot of 10^4 "Star" points (four marker cylinders, a stick and a
// line each: about 7 x 10^4 objects) and the surface mesh of a 1000 x 1000 block (4 x 10^6 vertices).
// Goal: each built in under a second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/plot/plot3dUnit.h"
#include "analyses/plot/surfaceUnit.h"
#include "graph/view3d.h"
#include "guibench.h"

using namespace lumo;

namespace {

void scatterstars(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Tplot3dForm window(nullptr);
  window.arr = std::make_unique<Tmyarray>();
  window.arr->colnames = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
  window.num = n;
  window.vecx = TarrayD(n + 1);
  window.vecy = TarrayD(n + 1);
  window.vecz = TarrayD(n + 1);
  window.colors = TarrayCol(n + 1, 0xFF336699);
  for (int i = 1; i <= n; ++i) {
    window.vecx[i] = std::sin(i * 0.37);
    window.vecy[i] = std::cos(i * 0.11) * 3;
    window.vecz[i] = i % 97;
    window.symbols << QStringLiteral("Star");
  }
  for (auto _ : state) {
    window.plotpoints();
    benchmark::DoNotOptimize(window.Viewport3D1->scene.objects.data());
  }
  state.counters["objects"] = double(window.Viewport3D1->scene.objects.size());
}
BENCHMARK(scatterstars)->Arg(10000)->Unit(benchmark::kMillisecond);

void surfacemesh(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TsurfaceForm window(nullptr);
  window.arr = std::make_unique<Tmyarray>();
  window.arr->numrows = window.arr->numcolumns = n;
  window.arr->arr.setlength(n + 1, n + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      window.arr->arr[i][j] = std::sin(i * 0.01) * std::cos(j * 0.013);
  for (auto _ : state) {
    window.GenerateMesh();
    benchmark::DoNotOptimize(window.Viewport3D1->scene.meshes.data());
  }
  state.counters["vertices"] = double(window.Viewport3D1->scene.meshes.back().vertexcount());
}
BENCHMARK(surfacemesh)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
