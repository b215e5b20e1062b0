/*
 * Runs the smoothing spline command on small tables and checks its window against scipy, R and
 * hand-worked values. Sheet columns go in by position: x, y, s(y), the x values to interpolate at,
 * then lower and upper x bounds, with a shorter table leaving off the later ones. Each test opens
 * its own bench, changes options or presses buttons, and then reads the grid of given points, the
 * grid of interpolated points, the plot objects or the recorded messages. Searches started by the
 * cross-validation button are waited for before their result is read, while bootstrap results are
 * read straight after the click.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <array>
#include <cmath>

#include "analyses/curvefit/deboorUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_deboor {

// Reads a grid cell or edit box back as a number, using the program's own decimal separator. Text
// that does not parse fails the test but does not stop it, so cells that may be blank have to be
// skipped by the caller.
double value(const QString& text) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(text.toStdString(), decimalseparator(), v)) << text.toStdString();
  return v;
}

// The sheet must be filled before run, because several tests read the fitted values as soon as
// open returns, without pressing the compute button.
struct splinebench : commandbench<TdeboorForm> {
  splinebench() : commandbench("Model/Smoothing spline") {}
  TdeboorForm* open(const QString& fixture) {
    sheet(fixture);
    return run();
  }
  // Goes through the edit box and button as a user would. The text is not checked here, so a test
  // can pass "abc" to see what the window does with it.
  void smooth(const QString& text) {
    setoption("smoothEdit", text);
    EXPECT_TRUE(click("computeButton"));
  }
};

// Seventeen significant digits bring a double back exactly when the sheet is parsed, so the input
// adds no rounding of its own to the comparisons.
QStringList numbers(std::initializer_list<double> v) {
  QStringList s;
  for (double d : v)
    s << QString::number(d, 'g', 17);
  return s;
}

QString pressure() { return filesheet("pressure.txt", "\t-\t-\t-\t-"); }

// Heights 58 to 72 make 15 rows, one for each weight. The constant s(y) of 1 makes each chi^2
// simply the squared residual.
QString women() {
  QStringList h, w = {"115", "117", "120", "123", "126", "129", "132", "135",
                      "139", "142", "146", "150", "154", "159", "164"};
  for (int i = 58; i <= 72; ++i)
    h << QString::number(i);
  return columnsheet({{"height", h}, {"weight", w}, {"sy", QStringList(15, "1")}});
}

// The graph keeps ownership of what is returned, so a pointer is good only while its object stays
// in the graph. Use the result before anything redraws the plot.
std::vector<const grobject*> objects(TdeboorForm* w, otype kind, Talphacolor color) {
  std::vector<const grobject*> found;
  for (const auto& o : w->PaintBox1->graph()->grobjects)
    if (o->otyp == kind && o->Color == color) found.push_back(o.get());
  return found;
}

constexpr Talphacolor red = 0xFFFF0000;

TEST(deboor, interpolatingsplineonpressure) {
  splinebench bench;
  TdeboorForm* w = bench.open(pressure());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Smoothing spline");
  EXPECT_EQ(w->smoothEdit->text(), "1");
  bench.smooth("0");
  EXPECT_TRUE(bench.messages().messages.empty());
  const Tresultgrid& given = *w->TMSFMXGrid1;
  ASSERT_EQ(given.rowcount(), 20);
  EXPECT_EQ(given.cell(0, 19), "19");  // the row's name
  // A factor of 0 makes the curve pass through the points, so the y-ys column must vanish up to
  // rounding.
  for (int r = 1; r <= 19; ++r)
    EXPECT_LT(std::fabs(value(given.cell(5, r))), 1e-9) << r;
  // scipy 1.10: CubicSpline(temperature, pressure, bc_type="natural")([10, 50, 150, 250, 350, 400])
  const double scipy[] = {0.000706615962115084, 0.0151477755832659, 2.81765825329874,
                          74.2722768361317,     676.560162387327,   1214.96259819724};
  const Tresultgrid& interp = *w->TMSFMXGrid2;
  ASSERT_EQ(interp.rowcount(), 7);
  ASSERT_EQ(interp.colcount(), 3);
  EXPECT_EQ(interp.cell(0, 0), "x");
  EXPECT_EQ(interp.cell(1, 0), "ys");
  EXPECT_EQ(interp.cell(2, 0), "Difference");
  // The tolerance is relative because the values run from about 0.0007 to 1215. A fixed tolerance
  // suited to the largest would accept nearly anything for the smallest.
  for (int r = 1; r <= 6; ++r)
    EXPECT_NEAR(value(interp.cell(1, r)), scipy[r - 1], 1e-10 * scipy[r - 1]) << r;
  // Each difference is the next row's ys minus this one's, here 0.0151478 - 0.0007066 = 0.0144412.
  // The last row has no successor, so its cell is blank.
  EXPECT_NEAR(value(interp.cell(2, 1)), 0.0144411596211508, 1e-10 * 0.0144411596211508);
  EXPECT_EQ(interp.cell(2, 6), "");
}

TEST(deboor, smoothingandweightedline) {
  {
    // scipy 1.10: make_smoothing_spline(height, weight, w = 1, lam = 209.958), misfit 15.024.
    splinebench bench;
    TdeboorForm* w = bench.open(women());
    ASSERT_TRUE(w);
    const Tresultgrid& given = *w->TMSFMXGrid1;
    double chi2 = 0;
    for (int r = 1; r <= 15; ++r)
      chi2 += value(given.cell(6, r));
    // The factor is still the initial 1, at which chi^2 summed over the points comes to about
    // their number, 15. The first check allows 1% around that rule, the second pins the misfit of
    // the scipy reference.
    EXPECT_NEAR(chi2, 15, 0.15);
    EXPECT_NEAR(chi2, 15.024, 0.001);
    EXPECT_EQ(given.cell(3, 1), "113.31");
    EXPECT_EQ(given.cell(3, 8), "136.2");
    EXPECT_EQ(given.cell(3, 15), "161.66");
    // The grid shows only five significant digits, so the fitted value itself is compared here for
    // a closer check.
    EXPECT_NEAR(w->expy[8], 136.20095081, 1e-6 * 136.2);
  }
  // R 4.2: fitted(lm(y ~ x, weights = 1/s^2)) and pchisq(chi2, 1, lower.tail = FALSE).
  splinebench bench;
  TdeboorForm* w = bench.open(columnsheet({{"x", numbers({1, 2, 3, 4, 5, 6, 7, 8})},
                                           {"y", numbers({2.1, 3.9, 6.2, 7.8, 10.1, 12.2, 13.8, 16.1})},
                                           {"s", numbers({0.5, 1, 0.5, 2, 1, 0.5, 1, 2})}}));
  ASSERT_TRUE(w);
  // A factor this large flattens the spline into the weighted straight line, which is why lm can
  // serve as reference. In row 1 the residual is 0.0155 with s(y) 0.5, so chi^2 is about 0.031^2 =
  // 0.00096 and its probability about 0.975.
  bench.smooth("100");
  const Tresultgrid& given = *w->TMSFMXGrid1;
  EXPECT_EQ(given.cell(3, 1), "2.1155");
  EXPECT_EQ(given.cell(3, 8), "16.113");
  EXPECT_EQ(given.cell(7, 1), "0.97522");
  EXPECT_EQ(given.cell(7, 8), "0.99486");
  // An unparsable factor keeps the last one without a word.
  bench.smooth("abc");
  EXPECT_EQ(w->smoothfactor, 100);
  EXPECT_EQ(given.cell(3, 1), "2.1155");
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(deboor, tiedxmergedandthreepointsoptimise) {
  splinebench bench;
  TdeboorForm* w = bench.open(columnsheet({{"x", numbers({1, 2, 2, 2, 3, 4})},
                                           {"y", numbers({1, 2, 3, 5, 4, 6})},
                                           {"s", numbers({1, 1, 1, 2, 1, 1})}}));
  ASSERT_TRUE(w);
  bench.smooth("0");
  // The fit sees the four distinct x values 1, 2, 3 and 4, while the grid below still lists all
  // six given points under its heading row.
  EXPECT_EQ(w->npointsred, 4);
  const Tresultgrid& given = *w->TMSFMXGrid1;
  ASSERT_EQ(given.rowcount(), 7);
  // The merged point (2 + 3 + 5/4)/2.25, the rows in selection order with their own s(y).
  for (int r = 2; r <= 4; ++r)
    EXPECT_EQ(given.cell(3, r), "2.7778") << r;
  EXPECT_EQ(given.cell(4, 2), "1");
  EXPECT_EQ(given.cell(4, 3), "1");
  EXPECT_EQ(given.cell(4, 4), "2");
  EXPECT_EQ(given.cell(2, 4), "5");

  // The tie at x = 2 leaves three distinct points, which is still enough for the search to be
  // offered. It settles on 0, the interpolating curve.
  splinebench three;
  TdeboorForm* t = three.open(
      columnsheet({{"x", numbers({1, 2, 2, 3})}, {"y", numbers({1, 2, 4, 3})}, {"s", numbers({1, 1, 1, 1})}}));
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->crossvalButton->isEnabled());
  EXPECT_TRUE(three.click("crossvalButton"));
  ASSERT_TRUE(three.waitidle());
  EXPECT_EQ(t->smoothEdit->text(), "0");
  EXPECT_EQ(t->smoothfactor, 0);
}

// Covers missing columns, unequal lengths, too few distinct x values and zero standard errors.
// Equal y values in a table without an s(y) column end in the same message as an explicit 0 in
// that column.
TEST(deboor, refusedinput) {
  struct {
    const char* what;
    std::vector<std::pair<QString, QStringList>> columns;
    const char* message;
  } cases[] = {
      {"one column", {{"x", numbers({1, 2, 3})}}, "At least two columns must be selected"},
      {"short third column",
       {{"x", numbers({1, 2, 3})}, {"y", numbers({1, 2, 3})}, {"s", numbers({1, 1})}},
       "Unequal numbers of points"},
      {"five columns",
       {{"x", numbers({1, 2, 3})},
        {"y", numbers({1, 2, 3})},
        {"s", numbers({1, 1, 1})},
        {"at", numbers({1.5})},
        {"lo", numbers({0, 1, 2})}},
       "Need additional column with x upper boundaries"},
      {"one x value", {{"x", numbers({2, 2})}, {"y", numbers({1, 2})}}, "At least two different x values are needed"},
      {"all y equal", {{"x", numbers({1, 2, 3})}, {"y", numbers({4, 4, 4})}}, "Standard errors of y must be greater than 0"},
      {"a zero s(y)",
       {{"x", numbers({1, 2, 3})}, {"y", numbers({1, 2, 3})}, {"s", numbers({1, 0, 1})}},
       "Standard errors of y must be greater than 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    splinebench bench;
    TdeboorForm* w = bench.open(columnsheet(c.columns));
    ASSERT_TRUE(w);
    // Comparing the whole list also proves that a refused table gives exactly one message, with no
    // second error from a later stage.
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{QString("Error: ") + c.message});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->columns);
  }
}

TEST(deboor, curvetablesanderrorbars) {
  QStringList x, y;
  for (int i = 1; i <= 120; ++i) {
    x << QString::number(i);
    y << QString::number(std::sin(i / 10.0) + 0.01 * (i % 7), 'g', 17);
  }
  splinebench bench;
  TdeboorForm* w = bench.open(columnsheet({{"x", x}, {"y", y}}));
  ASSERT_TRUE(w);
  const auto curve = objects(w, otype::Polyline, red);
  ASSERT_EQ(curve.size(), 1u);
  EXPECT_EQ(curve[0]->pointlistx.size(), 5001u);
  const QStringList heads = {"x", "y", "ys", "s(y)", "y-ys", "chi^2", "prob", "s(y)@p=.5"};
  for (int c = 1; c <= 8; ++c)
    EXPECT_EQ(w->TMSFMXGrid1->cell(c, 0), heads[c - 1]);
  // Eight headed columns plus column 0, which holds the row names.
  EXPECT_EQ(w->TMSFMXGrid1->colcount(), 9);
  EXPECT_FALSE(w->errorbarCheck->isChecked());
  EXPECT_FALSE(w->errorbarCheck->isEnabled());
  EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 0);

  // Error bars: y +- 2 s(y), x between the bounds or x +- 2 sd where the upper bound is 0.
  splinebench bars;
  TdeboorForm* b = bars.open(columnsheet({{"x", numbers({1, 2, 3})},
                                          {"y", numbers({1, 3, 2})},
                                          {"s", numbers({0.5, 1, 0.25})},
                                          {"at", numbers({2.5})},
                                          {"lo", numbers({0.5, 0.1, 2.5})},
                                          {"hi", numbers({1.5, 0, 3.25})}}));
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->errorbarCheck->isEnabled());
  bars.setoption("errorbarCheck", "true");
  using bar = std::array<double, 5>;  // vertical, x1, y1, x2, y2
  std::vector<bar> seen;
  for (const auto& o : b->PaintBox1->graph()->grobjects)
    if (o->otyp == otype::Vertbarline || o->otyp == otype::Horibarline)
      seen.push_back({double(o->otyp == otype::Vertbarline), o->x1, o->y1, o->x2, o->y2});
  // Bars are compared by position: points in sheet order, the y bar before the x bar. Point 2 has
  // y = 3 and s(y) = 1, giving 1 to 5; its upper bound is 0, so 0.1 counts as an sd and x runs
  // from 1.8 to 2.2.
  const std::vector<bar> expected = {{1, 1, 0, 1, 2},       {0, 0.5, 1, 1.5, 1}, {1, 2, 1, 2, 5},
                                     {0, 1.8, 3, 2.2, 3},   {1, 3, 1.5, 3, 2.5}, {0, 2.5, 2, 3.25, 2}};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k)
    for (int j = 0; j < 5; ++j)
      EXPECT_NEAR(seen[k][j], expected[k][j], 1e-12) << k << " " << j;
  // Flipped, the y bars lie along the x axis.
  bars.setoption("flipCheck", "true");
  int horizontal = 0;
  for (const auto& o : b->PaintBox1->graph()->grobjects)
    if (o->otyp == otype::Horibarline) ++horizontal;
  EXPECT_EQ(horizontal, 3);
}

// The y values climb to 7 at x = 4 and fall back to 1, so any monotone curve misses some point by
// at least 3, or 300 times s(y). The search must then leave the factor and its edit box as they
// were.
TEST(deboor, monotonesearchthatfindsnothing) {
  splinebench bench;
  TdeboorForm* w = bench.open(columnsheet({{"x", numbers({1, 2, 3, 4, 5, 6, 7})},
                                           {"y", numbers({1, 3, 5, 7, 5, 3, 1})},
                                           {"s", QStringList(7, "0.01")}}));
  ASSERT_TRUE(w);
  bench.setoption("monotoneCheck", "true");
  EXPECT_TRUE(bench.click("crossvalButton"));
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Information: No smoothing factor could be chosen"});
  EXPECT_EQ(w->smoothEdit->text(), "1");
  EXPECT_EQ(w->smoothfactor, 1);
  bench.messages().messages.clear();
  bench.setoption("monotoneCheck", "false");
  EXPECT_TRUE(bench.click("crossvalButton"));
  ASSERT_TRUE(bench.waitidle());
  EXPECT_TRUE(bench.messages().messages.empty());
  const double f = value(w->smoothEdit->text());
  EXPECT_EQ(f, w->smoothfactor);
  EXPECT_GE(f, 0);
  EXPECT_LE(f, 10);
  // The search tries factors in steps of 0.025, so the quotient must be a whole number: 1.25 would
  // give 50. The tolerance absorbs the rounding of the division.
  EXPECT_NEAR(f / 0.025, std::round(f / 0.025), 1e-9);
}

TEST(deboor, bootstraplimits) {
  {
    // Tied x in the data: each replicate merges them before its fit, so the run ends.
    splinebench tied;
    TdeboorForm* t = tied.open(
        columnsheet({{"x", numbers({1, 2, 2, 3, 4, 5})}, {"y", numbers({1, 2, 2.5, 2, 4, 5})}}));
    ASSERT_TRUE(t);
    EXPECT_TRUE(tied.click("bootstrapButton"));
    EXPECT_TRUE(tied.messages().messages.empty());
    ASSERT_TRUE(t->haveboot);
    for (int g = 1; g <= 50; ++g)
      EXPECT_TRUE(std::isfinite(t->limits.conflo[g]) && std::isfinite(t->limits.confhi[g])) << g;
  }
  splinebench bench;
  TdeboorForm* w = bench.open(pressure());
  ASSERT_TRUE(w);
  // Unlike the compute button, which keeps the last factor silently, bootstrapping reports an
  // unreadable factor and leaves no limits to show.
  bench.setoption("smoothEdit", "abc");
  EXPECT_TRUE(bench.click("bootstrapButton"));
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Bootstrapping failed"});
  EXPECT_FALSE(w->confCheck->isEnabled());
  EXPECT_FALSE(w->haveboot);
  bench.messages().messages.clear();

  bench.setoption("smoothEdit", "1");
  bool sawbusy = false, closerefused = false;
  // Looks at the window from inside the run. The busy state is read before close is tried, and
  // once it has been seen later signals return early, so closerefused keeps the answer from that
  // moment.
  QObject::connect(w->TMSFMXProgressBar1, &QProgressBar::valueChanged, w, [&](int percent) {
    if (percent == 0 || sawbusy) return;
    sawbusy = w->processing && !w->bottomPanel->closeButton->isEnabled() && !w->bootstrapButton->isEnabled() &&
              w->TMSFMXProgressBar1->isVisible();
    closerefused = !w->close();
  });
  secondrandomseed(83);
  EXPECT_TRUE(bench.click("bootstrapButton"));
  EXPECT_TRUE(sawbusy);
  EXPECT_TRUE(closerefused);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->bootstrapButton->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(w->confCheck->isEnabled());
  const Tresultgrid& interp = *w->TMSFMXGrid2;
  // The limits add two columns after ys and two after Difference, which moves Difference from
  // column 2 to column 4.
  ASSERT_EQ(interp.colcount(), 7);
  const QStringList heads = {"x", "ys", "Lower 95% point", "Upper 95% point", "Difference", "Diff lower 95%",
                             "Diff upper 95%"};
  for (int c = 0; c < 7; ++c)
    EXPECT_EQ(interp.cell(c, 0), heads[c]);
  for (int r = 1; r <= 6; ++r) {
    EXPECT_LE(value(interp.cell(2, r)), value(interp.cell(3, r))) << r;
    // The last row has no difference and so no limits for one; reading those blank cells as
    // numbers would fail.
    if (r < 6) EXPECT_LE(value(interp.cell(5, r)), value(interp.cell(6, r))) << r;
  }
  EXPECT_EQ(interp.cell(4, 6), "");
  EXPECT_TRUE(objects(w, otype::Polygon, red).empty());
  bench.setoption("confCheck", "true");
  const auto band = objects(w, otype::Polygon, red);
  ASSERT_EQ(band.size(), 1u);
  // The outline has 100 vertices, matching 50 lower and 50 upper limits along the curve.
  EXPECT_EQ(band[0]->pointlistx.size(), 100u);
  const Tsplinelimits first = w->limits;

  // Every run so far drew an even number of normal deviates, so none is cached.
  secondrandomseed(83);
  EXPECT_TRUE(bench.click("bootstrapButton"));
  // With the same seed, data and factor the limits must repeat exactly, so no tolerance is given.
  for (int j = 1; j <= 6; ++j) {
    EXPECT_EQ(w->limits.interplo[j], first.interplo[j]);
    EXPECT_EQ(w->limits.interphi[j], first.interphi[j]);
  }
  EXPECT_TRUE(w->close());
}

}  // namespace test_deboor
