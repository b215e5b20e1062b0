// The windows that compute as background tasks, measured as a user meets them: one compute to its
// hand-over, or Stop a second into the run.
#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <functional>

#include "app/pooltask.h"

namespace lumo {

// compute of window w (a window with a Stop button) to its hand-over, or with
// stop Stop after a second: the time the UI thread spends starting the run (ui_ms) and taking its
// hand-over (handover_ms), and the time from Stop until the work has ended (stop_ms).
template <class Form>
void windowrun(benchmark::State& state, Form& w, const std::function<void()>& compute, bool stop) {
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
      waitpooltasks(600000);
      stopms += clock.nsecsElapsed() / 1e6;
      continue;
    }
    // The hand-over's share of the UI thread: the call of the event loop in which the busy state ended.
    while (pendingpooltasks() > 0) {
      clock.restart();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (pendingpooltasks() == 0)
        handms += clock.nsecsElapsed() / 1e6;
      else
        QThread::msleep(1);
    }
    waitpooltasks(600000);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["ui_ms"] = uims / n;
  if (stop)
    state.counters["stop_ms"] = stopms / n;
  else
    state.counters["handover_ms"] = handms / n;
}

}  // namespace lumo
