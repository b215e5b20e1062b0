#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QTabWidget>

#include "analyses/curvefit/abundanceUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "graph/grpalette.h"
#include "numlib/numtext.h"
#include "support/taskbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_abundance {

const QString fixture = (QString(LUMO_TEST_DATA) + QStringLiteral("/abundance.dat"));
constexpr Talphacolor red = 0xFFFF0000;

struct abundancebench : taskbench<TabundanceForm> {
  abundancebench() : taskbench<TabundanceForm>("Model/Abundance distribution") {}
  std::string errors() {
    QStringList list;
    for (const QString& t : messages().texts())
      list << t;
    return list.join('\n').toStdString();
  }
};

QStringList column(const Tresultgrid& g, int c) {
  QStringList cells;
  for (int r = 0; r < g.rowcount(); ++r)
    cells << g.cell(c, r);
  return cells;
}

double number(const QString& text) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(text.toStdString(), decimalseparator(), v)) << text.toStdString();
  return v;
}

int objectsof(grcontextP grc, otype kind, Talphacolor color = 0) {
  int n = 0;
  for (const auto& o : grc->grobjects)
    n += o->otyp == kind && (color == 0 || o->Color == color);
  return n;
}

QStringList labels(const TabundanceForm* w) {
  return {w->Label5->text(), w->Label6->text(), w->Label7->text(), w->Label8->text()};
}

TEST(abundance, brokenstickonecolumn) {
  abundancebench bench;
  bench.sheet(columnsheet({{"S", {"10", "5", "3", "2"}}}));
  TabundanceForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Abundance distribution models");
  EXPECT_EQ(w->sampleCombo->count(), 1);
  EXPECT_EQ(w->sampleCombo->itemText(0), "S");
  bench.setoption("modelCombo", "Broken stick");
  EXPECT_EQ(bench.errors(), "");
  const Tresultgrid& g = *w->abundGrid;
  ASSERT_EQ(g.colcount(), 3);
  ASSERT_EQ(g.rowcount(), 5);
  // vegan: fitted(rad.null(c(10, 5, 3, 2)))
  EXPECT_EQ(column(g, 0), QStringList({"Rank", "1", "2", "3", "4"}));
  EXPECT_EQ(column(g, 1), QStringList({"Abundance", "10", "5", "3", "2"}));
  EXPECT_EQ(column(g, 2), QStringList({"Model", "10.417", "5.4167", "2.9167", "1.25"}));
  // R: pchisq(0.0511, 2, lower.tail = FALSE); the rank of 1.25 expected is not a class.
  EXPECT_EQ(labels(w), QStringList({"", "", "chi^2: 0.0511", "p(same): 0.9748"}));
  grcontextP grc = w->PaintBox1->graph();
  EXPECT_EQ(grc->xscalestart, 0);
  EXPECT_EQ(grc->xscaleend, 5);
  EXPECT_EQ(grc->mintick, 2);
  EXPECT_EQ(grc->xlabeltext, "Rank");
  EXPECT_EQ(grc->ylabeltext, "Abundance");
  EXPECT_EQ(objectsof(grc, otype::Line, red), 3);
}

TEST(abundance, geometricandlogseries) {
  abundancebench bench;
  bench.open(fixture);
  TabundanceForm* w = bench.run("A1:A10");
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.errors(), "");
  const Tresultgrid& g = *w->abundGrid;
  ASSERT_EQ(g.rowcount(), 11);
  // R: lm(log10(x) ~ seq_along(x)) on 120, 60, 30, 18, 10, 6, 3, 2, 1, 1: k = 1 - 10^slope, the
  // fitted 10^(a + b r), the ranks with fit >= 2 as 8 classes with df 6, pchisq for p.
  EXPECT_EQ(w->Label5->text(), "k: 0.4245");
  EXPECT_EQ(w->Label6->text(), "");
  EXPECT_EQ(w->Label7->text(), "chi^2: 5.182");
  EXPECT_EQ(w->Label8->text(), "p(same): 0.5207");
  EXPECT_EQ(g.cell(1, 1), "120");
  EXPECT_EQ(g.cell(1, 10), "1");
  EXPECT_EQ(g.cell(2, 1), "98.743");
  EXPECT_EQ(g.cell(2, 10), "0.68344");

  // Every point keeps its own row's symbol and colour: 120 stands on the one blue square row.
  grcontextP grc = w->PaintBox1->graph();
  int squares = 0;
  for (const auto& o : grc->grobjects)
    if (o->otyp == otype::Square) {
      ++squares;
      EXPECT_EQ(o->x1, 1);
      EXPECT_EQ(o->y1, 120);
      EXPECT_EQ(o->Color, 0xFF0000FF);
    }
  EXPECT_EQ(squares, 1);
  EXPECT_EQ(objectsof(grc, otype::Dot), 9);

  bench.setoption("logCheck", "true");
  EXPECT_EQ(column(g, 0).first(), "Rank");
  EXPECT_EQ(g.cell(1, 0), "Log abund.");
  EXPECT_EQ(g.cell(2, 0), "Model");
  EXPECT_EQ(g.cell(1, 1), "2.0792");  // log10 120
  EXPECT_NEAR(number(g.cell(2, 1)), std::log10(98.743), 1e-4);
  EXPECT_EQ(grc->ylabeltext, "log Abundance");
  EXPECT_EQ(objectsof(grc, otype::Line, red), 1);
  EXPECT_EQ(w->Label7->text(), "chi^2: 5.182");

  bench.setoption("logCheck", "false");
  bench.setoption("modelCombo", "Log series");
  EXPECT_EQ(bench.errors(), "");
  // vegan: fisher.alpha(x) 2.083473; x from the table's start 0.991 by the search. chi^2 and p by
  // a transcription of the search and the per-rank E1 inversion (scipy special.exp1).
  EXPECT_EQ(w->Label5->text(), "alpha: 2.083");
  EXPECT_EQ(w->Label6->text(), "x:     0.9918");
  EXPECT_EQ(w->Label7->text(), "chi^2: 0.7445");
  EXPECT_EQ(w->Label8->text(), "p(same): 0.9935");
  EXPECT_EQ(g.cell(2, 1), "117.52");
  double sum = 0;
  for (int r = 1; r <= 10; ++r)
    sum += number(g.cell(2, r));
  EXPECT_NEAR(sum, 251, 0.01);
}

TEST(abundance, singletonsandfailedsamples) {
  {
    abundancebench bench;
    bench.sheet(columnsheet({{"one", {"1", "1", "1", "1"}}}));
    TabundanceForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("modelCombo", "Log series");
    EXPECT_EQ(w->Label5->text(), "alpha: 4");
    EXPECT_EQ(w->Label6->text(), "x:     0.5");
  }
  {
    abundancebench bench;
    bench.sheet(columnsheet({{"a", {"8", "4", "2", "1"}}, {"flat", {"5", "5", "5"}}}));
    TabundanceForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.errors(), "Error: Zero variance on Y");
    const Tresultgrid& g = *w->abundGrid;
    ASSERT_EQ(g.colcount(), 6);
    EXPECT_EQ(column(g, 1), QStringList({"Abundance", "8", "4", "2", "1"}));
    for (int c = 3; c < 6; ++c)
      EXPECT_EQ(column(g, c).join(""), "") << c;
    grcontextP grc = w->PaintBox1->graph();
    EXPECT_EQ(objectsof(grc, otype::Dot, w->colrs.at(0)), 4);
    EXPECT_EQ(objectsof(grc, otype::Dot), 4);
    EXPECT_EQ(grc->xscaleend, 5);
    EXPECT_EQ(labels(w).join(""), "");
  }
  {
    // Fractions below 1 leave every rank's search at -0.1 before scaling.
    abundancebench bench;
    bench.sheet(columnsheet({{"tiny", {"0.5", "0.5"}}}));
    TabundanceForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.messages().clear();
    bench.setoption("modelCombo", "Log series");
    EXPECT_EQ(bench.errors(), "Error: Error in log series - no expected abundances");
    EXPECT_EQ(column(*w->abundGrid, 2).join(""), "");
    EXPECT_EQ(objectsof(w->PaintBox1->graph(), otype::Line), 0);
    // Broken stick of those: N = 0, every expectation 0 and no class for the test.
    bench.messages().clear();
    bench.setoption("modelCombo", "Broken stick");
    EXPECT_EQ(bench.errors(), "Error: Error in chi-square - too few bins");
    EXPECT_EQ(column(*w->abundGrid, 2), QStringList({"Model", "0", "0"}));
    EXPECT_EQ(labels(w).join(""), "");
  }
}

TEST(abundance, lognormaloctaves) {
  abundancebench bench;
  bench.sheet(columnsheet({{"few", {"8", "1", "7", "3", "4", "2"}}}));
  TabundanceForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("modelCombo", "Log-normal");
  const Tresultgrid& g = *w->abundGrid;
  ASSERT_EQ(g.rowcount(), 17);
  EXPECT_EQ(column(g, 0).mid(0, 5), QStringList({"Octave", "1", "2", "3", "4"}));
  EXPECT_EQ(column(g, 1).mid(0, 6), QStringList({"Species", "1", "2", "2", "1", "0"}));
  EXPECT_EQ(g.cell(2, 0), "Model");
  EXPECT_EQ(g.cell(0, 16), "16");
  grcontextP grc = w->PaintBox1->graph();
  EXPECT_EQ(grc->xscalestart, 0);
  EXPECT_EQ(grc->xscaleend, 17);
  EXPECT_EQ(grc->mintick, 9);
  EXPECT_EQ(grc->xlabeltext, "Octave");
  EXPECT_EQ(grc->ylabeltext, "Species per octave");
  int bars = 0;
  for (const auto& o : grc->grobjects)
    if (o->otyp == otype::Rec && o->y2 > 0) {
      ++bars;
      const double l = std::round(0.5 * (o->x1 + o->x2));
      EXPECT_DOUBLE_EQ(o->x1, l - 0.25);
      EXPECT_DOUBLE_EQ(o->x2, l + 0.25);
      EXPECT_EQ(o->y2, l == 1 || l == 4 ? 1 : 2) << l;
      EXPECT_EQ(o->Color, red);
    }
  EXPECT_EQ(bars, 4);
  ASSERT_EQ(objectsof(grc, otype::Polyline, red), 1);
  const QString table = gridtotext(g);

  // Taxa outside 1 .. 32767 take no part.
  abundancebench more;
  more.sheet(columnsheet({{"few", {"8", "1", "7", "0.7", "3", "4", "40000", "2"}}}));
  TabundanceForm* v = more.run();
  ASSERT_TRUE(v);
  more.setoption("modelCombo", "Log-normal");
  EXPECT_EQ(gridtotext(*v->abundGrid), table);
  EXPECT_EQ(labels(v), labels(w));
}

TEST(abundance, lognormalfit) {
  {
    abundancebench bench;
    bench.open(fixture);
    TabundanceForm* w = bench.run("B1:B24");
    ASSERT_TRUE(w);
    bench.setoption("modelCombo", "Log-normal");
    EXPECT_EQ(bench.errors(), "");
    const Tresultgrid& g = *w->abundGrid;
    EXPECT_EQ(column(g, 1).mid(1, 10), QStringList({"3", "4", "4", "3", "3", "2", "2", "1", "1", "1"}));
    // A Python transcription of the octave fit with its PROB and theta from Cohen's relation by
    // scipy's brentq.
    EXPECT_EQ(w->Label5->text(), "Mean:     0.9115");
    EXPECT_EQ(w->Label6->text(), "Variance: 0.9531");
    EXPECT_EQ(g.cell(2, 1), "3.1857");
    EXPECT_EQ(w->Label7->text(), "chi^2: 0.3194");
    EXPECT_EQ(w->Label8->text(), "p(same): 0.9885");
  }
  // One abundance throughout: bars and counts, and nothing fitted.
  abundancebench flat;
  flat.sheet(columnsheet({{"flat", {"6", "6", "6"}}}));
  TabundanceForm* v = flat.run();
  ASSERT_TRUE(v);
  flat.setoption("modelCombo", "Log-normal");
  EXPECT_EQ(flat.errors(), "Error: Zero variance on Y");  // the first plot, under "Geometric"
  EXPECT_EQ(v->abundGrid->cell(1, 3), "3");
  EXPECT_EQ(column(*v->abundGrid, 2).join(""), "Model");
  EXPECT_EQ(labels(v).join(""), "");
  EXPECT_EQ(objectsof(v->PaintBox1->graph(), otype::Polyline), 0);
  EXPECT_EQ(objectsof(v->PaintBox1->graph(), otype::Rec), 17);
}

// The samples are fitted side by side, yet what their fits say comes in the order of the samples,
// as when they are fitted one after the other: a sample that has no log series, and the one
// reported, whose classes are too few for the test.
TEST(abundance, messagesinsampleorder) {
  const QStringList tiny = {"0.5", "0.5"}, few = {"8", "4", "2", "1"};
  const std::string noseries = "Error: Error in log series - no expected abundances",
                    nobins = "Error: Error in chi-square - too few bins";
  for (const bool tinyfirst : {true, false}) {
    SCOPED_TRACE(tinyfirst);
    abundancebench bench;
    if (tinyfirst)
      bench.sheet(columnsheet({{"tiny", tiny}, {"few", few}}));
    else
      bench.sheet(columnsheet({{"few", few}, {"tiny", tiny}}));
    TabundanceForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("sampleCombo", "few");
    bench.messages().clear();
    bench.setoption("modelCombo", "Log series");
    EXPECT_EQ(bench.errors(), tinyfirst ? noseries + "\n" + nobins : nobins + "\n" + noseries);
  }
}

TEST(abundance, severalsamples) {
  abundancebench bench;
  bench.sheet(columnsheet({{"a", {"9", "4", "2"}}, {"b", {"30", "10", "5", "1", "1"}}, {"c", {"3", "2"}}}));
  TabundanceForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.errors(), "");
  EXPECT_EQ(w->sampleCombo->count(), 4);
  EXPECT_EQ(w->sampleCombo->itemText(0), "All");
  grcontextP grc = w->PaintBox1->graph();
  TarrayCol palette;
  makepalette(palette, 3, grc->discretecolorscheme);
  EXPECT_TRUE(grc->legend);
  ASSERT_TRUE(grc->legendstringlist);
  EXPECT_EQ(*grc->legendstringlist, QStringList({"a", "b", "c"}));
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(grc->legendcolors.at(k), palette.at(k - 1)) << k;
    EXPECT_GT(objectsof(grc, otype::Dot, palette.at(k - 1)), 0) << k;
  }
  EXPECT_EQ(labels(w).join(""), "");
  const Tresultgrid& g = *w->abundGrid;
  EXPECT_EQ(g.colcount(), 9);
  EXPECT_EQ(g.rowcount(), 6);
  EXPECT_EQ(grc->xscaleend, 6);

  bench.setoption("sampleCombo", "b");
  EXPECT_FALSE(grc->legend);
  EXPECT_EQ(grc->title, "b");
  EXPECT_EQ(objectsof(grc, otype::Dot, palette.at(1)), 5);
  EXPECT_EQ(objectsof(grc, otype::Dot), 5);
  EXPECT_EQ(w->Label5->text().left(3), "k: ");
  EXPECT_FALSE(w->Label7->text().isEmpty());
  EXPECT_EQ(g.colcount(), 9);
  EXPECT_EQ(g.cell(6, 2), "2");
  bench.setoption("sampleCombo", "c");
  EXPECT_EQ(grc->xscaleend, 3);
  EXPECT_EQ(w->Label7->text(), "");  // two ranks leave no freedom for the test

  // Each sample's columns end with its own ranks, the cells below empty; Copy on the "Numbers" tab
  // gives the table as shown. Broken stick by hand: N/S times the sum of 1/k for k = r .. S.
  bench.setoption("modelCombo", "Broken stick");
  w->TabControl1->setCurrentIndex(1);
  ASSERT_TRUE(bench.click("copyButton"));
  const QString table = QStringLiteral(
      "Rank\tAbundance\tModel\tRank\tAbundance\tModel\tRank\tAbundance\tModel\r\n"
      "1\t9\t9.1667\t1\t30\t21.463\t1\t3\t3.75\r\n"
      "2\t4\t4.1667\t2\t10\t12.063\t2\t2\t1.25\r\n"
      "3\t2\t1.6667\t3\t5\t7.3633\t\t\t\r\n"
      "\t\t\t4\t1\t4.23\t\t\t\r\n"
      "\t\t\t5\t1\t1.88\t\t\t\r\n");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), table);
  EXPECT_EQ(gridtotext(g), table);
}

// From TabundanceForm::setranks ranks on, a sample's dots and model segments are one set each; a
// smaller sample keeps one object a mark. The big sample holds 1 .. S, so rank r is S - r + 1 and
// the broken stick's E[r] = (N / S) * sum(1/k, k = r .. S) with N = S (S + 1) / 2.
TEST(abundance, largesampledrawnassets) {
  const int S = TabundanceForm::setranks;
  QStringList big, small = {"9", "4", "2"};
  for (int k = 1; k <= S; ++k)
    big << QString::number(k);
  abundancebench bench;
  bench.sheet(columnsheet({{"a", small}, {"big", big}}));
  TabundanceForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("modelCombo", "Broken stick");
  EXPECT_EQ(bench.errors(), "");
  grcontextP grc = w->PaintBox1->graph();
  const Talphacolor a = w->colrs.at(0), b = w->colrs.at(1);
  EXPECT_EQ(objectsof(grc, otype::Dot, a), 3);
  EXPECT_EQ(objectsof(grc, otype::Line, a), 2);
  EXPECT_EQ(objectsof(grc, otype::Dot, b) + objectsof(grc, otype::Line, b), 0);
  ASSERT_EQ(objectsof(grc, otype::Dotset, b), 1);
  ASSERT_EQ(objectsof(grc, otype::Lineset, b), 1);
  std::vector<double> tail(S + 2, 0.0);  // tail[r] = sum(1/k, k = r .. S)
  for (int k = S; k >= 1; --k)
    tail[k] = tail[k + 1] + 1.0 / k;
  for (const auto& o : grc->grobjects) {
    if (o->otyp == otype::Dotset) {
      ASSERT_EQ(setelements(*o), std::size_t(S));
      EXPECT_EQ(o->tag, 2);
      for (int r = 1; r <= S; ++r) {
        ASSERT_EQ(o->pointlistx[r - 1], r);
        ASSERT_EQ(o->pointlisty[r - 1], S - r + 1);
      }
    } else if (o->otyp == otype::Lineset) {
      ASSERT_EQ(setelements(*o), std::size_t(S - 1));
      EXPECT_EQ(o->tag, 1);
      grobject segment;
      for (int r = 2; r <= S; ++r) {
        setelement(*o, r - 2, segment);
        ASSERT_EQ(segment.x1, r - 1);
        ASSERT_EQ(segment.x2, r);
        ASSERT_NEAR(segment.y1, 0.5 * (S + 1) * tail[r - 1], 1e-9 * S) << r;
        ASSERT_NEAR(segment.y2, 0.5 * (S + 1) * tail[r], 1e-9 * S) << r;
      }
    }
  }
  EXPECT_EQ(grc->xscaleend, S + 1);
  // The table gives every rank of both samples.
  const Tresultgrid& g = *w->abundGrid;
  ASSERT_EQ(g.rowcount(), S + 1);
  EXPECT_EQ(g.cell(4, S), "1");
  EXPECT_EQ(g.cell(3, S), QString::number(S));
  EXPECT_EQ(g.cell(1, 4), "");
  EXPECT_NEAR(number(g.cell(5, 1)), 0.5 * (S + 1) * tail[1], 1e-4 * 0.5 * (S + 1) * tail[1]);
}

TEST(abundance, refusedselection) {
  abundancebench bench;
  bench.sheet(columnsheet({{"ok", {"3", "2", "1"}}, {"lone", {"4", "0", "-2", ""}}}));
  TabundanceForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.errors(), "Error: More than one positive value must be given in each column");
  EXPECT_FALSE(w->isVisible());
  // Exactly two positive values are a sample; zeros, negative values and empty cells are not taxa.
  abundancebench two;
  two.sheet(columnsheet({{"two", {"4", "0", "-2", "", "1"}}}));
  TabundanceForm* v = two.run();
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->isVisible());
  EXPECT_EQ(v->abundGrid->rowcount(), 3);
  EXPECT_EQ(column(*v->abundGrid, 1), QStringList({"Abundance", "4", "1"}));
}

}  // namespace test_abundance
