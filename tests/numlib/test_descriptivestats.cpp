/*
 * Checks the sorting, moment, ranking, selection and missing-value routines against results from R
 * or worked by hand. Data sit at elements 1 to n, so an array is made one longer than its values
 * and element 0 carries none. Routines that work in place are tested by reading the array back
 * afterwards. Exact comparison is used where no rounding is tolerated, and a tolerance elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/randomgenerators.h"
#include "onebased.h"

using namespace lumo;

namespace test_descriptivestats {

const double na = missingvalue;

// The order among equal keys is worked by hand from the heap sort's steps; callers rely on it.
TEST(heapsort, tieorderandpairedmoves) {
  // The sort is not stable: the three keys equal to 2 enter with partners 1, 2, 4 and leave with
  // 2, 4, 1.
  TarrayD a = vec({2, 2, 1, 2}), b = vec({1, 2, 3, 4});
  sortpair(4, a, b);
  EXPECT_EQ(values(a), (std::vector<double>{1, 2, 2, 2}));
  EXPECT_EQ(values(b), (std::vector<double>{3, 2, 4, 1}));

  a = vec({5, 5});
  b = vec({1, 2});
  sortpair(2, a, b);
  EXPECT_EQ(values(b), (std::vector<double>{2, 1}));

  a = vec({2, 1});
  b = vec({10, 20});
  sortpair(2, a, b);
  EXPECT_EQ(values(a), (std::vector<double>{1, 2}));
  EXPECT_EQ(values(b), (std::vector<double>{20, 10}));

  TarrayD v = vec({3, 1, 2});
  sortvector(3, v);
  EXPECT_EQ(values(v), (std::vector<double>{1, 2, 3}));
  v = vec({7, 3});
  sortvector(1, v);  // only the first element counts: nothing to do
  EXPECT_EQ(values(v), (std::vector<double>{7, 3}));
}

TEST(heapsort, sortsalongvectorandkeepsthepairs) {
  setrandomseed(-2);
  const int n = 5001;
  TarrayD a(n + 1), b(n + 1);
  for (int i = 1; i <= n; ++i) {
    a[i] = std::floor(uniformrandom() * 100);  // many ties
    // Since i stays below 10000, floor(b / 10000) gives the key back: key 37 at i = 5001 is stored
    // as 375001.
    b[i] = a[i] * 10000 + i;                   // remembers its key
  }
  TarrayD v(a);
  sortvector(n, v);
  sortpair(n, a, b);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(v[i], a[i]);
    EXPECT_EQ(std::floor(b[i] / 10000), a[i]);
    if (i > 1) {
      EXPECT_LE(a[i - 1], a[i]);
    }
  }
  EXPECT_EQ(v[0], 0);  // element 0 is not touched
}

TEST(moments, skipmissingvalues) {
  EXPECT_DOUBLE_EQ(stdev(vec({1, 2, 3, 4})), std::sqrt(5.0 / 3));
  EXPECT_EQ(mean(vec({na, na})), 0);
  EXPECT_EQ(mean(TarrayD()), 0);
  // One known value leaves n - 1 = 0 as divisor; the result is 0, not a division by zero.
  EXPECT_EQ(variance(vec({na, 5})), 0);
  EXPECT_EQ(mean(vec({1, na, 3})), 2);
  EXPECT_EQ(sumvalues(vec({1, na, 3})), 4);
  EXPECT_DOUBLE_EQ(variance(vec({1, na, 3, 5})), 4);
}

// Expected values from R: e1071::skewness and kurtosis with type = 2 (same formulas written out),
// quantile(type = 6), rank, cov(use = "complete.obs"), approx(rule = 2).
// Equal values have exactly no spread, however their plain sum rounds; a large common offset costs
// no digits. The offset variances are by hand (5/3 for 1..4, 2.5 for 1..5 by 1 and 2 apart).
TEST(moments, equalvaluesandlargeoffsets) {
  for (double x : {5.1, 0.1, -2.7, 1e6 + 0.3, 7.0})
    for (int n : {2, 7, 150, 1001}) {
      SCOPED_TRACE(testing::Message() << x << " x " << n);
      TarrayD v(n + 1, x);
      EXPECT_EQ(mean(v), x);
      EXPECT_EQ(variance(v), 0);
      EXPECT_EQ(stdev(v), 0);
      EXPECT_EQ(skewness(v), 0);
      EXPECT_EQ(covariance(v, v, n), 0);
      // Starts at a wrong value, so the check on m proves that the call wrote the mean.
      double m = -1;
      EXPECT_EQ(rangesumofsquares(v, 1, n, m), 0);
      EXPECT_EQ(m, x);
      EXPECT_EQ(rangemean(v, 2, n), x);
    }
  // Squares near 1e18 exceed the 2^53 up to which doubles hold every integer, so subtracting large
  // sums of squares would lose the spread.
  TarrayD w = vec({1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 4});
  EXPECT_DOUBLE_EQ(variance(w), 5.0 / 3);
  EXPECT_DOUBLE_EQ(covariance(w, w, 4), 5.0 / 3);
  TarrayD a = vec({1e8 + 0.1, 1e8 + 0.2, 1e8 + 0.3, 1e8 + 0.4, 1e8 + 0.5});
  TarrayD b = vec({3e7 + 1, 3e7 + 3, 3e7 + 5, 3e7 + 7, 3e7 + 9});
  // Deviation products sum to 0.8 + 0.2 + 0 + 0.2 + 0.8 = 2, over 4 gives 0.5. Doubles near 1e8
  // lie about 1.5e-8 apart, so the steps of 0.1 are already rounded and need this tolerance.
  EXPECT_NEAR(covariance(a, b, 5), 0.5, 1e-7);
  TarrayDD c(4, 2, 2147483647.0);
  c[1][1] = 5.1;
  c[3][1] = 5.1;
  meansubstitute(c);
  EXPECT_EQ(c[2][1], 5.1);
}

TEST(descriptive, againstreference) {
  const double tol = 1e-12;
  TarrayD x = vec({2, 4, 4, 5, 7, 9, 10});
  EXPECT_NEAR(skewness(x), 0.310288505986031, tol);
  EXPECT_NEAR(kurtosis(x), -1.24605479106173, tol);
  // Three values need their own formula, because the usual correction divides by n - 3.
  EXPECT_NEAR(kurtosis(vec({1, 2, 6})), 2.0 / 3 - 3, tol);  // K/3 - 3 with K = 2, by hand
  EXPECT_NEAR(skewness(vec({1, 2, 3})), 0, tol);
  EXPECT_EQ(skewness(vec({4, 4, 4, 4})), 0);
  EXPECT_EQ(kurtosis(vec({4, 4, 4, 4})), 0);

  TarrayD sorted = vec({1, 2, 3, 4});
  // The position is p(n + 1), held within 1..n: 0.25 * 5 = 1.25 interpolates to 1.25, 0.1 * 5 =
  // 0.5 goes up to the first value, and 1 * 5 goes down to the fourth.
  const double p[] = {0.25, 0.75, 0.1, 1}, q[] = {1.25, 3.75, 1, 4};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(percentile(sorted, p[i]), q[i], tol) << p[i];

  // Only pairs known on both sides count: (1,2), (2,1), (5,7), giving (39 - 80/3) / 2.
  EXPECT_NEAR(covariance(vec({1, 2, na, 4, 5}), vec({2, 1, 3, na, 7}), 5), 6.16666666666667, tol);
  // A single complete pair yields the missing value, whereas variance yields 0 for a single value.
  EXPECT_EQ(covariance(vec({1, na}), vec({2, 3}), 2), missingvalue);
  EXPECT_EQ(covariance(TarrayD(), TarrayD(), 0), missingvalue);

  TarrayD v = vec({na, 1, na, na, na, 3, na});
  interpolatemissing(v);
  EXPECT_EQ(values(v), (std::vector<double>{1, 1, 1.5, 2, 2.5, 3, 3}));
}

TEST(rankties, meanranksandtiesum) {
  struct rankcase {
    TarrayD w;
    std::vector<double> ranks;
    // The tie sum adds t^3 - t for each group of t equal values: groups of 2 and 3 give 6 + 24 =
    // 30.
    double s;
  } cases[] = {{vec({1, 2, 2, 3}), {1, 2.5, 2.5, 4}, 6},
               {vec({1, 1, 2, 2, 2}), {1.5, 1.5, 4, 4, 4}, 30},
               {vec({7}), {1}, 0},
               {vec({5, 5, 5}), {2, 2, 2}, 24}};
  for (rankcase& c : cases) {
    double s = -1;
    rankties(static_cast<std::int32_t>(c.ranks.size()), c.w, s);
    EXPECT_EQ(values(c.w), c.ranks);
    EXPECT_EQ(s, c.s);
  }
}

TEST(orderstatistics, medianandselection) {
  TarrayD v = vec({4, 1, 3, 2});
  EXPECT_EQ(median(v), 2.5);
  // The median must leave the caller's order alone.
  EXPECT_EQ(values(v), (std::vector<double>{4, 1, 3, 2}));
  EXPECT_EQ(median(vec({3, 1, 2})), 2);
  EXPECT_EQ(median(vec({na})), na);  // an ordinary number here
  EXPECT_EQ(median(TarrayD()), 0);
  EXPECT_EQ(median(TarrayD(1)), 0);

  // Every rank of a shuffled 1..101 with duplicates of a few values.
  const int n = 105;
  TarrayD base(n + 1);
  for (int i = 1; i <= 101; ++i)
    base[i] = i;
  // The extra copies make ranks 51 to 53 all equal 50, and put ties at both ends of the order.
  base[102] = 50, base[103] = 50, base[104] = 1, base[105] = 101;
  setrandomseed(-2);
  for (int m = n; m >= 2; --m)
    std::swap(base[m], base[1 + static_cast<int>(m * uniformrandom())]);
  TarrayD expected(base);
  sortvector(n, expected);
  for (int k = 1; k <= n; ++k) {
    // A fresh copy for each k keeps any reordering by one selection out of the next.
    TarrayD w(base);
    EXPECT_EQ(kthsmallest(k, n, w), expected[k]) << "k " << k;
  }
  TarrayD w(base);
  EXPECT_EQ(kthsmallest(0, n, w), 0);
  EXPECT_EQ(kthsmallest(1, 0, w), 0);
}

TEST(geomean, positiveonly) {
  EXPECT_DOUBLE_EQ(geomean(vec({1, 4})), 2);
  EXPECT_EQ(geomean(vec({1, 0, 4})), 0);
  EXPECT_EQ(geomean(vec({1, -2, 4})), 0);
  EXPECT_EQ(geomean(TarrayD()), 0);
}

TEST(missingvalues, interpolateandsubstitute) {
  TarrayD v = vec({na, 2, na, na, 8, na});
  interpolatemissing(v);
  // The gap from 2 to 8 spans three steps of 2; the ends have one known neighbour and copy it.
  EXPECT_EQ(values(v), (std::vector<double>{2, 2, 4, 6, 8, 8}));
  v = vec({na, na});
  interpolatemissing(v);
  EXPECT_EQ(values(v), (std::vector<double>{na, na}));
  v = TarrayD();
  interpolatemissing(v);

  // Columns: [1, ?, 3], all missing, and complete.
  TarrayDD a(4, 4);
  const double col[3][3] = {{1, na, 3}, {na, na, na}, {5, 6, 7}};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      a[r + 1][c + 1] = col[c][r];
  meansubstitute(a);
  // The first column's hole takes the mean of 1 and 3; a column without known values has no mean
  // and stays missing.
  const double want[3][3] = {{1, 2, 3}, {na, na, na}, {5, 6, 7}};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(a[r + 1][c + 1], want[c][r]) << r + 1 << "," << c + 1;
}

}  // namespace test_descriptivestats
