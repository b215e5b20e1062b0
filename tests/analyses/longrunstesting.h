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
#include <vector>

#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "sheet/gridmodel.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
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

// A window of a long-run table: its command, an input of some seconds' work, its bar, the figures
// it shows outside the grids and reports, a run that ends soon once the command has opened, and a
// long one.
struct longrunwindow {
  const char* name;
  QString path;
  std::function<QString()> sheet;
  const char* bar;
  std::vector<const char*> labels;
  std::function<void(workbench&)> shortrun;
  std::function<void(workbench&)> longrun;
};

// A user's rerun of the command on the block given (a range of the sheet, or "all"): the window's
// data taken anew, then its computation.
inline std::function<void(workbench&)> rerun(const QString& path, const char* range) {
  return [path, range](workbench& b) {
    EXPECT_TRUE(b.select(range));
    EXPECT_EQ(b.command(path).status, workbench::outcome::ran);
  };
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

// The whole check of a window whose command has just opened on an input of some seconds' work:
// after shortrun has ended, longrun's run keeps the event loop turning and the bar moving until
// Stop, which ends it at once and leaves the shown results (grids, reports, the named labels) and
// the sheet as they were; then a second long run is ended by closing the window.
inline void expectstoppableandclosable(workbench& bench, QWidget* w, const char* barname,
                                       const std::vector<const char*>& labels,
                                       const std::function<void(workbench&)>& shortrun,
                                       const std::function<void(workbench&)>& longrun) {
  auto* bar = w->findChild<QProgressBar*>(barname);
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(bar && stop);
  shortrun(bench);
  ASSERT_TRUE(bench.waitidle(60000));
  EXPECT_FALSE(stop->isVisible());
  const QString before = shownresults(w, labels);
  EXPECT_FALSE(before.isEmpty());
  const QStringList sheet = sheetcells(bench);
  bench.messages().clear();

  longrun(bench);
  EXPECT_TRUE(stop->isVisible());
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(turnsandadvances(*bar, 30000)) << "the bar stayed at " << bar->value();
  EXPECT_EQ(pendingpooltasks(), 1);
  expectstopends(bench, *stop);
  EXPECT_EQ(shownresults(w, labels), before);
  EXPECT_EQ(sheetcells(bench), sheet);
  EXPECT_TRUE(bench.messages().messages.empty());

  longrun(bench);
  expectclosestops(bench, w, *bar, 30000);
  EXPECT_EQ(sheetcells(bench), sheet);
}

// The whole check of each window of a table, each opened on its input by its command.
inline void expecttablestoppableandclosable(const std::vector<longrunwindow>& table) {
  for (const longrunwindow& c : table) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(c.path);
    bench.sheet(c.sheet());
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    expectstoppableandclosable(bench, w, c.bar, c.labels, c.shortrun, c.longrun);
  }
}

}  // namespace lumo::test
