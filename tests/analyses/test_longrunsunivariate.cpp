// The univariate test windows compute their permutations and simulations as background tasks: the
// event loop keeps turning, the bar advances, Stop ends the run at once with the earlier outputs
// and the sheet as they were, and a run to its end shows what the same routines give when called
// in the foreground from the same seeds.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <functional>
#include <vector>

#include "analyses/univariate/ANOVAUnit.h"
#include "analyses/univariate/normalityUnit.h"
#include "analyses/univariate/onewayRepmeasUnit.h"
#include "analyses/univariate/twosampleUnit.h"
#include "analyses/univariate/twosamplepairedUnit.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "longrunstesting.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "numlib/repeatedmeasures.h"
#include "numlib/severalsampletests.h"
#include "ordinationtesting.h"
#include "sheet/gridmodel.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longrunsunivariate {

// rows rows of cols columns of values with many ties and some spread; column j is shifted by
// j / 4 so that the samples differ a little.
QString generatedsheet(int rows, int cols) {
  QString s;
  for (int j = 1; j <= cols; ++j)
    s += QStringLiteral("\t-");
  s += QStringLiteral("\n");
  for (int j = 1; j <= cols; ++j)
    s += QStringLiteral("\tc%1").arg(j);
  for (int i = 1; i <= rows; ++i) {
    s += QStringLiteral("\nr%1").arg(i);
    for (int j = 1; j <= cols; ++j)
      s += QStringLiteral("\t%1").arg(((i * (31 + 6 * j)) % 997) / 10.0 + j * 0.25 + (i % 7) * (i % 3));
  }
  return s;
}

// The value of cell (i, j) of generatedsheet, as the sheet reads its text.
double generated(int i, int j) {
  return QStringLiteral("%1")
      .arg(((i * (31 + 6 * j)) % 997) / 10.0 + j * 0.25 + (i % 7) * (i % 3))
      .toDouble();
}

TarrayD generatedcolumn(int rows, int j) {
  TarrayD v(rows + 1);
  for (int i = 1; i <= rows; ++i)
    v[i] = generated(i, j);
  return v;
}

QString p4(double p) { return QString::fromStdString(formatg(p, 4, 2)); }

struct longcase {
  const char* name;
  const char* path;
  int cols;
  int smallrows, bigrows;  // the quick input whose outputs stay, and the one of several seconds
  const char* bar;
  // The report that only the task fills, or nullptr when the task fills every output.
  const char* kept;
};

const std::vector<longcase>& cases() {
  static const std::vector<longcase> table = {
      {"two-sample", "Univariate/Two-sample tests/Two-sample tests (F, t, Mann-Wh, Kolm-Sm etc.)", 2, 30,
       40000, "AniIndicator1", nullptr},
      {"paired", "Univariate/Two-sample tests/Two-sample paired tests", 2, 30, 60000, "AniIndicator1",
       nullptr},
      {"several-sample",
       "Univariate/ANOVA etc. (several samples)/Several-sample tests (ANOVA, Kruskal-Wallis)", 3, 20, 30000,
       "progressBar", "anova_HTMLText"},
      {"repeated measures", "Univariate/ANOVA etc. (several samples)/Several-sample repeated measures tests",
       10, 12, 8000, "progressBar", "anova_HTMLText"},
      {"normality", "Univariate/Normality tests", 1, 40, 40000, "progressBar", nullptr},
  };
  return table;
}

// A quick run to its end, then a long one on a larger sheet that keeps the event loop turning and
// its bar moving until Stop, which ends it at once with the window as the quick run left it; then a
// long run ended by closing the window.
TEST(longrunsunivariate, responsiveandstoppable) {
  for (const longcase& c : cases()) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(c.path);
    bench.sheet(generatedsheet(c.smallrows, c.cols));
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    ASSERT_TRUE(bench.waitidle());
    auto* bar = w->findChild<QProgressBar*>(c.bar);
    auto* stop = w->findChild<QPushButton*>("stopButton");
    ASSERT_TRUE(bar && stop);
    EXPECT_FALSE(stop->isVisible());
    auto shown = [&] {
      return c.kept ? w->findChild<Treportview*>(c.kept)->text().toStdString() : outputs(w);
    };
    const std::string before = shown();
    EXPECT_NE(before.find(c.kept ? "<i>p</i>" : "0."), std::string::npos) << before.substr(0, 300);
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();

    bench.sheet(generatedsheet(c.bigrows, c.cols));
    const QStringList sheet = sheetcells(bench);
    EXPECT_EQ(bench.run(), w);
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(turnsandadvances(*bar, 60000)) << "the bar stayed at " << bar->value();
    EXPECT_EQ(pendingpooltasks(), 1) << "the run ended before it could be stopped";

    expectstopends(bench, *stop);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();

    // Closing the window while it computes stops the run and closes it.
    EXPECT_EQ(bench.run(), w);
    expectclosestops(bench, w, *bar, 60000);
    EXPECT_EQ(sheetcells(bench), sheet);
  }
}

// From the same seeds, a run to its end shows what the routines give in the foreground.
TEST(longrunsunivariate, runtotheendasintheforeground) {
  constexpr int rows = 30;
  {
    SCOPED_TRACE("two-sample");
    commandbench<TtwosampleForm> bench(cases()[0].path);
    bench.sheet(generatedsheet(rows, 2));
    TtwosampleForm* w = bench.run();
    ASSERT_TRUE(w && bench.waitidle());
    struct Ttab {
      const char* button;
      Treportview* view;
      std::function<QString(Ttwosamplestate&)> routine;
    };
    const std::vector<Ttab> tabs = {
        {"computeButton", w->t_HTMLText, [](Ttwosamplestate& s) { return ttests(s, 9999, 9999); }},
        {"F_computeButton", w->F_HTMLText, [](Ttwosamplestate& s) { return Ftests(s, 9999); }},
        {"mann_computeButton", w->mann_HTMLText, [](Ttwosamplestate& s) { return manntests(s, 9999); }},
        {"ks_computeButton", w->ks_HTMLText, [](Ttwosamplestate& s) { return kstests(s, 9999); }},
        {"cvar_computeButton", w->cvar_HTMLText, [](Ttwosamplestate& s) { return cvartests(s, 9999); }},
    };
    for (const Ttab& tab : tabs) {
      SCOPED_TRACE(tab.button);
      Ttwosamplestate copy = *w->state;
      setrandomseed(-2);
      secondrandomseed(17u);
      EXPECT_TRUE(bench.click(tab.button));
      ASSERT_TRUE(bench.waitidle());
      setrandomseed(-2);
      secondrandomseed(17u);
      EXPECT_EQ(tab.view->text(), tab.routine(copy));
    }
  }
  {
    SCOPED_TRACE("paired");
    commandbench<TtwosamplepairedForm> bench(cases()[1].path);
    bench.sheet(generatedsheet(rows, 2));
    Tpairedstate s;
    s.name1 = QStringLiteral("c1");
    s.name2 = QStringLiteral("c2");
    s.N = rows;
    s.vec1 = generatedcolumn(rows, 1);
    s.vec2 = generatedcolumn(rows, 2);
    s.vec = TarrayD(rows + 1);
    std::vector<double> nonzero;
    for (int i = 1; i <= rows; ++i) {
      s.vec[i] = s.vec1[i] - s.vec2[i];
      if (s.vec[i] != 0) nonzero.push_back(s.vec[i]);
    }
    s.N0 = static_cast<int>(nonzero.size());
    s.vec0 = TarrayD(s.N0 + 1);
    for (int i = 1; i <= s.N0; ++i)
      s.vec0[i] = nonzero[i - 1];
    secondrandomseed(23u);
    TtwosamplepairedForm* w = bench.run();
    ASSERT_TRUE(w && bench.waitidle());
    secondrandomseed(23u);
    EXPECT_EQ(w->TMSFMXHTMLText1->text(), pairedttest(s) + signtest(s) + wilcoxontest(s));
  }
  {
    SCOPED_TRACE("several-sample");
    commandbench<TANOVAForm> bench(cases()[2].path);
    bench.sheet(generatedsheet(rows, 3));
    std::vector<TarrayD> samples;
    double sum = 0, ssb = 0, ssw = 0;
    for (int j = 1; j <= 3; ++j) {
      samples.push_back(generatedcolumn(rows, j));
      for (int i = 1; i <= rows; ++i)
        sum += samples.back()[i];
    }
    const double M = sum / (3 * rows);
    for (const TarrayD& v : samples) {
      ssb += rows * (mean(v) - M) * (mean(v) - M);
      ssw += (rows - 1) * variance(v);
    }
    const double F = (ssb / 2) / (ssw / (3 * rows - 3));
    setrandomseed(-2);
    TANOVAForm* w = bench.run();
    ASSERT_TRUE(w && bench.waitidle());
    setrandomseed(-2);
    const QString p = p4(anovapermtest(samples, F, M, 99999));
    EXPECT_TRUE(w->anova_HTMLText->text().contains(QStringLiteral("\">") + p +
                                                   QStringLiteral("<br><br><b>Components")))
        << p.toStdString() << "\n"
        << w->anova_HTMLText->text().toStdString();
  }
  {
    SCOPED_TRACE("repeated measures");
    constexpr int k = 4;
    commandbench<TonewayrepmeasForm> bench(cases()[3].path);
    bench.sheet(generatedsheet(rows, k));
    TarrayDD y(rows + 1, k + 1, 0.0);
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= k; ++j)
        y[i][j] = generated(i, j);
    const Trmanova a = repmeasanova(y, rows, k);
    setrandomseed(-2);
    TonewayrepmeasForm* w = bench.run();
    ASSERT_TRUE(w && bench.waitidle());
    setrandomseed(-2);
    const QString p = p4(permutest(y, rows, k, a.F, a.G, a.sss, 9999));
    EXPECT_TRUE(w->anova_HTMLText->text().contains(QStringLiteral("\">") + p +
                                                   QStringLiteral("<br><b>Between subjects")))
        << p.toStdString() << "\n"
        << w->anova_HTMLText->text().toStdString();
  }
  {
    SCOPED_TRACE("normality");
    commandbench<TnormalityForm> bench(cases()[4].path);
    bench.sheet(generatedsheet(rows, 2));
    TnormalityForm* w = bench.run();
    ASSERT_TRUE(w && bench.waitidle());
    setrandomseed(-2);
    EXPECT_TRUE(bench.click("Button1"));
    ASSERT_TRUE(bench.waitidle());
    setrandomseed(-2);
    for (int j = 1; j <= 2; ++j) {
      const Tnormalitytests t = normalitytests(generatedcolumn(rows, j), 9999);
      const double values[] = {t.W, t.pW, t.A2, t.pA2, t.mcA2, t.L, t.pL, t.mcL, t.JB, t.pJB, t.mcJB};
      EXPECT_EQ(w->normGrid->cell(j, 1), QString::number(rows));
      for (int r = 2; r <= 12; ++r)
        EXPECT_EQ(w->normGrid->cell(j, r), formatnumber(values[r - 2], 4)) << j << " " << r;
    }
  }
}

}  // namespace test_longrunsunivariate
