// The nearest neighbours window's computation (area, every point's nearest neighbour, report, table
// and histogram) on uniform random points, with each edge option.
#include <benchmark/benchmark.h>

#include <QComboBox>

#include "analyses/spatial/neighbourUnit.h"
#include "guibench.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

void BM_neighbourcompute(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TneighbourForm window(nullptr);
  window.columns = std::make_unique<Tcolumns>();
  window.vec1 = TarrayD(n + 1);
  window.vec2 = TarrayD(n + 1);
  setrandomseed(-2);
  for (int i = 1; i <= n; ++i) {
    window.vec1[i] = 100 * uniformrandom();
    window.vec2[i] = 50 * uniformrandom();
  }
  window.N = n;
  window.edgeCombo->setCurrentIndex(static_cast<int>(state.range(1)));
  for (auto _ : state)
    window.compute();
}
// Edge options 0 "None", 1 "Wrap-around", 2 "Donnelly".
BENCHMARK(BM_neighbourcompute)->ArgsProduct({{20000, 100000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
