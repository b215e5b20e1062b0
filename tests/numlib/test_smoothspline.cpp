#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/randomgenerators.h"
#include "numlib/smoothspline.h"

using namespace lumo;

namespace test_smoothspline {

TarrayD onebased(const std::vector<double>& v) {
  TarrayD a(std::ptrdiff_t(v.size()) + 1);
  for (std::size_t i = 0; i < v.size(); ++i)
    a[std::ptrdiff_t(i) + 1] = v[i];
  return a;
}

struct fitted {
  Tsmoothspline s;
  TarrayD x;
  TarrayDD coef;
  std::int32_t n = 0;
  double at(double t) {
    s.ilo = 1;
    return s.ppvalu(x, coef, n - 1, 4, t, 0);
  }
};

fitted fit(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& dy, double s) {
  fitted f;
  f.x = onebased(x);
  f.n = std::int32_t(x.size());
  f.s.smooth(f.x, onebased(y), onebased(dy), f.n, s);
  f.coef = f.s.coefficients(f.n);
  return f;
}

// s = 0 is the natural interpolating spline, extrapolated by its end cubics.
TEST(smoothspline, zerotargetinterpolates) {
  fitted f = fit({0, 1, 2.5, 3, 4.5}, {1, 3, 2, 5, 4}, {1, 1, 1, 1, 1}, 0);
  EXPECT_EQ(f.s.err, 0);
  // scipy 1.10: CubicSpline(x, y, bc_type="natural")([-1, 0.5, 2.75, 4.5, 6])
  const double t[] = {-1, 0.5, 2.75, 4.5, 6};
  const double expected[] = {-1.0000000000000009, 2.4677419354838714, 3.461021505376344, 4, 3};
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(f.at(t[k]), expected[k], 1e-12) << t[k];
  for (std::int32_t i = 1; i <= 5; ++i)
    EXPECT_EQ(f.s.a[i][1], onebased({1, 3, 2, 5, 4})[i]);
}

TEST(smoothspline, targetmisfitandstraightline) {
  // R 4.2: height, weight of `women`; scipy 1.10 make_smoothing_spline(x, y, w = 1, lam = 209.958)
  // has misfit 15.024, the spline of target 15 within 1 %.
  std::vector<double> h, w = {115, 117, 120, 123, 126, 129, 132, 135, 139, 142, 146, 150, 154, 159, 164};
  for (int i = 58; i <= 72; ++i)
    h.push_back(i);
  fitted f = fit(h, w, std::vector<double>(15, 1.0), 15);
  EXPECT_EQ(f.s.err, 0);
  const double scipy[] = {113.31251059, 116.50192667, 119.6997754,  122.91630924, 126.16319577,
                          129.45247705, 132.79538424, 136.20095081, 139.67437224, 143.21586395,
                          146.8215816,  150.48263269, 154.18616772, 157.91700475, 161.65984728};
  double misfit = 0;
  for (std::int32_t i = 1; i <= 15; ++i) {
    EXPECT_NEAR(f.s.a[i][1], scipy[i - 1], 1e-6 * scipy[i - 1]) << i;
    misfit += (w[i - 1] - f.s.a[i][1]) * (w[i - 1] - f.s.a[i][1]);
  }
  EXPECT_NEAR(misfit, 15, 0.15);

  // A target above the weighted line's misfit (0.2292) gives that line.
  // R 4.2: fitted(lm(y ~ x, weights = 1/s^2)).
  fitted line = fit({1, 2, 3, 4, 5, 6, 7, 8}, {2.1, 3.9, 6.2, 7.8, 10.1, 12.2, 13.8, 16.1},
                    {0.5, 1, 0.5, 2, 1, 0.5, 1, 2}, 0.5);
  const double lm[] = {2.1155303030303028,  4.1151515151515152,  6.1147727272727277,  8.1143939393939402,
                       10.1140151515151508, 12.1136363636363633, 14.1132575757575740, 16.1128787878787847};
  for (std::int32_t i = 1; i <= 8; ++i)
    EXPECT_NEAR(line.s.a[i][1], lm[i - 1], 1e-12) << i;
  EXPECT_NEAR(line.at(20), 0.11590909090909179 + 1.99962121212121202 * 20, 1e-11);

  // Two points: the line through them whatever the target; three: one unknown.
  fitted two = fit({1, 3}, {1, 5}, {1, 1}, 100);
  EXPECT_DOUBLE_EQ(two.at(2), 3);
  EXPECT_DOUBLE_EQ(two.at(5), 9);
  fitted three = fit({0, 1, 2}, {0, 1, 0}, {1, 1, 1}, 0);
  EXPECT_NEAR(three.at(1), 1, 1e-14);
  EXPECT_NEAR(three.at(0.5), 0.6875, 1e-14);  // hand: natural spline 1.5t - 0.5t^3 on [0, 1]
}

// A tie in x makes the misfit no number: the fit must stop and say so instead of iterating forever.
TEST(smoothspline, misfitthatisnonumberfails) {
  fitted tied = fit({1, 2, 2, 3, 4}, {1, 2, 3, 2, 1}, {1, 1, 1, 1, 1}, 1);
  EXPECT_EQ(tied.s.err, 1);
  fitted infinite = fit({1, 2, 3, 4, 5}, {1, 2, 3, 2, 1}, {1, INFINITY, 1, 1, 1}, 1);
  EXPECT_EQ(infinite.s.err, 1);
}

TEST(smoothspline, intervalsearch) {
  const TarrayD xt = onebased({1, 2, 3, 4, 5, 6, 7, 8});
  struct {
    double x;
    std::int32_t ilo, left, mflag;
  } cases[] = {{0.5, 1, 1, -1}, {1, 5, 1, 0}, {4.5, 1, 4, 0}, {4.5, 7, 4, 0}, {7.99, 1, 7, 0},
               {8, 1, 7, 0},    {9, 3, 7, 1}, {2, 2, 2, 0}};
  for (const auto& c : cases) {
    Tsmoothspline s;
    s.ilo = c.ilo;
    std::int32_t left = 0, mflag = 9;
    s.interv(xt, 8, c.x, left, mflag);
    EXPECT_EQ(left, c.left) << c.x << " from " << c.ilo;
    EXPECT_EQ(mflag, c.mflag) << c.x << " from " << c.ilo;
  }
}

TEST(smoothspline, monotonetest) {
  // Pieces of width 1 at 0, 1: slope c2 + c3 h + c4 h^2 / 2.
  struct {
    const char* what;
    double c2a, c3a, c4a, c2b, c3b, c4b;
    bool monotone;
  } cases[] = {
      {"rising straight line", 1, 0, 0, 1, 0, 0, true},
      {"slope touching zero at the last breakpoint", 1, 0, 0, 1, -2, 2, true},
      {"flat first piece skips the sign test", 0, 0, 0, -1, 0, 0, true},
      {"sign change between breakpoints", 1, 0, 0, -1, 0, 0, false},
      {"double root inside a piece", 0.125, -1, 4, 2, 0, 0, false},  // 0.125 - h + 2h^2 at h = 0.25
      {"turning point of a quadratic piece", 1, -4, 0, 1, 0, 0, false},
      {"root just beyond the piece", 1, -0.9, 0, 1, 0, 0, true},
  };
  const TarrayD brk = onebased({0, 1, 2});
  for (const auto& c : cases) {
    TarrayDD coef(5, 3);
    coef[2][1] = c.c2a, coef[3][1] = c.c3a, coef[4][1] = c.c4a;
    coef[2][2] = c.c2b, coef[3][2] = c.c3b, coef[4][2] = c.c4b;
    EXPECT_EQ(monotone(brk, coef, 2), c.monotone) << c.what;
  }
}

TEST(smoothspline, tiesmerge) {
  TarrayD x = onebased({1, 2, 2, 2, 3}), y = onebased({1, 2, 3, 5, 4}), dy = onebased({1, 1, 1, 2, 1});
  ASSERT_EQ(mergeties(5, x, y, dy), 3);
  EXPECT_DOUBLE_EQ(x[2], 2);
  EXPECT_DOUBLE_EQ(y[2], (2 + 3 + 5 / 4.0) / 2.25);
  EXPECT_DOUBLE_EQ(dy[2], 1 / std::sqrt(2.25));
  EXPECT_DOUBLE_EQ(x[3], 3);
  EXPECT_DOUBLE_EQ(y[3], 4);
}

TEST(smoothspline, leaveoneoutfactor) {
  // Three points: only the middle one is left out and every factor fits the same line: 0 wins.
  EXPECT_EQ(crossvalidate(onebased({1, 2, 3}), onebased({1, 3, 3}), onebased({1, 1, 1}), 3, false), 0);
  // Rising then falling: every monotone leave-one-out fit is refused.
  const TarrayD x = onebased({1, 2, 3, 4, 5, 6, 7}), y = onebased({1, 3, 5, 7, 5, 3, 1});
  const TarrayD dy = onebased(std::vector<double>(7, 0.01));
  EXPECT_EQ(crossvalidate(x, y, dy, 7, true), -1);
  const double f = crossvalidate(x, y, dy, 7, false);
  EXPECT_GE(f, 0);
  EXPECT_LE(f, 10);
  EXPECT_NEAR(f / 0.025, std::round(f / 0.025), 1e-9);
}

namespace test_smoothspline {

Tsplineboot bootdata() {
  Tsplineboot d;
  d.npoints = 6;
  d.x = onebased({1, 2, 2, 3, 4, 5});
  d.y = onebased({1, 2, 2.5, 2, 4, 5});
  d.dy = onebased(std::vector<double>(6, 0.3));
  d.xmin = 1;
  d.xmax = 5;
  d.ninterp = 3;
  d.interpx = onebased({1.5, 2.5, 4.5});
  return d;
}

TEST(smoothspline, bootstrapcountsreplicates) {
  Tsplineboot d = bootdata();
  Tgasdev g;
  Tsplinelimits out;
  int progressed = 0;
  secondrandomseed(11);
  auto one = [](double& f) { return f = 1, true; };
  ASSERT_TRUE(splinebootstrap(d, g, one, [&](int) { ++progressed; }, out));
  EXPECT_EQ(progressed, 5);  // when the count stands at 200, 400, .., 1000
  ASSERT_EQ(out.confx.length(), 51);
  EXPECT_DOUBLE_EQ(out.confx[1], 1);
  EXPECT_DOUBLE_EQ(out.confx[50], 5);
  for (std::int32_t g = 1; g <= 50; ++g) {
    EXPECT_TRUE(std::isfinite(out.conflo[g]) && std::isfinite(out.confhi[g])) << g;
    EXPECT_LE(out.conflo[g], out.confhi[g]);
  }
  ASSERT_EQ(out.difflo.length(), 3);
  for (std::int32_t j = 1; j <= 3; ++j)
    EXPECT_LE(out.interplo[j], out.interphi[j]);

  // The same seed, the same limits.
  Tgasdev g2;
  Tsplinelimits again;
  secondrandomseed(11);
  ASSERT_TRUE(splinebootstrap(d, g2, one, {}, again));
  for (std::int32_t j = 1; j <= 3; ++j)
    EXPECT_EQ(out.interplo[j], again.interplo[j]);

  // No usable factor: the tries run out.
  Tsplinelimits none;
  EXPECT_FALSE(splinebootstrap(d, g, [](double&) { return false; }, {}, none));
  EXPECT_FALSE(splinebootstrap(d, g, [](double& f) { return f = -1, true; }, {}, none));
  // A factor above -1 counts, and the 1000th replicate fitted on the last try still completes the run.
  int asked = 0;
  auto late = [&](double& f) { return f = -0.5, ++asked > 1000; };
  EXPECT_TRUE(splinebootstrap(d, g, late, {}, none));
  EXPECT_EQ(asked, 2000);
}

TEST(smoothspline, normaldeviates) {
  secondrandomseed(5);
  Tgasdev g;
  double sum = 0, sq = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const double z = g();
    sum += z;
    sq += z * z;
  }
  EXPECT_NEAR(sum / n, 0, 0.03);
  EXPECT_NEAR(sq / n, 1, 0.04);
  // The second of each pair comes from the cache, without drawing.
  secondrandomseed(5);
  Tgasdev h;
  h();
  const double next = secondrandom();
  secondrandomseed(5);
  Tgasdev k;
  k();
  k();
  EXPECT_EQ(secondrandom(), next);
}

}  // namespace test_smoothspline
}  // namespace test_smoothspline

namespace test_smoothspline_loo {

using test_smoothspline::onebased;

constexpr double rejected = 2147483647.0;

TarrayD without(const TarrayD& v, std::int32_t n, std::int32_t i) {
  TarrayD out(n);
  for (std::int32_t j = 1, o = 0; j <= n; ++j)
    if (j != i) out[++o] = v[j];
  return out;
}

// The former choice of the factor: every interior point left out and the other n - 1 refitted with
// target f^2 (n - 1), each with its own p.
double formercrossvalidate(const TarrayD& x, const TarrayD& y, const TarrayD& dy, std::int32_t n, bool monotonic) {
  double best = rejected, bestf = -1;
  if (n < 3) return bestf;
  const std::int32_t m = n - 1;
  Tsmoothspline fit;
  for (int k = 0; k <= 400; ++k) {
    const double f = 0.025 * k;
    double E = 0;
    for (std::int32_t i = 2; i <= n - 1; ++i) {
      const TarrayD xs = without(x, n, i), ys = without(y, n, i), dys = without(dy, n, i);
      fit.smooth(xs, ys, dys, m, f * f * m);
      if (fit.err == 1) {
        E = rejected;
        break;
      }
      const TarrayDD coef = fit.coefficients(m);
      if (monotonic && !monotone(xs, coef, m - 1)) {
        E = rejected;
        break;
      }
      fit.ilo = 1;
      const double d = fit.ppvalu(xs, coef, m - 1, 4, x[i], 0) - y[i];
      E += d * d;
    }
    if (E < rejected) E = std::sqrt(E);
    if (E < best) {
      best = E;
      bestf = f;
    }
  }
  return bestf;
}

struct points {
  const char* name;
  TarrayD x, y, dy;
  std::int32_t n;
};

// Sorted, with ties merged as the window merges them before it fits.
points make(const char* name, std::vector<double> x, std::vector<double> y, std::vector<double> dy) {
  points p{name, onebased(x), onebased(y), onebased(dy), static_cast<std::int32_t>(x.size())};
  TarrayD order(p.n + 1);
  for (std::int32_t i = 1; i <= p.n; ++i)
    order[i] = i;
  sortpair(p.n, p.x, order);
  TarrayD ys(p.n + 1), dys(p.n + 1);
  for (std::int32_t i = 1; i <= p.n; ++i) {
    ys[i] = p.y[static_cast<std::int32_t>(order[i])];
    dys[i] = p.dy[static_cast<std::int32_t>(order[i])];
  }
  p.y = ys;
  p.dy = dys;
  p.n = mergeties(p.n, p.x, p.y, p.dy);
  return p;
}

std::vector<points> table() {
  std::vector<double> wx, wy, wdy;
  for (int i = 1; i <= 40; ++i) {
    wx.push_back(i * 0.37 + 0.05 * (i % 3));
    wy.push_back(std::sin(i * 0.2) * 4 + 0.6 * std::sin(i * 7.3));
    wdy.push_back(0.3 + 0.2 * (i % 4));
  }
  return {
      make("four points", {1, 2, 3, 4}, {1, 3, 2, 5}, {1, 1, 1, 1}),
      make("five, unequal errors", {0, 1, 2.5, 3, 5}, {2, 1, 4, 3, 6}, {0.5, 1, 2, 0.7, 1}),
      // Rows 2 and 3 share x and are merged into one point.
      make("ties in x", {1, 2, 2, 3, 4, 6, 7}, {1, 2, 3, 2.5, 4, 3, 5}, {1, 1, 2, 1, 1, 0.5, 1}),
      make("on a line", {1, 2, 3, 4, 5, 6}, {2, 4, 6, 8, 10, 12}, {1, 1, 1, 1, 1, 1}),
      make("forty, wavy", wx, wy, wdy),
  };
}

// The factors scored on all cores choose what the former one-by-one refits chose, with and
// without the monotone check, on every case of the table.
TEST(smoothsplineloo, againsttheformerrefits) {
  const points three = make("three", {1, 2, 3}, {1, 3, 3}, {1, 1, 1});
  EXPECT_EQ(crossvalidate(three.x, three.y, three.dy, 3, false), formercrossvalidate(three.x, three.y, three.dy, 3, false));
  // Squared errors past 2147483647 reject every factor, in both.
  const points huge = make("huge", {1, 2, 3}, {0, 1e6, 0}, {1, 1, 1});
  EXPECT_EQ(crossvalidate(huge.x, huge.y, huge.dy, 3, false), -1);
  EXPECT_EQ(formercrossvalidate(huge.x, huge.y, huge.dy, 3, false), -1);
  for (const points& c : table()) {
    SCOPED_TRACE(c.name);
    for (const bool monotonic : {false, true})
      EXPECT_EQ(crossvalidate(c.x, c.y, c.dy, c.n, monotonic), formercrossvalidate(c.x, c.y, c.dy, c.n, monotonic))
          << monotonic;
  }
}

// Each refit is one step of the run, announced before it is made.
TEST(smoothsplineloo, stepsofthechoice) {
  const points c = table().back();
  std::vector<double> done;
  const double f = crossvalidate(c.x, c.y, c.dy, c.n, false, [&](double d, double total) {
    EXPECT_EQ(total, 401.0 * (c.n - 2));
    done.push_back(d);
  });
  ASSERT_EQ(done.size(), 401u * (c.n - 2));
  std::sort(done.begin(), done.end());
  EXPECT_EQ(done.front(), 0);
  EXPECT_EQ(done.back(), 401.0 * (c.n - 2) - 1);
  EXPECT_GE(f, 0);
}

}  // namespace test_smoothspline_loo
