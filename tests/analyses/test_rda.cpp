#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <cmath>

#include "analyses/ordination/rdaUnit.h"
#include "app/bottompanel.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_rda {

struct rdabench : commandbench<TrdaForm> {
  rdabench() : commandbench("Multivariate/Ordination/Redundancy Analysis (RDA)") {}
  TrdaForm* open(const QString& fixture, const QString& answer = "3") {
    sheet(fixture);
    messages().queue(answer);
    return run();
  }
};

QString sipoo() { return datafixture("sipooenv.txt"); }

// sipoo with a last row of Svartholm's counts whose explanatory values are all missing.
QString sipoowithmystery() {
  QStringList lines = sipoo().split('\n', Qt::SkipEmptyParts);
  QStringList extra = lines[2].split('\t');
  extra[0] = "Mystery";
  extra[1] = extra[2] = extra[3] = "?";
  return (lines + QStringList{extra.join('\t')}).join('\n');
}

std::vector<double> column(const Tresultgrid* g, int c, int from, int to) {
  std::vector<double> v;
  for (int r = from; r <= to; ++r)
    v.push_back(cellvalue(g->cell(c, r)));
  return v;
}

// R: m <- vegan::rda(sipoo ~ N + E + area, sipoo.map): RsquareAdj(m) 0.377376, 0.2439566;
// anova(m) F 2.8285; m$CCA$eig 1.8736362 0.4006727 0.1663026; m$CA$eig starts 0.8616348 0.7530770
// 0.5323328 and has 14 axes. The XY correlations of the issue (cor of the site and fitted site
// scores per axis) 0.9401, 0.8396, 0.7751.
TEST(rda, sipoooveralltestandeigenvalues) {
  rdabench bench;
  TrdaForm* w = bench.open(sipoo());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Redundancy analysis");
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join('|').toStdString();
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(report.startsWith("<b>Overall test</b><br><br><b>R<sup>2</sup> :</b><ind x=\"100\">0.3774<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<b>R<sup>2</sup><sub>adj</sub> :</b><ind x=\"100\">0.244<br>"));
  EXPECT_TRUE(report.contains("<b><i>F</i> :</b><ind x=\"100\">2.828<br>"));
  const QString tag = "<b>Perm <i>p</i>, n=999:</b><ind x=\"100\">";
  const qsizetype at = report.indexOf(tag);
  ASSERT_GE(at, 0);
  const double p = cellvalue(report.mid(at + tag.size()).section("<br>", 0, 0));
  EXPECT_GE(p, 0.001);
  EXPECT_LE(p, 1);
  EXPECT_NEAR(p * 1000, std::round(p * 1000), 1e-9);
  // R: anova(m, permutations = 9999) gives p 0.0006 for the same F; 10 or more exceedances in 999
  // rounds would have a probability below 1e-9.
  EXPECT_LE(p, 0.01);

  const Tresultgrid* g = w->TMSFMXGrid2;
  ASSERT_EQ(g->rowcount(), 3 + 3 + 14);  // exactly vegan's 14 residual axes
  EXPECT_EQ(g->cell(0, 1), "Canonical");
  EXPECT_EQ(g->cell(0, 5), "Residual");
  QStringList canonical;
  for (int r = 2; r <= 4; ++r)
    canonical << QStringList{g->cell(1, r), g->cell(2, r), g->cell(4, r)}.join(' ');
  EXPECT_EQ(canonical, QStringList({"1.8736 28.97 0.9401", "0.40067 6.195 0.8396", "0.1663 2.571 0.7751"}));
  EXPECT_EQ(g->cell(0, 6), "4");
  EXPECT_EQ(column(g, 1, 6, 8), (std::vector<double>{0.86163, 0.75308, 0.53233}));
  EXPECT_TRUE(g->cell(4, 6).isEmpty());
  double sum = 0;
  for (int r = 2; r < g->rowcount(); ++r)
    if (r != 5) sum += cellvalue(g->cell(2, r));
  EXPECT_NEAR(sum, 100, 0.05);  // each term rounded to 4 digits
  EXPECT_NEAR(cellvalue(g->cell(3, g->rowcount() - 1)), 100, 1e-9);
}

TEST(rda, scoresscalingsandthemysteryrow) {
  rdabench bench;
  TrdaForm* w = bench.open(sipoowithmystery());
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join('|').toStdString();
  const Tresultgrid* g = w->TMSFMXGrid1;
  // Response, 50 responses, Site, 18 sites, the mystery row, Explanatory, 3 variables.
  ASSERT_EQ(g->rowcount(), 1 + 1 + 50 + 1 + 19 + 1 + 3);
  ASSERT_EQ(g->colcount(), 1 + 3 + 14);
  EXPECT_EQ(g->cell(0, 1), "Response");
  EXPECT_EQ(g->cell(0, 52), "Site");
  EXPECT_EQ(g->cell(0, 71), "Mystery");
  EXPECT_EQ(g->cell(0, 72), "Explanatory");
  EXPECT_EQ(g->cell(0, 75), "area");
  // The mystery row has Svartholm's responses, centred with the same means: the same scores.
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(g->cell(k, 71), g->cell(k, 53));
  EXPECT_TRUE(g->cell(4, 71).isEmpty());
  EXPECT_TRUE(g->cell(4, 73).isEmpty());

  // Every residual site cell stays finite when divided by the residual axis's spread.
  bench.setoption("scalingCheck", "true");
  for (int c = 4; c < g->colcount(); ++c)
    for (int r = 53; r <= 70; ++r)
      EXPECT_TRUE(std::isfinite(cellvalue(g->cell(c, r)))) << c << " " << r;

  // Fitted site scores: the mystery row leaves the plot and shows "?".
  auto sitepoints = [&] {
    int n = 0;
    for (const auto& o : w->grc->grobjects)
      n += o->otyp == otype::Txt && o->Color == 0xFF000000;
    return n;
  };
  EXPECT_EQ(sitepoints(), 19);
  bench.setoption("fittedCheck", "true");
  EXPECT_EQ(sitepoints(), 18);
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(g->cell(k, 71), "?");
  EXPECT_FALSE(g->cell(1, 53).isEmpty());
}

TEST(rda, colampmovesonlytheresponses) {
  rdabench bench;
  TrdaForm* w = bench.open(sipoo());
  ASSERT_TRUE(w);
  auto snapshot = [&] {
    std::vector<std::tuple<Talphacolor, double, double, double, double>> v;
    // Labels are left out: the label repel places them around the points.
    for (const auto& o : w->grc->grobjects)
      if (o->otyp != otype::Txt) v.emplace_back(o->Color, o->x1, o->y1, o->x2, o->y2);
    return v;
  };
  const auto before = snapshot();
  bench.setoption("colSpin", "3.0");
  const auto after = snapshot();
  ASSERT_EQ(before.size(), after.size());
  int moved = 0, offorigin = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    offorigin +=
        std::get<0>(before[i]) == 0xFF0000FF && (std::get<1>(before[i]) != 0 || std::get<2>(before[i]) != 0);
    const bool blue = std::get<0>(before[i]) == 0xFF0000FF;
    if (before[i] != after[i]) {
      ++moved;
      // Responses are drawn in blue; their coordinates triple.
      EXPECT_TRUE(blue) << i;
      EXPECT_NEAR(std::get<1>(after[i]), 3 * std::get<1>(before[i]), 1e-12);
    }
  }
  // The response dots off the origin (a species found on every island has no variance and stays
  // there); the site points and the arrows stay put.
  EXPECT_GE(offorigin, 45);
  EXPECT_EQ(moved, offorigin);
}

TEST(rda, refusalsanddegeneratetests) {
  {
    rdabench bench;
    TrdaForm* w = bench.open(sipoo(), "1");
    ASSERT_TRUE(w);
    EXPECT_EQ(messagetexts(bench.messages()),
              QStringList{"At least 2 rows, 2 explanatory and 2 response data columns required"});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arr);
  }
  {
    // A row with all explanatory values missing above ordinary rows.
    QStringList lines = sipoo().split('\n', Qt::SkipEmptyParts);
    QStringList c = lines[2].split('\t');
    c[1] = c[2] = c[3] = "?";
    lines[2] = c.join('\t');
    rdabench bench;
    TrdaForm* w = bench.open(lines.join('\n'));
    ASSERT_TRUE(w);
    EXPECT_EQ(
        messagetexts(bench.messages()),
        QStringList{"Mystery rows (all ? for explanatory variables) must be at the bottom of the matrix"});
    EXPECT_FALSE(w->isVisible());
  }
  {
    // N = M + 1: nothing is left to test against, and no residual axis remains.
    const QString sheet = columnsheet(
        {{"x1", {"1", "2", "4"}}, {"x2", {"3", "1", "2"}}, {"y1", {"1", "5", "2"}}, {"y2", {"2", "2", "7"}}});
    rdabench bench;
    TrdaForm* w = bench.open(sheet, "2");
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join('|').toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
    EXPECT_EQ(w->numnon, 0);
    const QString report = w->TMSFMXHTMLText1->text();
    EXPECT_TRUE(report.contains("<sub>adj</sub> :</b><ind x=\"100\">-<br>")) << report.toStdString();
    EXPECT_TRUE(report.contains("<b><i>F</i> :</b><ind x=\"100\">-<br>"));
    EXPECT_TRUE(report.contains("n=999:</b><ind x=\"100\">-<br>"));
    EXPECT_TRUE(report.contains("<b>R<sup>2</sup> :</b><ind x=\"100\">1<br>"));
  }
}

// Responses without any variance: every axis has no share of nothing, so the tables read 0 where
// they would otherwise divide by 0, and the arrows stay at the origin rather than at NaN.
TEST(rda, responseswithoutvariance) {
  const QString sheet = columnsheet({{"x1", {"1", "2", "4", "3", "6"}},
                                     {"x2", {"3", "1", "2", "5", "4"}},
                                     {"y1", {"2", "2", "2", "2", "2"}},
                                     {"y2", {"7", "7", "7", "7", "7"}}});
  rdabench bench;
  TrdaForm* w = bench.open(sheet, "2");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->isVisible()) << messagetexts(bench.messages()).join('|').toStdString();
  for (const Tresultgrid* g : {w->TMSFMXGrid1, w->TMSFMXGrid2})
    for (int r = 0; r < g->rowcount(); ++r)
      for (int c = 0; c < g->colcount(); ++c)
        EXPECT_FALSE(g->cell(c, r).contains("NAN", Qt::CaseInsensitive)) << c << "," << r;
  EXPECT_EQ(w->TMSFMXGrid2->cell(2, 2), "0");
  for (const auto& o : w->grc->grobjects)
    if (o->otyp == otype::Line) {
      EXPECT_TRUE(std::isfinite(o->x2));
      EXPECT_TRUE(std::isfinite(o->y2));
    }
}

}  // namespace test_rda
