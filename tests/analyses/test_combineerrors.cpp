#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "analyses/univariate/combineErrorsUnit.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_combineerrors {

const QString combinecommand = "Univariate/Combine errors";

using combinebench = commandbench<TcombineErrorsForm>;

const grobject* redcurve(const grcontext& grc) {
  for (const auto& o : grc.grobjects)
    if (o->otyp == otype::Polyline && o->Color == 0xFFFF0000) return o.get();
  return nullptr;
}

// The histogram's bars as (lower edge, count).
std::vector<std::pair<double, double>> bars(const grcontext& grc, bool flip = false) {
  std::vector<std::pair<double, double>> v;
  for (const auto& o : grc.grobjects)
    if (o->otyp == otype::Rec) v.emplace_back(flip ? o->y1 : o->x1, flip ? o->x1 + o->x2 : o->y1 + o->y2);
  return v;
}

// R: weighted.mean(x, 1/s^2) and sqrt(1/sum(1/s^2)); the curve by hand: 2 counted values times the
// bin width 1, over n = 2, times the sum of the two normal densities.
TEST(combineerrors, twomeasurements) {
  combinebench bench(combinecommand);
  bench.sheet(columnsheet({{"Value", {"10", "12"}}, {"SD", {"1", "2"}}}));
  TcombineErrorsForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->meanLabel->text(), "10.4");
  EXPECT_EQ(w->stdLabel->text(), "0.89443");
  EXPECT_EQ(w->binsSpin->value(), 2);
  EXPECT_EQ(w->startEdit->text(), "10");
  EXPECT_EQ(w->endEdit->text(), "12");
  EXPECT_EQ(bars(*w->grc), (std::vector<std::pair<double, double>>{{10, 1}, {11, 1}}));
  const grobject* c = redcurve(*w->grc);
  ASSERT_TRUE(c);
  ASSERT_EQ(c->pointlistx.size(), 101u);
  EXPECT_NEAR(c->pointlistx.front(), 9.8, 1e-12);
  EXPECT_NEAR(c->pointlistx.back(), 12.2, 1e-12);
  EXPECT_NEAR(c->pointlisty[0], 0.4999687824917313, 1e-12);
  EXPECT_NEAR(c->pointlistx[50], 11, 1e-12);
  EXPECT_NEAR(c->pointlisty[50], 0.4180033879012931, 1e-12);
  EXPECT_EQ(w->grc->yscalestart, 0);
  EXPECT_EQ(w->grc->xlabeltext, "Value");
  EXPECT_EQ(w->grc->ylabeltext, "Frequency");

  bench.setoption("flipCheck", "true");
  c = redcurve(*w->grc);
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->pointlisty.front(), 9.8, 1e-12);
  EXPECT_NEAR(c->pointlistx[0], 0.4999687824917313, 1e-12);
  EXPECT_EQ(w->grc->xscalestart, 0);
  EXPECT_EQ(w->grc->xlabeltext, "Frequency");
  EXPECT_EQ(bars(*w->grc, true), (std::vector<std::pair<double, double>>{{10, 1}, {11, 1}}));
  EXPECT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), w->grc->bitmap.size());
}

// Typed limits inside the data: 2.5 and 7.5 lie less than a bin outside and are counted in the end
// bins, 1 and 9 are not counted, but every value adds its density. By hand: A = 5 counted values
// times width 1, heights A/7 times the sum of the seven densities (sd 1).
TEST(combineerrors, typedlimits) {
  combinebench bench(combinecommand);
  bench.sheet(columnsheet(
      {{"Value", {"1", "2.5", "4", "5", "6", "7.5", "9"}}, {"SD", {"1", "1", "1", "1", "1", "1", "1"}}}));
  TcombineErrorsForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("binsSpin", "4");
  bench.setoption("startEdit", "3");
  bench.setoption("endEdit", "7");
  EXPECT_EQ(w->startbin, 3);
  EXPECT_EQ(w->endbin, 7);
  EXPECT_EQ(bars(*w->grc), (std::vector<std::pair<double, double>>{{3, 1}, {4, 1}, {5, 1}, {6, 2}}));
  const grobject* c = redcurve(*w->grc);
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->pointlistx.front(), 2.6, 1e-12);
  EXPECT_NEAR(c->pointlistx.back(), 7.4, 1e-12);
  EXPECT_NEAR(c->pointlisty[0], 0.486592883375063, 1e-12);
  EXPECT_NEAR(c->pointlisty[50], 0.6558628506274188, 1e-12);

  // Text that is no number leaves the limit; the value kept is the one typed, not the one shown.
  bench.setoption("startEdit", "abc");
  EXPECT_EQ(w->startbin, 3);
  bench.setoption("startEdit", "2.123456");
  EXPECT_EQ(w->startbin, 2.123456);
  EXPECT_EQ(w->startEdit->text(), "2.123");
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(combineerrors, refusedinput) {
  struct Tcase {
    const char* what;
    QString sheet;
    const char* range;
    const char* message;
  } cases[] = {
      {"zero deviation", columnsheet({{"V", {"10", "12"}}, {"S", {"1", "0"}}}), "all",
       "Standard deviations must be positive"},
      {"three columns", columnsheet({{"V", {"10", "12"}}, {"S", {"1", "2"}}, {"U", {"1", "2"}}}), "all",
       "Two columns required"},
      {"one row", columnsheet({{"V", {"10", "12"}}, {"S", {"1", "2"}}}), "A1:B1",
       "More than one value must be given"},
  };
  for (const Tcase& c : cases) {
    combinebench bench(combinecommand);
    bench.sheet(c.sheet);
    TcombineErrorsForm* w = bench.run(c.range);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{QString("Error: ") + c.message}) << c.what;
    ASSERT_TRUE(w) << c.what;
    EXPECT_FALSE(w->isVisible()) << c.what;
    EXPECT_FALSE(w->arr) << c.what;
  }
}

// Equal values leave no bin range: one message, no curve, the results still shown (R as above).
TEST(combineerrors, equalvalues) {
  combinebench bench(combinecommand);
  bench.sheet(columnsheet({{"V", {"5", "5", ""}}, {"S", {"1", "1", "3"}}}));
  TcombineErrorsForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: No spread in data"});
  EXPECT_FALSE(redcurve(*w->grc));
  EXPECT_EQ(w->meanLabel->text(), "5");
  EXPECT_EQ(w->stdLabel->text(), "0.70711");
}

// A new run draws on a graph with the default settings, whatever the last one was set to.
TEST(combineerrors, everyrunstartsafreshgraph) {
  combinebench bench(combinecommand);
  bench.sheet(columnsheet({{"Value", {"10", "12", "11"}}, {"SD", {"1", "2", "1"}}}));
  TcombineErrorsForm* w = bench.run();
  ASSERT_TRUE(w);
  w->grc->grid = true;
  w->grc->discretecolorscheme = 2;
  w->grc->fontsize = 20;
  EXPECT_EQ(bench.run(), w);
  EXPECT_EQ(w->grc, w->PaintBox1->graph());
  EXPECT_FALSE(w->grc->grid);
  EXPECT_EQ(w->grc->discretecolorscheme, 0);
  EXPECT_EQ(w->grc->fontsize, 11);
  ASSERT_TRUE(redcurve(*w->grc));
  EXPECT_EQ(redcurve(*w->grc)->pointlistx.size(), 101u);
  w->grc->plotcallback();  // the graph preferences' redraw reaches the new graph
  EXPECT_TRUE(redcurve(*w->grc));
}

}  // namespace test_combineerrors
