// Group overlays on large scatter plots: the spanning tree holds every pair (time and memory grow
// with the square of the point count), and gift wrapping tests each candidate edge against all
// points of the group.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>
#include <random>

#include "graph/groverlays.h"
#include "graph/grspantree.h"

using namespace lumo;

namespace {

void BM_minspantree(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> px(n), py(n);
  for (std::int32_t i = 0; i < n; ++i) {
    px[i] = u(rng);
    py[i] = u(rng);
  }
  TarrayDD d(n, n);
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = 0; b < n; ++b)
      d[a][b] = std::hypot(px[a] - px[b], py[a] - py[b]);
  const std::int64_t pairs = std::int64_t{n} * (n - 1) / 2;
  TarrayD parent(n);
  TarrayDD pairlist(pairs, 3), result(n - 1, 3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(minspantree(n, pairs, parent, d, pairlist, result));
  }
}

// One group of points spread over a disc.
void BM_addgrouphulls(benchmark::State& state) {
  const auto n = static_cast<std::ptrdiff_t>(state.range(0));
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> u(0, 1);
  TarrayD x(n + 1), y(n + 1);
  TarrayI groups(n + 1, 1);
  TarrayCol colors(n + 1, 0xFF000000);
  for (std::ptrdiff_t i = 1; i <= n; ++i) {
    const double r = std::sqrt(u(rng)), t = 6.283185307179586 * u(rng);
    x[i] = r * std::cos(t);
    y[i] = r * std::sin(t);
  }
  QImage bitmap(400, 300, QImage::Format_ARGB32_Premultiplied);
  grcontextP grc = newgraph(bitmap, nullptr, nullptr);
  for (auto _ : state) {
    cleargraph(grc);
    addgrouphulls(grc, x, y, groups, 1, colors, false);
  }
  freegraph(grc);
}

}  // namespace

BENCHMARK(BM_minspantree)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_addgrouphulls)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
