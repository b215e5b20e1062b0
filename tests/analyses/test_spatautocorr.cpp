#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>

#include "analyses/spatial/spatautocorrUnit.h"
#include "app/numberbox.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "support/commandbench.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_spatautocorr {

const QString command = "Geometry/Points with z values (2D+z)/Spatial autocorrelation";

// The window bins its pairs in the background: each run is waited for.
struct autocorrbench : commandbench<TspatautocorrForm> {
  autocorrbench() : commandbench(test_spatautocorr::command) {}
  TspatautocorrForm* run() {
    TspatautocorrForm* w = commandbench::run();
    EXPECT_TRUE(waitidle());
    return w;
  }
  void setoption(const QString& name, const QString& value) {
    commandbench::setoption(name, value);
    EXPECT_TRUE(waitidle());
  }
};

QStringList row(const Tresultgrid* g, int r) {
  QStringList l;
  for (int c = 0; c < g->colcount(); ++c)
    l << g->cell(c, r);
  return l;
}

std::vector<std::pair<double, double>> dots(grcontextP grc) {
  std::vector<std::pair<double, double>> v;
  for (const auto& o : grc->grobjects)
    if (o->otyp == otype::Dot) v.emplace_back(o->x1, o->y1);
  return v;
}

// Five points on a line, x = 0..4, z = 1..5, and a sixth row without z that is left out. By hand:
// n = 5, centred z -2..2, denom 2, b2 = 5 x 34 / 100 = 1.7; the class of the four pairs at
// distance 1 has P = 4, so I = 0.5; S0 = 8 gives E2 = 1200 / 1536 - 1.7 x 384 / 1536 = 0.35625,
// Var 0.29375 and 1.6452 sqrt(Var) - 1 / 4 = 0.64168.
TEST(spatautocorr, fivepointsonaline) {
  autocorrbench bench;
  bench.sheet(columnsheet({{"x", {"0", "1", "2", "3", "4", "5"}},
                           {"y", {"0", "0", "0", "0", "0", "0"}},
                           {"z", {"1", "2", "3", "4", "5", ""}}}));
  TspatautocorrForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Spatial autocorrelation");
  EXPECT_EQ(w->n, 5);
  EXPECT_EQ(w->binsNumber->value(), 10);
  bench.setoption("binsNumber", "4");
  const Tresultgrid* g = w->TMSFMXGrid1;
  ASSERT_EQ(g->rowcount(), 5);
  EXPECT_EQ(row(g, 0), QStringList({"Lag class", "Average dist.", "Moran I", "p<0.05 critical"}));
  // Classes centred on 0, 1, 2, 3; the pair at distance 4 is in none. For m = 3 and m = 2:
  // 1.6452 sqrt(E2 - 1/16) - 1/4 with E2 from S0 = 6 and S0 = 4 the same way.
  EXPECT_EQ(row(g, 1), QStringList({"1", "0", "0", "0"}));
  EXPECT_EQ(row(g, 2), QStringList({"2", "1", "0.5", "0.64168"}));
  EXPECT_EQ(row(g, 3), QStringList({"3", "2", "-0.16667", "0.7175"}));
  EXPECT_EQ(row(g, 4), QStringList({"4", "3", "-1", "0.85363"}));
  EXPECT_EQ(w->binNvec[1] + w->binNvec[2] + w->binNvec[3] + w->binNvec[4], 9);

  // Counts: the empty first class has no dot, the others sit at their mean distances.
  bench.setoption("countsRadio", "true");
  grcontextP grc = w->PaintBox1->graph();
  EXPECT_EQ(dots(grc), (std::vector<std::pair<double, double>>{{1, 4}, {2, 3}, {3, 2}}));
  EXPECT_EQ(grc->ylabeltext, "Number of point pairs");
  EXPECT_EQ(grc->yscalestart, 0);

  // The critical line only on request, and only in the Moran plot.
  bench.setoption("moranRadio", "true");
  auto dashed = [&] {
    int k = 0;
    for (const auto& o : w->PaintBox1->graph()->grobjects)
      if (o->style == Tstrokedash::dash && o->Color == 0xFFFF0000) ++k;
    return k;
  };
  EXPECT_EQ(dashed(), 0);
  bench.setoption("critCheck", "true");
  EXPECT_GT(dashed(), 0);

  // One class: centred on 0 with half-width maxx / 2 = 2, so the four pairs at distance 1.
  bench.setoption("binsNumber", "1");
  ASSERT_EQ(g->rowcount(), 2);
  EXPECT_EQ(row(g, 1), QStringList({"1", "1", "0.5", "0.64168"}));
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Four points x = 0, 1, 3, 7: every pair alone in its class. z = 1..4 centred gives b2 = 1.64; for
// I = (0.75 / 1) / 1.25; for m = 1: E2 = 4 x 8 / 24 - 1.64 x 8 / 24 = 0.78667, 1.6452 sqrt(E2 - 1/9) - 1/3
// = 1.0189, shown as 1. Three points leave the variance undefined, equal values the statistic itself.
TEST(spatautocorr, criticallevelsandundefinedcases) {
  {
    autocorrbench bench;
    bench.sheet(
        columnsheet({{"x", {"0", "1", "3", "7"}}, {"y", {"0", "0", "0", "0"}}, {"z", {"1", "2", "3", "4"}}}));
    TspatautocorrForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("binsNumber", "7");
    EXPECT_EQ(row(w->TMSFMXGrid1, 2), QStringList({"2", "1", "0.6", "1"}));
  }
  {
    autocorrbench bench;
    bench.sheet(columnsheet({{"x", {"0", "1", "2"}}, {"y", {"0", "0", "0"}}, {"z", {"1", "2", "4"}}}));
    TspatautocorrForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("binsNumber", "2");
    // Centred z -4/3, -1/3, 5/3; denom 14/9; P = 4/9 - 5/9 over 2 pairs: I = (-1/18) / (14/9).
    EXPECT_EQ(row(w->TMSFMXGrid1, 2), QStringList({"2", "1", "-0.035714", "-"}));
    bench.setoption("critCheck", "true");
    for (const auto& o : w->PaintBox1->graph()->grobjects)
      EXPECT_NE(o->style, Tstrokedash::dash);
    EXPECT_TRUE(bench.messages().messages.empty());
  }
  {
    autocorrbench bench;
    bench.sheet(columnsheet({{"x", {"0", "1", "2", "3", "4"}},
                             {"y", {"0", "0", "0", "0", "0"}},
                             {"z", {"2", "2", "2", "2", "2"}}}));
    TspatautocorrForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("binsNumber", "4");
    EXPECT_EQ(row(w->TMSFMXGrid1, 2), QStringList({"2", "1", "-", "-"}));
    EXPECT_TRUE(bench.messages().messages.empty());
  }
}

// One point has no pairs: refused, where a table of zeros was shown.
TEST(spatautocorr, onepointrefused) {
  autocorrbench bench;
  bench.sheet(columnsheet({{"x", {"0", "1"}}, {"y", {"0", ""}}, {"z", {"1", "2"}}}));
  TspatautocorrForm* w = bench.run();
  EXPECT_FALSE(w && w->isVisible());
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: At least two points with x, y and a value required (found 1)"});
}

TEST(spatautocorr, twocolumnsrefused) {
  autocorrbench bench;
  bench.sheet(columnsheet({{"x", {"0", "1", "2", "3"}}, {"y", {"0", "1", "0", "1"}}}));
  TspatautocorrForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->arr);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Three columns must be selected"});
}

// The classes as one loop over the pairs sums them, the routine's form before the pairs ran in
// runs of rows on all cores; kept as the reference.
Tmoranclasses oneloop(const TarrayD& x, const TarrayD& y, const TarrayD& z, double maxx, int numbins) {
  const int n = static_cast<int>(x.length() - 1);
  const double h = maxx / numbins;
  Tmoranclasses c{TarrayD(numbins + 1, 0.0), TarrayD(numbins + 1, 0.0), TarrayD(numbins + 1, 0.0),
                  TarrayD(numbins + 1, 0.0)};
  for (int r = 1; r <= n; ++r)
    for (int t = 1; t < r; ++t) {
      const double u = std::sqrt((x[r] - x[t]) * (x[r] - x[t]) + (y[r] - y[t]) * (y[r] - y[t]));
      for (int j = 1; j <= numbins; ++j)
        if (u >= (j - 1.5) * h && u < (j - 0.5) * h) {
          c.binN[j] += 1;
          c.bind[j] += u;
          c.bins[j] += z[r] * z[t];
        }
    }
  return c;
}

// 3,000 points on a grid with jitter and repeated places, in 4 runs of rows: the same pair counts
// and largest distance, the same mean distances and Moran's I to rounding.
TEST(spatautocorr, runsofpairsasoneloop) {
  const int n = 3000, numbins = 37;
  TarrayD x(n + 1), y(n + 1), z(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = (i % 50) * 3 + ((i * 7) % 13) / 13.0;
    y[i] = (i / 50) * 2 + (i % 97 == 0 ? 0 : ((i * 11) % 17) / 17.0);
    z[i] = std::sin(x[i] / 20) + ((i * 5) % 9) / 9.0 - 0.5;
  }
  double largest = 0;
  for (int r = 1; r <= n; ++r)
    for (int t = 1; t < r; ++t)
      largest = std::max(largest, std::sqrt((x[r] - x[t]) * (x[r] - x[t]) + (y[r] - y[t]) * (y[r] - y[t])));
  EXPECT_EQ(largestdistance(x, y), largest);
  double s2 = 0;
  for (int i = 1; i <= n; ++i)
    s2 += z[i] * z[i];
  const double denom = s2 / n;
  const Tmoranclasses got = moranclasses(x, y, z, denom, 3, largest, numbins);
  const Tmoranclasses want = oneloop(x, y, z, largest, numbins);
  for (int j = 1; j <= numbins; ++j) {
    SCOPED_TRACE(j);
    ASSERT_EQ(got.binN[j], want.binN[j]);
    if (want.binN[j] == 0) continue;
    EXPECT_NEAR(got.bind[j], want.bind[j] / want.binN[j], 1e-12 * want.bind[j] / want.binN[j]);
    EXPECT_NEAR(got.bins[j], want.bins[j] / want.binN[j] / denom, 1e-10);
  }
}

}  // namespace test_spatautocorr
