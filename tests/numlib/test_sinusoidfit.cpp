#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>

#include "numlib/sinusoidfit.h"
#include "support/testdata.h"

using namespace lumo;

namespace test_sinusoidfit {

constexpr double twopi = 2 * std::numbers::pi;

// R's ldeaths (72 months) against x = 1..72.
struct ldeaths {
  TarrayD x, y;
  int n = 0;
  ldeaths() {
    std::ifstream f(std::string(LUMO_TEST_DATA) + "/ldeaths.txt");
    std::string line;
    std::getline(f, line);  // the name
    x = TarrayD(73);
    y = TarrayD(73);
    while (std::getline(f, line) && !line.empty()) {
      ++n;
      x[n] = n;
      y[n] = std::stod(line);
    }
  }
};

// The pairs with x mapped to the fit's abscissa.
TarrayD mapped(const TarrayD& x, int n, double minx, double maxx) {
  TarrayD t(n + 1);
  for (int i = 1; i <= n; ++i)
    t[i] = sinusoidabscissa(x[i], minx, maxx);
  return t;
}

Tperiods periods(std::initializer_list<double> list) {
  Tperiods p{};
  int k = 0;
  for (double v : list)
    p[++k] = v;
  return p;
}

// R 4.2: th = 2*pi*(x - 1)/P; lm(y ~ cos(th) + sin(th)) for P = 12, lm(y ~ cos(a/12) + cos(a/4)) with
// a = 2*pi*(x - 1); R² = 1 - RSS/S with S about the fitted offset; F from the same S and
// pf(F, 2, 69, lower.tail = FALSE).
TEST(sinusoidfit, ldeathsatfixedperiodsagreeswithlm) {
  ldeaths d;
  ASSERT_EQ(d.n, 72);
  const TarrayD t = mapped(d.x, d.n, 1, 72);
  {
    Tsinusoidfitter fitter(t, d.y, d.n, 1, 72, Tsinusoidphase::free);
    fitter.setmodel(periods({12}), 1, 0);
    ASSERT_EQ(fitter.terms(), 3);
    TarrayD a(4);
    Tsinusoidstats s;
    ASSERT_TRUE(fitter.fit(0, a, s));
    EXPECT_NEAR(a[1], 2056.625, 1e-8);
    EXPECT_NEAR(a[2], 692.7083648, 1e-6);
    EXPECT_NEAR(a[3], 332.2811283, 1e-6);
    EXPECT_NEAR(s.chisq, 5156532.307, 1e-3);
    EXPECT_NEAR(s.r2, 0.8047192274, 1e-9);
    EXPECT_NEAR(s.F, 142.1687, 1e-4);
    EXPECT_NEAR(sinusoidfprob(s.F, 2, 69), 3.370949275e-25, 1e-33);
    // The fitted curve at x = 4, a quarter period on: the offset plus the sine term.
    EXPECT_NEAR(sinusoidvalue(Tsinusoidphase::free, 4, 1, 72, periods({12}), 1, a), 2056.625 + 332.2811283,
                1e-6);
  }
  Tsinusoidfitter cosines(t, d.y, d.n, 1, 72, Tsinusoidphase::cosines);
  cosines.setmodel(periods({12, 4}), 2, 0);
  TarrayD a(4);
  Tsinusoidstats s;
  ASSERT_TRUE(cosines.fit(0, a, s));
  EXPECT_NEAR(a[1], 2056.625, 1e-8);
  EXPECT_NEAR(a[2], 692.708364814, 1e-6);
  EXPECT_NEAR(a[3], -1.0, 1e-8);
  EXPECT_NEAR(s.chisq, 9131283.242, 1e-3);
  EXPECT_NEAR(s.r2, 0.6541931787, 1e-9);
}

// Two partials of one period make two equal pairs of columns: the small singular values are
// dropped and the minimum-norm solution shares each term equally, with the one-partial residuals.
TEST(sinusoidfit, repeatedperiodsplitsthecoefficients) {
  ldeaths d;
  const TarrayD t = mapped(d.x, d.n, 1, 72);
  Tsinusoidfitter fitter(t, d.y, d.n, 1, 72, Tsinusoidphase::free);
  fitter.setmodel(periods({12, 12}), 2, 0);
  TarrayD a(6);
  Tsinusoidstats s;
  ASSERT_TRUE(fitter.fit(0, a, s));
  EXPECT_NEAR(a[1], 2056.625, 1e-6);
  for (int k : {2, 4})
    EXPECT_NEAR(a[k], 692.7083648 / 2, 1e-6);
  for (int k : {3, 5})
    EXPECT_NEAR(a[k], 332.2811283 / 2, 1e-6);
  EXPECT_NEAR(s.chisq, 5156532.307, 1e-3);
}

// numpy 1.24: lstsq(rcond = 1e-5) over the coarse grid R/((n/2 - 0.5) j/1000 + 1), j = 0..999, and
// 1000 fine steps across the bracket of the best, the second partial searched with the first at
// the period found for it.
TEST(sinusoidfit, searchfindsthesameperiodsasagridofleastsquares) {
  ldeaths d;
  const TarrayD t = mapped(d.x, d.n, 1, 72);
  Tsinusoidfitter fitter(t, d.y, d.n, 1, 72, Tsinusoidphase::free);
  int next = 0;
  bool failed = false;
  Tperiods pers = periods({71, 35.5});
  pers[1] = sinusoidsearch(fitter, pers, 1, 1, d.n, 1, 72, [&](int fit) { EXPECT_EQ(fit, next++); }, failed);
  EXPECT_NEAR(pers[1], 12.087111684297199, 1e-9);
  EXPECT_EQ(next, searchfits);  // each fit of both scans numbered in turn
  pers[2] = sinusoidsearch(fitter, pers, 2, 2, d.n, 1, 72, {}, failed);
  EXPECT_NEAR(pers[2], 6.012711301347232, 1e-9);
  EXPECT_FALSE(failed);
  fitter.setmodel(pers, 2, 0);
  TarrayD a(6);
  Tsinusoidstats s;
  ASSERT_TRUE(fitter.fit(0, a, s));
  EXPECT_NEAR(s.r2, 0.8463083844690364, 1e-9);
  EXPECT_NEAR(s.chisq, 4058559.308936449, 1e-3);
}

// One exact sinusoid of period 4 on 60 points over [0, 20]: numpy's grid search above finds
// 4.000003383855793 with RSS 1.7065e-8.
TEST(sinusoidfit, exactsinusoidisfoundwithinonefinestep) {
  const int n = 60;
  TarrayD x(n + 1), y(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = 20.0 * (i - 1) / 59;
    y[i] = 2 + 3 * std::cos(twopi * x[i] / 4) - std::sin(twopi * x[i] / 4);
  }
  const TarrayD t = mapped(x, n, 0, 20);
  Tsinusoidfitter fitter(t, y, n, 0, 20, Tsinusoidphase::free);
  bool failed = false;
  Tperiods pers = periods({20});
  const double P = sinusoidsearch(fitter, pers, 1, 1, n, 0, 20, {}, failed);
  EXPECT_NEAR(P, 4.000003383855793, 1e-10);
  pers[1] = P;
  fitter.setmodel(pers, 1, 0);
  TarrayD a(4);
  Tsinusoidstats s;
  ASSERT_TRUE(fitter.fit(0, a, s));
  EXPECT_NEAR(s.chisq, 1.7064638392e-8, 1e-11);
  EXPECT_GT(s.r2, 0.9999999);
  EXPECT_NEAR(a[1], 2, 1e-4);
}

// From 2001 points on the step before the first has a divisor of 0: the bracket of a best first
// step ends at the whole range, and every fine period is a true one. One cycle over the range:
// numpy's grid search gives 2000 with that bracket.
TEST(sinusoidfit, longseriesbracketsthefirststepbytherange) {
  const int n = 2001;
  TarrayD x(n + 1), y(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = i - 1;
    y[i] = std::cos(twopi * x[i] / 2000) + 0.5;
  }
  const TarrayD t = mapped(x, n, 0, 2000);
  Tsinusoidfitter fitter(t, y, n, 0, 2000, Tsinusoidphase::cosines);
  bool failed = false;
  EXPECT_EQ(sinusoidsearch(fitter, periods({2000}), 1, 1, n, 0, 2000, {}, failed), 2000.0);
  EXPECT_FALSE(failed);
}

// A design of NaN does not decompose: the fit says so and leaves its outputs, the search passes
// every such fit over and keeps the period it started from.
TEST(sinusoidfit, failingdecompositionisreported) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TarrayD t(6), y(6);
  for (int i = 1; i <= 5; ++i) {
    t[i] = nan;
    y[i] = i;
  }
  Tsinusoidfitter fitter(t, y, 5, 0, 4, Tsinusoidphase::free);
  fitter.setmodel(periods({4}), 1, 0);
  TarrayD a(4, 7.0);
  Tsinusoidstats s;
  s.chisq = 3;
  EXPECT_FALSE(fitter.fit(0, a, s));
  EXPECT_EQ(a[2], 7.0);
  EXPECT_EQ(s.chisq, 3);
  bool failed = false;
  EXPECT_EQ(sinusoidsearch(fitter, periods({2.5}), 1, 1, 5, 0, 4, {}, failed), 2.5);
  EXPECT_TRUE(failed);
}

}  // namespace test_sinusoidfit
