#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>
#include <numbers>

#include "analyses/curvefit/mixtureUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_mixture {

constexpr Talphacolor red = 0xFFFF0000;

// The fit runs as a background task.
struct mixturebench : taskbench<TmixtureForm> {
  mixturebench() : taskbench("Model/Mixture analysis") {}
};

QStringList values(std::initializer_list<double> list) {
  QStringList cells;
  for (double v : list)
    cells << QString::number(v);
  return cells;
}

double number(const QString& text) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(text.toStdString(), decimalseparator(), v)) << text.toStdString();
  return v;
}

QStringList row(const Tresultgrid& g, int r) {
  QStringList cells;
  for (int c = 0; c < g.colcount(); ++c)
    cells << g.cell(c, r);
  return cells;
}

std::vector<const grobject*> curves(grcontextP grc) {
  std::vector<const grobject*> list;
  for (const auto& o : grc->grobjects)
    if (o->otyp == otype::Polyline && o->Color == red) list.push_back(o.get());
  return list;
}

// The group of the two whose mean is nearer m.
int groupnear(const Tresultgrid& g, double m) {
  return std::fabs(number(g.cell(1, 1)) - m) < std::fabs(number(g.cell(1, 2)) - m) ? 1 : 2;
}

// One normal group ends at the mean and the divisor-n spread; the log likelihood has no constants:
// -n ln sigma - n/2 and the Akaike value 4 - 2 logL + 12/7 (hand calculation on 1..10).
TEST(mixture, onenormalgroup) {
  mixturebench bench;
  bench.sheet(columnsheet({{"x", values({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}}));
  bench.run();
  TmixtureForm* w = qobject_cast<TmixtureForm*>(bench.commandwindow());
  ASSERT_TRUE(w);
  bench.setoption("groupSpin", "1");
  EXPECT_TRUE(bench.messages().texts().empty());
  EXPECT_TRUE(w->isVisible());
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 2);
  EXPECT_EQ(row(g, 0), QStringList({"Prob", "Mean", "Stdev"}));
  EXPECT_EQ(row(g, 1), QStringList({"1", "5.5", "2.8723"}));
  EXPECT_EQ(w->lhoodLabel->text(), "-15.55");
  EXPECT_EQ(w->akaLabel->text(), "36.82");
}

// R's faithful$eruptions, two normal groups. EM in R to convergence: weights 0.3484046, 0.6515954,
// means 2.018608, 4.273343, standard deviations 0.2356218, 0.4370631, log likelihood -276.36, or
// -26.40876 without the constant -(n/2) ln 2 pi; AICc 10 + 2 * 26.40876 + 60/266 = 63.04308.
TEST(mixture, faithfuleruptions) {
  mixturebench bench;
  bench.sheet(filesheet("faithful.txt", "\t-\t-"));
  secondrandomseed(12345);
  TmixtureForm* w = bench.run("A1:A272");
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().texts().empty());
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 3);
  const int lo = groupnear(g, 2), hi = 3 - lo;
  ASSERT_NE(lo, hi);
  EXPECT_NEAR(number(g.cell(0, lo)), 0.3484046, 2e-4);
  EXPECT_NEAR(number(g.cell(0, hi)), 0.6515954, 2e-4);
  EXPECT_NEAR(number(g.cell(1, lo)), 2.018608, 2e-4);
  EXPECT_NEAR(number(g.cell(1, hi)), 4.273343, 2e-4);
  EXPECT_NEAR(number(g.cell(2, lo)), 0.2356218, 2e-4);
  EXPECT_NEAR(number(g.cell(2, hi)), 0.4370631, 2e-4);
  EXPECT_EQ(w->lhoodLabel->text(), "-26.41");
  EXPECT_EQ(w->akaLabel->text(), "63.04");

  // The assignments in row order: the first eruption, 3.6 minutes, belongs to the long group, the
  // second, 1.8, to the short one.
  const Tresultgrid& a = *w->TMSFMXGrid2;
  ASSERT_EQ(a.rowcount(), 273);
  ASSERT_EQ(a.colcount(), 4);
  EXPECT_EQ(row(a, 0), QStringList({"", "Group 1", "Group 2", "Max group"}));
  for (int r : {1, 2, 100, 272})
    EXPECT_EQ(a.cell(0, r), QString::number(r));
  EXPECT_EQ(a.cell(3, 1), QString::number(hi));
  EXPECT_EQ(a.cell(3, 2), QString::number(lo));
  // R: 0.6515954 * dnorm(3.6, 4.273343, 0.4370631)
  EXPECT_NEAR(number(a.cell(hi, 1)), 0.18153095, 2e-4);
}

// Poisson groups of values with gaps: the term of a value is mu^x e^-mu whatever the value below it.
// Maximum likelihood of the true Poisson mixture (R: EM on dpois, 20000 iterations): weights
// 0.4957004, 0.5042996, means 1.237461, 10.55739, log likelihood -40.0763; without the constant
// sum(lfactorial(x)) = 137.1587 it is 97.08; AICc 6 - 2 * 97.08239 + 24/12 = -186.1648.
TEST(mixture, poissonwithgaps) {
  mixturebench bench;
  bench.sheet(columnsheet({{"n", values({0, 0, 1, 1, 1, 2, 2, 3, 8, 9, 9, 10, 11, 12, 12, 14})}}));
  secondrandomseed(99);
  TmixtureForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("modelCombo", "Poisson");
  EXPECT_TRUE(bench.messages().texts().empty());
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.colcount(), 2);
  EXPECT_EQ(row(g, 0), QStringList({"Prob", "Mean"}));
  const int lo = groupnear(g, 1), hi = 3 - lo;
  EXPECT_NEAR(number(g.cell(0, lo)), 0.4957004, 1e-3);
  EXPECT_NEAR(number(g.cell(0, hi)), 0.5042996, 1e-3);
  EXPECT_NEAR(number(g.cell(1, lo)), 1.237461, 1e-3);
  EXPECT_NEAR(number(g.cell(1, hi)), 10.55739, 1e-3);
  EXPECT_EQ(w->lhoodLabel->text(), "97.08");
  EXPECT_EQ(w->akaLabel->text(), "-186.2");
  // R: 0.4957004 * dpois(0, 1.237461)
  EXPECT_NEAR(number(w->TMSFMXGrid2->cell(lo, 1)), 0.1438, 2e-4);
}

// Eight normal groups over 200 evenly spaced levels of 100 values each creep towards their optimum
// for many thousands of iterations: every start ends at the cap, and the window says so and shows
// the best start's fit.
TEST(mixture, endsattheiterationcap) {
  QStringList cells;
  for (int i = 1; i <= 20000; ++i)
    cells << QString::number(i % 200);
  mixturebench bench;
  bench.sheet(columnsheet({{"x", cells}}));
  secondrandomseed(5);
  TmixtureForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.messages().clear();
  bench.setoption("groupSpin", "8");
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{
                "Warning: Mixture analysis did not converge in 1000 iterations: the best start is shown"});
  EXPECT_TRUE(w->fit.capped);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 9);
  EXPECT_NE(w->lhoodLabel->text(), "-");
}

TEST(mixture, badinput) {
  struct row {
    const char* what;
    std::vector<std::pair<QString, QStringList>> sheet;
    const char* model;
    std::vector<QString> messages;
    bool shown;
  } rows[] = {
      {"two columns",
       {{"a", values({1, 2, 3, 4, 5})}, {"b", values({1, 2, 3, 4, 5})}},
       nullptr,
       {"Error: One column must be selected"},
       false},
      {"four values",
       {{"a", {"1", "2", "", "3", "4"}}},
       nullptr,
       {"Error: More than 4 values must be given"},
       false},
      {"five values", {{"a", {"1", "2", "", "3", "10", "11"}}}, nullptr, {}, true},
      // Refused before the fit, whose failure blamed the model and came before the histogram's own
      // message.
      {"ten equal values",
       {{"a", values({3, 3, 3, 3, 3, 3, 3, 3, 3, 3})}},
       nullptr,
       {"Error: No spread in data"},
       false},
      {"lognormal with a zero",
       {{"a", values({0, 1, 2, 3, 4})}},
       "Lognormal",
       {"Error: Values must be greater than 0 for the Lognormal model"},
       true},
      {"exponential with a negative value",
       {{"a", values({-1, 1, 2, 3, 4})}},
       "Exponential",
       {"Error: Values must not be negative for this model"},
       true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    mixturebench bench;
    bench.sheet(columnsheet(r.sheet));
    secondrandomseed(5);
    TmixtureForm* w = bench.run();
    ASSERT_TRUE(w);
    if (r.model) {
      const QString before = w->lhoodLabel->text();
      bench.messages().clear();
      bench.setoption("modelCombo", r.model);
      // The fit is not run: the earlier result stays.
      EXPECT_EQ(w->lhoodLabel->text(), before);
    }
    EXPECT_EQ(bench.messages().texts(), r.messages);
    EXPECT_EQ(w->isVisible(), r.shown);
    if (QString(r.what) == "ten equal values") {
      // Refused before any fit: no likelihood and no curve (the failed fit showed "-").
      EXPECT_EQ(w->lhoodLabel->text(), "");
      EXPECT_EQ(w->akaLabel->text(), "");
      EXPECT_TRUE(curves(w->PaintBox1->graph()).empty());
    }
  }
}

TEST(mixture, tablesandties) {
  mixturebench bench;
  bench.sheet(columnsheet({{"x", values({1, 2, 2.5, 3, 4, 7, 8, 9.5, 10, 12})}}));
  TmixtureForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("modelCombo", "Exponential");
  EXPECT_EQ(row(*w->TMSFMXGrid1, 0), QStringList({"Prob", "Mean"}));
  bench.setoption("modelCombo", "Lognormal");
  EXPECT_EQ(row(*w->TMSFMXGrid1, 0), QStringList({"Prob", "Mean ln", "Stdev ln"}));
  EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 11);

  // Two groups of equal parameters: every value goes to group 1. A group without spread has
  // densities of 0.
  w->fit.pk = TarrayD({0, 0.5, 0.5});
  w->fit.mk = TarrayD({0, 1.5, 1.5});
  w->fit.sk = TarrayD({0, 0.8, 0.8});
  w->fillgrid();
  for (int r = 1; r <= 10; ++r)
    EXPECT_EQ(w->TMSFMXGrid2->cell(3, r), "1") << r;
  EXPECT_EQ(w->TMSFMXGrid2->cell(1, 4), w->TMSFMXGrid2->cell(2, 4));
  w->fit.sk = TarrayD({0, 0, 0.8});
  w->fillgrid();
  EXPECT_EQ(w->TMSFMXGrid2->cell(1, 4), "0");
  EXPECT_EQ(w->TMSFMXGrid2->cell(3, 4), "2");
}

// The curves: 100 points per group over the value axis from its start L to L + 0.99 (U - L), scaled
// by the area of the counted values; the histogram's range as typed stays until the next run.
TEST(mixture, curvesandrange) {
  mixturebench bench;
  bench.sheet(filesheet("faithful.txt", "\t-\t-"));
  secondrandomseed(2024);
  TmixtureForm* w = bench.run("A1:A272");
  ASSERT_TRUE(w);
  grcontextP grc = w->PaintBox1->graph();
  bench.setoption("binsSpin", "10");
  EXPECT_EQ(w->startEdit->text(), "1.6");
  EXPECT_EQ(w->endEdit->text(), "5.1");
  EXPECT_EQ(grc->ylabeltext, "Frequency");
  EXPECT_EQ(grc->xlabeltext, "");

  const Tresultgrid& g = *w->TMSFMXGrid1;
  // Each curve point is A p phi(t; m, s): A the counted values times the bin width.
  auto area = [&](const grobject* curve, int group, bool flipped) {
    const double p = number(g.cell(0, group)), m = number(g.cell(1, group)), s = number(g.cell(2, group));
    const std::size_t i = 50;
    const double t = flipped ? curve->pointlisty[i] : curve->pointlistx[i];
    const double h = flipped ? curve->pointlistx[i] : curve->pointlisty[i];
    const double z = (t - m) / s;
    return h / (p * std::exp(-z * z / 2) / (s * std::sqrt(2 * std::numbers::pi)));
  };
  auto shown = curves(grc);
  ASSERT_EQ(shown.size(), 2u);
  for (const grobject* c : shown) {
    ASSERT_EQ(c->pointlistx.size(), 100u);
    const double L = c->pointlistx.front(), step = c->pointlistx[1] - L;
    EXPECT_EQ(L, grc->xscalestart);
    EXPECT_NEAR(c->pointlistx.back(), L + 99 * step, 1e-9);
    // U = L + 100 steps lies beyond the largest value, the last point one step short of it.
    EXPECT_GE(L + 100 * step, 5.1);
  }
  // All 272 values in 10 bins over 1.6 .. 5.1.
  EXPECT_NEAR(area(shown[0], 1, false), 272 * 0.35, 0.5);

  // Start 2: the values above 2 - 0.31 count (R: sum(faithful$eruptions > 1.69) = 270).
  bench.setoption("startEdit", "2");
  shown = curves(grc);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NEAR(area(shown[0], 1, false), 270 * 0.31, 0.5);

  // A new group count keeps the typed range.
  bench.setoption("groupSpin", "3");
  EXPECT_EQ(w->startEdit->text(), "2");
  EXPECT_EQ(w->startbin, 2);
  EXPECT_EQ(curves(grc).size(), 3u);
  bench.setoption("groupSpin", "2");

  bench.setoption("flipCheck", "true");
  EXPECT_EQ(grc->xlabeltext, "Frequency");
  EXPECT_EQ(grc->ylabeltext, "");
  shown = curves(grc);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->pointlisty.front(), grc->yscalestart);
  EXPECT_NEAR(area(shown[0], 1, true), 270 * 0.31, 0.5);

  // The next run starts from the values' own range again.
  bench.run("A1:A272");
  EXPECT_EQ(w->startEdit->text(), "1.6");
  EXPECT_EQ(w->startbin, 1.6);

  // A refused run keeps the result on show; the options rest until the next good run.
  const QString lhood = w->lhoodLabel->text();
  bench.run("A1:B272");
  EXPECT_TRUE(w->isVisible());
  bench.messages().clear();
  bench.setoption("groupSpin", "4");
  EXPECT_TRUE(bench.messages().texts().empty());
  EXPECT_EQ(w->lhoodLabel->text(), lhood);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 3);
}

}  // namespace test_mixture
