#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "analyses/stratigraphy/radiocarbonUnit.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "numlib/radiocarbon.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::radiocarbon;
using namespace lumo::test;

namespace test_radiocarbon {

// The window calibrates as a background task: each step waits for its run to be handed over.
using radiocarbonbench = taskbench<TradiocarbonForm>;
const QString radiocarboncommand = "Stratigraphy/Radiocarbon calibration";

// Samples as (name, age, error) rows; "" an empty cell.
QString samples(std::initializer_list<std::array<const char*, 3>> rows) {
  QString s = "\t-\t-\n\tAge\tError";
  for (const auto& r : rows)
    s += QString("\n%1\t%2\t%3").arg(r[0], r[1], r[2]);
  return s;
}

// The cells of grid row r joined by "|".
std::string gridrow(const Tresultgrid& g, int r, int from = 0, int count = -1) {
  QStringList v;
  const int to = count < 0 ? g.colcount() : from + count;
  for (int c = from; c < to; ++c)
    v << g.cell(c, r);
  return v.join('|').toStdString();
}

int count(const grcontext& grc, otype kind) {
  int n = 0;
  for (const auto& o : grc.grobjects)
    if (o->otyp == kind) ++n;
  return n;
}

// The published tables, oldest row first, with their calendar steps.
TEST(radiocarbon, curvetables) {
  struct {
    Tcurve curve;
    std::int32_t rows;
    std::vector<std::pair<int, Tcurverow>> at;
  } cases[] = {
      {intcal20curve(),
       9501,
       {{0, {55000, 50100, 1024}},
        {1500, {25000, 20706, 47}},
        {2500, {15000, 12595, 38}},
        {4500, {5000, 4439, 15}},
        {9500, {0, 199, 11}}}},
      {marine20curve(), 5501, {{0, {55000, 50788, 991}}, {5500, {0, 603, 60}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.curve.last + 1, c.rows);
    for (const auto& [i, row] : c.at) {
      EXPECT_EQ(c.curve.rows[i].cal, row.cal) << i;
      EXPECT_EQ(c.curve.rows[i].c14, row.c14) << i;
      EXPECT_EQ(c.curve.rows[i].err, row.err) << i;
    }
  }
  const Tcurverow* r = intcal20curve().rows;
  for (int i = 1; i <= 9500; ++i) {
    const double step = i <= 1500 ? 20 : i <= 2500 ? 10 : i <= 4500 ? 5 : 1;
    ASSERT_EQ(r[i - 1].cal - r[i].cal, step) << i;
  }
  for (int i = 1; i <= 5500; ++i)
    ASSERT_EQ(marine20rows[i - 1].cal - marine20rows[i].cal, 10) << i;
}

// By hand from the table rows around the points: 1500.5 cal BP lies between (1501, 1581, 11) and
// (1500, 1583, 11); 25005 between (25020, 20714, 47) and (25000, 20706, 47).
TEST(radiocarbon, lookups) {
  const Tcurve c = intcal20curve();
  double sc = 0;
  EXPECT_DOUBLE_EQ(g(c, 1500.5, sc), 1582);
  EXPECT_DOUBLE_EQ(sc, 11);
  EXPECT_DOUBLE_EQ(g(c, 25000, sc), 20706);
  const Tcurverow* r = c.rows;
  ASSERT_EQ(r[1499].cal, 25020);
  EXPECT_DOUBLE_EQ(g(c, 25005, sc), r[1499].c14 + 15 * (r[1500].c14 - r[1499].c14) / 20);
  // Below the curve's age at 0 cal BP (199) the curve is still reached, at its dip to 95 14C BP at
  // 48 cal BP; only ages it never comes down to start the window at 0.
  EXPECT_GT(h(c, 199), 48);
  EXPECT_NEAR(g(c, h(c, 199), sc), 199, 1e-9);
  EXPECT_GT(h(c, 100), 48);
  EXPECT_EQ(h(c, 94), 0);
  EXPECT_EQ(h(c, -50), 0);
  // h undoes g where the curve is monotone, and finds the oldest crossing where it is not.
  EXPECT_NEAR(h(c, g(c, 20000.5, sc)), 20000.5, 1e-9);
  const double t = h(c, 2450);
  EXPECT_NEAR(g(c, t, sc), 2450, 1e-9);
  for (double older = t + 1; older < t + 2000; older += 1)
    ASSERT_GT(g(c, older, sc), 2450) << older;
  // A window whose young limit falls below 300 cal BP starts at 0.
  ASSERT_GT(h(c, 400 - 160), 0);
  ASSERT_LT(h(c, 400 - 160), 300);
  EXPECT_EQ(calibrate(c, 400, 20, 0, 0, Tcalformat::bp1950).x[1], 0);
}

// R, bench/radiocarbon_calibrate.R (approx and dnorm at every whole year of the same window,
// cumulative sums): mode, median, low, high.
TEST(radiocarbon, percentiles) {
  radiocarbonbench bench(radiocarboncommand);
  bench.sheet(
      samples({{"a", "1000", "30"}, {"b", "3000", "40"}, {"c", "11000", "50"}, {"d", "25000", "150"}}));
  TradiocarbonForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.colcount(), 6);
  EXPECT_EQ(gridrow(g, 0), "|14C age|cal age, mode|cal age, median|95% CI low|95% CI hi");
  EXPECT_EQ(gridrow(g, 1), "a|1000|922|912|802|954");
  EXPECT_EQ(gridrow(g, 2), "b|3000|3205|3187|3043|3328");
  EXPECT_EQ(gridrow(g, 3), "c|11000|12900|12922|12782|13068");
  EXPECT_EQ(gridrow(g, 4), "d|25000|29189|29225|28882|29779");
  EXPECT_TRUE(w->refText->text().startsWith("Reimer, P. J. et al. 2020. The IntCal20"));
  EXPECT_EQ(w->refText->font().pointSize(), 10);

  bench.setoption("bp2kRadio", "true");
  EXPECT_EQ(g.cell(2, 1), "922");  // nothing changes before Recompute
  EXPECT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(gridrow(g, 1), "a|1000|972|962|852|1004");
  bench.setoption("bceRadio", "true");
  EXPECT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(gridrow(g, 1), "a|1000|1028|1038|1148|996");
  EXPECT_EQ(gridrow(g, 4, 2), "-27239|-27275|-26932|-27829");
}

// R as above with the reservoir correction: y = 5000 - 100, s = sqrt(40^2 + 50^2) on Marine20.
TEST(radiocarbon, marinewithdeltaR) {
  radiocarbonbench bench(radiocarboncommand);
  bench.sheet(samples({{"m", "5000", "40"}}));
  TradiocarbonForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->deltaREdit->isEnabled());
  // Text in the disabled edits is ignored.
  w->deltaREdit->setText("abc");
  EXPECT_TRUE(bench.click("computeButton"));
  EXPECT_TRUE(bench.messages().messages.empty());
  bench.setoption("marinecal20Radio", "true");
  EXPECT_TRUE(w->deltaREdit->isEnabled());
  EXPECT_TRUE(w->sigma_deltaREdit->isEnabled());
  const std::string before = gridrow(*w->TMSFMXGrid1, 1);
  EXPECT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Invalid numerical value for delta R"});
  EXPECT_EQ(gridrow(*w->TMSFMXGrid1, 1), before);
  bench.messages().messages.clear();
  bench.setoption("deltaREdit", "100");
  bench.setoption("sigma_deltaREdit", "x");
  EXPECT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Invalid numerical value for delta R sigma"});
  EXPECT_EQ(gridrow(*w->TMSFMXGrid1, 1), before);
  bench.messages().messages.clear();
  bench.setoption("sigma_deltaREdit", QString(81, '5'));
  EXPECT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Invalid numerical value for delta R sigma"});
  bench.messages().messages.clear();
  bench.setoption("sigma_deltaREdit", "50");
  EXPECT_TRUE(bench.click("computeButton"));
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(gridrow(*w->TMSFMXGrid1, 1), "m|5000|4976|4999|4805|5242");
  EXPECT_EQ(w->grc->title, "MarineCal20");
  EXPECT_TRUE(w->refText->text().startsWith("Heaton, T. J. et al. 2020. Marine20"));
}

// R: the level set from sorting the normalised densities down to 95 % of their sum; interval ends
// within a year of it (the window's level comes from a bisection to 1e-4), the shares as shown.
TEST(radiocarbon, levelset) {
  radiocarbonbench bench(radiocarboncommand);
  bench.sheet(samples({{"a", "1000", "30"}, {"d", "25000", "150"}}));
  TradiocarbonForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("levelsetRadio", "true");
  EXPECT_TRUE(bench.click("computeButton"));
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.colcount(), 13);
  EXPECT_EQ(gridrow(g, 0),
            "|14C age|cal age, mode|cal age, median|CI lo|CI hi|CI %|CI lo|CI hi|CI %|CI lo|CI hi|CI %");
  EXPECT_EQ(gridrow(g, 1), "a|1000|922|912|901|957|56.37|798|870|38.64|||");
  EXPECT_EQ(gridrow(g, 2, 4, 3), "28872|29769|95");
  // Every interval is drawn: red lines at 0.9 - i.
  int red1 = 0;
  for (const auto& o : w->grc->grobjects)
    if (o->otyp == otype::Line && o->Color == 0xFFFF0000 && o->y1 == 0.9 - 1) ++red1;
  EXPECT_GE(red1, 2);
}

TEST(radiocarbon, inputrows) {
  radiocarbonbench bench(radiocarboncommand);
  bench.sheet("\t-\t-\t-\n\tAge\tError\tMore\nx\t1000\t30\t1");
  TradiocarbonForm* w = bench.run();
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Two columns required (14C ages and 1-sigma)"});
  EXPECT_FALSE(w && w->isVisible());

  // A blank error and an age beyond the curve: names and ages only, and nothing drawn.
  radiocarbonbench rows(radiocarboncommand);
  rows.sheet(samples(
      {{"ok", "1000", "30"}, {"blank", "2000", ""}, {"old", "60000", "100"}, {"young", "150", "20"}}));
  w = rows.run();
  ASSERT_TRUE(w);
  // The age beyond the curve is named (its row stays blank).
  EXPECT_EQ(rows.messages().texts(),
            std::vector<QString>{"Error: The age of row \"old\" cannot be calibrated: IntCal20 covers 14C "
                                 "ages from 95 to 50193 BP"});
  const Tresultgrid& g = *w->TMSFMXGrid1;
  EXPECT_EQ(gridrow(g, 2), "blank|2000||||");
  EXPECT_EQ(gridrow(g, 3), "old|60000||||");
  // R as above: the window of 150 +/- 20 runs from 0 cal BP.
  EXPECT_EQ(gridrow(g, 4), "young|150|263|145|11|274");
  EXPECT_EQ(count(*w->grc, otype::Polyline), 2);
  EXPECT_EQ(count(*w->grc, otype::Cross), 2);
}

// Ages near the present: the curve dips to 95 14C BP at 48 cal BP, so ages whose window ends below
// its value at 0 cal BP (199) still calibrate. R: bench/radiocarbon_calibrate.R, and the same
// dnorm/approx sums over every year 0..3000 (no window) give the same figures. 0 +/- 10 and
// 54000 +/- 300 lie outside the curve and are named.
TEST(radiocarbon, agesnearthepresentandbeyond) {
  radiocarbonbench bench(radiocarboncommand);
  bench.sheet(samples({{"a", "100", "10"}, {"b", "-30", "20"}, {"c", "0", "10"}, {"d", "54000", "300"}}));
  TradiocarbonForm* w = bench.run();
  ASSERT_TRUE(w);
  const Tresultgrid& g = *w->TMSFMXGrid1;
  EXPECT_EQ(gridrow(g, 1), "a|100|119|121|39|251");
  EXPECT_EQ(gridrow(g, 2), "b|-30|48|56|46|239");
  EXPECT_EQ(gridrow(g, 3), "c|0||||");
  EXPECT_EQ(
      bench.messages().texts(),
      std::vector<QString>{"Error: The ages of rows \"c\", \"d\" cannot be calibrated: IntCal20 covers 14C "
                           "ages from 95 to 50193 BP"});
}

TEST(radiocarbon, plot) {
  radiocarbonbench bench(radiocarboncommand);
  bench.sheet(samples({{"first", "1000", "30"}, {"second", "3000", "40"}, {"third", "150", "20"}}));
  TradiocarbonForm* w = bench.run();
  ASSERT_TRUE(w);
  const grcontext& grc = *w->grc;
  EXPECT_EQ(grc.title, "IntCal20");
  EXPECT_EQ(grc.xlabeltext, "cal BP 1950");
  EXPECT_TRUE(grc.absolutex);
  EXPECT_TRUE(grc.ylabels);
  EXPECT_EQ(grc.N, 3);
  ASSERT_TRUE(grc.ylabelstringlist);
  EXPECT_EQ(grc.ylabelstringlist->join('|').toStdString(), "first|second|third");
  EXPECT_EQ(grc.yscalestart, 0.8 - 3);
  // The youngest window reaches 0 cal BP: the range is cut there.
  EXPECT_EQ(grc.xscaleend, 0);
  // Each curve rises from its baseline 1 - i to at most 1.9 - i, its peak at the mode.
  int i = 0;
  for (const auto& o : grc.grobjects) {
    if (o->otyp != otype::Polyline) continue;
    ++i;
    const auto [lo, hi] = std::minmax_element(o->pointlisty.begin(), o->pointlisty.end());
    EXPECT_NEAR(*lo, 1 - i, 1e-6);
    EXPECT_DOUBLE_EQ(*hi, 1.9 - i);
  }
  EXPECT_EQ(i, 3);
  bench.setoption("bp2kRadio", "true");
  EXPECT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(grc.xlabeltext, "cal BP 2000");
  bench.setoption("bceRadio", "true");
  EXPECT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(grc.xlabeltext, "cal CE/BCE");
  EXPECT_FALSE(grc.absolutex);
  EXPECT_GT(grc.xscaleend, 1950);
}

}  // namespace test_radiocarbon
