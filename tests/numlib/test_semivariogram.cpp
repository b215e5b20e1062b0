#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/randomgenerators.h"
#include "numlib/semivariogram.h"

using namespace lumo;

namespace test_semivariogram {

// Spherical model, range 10, bins at 2, 5 and 8: shapes 0.296, 0.6875 and 0.944. Expected values by
// hand: the nugget alone is the mean of y, the scale alone sum(f y) / sum(f f), each with its residual
// sum of squares (evaluated in plain Python, no fit library).
TEST(nonnegativesemivariogram, heldtothequadrant) {
  TarrayD x(4);
  x[1] = 2;
  x[2] = 5;
  x[3] = 8;
  struct row {
    double y[3];
    double nugget, scale, chisq;
  };
  const row cases[] = {
      // Falling with distance: the unconstrained sill is negative; the flat fit at the mean wins.
      {{3, 2, 1}, 2, 0, 2},
      // Rising steeply: the unconstrained nugget is negative; the fit through the origin wins.
      {{0, 1, 2}, 0, 1.77448350593294, 0.429817730469701},
  };
  for (const row& c : cases) {
    TarrayD y(4);
    for (int i = 1; i <= 3; ++i)
      y[i] = c.y[i - 1];
    TarrayD a(3);
    a[1] = -1;  // any negative start stands for the least-squares result
    a[2] = -1;
    const double chisq = nonnegativesemivariogram(x, y, 3, 0, 10, a);
    EXPECT_NEAR(a[1], c.nugget, 1e-12) << c.y[0];
    EXPECT_NEAR(a[2], c.scale, 1e-12) << c.y[0];
    EXPECT_NEAR(chisq, c.chisq, 1e-12) << c.y[0];
  }

  // A fit inside the quadrant stays as it is: y = 1 + 2 f exactly, error 0.
  TarrayD y(4), a(3);
  for (int i = 1; i <= 3; ++i)
    y[i] = 1 + 2 * semivariogramshape(0, x[i] / 10);
  a[1] = 1;
  a[2] = 2;
  EXPECT_NEAR(nonnegativesemivariogram(x, y, 3, 0, 10, a), 0, 1e-24);
  EXPECT_EQ(a[1], 1);
  EXPECT_EQ(a[2], 2);
}

// n (n - 1) / 2 by hand; from 46,342 points the product n (n - 1) passes 2^31.
TEST(paircount, sixtyfourbits) {
  const std::int64_t cases[][2] = {{0, 0},
                                   {1, 0},
                                   {2, 1},
                                   {4, 6},
                                   {46341, 1073720970},
                                   {46342, 1073767311},
                                   {65536, 2147450880},
                                   {100000, 4999950000}};
  for (const auto& c : cases)
    EXPECT_EQ(paircount(c[0]), c[1]) << c[0];
}

// The binning as it was made from a table of every pair's distance and half squared difference,
// kept as the reference for the one that bins them as they are made.
struct tablebins {
  double maxd = -missingvalue;
  std::vector<double> meand, means;
  std::vector<std::int64_t> count, histogram;
};
tablebins bintable(const TarrayD& x, const TarrayD& y, const TarrayD& z, std::int32_t n, std::int32_t bins) {
  std::vector<double> d, s;
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t k = 1; k < i; ++k) {
      d.push_back(std::sqrt((x[i] - x[k]) * (x[i] - x[k]) + (y[i] - y[k]) * (y[i] - y[k])));
      s.push_back(0.5 * (z[i] - z[k]) * (z[i] - z[k]));
    }
  tablebins t;
  for (const double v : d)
    t.maxd = std::max(t.maxd, v);
  t.meand.assign(bins + 1, 0.0);
  t.means.assign(bins + 1, 0.0);
  t.count.assign(bins + 1, 0);
  t.histogram.assign(bins + 1, 0);
  auto lower = [&](std::int32_t j) { return (j - 1) * t.maxd / bins; };
  for (std::size_t k = 0; k < d.size() && t.maxd > 0; ++k) {
    const double q = std::floor(d[k] / t.maxd * bins) + 1;
    if (!(q >= 0)) continue;
    auto j = static_cast<std::int32_t>(std::min(q, bins + 1.0));
    while (j > 1 && d[k] < lower(j))
      --j;
    while (j <= bins && d[k] >= lower(j + 1))
      ++j;
    if (j >= 1 && j <= bins) {
      ++t.count[j];
      t.meand[j] += d[k];
      t.means[j] += s[k];
    }
    if (const std::int32_t h = histogrambin(d[k], bins, 0, t.maxd)) ++t.histogram[h];
  }
  for (std::int32_t j = 1; j <= bins; ++j)
    if (t.count[j] > 0) {
      t.meand[j] /= static_cast<double>(t.count[j]);
      t.means[j] /= static_cast<double>(t.count[j]);
    }
  return t;
}

// Random points, a lattice whose distances fall on the bin edges, and points all at one place,
// over few and many bins; 2,116 points make more than one piece of pairs, and 2^21 bins one piece
// however many the pairs.
TEST(semivariogrambins, equalsthetableofpairs) {
  struct pattern {
    const char* what;
    std::int32_t n;
    int kind;  // 0 random, 1 lattice of side 46, 2 one place
  };
  const pattern patterns[] = {
      {"five random", 5, 0}, {"random", 2116, 0}, {"lattice", 2116, 1}, {"one place", 30, 2}};
  for (const pattern& p : patterns)
    for (const std::int32_t bins : {1, 10, 37, 1 << 21}) {
      if (bins == 1 << 21 && p.n < 2000) continue;
      setrandomseed(-11);
      TarrayD x(p.n + 1), y(p.n + 1), z(p.n + 1);
      for (std::int32_t i = 1; i <= p.n; ++i) {
        x[i] = p.kind == 0 ? 1000 * uniformrandom() : p.kind == 1 ? (i - 1) % 46 : 3;
        y[i] = p.kind == 0 ? 700 * uniformrandom() : p.kind == 1 ? (i - 1) / 46 : 3;
        z[i] = uniformrandom();
      }
      const tablebins t = bintable(x, y, z, p.n, bins);
      const double maxd = farthestpair(x, y, p.n);
      ASSERT_EQ(maxd, t.maxd) << p.what;
      const Tpairbins b = semivariogrambins(x, y, z, p.n, bins, maxd, true);
      const Tpairbins nocounts = semivariogrambins(x, y, z, p.n, bins, maxd, false);
      for (std::int32_t j = 1; j <= bins; ++j) {
        ASSERT_EQ(b.count[j], t.count[j]) << p.what << " " << bins << " " << j;
        ASSERT_EQ(b.histogram[j], t.histogram[j]) << p.what << " " << bins << " " << j;
        ASSERT_EQ(nocounts.count[j], b.count[j]);
        ASSERT_EQ(nocounts.meand[j], b.meand[j]);
        ASSERT_EQ(nocounts.means[j], b.means[j]);
        // The sums run in another order: the means agree to rounding (sums of 10^5 terms).
        ASSERT_NEAR(b.meand[j], t.meand[j], 1e-10 * t.meand[j]) << p.what << " " << bins << " " << j;
        ASSERT_NEAR(b.means[j], t.means[j], 1e-10 * t.means[j]) << p.what << " " << bins << " " << j;
      }
    }
}

}  // namespace test_semivariogram
