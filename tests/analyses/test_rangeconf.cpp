#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <cmath>

#include "analyses/stratigraphy/rangeconfUnit.h"
#include "analyses/stratigraphy/rangefreeUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "support/commandbench.h"
#include "support/sheetfiletest.h"

using namespace lumo;
using namespace lumo::test;

namespace test_rangeconf {

class rangeconfbench : public workbench {
public:
  TrangeconfForm* open() {
    EXPECT_EQ(command("Stratigraphy/Range confidence interval").status, outcome::ran);
    processevents();
    return qobject_cast<TrangeconfForm*>(commandwindow());
  }
  // The report after typing the texts into the edits and pressing that tab's Compute.
  QString report(std::initializer_list<std::pair<const char*, const char*>> edits, const char* button) {
    for (const auto& [name, text] : edits)
      EXPECT_TRUE(set(QLatin1String(name), QLatin1String(text)));
    EXPECT_TRUE(click(QLatin1String(button)));
    auto* w = qobject_cast<TrangeconfForm*>(commandwindow());
    return QLatin1String(button) == QLatin1String("computeButton") ? w->p_HTMLText->text()
                                                                   : w->p_HTMLText2->text();
  }
};

// The start values, exactly as the report shows them; one end in closed form (0.2^(-1/4) - 1 =
// 0.4953488), the total range by the bisection.
TEST(rangeconf, straussSadlerstartvalues) {
  rangeconfbench bench;
  TrangeconfForm* w = bench.open();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Confidence interval on stratigraphic range");
  EXPECT_EQ(
      bench.report({}, "computeButton"),
      "<b>Oldest occurrence</b><br>80% conf: (-0.49535, 0)<br>95% conf: (-1.1147, 0)<br>99% conf: "
      "(-2.1623, 0)<br><br><b>Youngest occurrence</b><br>80% conf: (1, 1.4953)<br>95% conf: (1, "
      "2.1147)<br>99% conf: (1, 3.1623)<br><br><b>Total range:</b><br>80% conf: (-0.72068, 1.7207)<br>95% "
      "conf: (-1.4647, 2.4647)<br>99% conf: (-2.707, 3.707)<br>");
  EXPECT_TRUE(bench.click("copyButton"));
}

// R: (1 - C)^(-1/(H - 1)) - 1 for one end; the Part's bisection transcribed in R for the totals
// (uniroot gives 58.163 for the first, within the bisection's tolerance).
TEST(rangeconf, straussSadlerintervals) {
  rangeconfbench bench;
  ASSERT_TRUE(bench.open());
  QString r = bench.report({{"NEdit", "10"}, {"x1Edit", "100"}, {"x2Edit", "250"}}, "computeButton");
  for (const char* part : {"80% conf: (70.628, 100)", "95% conf: (40.757, 100)", "99% conf: (-0.21508, 100)",
                           "80% conf: (250, 279.37)", "80% conf: (58.167, 291.83)",
                           "95% conf: (24.966, 325.03)", "99% conf: (-19.691, 369.69)"})
    EXPECT_TRUE(r.contains(QLatin1String(part))) << part;
  // The other way up, the intervals still point away from the range.
  r = bench.report({{"x1Edit", "250"}, {"x2Edit", "100"}}, "computeButton");
  EXPECT_TRUE(r.contains("80% conf: (279.37, 250)"));
  EXPECT_TRUE(r.contains("80% conf: (100, 70.628)"));
  // H = 2: one end 4, 19, 99 (the Solow factors); totals near the bisection's upper limits.
  r = bench.report({{"NEdit", "2"}, {"x1Edit", "0"}, {"x2Edit", "1"}}, "computeButton");
  for (const char* part : {"80% conf: (-4, 0)", "99% conf: (1, 100)", "80% conf: (-6.3166, 7.3166)",
                           "95% conf: (-28.829, 29.829)", "99% conf: (-148.83, 149.83)"})
    EXPECT_TRUE(r.contains(QLatin1String(part))) << part;
}

TEST(rangeconf, invalidinputsreplacethereport) {
  rangeconfbench bench;
  ASSERT_TRUE(bench.open());
  struct {
    const char *edit, *text, *button, *message;
  } cases[] = {
      {"NEdit", "2.5", "computeButton", "Invalid value for number of horizons<br>"},
      {"NEdit", "1", "computeButton", "Invalid value for number of horizons<br>"},
      {"x1Edit", "abc", "computeButton", "Invalid value for oldest occurrence date<br>"},
      {"x2Edit", "", "computeButton", "Invalid value for youngest occurrence date<br>"},
      {"sx1Edit", "x", "computeButton2", "Invalid value for oldest occurrence date<br>"},
      {"sx2Edit", "x", "computeButton2", "Invalid value for second oldest occurrence date<br>"},
      {"sxnm1Edit", "x", "computeButton2", "Invalid value for second youngest occurrence date<br>"},
      {"sxnEdit", "x", "computeButton2", "Invalid value for youngest occurrence date<br>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    // Good values everywhere, then the one bad edit.
    bench.report({{"NEdit", "5"},
                  {"x1Edit", "0"},
                  {"x2Edit", "1"},
                  {"sx1Edit", "0"},
                  {"sx2Edit", "1"},
                  {"sxnm1Edit", "4"},
                  {"sxnEdit", "5"}},
                 c.button);
    EXPECT_EQ(bench.report({{c.edit, c.text}}, c.button), QLatin1String(c.message));
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// By hand: x1 + (x1 - x2) k and y1 + (y1 - y2) k with k = 4, 19, 99.
TEST(rangeconf, solow) {
  rangeconfbench bench;
  ASSERT_TRUE(bench.open());
  EXPECT_EQ(
      bench.report({}, "computeButton2"),
      "<b>Oldest occurrence</b><br>80% conf: (-4, 0)<br>95% conf: (-19, 0)<br>99% conf: (-99, 0)<br><br>"
      "<b>Youngest occurrence</b><br>80% conf: (5, 9)<br>95% conf: (5, 24)<br>99% conf: (5, 104)<br>");
  QString r = bench.report({{"sx1Edit", "10"}, {"sx2Edit", "12"}, {"sxnm1Edit", "30"}, {"sxnEdit", "31"}},
                           "computeButton2");
  for (const char* part : {"80% conf: (2, 10)", "95% conf: (-28, 10)", "99% conf: (-188, 10)",
                           "80% conf: (31, 35)", "95% conf: (31, 50)", "99% conf: (31, 130)"})
    EXPECT_TRUE(r.contains(QLatin1String(part))) << part;
  // Read and written with the program's separator.
  scopedseparator comma(',');
  r = bench.report({{"sx1Edit", "0,5"}, {"sx2Edit", "1"}, {"sxnm1Edit", "4"}, {"sxnEdit", "5"}},
                   "computeButton2");
  EXPECT_TRUE(r.contains("80% conf: (-1,5, 0,5)")) << r.toStdString();
}

namespace {

using rangefreebench = commandbench<TrangefreeForm>;
const QString rangefreecommand = "Stratigraphy/Distrib. free range conf. interval";

// Levels k(k + 1)/2, k = 0 .. n - 1: the gaps are 1, 2, ..., n - 1, so each bound is its rank.
QStringList triangular(int n, bool reversed = false) {
  QStringList v;
  for (int k = 0; k < n; ++k)
    v << QString::number(k * (k + 1) / 2);
  if (reversed) std::reverse(v.begin(), v.end());
  return v;
}

// Lower rank, upper rank, lower bound, upper bound for C = 0.5, 0.8, 0.95 of grid column c, blank-separated.
std::string rankcells(const Tresultgrid& g, int c) {
  QStringList v;
  for (int r = 1; r <= 12; ++r)
    v << g.cell(c, r);
  return v.join(' ').toStdString();
}

}  // namespace

// R: pbinom(i, 20, C) with xlow the largest i below 0.025, xup the smallest above 0.975, shown
// one up; 6 values by the same rule on 5 gaps. The second column is the first in another order
// with blank cells between.
TEST(rangefree, ranksandbounds) {
  rangefreebench bench(rangefreecommand);
  QStringList shuffled = triangular(21, true);
  shuffled.insert(3, "");
  shuffled.insert(10, "");
  bench.sheet(columnsheet({{"Taxon A", triangular(21)}, {"Taxon B", shuffled}, {"Six", triangular(6)}}));
  TrangefreeForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  const Tresultgrid& g = *w->stringgrid1;
  ASSERT_EQ(g.colcount(), 5);
  ASSERT_EQ(g.rowcount(), 13);
  EXPECT_EQ(g.cell(0, 1), "C=0.5");
  EXPECT_EQ(g.cell(0, 5), "C=0.8");
  EXPECT_EQ(g.cell(0, 9), "C=0.95");
  EXPECT_EQ(g.cell(0, 2), "");
  EXPECT_EQ(g.cell(1, 12), "Upper bound");
  EXPECT_EQ(g.cell(2, 0), "Taxon A");
  const std::string twenty = "6 15 6 15 12 20 12 20 17 * 17 *";
  EXPECT_EQ(rankcells(g, 2), twenty);
  EXPECT_EQ(rankcells(g, 3), twenty);
  EXPECT_EQ(rankcells(g, 4), "* * 0 * 2 * 2 * 4 * 4 *");
  EXPECT_EQ(w->hi95[1], -1);
  EXPECT_EQ(w->lo50[3], 0);
}

// Above about a thousand gaps the binomial terms must be taken in logarithms. scipy:
// binom.cdf(i, 1100, C) by the same rule; the product of the coefficient and the powers gives 388
// and 389 for C = 0.5.
TEST(rangefree, manygaps) {
  rangefreebench bench(rangefreecommand);
  bench.sheet(columnsheet({{"Long", triangular(1101)}}));
  TrangefreeForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(rankcells(*w->stringgrid1, 2), "518 583 518 583 854 907 854 907 1030 1060 1030 1060");
  int xlow = 0, xup = 0;
  TrangefreeForm::computeranks(0.5, 0.025, 20, xlow, xup);
  EXPECT_EQ(xlow, 5);
  EXPECT_EQ(xup, 14);
  // ln C(10, 3) = ln 120.
  EXPECT_NEAR(TrangefreeForm::LnPermute(10, 3), std::log(120.0), 1e-10);
}

TEST(rangefree, toofewlevels) {
  rangefreebench bench(rangefreecommand);
  bench.sheet("\t-\t-\tString\n\tA\tB\tC\n\t1\t1\tx\n\t2\t2\ty\n\t3\t3\tz\n\t4\t4\tu\n\t5\t5\tv\n\t6\t\tw");
  TrangefreeForm* w = bench.run("A1:B6");
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: At least 6 levels must be given in each column"});
  EXPECT_FALSE(w && w->isVisible());
  // A text column has no levels at all.
  bench.messages().messages.clear();
  w = bench.run("A1:A6");
  ASSERT_TRUE(w && w->isVisible());
  w->close();
  bench.processevents();
  w = bench.run("C1:C6");
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: At least 6 levels must be given in each column"});
  EXPECT_FALSE(w && w->isVisible());
}

namespace {

struct plotparts {
  int dots = 0;
  std::vector<double> ticks;  // heights of the horizontal ticks, sorted
  double lowest = 1e300, highest = -1e300;
};

plotparts plotof(const grcontext& grc) {
  plotparts p;
  for (const auto& o : grc.grobjects) {
    if (o->otyp == otype::Dot) ++p.dots;
    if (o->otyp != otype::Line) continue;
    if (o->y1 == o->y2) p.ticks.push_back(o->y1);
    p.lowest = std::min({p.lowest, o->y1, o->y2});
    p.highest = std::max({p.highest, o->y1, o->y2});
  }
  std::sort(p.ticks.begin(), p.ticks.end());
  return p;
}

}  // namespace

// By hand from the ranks: levels 0 to 210; at 0.50 the bounds 6 and 15 below 0 and above 210;
// at 0.95 no upper limit, so the lines run 1.5 times the lower bound 17.
TEST(rangefree, plot) {
  rangefreebench bench(rangefreecommand);
  bench.sheet(columnsheet({{"Taxon", triangular(21)}}));
  TrangefreeForm* w = bench.run();
  ASSERT_TRUE(w);
  plotparts p = plotof(*w->grc);
  EXPECT_EQ(p.dots, 21);
  EXPECT_EQ(p.ticks, (std::vector<double>{-15, -6, 216, 225}));
  EXPECT_EQ(w->grc->xscalestart, 0);
  EXPECT_EQ(w->grc->xscaleend, 2);
  EXPECT_EQ(w->grc->xlabelstringlist->value(0), "Taxon");
  bench.setoption("Radio95", "true");
  p = plotof(*w->grc);
  EXPECT_EQ(p.ticks, (std::vector<double>{-17, 227}));
  EXPECT_EQ(p.lowest, -25.5);
  EXPECT_EQ(p.highest, 235.5);
  // The table stays as it was.
  EXPECT_EQ(w->stringgrid1->cell(2, 1), "6");
}

}  // namespace test_rangeconf
