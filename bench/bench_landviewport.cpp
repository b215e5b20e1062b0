// The 3-D landmark scene: 3333 landmarks (10^4 coordinates) and 1000 links, built from the mean
// shape and moved to a new score. Goals: built in under 1 s, a score change applied in under 50 ms.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/landmarks/landviewport.h"
#include "graph/view3d.h"
#include "guibench.h"

using namespace lumo;

namespace {

struct Tlandscene {
  static constexpr int n = 3333;
  TarrayD mean = TarrayD(3 * n + 1), direction = TarrayD(3 * n + 1);
  std::vector<std::vector<int>> polygons;
  double score = 0.1;
  Tlandviewport view;
  Tlandscene() {
    for (int j = 1; j <= 3 * n; ++j) {
      mean[j] = std::sin(j * 0.37) * 50 + j % 7;
      direction[j] = std::cos(j * 0.11);
    }
    // 333 closed rings of three landmarks and one line: 1000 links.
    for (int r = 0; r < 333; ++r)
      polygons.push_back({3 * r + 1, 3 * r + 2, 3 * r + 3});
    polygons.push_back({1, n});
    view.shown = [this](int k) {
      return Tvec3{mean[3 * k - 2] + score * direction[3 * k - 2],
                   mean[3 * k - 1] + score * direction[3 * k - 1], mean[3 * k] + score * direction[3 * k]};
    };
  }
};

void landviewportbuild(benchmark::State& state) {
  Tlandscene s;
  for (auto _ : state) {
    s.view.plotpoints(s.mean, 3 * Tlandscene::n, s.polygons);
    benchmark::DoNotOptimize(s.view.Viewport3D1->scene.objects.data());
  }
  state.counters["objects"] = double(s.view.Viewport3D1->scene.objects.size());
}
BENCHMARK(landviewportbuild)->Unit(benchmark::kMillisecond);

void landviewportscore(benchmark::State& state) {
  Tlandscene s;
  s.view.plotpoints(s.mean, 3 * Tlandscene::n, s.polygons);
  for (auto _ : state) {
    s.score = s.score == 0.1 ? 0.2 : 0.1;
    s.view.setsticksize();
    benchmark::DoNotOptimize(s.view.Viewport3D1->scene.objects.data());
  }
}
BENCHMARK(landviewportscore)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
