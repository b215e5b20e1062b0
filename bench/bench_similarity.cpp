// The similarity matrix window at 2,000 rows: the matrix of 4 million cells recomputed and shown, a
// screenful of it drawn afterwards, and the whole grid as text as Copy makes it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <cmath>

#include "analyses/multitests/similarityUnit.h"
#include "app/resultgrid.h"
#include "guibench.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

constexpr int rows = 2000, cols = 20;

void load(TsimilarityForm& window) {
  auto a = std::make_unique<Tmyarray>();
  a->arr.setlength(rows + 1, cols + 1);
  a->numrows = rows;
  a->numcolumns = cols;
  setrandomseed(-2);
  for (int c = 1; c <= cols; ++c) {
    a->colnames << QString::number(c);
    a->datatypes << QStringLiteral("-");
  }
  for (int r = 1; r <= rows; ++r) {
    a->rownames << QString::number(r);
    for (int c = 1; c <= cols; ++c)
      a->arr[r][c] = std::round(100 * uniformrandom());
  }
  window.arr = std::move(a);
  window.M = rows;
  window.N = cols;
}

// R on the same shape: as.matrix(dist(x)) takes 0.06 s (see the closing figures).
void BM_recomputeandshow2000(benchmark::State& state) {
  TsimilarityForm window(nullptr);
  load(window);
  window.resize(800, 600);
  window.show();
  for (auto _ : state) {
    window.recompute();
    window.simGrid->viewport()->repaint();
    QApplication::processEvents();
  }
  state.counters["cells"] = double(rows + 1) * (rows + 1);
}
BENCHMARK(BM_recomputeandshow2000)->Unit(benchmark::kMillisecond);

// The index changed in the box, as a user does it, then a scroll to the far corner.
void BM_changeindexandscroll2000(benchmark::State& state) {
  TsimilarityForm window(nullptr);
  load(window);
  window.resize(800, 600);
  window.show();
  int i = 0;
  for (auto _ : state) {
    window.corrCombo->setCurrentIndex(i++ % 2 == 0 ? 4 : 0);
    window.simGrid->scrollToBottom();
    window.simGrid->viewport()->repaint();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_changeindexandscroll2000)->Unit(benchmark::kMillisecond);

void BM_gridtotext2000(benchmark::State& state) {
  TsimilarityForm window(nullptr);
  load(window);
  window.recompute();
  for (auto _ : state)
    benchmark::DoNotOptimize(gridtotext(*window.simGrid));
}
BENCHMARK(BM_gridtotext2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
