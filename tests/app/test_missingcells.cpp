// Empty cells in the tests on whole observation vectors: a row (or, in the paired test, a pair) with
// an empty cell among the selected columns is left out, and each test is the one on the complete
// rows; the selection checks count the complete rows.
#include <gtest/gtest.h>

#include "analyses/multitests/boxmUnit.h"
#include "analyses/multitests/indvalUnit.h"
#include "analyses/multitests/manovaUnit.h"
#include "analyses/multitests/multinormUnit.h"
#include "analyses/multitests/pairhotelUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_missingcells {

// Rows "x,y;..." ("" an empty cell) with a Group column.
QString groupedrows(const QString& rows, const QStringList& groups) {
  const QStringList r = rows.split(';');
  const qsizetype ncols = r[0].split(',').size();
  QString s, names;
  for (qsizetype c = 0; c < ncols; ++c) {
    s += QStringLiteral("\t-");
    names += QStringLiteral("\tv%1").arg(c + 1);
  }
  s += QStringLiteral("\tGroup\n") + names + QStringLiteral("\tg");
  for (qsizetype i = 0; i < r.size(); ++i)
    s += QStringLiteral("\nr%1\t").arg(i + 1) + r[i].split(',').join('\t') + "\t" + groups[i];
  return s;
}

QStringList messagetexts(workbench& bench) {
  QStringList texts;
  for (const auto& m : bench.messages().messages)
    texts << m.text;
  return texts;
}

// Three groups of seven rows of three measurements, with the cells (row 3, v2), (row 10, v1) and
// (row 18, v3) empty.
const QString threegroups =
    "5.1,3.5,1.4;4.9,3,1.4;4.7,,1.3;4.6,3.1,1.5;5,3.6,1.4;5.4,3.9,1.7;4.6,3.4,1;"
    "7,3.2,4.7;6.4,3.2,4.5;,3.1,4.9;5.5,2.3,4;6.5,2.8,4.6;5.7,2.8,4.5;6.3,3.3,4.7;"
    "6.3,3.3,6;5.8,2.7,5.1;7.1,3,5.9;6.3,2.9,;6.5,3,5.8;7.6,3,6.6;4.9,2.5,4.5";
const QStringList threenames = {"a", "a", "a", "a", "a", "a", "a", "b", "b", "b", "b",
                                "b", "b", "b", "c", "c", "c", "c", "c", "c", "c"};

// The text between the tab stop at x after label and the next tag.
QString valueafter(const QString& report, const QString& label, int x) {
  const QString start = label + QStringLiteral("<ind x=\"%1\">").arg(x);
  const qsizetype at = report.indexOf(start);
  if (at < 0) return QStringLiteral("<missing ") + label + ">";
  const qsizetype from = at + start.size();
  return report.mid(from, report.indexOf(QStringLiteral("<"), from) - from);
}

// R on the 18 complete rows: summary(manova(X ~ g), test = "Wilks"): 0.01358910622, F 32.83958443
// on 6 and 26, p 6.129898991e-11; test = "Pillai": 1.181755819, F 6.739871315 on 6 and 28, p
// 0.0001690647304.
TEST(missingcells, manovaoncompleterows) {
  commandbench<TmanovaForm> bench("Multivariate/Tests/MANOVA");
  bench.sheet(groupedrows(threegroups, threenames));
  TmanovaForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(messagetexts(bench).isEmpty()) << messagetexts(bench).join('|').toStdString();
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_EQ(valueafter(report, QStringLiteral("<b>Wilks\u00B4 lambda:</b>"), 100), "0.01359");
  EXPECT_EQ(valueafter(report, "<b>Pillai trace:</b>", 300), "1.182");
  EXPECT_TRUE(report.contains("<b>df2:</b><ind x=\"100\">26<ind x=\"200\"><b>df2:</b><ind x=\"300\">28<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<b><i>F</i>:</b><ind x=\"100\">32.84<ind x=\"200\"><b><i>F</i>:</b><ind "
                              "x=\"300\">6.74<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<ind x=\"300\">0.0001691<br>")) << report.toStdString();
}

// Box's M by its formulas in R over the complete rows' group covariance matrices: M 23.78257564,
// F 1.387526635 on 12 and 1090.384615 df, pf upper tail 0.1652705818.
TEST(missingcells, boxmoncompleterows) {
  commandbench<TboxmForm> bench("Multivariate/Tests/Box's M for equal var-covar");
  bench.sheet(groupedrows(threegroups, threenames));
  TboxmForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(messagetexts(bench).isEmpty()) << messagetexts(bench).join('|').toStdString();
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
  commandbench<TmultinormForm> bench("Multivariate/Tests/Multivariate normality");
  bench.sheet(groupedrows(threegroups, threenames));
  TmultinormForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(report.contains("<b>Skewness:</b><ind x=\"100\">1.751<ind x=\"200\">5.253<ind x=\"300\">10<ind "
                              "x=\"350\">0.8737<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<ind x=\"200\">6.654<ind x=\"300\">10<ind x=\"350\">0.7577<br>"));
  EXPECT_TRUE(report.contains("<b>Kurtosis:</b><ind x=\"100\">10.93<ind x=\"200\">-1.576<ind x=\"350\">0.115<br>"))
      << report.toStdString();
}

// Eight pairs, the second lacking group a's v2 and the sixth group b's v1: six complete pairs. R on
// their differences: T^2 6.710135135, F 2.684054054 on 2 and 4, p 0.1823123944; of the 64 sign
// patterns 10 reach T^2, exact p 11/65.
TEST(missingcells, pairedhotellingleavesoutincompletepairs) {
  const QString rows = "5.1,3.5;4.9,;4.7,3.2;4.6,3.1;5,3.6;5.4,3.9;4.6,3.4;5.2,3.3;"
                       "4.8,3;5,3.3;4.1,3.4;4.2,2.8;4.4,3.5;,3.1;4.9,3.6;4.6,2.9";
  QStringList groups;
  for (int i = 0; i < 16; ++i)
    groups << (i < 8 ? "a" : "b");
  commandbench<TpairhotelForm> bench("Multivariate/Tests/Paired Hotelling");
  bench.sheet(groupedrows(rows, groups));
  TpairhotelForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(messagetexts(bench).isEmpty()) << messagetexts(bench).join('|').toStdString();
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
      {"Multivariate/Tests/Multivariate normality", groupedrows("1,2;2,1;3,5;,3;5,", {"a", "a", "a", "a", "a"}),
       "At least 4 rows and 2 columns required"},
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
    EXPECT_EQ(messagetexts(bench), QStringList({QString::fromLatin1(c.message)}));
    QWidget* w = bench.commandwindow();
    EXPECT_TRUE(!w || !w->isVisible());
  }
}

}  // namespace test_missingcells
