#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/lowess.h"
#include "numlib/randomgenerators.h"
#include "support/lowessreference.h"

using namespace lumo;

namespace test_lowess {

TarrayD onebased(const std::vector<double>& v) {
  TarrayD a(std::ptrdiff_t(v.size()) + 1);
  for (std::size_t i = 0; i < v.size(); ++i)
    a[std::ptrdiff_t(i) + 1] = v[i];
  return a;
}

std::vector<double> smoothed(const std::vector<double>& x, const std::vector<double>& y, double f) {
  const auto n = std::int32_t(x.size());
  TarrayD ys(n + 1), rw(n + 1), res(n + 1);
  lowess2(onebased(x), onebased(y), n, f, ys, rw, res);
  return std::vector<double>(ys.begin() + 1, ys.end());
}

std::vector<double> line(int n, int outlierat = 0) {
  std::vector<double> y;
  for (int i = 1; i <= n; ++i)
    y.push_back(3 - 2.0 * i + (i == outlierat ? 100 : 0));
  return y;
}

std::vector<double> upto(int n) {
  std::vector<double> x;
  for (int i = 1; i <= n; ++i)
    x.push_back(i);
  return x;
}

// Each expected curve is R 4.2's lowess(x, y, f, iter = 2, delta = 0)$y.
TEST(lowess, casesagainstR) {
  struct {
    const char* what;
    std::vector<double> x, y;
    double f;
    std::vector<double> expected;
    double tolerance;
  } cases[] = {
      // The first pass leaves a rounding residual on one point only; its fit must stand.
      {"ten points on a line", upto(10), line(10), 0.3, line(10), 1e-12},
      // The outlier's robustness weight is 0 after the first pass.
      {"outlier ignored with a wide window", upto(20), line(20, 10), 0.8, line(20), 1e-9},
      // Most residuals are 0, so the median is 0 and the first pass stands: the bump stays.
      {"outlier kept with a narrow window",
       upto(20),
       line(20, 10),
       0.3,
       {1,
        -0.99999999999999978,
        -3.0000000000000009,
        -5,
        -7,
        -9,
        -11,
        -2.9946027161466198,
        10.638557028868176,
        11.712091374556911,
        6.6385570288681777,
        -10.994602716146632,
        -23.000000000000004,
        -25,
        -27,
        -28.999999999999996,
        -31.000000000000004,
        -33,
        -35.000000000000043,
        -36.999999999999979},
       1e-9},
      // trunc(0.05 * 10) < 2: two points, the neighbour at the window's edge weighing nothing.
      {"two-point neighbourhoods",
       {1, 2, 4, 5, 7, 8, 10, 11, 13, 14},
       {3, 1, 4, 1, 5, 9, 2, 6, 5, 3},
       0.05,
       {3, 1, 4, 1, 5, 9, 2, 6, 5, 3},
       1e-12},
      {"one point", {5}, {7}, 0.3, {7}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> ys = smoothed(c.x, c.y, c.f);
    ASSERT_EQ(ys.size(), c.expected.size());
    for (std::size_t i = 0; i < ys.size(); ++i)
      EXPECT_NEAR(ys[i], c.expected[i], c.tolerance * std::max(1.0, std::fabs(c.expected[i]))) << i + 1;
  }
}

TEST(lowess, residualsweightsandties) {
  // Tied x: fitted once, the same value copied.
  const TarrayD x = onebased({1, 2, 2, 2, 3, 4, 5, 6}), y = onebased({1, 3, 2, 4, 3, 5, 4, 6});
  TarrayD ys(9), rw(9), res(9);
  lowess2(x, y, 8, 0.5, ys, rw, res);
  EXPECT_EQ(ys[2], ys[3]);
  EXPECT_EQ(ys[3], ys[4]);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_DOUBLE_EQ(res[i], y[i] - ys[i]);
    EXPECT_GE(rw[i], 0);
    EXPECT_LE(rw[i], 1);
  }
}

TEST(lowess, bootstrapandfolds) {
  const int n = 30;
  TarrayD x(n + 1), y(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = i;
    y[i] = std::sin(i / 5.0) + 0.3 * std::sin(7.0 * i);
  }
  TarrayD ys(n + 1), rw(n + 1), res(n + 1), lo, hi;
  lowess2(x, y, n, 0.3, ys, rw, res);
  setrandomseed(-2);
  int progressed = 0;
  loessbootstrap(x, y, n, 0.3, ys, res, lo, hi, [&](int) { ++progressed; });
  EXPECT_EQ(progressed, 4);  // replicates 200, 400, 600, 800
  for (int i = 1; i <= n; ++i)
    EXPECT_LE(lo[i], hi[i]) << i;
  // The same seed, the same band.
  TarrayD lo2, hi2;
  setrandomseed(-2);
  loessbootstrap(x, y, n, 0.3, ys, res, lo2, hi2, {});
  for (int i = 1; i <= n; ++i)
    EXPECT_EQ(lo[i], lo2[i]);

  setrandomseed(-2);
  int steps = 0;
  const double f = loesscrossvalidate(x, y, n, [&](double done, double total) {
    EXPECT_LE(done, steps);
    EXPECT_LE(total, 405);
    ++steps;
  });
  EXPECT_GE(steps, 5);
  EXPECT_GE(f, 0.15);
  EXPECT_LE(f, 0.95);
  EXPECT_NEAR(f * 100, std::round(f * 100), 1e-9);
  setrandomseed(-2);
  EXPECT_EQ(loesscrossvalidate(x, y, n, {}), f);
}

}  // namespace test_lowess

namespace test_lowess_cv {

using test_lowess::onebased;

// Bitwise, so that a NaN score (an empty fold) equals itself.
bool same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

struct cvcase {
  const char* name;
  std::vector<double> x, y;  // sorted by x
};

// n points of a wavy curve with noise, x rounded to a grid of step so that some of them tie.
cvcase noisy(const char* name, int n, double step, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& v : x)
    v = std::round(std::generate_canonical<double, 53>(gen) * 100 / step) * step;
  std::sort(x.begin(), x.end());
  cvcase c{name, x, {}};
  for (const double v : x)
    c.y.push_back(std::sin(v / 9) * 4 + (std::generate_canonical<double, 53>(gen) - 0.5) * 3 +
                  (std::generate_canonical<double, 53>(gen) < 0.01 ? 30 : 0));
  return c;
}

std::vector<cvcase> cvcases() {
  std::vector<cvcase> table = {
      // Three and four points leave folds empty: their scores are NaN and 0.15 stands.
      {"three points", {1, 2, 3}, {2, 1, 4}},
      {"four points", {1, 2, 3, 4}, {2, 1, 4, 3}},
      {"five points", {1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}},
      {"six, ties in x", {1, 2, 2, 3, 3, 4}, {1, 3, 2, 5, 4, 2}},
      {"seven on a line", {1, 2, 3, 4, 5, 6, 7}, {3, 5, 7, 9, 11, 13, 15}},
      {"tied ends", {1, 1, 2, 3, 4, 5, 5, 5}, {2, 4, 3, 6, 5, 7, 9, 8}},
      {"duplicated points", {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}, {2, 2, 5, 5, 3, 3, 6, 6, 4, 4, 7, 7}},
      {"all x equal", {2, 2, 2, 2, 2, 2}, {1, 5, 2, 4, 3, 3}},
  };
  cvcase wavy{"sixty, wavy with an outlier", {}, {}};
  cvcase dense{"three hundred, many ties", {}, {}};
  for (int i = 1; i <= 60; ++i) {
    wavy.x.push_back(i * 0.5);
    wavy.y.push_back(std::sin(i * 0.15) * 3 + 0.8 * std::sin(i * 5.1) + (i == 31 ? 25 : 0));
  }
  for (int i = 1; i <= 300; ++i) {
    dense.x.push_back(std::floor(i / 4.0));
    dense.y.push_back(std::cos(i * 0.03) + 0.5 * std::sin(i * 2.7));
  }
  table.push_back(wavy);
  table.push_back(dense);
  return table;
}

// The batched smooth, on AVX2 and on the plain instruction set, equals lowess to the bit: fitted
// values, residuals and robustness weights.
void expectbatchedsmooth(const TarrayD& x, const TarrayD& y, std::int32_t n) {
  for (const double f : {0.05, 0.15, 0.3, 0.62, 0.95, 1.0}) {
    TarrayD ys(n + 1), rw(n + 1), res(n + 1);
    lowess(x, y, n, f, 2, 0, ys, rw, res);
    for (const bool portable : {false, true}) {
      lowessportablebatches(portable);
      TarrayD bys(n + 1), brw(n + 1), bres(n + 1);
      lowessbatched(x, y, n, f, bys, brw, bres);
      lowessportablebatches(false);
      for (std::int32_t i = 1; i <= n; ++i) {
        ASSERT_TRUE(same(bys[i], ys[i])) << f << " " << portable << " " << i;
        if (n < 2) continue;
        ASSERT_TRUE(same(bres[i], res[i])) << f << " " << portable << " " << i;
        ASSERT_TRUE(same(brw[i], rw[i])) << f << " " << portable << " " << i;
      }
    }
  }
}

// From the same seed the search gives the former refits' 81 scores to the bit, on both instruction
// sets, and so the same factor.
void expectformerscores(const TarrayD& x, const TarrayD& y, std::int32_t n, std::int32_t seed) {
  setrandomseed(seed);
  const std::vector<double> former = test::formerloesscvscores(x, y, n);
  for (const bool portable : {false, true}) {
    lowessportablebatches(portable);
    setrandomseed(seed);
    const std::vector<double> now = loesscvscores(x, y, n);
    setrandomseed(seed);
    const double f = loesscrossvalidate(x, y, n);
    lowessportablebatches(false);
    ASSERT_EQ(now.size(), former.size());
    for (std::size_t c = 0; c < now.size(); ++c)
      EXPECT_TRUE(same(now[c], former[c])) << seed << " " << portable << " factor " << 0.15 + 0.01 * c << ": "
                                           << now[c] << " against " << former[c];
    EXPECT_EQ(f, test::formerloessfactor(former)) << seed << " " << portable;
  }
}

// Small inputs (where factors tie but for rounding), the smallest sizes, ties in x (inside and at the
// ends of the training sets), duplicated points, an exact line and an outlier.
TEST(lowesscv, sameastheformerchoice) {
  for (const cvcase& c : cvcases()) {
    SCOPED_TRACE(c.name);
    const auto n = static_cast<std::int32_t>(c.x.size());
    const TarrayD x = onebased(c.x), y = onebased(c.y);
    for (const std::int32_t seed : {-2, -7, -123})
      expectformerscores(x, y, n, seed);
    expectbatchedsmooth(x, y, n);
  }
  for (const int n : {1, 2}) {
    SCOPED_TRACE(n);
    expectbatchedsmooth(onebased(std::vector<double>(n, 1.5)), onebased({4, 7}), n);
  }
}

// Random sets of 500 to 2,000 points with ties and outliers: wide neighbourhoods, thousands of
// batches, held-out points between, below and above the training points.
TEST(lowesscv, sameastheformerchoiceatsize) {
  for (const cvcase& c : {noisy("500 points", 500, 0.05, 11), noisy("1,200 points", 1200, 0.001, 12),
                          noisy("2,000 points", 2000, 0.2, 13)}) {
    SCOPED_TRACE(c.name);
    const auto n = static_cast<std::int32_t>(c.x.size());
    const TarrayD x = onebased(c.x), y = onebased(c.y);
    expectformerscores(x, y, n, -2);
    expectbatchedsmooth(x, y, n);
  }
}

}  // namespace test_lowess_cv
