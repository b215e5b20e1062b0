/*
 * Checks the numerical routines behind critical values: the F quantile, the incomplete beta
 * function and its inverse, the normal quantile and two polynomial evaluators. Tables of arguments
 * and reference results run through a shared relative comparison, with a trace naming the failing
 * row. Arguments at or beyond the edge of a domain are compared exactly, since there the routines
 * return fixed values instead of reporting an error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graph/grfquantile.h"

using namespace lumo;

namespace test_grfquantile {

// Shared by the F and beta tables, so the third member changes meaning: an upper tail probability
// for fcritical, the point x for betaincomplete, and the lower tail probability for betainverse.
struct quantilecase {
  double a, b, p;
  double expected;
};

void expectrelative(double got, double expected, double tolerance) {
  // A ratio to zero is undefined, so an expected zero must be met exactly. A NaN result fails
  // either way, because it compares false.
  if (expected == 0)
    EXPECT_EQ(got, 0);
  else
    EXPECT_LT(std::fabs(got / expected - 1), tolerance) << "got " << got << ", expected " << expected;
}

// Expected values from R: qf(p, df1, df2, lower.tail = FALSE); the gamma function rests on the
// six-term log-gamma series, hence the 1e-7.
TEST(fcritical, upperquantiles) {
  // With a = 2 the upper tail is (1 + 2F/b)^(-b/2), so rows can be checked by hand: b = 2 and p =
  // 0.05 give 1 / (1 + F) = 0.05, hence F = 19.
  const quantilecase cases[] = {
      {2, 10, 0.05, 4.102821015130},
      {4, 20, 0.025, 3.514695162258},
      {1, 1, 0.5, 1},
      {2, 1, 0.05, 199.5},
      {5, 1000, 0.01, 3.035549614831},
      {30, 3, 0.9, 0.4393535287742},
      {1, 200, 0.0005, 12.52222193503},
      {2, 18, 0.05, 3.554557145662},
      {2, 18, 0.5, 0.7205376500308},
      {2, 2, 0.05, 19},
      {7, 3, 0.999, 0.05327006322888},
      {100, 100, 0.3, 1.110895873265},
      {1, 1, 1e-8, 4.052847345694e15},
      {3, 1e5, 0.2, 1.547237397463},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "F(" << c.a << ", " << c.b << ", " << c.p << ")");
    expectrelative(fcritical(c.a, c.b, c.p), c.expected, 1e-7);
  }
}

TEST(fcritical, outsidedomain) {
  // Zero is the true quantile here, as the whole distribution lies above it; in the cases below it
  // only marks invalid input, so callers can't tell the two apart.
  EXPECT_EQ(fcritical(3, 8, 1), 0);
  EXPECT_EQ(fcritical(0.5, 10, 0.05), 0);
  EXPECT_EQ(fcritical(10, 0.5, 0.05), 0);
  EXPECT_EQ(fcritical(3, 8, 0), 0);
  EXPECT_EQ(fcritical(3, 8, -0.1), 0);
  EXPECT_EQ(fcritical(3, 8, 1.5), 0);
  // NaN makes every ordered comparison false, so a guard that only tests for p <= 0 or p >= 1
  // would let it through.
  EXPECT_EQ(fcritical(2, std::nan(""), 0.05), 0);
  EXPECT_EQ(fcritical(2, 10, std::nan("")), 0);
}

// R: pbeta(x, a, b).
TEST(betaincomplete, values) {
  // The first row by hand is the chance of at least 2 successes in 4 trials at 0.4: 0.3456 +
  // 0.1536 + 0.0256 = 0.5248.
  const quantilecase cases[] = {
      {2, 3, 0.4, 0.5248},
      {0.5, 20, 0.02, 0.6283343133368},
      {200, 3, 0.999, 0.9988334368469},
      {10, 10, 0.5, 0.5},
      {0.1, 0.2, 0.9, 0.7804880320024},
      {50, 60, 0.45, 0.4642352914306},
      {1000, 1000, 0.49, 0.1855526594315},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "I(" << c.a << ", " << c.b << ", " << c.p << ")");
    expectrelative(betaincomplete(c.a, c.b, c.p), c.expected, 1e-7);
  }
}

TEST(betaincomplete, endsandinvalidshapes) {
  for (double a : {0.3, 2.0, 150.0})
    for (double b : {0.7, 3.0, 80.0}) {
      EXPECT_EQ(betaincomplete(a, b, 1), 1);
      EXPECT_EQ(betaincomplete(a, b, 0), 0);
      EXPECT_EQ(betaincomplete(a, b, -0.5), 0);
      // Beyond 1 the result drops to 0; it doesn't stay at 1 as a distribution function would.
      EXPECT_EQ(betaincomplete(a, b, 1.5), 0);
    }
  EXPECT_EQ(betaincomplete(0, 2, 0.5), 0);
  EXPECT_EQ(betaincomplete(2, -1, 0.5), 0);
}

// R: qbeta(y, a, b); each also inverts betaincomplete.
TEST(betainverse, values) {
  const quantilecase cases[] = {
      {2, 3, 0.5, 0.38572756813239},  {0.5, 0.5, 0.3, 0.20610737385376}, {5, 9, 0.01, 0.11083485704343},
      {5, 9, 0.99, 0.66089955588034}, {0.2, 3, 0.7, 0.04520432908214},   {100, 3, 0.5, 0.97387016181658},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x(" << c.a << ", " << c.b << ", " << c.p << ")");
    const double x = betainverse(c.a, c.b, c.p);
    expectrelative(x, c.expected, 1e-7);
    // This round trip compares the two functions with each other, not with R, and its tolerance is
    // absolute.
    EXPECT_NEAR(betaincomplete(c.a, c.b, x), c.p, 1e-9);
  }
  EXPECT_EQ(betainverse(2, 3, 0), 0);
  EXPECT_EQ(betainverse(2, 3, 1), 1);
}

// R: qnorm(p), printed with 16 digits; the tables are those of Cephes ndtri, accurate to about 1e-15
// in every one of its three ranges.
TEST(normalinverse, threeranges) {
  // The ranges of ndtri meet at exp(-2), about 0.1353, which 0.13 and 0.14 straddle, and at
  // exp(-32) in the far tail, which 1e-20 and 1e-100 pass.
  const std::pair<double, double> cases[] = {
      {0.975, 1.9599639845400536},    {1e-10, -6.3613409024040557},
      {0.3, -0.5244005127080407},     {0.9, 1.2815515655446008},
      {0.01, -2.3263478740408408},    {1e-5, -4.2648907939228256},
      {1e-20, -9.2623400897984052},   {1e-100, -21.2734535609653186},
      {0.999999, 4.7534243088170891}, {0.8646647167633873, 1.1015196284987503},
      {0.14, -1.0803193408149561},    {0.13, -1.1263911290388005},
  };
  for (const auto& [p, expected] : cases) {
    SCOPED_TRACE(p);
    expectrelative(normalinverse(p), expected, 1e-13);
  }
  EXPECT_EQ(normalinverse(0.5), 0);
  EXPECT_EQ(normalinverse(0), -1e40);
  EXPECT_EQ(normalinverse(-1), -1e40);
  EXPECT_EQ(normalinverse(1), 1e40);
}

TEST(polynomialvalue, horner) {
  const double c[] = {2, -3, 5};
  // Coefficients run from the highest power down and the last argument is the degree: 8 - 6 + 5 =
  // 7.
  EXPECT_EQ(polynomialvalue(2, c, 2), 2 * 4 - 3 * 2 + 5);
  // Here a leading coefficient of 1 is implied, so the same three numbers describe a cubic: 8 + 7
  // = 15.
  EXPECT_EQ(polynomialvalue1(2, c, 3), 8 + 2 * 4 - 3 * 2 + 5);
}

}  // namespace test_grfquantile
