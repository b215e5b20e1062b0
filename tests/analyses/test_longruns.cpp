// The long computations of the command windows run as background tasks: the event loop keeps
// turning, the bar advances, Stop ends the run at once with the earlier outputs kept, closing the
// window stops it, and a run to its end computes what the window computed in the foreground.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <functional>
#include <vector>

#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "longrunstesting.h"
#include "numlib/matrixhelpers.h"
#include "numlib/numtext.h"
#include "numlib/permtests.h"
#include "numlib/randomgenerators.h"
#include "ordinationtesting.h"
#include "sheet/gridmodel.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longruns {

// n rows of two columns in two groups that overlap, so that the permutations have work to do:
// alternating, or the first half and the second (two blocks of rows on the same objects).
QString generatedsheet(int n, bool halves) {
  QString s = QStringLiteral("\t-\t-\tGroup\n\tx\ty\tg");
  for (int i = 1; i <= n; ++i)
    s += QStringLiteral("\nr%1\t%2\t%3\t%4")
             .arg(i)
             .arg((i * 37) % 101)
             .arg((i * 53) % 97 + (i % 2) * 5)
             .arg((halves ? i <= n / 2 : i % 2 == 1) ? QStringLiteral("a") : QStringLiteral("b"));
  return s;
}

QString reportvalue(const QString& report, const QString& label, int tab) {
  const QString start = label + QStringLiteral("<ind x=\"%1\">").arg(tab);
  const qsizetype at = report.indexOf(start);
  if (at < 0) return QStringLiteral("<missing>");
  const qsizetype from = at + start.size();
  return report.mid(from, report.indexOf(QStringLiteral("<br>"), from) - from);
}

// Fixture F2 of the multivariate tests: nine rows of three columns in groups a, b, c.
const double f2[9][3] = {{1, 0, 3}, {2, 1, 4}, {1, 2, 2}, {5, 4, 1}, {6, 5, 0},
                         {4, 6, 2}, {2, 7, 7}, {3, 8, 9}, {1, 9, 8}};
const int f2group[9] = {1, 1, 1, 2, 2, 2, 3, 3, 3};

// The Euclidean distances (squared when asked) of the F2 rows given.
TarrayDD f2distances(const std::vector<int>& rows, bool squared) {
  const int n = static_cast<int>(rows.size());
  TarrayDD d(n + 1, n + 1, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0;
      for (int c = 0; c < 3; ++c)
        s += std::pow(f2[rows[i]][c] - f2[rows[j]][c], 2);
      d[i + 1][j + 1] = squared ? s : std::sqrt(s);
    }
  return d;
}

struct reference {
  QString p, stat;            // as the report shows them
  std::vector<double> pairp;  // the pairs (2,1), (3,1), (3,2)
};

// The tests as the windows computed them in the foreground, in the same order of draws.
template <class Test>
reference foreground(bool squared, const Test& test) {
  reference ref;
  std::vector<int> all;
  for (int i = 0; i < 9; ++i)
    all.push_back(i);
  TarrayI g(10, 0);
  for (int i = 0; i < 9; ++i)
    g[i + 1] = f2group[i];
  TarrayDD d = f2distances(all, squared);
  const auto [p, stat] = test(d, g, 9, 3, false);
  ref.p = QString::fromStdString(formatg(p, 4, 2));
  ref.stat = QString::fromStdString(formatg(stat, 4, 2));
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b < a; ++b) {
      std::vector<int> rows;
      TarrayI h(7, 0);
      for (int i = 0; i < 9; ++i)
        if (f2group[i] == a || f2group[i] == b) {
          rows.push_back(i);
          h[static_cast<int>(rows.size())] = f2group[i];
        }
      TarrayDD pd = f2distances(rows, squared);
      ref.pairp.push_back(test(pd, h, 6, 2, true).first);
    }
  return ref;
}

// Mantel's fixture F7: block 1 the points (0,0) (1,0) (0,2) (3,3), block 2 the values 1, 2, 4, 9.
const char* f7 =
    "\t-\t-\tGroup\n\tx\ty\tg\nr1\t0\t0\t1\nr2\t1\t0\t1\nr3\t0\t2\t1\nr4\t3\t3\t1"
    "\nr5\t1\t\t2\nr6\t2\t\t2\nr7\t4\t\t2\nr8\t9\t\t2";

reference mantelforeground() {
  const double x[4][2] = {{0, 0}, {1, 0}, {0, 2}, {3, 3}}, v[4] = {1, 2, 4, 9};
  TarrayDD c1(5, 5, 0.0), c2(5, 5, 0.0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      c1[i + 1][j + 1] = std::hypot(x[i][0] - x[j][0], x[i][1] - x[j][1]);
      c2[i + 1][j + 1] = std::abs(v[i] - v[j]);
    }
  EXPECT_TRUE(standardize(c1, 4) && standardize(c2, 4));
  const mantelresult r = manteltest(c1, c2, nullptr, 4, 9999);
  return {QString::fromStdString(formatg(r.p, 4, 2)), QString::fromStdString(formatg(r.R, 4, 2)), {}};
}

struct longcase {
  const char* name;
  const char* path;
  bool halves;          // the generated input's groups
  const char* fixture;  // the small input of the foreground comparison
  const char* plabel;
  const char* count;  // the permutation count's control
  int tab;            // the report's tab stop
  QString statlabel;
  QString stat;                         // the statistic on F2, found independently
  std::function<reference()> computed;  // in the foreground, from the seed -2
};

const std::vector<longcase>& cases() {
  static const std::vector<longcase> table = {
      {"anosim", "Multivariate/Tests/One-way ANOSIM", false, nullptr, "<b><i>p</i> (same):</b>", "nNumber",
       150, QStringLiteral("<b><i>R</i>:</b>"),
       // R: vegan::anosim(dist(F2), g)$statistic = 1.
       QStringLiteral("1"),
       [] {
         return foreground(false, [](TarrayDD& d, TarrayI& g, int n, int k, bool pair) {
           (void)k;
           rankdistances(d, n);
           const anosimresult r = anosimtest(
               d, g, n, 9999, pair ? permutationscheme::transpositions : permutationscheme::shuffle);
           return std::pair{r.p, r.R};
         });
       }},
      {"permanova", "Multivariate/Tests/One-way PERMANOVA", false, nullptr, "<b><i>p</i> (same):</b>",
       "NEdit", 200, QStringLiteral("<b><i>F</i>:</b>"),
       // numpy, the pseudo-F of the squared Euclidean distances: SST 191.56, SSW 16.667, F 31.48.
       QStringLiteral("31.48"),
       [] {
         TarrayI groupn(4, 3);
         return foreground(true, [groupn](TarrayDD& d, TarrayI& g, int n, int k, bool pair) {
           const permanovaresult r =
               permanovatest(d, g, groupn, n, k, false, 9999, {},
                             pair ? permutationscheme::transpositions : permutationscheme::shuffle);
           return std::pair{r.p, r.F};
         });
       }},
      {"mantel", "Multivariate/Tests/Mantel test", true, f7, "<b><i>p</i> (uncorr; onetailed):</b>", "NEdit",
       200, QStringLiteral("<b>Correlation <i>R</i>:</b>"),
       // R: vegan::mantel(dist(b1), dist(b2))$statistic = 0.96740.
       QStringLiteral("0.9674"), mantelforeground},
  };
  return table;
}

// On an input of some seconds' work: the run replaced by a short one, then a long run that keeps
// the event loop turning and its bar moving until Stop, which ends it at once and leaves the
// window and the sheet as they were; then a long run ended by closing the window.
TEST(longruns, responsivestoppableandclosable) {
  for (const longcase& c : cases()) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(c.path);
    bench.sheet(generatedsheet(300, c.halves));
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    auto* bar = w->findChild<QProgressBar*>("TMSFMXProgressBar1");
    auto* stop = w->findChild<QPushButton*>("stopButton");
    auto* report = w->findChild<Treportview*>("TMSFMXHTMLText1");
    ASSERT_TRUE(bar && stop && report);

    // The first run, started with the window, gives way to a short one.
    bench.setoption(c.count, "9");
    EXPECT_TRUE(bench.click("recomputeButton"));
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(reportvalue(report->text(), QStringLiteral("<b>Permutation <i>N</i>:</b>"), c.tab), "9");
    EXPECT_FALSE(stop->isVisible());
    const std::string before = outputs(w);
    const QStringList sheet = sheetcells(bench);

    bench.setoption(c.count, "1000000");
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(turnsandadvances(*bar, 30000)) << "the bar stayed at " << bar->value();
    EXPECT_EQ(pendingpooltasks(), 1);

    expectstopends(bench, *stop);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(outputs(w), before);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();

    // Closing the window while it computes stops the run and closes it.
    EXPECT_TRUE(bench.click("recomputeButton"));
    expectclosestops(bench, w, *bar, 30000);
    EXPECT_EQ(sheetcells(bench), sheet);
  }
}

// From the same seed the window's run gives the numbers the foreground computation gives, the
// statistic and every p, and the statistic is the one found independently.
TEST(longruns, runtotheendasintheforeground) {
  for (const longcase& c : cases()) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(c.path);
    bench.sheet(c.fixture ? QString::fromLatin1(c.fixture) : datafixture("multitests_f2.txt"));
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    ASSERT_TRUE(bench.waitidle());
    bench.setoption(c.count, "9999");
    setrandomseed(-2);
    EXPECT_TRUE(bench.click("recomputeButton"));
    ASSERT_TRUE(bench.waitidle());
    setrandomseed(-2);
    const reference ref = c.computed();
    const QString report = w->findChild<Treportview*>("TMSFMXHTMLText1")->text();
    EXPECT_EQ(reportvalue(report, QString::fromLatin1(c.plabel), c.tab), ref.p);
    EXPECT_EQ(reportvalue(report, c.statlabel, c.tab), ref.stat);
    EXPECT_EQ(ref.stat, c.stat);
    const auto* grid = w->findChild<Tresultgrid*>("pairGrid");
    ASSERT_EQ(grid != nullptr, !ref.pairp.empty());
    const int cells[3][2] = {{1, 2}, {1, 3}, {2, 3}};
    for (std::size_t k = 0; k < ref.pairp.size(); ++k)
      EXPECT_DOUBLE_EQ(cellvalue(grid->cell(cells[k][0], cells[k][1])), ref.pairp[k]) << k;
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
  }
}

// Stop during the first run, before any result: the report says so instead of "Computing ...".
TEST(longruns, stoppedfirstrunsaysstopped) {
  for (const longcase& c : cases()) {
    if (std::string(c.name) != "permanova") continue;
    commandbench<QWidget> bench(c.path);
    bench.sheet(generatedsheet(300, c.halves));
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    auto* stop = w->findChild<QPushButton*>("stopButton");
    auto* report = w->findChild<Treportview*>("TMSFMXHTMLText1");
    ASSERT_TRUE(stop && report);
    ASSERT_TRUE(stop->isVisible());
    EXPECT_EQ(report->text(), "Computing ...");
    EXPECT_TRUE(bench.click("stopButton"));
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(report->text(), "Stopped");
  }
}

}  // namespace test_longruns
