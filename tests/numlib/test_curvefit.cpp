#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numlib/curvefit.h"
#include "numlib/randomgenerators.h"
#include "numlib/svdfit.h"
#include "onebased.h"

using namespace lumo;

namespace test_curvefit {

Twholedata wholeof(const TarrayD& x, const TarrayD& y) {
  Twholedata w{x[1], y[1], y[1], 0};
  for (std::ptrdiff_t i = 2; i < x.length(); ++i) {
    w.maxx = std::max(w.maxx, x[i]);
    w.maxy = std::max(w.maxy, y[i]);
    w.miny = std::min(w.miny, y[i]);
  }
  return w;
}

struct fitted {
  Tcurvefitresult result;
  Tcurveparams p;
};

fitted fit(int eq, bool zero, const std::vector<double>& xs, const std::vector<double>& ys,
           Tcurveparams before = {}) {
  const TarrayD x = onebased(xs), y = onebased(ys);
  std::int32_t err = 0;
  fitted f{{}, before};
  f.result = fitcurve(eq, zero, x, y, static_cast<int>(xs.size()), wholeof(x, y), f.p, err);
  return f;
}

void expectrel(double got, double want, double tol, const char* what) {
  EXPECT_NEAR(got, want, tol * std::fabs(want)) << what;
}

const std::vector<double> onetoten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const std::vector<double> onetotwelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::vector<double> purox = {0.02, 0.02, 0.06, 0.06, 0.11, 0.11, 0.22, 0.22, 0.56, 0.56, 1.1, 1.1};
const std::vector<double> puroy = {76, 47, 97, 107, 123, 139, 159, 152, 191, 201, 207, 200};

TEST(curvefit, curvevalues) {
  const Tcurveparams p{2, 0.5, 3, 1};
  const double x = 2;
  struct value {
    int eq;
    bool zero;
    double want;  // by hand
  } cases[] = {
      {linearcurve, false, 2 * 2 + 0.5},
      {linearcurve, true, 4},
      {quadraticcurve, false, 2 * 4 + 1 + 3},
      {quadraticcurve, true, 9},
      {powercurve, false, 2 * std::sqrt(2.0) + 3},
      {exponentialcurve, true, 2 * std::exp(1.0)},
      {bertalanffycurve, false, 2 * (1 - 0.5 * std::exp(-6.0))},
      {michaeliscurve, false, 4 / 2.5},
      {logisticcurve, false, 2 / (1 + 0.5 * std::exp(-6.0))},
      {gompertzcurve, false, 2 * std::exp(0.5 * std::exp(6.0))},
      {gaussiancurve, false, 2 * std::exp(-2.25 / 18)},
      {hillcurve, false, 1 + 1 / (1 + std::pow(0.25, 3))},
      {hillcurve, true, 2 / (1 + std::pow(0.25, 3))},
      {10, false, 0},
  };
  for (const value& c : cases)
    EXPECT_DOUBLE_EQ(curvevalue(c.eq, p, x, c.zero), c.want) << c.eq << " " << c.zero;
  // Where the Michaelis-Menten denominator vanishes the curve has no value.
  EXPECT_EQ(curvevalue(michaeliscurve, {1, -2, 0, 0}, 2, false), missingvalue);

  const TarrayD g = curvegrid(0.02, 1.1, 200);
  ASSERT_EQ(g.length(), 201);
  EXPECT_DOUBLE_EQ(g[1], 0.02);
  EXPECT_DOUBLE_EQ(g[200], 1.1);
  EXPECT_DOUBLE_EQ(g[2], 0.02 + 1.08 / 199);
}

TEST(curvefit, parametercounts) {
  // k of the corrected Akaike criterion, and the parameters each model shows.
  const int k[curvemodelcount][2] = {{2, 1}, {3, 2}, {3, 2}, {3, 2}, {3, 3},
                                     {2, 2}, {3, 3}, {3, 3}, {3, 3}, {4, 3}};
  for (int eq = 0; eq < curvemodelcount; ++eq)
    for (int z = 0; z < 2; ++z) {
      EXPECT_EQ(curveparamcount(eq, z), k[eq][z]) << eq;
      int shown = 0;
      for (int j = 1; j <= 4; ++j)
        shown += curveuses(eq, z, j);
      EXPECT_EQ(shown, k[eq][z]) << eq << " " << z;
    }
  EXPECT_FALSE(curveuses(hillcurve, true, 4));
  EXPECT_TRUE(curveuses(hillcurve, true, 3));
  EXPECT_FALSE(curveuses(quadraticcurve, true, 3));
}

// R: coef(lm(y ~ 0 + x + I(x^2))) and lm(y ~ x + I(x^2)) on cars-like pairs; the quadratic is
// solved through the decomposition, whose empty constant column must give c = 0.
TEST(curvefit, linearandquadratic) {
  fitted line = fit(linearcurve, false, {1, 2, 3, 4, 5}, {-1, 1, 3, 5, 7});
  ASSERT_TRUE(line.result.ok);
  EXPECT_NEAR(line.p.a, 2, 1e-12);
  EXPECT_NEAR(line.p.b, -3, 1e-12);
  fitted origin = fit(linearcurve, true, {1, 2, 3, 4, 5}, {-1, 1, 3, 5, 7});
  EXPECT_NEAR(origin.p.a, 65.0 / 55, 1e-12);
  EXPECT_EQ(origin.p.b, 0);

  // R: coef(lm(y ~ x + I(x^2))) for y = x^2 - 2x + 1 is exact.
  fitted q = fit(quadraticcurve, false, {0, 1, 2, 3, 4}, {1, 0, 1, 4, 9});
  ASSERT_TRUE(q.result.ok);
  EXPECT_NEAR(q.p.a, 1, 1e-10);
  EXPECT_NEAR(q.p.b, -2, 1e-10);
  EXPECT_NEAR(q.p.c, 1, 1e-10);
  // R: coef(lm(dist ~ 0 + speed + I(speed^2), cars)): 1.23902995651, 0.09013877243.
  const std::vector<double> speed = {4,  4,  7,  7,  8,  9,  10, 10, 10, 11, 11, 12, 12, 12, 12, 13, 13,
                                     13, 13, 14, 14, 14, 14, 15, 15, 15, 16, 16, 17, 17, 17, 18, 18, 18,
                                     18, 19, 19, 19, 20, 20, 20, 20, 20, 22, 23, 24, 24, 24, 24, 25};
  const std::vector<double> dist = {2,  10, 4,  22, 16, 10, 18, 26, 34, 17, 28, 14, 20, 24, 28,  26, 34,
                                    34, 46, 26, 36, 60, 80, 20, 26, 54, 32, 40, 32, 40, 50, 42,  56, 76,
                                    84, 36, 46, 68, 32, 48, 52, 56, 64, 66, 54, 70, 92, 93, 120, 85};
  fitted qz = fit(quadraticcurve, true, speed, dist);
  ASSERT_TRUE(qz.result.ok);
  expectrel(qz.p.a, 0.09013877243, 1e-9, "a");
  expectrel(qz.p.b, 1.23902995651, 1e-9, "b");
  EXPECT_NEAR(qz.p.c, 0, 1e-12);
}

// Expected: scipy.optimize.leastsq from the same start values (each computed there from the
// transforms by hand) with ftol = xtol = gtol = epsfcn = 1e-14, factor 100, maxfev 100 (n + 1); the
// data are noisy curves made once with numpy and rounded to three decimals.
TEST(curvefit, fittedcurvesagreewithanindependentfitter) {
  struct model {
    int eq;
    bool zero;
    std::vector<double> x, y;
    Tcurveparams want;
    bool hasd;
  } cases[] = {
      {exponentialcurve,
       false,
       onetoten,
       {4.665, 5.565, 6.384, 7.409, 9.018, 10.663, 13.184, 16.261, 19.001, 22.981},
       {3.0482802741, 0.1986157901, 0.8733100755, 0},
       false},
      {exponentialcurve,
       true,
       onetoten,
       {4.665, 5.565, 6.384, 7.409, 9.018, 10.663, 13.184, 16.261, 19.001, 22.981},
       {3.6589843202, 0.1836197105, 0, 0},
       false},
      {bertalanffycurve,
       false,
       onetoten,
       {17.055, 25.589, 31.789, 35.702, 39.936, 43.118, 43.414, 45.552, 45.455, 46.728},
       {48.4937209263, 0.8947085003, 0.3193244603, 0},
       false},
      {logisticcurve,
       false,
       onetotwelve,
       {2.607, 11.438, 18.861, 35.95, 52.782, 68.598, 76.706, 88.937, 94.682, 97.564, 95.599, 98.374},
       {98.3312572452, 32.9475970383, 0.7167966397, 0},
       false},
      {gompertzcurve,
       false,
       onetotwelve,
       {4.01, 12.046, 25.572, 34.463, 46.509, 56.981, 61.851, 67.796, 71.883, 74.444, 74.329, 77.524},
       {78.8458435576, -4.2404339318, -0.4188405745, 0},
       false},
      {gaussiancurve,
       false,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       {0.383, 0.13, 1.525, 3.27, 5.937, 9.225, 10.152, 8.585, 6.08, 3.362, 1.316, 0.576, 0.098, 0.155,
        0.291},
       {10.0863999567, 6.9813253989, 1.9975187216, 0},
       false},
      {hillcurve,
       false,
       {1, 2, 3, 4, 5, 6, 7, 8},
       {1.765, 3.81, 5.407, 6.785, 7.38, 8.084, 8.564, 9.07},
       {11.4192749438, 3.1535247623, 1.4252578652, -0.1244515914},
       true},
      {hillcurve,
       true,
       {1, 2, 3, 4, 5, 6, 7, 8},
       {1.765, 3.81, 5.407, 6.785, 7.38, 8.084, 8.564, 9.07},
       {11.2787758617, 3.1487106504, 1.4685362415, 0},
       true},
      // The treated Puromycin rows (R's nls stops earlier, at 212.6836 and 0.06412111).
      {michaeliscurve, false, purox, puroy, {212.68374315, 0.064121281694, 0, 0}, false},
  };
  for (const model& m : cases) {
    SCOPED_TRACE(testing::Message() << "model " << m.eq << (m.zero ? " zero constant" : ""));
    fitted f = fit(m.eq, m.zero, m.x, m.y, {0, 0, 77, 77});
    ASSERT_TRUE(f.result.ok) << f.result.message;
    const double tol = 1e-6;
    expectrel(f.p.a, m.want.a, tol, "a");
    expectrel(f.p.b, m.want.b, tol, "b");
    if (curveuses(m.eq, m.zero, 3)) expectrel(f.p.c, m.want.c, tol, "c");
    if (m.hasd) {
      if (m.zero)
        EXPECT_EQ(f.p.d, 0);
      else
        expectrel(f.p.d, m.want.d, 1e-5, "d");
    }
  }
}

TEST(curvefit, unusedparameterskeeptheirvalues) {
  fitted mm = fit(michaeliscurve, false, purox, puroy, {0, 0, 5, 6});
  ASSERT_TRUE(mm.result.ok);
  EXPECT_EQ(mm.p.c, 5);
  EXPECT_EQ(mm.p.d, 6);
  // Zero constant power: the constant is 0, not a leftover.
  fitted pw = fit(powercurve, true, {1, 2, 3, 4}, {3, 5.5, 8, 10}, {0, 0, 9, 9});
  ASSERT_TRUE(pw.result.ok);
  EXPECT_EQ(pw.p.c, 0);
}

TEST(curvefit, threehillpairskeepthestartvalues) {
  // Four parameters for three pairs: the fitter returns the start values, which are those of the
  // line fit of the transform on ln x (by hand: slope 11.551, intercept -7.776).
  fitted h = fit(hillcurve, false, {1, 2, 4}, {1, 3, 4});
  ASSERT_TRUE(h.result.ok);
  EXPECT_EQ(h.p.a, 4);
  EXPECT_EQ(h.p.d, 1);
  EXPECT_NEAR(h.p.c, 11.551, 5e-4);
  EXPECT_NEAR(h.p.b, 1.9604, 5e-5);
}

TEST(curvefit, refusals) {
  const std::string cannot = cannotfitmessage;
  struct refusal {
    int eq;
    std::vector<double> x, y;
    std::string message;
  } cases[] = {
      {powercurve, {1, -2, 3}, {1, 2, 3}, "Negative values not accepted for this equation"},
      {powercurve, {1, 2, 3}, {1, -2, 3}, "Negative values not accepted for this equation"},
      {exponentialcurve, {-1, 2, 3}, {1, -2, 3}, "Negative y values not accepted for this equation"},
      {logisticcurve, {1, 2, 3}, {1, 2, -3}, "Negative y values not accepted for this equation"},
      {gompertzcurve, {1, 2, 3}, {-1, 2, 3}, "Negative y values not accepted for this equation"},
      {michaeliscurve, {1, 0, 3}, {1, 2, 3}, "Cannot fit x=0 values"},
      {hillcurve, {1, 2, 3}, {1, 0, 3}, "Negative or zero values not accepted for this equation"},
      {hillcurve, {0, 2, 3}, {1, 2, 3}, "Negative or zero values not accepted for this equation"},
      // Start values that cannot be formed.
      {hillcurve, {1, 2, 3}, {2, 2, 2}, cannot},         // no range of y
      {gaussiancurve, {1, 2, 3}, {1, -1, 0}, cannot},    // the weights sum to 0
      {gaussiancurve, {1, 2, 3}, {-1, 4, -1}, cannot},   // one positive y: no spread
      {bertalanffycurve, {1, 2, 3}, {0, 0, 0}, cannot},  // maxy = 0
      {michaeliscurve, {1, 2, 3}, {2, 4, 6}, cannot},    // y/x constant: a zero denominator
  };
  for (const refusal& r : cases) {
    SCOPED_TRACE(testing::Message() << "model " << r.eq << " y1 " << r.y[0]);
    const Tcurveparams before{11, 12, 13, 14};
    fitted f = fit(r.eq, false, r.x, r.y, before);
    EXPECT_FALSE(f.result.ok);
    EXPECT_EQ(f.result.message, r.message);
    EXPECT_EQ(f.p.a, 11);
    EXPECT_EQ(f.p.b, 12);
    EXPECT_EQ(f.p.c, 13);
    EXPECT_EQ(f.p.d, 14);
  }
  // An x of exactly 0 is fine for the power curve, whose start takes ln(0 + 1e-9).
  EXPECT_TRUE(fit(powercurve, false, {0, 1, 2, 3}, {0.5, 3, 5, 9}).result.ok);
}

TEST(curvefit, resamplerules) {
  const TarrayD same = vec({2, 2, 2}), y = vec({1, 2, 3});
  const Twholedata whole{3, 3, 1, 0};
  Tcurveparams p;
  // A resample of one x value: the line fits fail, the decomposition still solves (minimum norm).
  for (int eq :
       {linearcurve, powercurve, exponentialcurve, bertalanffycurve, logisticcurve, gompertzcurve, hillcurve})
    EXPECT_FALSE(fitresample(eq, false, same, y, 3, whole, p)) << eq;
  EXPECT_FALSE(fitresample(michaeliscurve, false, same, y, 3, whole, p));
  ASSERT_TRUE(fitresample(quadraticcurve, false, same, y, 3, whole, p));
  EXPECT_NEAR(p.a * 4 + p.b * 2 + p.c, 2, 1e-9);

  // The Gaussian refuses resamples without weight, or without a positive y.
  EXPECT_FALSE(fitresample(gaussiancurve, false, vec({1, 2, 3}), vec({1, -1, 0}), 3, whole, p));
  EXPECT_FALSE(fitresample(gaussiancurve, false, vec({1, 2, 3}), vec({-1, -2, -4}), 3, whole, p));
  // Only Hill keeps d, and only without the zero constant.
  const TarrayD hx = onebased({1, 2, 3, 4, 5, 6, 7, 8});
  const TarrayD hy = onebased({1.765, 3.81, 5.407, 6.785, 7.38, 8.084, 8.564, 9.07});
  Tcurveparams q{0, 0, 0, 5};
  ASSERT_TRUE(fitresample(hillcurve, true, hx, hy, 8, wholeof(hx, hy), q));
  EXPECT_EQ(q.d, 0);
  q = {0, 0, 0, 5};
  ASSERT_TRUE(fitresample(exponentialcurve, false, hx, hy, 8, wholeof(hx, hy), q));
  EXPECT_EQ(q.d, 0);
}

// Expected: the same bootstrap written once in numpy (tests/data has no copy; the script replays
// the second generator s := s * 134775813 + 1 mod 2^32, index trunc(s n / 2^32), the straight-line
// fit, a resample of equal x refused and redrawn, and sorted positions 50 and 1950 of 1999).
TEST(curvefit, linearbootstrapmatchesanindependentreplay) {
  const TarrayD x = onebased(purox), y = onebased(puroy);
  secondrandomseed(12345);
  Tcurvebootstrap out;
  std::vector<double> seen;
  ASSERT_TRUE(curvebootstrap(
      linearcurve, false, x, y, 12, wholeof(x, y), 0.02, 1.1, 200, 1999, 9999,
      [&](double done, double total) {
        seen.push_back(done);
        EXPECT_EQ(total, 1999);
      },
      out));
  expectrel(out.lo.a, 78.35935239850427, 1e-9, "slope lo");
  expectrel(out.hi.a, 245.2695395707029, 1e-9, "slope hi");
  expectrel(out.lo.b, 75.89916716240332, 1e-9, "intercept lo");
  expectrel(out.hi.b, 128.40897874271045, 1e-9, "intercept hi");
  EXPECT_EQ(out.lo.c, 0);
  EXPECT_EQ(out.hi.d, 0);
  ASSERT_EQ(out.conflo.length(), 201);
  expectrel(out.conflo[1], 79.99563794983641, 1e-9, "band lo 1");
  expectrel(out.confhi[1], 130.1399468556245, 1e-9, "band hi 1");
  expectrel(out.conflo[100], 149.94501878182612, 1e-9, "band lo 100");
  expectrel(out.confhi[100], 216.67051102398148, 1e-9, "band hi 100");
  expectrel(out.conflo[200], 206.24810705546227, 1e-9, "band lo 200");
  expectrel(out.confhi[200], 349.63692214724534, 1e-9, "band hi 200");
  // A step before every replicate: the replicates done, 0 .. 1998.
  ASSERT_EQ(seen.size(), 1999u);
  for (std::size_t r = 0; r < seen.size(); ++r)
    ASSERT_EQ(seen[r], static_cast<double>(r));
}

TEST(curvefit, bootstrapattemptsrunout) {
  // A resample of three equal x fails one attempt in three on average: 1999 attempts cannot give
  // 1999 replicates, 9999 can.
  const TarrayD x = vec({1, 1, 2}), y = vec({1, 2, 3});
  Tcurvebootstrap out;
  secondrandomseed(7);
  EXPECT_FALSE(curvebootstrap(linearcurve, false, x, y, 3, wholeof(x, y), 1, 2, 200, 1999, 1999, {}, out));
  EXPECT_EQ(out.conflo.length(), 0);
  secondrandomseed(7);
  EXPECT_TRUE(curvebootstrap(linearcurve, false, x, y, 3, wholeof(x, y), 1, 2, 200, 1999, 9999, {}, out));
  // Every successful resample holds both x values: slopes of lines through (1, .) and (2, .).
  EXPECT_GE(out.lo.a, -1 - 1e-12);
  EXPECT_LE(out.hi.a, 2 + 1e-12);
}

TEST(curvefit, svdfitbasis) {
  // A basis of 1, x and a copy of x: the decomposition's minimum-norm solution splits the slope
  // evenly between the two equal columns (R: MASS::ginv(X) %*% y).
  const TarrayD x = vec({0, 1, 2, 3}), y = vec({1, 3, 5, 7});
  TarrayEE u(5, 4), v(4, 4);
  TarrayE w(4), a(4);
  std::int32_t err = 0;
  svdfit(x, y, 4, a, 3, u, v, w, err, [](double t, TarrayE& p) {
    p[1] = 1;
    p[2] = t;
    p[3] = t;
  });
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(a[1], 1, 1e-10);
  EXPECT_NEAR(a[2], 1, 1e-10);
  EXPECT_NEAR(a[3], 1, 1e-10);
}

TEST(curvefit, hillbootstrapstaysonthefittedparameters) {
  // Hill's curve is unchanged when a and d are exchanged and c negated. Each replicate must land on the
  // parametrisation of the whole data's fit, or intervals about a, c and d lose their meaning; on 40
  // pairs close to 1 + 9 / (1 + (3/x)^2) every parameter's replicate range holds its fitted value.
  const int n = 40;
  TarrayD x(n + 1), y(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = 0.25 * i;
    y[i] = 1 + 9 / (1 + std::pow(3 / x[i], 2)) + 0.3 * std::sin(7.0 * i);
  }
  Twholedata whole = wholeof(x, y);
  Tcurveparams p;
  std::int32_t err = 0;
  ASSERT_TRUE(fitcurve(hillcurve, false, x, y, n, whole, p, err).ok);
  EXPECT_GT(p.c, 0);
  whole.b = p.b;
  secondrandomseed(3);
  Tcurvebootstrap out;
  ASSERT_TRUE(curvebootstrap(hillcurve, false, x, y, n, whole, 0.25, 10, 200, 1999, 9999, {}, out));
  const double fit[4] = {p.a, p.b, p.c, p.d}, lo[4] = {out.lo.a, out.lo.b, out.lo.c, out.lo.d},
               hi[4] = {out.hi.a, out.hi.b, out.hi.c, out.hi.d};
  for (int k = 0; k < 4; ++k) {
    EXPECT_LT(lo[k], fit[k]) << "parameter " << k + 1;
    EXPECT_GT(hi[k], fit[k]) << "parameter " << k + 1;
  }
}

}  // namespace test_curvefit
