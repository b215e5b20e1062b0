#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numlib/lumolibUnit.h"

using namespace lumo;

namespace test_bayesfactor {

double bf(double t, double N, double nu) {
  double midinfs = 0;
  return bayesttest(t, N, nu, midinfs);
}

// Expected: a numpy port of the plain rule (the integrand as it stands, the 13 stages summed
// directly, then divided by (1 + t^2/nu)^(-(nu + 1)/2)); and scipy.integrate.quad of the same
// integrand over (0, inf), which the rule, cut at 50000, meets to a few parts in 10^4.
TEST(bayesfactor, thirteenstagesofthemidpointrule) {
  struct row {
    double t, N, nu, stages, quad;
  };
  const row rows[] = {
      {2, 2.5, 8, 1.4070645071564472, 1.406869299458047},
      {0, 2.5, 8, 0.4925348253875512, 0.492380850255122},
      {0, 5, 18, 0.39749740791392124, 0.39736262448060183},
      {5, 50, 198, 11171.274359484365, 11170.225685484142},
      {-3, 10, 38, 8.87290853941033, 8.872032535432657},
      {10, 250, 998, 2.064712545819307e+19, 2.0645250530307805e+19},
  };
  for (const row& r : rows) {
    const double got = bf(r.t, r.N, r.nu);
    EXPECT_NEAR(got, r.stages, 1e-9 * r.stages) << r.t << " " << r.nu;
    EXPECT_NEAR(got, r.quad, 5e-4 * r.quad) << r.t << " " << r.nu;
  }
}

// A tight spread in large samples: both likelihood terms underflow, yet the factor is a number, and
// infinite only because it exceeds the range of a double.
TEST(bayesfactor, neithernanwhenthetermsunderflow) {
  // t of samples 1 + i 1e-9 and 2 + i 1e-9, i = 1..500 (pooled sd 1.4448e-7).
  const double t = -1.0944e8;
  const double got = bf(t, 250, 998);
  EXPECT_FALSE(std::isnan(got));
  EXPECT_EQ(got, std::numeric_limits<double>::infinity());
  // Where the plain terms are still representable the value is theirs (the numpy port above).
  const double large = 3.562390185063037e+171;
  EXPECT_NEAR(bf(35, 250, 998), large, 1e-9 * large);
}

// The rule integrates what it is given: stage by stage it approaches the integral of g^2 e^-g on
// [0, 40] (2 - 1682 e^-40), and stage 1 is one midpoint.
TEST(bayesfactor, midpointrulestages) {
  auto logf = [](double g) { return 2 * std::log(g) - g; };
  double midinfs = 0;
  EXPECT_NEAR(midpnt(0.0, 40.0, 1, logf, midinfs), std::log(40 * 400 * std::exp(-20.0)), 1e-12);
  double previous = std::fabs(std::exp(midinfs) - 2);
  for (int n = 2; n <= 8; ++n) {
    midpnt(0.0, 40.0, n, logf, midinfs);
    const double error = std::fabs(std::exp(midinfs) - (2 - 1682 * std::exp(-40.0)));
    EXPECT_LT(error, previous) << n;
    previous = error;
  }
  EXPECT_LT(previous, 1e-6);
}

}  // namespace test_bayesfactor
