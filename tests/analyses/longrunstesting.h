// What the tests of the windows that compute as background tasks read while a run goes on.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <string>

#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "sheet/gridmodel.h"
#include "support/workbench.h"

namespace lumo::test {

// How soon Stop or closing the window must end a run. The sanitizers slow the work between two
// checks for Stop several times over; the limit a user meets is the plain build's.
#if defined(__SANITIZE_ADDRESS__)
constexpr int stoplimitms = 2500;
#else
constexpr int stoplimitms = 500;
#endif

// Every cell of the spreadsheet, row by row.
inline QStringList sheetcells(workbench& bench) {
  const Tgridmodel& grid = bench.mainform().grid();
  QStringList cells;
  for (int r = 0; r < grid.rowcount(); ++r)
    for (int c = 0; c < grid.colcount(); ++c)
      cells << grid.cell(c, r);
  return cells;
}

// What the window shows as results: its grids and reports (not the options, which a test changes).
inline std::string outputs(QWidget* w) {
  const QString text = resultstext(w);
  const qsizetype labels = text.indexOf(QStringLiteral("## label"));
  return (labels < 0 ? text : text.left(labels)).toStdString();
}

// Runs the events for up to timeoutms or until done says so; done's last answer.
inline bool eventsuntil(const std::function<bool()>& done, int timeoutms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// While the window's run computes: a timer keeps firing and the bar moves on after its first
// value; false when either waited in vain for timeoutms.
inline bool turnsandadvances(const QProgressBar& bar, int timeoutms) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);
  int first = -1;
  return eventsuntil(
      [&] {
        if (first < 0 && bar.value() > 0) first = bar.value();
        return first >= 0 && bar.value() > first && ticks >= 3;
      },
      timeoutms);
}

// Ends a running task as a user does (Stop, closing the window): the time until every hand-over
// has run, in ms, or -1 when that took over stoplimitms.
inline qint64 msuntilidle(workbench& bench, const std::function<void()>& end) {
  QElapsedTimer clock;
  clock.start();
  end();
  return bench.waitidle(stoplimitms) ? clock.elapsed() : -1;
}

// Pressing "Stop" ends the running work of bench's window within stoplimitms, and the button hides.
inline void expectstopends(workbench& bench, const QPushButton& stop) {
  const qint64 stopped = msuntilidle(bench, [&] { EXPECT_TRUE(bench.click("stopButton")); });
  EXPECT_GE(stopped, 0);
  EXPECT_LT(stopped, stoplimitms);
  EXPECT_FALSE(stop.isVisible());
}

// Closing window w once its bar has moved ends its run within stoplimitms and closes it.
inline void expectclosestops(workbench& bench, QWidget* w, const QProgressBar& bar, int timeoutms) {
  EXPECT_TRUE(eventsuntil([&] { return bar.value() > 0; }, timeoutms));
  const QPointer<QWidget> window = w;
  const qint64 closed = msuntilidle(bench, [&] { EXPECT_TRUE(w->close()); });
  EXPECT_GE(closed, 0);
  EXPECT_LT(closed, stoplimitms);
  EXPECT_TRUE(!window || !window->isVisible());
}

}  // namespace lumo::test
