#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numlib/abundancemodels.h"
#include "numlib/numlibmessage.h"
#include "onebased.h"

using namespace lumo;

namespace test_abundancemodels {

// Collects what the library reports while it lives.
struct messages {
  std::vector<std::string> texts;
  messages() {
    setmessagehook([this](messagekind, const std::string& t) { texts.push_back(t); });
  }
  ~messages() { setmessagehook(nullptr); }
};

// scipy: special.exp1(x)
TEST(abundancemodels, expintagainstexp1) {
  messages m;
  struct row {
    double x, e1;
  };
  for (const row& r :
       {row{0.5, 0.5597735947761608}, row{1, 0.21938393439552062}, row{1.0001, 0.21934715012989106},
        row{5, 0.0011482955912753257}, row{20, 9.835525290649882e-11}})
    EXPECT_NEAR(expint(r.x), r.e1, 1e-6 * r.e1) << r.x;
  EXPECT_EQ(expint(0), 0);
  EXPECT_EQ(expint(-3), 0);
  EXPECT_TRUE(m.texts.empty());
}

TEST(abundancemodels, brokenstickusesintegerparts) {
  TarrayD E;
  // vegan: fitted(rad.null(c(10, 5, 3, 2)))
  brokenstickexpected(onebased({10, 5, 3, 2}), 4, E);
  const double expected[] = {10.416666666666666, 5.416666666666667, 2.9166666666666665, 1.25};
  for (int r = 1; r <= 4; ++r)
    EXPECT_NEAR(E[r], expected[r - 1], 1e-12) << r;
  // The fractions are dropped before the sum: N = 10 + 5 + 3 + 2 again.
  brokenstickexpected(onebased({10.9, 5.5, 3.2, 2.99}), 4, E);
  EXPECT_NEAR(E[4], 1.25, 1e-12);
  brokenstickexpected(onebased({0.9, 0.5}), 2, E);
  EXPECT_EQ(E[1], 0);
  EXPECT_EQ(E[2], 0);
}

TEST(abundancemodels, logseriesxsearch) {
  // Singletons: N/S = 1 is below every ratio of the table, and the test holds at the start.
  EXPECT_EQ(logseriesx(4, 4), 0.5);
  EXPECT_EQ(logseriesalpha(4, 0.5), 4);
  // More than 4000 taxa keep the start: N/S = 30 lies between the ratios of x = 0.993 and 0.994.
  EXPECT_EQ(logseriesx(4001 * 30.0, 4001), 0.993);
  // Above the last ratio of the table the steps run toward 1 and stop short of it.
  const double x = logseriesx(1e6, 10);
  EXPECT_LT(x, 1);
  EXPECT_GT(x, 0.999998);
  EXPECT_GT(logseriesalpha(1e6, x), 0);
  // The x that solves S/N = (1 - x)/x (-ln(1 - x)) for N = 251, S = 10 lies within one step (1e-6)
  // above the result; fisher.alpha(x) of vegan gives 2.083473 for that sample.
  const double xs = logseriesx(251, 10);
  EXPECT_NEAR(logseriesalpha(251, xs), 2.083473, 3e-4);
}

TEST(abundancemodels, logseriesexpectedsumsto_N) {
  const double N = 251;
  const double x = logseriesx(N, 10), alpha = logseriesalpha(N, x);
  TarrayD E;
  ASSERT_EQ(logseriesexpected(N, 10, alpha, E), Tlogseriesfit::ok);
  double sum = 0;
  for (int r = 1; r <= 10; ++r) {
    sum += E[r];
    if (r > 1) {
      EXPECT_LE(E[r], E[r - 1]) << r;
    }
  }
  EXPECT_NEAR(sum, N, 1e-9);
  // With N below r + 1 every search starts at 0 and stops at once at -0.1: nothing to scale.
  EXPECT_EQ(logseriesexpected(1, 2, 1, E), Tlogseriesfit::noexpected);
  EXPECT_DOUBLE_EQ(E[1], -0.1);
  EXPECT_DOUBLE_EQ(E[2], -0.1);
}

// scipy: Cohen's relation gamma(xi) = (1 + xi Z - Z^2)/(Z - xi)^2, Z = norm.pdf(xi)/norm.sf(xi),
// solved for xi by optimize.brentq, theta = Z/(Z - xi); the published four-digit values agree.
TEST(abundancemodels, thetatable) {
  EXPECT_EQ(THETA(0.0499), 0);
  EXPECT_EQ(THETA(0.04), 0);
  EXPECT_EQ(THETA(0.859), 0);
  EXPECT_EQ(THETA(0.95), 0);
  struct row {
    double gamma, theta;
  };
  for (const row& r : {row{0.1, 0.0009016}, row{0.2, 0.02236}, row{0.3, 0.09815}, row{0.5, 0.5989},
                       row{0.6, 1.228}, row{0.7, 2.477}, row{0.8, 5.3291}, row{0.858, 9.0938}})
    EXPECT_NEAR(THETA(r.gamma), r.theta, 1e-3 * r.theta) << r.gamma;
  // Between the grid points the table is interpolated linearly.
  EXPECT_NEAR(THETA(0.5005), 0.5 * (THETA(0.5) + THETA(0.501)), 1e-4);
}

TEST(abundancemodels, probisnormalcdf) {
  // R: pnorm(1.96), pnorm(-0.5)
  EXPECT_NEAR(PROB(1.96), 0.9750021048517795, 1e-7);
  EXPECT_NEAR(PROB(-0.5), 0.3085375387259869, 1e-7);
  EXPECT_NEAR(PROB(0), 0.5, 1e-7);
}

TEST(abundancemodels, octaves) {
  struct row {
    double w;
    int octave;
  };
  for (const row& r : {row{0.7, 0}, row{0.999, 0}, row{1, 1}, row{1.99, 1}, row{2, 2}, row{3, 2}, row{4, 3},
                       row{7, 3}, row{8, 4}, row{16384, 15}, row{32767, 15}, row{32768, 0}, row{40000, 0}})
    EXPECT_EQ(abundanceoctave(r.w), r.octave) << r.w;
}

TEST(abundancemodels, lognormaloctavecounts) {
  const Tlognormalfit fit = lognormalfit(onebased({8, 7, 4, 3, 2, 1, 0.7, 40000}), 8);
  const double C[] = {1, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int l = 1; l <= 17; ++l)
    EXPECT_EQ(fit.C[l], C[l - 1]) << l;
  EXPECT_EQ(fit.t, 6);
  EXPECT_TRUE(fit.fitted);
  // A lone taxon in the octaves, and taxa all of one abundance, leave nothing to fit.
  EXPECT_FALSE(lognormalfit(onebased({5, 0.5, 50000}), 3).fitted);
  const Tlognormalfit flat = lognormalfit(onebased({6, 6, 6}), 3);
  EXPECT_FALSE(flat.fitted);
  EXPECT_EQ(flat.C[3], 3);
}

}  // namespace test_abundancemodels
