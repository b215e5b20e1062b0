// The correlation window's computation: the linear coefficient with its p values and Bayes factors
// over every pair of many long columns, and Kendall's tau with its permutation p (9999 rearrangements
// per pair).
#include <benchmark/benchmark.h>

#include <QRadioButton>
#include <cmath>

#include "analyses/univariate/correlationUnit.h"
#include "guibench.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

TmyarrayP block(int rows, int cols) {
  auto a = std::make_unique<Tmyarray>();
  a->arr.setlength(rows + 1, cols + 1);
  a->numrows = rows;
  a->numcolumns = cols;
  setrandomseed(-2);
  for (int c = 1; c <= cols; ++c) {
    a->colnames << QString::number(c);
    for (int r = 1; r <= rows; ++r)
      a->arr[r][c] = std::round(1000 * uniformrandom()) + (c % 3) * r / double(rows);
  }
  return a;
}

void choose(QRadioButton* b) {
  b->blockSignals(true);
  b->setChecked(true);
  b->blockSignals(false);
}

void run(benchmark::State& state, int rows, int cols, bool kendall) {
  TcorrelationForm window(nullptr);
  window.arr = block(rows, cols);
  window.M = rows;
  window.N = cols;
  if (kendall) {
    choose(window.kendallRadio);
    choose(window.permutRadio);
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(window.compute());
}

// R on the same shape: cor(x, use = "pairwise.complete.obs") takes 10.3 s on a development machine.
void BM_pearson200x100000(benchmark::State& state) { run(state, 100000, 200, false); }
BENCHMARK(BM_pearson200x100000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_kendallpermutation10x1000(benchmark::State& state) { run(state, 1000, 10, true); }
BENCHMARK(BM_kendallpermutation10x1000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
