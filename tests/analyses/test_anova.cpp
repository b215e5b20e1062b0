#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cmath>

#include "analyses/univariate/ANOVAUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_anova {

const QString anovacommand =
    "Univariate/ANOVA etc. (several samples)/Several-sample tests (ANOVA, Kruskal-Wallis)";

using anovabench = commandbench<TANOVAForm>;

// A sheet of one data column split by group columns, rows as "value\tgroup..." texts.
QString groupsheet(int groups, const QStringList& rows) {
  QString s = "\t-";
  for (int g = 0; g < groups; ++g)
    s += "\tGroup";
  s += "\n\tx";
  for (int g = 0; g < groups; ++g)
    s += "\tg" + QString::number(g + 1);
  for (int i = 0; i < rows.size(); ++i)
    s += "\n" + QString::number(i + 1) + "\t" + rows[i];
  return s;
}

bool haslines(const QString& text, const QStringList& lines, QString& missing) {
  const QStringList have = text.split("\r\n");
  for (const QString& l : lines)
    if (!have.contains(l)) {
      missing = l;
      return false;
    }
  return true;
}

std::vector<const grobject*> objectsof(const grcontext& grc, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : grc.grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

// The window run on a sheet to the end of its permutations, which must show no message.
TANOVAForm* runquietly(anovabench& bench, const QString& sheet) {
  bench.sheet(sheet);
  TANOVAForm* w = bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  EXPECT_TRUE(bench.messages().messages.empty());
  return w;
}

struct chickwtsrun {
  anovabench bench{anovacommand};
  TANOVAForm* w = nullptr;
  chickwtsrun() {
    bench.sheet(filesheet("chickwts.txt", "\t-\tGroup"));  // R's chickwts (write.table)
    w = bench.run();
    EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  }
};

// R: summary(aov(weight ~ feed)), oneway.test(weight ~ feed), Levene as aov of the absolute
// deviations from the group means and medians; scipy.integrate.quad of the Bayes integrand gives
// 1.97506E07. R's p of F is 5.9E-10, so no relabelling reaches F.
TEST(anova, chickwtsreport) {
  chickwtsrun run;
  TANOVAForm* w = run.w;
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(run.bench.messages().messages.empty());
  ASSERT_EQ(w->TabControl1->count(), 7);
  const char* tabs[] = {"One-way ANOVA",  "Effects",        "Tukey's pairwise",
                        "Residuals",      "Kruskal-Wallis", "Mann-Whitney pairwise",
                        "Dunn's post hoc"};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(w->TabControl1->tabText(i), tabs[i]);
  EXPECT_EQ(w->windowTitle(), "Several-sample tests");
  const QStringList names = {"horsebean", "linseed", "soybean", "sunflower", "meatmeal", "casein"};
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(w->TMSFMXGrid1->cell(i, 0), names[i - 1]);
    EXPECT_EQ(w->TMSFMXGrid3->cell(0, i), names[i - 1]);
  }
  QString missing;
  EXPECT_TRUE(haslines(w->anova_HTMLText->plaintext(),
                       {"Test for equal means", "\tSum of sqrs\tdf\tMean square\tF\tp (same)",
                        "Between groups:\t231129\t5\t46225.8\t15.36\t5.936E-10",
                        "Within groups:\t195556\t65\t3008.55\tPermutation p (n=99999)",
                        "Total:\t426685\t70\t0.00001", "Components of variance (only for random effects):",
                        "Var(group):\t3659.86\tVar(error):\t3008.55\tICC:\t0.548835", "omega2:\t0.5029",
                        "Levene\u00B4s test for homogeneity of variance, from means\tp (same):\t0.4324",
                        "Levene\u00B4s test, from medians\tp (same):\t0.5896",
                        "Welch F test in the case of unequal variances: F=19.66, df=29.95, p=1.177E-08",
                        "Bayes factor: 1.975E07 (decisive evidence for unequal means)"},
                       missing))
      << missing.toStdString() << "\n"
      << w->anova_HTMLText->plaintext().toStdString();
  EXPECT_TRUE(
      w->anova_HTMLText->text().startsWith("<b>Test for equal means</b><br><br><b><ind x=\"120\">Sum"));
}

// R: qt(1 - 0.05/30, 65) = 3.04755 for the intervals; TukeyHSD(aov(weight ~ feed)) for p.
TEST(anova, effectsandtukey) {
  chickwtsrun run;
  TANOVAForm* w = run.w;
  ASSERT_TRUE(w);
  const Tresultgrid& e = *w->TMSFMXGrid4;
  ASSERT_EQ(e.rowcount(), 7);
  EXPECT_EQ(e.cell(2, 1), "-130.1; 13.02");
  EXPECT_EQ(e.background(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(e.cell(1, 2), "-13.02; 130.1");
  EXPECT_EQ(e.cell(3, 1), "-155.4; -17.02");
  EXPECT_EQ(e.background(3, 1), antiquewhite);
  EXPECT_EQ(e.cell(1, 1), "");

  const Tresultgrid& t = *w->TMSFMXGrid1;
  EXPECT_EQ(w->ComboBox2->currentText(), "Copenhaver-Holland 1988");
  EXPECT_EQ(t.cell(1, 2), "3.526");
  EXPECT_EQ(t.cell(1, 3), "5.37");
  EXPECT_EQ(t.cell(2, 1), "0.1413");
  EXPECT_EQ(t.background(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(t.cell(3, 1), "0.004217");
  EXPECT_EQ(t.background(3, 1), antiquewhite);
  EXPECT_EQ(t.cell(6, 4), "0.9999");

  // The other algorithm rewrites only the p values above the diagonal.
  std::vector<QString> before;
  for (int r = 0; r <= 6; ++r)
    for (int c = 0; c <= 6; ++c)
      before.push_back(t.cell(c, r));
  run.bench.setoption("ComboBox2", "Lund-Lund 1983");
  int changed = 0;
  for (int r = 0; r <= 6; ++r)
    for (int c = 0; c <= 6; ++c) {
      const QString now = t.cell(c, r);
      if (r >= 1 && c > r)
        changed += now != before[r * 7 + c];
      else
        EXPECT_EQ(now, before[r * 7 + c]) << c << "," << r;
    }
  EXPECT_GT(changed, 0);
  // AS 190 agrees with R's p to about three digits.
  EXPECT_NEAR(t.cell(2, 1).toDouble(), 0.141333, 2e-3);
  EXPECT_EQ(t.background(3, 1), antiquewhite);
}

// R: kruskal.test(weight ~ feed); pairwise.wilcox.test(weight, feed, exact = FALSE, correct = TRUE,
// p.adjust.method = "none"); Dunn by hand with the tie term 30.
TEST(anova, kruskalandpairwise) {
  chickwtsrun run;
  TANOVAForm* w = run.w;
  ASSERT_TRUE(w);
  QString missing;
  EXPECT_TRUE(
      haslines(w->kruskal_HTMLText->plaintext(),
               {"Kruskal-Wallis test for equal medians", "H (chi2):\t37.34", "Hc (tie corrected):\t37.34",
                "p (same):\t5.113E-07", "There is a significant difference between sample medians"},
               missing))
      << missing.toStdString();
  const Tresultgrid& m = *w->TMSFMXGrid2;
  EXPECT_EQ(m.cell(2, 1), "0.009199");
  EXPECT_EQ(m.cell(1, 2), "0.009199");
  EXPECT_EQ(m.cell(3, 1), "0.0007583");
  EXPECT_EQ(m.cell(6, 4), "1");
  EXPECT_EQ(m.background(2, 1), antiquewhite);
  EXPECT_EQ(m.background(6, 4), 0xFFFFFFFFu);
  run.bench.setoption("mannwhitCombo", "Mann-Whitney U");
  EXPECT_EQ(m.cell(2, 1), "20");
  EXPECT_EQ(m.cell(3, 1), "12");
  EXPECT_EQ(m.cell(6, 4), "71.5");
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c)
      EXPECT_EQ(m.background(c, r), 0xFFFFFFFFu) << c << "," << r;
  // 15 pairs: the eight smallest p pass 0.05/15 .. 0.05/8 in turn (0.005919 < 0.00625); the ninth,
  // (1, 2) with 0.009199, fails 0.05/7 and ends the procedure.
  run.bench.setoption("mannwhitCombo", "Raw p values, sequential Bonferroni significance");
  EXPECT_EQ(m.background(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(m.background(4, 1), antiquewhite);  // 0.0001146, the smallest
  EXPECT_EQ(m.background(6, 3), antiquewhite);  // 0.005919, the eighth

  const Tresultgrid& d = *w->TMSFMXGrid3;
  EXPECT_EQ(d.cell(2, 1), "0.09717");
  run.bench.setoption("dunnsCombo", "Bonferroni corrected p values");
  EXPECT_EQ(d.cell(2, 1), "1");
  EXPECT_EQ(d.cell(3, 1), "0.139");
  run.bench.setoption("dunnsCombo", "z statistic");
  EXPECT_EQ(d.cell(3, 1), "2.602");
  run.bench.setoption("dunnsCombo", "Raw p values, uncorrected significance");
  EXPECT_EQ(d.cell(3, 1), "0.009266");
  EXPECT_EQ(d.background(3, 1), antiquewhite);
}

// R: shapiro.test(residuals(aov(weight ~ feed))) and range(residuals(...)); sd(residuals) =
// 52.85506071 and the sd of the 71 order-statistic medians' normal scores 0.98028493 (scipy
// stats.probplot), whose largest is 2.33717.
TEST(anova, residualplots) {
  chickwtsrun run;
  TANOVAForm* w = run.w;
  ASSERT_TRUE(w);
  EXPECT_EQ(w->WLabel->text(), "0.9862");
  EXPECT_EQ(w->pLabel->text(), "0.6272");
  EXPECT_EQ(w->binsSpin->value(), 5);
  EXPECT_EQ(w->startEdit->text(), "-123.9");
  EXPECT_EQ(w->endEdit->text(), "103.1");
  EXPECT_EQ(w->PaintBox1->objectName(), "PaintBox1");

  grcontext& g = *w->grc;
  EXPECT_EQ(g.xlabeltext, "Normal order statistic medians");
  EXPECT_EQ(g.ylabeltext, "Residual");
  auto dots = objectsof(g, otype::Dot);
  ASSERT_EQ(dots.size(), 71u);
  for (std::size_t i = 1; i < dots.size(); ++i) {
    EXPECT_GT(dots[i]->x1, dots[i - 1]->x1);
    EXPECT_GE(dots[i]->y1, dots[i - 1]->y1);
  }
  auto lines = objectsof(g, otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  const grobject& l = *lines[0];
  EXPECT_EQ(l.tag, 1);
  EXPECT_EQ(l.Color, 0xFFFF0000u);
  const double slope = 52.85506071 / 0.98028493;
  EXPECT_NEAR((l.y2 - l.y1) / (l.x2 - l.x1), slope, slope * 1e-3);
  EXPECT_NEAR(l.x2, 2.33717, 2e-3);
  // Through (mean x, mean e) = (0, 0): the scores are symmetric and the residuals sum to 0.
  EXPECT_NEAR(l.y1 + slope * (0 - l.x1), 0, 0.5);
  EXPECT_NEAR(l.x1, -l.x2, 1e-9);

  std::vector<std::array<double, 4>> plain;
  for (const auto& o : g.grobjects)
    plain.push_back({o->x1, o->y1, o->x2, o->y2});
  run.bench.setoption("flipCheck", "true");
  EXPECT_TRUE(w->grc->flipaxes);
  ASSERT_EQ(w->grc->grobjects.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const grobject& o = *w->grc->grobjects[i];
    EXPECT_DOUBLE_EQ(o.x1, plain[i][1]);
    EXPECT_DOUBLE_EQ(o.y1, plain[i][0]);
    if (o.otyp == otype::Line) {
      EXPECT_DOUBLE_EQ(o.x2, plain[i][3]);
      EXPECT_DOUBLE_EQ(o.y2, plain[i][2]);
    }
  }
  run.bench.setoption("flipCheck", "false");

  // The five histogram controls are enabled only under "Histogram".
  QWidget* histogramcontrols[] = {w->startEdit, w->endEdit, w->binsSpin, w->normalCheck, w->kernelCheck};
  for (const char* type : {"Residuals vs means", "Histogram", "Normal probability"}) {
    run.bench.setoption("ComboBox1", type);
    for (QWidget* c : histogramcontrols)
      EXPECT_EQ(c->isEnabled(), QString(type) == "Histogram") << type << " " << c->objectName().toStdString();
  }

  // Residuals against means: every sample's residuals on one vertical line at its mean.
  run.bench.setoption("ComboBox1", "Residuals vs means");
  EXPECT_EQ(w->grc->xlabeltext, "Group means");
  auto rdots = objectsof(*w->grc, otype::Dot);
  ASSERT_EQ(rdots.size(), 71u);
  EXPECT_NEAR(rdots[0]->x1, 160.2, 1e-9);  // horsebean's mean, R: mean(weight[feed == "horsebean"])
  EXPECT_DOUBLE_EQ(rdots[9]->x1, rdots[0]->x1);

  run.bench.setoption("ComboBox1", "Histogram");
  EXPECT_EQ(w->grc->ylabeltext, "Frequency");
  auto firstbar = [&] {
    auto bars = objectsof(*w->grc, otype::Rec);
    return bars.empty() ? 1e300 : bars.front()->x1;
  };
  EXPECT_NEAR(firstbar(), -123.909, 1e-3);
  run.bench.setoption("startEdit", "abc");
  EXPECT_NEAR(firstbar(), -123.909, 1e-3);
  run.bench.setoption("startEdit", "-150");
  EXPECT_DOUBLE_EQ(firstbar(), -150);

  // The graph as "Graph settings" exports it is valid XML.
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(writegraphs(w, dir.path(), &error)) << error.toStdString();
  QProcess lint;
  lint.start("xmllint", {"--noout", dir.filePath("PaintBox1.svg")});
  ASSERT_TRUE(lint.waitForFinished());
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST(anova, copybytab) {
  chickwtsrun run;
  TANOVAForm* w = run.w;
  ASSERT_TRUE(w);
  QClipboard* clip = QGuiApplication::clipboard();
  const std::pair<int, QString> texts[] = {
      {0, "Between groups:\t231129"}, {1, "-130.1; 13.02"}, {2, "Copenhaver"},
      {4, "H (chi2):\t37.34"},        {5, "0.009199"},      {6, "0.09717"}};
  for (const auto& [index, piece] : texts) {
    clip->clear();
    w->TabControl1->setCurrentIndex(index);
    EXPECT_TRUE(run.bench.click("copyButton"));
    const QString text = clip->text();
    if (index == 2)
      EXPECT_TRUE(text.contains("0.004217")) << index;
    else
      EXPECT_TRUE(text.contains(piece)) << index << ": " << text.toStdString();
    EXPECT_TRUE(text.endsWith("\r\n")) << index;
  }
  clip->clear();
  w->TabControl1->setCurrentIndex(3);
  EXPECT_TRUE(run.bench.click("copyButton"));
  EXPECT_EQ(clip->image().size(), w->grc->bitmap.size());
}

TEST(anova, badinputandfallbacks) {
  struct Tcase {
    const char* what;
    QString sheet;
    QString range;
    QString message;  // "" none
    bool shown;
  };
  const QString columns2 = columnsheet({{"a", {"1", "2", "3"}}, {"b", {"4", "5", "6"}}});
  const Tcase cases[] = {
      {"only a group column", groupsheet(1, {"1\ta", "2\tb"}), "B1:B2", "No data selected", false},
      {"one column without groups", columnsheet({{"a", {"1", "2", "3"}}}), "all",
       "Need at least two columns or groups for ANOVA", false},
      {"a sample with one value", columnsheet({{"a", {"1", "2", "3"}}, {"b", {"4"}}}), "all",
       "More than one value must be given in each sample", true},
      {"a constant sample", columnsheet({{"a", {"1", "2", "3"}}, {"b", {"4", "4", "4"}}}), "all",
       "Sample contains all equal values (no variance)", true},
      {"an empty combination of two group columns",
       groupsheet(2, {"1\ta\tx", "2\ta\tx", "3\tb\ty", "4\tb\ty"}), "all",
       "More than one value must be given in each sample", true},
  };
  for (const Tcase& c : cases) {
    anovabench bench(anovacommand);
    bench.sheet(c.sheet);
    TANOVAForm* w = bench.run(c.range);
    EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
    const auto& got = bench.messages().messages;
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0].text, c.message) << c.what;
    if (!c.shown) {
      EXPECT_TRUE(!w || !w->isVisible()) << c.what;
      continue;
    }
    ASSERT_TRUE(w) << c.what;
    EXPECT_TRUE(w->isVisible()) << c.what;
    EXPECT_EQ(w->anova_HTMLText->text(), "ANOVA failed") << c.what;
    EXPECT_EQ(w->WLabel->text(), "N/A") << c.what;
    EXPECT_EQ(w->pLabel->text(), "N/A") << c.what;
    EXPECT_FALSE(w->startEdit->isEnabled() || w->endEdit->isEnabled() || w->binsSpin->isEnabled()) << c.what;
    EXPECT_TRUE(w->kruskal_HTMLText->plaintext().contains("H (chi2):")) << c.what;
    EXPECT_EQ(w->TMSFMXGrid4->rowcount(), 0) << c.what;
    EXPECT_TRUE(w->grc->grobjects.empty()) << c.what;
  }
}

TEST(anova, smallsamples) {
  // (1, 2) and (3, 5): every deviation equals its sample's mean deviation, so Levene has no p;
  // a blank cell is skipped. By hand: SSB = 2 (1.5 - 2.75)^2 * 2 = 6.25, SSW = 0.5 + 2 = 2.5, F = 5.
  anovabench bench(anovacommand);
  TANOVAForm* w = runquietly(bench, columnsheet({{"a", {"1", "", "2"}}, {"b", {"3", "5"}}}));
  ASSERT_TRUE(w);
  const QString text = w->anova_HTMLText->plaintext();
  EXPECT_TRUE(text.contains("Between groups:\t6.25\t1\t6.25\t5\t")) << text.toStdString();
  EXPECT_TRUE(text.contains("Within groups:\t2.5\t2\t1.25\t")) << text.toStdString();
  EXPECT_TRUE(text.contains("from means\tp (same):\tN/A\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("from medians\tp (same):\tN/A\r\n")) << text.toStdString();
  // Two samples: Welch's correction term is 1, so F_w is A; R: oneway.test gives F = 5, df 1.471.
  EXPECT_TRUE(text.contains("F=5, df=1.471")) << text.toStdString();
  EXPECT_EQ(w->resvals.length(), 5);
}

// (1, 2, 3), (4, 5, 6), (7, 8, 9) shifted by 1e15, all exactly representable: by hand SSB 54,
// SSW 6, F 27; the Bayes factor is that of the unshifted samples (numpy: 48.36667, as in the numlib
// test). Its raw sums of squared means gave NaN and the run ended with "Invalid floating point
// operation".
TEST(anova, valuesnear1e15) {
  anovabench bench(anovacommand);
  QStringList a, b, c;
  for (int i = 1; i <= 3; ++i) {
    a << QString::number(1e15 + i, 'f', 0);
    b << QString::number(1e15 + 3 + i, 'f', 0);
    c << QString::number(1e15 + 6 + i, 'f', 0);
  }
  TANOVAForm* w = runquietly(bench, columnsheet({{"a", a}, {"b", b}, {"c", c}}));
  ASSERT_TRUE(w);
  const QString text = w->anova_HTMLText->plaintext();
  EXPECT_TRUE(text.contains("Between groups:\t54\t2\t27\t27\t")) << text.toStdString();
  EXPECT_TRUE(text.contains("Bayes factor: 48.37 (")) << text.toStdString();
}

TEST(anova, kruskalsettledcases) {
  // All values equal: H 0, no Hc, p or Dunn's z; Mann-Whitney U = n1 n2/2 with p 1.
  anovabench bench(anovacommand);
  bench.sheet(columnsheet({{"a", {"2", "2"}}, {"b", {"2", "2", "2"}}}));
  TANOVAForm* w = bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  ASSERT_TRUE(w);
  QString missing;
  EXPECT_TRUE(haslines(w->kruskal_HTMLText->plaintext(),
                       {"H (chi2):\t0", "Hc (tie corrected):\tN/A", "p (same):\tN/A",
                        "There is no significant difference between sample medians"},
                       missing))
      << missing.toStdString();
  EXPECT_EQ(w->TMSFMXGrid3->cell(2, 1), "N/A");
  EXPECT_EQ(w->TMSFMXGrid2->cell(2, 1), "1");
  bench.setoption("mannwhitCombo", "Mann-Whitney U");
  EXPECT_EQ(w->TMSFMXGrid2->cell(2, 1), "3");

  // A sample without known values takes no part in H; its pairs read "N/A" and stay white. Two
  // group columns: (a, y) has no row. By hand as in the numlib test: H = 27/7 on (1,2,3), (4,5,6).
  anovabench bench2(anovacommand);
  bench2.sheet(groupsheet(2, {"1\ta\tx", "2\ta\tx", "3\ta\tx", "4\tb\ty", "5\tb\ty", "6\tb\ty"}));
  TANOVAForm* w2 = bench2.run();
  EXPECT_TRUE(bench2.waitidle());  // the permutations run as a background task
  ASSERT_TRUE(w2);
  EXPECT_TRUE(w2->kruskal_HTMLText->plaintext().contains("H (chi2):\t3.857\r\n"))
      << w2->kruskal_HTMLText->plaintext().toStdString();
  const Tresultgrid& m = *w2->TMSFMXGrid2;
  int na = 0;
  for (int r = 1; r < m.rowcount(); ++r)
    for (int c = 1; c < m.colcount(); ++c)
      if (m.cell(c, r) == "N/A") {
        ++na;
        EXPECT_EQ(m.background(c, r), 0xFFFFFFFFu);
        EXPECT_EQ(w2->TMSFMXGrid3->cell(c, r), "N/A");
      }
  EXPECT_GT(na, 0);
}

}  // namespace test_anova
