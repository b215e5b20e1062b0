// "Optimize smoothing" of the smoothing spline and LOESS windows runs as a background task: the
// event loop keeps turning, one bar advances over all candidate factors, Stop ends the run at once
// with the earlier outputs and the sheet kept, closing the window stops it, and a run to its end
// shows what the foreground computation gives.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <functional>

#include "analyses/curvefit/deboorUnit.h"
#include "analyses/curvefit/loessUnit.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "longrunstesting.h"
#include "numlib/lowess.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "ordinationtesting.h"
#include "sheet/gridmodel.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longrunssmoothers {

// n rows of x, y and (with errors) s(y): a slow wave with a deterministic scatter, a few tied x.
QString generatedsheet(int n, bool errors) {
  QString s = errors ? QStringLiteral("\t-\t-\t-\n\tx\ty\ts") : QStringLiteral("\t-\t-\n\tx\ty");
  for (int i = 1; i <= n; ++i) {
    const int x = i - (i % 97 == 0 ? 1 : 0);
    s += QStringLiteral("\nr%1\t%2\t%3")
             .arg(i)
             .arg(x)
             .arg(std::sin(x * 0.01) * 3 + std::sin(i * 7.1), 0, 'g', 10);
    if (errors) s += QStringLiteral("\t0.5");
  }
  return s;
}

// What the window shows: its grids and the smoothing box.
std::string outputs(QWidget* w) {
  const QString text = resultstext(w);
  const qsizetype labels = text.indexOf(QStringLiteral("## label"));
  return ((labels < 0 ? text : text.left(labels)) + QStringLiteral("|") +
          w->findChild<QLineEdit*>("smoothEdit")->text())
      .toStdString();
}

struct smoothercase {
  const char* name;
  const char* path;
  const char* button;  // "Optimize smoothing"
  bool errors;         // a column of s(y)
  int longn;           // rows of an input of some seconds' work
  // The factor the foreground computation chooses, from the seed -2, as the box shows it.
  std::function<QString(QWidget*)> foreground;
};

const std::vector<smoothercase>& cases() {
  static const std::vector<smoothercase> table = {
      {"smoothing spline", "Model/Smoothing spline", "crossvalButton", true, 1000,
       [](QWidget* w) {
         auto* form = qobject_cast<TdeboorForm*>(w);
         return QString::fromStdString(formatg(form->crossvalidate(), 15, 2));
       }},
      {"LOESS", "Model/LOESS smoothing", "optimButton", false, 3000,
       [](QWidget* w) {
         auto* form = qobject_cast<TloessForm*>(w);
         setrandomseed(-2);
         return QString::fromStdString(
             formatg(loesscrossvalidate(form->vec1, form->vec2, form->nomiss), 15, 2));
       }},
  };
  return table;
}

// On an input of some seconds' work the event loop keeps turning and the bar moves until Stop,
// which ends the run at once and leaves the window and the sheet as they were; then a run ended
// by closing the window.
TEST(longrunssmoothers, responsivestoppableandclosable) {
  for (const smoothercase& c : cases()) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(c.path);
    bench.sheet(generatedsheet(c.longn, c.errors));
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    ASSERT_TRUE(bench.waitidle());
    auto* bar = w->findChild<QProgressBar*>("TMSFMXProgressBar1");
    auto* stop = w->findChild<QPushButton*>("stopButton");
    ASSERT_TRUE(bar && stop);
    EXPECT_FALSE(stop->isVisible());
    const std::string before = outputs(w);
    const QStringList sheet = sheetcells(bench);

    EXPECT_TRUE(bench.click(c.button));
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(turnsandadvances(*bar, 60000)) << "the bar stayed at " << bar->value();
    EXPECT_EQ(pendingpooltasks(), 1);

    expectstopends(bench, *stop);
    EXPECT_EQ(outputs(w), before);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();

    // Closing the window while it computes stops the run and closes it.
    EXPECT_TRUE(bench.click(c.button));
    expectclosestops(bench, w, *bar, 60000);
    EXPECT_EQ(sheetcells(bench), sheet);
  }
}

// A run to its end writes the factor that the foreground computation chooses into the box and
// shows the fit that Compute with that factor shows; the sheet is not written.
TEST(longrunssmoothers, runtotheendasintheforeground) {
  for (const smoothercase& c : cases()) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(c.path);
    bench.sheet(generatedsheet(150, c.errors));
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    ASSERT_TRUE(bench.waitidle());
    const QStringList sheet = sheetcells(bench);
    setrandomseed(-2);
    EXPECT_TRUE(bench.click(c.button));
    ASSERT_TRUE(bench.waitidle());
    const std::string background = outputs(w);
    const QString factor = w->findChild<QLineEdit*>("smoothEdit")->text();
    EXPECT_EQ(factor, c.foreground(w));
    // The factor is not the opening one, so the fit shown has changed.
    EXPECT_NE(factor, c.errors ? QStringLiteral("1") : QString::fromStdString(formatg(0.3)));
    bench.setoption("smoothEdit", factor);
    EXPECT_TRUE(bench.click("computeButton"));
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(outputs(w), background);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
  }
}

}  // namespace test_longrunssmoothers
