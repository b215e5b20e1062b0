#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "analyses/multitests/boxmUnit.h"
#include "analyses/multitests/indvalUnit.h"
#include "analyses/multitests/manovaUnit.h"
#include "analyses/multitests/multinormUnit.h"
#include "analyses/multitests/pairhotelUnit.h"
#include "app/bottompanel.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/zoomgraphbox.h"
#include "numlib/randomgenerators.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_multivartests {

struct manovabench : commandbench<TmanovaForm> {
  manovabench() : commandbench("Multivariate/Tests/MANOVA") {}
};
struct boxmbench : commandbench<TboxmForm> {
  boxmbench() : commandbench("Multivariate/Tests/Box's M for equal var-covar") {}
  // The test runs in the background: the window as its run has left it.
  TboxmForm* run() {
    TboxmForm* w = commandbench::run();
    EXPECT_TRUE(waitidle());
    return w;
  }
};
// The tests run in the background.
struct multinormbench : taskbench<TmultinormForm> {
  multinormbench() : taskbench("Multivariate/Tests/Multivariate normality") {}
};
struct pairhotelbench : commandbench<TpairhotelForm> {
  pairhotelbench() : commandbench("Multivariate/Tests/Paired Hotelling") {}
};

// R's iris: four measurements and the species as a Group column; with speciesnumber a fifth data
// column holds 1, 2 or 3 by species, constant within each group.
QString irissheet(bool speciesnumber = false) {
  QFile f(QString(LUMO_TEST_DATA) + "/iris.txt");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  QString s =
      speciesnumber ? QStringLiteral("\t-\t-\t-\t-\t-\tGroup") : QStringLiteral("\t-\t-\t-\t-\tGroup");
  QStringList species;
  for (int i = 0; i < lines.size(); ++i) {
    QStringList cells = lines[i].split('\t');
    if (speciesnumber) {
      if (i > 0 && !species.contains(cells[4])) species << cells[4];
      cells.insert(4, i == 0 ? QStringLiteral("Number") : QString::number(species.indexOf(cells[4]) + 1));
    }
    s += "\n" + (i == 0 ? QString() : QString::number(i)) + "\t" + cells.join('\t');
  }
  return s;
}

// A sheet of numeric rows "x,y;x,y;..." with a Group column.
QString groupedrows(const QString& rows, const QStringList& groups) {
  const QStringList r = rows.split(';');
  const int ncols = static_cast<int>(r[0].split(',').size());
  QString s, names;
  for (int c = 0; c < ncols; ++c) {
    s += QStringLiteral("\t-");
    names += QStringLiteral("\tv%1").arg(c + 1);
  }
  s += QStringLiteral("\tGroup\n") + names + QStringLiteral("\tg");
  for (qsizetype i = 0; i < r.size(); ++i)
    s += QStringLiteral("\nr%1\t").arg(i + 1) + r[i].split(',').join('\t') + "\t" + groups[i];
  return s;
}

// The value after the tab stop at x on the report line of that label.
QString valueafter(const QString& report, const QString& label, int x) {
  const QString start = label + QStringLiteral("<ind x=\"%1\">").arg(x);
  const qsizetype at = report.indexOf(start);
  if (at < 0) return QStringLiteral("<missing ") + label + ">";
  const qsizetype from = at + start.size();
  qsizetype to = report.indexOf(QStringLiteral("<"), from);
  return report.mid(from, to - from);
}

const QString wilks = QStringLiteral("<b>Wilks\u00B4 lambda:</b>");

// The MANOVA report's values: Wilks' column then Pillai's, each lambda/trace, df1, df2, F, p.
QStringList manovavalues(const QString& report) {
  QStringList v;
  const QStringList lines = report.split("<br>", Qt::SkipEmptyParts);
  for (int col : {100, 300})
    for (const QString& l : lines) {
      const QString tag = QStringLiteral("<ind x=\"%1\">").arg(col);
      const qsizetype at = l.indexOf(tag) + tag.size();
      v << l.mid(at, l.indexOf('<', at) < 0 ? -1 : l.indexOf('<', at) - at);
    }
  return v;
}

struct refusal {
  QString sheet;
  const char* message;
};

// Each sheet run through the window's command gives only its message and leaves no window shown.
template <class Bench>
void expectrefused(const std::vector<refusal>& refused) {
  for (const refusal& r : refused) {
    Bench bench;
    bench.sheet(r.sheet);
    bench.run();
    QWidget* w = bench.commandwindow();
    EXPECT_TRUE(!w || !w->isVisible()) << r.message;
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({r.message}));
  }
}

// R: summary(manova(cbind(Sepal.Length, Sepal.Width, Petal.Length, Petal.Width) ~ Species, iris),
// test = "Wilks" / "Pillai"); the distances from d' S^-1 d with the pooled covariance of divisor
// 147, T^2 = D^2 * 50 * 50 / 100.
TEST(manova, irisreportpairsandconstraints) {
  manovabench bench;
  bench.sheet(irissheet());
  TmanovaForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "MANOVA");
  EXPECT_EQ(w->TabControl1->tabText(w->TabControl1->currentIndex()), "Pairwise");
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(report.startsWith(
      wilks + "<ind x=\"100\">0.02344<ind x=\"200\"><b>Pillai trace:</b><ind x=\"300\">1.192<br>"))
      << report.toStdString();
  QStringList v = manovavalues(report);
  EXPECT_EQ(v.mid(0, 4), QStringList({"0.02344", "8", "288", "199.1"}));
  EXPECT_EQ(v.mid(5, 4), QStringList({"1.192", "8", "290", "53.47"}));
  EXPECT_LT(cellvalue(v[4]), 1e-30);
  EXPECT_LT(cellvalue(v[9]), 1e-30);

  const Tresultgrid* grid = w->pairGrid;
  EXPECT_EQ(grid->cell(1, 0), "setosa");
  EXPECT_EQ(grid->cell(0, 3), "virginica");
  struct table {
    const char* item;
    const char* vs;   // versicolor-setosa
    const char* vis;  // virginica-setosa
    const char* viv;  // virginica-versicolor
  };
  for (const table& t : {table{"Squared Mahalanobis distances", "89.864", "179.38", "17.201"},
                         table{"Hotelling's t^2", "2246.6", "4484.6", "430.03"}}) {
    bench.setoption("pairwiseCombo", t.item);
    EXPECT_EQ(grid->cell(2, 1), t.vs);
    EXPECT_EQ(grid->cell(1, 2), t.vs);
    EXPECT_EQ(grid->cell(3, 1), t.vis);
    EXPECT_EQ(grid->cell(3, 2), t.viv);
    EXPECT_EQ(grid->cell(2, 3), t.viv);
    EXPECT_EQ(grid->cell(1, 1), "");
  }
  for (const char* item : {"p-values, uncorrected significance",
                           "p-values, sequential Bonferroni significance", "Bonferroni-corrected p values"}) {
    bench.setoption("pairwiseCombo", item);
    for (int c = 1; c <= 3; ++c)
      for (int r = 1; r <= 3; ++r)
        if (c != r) {
          EXPECT_LT(cellvalue(grid->cell(c, r)), 1e-30) << item << c << r;
          EXPECT_EQ(grid->background(c, r), antiquewhite) << item << c << r;
        }
  }

  // One constraint takes a variable out of every degree of freedom but leaves the statistics.
  EXPECT_EQ(w->constraintSpin->maximum(), 3);
  bench.setoption("constraintSpin", "1");
  v = manovavalues(w->TMSFMXHTMLText1->text());
  EXPECT_EQ(v[0], "0.02344");
  EXPECT_EQ(v[1], "6");
  EXPECT_EQ(v[5], "1.192");
  EXPECT_EQ(v[6], "6");
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Three groups that hardly differ. R: summary(manova(x ~ g)) Wilks 0.9688097, F 0.0638789 on 4
// and 16; Pillai 0.0314025, F 0.07178271 on 4 and 18; per pair, with S the pooled covariance and
// F = 4*4*5*D2/(8*6*2), pf(F, 2, 5, lower.tail = FALSE): b-a 0.9628081, c-a 0.9375789, c-b
// 0.9275244, so three times each is above 1.
TEST(manova, bonferroniuncappedandtwogroups) {
  const QString rows = "1,2;2,1;3,4;4,3;1.5,2.5;2.5,1;3,3.5;4,4;1,1.5;2,2;3,3;4,4.5";
  const QStringList groups = {"a", "a", "a", "a", "b", "b", "b", "b", "c", "c", "c", "c"};
  manovabench bench;
  bench.sheet(groupedrows(rows, groups));
  TmanovaForm* w = bench.run();
  ASSERT_TRUE(w);
  const QStringList v = manovavalues(w->TMSFMXHTMLText1->text());
  EXPECT_EQ(
      v, QStringList({"0.9688", "4", "16", "0.06388", "0.9917", "0.0314", "4", "18", "0.07178", "0.9898"}));
  const Tresultgrid* grid = w->pairGrid;
  EXPECT_EQ(grid->cell(2, 1), "0.96281");
  EXPECT_EQ(grid->cell(3, 1), "0.93758");
  EXPECT_EQ(grid->cell(3, 2), "0.92752");
  EXPECT_EQ(grid->background(2, 1), 0xFFFFFFFFu);
  bench.setoption("pairwiseCombo", "Bonferroni-corrected p values");
  EXPECT_EQ(grid->cell(2, 1), "2.8884");
  EXPECT_EQ(grid->cell(3, 1), "2.8127");
  EXPECT_EQ(grid->cell(3, 2), "2.7826");
}

// A column constant within every group, or one that is the sum of two others, leaves the pooled
// covariance singular: the statistics would be rounding noise (a Pillai trace of 2.1 with a bound of
// 2, an F of "Big"), so the run is refused with a message saying why. (R's manova refuses both too:
// "residuals have rank 4 < 5".)
TEST(manova, singularpooledcovarianceisrefused) {
  {
    manovabench bench;
    bench.sheet(irissheet(true));
    TmanovaForm* w = bench.run();
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(messagetexts(bench.messages()),
              QStringList({"The pooled within-group covariance matrix is singular: variable Number has no "
                           "variance in it"}));
  }
  const std::vector<refusal> refused = {
      {groupedrows("1,2,3;2,1,3;3,4,7;4,3,7;1.5,2.5,4;2.5,1,3.5;3,3.5,6.5;4,4,8;1,1.5,2.5;2,2,4;3,3,6;4,4.5,8.5",
                   {"a", "a", "a", "a", "b", "b", "b", "b", "c", "c", "c", "c"}),
       "The pooled within-group covariance matrix is singular: some variables are linear combinations of the "
       "others"},
  };
  expectrefused<manovabench>(refused);
}

TEST(manova, badinput) {
  const QString eight = "1,2;2,1;3,5;4,3;5,5;6,2;7,8;8,1";
  const std::vector<refusal> refused = {
      {groupedrows("1,2;2,1;3,5", {"a", "a", "b"}), "Must have at least 4 rows and 2 columns"},
      {groupedrows("1,2,3,4;2,1,5,3;3,5,7,1;4,3,2,9", {"a", "a", "b", "b"}),
       "Need more cases than variables"},
      {groupedrows(eight, {"a", "a", "a", "a", "a", "a", "a", "a"}), "Must have at least two groups"},
      {groupedrows(eight, {"a", "a", "a", "?", "b", "b", "b", "b"}),
       "Group column can not contain unknown values"},
      {groupedrows(eight, {"a", "a", "a", "b", "c", "c", "c", "c"}),
       "Each group must have more than one row"},
  };
  expectrefused<manovabench>(refused);
}

// R, the F approximation in base R from the groups' covariance matrices: M 146.663, c1 0.0390023,
// c2 0.0018048, pf(7.04526, 20, 77566.8, lower.tail = FALSE) = 3.578e-20. No shuffle of iris's
// species comes near M, so the Monte Carlo p is the smallest possible, 1/2000.
TEST(boxm, irisreportmontecarloandbusy) {
  boxmbench bench;
  bench.sheet(irissheet());
  setrandomseed(-2);
  TboxmForm* w = nullptr;
  w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Box's M test for equal var-covar");
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(report.startsWith(QStringLiteral(
      "<b>Box\u00B4s <i>M</i> test</b><br><br><b>Box\u00B4s <i>M</i>:</b><ind x=\"150\">146.66<br>")))
      << report.toStdString();
  EXPECT_EQ(valueafter(report, "<b><i>F</i>:</b>", 150), "7.0453");
  EXPECT_TRUE(report.contains("<b><i>df1; df2</i>:</b><ind x=\"150\">20; 77567<br>"));
  EXPECT_EQ(valueafter(report, "<b><i>p</i> (equal var-covar):</b>", 150), "3.5781E-20");
  EXPECT_EQ(valueafter(report, "<b>Monte Carlo <i>p</i>:</b>", 150), "0.0005");
  EXPECT_TRUE(bench.messages().messages.empty());

  // Run again on the open window: it is busy with Stop shown until the shuffles have ended.
  w->compute();
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->AniIndicator1->isVisible());
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(stop->isVisible());
  EXPECT_TRUE(bench.waitidle());
  EXPECT_EQ(w->TMSFMXHTMLText1->text(), report);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->processing);
  EXPECT_FALSE(stop->isVisible());
  EXPECT_FALSE(w->AniIndicator1->isVisible());
}

TEST(boxm, badinput) {
  const QString eight = "1,2;2,1;3,5;4,3;5,5;6,2;7,8;8,1";
  const std::vector<refusal> refused = {
      {groupedrows("1,2;2,1;3,5", {"a", "a", "b"}), "At least 4 rows and 2 columns required"},
      {groupedrows(eight, {"a", "a", "a", "a", "a", "a", "a", "a"}), "At least two groups required"},
      {groupedrows(eight, {"a", "a", "a", "?", "b", "b", "b", "b"}),
       "Group column can not contain unknown values"},
  };
  expectrefused<boxmbench>(refused);
  // A group of one row has no covariance matrix.
  boxmbench bench;
  bench.sheet(groupedrows(eight, {"a", "a", "a", "b", "c", "c", "c", "c"}));
  TboxmForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(messagetexts(bench.messages()), QStringList({"Singular covariance matrix"}));
  EXPECT_EQ(w->TMSFMXHTMLText1->text(), "");
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
}

// A variable constant within a group, or collinear ones, leave a group's matrix singular: its log
// determinant would be rounding noise (M of 127 where the statistic is undefined), so the report
// stays empty and the message names the group or the pooled matrix.
TEST(boxm, singularcovarianceisnamed) {
  const struct {
    QString sheet;
    const char* message;
  } cases[] = {
      {irissheet(true), "The covariance matrix of group setosa is singular: variable Number has no variance in it"},
      {groupedrows("1,2,3;2,1,3;3,4,7;4,3,7;1.5,2.5,4;2.5,1,3.5;3,3.5,6.5;4,4,8.1",
                   {"a", "a", "a", "a", "b", "b", "b", "b"}),
       "The covariance matrix of group a is singular: some variables are linear combinations of the others"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    boxmbench bench;
    bench.sheet(c.sheet);
    TboxmForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({c.message}));
    EXPECT_EQ(w->TMSFMXHTMLText1->text(), "");
  }
}

namespace {

// The Mardia lines' values at the tab stops 100, 200, 300, 350 ("" where a line has none).
QStringList mardiarow(const QString& report, const QString& label) {
  const qsizetype at = report.indexOf(label);
  if (at < 0) return {QStringLiteral("<missing>")};
  const QString line =
      report.mid(at + label.size(), report.indexOf("<br>", at + label.size()) - at - label.size());
  QStringList v;
  for (int x : {100, 200, 300, 350}) {
    const QString tag = QStringLiteral("<ind x=\"%1\">").arg(x);
    const qsizetype t = line.indexOf(tag);
    if (t < 0) {
      v << QString();
      continue;
    }
    const qsizetype from = t + tag.size(), to = line.indexOf('<', from);
    v << line.mid(from, to < 0 ? -1 : to - from);
  }
  return v;
}

const QString skewlabel = QStringLiteral("<b>Skewness:</b>");
const QString smalllabel = QStringLiteral("<b>Skewness, small<br>sample corrected:</b>");
const QString kurtlabel = QStringLiteral("<b>Kurtosis:</b>");
const QString eplabel = QStringLiteral("<b><i>E<sub>p</sub></i>:</b>");
const QString omnibusp = QStringLiteral("<b><i>p</i> (normal):</b>");

}  // namespace

// An R transcription of the Mardia and Doornik-Hansen formulas (covariance divisor n - 1) on the
// setosa rows of iris; each transformed variable's z1 equals scipy.stats.skewtest of it.
TEST(multinorm, setosaandwithingroups) {
  multinormbench bench;
  bench.sheet(irissheet());
  TmultinormForm* w = bench.run("A1:D50");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Multivariate normality tests");
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(report.startsWith("<b>Mardia tests</b><br><br>"));
  EXPECT_EQ(mardiarow(report, skewlabel), QStringList({"2.899", "24.16", "20", "0.2357"}));
  EXPECT_EQ(mardiarow(report, smalllabel), QStringList({"", "26.22", "20", "0.1586"}));
  EXPECT_EQ(mardiarow(report, kurtlabel), QStringList({"25.49", "0.7587", "", "0.448"}));
  EXPECT_EQ(valueafter(report, eplabel, 100), "24.41");
  EXPECT_EQ(valueafter(report, omnibusp, 100), "0.001952");

  multinormbench all;
  all.sheet(irissheet());
  TmultinormForm* a = all.run();
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->groupCheck->isEnabled());
  const QString pooled = a->TMSFMXHTMLText1->text();
  all.setoption("groupCheck", "true");
  const QString within = a->TMSFMXHTMLText1->text();
  EXPECT_NE(within, pooled);
  EXPECT_EQ(mardiarow(within, skewlabel).mid(0, 2), QStringList({"1.249", "31.22"}));
  EXPECT_EQ(mardiarow(within, skewlabel)[3], "0.05241");
  EXPECT_EQ(valueafter(within, eplabel, 100), "19.5");
  // scipy.stats.chi2.sf(19.49511, 8) = 0.0124247 in a numpy transcription of the same formulas.
  EXPECT_EQ(valueafter(within, omnibusp, 100), "0.01242");
  all.setoption("groupCheck", "false");
  EXPECT_EQ(a->TMSFMXHTMLText1->text(), pooled);
  EXPECT_TRUE(all.messages().messages.empty());
}

TEST(multinorm, edges) {
  // Seven rows: the skewness transformation is undefined below eight, the Mardia tests are not.
  multinormbench seven;
  seven.sheet(
      columnsheet({{"x", {"1", "2", "4", "3", "7", "5", "9"}}, {"y", {"2", "1", "3", "6", "4", "8", "5"}}}));
  TmultinormForm* w = seven.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->groupCheck->isEnabled());
  EXPECT_FALSE(w->groupCheck->isChecked());
  EXPECT_EQ(messagetexts(seven.messages()), QStringList({"Omnibus test failed"}));
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_EQ(mardiarow(report, skewlabel).size(), 4);
  EXPECT_FALSE(mardiarow(report, kurtlabel)[0].isEmpty());
  EXPECT_TRUE(report.endsWith(eplabel + "<ind x=\"100\">N/A<br>" + omnibusp + "<ind x=\"100\">N/A<br>"));

  const QStringList a = {"1", "2", "4", "3", "7", "5", "9", "6"},
                    b = {"2", "1", "3", "6", "4", "8", "5", "5"};
  const QStringList sum = {"3", "3", "7", "9", "11", "13", "14", "11"};
  const std::vector<refusal> refused = {
      {columnsheet({{"x", {"1", "2", "3"}}, {"y", {"3", "1", "2"}}}),
       "At least 4 rows and 2 columns required"},
      {columnsheet({{"x", a}, {"c", {"5", "5", "5", "5", "5", "5", "5", "5"}}}),
       "Data contains column with zero variance"},
      {columnsheet({{"x", a}, {"y", b}, {"s", sum}}),
       "Data do not have full rank. Suggest run test on PCA scores, first 2 axes"},
  };
  expectrefused<multinormbench>(refused);
}

// Fixture PH: seven pairs of two variables. statsmodels: test_mvmean(x1 - x2) on the differences,
// F 4.71932, p 0.0705682; T^2 = F * 6 * 2 / 5. Enumerated in R, 10 of the 128 sign patterns reach
// the observed T^2: (10 + 1)/129.
TEST(pairhotel, reportexactpandbadinput) {
  pairhotelbench bench;
  bench.sheet(filesheet("pairhotel_ph.txt", "\t-\t-\tGroup"));
  TpairhotelForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Paired Hotelling's test");
  EXPECT_FALSE(w->arr);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
  EXPECT_EQ(w->TMSFMXHTMLText1->text(),
            "<b><i>T</i><sup>2</sup>:</b><ind x=\"120\">11.326<br><b><i>F</i>:</b><ind x=\"120\">4.7193<br>"
            "<b>df1:</b><ind x=\"120\">2<br><b>df2:</b><ind x=\"120\">5<br>"
            "<b><i>p</i> (same):</b><ind x=\"120\">0.070568<br>"
            "<b>Exact <i>p</i> (same):</b><ind x=\"120\">0.08527<br>");

  // Seventeen pairs are beyond the enumeration.
  QStringList rows, groups;
  for (int k = 0; k < 34; ++k) {
    rows << QStringLiteral("%1,%2").arg((k * 7) % 11).arg((k * 5) % 13);
    groups << (k < 17 ? "a" : "b");
  }
  pairhotelbench many;
  many.sheet(groupedrows(rows.join(';'), groups));
  TpairhotelForm* m = many.run();
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->isVisible());
  EXPECT_TRUE(m->TMSFMXHTMLText1->text().contains("<b><i>p</i> (same):</b>"));
  EXPECT_FALSE(m->TMSFMXHTMLText1->text().contains("Exact"));

  const QString eight = "1,2;2,1;3,5;4,3;5,5;6,2;7,8;8,1";
  const std::vector<refusal> refused = {
      {groupedrows("1,2;2,1;3,5", {"a", "a", "b"}), "At least 4 rows and 2 columns required"},
      {groupedrows(eight + ";3,3", {"a", "a", "a", "b", "b", "b", "c", "c", "c"}),
       "Two groups not properly marked"},
      {groupedrows(eight + ";3,3;4,1;5,6;7,7;2,2",
                   {"a", "a", "a", "a", "a", "a", "a", "b", "b", "b", "b", "b", "b"}),
       "The two groups have unequal number of rows"},
      {groupedrows("1,2;2,1;3,5;4,3", {"a", "a", "b", "b"}), "Need more cases than variables"},
  };
  expectrefused<pairhotelbench>(refused);
}

// Empty cells in the tests on whole observation vectors: a row (or, in the paired test, a pair) with
// an empty cell among the selected columns is left out, and each test is the one on the complete
// rows; the selection checks count the complete rows.

// Three groups of seven rows of three measurements, with the cells (row 3, v2), (row 10, v1) and
// (row 18, v3) empty.
const QString threegroups =
    "5.1,3.5,1.4;4.9,3,1.4;4.7,,1.3;4.6,3.1,1.5;5,3.6,1.4;5.4,3.9,1.7;4.6,3.4,1;"
    "7,3.2,4.7;6.4,3.2,4.5;,3.1,4.9;5.5,2.3,4;6.5,2.8,4.6;5.7,2.8,4.5;6.3,3.3,4.7;"
    "6.3,3.3,6;5.8,2.7,5.1;7.1,3,5.9;6.3,2.9,;6.5,3,5.8;7.6,3,6.6;4.9,2.5,4.5";
const QStringList threenames = {"a", "a", "a", "a", "a", "a", "a", "b", "b", "b", "b",
                                "b", "b", "b", "c", "c", "c", "c", "c", "c", "c"};

// R on the 18 complete rows: summary(manova(X ~ g), test = "Wilks"): 0.01358910622, F 32.83958443
// on 6 and 26, p 6.129898991e-11; test = "Pillai": 1.181755819, F 6.739871315 on 6 and 28, p
// 0.0001690647304.
TEST(missingcells, manovaoncompleterows) {
  manovabench bench;
  bench.sheet(groupedrows(threegroups, threenames));
  TmanovaForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(messagetexts(bench.messages()).isEmpty())
      << messagetexts(bench.messages()).join('|').toStdString();
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_EQ(valueafter(report, QStringLiteral("<b>Wilks\u00B4 lambda:</b>"), 100), "0.01359");
  EXPECT_EQ(valueafter(report, "<b>Pillai trace:</b>", 300), "1.182");
  EXPECT_TRUE(report.contains("<b>df2:</b><ind x=\"100\">26<ind x=\"200\"><b>df2:</b><ind x=\"300\">28<br>"))
      << report.toStdString();
  EXPECT_TRUE(
      report.contains("<b><i>F</i>:</b><ind x=\"100\">32.84<ind x=\"200\"><b><i>F</i>:</b><ind "
                      "x=\"300\">6.74<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<ind x=\"300\">0.0001691<br>")) << report.toStdString();
}

// Box's M by its formulas in R over the complete rows' group covariance matrices: M 23.78257564,
// F 1.387526635 on 12 and 1090.384615 df, pf upper tail 0.1652705818.
TEST(missingcells, boxmoncompleterows) {
  boxmbench bench;
  bench.sheet(groupedrows(threegroups, threenames));
  TboxmForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(messagetexts(bench.messages()).isEmpty())
      << messagetexts(bench.messages()).join('|').toStdString();
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_EQ(valueafter(report, "<b>Box\u00B4s <i>M</i>:</b>", 150), "23.783");
  EXPECT_EQ(valueafter(report, "<b><i>F</i>:</b>", 150), "1.3875");
  EXPECT_EQ(valueafter(report, "<b><i>df1; df2</i>:</b>", 150), "12; 1090.4");
  EXPECT_EQ(valueafter(report, "<b><i>p</i> (equal var-covar):</b>", 150), "0.16527");
}

// Mardia's statistics in R on the 18 complete rows (covariance divisor n - 1): b1p 1.750977083,
// A 5.25293125 (chi-square p on 10 df 0.8736541353), corrected 6.653712916 (p 0.7576819753); b2p
// 10.93003475, z -1.576290764, p 0.1149588092.
TEST(missingcells, multinormoncompleterows) {
  multinormbench bench;
  bench.sheet(groupedrows(threegroups, threenames));
  TmultinormForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(
      report.contains("<b>Skewness:</b><ind x=\"100\">1.751<ind x=\"200\">5.253<ind x=\"300\">10<ind "
                      "x=\"350\">0.8737<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<ind x=\"200\">6.654<ind x=\"300\">10<ind x=\"350\">0.7577<br>"));
  EXPECT_TRUE(
      report.contains("<b>Kurtosis:</b><ind x=\"100\">10.93<ind x=\"200\">-1.576<ind x=\"350\">0.115<br>"))
      << report.toStdString();
}

// Eight pairs, the second lacking group a's v2 and the sixth group b's v1: six complete pairs. R on
// their differences: T^2 6.710135135, F 2.684054054 on 2 and 4, p 0.1823123944; of the 64 sign
// patterns 10 reach T^2, exact p 11/65.
TEST(missingcells, pairedhotellingleavesoutincompletepairs) {
  const QString rows =
      "5.1,3.5;4.9,;4.7,3.2;4.6,3.1;5,3.6;5.4,3.9;4.6,3.4;5.2,3.3;"
      "4.8,3;5,3.3;4.1,3.4;4.2,2.8;4.4,3.5;,3.1;4.9,3.6;4.6,2.9";
  QStringList groups;
  for (int i = 0; i < 16; ++i)
    groups << (i < 8 ? "a" : "b");
  pairhotelbench bench;
  bench.sheet(groupedrows(rows, groups));
  TpairhotelForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(messagetexts(bench.messages()).isEmpty())
      << messagetexts(bench.messages()).join('|').toStdString();
  EXPECT_EQ(w->TMSFMXHTMLText1->text(),
            "<b><i>T</i><sup>2</sup>:</b><ind x=\"120\">6.7101<br><b><i>F</i>:</b><ind x=\"120\">2.6841<br>"
            "<b>df1:</b><ind x=\"120\">2<br><b>df2:</b><ind x=\"120\">4<br>"
            "<b><i>p</i> (same):</b><ind x=\"120\">0.18231<br>"
            "<b>Exact <i>p</i> (same):</b><ind x=\"120\">0.1692<br>");
}

// Abundances of three taxa in three groups of three samples, sample 5's second taxon empty. R on
// the eight complete rows, 100 A B with A the share of the group means and B the share of samples
// present: 84.50704225, 1.388888889, 11.29943503 / 12.67605634, 75, 2.542372881 / 0.9389671362,
// 13.88888889, 77.96610169.
TEST(missingcells, indicatorspeciesoncompleterows) {
  const QString rows = "10,0,3;8,1,0;12,0,2;2,5,1;0,,4;1,7,0;0,2,9;1,0,6;0,3,8";
  commandbench<TindvalForm> bench("Multivariate/Tests/Indicator species");
  bench.sheet(groupedrows(rows, {"a", "a", "a", "b", "b", "b", "c", "c", "c"}));
  TindvalForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  ASSERT_TRUE(bench.waitidle());  // the permutations run in the background
  const Tresultgrid* grid = w->TMSFMXGrid1;
  const char* expected[3][3] = {
      {"84.51", "1.389", "11.3"}, {"12.68", "75", "2.542"}, {"0.939", "13.89", "77.97"}};
  for (int k = 1; k <= 3; ++k)
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(grid->cell(j, k), expected[k - 1][j - 1]) << k << " " << j;
}

// The checks count the complete rows: with its empty cells a selection may be too small.
TEST(missingcells, checkscountcompleterows) {
  const struct {
    const char* path;
    QString sheet;
    const char* message;
  } cases[] = {
      // Group b keeps one complete row.
      {"Multivariate/Tests/MANOVA",
       groupedrows("1,2;2,1;3,5;4,3;,5;6,;7,;8,1", {"a", "a", "a", "a", "b", "b", "b", "b"}),
       "Each group must have more than one row"},
      // Every row of group b has an empty cell: one group is left.
      {"Multivariate/Tests/Box's M for equal var-covar",
       groupedrows("1,2;2,1;3,5;4,3;5,;,2;7,8;8,1", {"a", "a", "a", "a", "b", "b", "a", "a"}),
       "At least two groups required"},
      {"Multivariate/Tests/Multivariate normality",
       groupedrows("1,2;2,1;3,5;,3;5,", {"a", "a", "a", "a", "a"}), "At least 4 rows and 2 columns required"},
      // Two pairs complete for two variables.
      {"Multivariate/Tests/Paired Hotelling",
       groupedrows("1,2;2,1;3,;4,;5,5;6,2;7,8;8,1", {"a", "a", "a", "a", "b", "b", "b", "b"}),
       "Need more cases than variables"},
      {"Multivariate/Tests/Indicator species",
       groupedrows("1,2;2,1;3,5;4,;5,5;6,2", {"a", "a", "a", "b", "b", "b"}), "At least 6 rows required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    workbench bench;
    bench.fill(c.sheet, 3, 1);
    ASSERT_TRUE(bench.select("all"));
    EXPECT_EQ(bench.command(QString::fromLatin1(c.path)).status, workbench::outcome::ran);
    bench.processevents();
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({QString::fromLatin1(c.message)}));
    QWidget* w = bench.commandwindow();
    EXPECT_TRUE(!w || !w->isVisible());
  }
}

// The scatter plots of rows with a Group column carry a key of the groups (name, symbol and colour
// of each group's first row), as the PCA, PCoA and NMDS scatters do, and so do the Plot windows that
// draw a point per row in its row's colour: iris's three species.
TEST(groupkeys, scattersofgroupedrows) {
  const struct {
    const char* path;
    const char* click;   // the button the window waits for, or null
    const char* answer;  // the answer to the question it asks as it opens, or null
    const char* range = "all";
    const char* check = nullptr;  // a check box to tick before the key is read
  } cases[] = {
      {"Multivariate/Ordination/Discriminant analysis (LDA)", nullptr, nullptr},
      {"Multivariate/Ordination/Partial Least Squares (PLS)", nullptr, "2"},
      {"Multivariate/Ordination/Correspondence (CA)", nullptr, nullptr},
      {"Multivariate/Ordination/Detrended correspondence (DCA)", nullptr, nullptr},
      {"Multivariate/Ordination/Nonlinear ordination (ISOMAP)", "recomputeButton", nullptr},
      {"Multivariate/Ordination/Canonical correspondence (CCA)", nullptr, "2"},
      {"Multivariate/Ordination/Redundancy Analysis (RDA)", nullptr, "2"},
      {"Plot/Ternary plot", nullptr, nullptr, "cols:A,B,C,E"},
      {"Plot/XY graph", nullptr, nullptr, "cols:A,B,E"},
      {"Plot/XY with error bars", nullptr, nullptr},
      {"Plot/Bubble plot", nullptr, nullptr, "cols:A,B,C,E"},
      {"Plot/Polar plot", nullptr, nullptr, "cols:A,B,E"},
      {"Plot/Normal probability plot", nullptr, nullptr, "cols:A,B,E"},
      {"Plot/Radar chart", nullptr, nullptr, "cols:A,B,C,D,E"},
      {"Plot/Network plot", nullptr, nullptr},
      {"Plot/Graph", nullptr, nullptr, "cols:A,B,E", "pointsCheck"},
      {"Plot/Graph", nullptr, nullptr, "cols:A,B,E", "rowsCheck"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    SCOPED_TRACE(c.check ? c.check : "");
    commandbench<QWidget> bench(c.path);
    bench.sheet(irissheet());
    if (c.answer) bench.messages().queue(QString::fromLatin1(c.answer));
    QWidget* w = bench.run(QString::fromLatin1(c.range));
    ASSERT_TRUE(w);
    ASSERT_TRUE(bench.waitidle());
    if (c.click) {
      EXPECT_TRUE(bench.click(c.click));
      ASSERT_TRUE(bench.waitidle(60000));
    }
    if (c.check) bench.setoption(QString::fromLatin1(c.check), QStringLiteral("true"));
    EXPECT_TRUE(bench.messages().messages.empty());
    QStringList names;
    for (const Tgraphbox* box : w->findChildren<Tgraphbox*>())
      if (box->graph() && !box->graph()->groupkeys.empty())
        for (const auto& key : box->graph()->groupkeys)
          names << key.name;
    EXPECT_EQ(names, (QStringList{"setosa", "versicolor", "virginica"}));
  }
}

// A window opening draws each graph in view once, at the size its box is shown at, and a graph on a
// tab out of view not at all until the tab is brought into view, which draws it once. Shown first,
// the window sizes its boxes before their plots are drawn (the draw of a fresh graph, or of one
// waiting for its run, draws no object), and a box draws at its paint, once for all the replots and
// resizes of an event-loop turn. Drawn before, every point would be drawn at the design size and
// again as the window opens, once more for each layout pass, and once for each hidden tab.
TEST(graphwindows, drawtheirgraphsonceastheyopen) {
  const struct {
    const char* path;
    const char* range;
  } cases[] = {
      {"Plot/XY graph", "cols:A,B,E"},
      {"Plot/Bubble plot", "cols:A,B,C,E"},
      {"Plot/Histogram", "cols:A"},
      {"Plot/Normal probability plot", "cols:A,B,E"},
      {"Plot/Ternary plot", "cols:A,B,C,E"},
      {"Plot/Barchart/Boxplot", "cols:A,B"},
      {"Univariate/ANOVA etc. (several samples)/Several-sample tests (ANOVA, Kruskal-Wallis)", "cols:A,B,C,D"},
      {"Multivariate/Ordination/Principal components (PCA)", "all"},
      {"Multivariate/Ordination/Principal coordinates (PCoA)", "all"},
      {"Multivariate/Ordination/Correspondence (CA)", "all"},
      {"Multivariate/Ordination/Detrended correspondence (DCA)", "all"},
      {"Multivariate/Ordination/Discriminant analysis (LDA)", "all"},
      {"Multivariate/Clustering/Classical clustering", "all"},
      {"Multivariate/Clustering/Neighbour  joining", "all"},
      {"Multivariate/Clustering/K-means", "all"},
      {"Model/Linear/Bivariate regression", "cols:A,B"},
      {"Model/Polynomial", "cols:A,B"},
      {"Model/Nonlinear fit", "cols:A,B"},
      {"Model/Smoothing spline", "cols:A,B"},
      {"Model/LOESS smoothing", "cols:A,B"},
      {"Timeseries/Spectral analysis/Simple periodogram", "cols:A,B"},
      {"Timeseries/Correlation/Autocorrelation", "cols:A"},
      {"Timeseries/Simple smoothers", "cols:A"},
      {"Diversity/Individual rarefaction", "cols:A"},
      {"Geometry/Landmarks (2D)/2D PCA (relative warps)", "cols:A,B,C,D"},
      {"Geometry/Multivariate allometry", "cols:A,B,C,D"},
      {"Geometry/Point pattern analysis (2D)/Ripley's K", "cols:A,B"},
      {"Geometry/Directional analysis/Circular, one sample", "cols:A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    commandbench<QWidget> bench(c.path);
    bench.sheet(irissheet());
    QWidget* w = bench.run(QString::fromLatin1(c.range));
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.waitidle());
    bench.processevents();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(bench.messages().messages.empty());
    // The graphs in view first, then those out of view, each brought into view in turn.
    std::vector<const Tgraphbox*> shown, hidden;
    for (const Tgraphbox* box : w->findChildren<Tgraphbox*>())
      if (!box->graph()->grobjects.empty()) (box->isVisible() ? shown : hidden).push_back(box);
    const auto drawnonce = [](const Tgraphbox* box) {
      EXPECT_EQ(box->drawnobjects(), box->graph()->grobjects.size());
      // A zoomed box shows a bitmap of the size its window gives it.
      if (!qobject_cast<const Tzoomgraphbox*>(box)) EXPECT_EQ(box->graph()->bitmap.size(), box->size());
    };
    for (const Tgraphbox* box : shown) {
      SCOPED_TRACE(box->objectName().toStdString());
      drawnonce(box);
    }
    for (const Tgraphbox* box : hidden) {
      SCOPED_TRACE(box->objectName().toStdString());
      EXPECT_EQ(box->drawnobjects(), 0u);
      // The page of the tab the box stands on.
      QWidget* page = box->parentWidget();
      const auto tabsof = [](QWidget* p) {
        return p->parentWidget() ? qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget()) : nullptr;
      };
      while (page && !tabsof(page))
        page = page->parentWidget();
      ASSERT_TRUE(page);
      tabsof(page)->setCurrentWidget(page);
      bench.processevents();
      ASSERT_TRUE(box->isVisible());
      drawnonce(box);
    }
    const std::size_t graphs = shown.size() + hidden.size();
    EXPECT_GT(graphs, 0u);
  }
}

}  // namespace test_multivartests
