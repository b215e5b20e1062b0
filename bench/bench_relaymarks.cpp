// The correspondence analysis relay plot's marks: a dot and a bar for every cell of the table,
// added one object each or as one Dotset and one Lineset, and drawn. The resident memory the marks
// add is reported a cell; 10^5 x 90 cells (9 x 10^6) are added only as sets.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QImage>
#include <fstream>
#include <random>
#include <vector>

#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "guibench.h"

using namespace lumo;

namespace {

double residentbytes() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Arguments: sets (0 or 1), rows, columns, draw (0 or 1).
void BM_relaymarks(benchmark::State& state) {
  const bool sets = state.range(0) != 0, draw = state.range(3) != 0;
  const auto rows = static_cast<int>(state.range(1)), cols = static_cast<int>(state.range(2));
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  for (auto _ : state) {
    QImage bitmap(50 * cols + 100, 400, QImage::Format_ARGB32_Premultiplied);
    grcontextP grc = newgraph(bitmap, nullptr, nullptr);
    grc->xscalestart = 0;
    grc->xscaleend = cols + 1;
    grc->yscalestart = 0;
    grc->yscaleend = 105;
    setscale(grc);
    const double before = residentbytes();
    std::vector<double> dotx, doty, barx, bary;
    for (int p = 1; p <= cols; ++p) {
      const double relay = p - 0.3;
      addline(grc, relay, 0, relay, 100, 1, black, Tstrokedash::solid, -1);
      for (int i = 1; i <= rows; ++i) {
        const double end = relay + 0.75 * u(rng), s = 1 + 99 * u(rng);
        if (sets) {
          dotx.push_back(end);
          doty.push_back(s);
          barx.insert(barx.end(), {end, relay});
          bary.insert(bary.end(), {s, s});
        } else {
          adddot(grc, end, s, 2, blue);
          addline(grc, end, s, relay, s, 2, blue, Tstrokedash::solid, -1);
        }
      }
    }
    if (sets) {
      adddotset(grc, std::move(dotx), std::move(doty), 2, blue);
      addlineset(grc, std::move(barx), std::move(bary), 2, blue);
    }
    state.counters["bytes_per_cell"] = (residentbytes() - before) / (double(rows) * cols);
    if (draw) benchmark::DoNotOptimize(drawgraph(grc));
    freegraph(grc);
  }
}
BENCHMARK(BM_relaymarks)
    ->Args({0, 10000, 90, 1})
    ->Args({1, 10000, 90, 1})
    ->Args({1, 100000, 90, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
