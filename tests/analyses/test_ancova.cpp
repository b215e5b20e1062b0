#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTabWidget>
#include <cmath>

#include "analyses/univariate/ancovaUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_ancova {

const QString ancovacommand = "Univariate/ANOVA etc. (several samples)/One-way ANCOVA";

using ancovabench = commandbench<TancovaForm>;

// The three groups of the worked example; group 1 may be replaced.
QString examplesheet(QStringList x1 = {"1", "2", "3", "4"}, QStringList y1 = {"2", "3", "5", "6"}) {
  return columnsheet({{"x1", x1},
                      {"y1", y1},
                      {"x2", {"2", "3", "4", "5"}},
                      {"y2", {"5", "5", "7", "9"}},
                      {"x3", {"1", "3", "5", "7"}},
                      {"y3", {"4", "6", "9", "10"}}});
}

std::vector<QString> gridrow(const Tresultgrid& g, int r) {
  std::vector<QString> v;
  for (int c = 0; c < g.colcount(); ++c)
    v.push_back(g.cell(c, r));
  return v;
}

// The fitted lines of the plot, as (x1, y1, x2, y2).
std::vector<std::array<double, 4>> lines(const grcontext& grc) {
  std::vector<std::array<double, 4>> v;
  for (const auto& o : grc.grobjects)
    if (o->otyp == otype::Line) v.push_back({o->x1, o->y1, o->x2, o->y2});
  return v;
}

// R: anova(lm(y ~ x), lm(y ~ x + g)) and anova(lm(y ~ x + g), lm(y ~ x * g)) on the three groups;
// the group lines and adjusted means by hand (pooled slope 7/6, grand mean of x 10/3).
TEST(ancova, workedexample) {
  ancovabench bench(ancovacommand);
  bench.sheet(examplesheet());
  TancovaForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  ASSERT_EQ(w->TabControl1->count(), 3);
  EXPECT_EQ(w->TabControl1->tabText(0), "One-way ANCOVA");
  EXPECT_EQ(w->TabControl1->tabText(1), "Plot");
  EXPECT_EQ(w->TabControl1->tabText(2), "Groups");
  EXPECT_EQ(w->TabControl1->currentIndex(), 0);
  EXPECT_EQ(
      w->ancova_HTMLText->text(),
      "<b>Test for equal means, adjusted for covariate</b><br><br><b><ind x=\"100\">Sum of sqrs<ind "
      "x=\"200\">df<ind x=\"250\">Mean square<ind x=\"350\"><i>F</i><ind x=\"450\"><i>p</i> (same)</b><br>"
      "<b>Adj. mean:</b><ind x=\"100\">4.71795<ind x=\"200\">2<ind x=\"250\">2.35897<ind x=\"350\">6.47"
      "<ind x=\"450\">0.0213<br>"
      "<b>Adj. error:</b><ind x=\"100\">2.91667<ind x=\"200\">8<ind x=\"250\">0.364583<br>"
      "<b>Adj. total:</b><ind x=\"100\">7.63462<ind x=\"200\">10<br><br>"
      "<b>Homogeneity (equality) of slopes:</b><br><b><i>F</i> :</b><ind x=\"100\">1.167<br>"
      "<b><i>p</i> (same)</b><ind x=\"100\">0.3732<br>");

  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 4);
  EXPECT_EQ(gridrow(g, 0), (std::vector<QString>{"", "Mean", "Adjusted mean", "Slope"}));
  EXPECT_EQ(gridrow(g, 1), (std::vector<QString>{"y1", "4", "4.9722", "1.4"}));
  EXPECT_EQ(gridrow(g, 2), (std::vector<QString>{"y2", "6.5", "6.3056", "1.4"}));
  EXPECT_EQ(gridrow(g, 3), (std::vector<QString>{"y3", "7.25", "6.4722", "1.05"}));

  // Twelve points in the group colours, then each group's line over its x range.
  const grcontext& grc = *w->grc;
  int points = 0;
  for (const auto& o : grc.grobjects)
    if (o->otyp == otype::Dot) ++points;
  EXPECT_EQ(points, 12);
  const auto l = lines(grc);
  ASSERT_EQ(l.size(), 3u);
  const std::array<double, 4> first = {1, 1.9, 4, 6.1};
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(l[0][k], first[k], 1e-12) << k;
  EXPECT_DOUBLE_EQ(l[2][0], 1);
  EXPECT_DOUBLE_EQ(l[2][2], 7);
}

// The worked example with 1e15 added to every value (all exactly representable): the sums of
// squares, F and p do not move (R's figures of the worked example; they are shift invariant).
TEST(ancova, valuesnear1e15) {
  auto shifted = [](const QStringList& v) {
    QStringList out;
    for (const QString& s : v)
      out << QString::number(1e15 + s.toDouble(), 'f', 0);
    return out;
  };
  ancovabench bench(ancovacommand);
  bench.sheet(columnsheet({{"x1", shifted({"1", "2", "3", "4"})},
                           {"y1", shifted({"2", "3", "5", "6"})},
                           {"x2", shifted({"2", "3", "4", "5"})},
                           {"y2", shifted({"5", "5", "7", "9"})},
                           {"x3", shifted({"1", "3", "5", "7"})},
                           {"y3", shifted({"4", "6", "9", "10"})}}));
  TancovaForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  const QString t = w->ancova_HTMLText->text();
  EXPECT_TRUE(
      t.contains("<b>Adj. mean:</b><ind x=\"100\">4.71795<ind x=\"200\">2<ind x=\"250\">2.35897<ind "
                 "x=\"350\">6.47<ind x=\"450\">0.0213<br>"))
      << t.toStdString();
  EXPECT_TRUE(
      t.contains("<b>Adj. error:</b><ind x=\"100\">2.91667<ind x=\"200\">8<ind x=\"250\">0.364583<br>"));
  EXPECT_TRUE(
      t.contains("<b><i>F</i> :</b><ind x=\"100\">1.167<br><b><i>p</i> (same)</b><ind x=\"100\">0.3732"));
}

// "Row labels" redraws with the row names shown; Copy takes the tab in view.
TEST(ancova, rowlabelsandcopy) {
  ancovabench bench(ancovacommand);
  bench.sheet(examplesheet());
  TancovaForm* w = bench.run();
  ASSERT_TRUE(w);
  auto visiblelabels = [w] {
    int n = 0;
    for (const auto& o : w->grc->grobjects)
      if (o->otyp == otype::Txt && o->visible && o->Color == 0xFF0000FF) ++n;
    return n;
  };
  EXPECT_EQ(visiblelabels(), 0);
  bench.setoption("labelsCheck", "true");
  EXPECT_EQ(visiblelabels(), 12);

  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), richtexttoplain(w->ancova_HTMLText->text()));
  w->TabControl1->setCurrentIndex(2);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), gridtotext(*w->TMSFMXGrid1));
  w->TabControl1->setCurrentIndex(1);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->image().size(), w->grc->bitmap.size());
}

// R's iris, Petal.Length on Sepal.Length within species, as three column pairs. R as in the worked
// example; adjusted means from predict() of the additive model at the overall mean Sepal.Length.
TEST(ancova, iris) {
  QFile f(QString(LUMO_TEST_DATA) + "/iris.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  std::vector<std::pair<QString, QStringList>> columns(6);
  const char* names[] = {"setosa", "versicolor", "virginica"};
  for (int g = 0; g < 3; ++g) {
    columns[2 * g].first = QStringLiteral("SL ") + names[g];
    columns[2 * g + 1].first = names[g];
  }
  for (int i = 1; i < lines.size(); ++i) {
    const QStringList cells = lines[i].split('\t');
    const int g = (i - 1) / 50;
    columns[2 * g].second << cells[0];
    columns[2 * g + 1].second << cells[2];
  }
  ancovabench bench(ancovacommand);
  bench.sheet(columnsheet(columns));
  TancovaForm* w = bench.run();
  ASSERT_TRUE(w);
  const QString r = w->ancova_HTMLText->text();
  EXPECT_TRUE(
      r.contains("<b>Adj. mean:</b><ind x=\"100\">99.802<ind x=\"200\">2<ind x=\"250\">49.901"
                 "<ind x=\"350\">625<ind x=\"450\">"))
      << r.toStdString();
  EXPECT_TRUE(
      r.contains("<b>Adj. error:</b><ind x=\"100\">11.6571<ind x=\"200\">146<ind x=\"250\">0.0798435<br>"));
  EXPECT_TRUE(r.contains("<b>Adj. total:</b><ind x=\"100\">111.459<ind x=\"200\">148<br>"));
  EXPECT_TRUE(r.endsWith("<ind x=\"100\">13.49<br><b><i>p</i> (same)</b><ind x=\"100\">4.272E-6<br>"))
      << r.toStdString();
  const Tresultgrid& g = *w->TMSFMXGrid1;
  EXPECT_EQ(gridrow(g, 1), (std::vector<QString>{"setosa", "1.462", "1.9913", "0.13163"}));
  EXPECT_EQ(gridrow(g, 2), (std::vector<QString>{"versicolor", "4.26", "4.2014", "0.68647"}));
  EXPECT_EQ(gridrow(g, 3), (std::vector<QString>{"virginica", "5.552", "5.0813", "0.75008"}));
}

// Group 1 on the line y = 2x is valid data: R as in the worked example. A row with x and no y is
// left out of the sums but still carries the group's line to its x (by hand: 0 + 2 * 6).
TEST(ancova, firstgroupexactlyonaline) {
  ancovabench bench(ancovacommand);
  bench.sheet(examplesheet({"1", "2", "3", "4", "6"}, {"2", "4", "6", "8", "?"}));
  TancovaForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  const QString r = w->ancova_HTMLText->text();
  EXPECT_TRUE(
      r.contains("<b>Adj. mean:</b><ind x=\"100\">0.219872<ind x=\"200\">2<ind x=\"250\">0.109936"
                 "<ind x=\"350\">0.1566<ind x=\"450\">0.8576<br>"))
      << r.toStdString();
  EXPECT_TRUE(r.contains("<ind x=\"100\">5.868<br><b><i>p</i> (same)</b><ind x=\"100\">0.03871<br>"));
  const auto l = lines(*w->grc);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_NEAR(l[0][0], 1, 1e-12);
  EXPECT_NEAR(l[0][1], 2, 1e-12);
  EXPECT_NEAR(l[0][2], 6, 1e-12);
  EXPECT_NEAR(l[0][3], 12, 1e-12);
}

// Every group exactly on a line of its own (y = 2x + 1; y = (x + 14) / 3 at x = 1, 4, ..., 22): the
// adjusted means are tested as usual, but the slopes have no residual to be tested against and read
// "N/A" (this ended with "Floating point division by zero"). R: anova(lm(y ~ x + g)) gives g SS
// 68.182, F 8.4416, p 0.01228, residual SS 105 on 13 df; anova(lm(y ~ x * g)) residual SS 0.
TEST(ancova, everygroupexactlyonaline) {
  QStringList x1, y1, x2, y2;
  for (int i = 1; i <= 8; ++i) {
    x1 << QString::number(i);
    y1 << QString::number(2 * i + 1);
    x2 << QString::number(3 * i - 2);
    y2 << QString::number(i + 4);
  }
  ancovabench bench(ancovacommand);
  bench.sheet(columnsheet({{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}}));
  TancovaForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  const QString r = w->ancova_HTMLText->text();
  EXPECT_TRUE(
      r.contains("<b>Adj. mean:</b><ind x=\"100\">68.1818<ind x=\"200\">1<ind x=\"250\">68.1818"
                 "<ind x=\"350\">8.442<ind x=\"450\">0.01228<br><b>Adj. error:</b><ind x=\"100\">105"
                 "<ind x=\"200\">13<ind x=\"250\">8.07692<br>"))
      << r.toStdString();
  EXPECT_TRUE(
      r.endsWith("<b><i>F</i> :</b><ind x=\"100\">N/A<br><b><i>p</i> (same)</b><ind x=\"100\">N/A<br>"));
}

// Each refused selection names its reason; the data faults found by the analysis close the window.
TEST(ancova, refusedinput) {
  const QStringList x = {"1", "2", "3", "4"}, line = {"2", "4", "6", "8"};
  struct Tcase {
    const char* what;
    QString sheet;
    const char* message;
    bool closes;
  } cases[] = {
      {"every group on a line",
       columnsheet({{"x1", x}, {"y1", line}, {"x2", x}, {"y2", line}, {"x3", x}, {"y3", line}}),
       "Group contains all equal y values", true},
      {"constant x in group 2",
       columnsheet({{"x1", x}, {"y1", {"2", "3", "5", "6"}}, {"x2", {"3", "3", "3", "3"}}, {"y2", line}}),
       "Group contains all equal x values", true},
      {"y starting a row lower",
       columnsheet({{"x1", x}, {"y1", {"", "2", "3", "5", "6"}}, {"x2", x}, {"y2", line}}),
       "Unequal number of points in x/y columns", false},
      {"two columns", columnsheet({{"x1", x}, {"y1", line}}), "At least four columns required", false},
      {"three columns", columnsheet({{"x1", x}, {"y1", line}, {"x2", x}}), "Even number of columns required",
       false},
      {"two complete pairs",
       columnsheet({{"x1", x}, {"y1", {"2", "?", "?", "8"}}, {"x2", x}, {"y2", {"1", "5", "2", "7"}}}),
       "At least three points are required in each group", false},
  };
  for (const Tcase& c : cases) {
    ancovabench bench(ancovacommand);
    bench.sheet(c.sheet);
    TancovaForm* w = bench.run();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{QString("Error: ") + c.message}) << c.what;
    if (c.closes) {
      EXPECT_FALSE(w) << c.what;  // closed, and so destroyed
    } else {
      ASSERT_TRUE(w) << c.what;
      EXPECT_FALSE(w->isVisible()) << c.what;
      EXPECT_FALSE(w->columns) << c.what;
    }
  }
}

}  // namespace test_ancova
