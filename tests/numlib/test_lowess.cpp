#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numlib/lowess.h"
#include "numlib/randomgenerators.h"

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
      {"outlier kept with a narrow window", upto(20), line(20, 10), 0.3,
       {1, -0.99999999999999978, -3.0000000000000009, -5, -7, -9, -11, -2.9946027161466198, 10.638557028868176,
        11.712091374556911, 6.6385570288681777, -10.994602716146632, -23.000000000000004, -25, -27,
        -28.999999999999996, -31.000000000000004, -33, -35.000000000000043, -36.999999999999979},
       1e-9},
      // trunc(0.05 * 10) < 2: two points, the neighbour at the window's edge weighing nothing.
      {"two-point neighbourhoods", {1, 2, 4, 5, 7, 8, 10, 11, 13, 14}, {3, 1, 4, 1, 5, 9, 2, 6, 5, 3}, 0.05,
       {3, 1, 4, 1, 5, 9, 2, 6, 5, 3}, 1e-12},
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
  const double f = loesscrossvalidate(x, y, n, [&](int) { ++steps; });
  EXPECT_EQ(steps, 27);
  EXPECT_GE(f, 0.15);
  EXPECT_LE(f, 0.95);
  EXPECT_NEAR(f * 100, std::round(f * 100), 1e-9);
  setrandomseed(-2);
  EXPECT_EQ(loesscrossvalidate(x, y, n, {}), f);
}

}  // namespace test_lowess
