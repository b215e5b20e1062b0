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
  const bool stop = state.range(1) == 1;
  TdbscanForm w(nullptr);
  w.arr = normalrows(n, 10, 1);
  w.m = n;
  w.n = 10;
  w.minptsNumber->setRange(3, n);
  w.minptsNumber->setValue(20);
  w.epsilonNumberBox->setvalue(2.5);
  double uims = 0, handms = 0, stopms = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    w.compute();
    uims += clock.nsecsElapsed() / 1e6;
    if (stop) {
      QElapsedTimer wait;
      wait.start();
      while (wait.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      clock.restart();
      w.findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
      waitpooltasks(600000);
      stopms += clock.nsecsElapsed() / 1e6;
      continue;
    }
    while (w.processing) {
      clock.restart();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (!w.processing)
        handms += clock.nsecsElapsed() / 1e6;
      else
        QThread::msleep(1);
    }
    waitpooltasks(600000);
    benchmark::DoNotOptimize(w.c);
  }
  state.counters["ui_ms"] = uims / static_cast<double>(state.iterations());
  if (!stop) state.counters["handover_ms"] = handms / static_cast<double>(state.iterations());
  if (stop) state.counters["stop_ms"] = stopms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_dbscantask)
    ->Args({20000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
