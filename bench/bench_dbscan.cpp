// The DBSCAN window as a background task on n rows of 10 normal columns: the time the UI thread
// spends starting the run (ui_ms) and taking its hand-over (handover_ms), the whole run (the
// benchmark's time), and with state.range(1) 1 Stop pressed after a second and the time until the
// run has ended (stop_ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <memory>
#include <random>

#include "analyses/clustering/dbscanUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "guibench.h"

using namespace lumo;

namespace {

TmyarrayP normalrows(int n, int m, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> normal;
  auto arr = std::make_unique<Tmyarray>();
  arr->numrows = n;
  arr->numcolumns = m;
  arr->arr = TarrayDD(n + 1, m + 1);
  for (int i = 1; i <= n; ++i) {
    arr->rownames << QStringLiteral("r%1").arg(i);
    for (int j = 1; j <= m; ++j)
      arr->arr[i][j] = normal(gen);
  }
  for (int j = 1; j <= m; ++j)
    arr->colnames << QStringLiteral("c%1").arg(j);
  return arr;
}

void BM_dbscantask(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TdbscanForm w(nullptr);
  w.arr = normalrows(n, 10, 1);
  w.m = n;
  w.n = 10;
  w.minptsNumber->setRange(3, n);
  w.minptsNumber->setValue(20);
  w.epsilonNumberBox->setvalue(2.5);
  windowrun(state, w, [&] { w.compute(); }, 1);
  benchmark::DoNotOptimize(w.c);
}
BENCHMARK(BM_dbscantask)
    ->Args({20000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
