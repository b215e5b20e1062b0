// main of the benchmarks whose windows need an application: they run without a screen; and the run
// of a window that computes as a background task.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <functional>

#include "app/pooltask.h"

namespace lumo {

// The window's compute to its hand-over: the time the UI thread spends starting it (ui_ms) and
// taking its hand-over (handover_ms), the whole run the wall time. state.range(stoparg) 1 stops the
// run after a second instead: stop_ms is the time from Stop until its work has ended.
template <class Form>
void windowrun(benchmark::State& state, Form& w, const std::function<void()>& compute, int stoparg = 0) {
  const bool stop = state.range(stoparg) == 1;
  double uims = 0, handms = 0, stopms = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    compute();
    uims += clock.nsecsElapsed() / 1e6;
    if (stop) {
      QElapsedTimer wait;
      wait.start();
      while (wait.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      clock.restart();
      w.template findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
      waitpooltasks(60000);
      stopms += clock.nsecsElapsed() / 1e6;
      continue;
    }
    // The hand-over's share of the UI thread: the call of the event loop in which the busy state ended.
    while (w.processing) {
      clock.restart();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (!w.processing)
        handms += clock.nsecsElapsed() / 1e6;
      else
        QThread::msleep(1);
    }
    waitpooltasks(600000);
  }
  state.counters["ui_ms"] = uims / static_cast<double>(state.iterations());
  if (!stop) state.counters["handover_ms"] = handms / static_cast<double>(state.iterations());
  if (stop) state.counters["stop_ms"] = stopms / static_cast<double>(state.iterations());
}

inline int guibenchmain(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace lumo
