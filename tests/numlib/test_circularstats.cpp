#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numlib/circularstats.h"
#include "numlib/mathfunctions.h"
#include "numlib/numlibmessage.h"

using namespace lumo;

namespace test_circularstats {

TarrayD onebased(const std::vector<double>& v) {
  TarrayD a(static_cast<std::ptrdiff_t>(v.size()) + 1);
  for (std::size_t i = 0; i < v.size(); ++i)
    a[static_cast<std::ptrdiff_t>(i) + 1] = v[i];
  return a;
}

// The polynomial Bessel forms are good to about 1e-7 each (their ratio to 1e-6); the bisection stops
// at a step below 1e-4.
TEST(circularstats, besselratioanditsinverse) {
  // R: besselI(x, 1, TRUE) / besselI(x, 0, TRUE)
  const std::pair<double, double> ratios[] = {
      {0.5, 0.242499612581}, {2, 0.697774657964}, {5.0992, 0.895633832678}, {50, 0.989948967378}};
  for (auto [x, r] : ratios) {
    EXPECT_NEAR(A(x), r, 1e-6) << x;
    EXPECT_NEAR(fx(x, 0.5, 17), 0.5 - r, 1e-6) << x;
  }
  // R: uniroot(function(k) A(k) - r, c(1e-4, 1e4), tol = 1e-12)$root
  EXPECT_NEAR(rtbis(0.0001, 10000, 0.0001, 0.8956334, 6), 5.09918050835, 2e-4);
  EXPECT_NEAR(rtbis(0.0001, 2000, 0.0001, 0.3, 6), 0.629215376106, 2e-4);
  // No root bracketed: a resultant length beyond A(2000), or below A(0.0001).
  EXPECT_EQ(rtbis(0.0001, 2000, 0.0001, 0.99999, 6), 0);
  EXPECT_EQ(rtbis(0.0001, 2000, 0.0001, 0.00001, 6), 0);
}

TEST(circularstats, rayleighandvonmises) {
  // R circular: rayleigh.test of 10, 20, 30, 40, 60, 90 degrees (rho.circular 0.8956334).
  EXPECT_NEAR(rayleigh(0.8956334, 6), 0.002991311, 1e-8);
  // R: th / 1000 * sum(exp(k * cos(th * (0:999) / 1000 - mu))) / (2 * pi * besselI(k, 0))
  EXPECT_NEAR(vonmises_cdf(1.2, 0.7, 2.9373), 0.654125919028, 1e-6);
  EXPECT_NEAR(vonmises_cdf(6.0, 0.7, 2.9373), 0.931045382571, 1e-6);
  EXPECT_NEAR(vonmises_cdf(3, 1, 0), 0.477464829276, 1e-9);
  // A concentration whose exponentials alone would overflow still gives a probability.
  const double p = vonmises_cdf(2 * 3.141592653589793, 1, 10000);
  EXPECT_TRUE(std::isfinite(p));
  EXPECT_NEAR(p, 1, 0.01);
  EXPECT_DOUBLE_EQ(floormod(-30, 360), 330);
  EXPECT_DOUBLE_EQ(floormod(380, 360), 20);
}

// Every printed row expanded to its 36 entries, falling along u; sample sizes ascending.
TEST(circularstats, raotableshape) {
  const std::vector<Traorow>& t = raotable();
  ASSERT_EQ(t.size(), 43u);
  EXPECT_EQ(t.front().n, 4);
  EXPECT_EQ(t.back().n, 1000);
  for (std::size_t r = 0; r < t.size(); ++r) {
    ASSERT_EQ(t[r].p.size(), 36u) << t[r].n;
    if (r > 0) {
      EXPECT_GT(t[r].n, t[r - 1].n);
    }
    for (std::size_t c = 1; c < 36; ++c)
      EXPECT_LE(t[r].p[c], t[r].p[c - 1]) << "n = " << t[r].n << ", column " << c + 1;
    EXPECT_LE(t[r].p[0], 1000);
    EXPECT_GE(t[r].p[35], 0);
  }
  // n = 28 at u = 100 lies between its neighbours down the column (n = 27 and 29) too.
  const auto at = [&](int n, int u) {
    for (const Traorow& row : t)
      if (row.n == n) return row.p[static_cast<std::size_t>((u - 45) / 5)];
    return -1;
  };
  EXPECT_EQ(at(28, 100), 969);
  EXPECT_GE(at(28, 100), at(27, 100));
  EXPECT_LE(at(28, 100), at(29, 100));
}

TEST(circularstats, raospacingandprobability) {
  // Spacings 10, 10, 10, 20, 30, 280 about 60 each: (50 + 50 + 50 + 40 + 30 + 220) / 2.
  EXPECT_DOUBLE_EQ(raospacing(onebased({10, 20, 30, 40, 60, 90}), 6), 220);
  EXPECT_EQ(raospacing(onebased({123}), 1), 0);
  struct lookup {
    double U;
    int n;
    double p;
  } cases[] = {
      {220, 6, 0.005},     // a tabled u takes the column before it
      {217.5, 6, 0.0045},  // halfway between 215 (5) and 220 (4)
      {300, 6, 0.004},     // beyond the table: the last column
      {42.5, 4, 0.9535},   // below 45: 45 and 50 with the same weight
      {102.5, 28, 0.954},  // (969 + 939) / 2
      {220, 2, 0.014},     // two values read the row of 4
      {150, 5000, 0.0},    // from 1000 values on, the row of 1000
      {145, 1000, 0.003},  // u = 140 column of the row of 1000
      {10, 1, 1},
  };
  for (const lookup& c : cases)
    EXPECT_NEAR(raoprobability(c.U, c.n), c.p, 1e-12) << c.U << " " << c.n;
}

TEST(circularstats, watsontableandlevels) {
  for (int r = 0; r < watsonrows; ++r)
    for (int j = 0; j < watsonlevels; ++j) {
      if (j > 0) {
        EXPECT_GT(watsoncritical[r][j], watsoncritical[r][j - 1]);
      }
      if (r > 0) {
        EXPECT_GE(watsoncritical[r][j], watsoncritical[r - 1][j]);
      }
    }
  EXPECT_EQ(watsonkappa[6], 9999);
  struct level {
    double U2, kappa;
    int rank;
  } cases[] = {
      {0.2, 0, 0},           // above the 0.005 value
      {0.085, 0, 1},         // between 0.081 and 0.090
      {0.0305, 0, 7},        // just above the 0.5 value
      {0.030, 0, 8},         // equal is not above
      {0.03908, 2.9373, 8},  // the 0.5 value at kappa 2.9373: 0.043 + 0.46865 x 0.004
      {0.0449, 2.9373, 7},
      {0.1841, 10000, 0},  // beyond 9999 extrapolated: 0.178 + (9996 / 9995) x 0.006 = 0.1840006
      {0.182, 10000, 1},
      {0.16, 3, 1},  // between 0.142 + 0.5 x 0.016 and 0.159 + 0.5 x 0.019
  };
  for (const level& c : cases)
    EXPECT_EQ(watsonrank(c.U2, c.kappa), c.rank) << c.U2 << " " << c.kappa;
}

TEST(circularstats, chisquaregoodnessoffit) {
  std::vector<std::string> messages;
  setmessagehook([&](messagekind, const std::string& text) { messages.push_back(text); });
  double df = -1, chsq = -1, prob = -1;
  // R: chisq.test(c(6, 0, 0, 0)): X-squared 18, p 0.000439849652839
  chsone(onebased({6, 0, 0, 0}), onebased({1.5, 1.5, 1.5, 1.5}), 4, 1, df, chsq, prob);
  EXPECT_EQ(df, 3);
  EXPECT_DOUBLE_EQ(chsq, 18);
  EXPECT_NEAR(prob, 0.000439849652839, 1e-9);
  EXPECT_TRUE(messages.empty());

  df = chsq = prob = -1;
  chsone(onebased({1, 2}), onebased({1.5, 1.5}), 2, 2, df, chsq, prob);
  EXPECT_EQ(messages, std::vector<std::string>{"Error in chi-square - too few bins"});
  EXPECT_EQ(df, -1);
  EXPECT_EQ(prob, -1);
  chsone(onebased({1, 2}), onebased({1.5, 0}), 2, 1, df, chsq, prob);
  EXPECT_EQ(messages.back(), "Error in CHSONE - bad expected number");
  EXPECT_EQ(prob, -1);
  setmessagehook(nullptr);
}

}  // namespace test_circularstats
