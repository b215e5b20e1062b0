#include <gtest/gtest.h>

#include <cmath>

#include "numlib/dca.h"

using namespace lumo;

namespace test_dca {

// Four samples of three species: dcarr[j][i] is species j in sample i.
TarrayDD smalltable() {
  const double values[4][3] = {{2, 1, 0}, {0, 3, 1}, {1, 0, 4}, {5, 2, 2}};
  TarrayDD d(4, 5);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j)
      d[j][i] = values[i - 1][j - 1];
  return d;
}

TEST(dca, condensedtablekeepsthepositivevaluesofeachsample) {
  TarrayDD d = smalltable();
  d[2][3] = -1;  // a negative value is absent like a zero
  Tdetrendcomputation c(d, 3, 4, 0, 30);
  ASSERT_TRUE(c.QUIKIN(4, 3, Tdetrendcomputation::maxdata));
  EXPECT_EQ(c.MI, 4);
  EXPECT_EQ(c.N, 3);
  const std::int32_t species[] = {0, 1, 2, 2, 3, 1, 3, 1, 2, 3};
  const double values[] = {0, 2, 1, 3, 1, 1, 4, 5, 2, 2};
  ASSERT_EQ(c.IDAT.length(), 10);
  for (int p = 1; p <= 9; ++p) {
    EXPECT_EQ(c.IDAT[p], species[p]) << p;
    EXPECT_EQ(c.QIDAT[p], values[p]) << p;
  }
  const std::int32_t first[] = {0, 1, 3, 5, 7}, last[] = {0, 2, 4, 6, 9};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(c.IX4[i], first[i]);
    EXPECT_EQ(c.IEND[i], last[i]);
    EXPECT_EQ(c.INFLAG[i], i);
  }
  // One value past the limit refuses the table; exactly at it is accepted.
  Tdetrendcomputation full(d, 3, 4, 0, 30);
  EXPECT_TRUE(full.QUIKIN(4, 3, 9));
  EXPECT_FALSE(full.QUIKIN(4, 3, 8));
}

// When every sample scores alike no segment has a width: all samples go to the first detrending
// segment (3) and to the first rescaling segment (1), and nothing is divided by zero.
TEST(dca, equalsamplescoresshareonesegment) {
  TarrayDD d = smalltable();
  Tdetrendcomputation c(d, 3, 4, 0, 30);
  ASSERT_TRUE(c.QUIKIN(4, 3, Tdetrendcomputation::maxdata));
  c.totals();
  TarrayD X(5, 0.25), Y(4);
  Y[1] = 0.5;
  Y[2] = 0.25;
  Y[3] = 0;
  TarrayI IX(5);
  c.CUTUP(X, IX, 30);
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(IX[i], 3);
  Tdetrendcomputation::Tsegments ZN{}, ZV{};
  c.SEGMNT(X, Y, 20, ZN, ZV);
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(X[i], 0);
  EXPECT_EQ(Y[1], 0.25);  // shifted with the samples
  EXPECT_GT(ZV[1], 0);
  EXPECT_GT(ZN[1], 0);
  for (int k = 2; k <= 20; ++k) {
    EXPECT_EQ(ZV[k], -1e-20) << k;
    EXPECT_EQ(ZN[k], -1e-20) << k;
  }
  for (int k = 1; k <= 20; ++k)
    EXPECT_TRUE(std::isfinite(ZV[k]) && std::isfinite(ZN[k]));
}

// Detrending removes the running mean of the segments: samples whose scores follow their segment
// numbers in a straight line are left with nothing in the middle segments.
TEST(dca, detrendingremovesalineartrend) {
  const int n = 10;
  TarrayDD d(2, n + 1);
  for (int i = 1; i <= n; ++i)
    d[1][i] = 1;
  Tdetrendcomputation c(d, 1, n, 0, 14);
  ASSERT_TRUE(c.QUIKIN(n, 1, Tdetrendcomputation::maxdata));
  c.totals();
  // Ten segments, 3..12, of width 1 over the scores 0..9: sample i alone in segment i + 2.
  TarrayD X(n + 1), axis(n + 1);
  TarrayI IX(n + 1);
  for (int i = 1; i <= n; ++i)
    axis[i] = i - 1;
  c.CUTUP(axis, IX, 14);
  for (int i = 1; i <= n; ++i)
    EXPECT_EQ(IX[i], i + 2) << i;
  for (int i = 1; i <= n; ++i)
    X[i] = 2.0 * IX[i];
  c.DETRND(X, IX, 14);
  // By hand: in segments 5..10 the mean of three means of three is the line itself; at the ends
  // the empty outer segments pull the means: segment 3 keeps 6 - (7 + 6 + 8) / 3 = -1 and
  // segment 4 keeps 8 - (7 + 8 + 10) / 3 = -1/3.
  for (int i = 1; i <= n; ++i)
    if (IX[i] >= 5 && IX[i] <= 10) EXPECT_NEAR(X[i], 0, 1e-9) << i;
  EXPECT_NEAR(X[1], -1, 1e-9);
  EXPECT_NEAR(X[2], -1.0 / 3, 1e-9);
}

}  // namespace test_dca
