// What the benchmarks that drive windows through the test workbench share: the generated sheets
// they fill and the measure of how long the window's thread was frozen while a run went on.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <random>

namespace lumo::bench {

// rows x columns of normal values whose means move with a group column (levels a, b, c) when
// grouped, so that groups, clusters and components are not trivial.
inline QString sheettext(int rows, int columns, bool grouped) {
  std::mt19937 draw(159);
  std::normal_distribution<double> normal;
  QString s, names = QStringLiteral("name");
  for (int c = 1; c <= columns; ++c) {
    s += QStringLiteral("\t-");
    names += QStringLiteral("\tv%1").arg(c);
  }
  if (grouped) {
    s += QStringLiteral("\tGroup");
    names += QStringLiteral("\tg");
  }
  s += QStringLiteral("\n") + names;
  for (int r = 1; r <= rows; ++r) {
    const int g = r % 3;
    s += QStringLiteral("\nr%1").arg(r);
    for (int c = 1; c <= columns; ++c)
      s += QStringLiteral("\t%1").arg(normal(draw) + 0.3 * g * (c % 4), 0, 'f', 3);
    if (grouped) s += QStringLiteral("\t") + QChar(u'a' + g);
  }
  return s;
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

}  // namespace lumo::bench
