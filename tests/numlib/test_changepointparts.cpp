#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numlib/changepoint.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace test_changepointparts {
constexpr double missing = 2147483647.0;

// Sorted, distinct values first; what lies behind them is the sorted array's.
TEST(changepointparts, uniqueuints) {
  const struct {
    std::vector<std::int32_t> in, out;
    int count;
  } cases[] = {
      {{0, 7, 3, 10}, {0, 3, 7, 10}, 4},
      {{0, 3, 3, 10}, {0, 3, 10, 10}, 3},
      {{0, 0, 0, 10}, {0, 10, 0, 10}, 2},
      {{5, 1, 5, 1, 9}, {1, 5, 9, 5, 9}, 3},
      {{4}, {4}, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::int32_t> a = c.in;
    EXPECT_EQ(unique_uints(a.data(), static_cast<int>(a.size())), c.count);
    EXPECT_EQ(a, c.out);
  }
}

// By hand: 1, 2, 3, 4 have mean 2.5 and deviation sqrt(5/3) = 1.2909944; the missing value is
// skipped; one value has no deviation.
TEST(changepointparts, meansanddeviations) {
  const double x[] = {9, 1, missing, 2, 3, 4, 7};
  double mu = 0, sd = 0;
  Offset_nanstd(x, 1, 5, mu, sd);
  EXPECT_DOUBLE_EQ(mu, 2.5);
  EXPECT_NEAR(sd, 1.2909944487, 1e-10);
  Offset_nanstd(x, 6, 1, mu, sd);
  EXPECT_EQ(mu, 7);
  EXPECT_TRUE(std::isnan(sd));
  EXPECT_TRUE(std::isnan(nanmean(x, 2, 1)));
  EXPECT_DOUBLE_EQ(nanmean(x, 0, 3), 5);
}

// By hand: residuals (1, -2) / 2 and (0.5) / 0.5 give -1/2 (0.25 + 1 + 1) = -1.125.
TEST(changepointparts, likelihood) {
  const double d[] = {1, -2, 3, 0.5}, m[] = {0, 0, 3, 0}, s[] = {2, 0.5};
  EXPECT_DOUBLE_EQ(log_likelihood(d, m, s, 2, 2), -1.125);
}

// By hand, one column 0, 1, 3, 6 split at segment 1 (rows 2 and 3: values 1, 3): mean 2, deviation
// sqrt(2); first value 1: -ln(sqrt(2) sqrt(2 pi)) - (1/sqrt(2))^2 / 2 = -1.5155121; range 6: ln 6
// (python3: math.log and math.sqrt of the same).
TEST(changepointparts, splitdensity) {
  const double d[] = {0, 1, 3, 6};
  const std::int32_t partition[] = {0, 1, 3, 4};
  EXPECT_NEAR(lqxz(d, partition, 1, 4, 1), -1.5155121 + std::log(6.0), 1e-7);
}

// Each segment gets one level for all its rows; a one-row segment's level is not a number.
TEST(changepointparts, levelspersegment) {
  const double d[] = {0, 1, 3, 6, 2, 2, 2, 6};
  std::vector<double> m(8, -1);
  const std::int32_t bnd[] = {0, 3, 4};
  update_model(bnd, 1, 4, 2, d, m.data());
  EXPECT_EQ(m[0], m[1]);
  EXPECT_EQ(m[1], m[2]);
  EXPECT_TRUE(std::isnan(m[3]));
  // A constant segment has deviation 0: its level is its mean whatever the deviate.
  EXPECT_EQ(m[4], 2);
  EXPECT_EQ(m[5], 2);
  EXPECT_EQ(m[6], 2);
  EXPECT_TRUE(std::isnan(m[7]));
}

TEST(changepointparts, interimpute) {
  const struct {
    std::vector<double> in, out;
  } cases[] = {
      {{missing, 2, missing, missing, 8, missing}, {2, 2, 4, 6, 8, 8}},
      {{1, missing, 3}, {1, 2, 3}},
      {{missing, missing, 5}, {5, 5, 5}},
      {{4, 5, 6}, {4, 5, 6}},
  };
  for (const auto& c : cases) {
    const int M = static_cast<int>(c.in.size());
    TarrayDD a(M + 1, 2);
    for (int i = 1; i <= M; ++i)
      a[i][1] = c.in[i - 1];
    ASSERT_TRUE(interimpute(a, M, 1));
    for (int i = 1; i <= M; ++i)
      EXPECT_DOUBLE_EQ(a[i][1], c.out[i - 1]) << i;
  }
  TarrayDD empty(3, 3);
  empty[1][1] = 1;
  empty[2][1] = 2;
  empty[1][2] = empty[2][2] = missing;
  EXPECT_FALSE(interimpute(empty, 2, 2));
  EXPECT_EQ(empty[1][2], missing);
}

// The counts of a run: the trace every thinning iterations, the averages over the iterations after
// the burn-in, and two rows that never take a change point.
TEST(changepointparts, runcounts) {
  secondrandomseed(3);
  TarrayDD two(3, 2);
  two[1][1] = 1;
  two[2][1] = 5;
  Tchangepoints r;
  computechangepoint(two, 2, 1, 10, 50000, r);
  EXPECT_EQ(r.nupdated, 30000);
  EXPECT_EQ(r.nhistory, 5000);
  EXPECT_EQ(r.history.length(), 5001);
  EXPECT_EQ(r.histogram[1], 0);
  EXPECT_EQ(r.histogram[2], 0);
  EXPECT_EQ(r.avchp, 0);
  EXPECT_DOUBLE_EQ(r.colmeans[1], 3);
  EXPECT_NEAR(r.colstd[1], std::sqrt(8.0), 1e-12);
}

}  // namespace test_changepointparts
