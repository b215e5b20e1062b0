// main of the benchmarks whose windows need an application: they run without a screen.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QString>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <random>

#include "app/application.h"
#include "app/pooltask.h"
#include "app/startup.h"

namespace lumo {

inline int guibenchmain(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The type row and the name row of a generated sheet: columns v1 .. v<columns> of numbers, and a
// Group column g when grouped.
inline QString sheethead(int columns, bool grouped = false) {
  QString s, names = QStringLiteral("name");
  for (int c = 1; c <= columns; ++c) {
    s += QStringLiteral("\t-");
    names += QStringLiteral("\tv%1").arg(c);
  }
  if (grouped) {
    s += QStringLiteral("\tGroup");
    names += QStringLiteral("\tg");
  }
  return s + QStringLiteral("\n") + names;
}

// rows x columns of normal values whose means move with a group column (levels a, b, c) when
// grouped, so that groups, clusters and components are not trivial.
inline QString sheettext(int rows, int columns, bool grouped) {
  std::mt19937 draw(159);
  std::normal_distribution<double> normal;
  QString s = sheethead(columns, grouped);
  for (int r = 1; r <= rows; ++r) {
    const int g = r % 3;
    s += QStringLiteral("\nr%1").arg(r);
    for (int c = 1; c <= columns; ++c)
      s += QStringLiteral("\t%1").arg(normal(draw) + 0.3 * g * (c % 4), 0, 'f', 3);
    if (grouped) s += QStringLiteral("\t") + QChar(u'a' + g);
  }
  return s;
}

// main of the benchmarks that drive windows through the test workbench: the program's own
// application and hooks, the benchmarks registerall adds, and no work left running at the end;
// beforeexit frees what must go before the application does (workbenches, windows).
inline int workbenchbenchmain(int argc, char** argv, const std::function<void()>& registerall,
                              const std::function<void()>& beforeexit = {}) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  Tapplication app(argc, argv);
  installnumlibhook();
  installgraphhooks();
  if (registerall) registerall();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  finishpooltasks();
  if (beforeexit) beforeexit();
  return 0;
}

// Runs events until idle or timeoutms; the longest wait of a 10 ms timer meanwhile, in ms.
inline double longestgap(const std::function<bool()>& idle, int timeoutms) {
  QElapsedTimer clock, since;
  clock.start();
  since.start();
  double gap = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    gap = std::max(gap, since.nsecsElapsed() / 1e6 - 10);
    since.restart();
  });
  timer.start(10);
  while (!idle() && clock.elapsed() < timeoutms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return std::max(gap, since.nsecsElapsed() / 1e6 - 10);
}

// One compute of window w (a window that computes as a background task) to its hand-over, or with
// stop, Stop after a second. Counters: ui_ms the time the UI thread spends starting the run,
// handover_ms its time in the call of the event loop in which the run was handed over, freeze_ms
// the longest the event loop went without turning during the run (the hand-over included), stop_ms
// the time from Stop until the work has ended.
template <class Form>
void windowrun(benchmark::State& state, Form& w, const std::function<void()>& compute, bool stop) {
  double uims = 0, handms = 0, stopms = 0, freezems = 0;
  // The windows name their running flag processing, or computing where processing is something else.
  auto running = [&w] {
    if constexpr (requires { w.processing; })
      return static_cast<bool>(w.processing);
    else
      return static_cast<bool>(w.computing);
  };
  for (auto _ : state) {
    QElapsedTimer clock, gap;
    qint64 longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longest = std::max(longest, gap.elapsed());
      gap.restart();
    });
    ticker.start(10);
    clock.start();
    compute();
    uims += clock.nsecsElapsed() / 1e6;
    gap.start();
    if (stop) {
      QElapsedTimer wait;
      wait.start();
      while (wait.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      clock.restart();
      w.template findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
      waitpooltasks(600000);
      stopms += clock.nsecsElapsed() / 1e6;
    } else {
      while (running()) {
        clock.restart();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!running())
          handms += clock.nsecsElapsed() / 1e6;
        else
          QThread::msleep(1);
      }
      waitpooltasks(600000);
    }
    longest = std::max(longest, gap.elapsed());
    freezems = std::max(freezems, static_cast<double>(longest));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ui_ms"] = uims / n;
  state.counters["freeze_ms"] = freezems;
  if (stop)
    state.counters["stop_ms"] = stopms / n;
  else
    state.counters["handover_ms"] = handms / n;
}

// The same with Stop when the benchmark's argument stoparg is 1.
template <class Form>
void windowrun(benchmark::State& state, Form& w, const std::function<void()>& compute, int stoparg = 0) {
  windowrun(state, w, compute, state.range(stoparg) == 1);
}

}  // namespace lumo
