#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QTabWidget>
#include <vector>

#include "analyses/univariate/onewayRepmeasUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_onewayrepmeas {

const QString repmeascommand =
    "Univariate/ANOVA etc. (several samples)/Several-sample repeated measures tests";

using repmeasbench = commandbench<TonewayrepmeasForm>;

// Subjects as rows of cell texts, treatments named A, B, C, ...
QString subjectsheet(const std::vector<QStringList>& rows) {
  std::vector<std::pair<QString, QStringList>> columns;
  for (qsizetype j = 0; j < rows[0].size(); ++j) {
    QStringList cells;
    for (const QStringList& r : rows)
      cells << r.value(j);
    columns.push_back({QString(QChar(static_cast<char16_t>('A' + j))), cells});
  }
  return columnsheet(columns);
}

QString numbersheet(const std::vector<std::vector<double>>& rows) {
  std::vector<QStringList> texts;
  for (const auto& r : rows) {
    QStringList t;
    for (double x : r)
      t << QString::number(x);
    texts.push_back(t);
  }
  return subjectsheet(texts);
}

// The fixture file, four subjects by three treatments T1..T3.
QString fixturesheet() {
  QFile f(QString(LUMO_TEST_DATA) + "/repmeas.txt");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  std::vector<std::pair<QString, QStringList>> columns;
  for (const QString& name : lines[0].split('\t'))
    columns.push_back({name, {}});
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList cells = lines[i].split('\t');
    for (std::size_t j = 0; j < columns.size(); ++j)
      columns[j].second << cells[static_cast<qsizetype>(j)];
  }
  return columnsheet(columns);
}

// The lines missing from text (split at its line ends).
QStringList missinglines(const QString& text, const QStringList& lines) {
  const QStringList have = text.split("\r\n");
  QStringList missing;
  for (const QString& l : lines)
    if (!have.contains(l)) missing << l;
  return missing;
}

QString permutationp(const QString& report) {
  for (const QString& l : report.split("\r\n"))
    if (l.startsWith("Error:\t3.5\t6\t0.583333\t")) return l.section('\t', 4);
  return {};
}

// R: aov(y ~ tr + Error(subj/tr)); anova(lm(Y ~ 1), X = ~1, test = "Spherical") gives G-G 0.8855,
// H-F 2.0686 (shown as 1) and G-G Pr 0.002295; Levene as aov of the absolute deviations from the
// treatment means and medians. At most 6 of the 1296 within-row arrangements reach F.
TEST(onewayrepmeas, anovareport) {
  repmeasbench bench(repmeascommand);
  bench.sheet(fixturesheet());
  TonewayrepmeasForm* w = bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->windowTitle(), "Several-sample repeated measures tests");
  ASSERT_EQ(w->TabControl1->count(), 4);
  const char* tabs[] = {"Repeated-measures ANOVA", "Tukey's pairwise", "Friedman test", "Wilcoxon pairwise"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(w->TabControl1->tabText(i), tabs[i]);
  const QString report = w->anova_HTMLText->plaintext();
  EXPECT_EQ(missinglines(
                report, {"Test for equal means", "\tSum of sqrs\tdf\tMean square\tF\tp (same)",
                         "Between groups:\t28.5\t2\t14.25\t24.43\t0.001308",
                         "Within groups:\t15.75\t9\t1.75\tPerm. p", "Between subjects:\t12.25\t3\t4.08333",
                         "Total:\t44.25\t11",
                         "Levene\u00B4s test, homogeneity of variance, from means\tp (same):\t0.3544",
                         "Levene\u00B4s test, from medians\tp (same):\t0.3722", "Sphericity",
                         "Greenhouse-Geisser epsilon:\t0.8855\tCorrected df1, df2:\t1.771, 5.313",
                         "Corrected p(same):\t0.002295", "Huynh-Feldt epsilon:\t1\tCorrected df1, df2:\t2, 6",
                         "Corrected p(same):\t0.001308"}),
            QStringList())
      << report.toStdString();
  const QString perm = permutationp(report);
  ASSERT_FALSE(perm.isEmpty()) << report.toStdString();
  const double p = perm.toDouble();
  EXPECT_GE(p, 0.0001);
  EXPECT_LT(p, 0.01);
  EXPECT_NEAR(p * 10000, std::round(p * 10000), 1e-6);
  EXPECT_EQ(w->anova_HTMLText->text().count("\u00B4"), 2);
}

// The fixture with 1e15 added to every value (all exactly representable): the same table as R's
// of the fixture above, the analysis being one of differences.
TEST(onewayrepmeas, valuesnear1e15) {
  QFile f(QString(LUMO_TEST_DATA) + "/repmeas.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  std::vector<std::vector<double>> rows;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    std::vector<double> r;
    for (const QString& c : lines[i].split('\t'))
      r.push_back(1e15 + c.toDouble());
    rows.push_back(r);
  }
  repmeasbench bench(repmeascommand);
  std::vector<QStringList> texts;
  for (const auto& r : rows) {
    QStringList t;
    for (double x : r)
      t << QString::number(x, 'f', 0);
    texts.push_back(t);
  }
  bench.sheet(subjectsheet(texts));
  TonewayrepmeasForm* w = bench.run();
  EXPECT_TRUE(bench.waitidle());
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  const QString report = w->anova_HTMLText->plaintext();
  EXPECT_EQ(missinglines(report, {"Between groups:\t28.5\t2\t14.25\t24.43\t0.001308",
                                  "Between subjects:\t12.25\t3\t4.08333", "Total:\t44.25\t11",
                                  "Greenhouse-Geisser epsilon:\t0.8855\tCorrected df1, df2:\t1.771, 5.313"}),
            QStringList())
      << report.toStdString();
}

// Q by hand: |m_i - m_j| / sqrt(0.583333 / 4); p R ptukey(Q, 3, 6, lower.tail = FALSE).
TEST(onewayrepmeas, tukeygrid) {
  repmeasbench bench(repmeascommand);
  bench.sheet(fixturesheet());
  TonewayrepmeasForm* w = bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  ASSERT_TRUE(w);
  Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.colcount(), 4);
  ASSERT_EQ(g.rowcount(), 4);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(g.cell(i, 0), "T" + QString::number(i));
    EXPECT_EQ(g.cell(0, i), "T" + QString::number(i));
    EXPECT_EQ(g.cell(i, i), "");
  }
  EXPECT_EQ(g.cell(1, 2), "3.928");
  EXPECT_EQ(g.cell(1, 3), "9.82");
  EXPECT_EQ(g.cell(2, 3), "5.892");
  EXPECT_EQ(g.cell(2, 1), "0.07182");
  EXPECT_EQ(g.background(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(g.cell(3, 1), "0.001079");
  EXPECT_EQ(g.background(3, 1), antiquewhite);
  EXPECT_EQ(g.cell(3, 2), "0.01394");
  EXPECT_EQ(g.background(3, 2), antiquewhite);
  EXPECT_EQ(g.editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(g.selectionMode(), QAbstractItemView::NoSelection);
}

// R friedman.test(Y) gives 8, pchisq(7.2941, 2, lower.tail = FALSE) 0.026068; the exact 0.0046 is
// the k = 3, n = 4 table's entry for 8. Every pair's differences are positive: W 10, 2 of 16 sign
// patterns, p = 3/17.
TEST(onewayrepmeas, friedmanandwilcoxon) {
  repmeasbench bench(repmeascommand);
  bench.sheet(fixturesheet());
  setrandomseed(-3);
  TonewayrepmeasForm* w = bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  ASSERT_TRUE(w);
  const double nextdraw = uniformrandom();
  EXPECT_EQ(missinglines(w->friedman_HTMLText->plaintext(),
                         {"Test for equal medians", "chi2:\t8\tDegrees of freedom:\t2",
                          "chi2, tie corrected:\t8", "chi2, continuity corrected:\t7.2941",
                          "p (same), asymptotic:\t0.026068", "p (same), exact:\t0.0046"}),
            QStringList())
      << w->friedman_HTMLText->plaintext().toStdString();

  Tresultgrid& g = *w->TMSFMXGrid2;
  ASSERT_EQ(g.colcount(), 4);
  EXPECT_EQ(g.cell(2, 0), "T2");
  EXPECT_EQ(g.cell(0, 3), "T3");
  EXPECT_EQ(w->mannwhitCombo->count(), 4);
  EXPECT_EQ(w->mannwhitCombo->itemText(3), "Wilcoxon W");
  const std::pair<QString, QString> items[] = {
      {"Raw p values, uncorrected significance", "0.1765"},
      {"Raw p values, sequential Bonferroni significance", "0.1765"},
      {"Bonferroni corrected p values", "0.5294"},
      {"Wilcoxon W", "10"},
  };
  // The grid is redrawn for each item, nothing recomputed: the permutations would draw from the
  // shared generator.
  setrandomseed(-3);
  bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  for (const auto& [item, text] : items) {
    SCOPED_TRACE(item.toStdString());
    bench.setoption("mannwhitCombo", item);
    for (int c = 1; c <= 3; ++c)
      for (int r = 1; r <= 3; ++r) {
        if (c == r) {
          EXPECT_EQ(g.cell(c, r), "");
          continue;
        }
        EXPECT_EQ(g.cell(c, r), text) << c << "," << r;
        EXPECT_EQ(g.background(c, r), 0xFFFFFFFFu) << c << "," << r;
      }
  }
  EXPECT_EQ(uniformrandom(), nextdraw);

  // Five subjects, every difference of B - A positive: W 15, 2 of 32 patterns, p = 3/33. C - A is
  // 1, -2, -2, 0, -2: ranks 1, 3, 3, 3, W 9, reached by 4 of 16 patterns, p = 5/17.
  bench.sheet(numbersheet({{1, 2, 2}, {2, 3, 0}, {1, 4, -1}, {2, 5, 2}, {1, 6, -1}}));
  bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  bench.setoption("mannwhitCombo", "Raw p values, uncorrected significance");
  EXPECT_EQ(g.cell(2, 1), "0.09091");
  EXPECT_EQ(g.cell(1, 2), "0.09091");
  EXPECT_EQ(g.cell(3, 1), "0.2941");
  // Six positive differences: p = 3/65, significant raw but not after Bonferroni (x 3).
  bench.sheet(numbersheet({{1, 2, 2}, {2, 3, 0}, {1, 4, -1}, {2, 5, 2}, {1, 6, -1}, {2, 4, 1}}));
  bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  EXPECT_EQ(g.cell(2, 1), "0.04615");
  EXPECT_EQ(g.background(2, 1), antiquewhite);
  bench.setoption("mannwhitCombo", "Bonferroni corrected p values");
  EXPECT_EQ(g.cell(2, 1), "0.1385");
  EXPECT_EQ(g.background(2, 1), 0xFFFFFFFFu);
}

// Exact p of the Friedman test against the printed tables, interpolated in their rounded values;
// asymptotic p R pchisq(chi2c, k - 1, lower.tail = FALSE).
TEST(onewayrepmeas, friedmanexactlines) {
  struct Tcase {
    const char* what;
    std::vector<std::vector<double>> rows;
    QStringList lines;
    bool exactline;
  };
  std::vector<std::vector<double>> ten;
  for (int i = 0; i < 10; ++i)
    ten.push_back({double(i % 3), double((i + 1) % 3) + 0.5, double(i) / 10});
  const Tcase cases[] = {
      {"between entries",
       {{1, 2, 3}, {3, 1, 2}, {1, 3, 2}},
       {"chi2:\t0.66667\tDegrees of freedom:\t2", "p (same), asymptotic:\t0.86071",
        "p (same), exact:\t0.94403"},
       true},
      {"ranked alike",
       {{1, 2, 3}, {4, 5, 6}, {1, 5, 9}},
       {"chi2:\t6\tDegrees of freedom:\t2", "chi2, continuity corrected:\t5.1",
        "p (same), asymptotic:\t0.078082", "p (same), exact:\t0.028"},
       true},
      {"five treatments",
       {{1, 2, 3, 4, 5}, {2, 1, 3, 5, 4}, {1, 2, 4, 3, 5}},
       {"chi2:\t10.133\tDegrees of freedom:\t4"},
       false},
      {"ten subjects", ten, {}, false},
      // The table's 5.8 carries the probability the 13,824 arrangements give, 0.148.
      {"four treatments",
       {{1, 2, 3, 4}, {1, 3, 2, 4}, {2, 1, 4, 3}},
       {"chi2:\t5.8\tDegrees of freedom:\t3", "p (same), exact:\t0.148"},
       true},
  };
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.what);
    repmeasbench bench(repmeascommand);
    bench.sheet(numbersheet(c.rows));
    TonewayrepmeasForm* w = bench.run();
    EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
    ASSERT_TRUE(w);
    const QString text = w->friedman_HTMLText->plaintext();
    EXPECT_EQ(missinglines(text, c.lines), QStringList()) << text.toStdString();
    EXPECT_EQ(text.contains("exact"), c.exactline) << text.toStdString();
  }
}

// Four subjects ranking four treatments alike, the treatments apart by constants: the exact p is
// 24/331776 to two digits (7.2E-05 written in the general format), R pchisq(11.561, 3, lower.tail = FALSE)
// 0.0090489; no error variance.
TEST(onewayrepmeas, noerrorvariance) {
  repmeasbench bench(repmeascommand);
  bench.sheet(numbersheet({{1, 2, 3, 4}, {2, 3, 4, 5}, {5, 6, 7, 8}, {8, 9, 10, 11}}));
  TonewayrepmeasForm* w = bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(missinglines(w->friedman_HTMLText->plaintext(),
                         {"chi2:\t12\tDegrees of freedom:\t3", "p (same), asymptotic:\t0.0090489",
                          "p (same), exact:\t0.000072"}),
            QStringList());
  const QString report = w->anova_HTMLText->plaintext();
  EXPECT_EQ(missinglines(report,
                         {"Between groups:\t20\t3\t6.66667\t0\t1", "Error:\t0\t9\t0\t1",
                          "Greenhouse-Geisser epsilon:\tN/A\tCorrected df1, df2:\tN/A",
                          "Huynh-Feldt epsilon:\tN/A\tCorrected df1, df2:\tN/A", "Corrected p(same):\tN/A"}),
            QStringList())
      << report.toStdString();
  Tresultgrid& g = *w->TMSFMXGrid1;
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 4; ++r)
      if (r != c) {
        EXPECT_EQ(g.cell(c, r), r > c ? "0" : "1") << c << "," << r;
      }
}

TEST(onewayrepmeas, badinputandedges) {
  struct Tcase {
    const char* what;
    QString sheet, range;
    QString message;
    bool shown;
  };
  const Tcase cases[] = {
      {"two subjects", numbersheet({{1, 2, 3}, {2, 4, 5}}), "A1:C2",
       "Error: Need at least two columns and three rows for repeated-measures ANOVA", false},
      {"one treatment", numbersheet({{1}, {2}, {4}}), "A1:A3",
       "Error: Need at least two columns and three rows for repeated-measures ANOVA", false},
      {"blank cell", subjectsheet({{"1", "2", "3"}, {"2", "", "5"}, {"3", "4", "9"}}), "A1:C3",
       "Error: Missing values not supported for repeated measures ANOVA", false},
      {"question mark", subjectsheet({{"1", "2", "3"}, {"2", "?", "5"}, {"3", "4", "9"}}), "A1:C3",
       "Error: Missing values not supported for repeated measures ANOVA", false},
      {"constant treatment", numbersheet({{1, 2, 5}, {3, 2, 4}, {2, 2, 8}, {4, 2, 6}}), "A1:C4",
       "Error: Column contains all equal values (no variance)", true},
  };
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.what);
    repmeasbench bench(repmeascommand);
    // A good run first, so that a failing one shows what it leaves in view.
    bench.sheet(fixturesheet());
    TonewayrepmeasForm* w = bench.run();
    EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
    ASSERT_TRUE(w);
    bench.messages().clear();
    bench.sheet(c.sheet);
    bench.run(c.range);
    EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
    ASSERT_EQ(bench.messages().texts(), std::vector<QString>{c.message});
    EXPECT_EQ(w->isVisible(), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(w->anova_HTMLText->plaintext().trimmed(), "");
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 0);
    EXPECT_TRUE(w->friedman_HTMLText->plaintext().contains("chi2:\t"));
    // B - A is 1, -1, 0, -2: mid-ranks 1.5, 1.5, 3, W 4.5, reached by 6 of 8 patterns, p = 7/9.
    EXPECT_EQ(w->TMSFMXGrid2->cell(2, 1), "0.7778");
  }
}

// Two treatments: epsilon is 1, so the corrected p is the uncorrected one; Copy takes the report or
// grid of the tab in view.
TEST(onewayrepmeas, twotreatmentsandcopy) {
  repmeasbench bench(repmeascommand);
  bench.sheet(numbersheet({{1, 3}, {2, 2.5}, {4, 7}, {3, 3.1}}));
  TonewayrepmeasForm* w = bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  ASSERT_TRUE(w);
  const QString report = w->anova_HTMLText->plaintext();
  const QString p = report.split("\r\n").filter("Between groups:")[0].section('\t', 5);
  EXPECT_EQ(missinglines(report, {"Greenhouse-Geisser epsilon:\t1\tCorrected df1, df2:\t1, 3",
                                  "Huynh-Feldt epsilon:\t1\tCorrected df1, df2:\t1, 3"}),
            QStringList())
      << report.toStdString();
  EXPECT_EQ(report.split("\r\n").filter("Corrected p(same):\t" + p).size(), 2) << report.toStdString();

  QClipboard* clip = QGuiApplication::clipboard();
  const QString expected[] = {richtexttoplain(w->anova_HTMLText->text()), gridtotext(*w->TMSFMXGrid1),
                              richtexttoplain(w->friedman_HTMLText->text()), gridtotext(*w->TMSFMXGrid2)};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    clip->clear();
    w->TabControl1->setCurrentIndex(i);
    EXPECT_TRUE(bench.click("copyButton"));
    EXPECT_EQ(clip->text(), expected[i]);
  }
}

}  // namespace test_onewayrepmeas
