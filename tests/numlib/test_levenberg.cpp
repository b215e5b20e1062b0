#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "numlib/levenbergUnit.h"
#include "onebased.h"

using namespace lumo;

namespace test_levenberg {

struct fitresult {
  TarrayD p;
  levmarstatus status;
};

fitresult fit(int model, bool zeroconst, const std::vector<double>& start, const std::vector<double>& x,
              const std::vector<double>& y, const levmarcontrol& control = levmarcontrol{}, int n = -1) {
  fitresult r{zerobased(start), {}};
  if (n < 0) n = static_cast<int>(start.size());
  levmarfit(n, r.p, onebased(x), onebased(y), static_cast<int>(x.size()), model, zeroconst, control,
            r.status);
  return r;
}

const std::vector<double> logisticx = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const std::vector<double> logisticy = {1.7167, 3.0001, 5.0864, 6.8595, 8.3770, 9.0610,
                                       9.6448, 9.9085, 9.8576, 9.9928, 9.9433};

TEST(levmarcontrol, defaults) {
  levmarcontrol c;
  EXPECT_EQ(c.ftol, 1e-14);
  EXPECT_EQ(c.xtol, 1e-14);
  EXPECT_EQ(c.gtol, 1e-14);
  EXPECT_EQ(c.epsilon, 1e-14);
  EXPECT_EQ(c.stepbound, 100);
  EXPECT_EQ(c.maxcall, 100);
  EXPECT_EQ(c.scalediag, 1);
  EXPECT_EQ(c.printflags, 0);
}

TEST(levmarfit, exactfitatstartendsatonce) {
  // 3x/(1+x) at 1, 2, 5 is 1.5, 2, 2.5 exactly in binary.
  fitresult r = fit(5, false, {3, 1}, {1, 2, 5}, {1.5, 2, 2.5});
  EXPECT_EQ(r.status.info, 0);
  EXPECT_EQ(r.status.nfev, 1);
  EXPECT_EQ(r.status.fnorm, 0);
  EXPECT_EQ(r.p[0], 3);
  EXPECT_EQ(r.p[1], 1);
}

TEST(levmarfit, unknownmodelendsatonce) {
  fitresult r = fit(42, false, {2.5, -1}, {1, 2, 3}, {4, 5, 6});
  EXPECT_EQ(r.status.info, 0);
  EXPECT_EQ(r.status.nfev, 1);
  EXPECT_EQ(r.p[0], 2.5);
  EXPECT_EQ(r.p[1], -1);
}

TEST(levmarfit, improperinputevaluatesnothing) {
  // Fewer points than parameters.
  fitresult r = fit(6, false, {8, 3, 1}, {0, 1}, {1, 2});
  EXPECT_EQ(r.status.info, 10);
  EXPECT_EQ(r.status.nfev, 0);
  EXPECT_EQ(r.p[0], 8);
  EXPECT_EQ(r.p[1], 3);
  EXPECT_EQ(r.p[2], 1);

  struct bad {
    const char* what;
    void (*spoil)(levmarcontrol&);
  };
  const bad cases[] = {
      {"ftol < 0", [](levmarcontrol& c) { c.ftol = -1e-14; }},
      {"xtol < 0", [](levmarcontrol& c) { c.xtol = -1e-14; }},
      {"gtol < 0", [](levmarcontrol& c) { c.gtol = -1e-14; }},
      {"step bound 0", [](levmarcontrol& c) { c.stepbound = 0; }},
      {"step bound < 0", [](levmarcontrol& c) { c.stepbound = -1; }},
      {"no evaluations", [](levmarcontrol& c) { c.maxcall = 0; }},
  };
  for (const auto& c : cases) {
    levmarcontrol control;
    c.spoil(control);
    fitresult s = fit(6, false, {8, 3, 1}, logisticx, logisticy, control);
    EXPECT_EQ(s.status.info, 10) << c.what;
    EXPECT_EQ(s.status.nfev, 0) << c.what;
    EXPECT_EQ(s.p[0], 8) << c.what;
  }

  // n = 0, and a parameter array shorter than n.
  EXPECT_EQ(fit(6, false, {}, logisticx, logisticy).status.info, 10);
  EXPECT_EQ(fit(6, false, {8, 3}, logisticx, logisticy, levmarcontrol{}, 3).status.info, 10);
}

// Reference: scipy.optimize.leastsq (the same algorithm) with ftol = xtol = gtol = epsfcn = 1e-14,
// factor 100, maxfev 400: p = 9.995725546186934, 4.973481945397241, 0.8023156091074138,
// residual norm 0.22448244524525482.
TEST(levmarfit, logisticmatchesreference) {
  fitresult r = fit(6, false, {8, 3, 1}, logisticx, logisticy);
  const double expected[] = {9.995725546186934, 4.973481945397241, 0.8023156091074138};
  for (int j = 0; j < 3; ++j)
    EXPECT_NEAR(r.p[j], expected[j], 1e-7 * expected[j]) << j;
  EXPECT_NEAR(r.status.fnorm, 0.22448244524525482, 1e-8 * 0.22448244524525482);
  EXPECT_GE(r.status.info, 1);
  EXPECT_LE(r.status.info, 8);
  EXPECT_NE(r.status.info, 5);
  EXPECT_LE(r.status.nfev, 400);
}

// The UMAP kernel fit: reference from scipy.optimize.leastsq as above (maxfev 300):
// a = 1.5768412480535556, b = 0.8949049621225612.
TEST(levmarfit, umapkernelleavesfurtherparameters) {
  std::vector<double> x(1000), y(1000);
  for (int i = 0; i < 1000; ++i) {
    x[i] = 3.0 * i / 999;
    y[i] = x[i] < 0.1 ? 1 : std::exp(-(x[i] - 0.1));
  }
  fitresult r = fit(99, true, {1, 1, 42}, x, y, levmarcontrol{}, 2);
  EXPECT_NEAR(r.p[0], 1.5768412480535556, 1e-7 * 1.5768412480535556);
  EXPECT_NEAR(r.p[1], 0.8949049621225612, 1e-7 * 0.8949049621225612);
  EXPECT_EQ(r.p[2], 42);
}

TEST(levmarfit, exactdatareachexactfitoroneofthetolerances) {
  // Noise-free Michaelis-Menten data from a distant start: the fit must find the curve.
  std::vector<double> x = {0.5, 1, 2, 4, 8, 16}, y;
  for (double v : x)
    y.push_back(7 * v / (3 + v));
  fitresult r = fit(5, false, {1, 1}, x, y);
  EXPECT_NEAR(r.p[0], 7, 1e-9);
  EXPECT_NEAR(r.p[1], 3, 1e-9);
  EXPECT_NE(r.status.info, 5);
  EXPECT_NE(r.status.info, 10);
}

TEST(levmarfit, withoutautomaticscaling) {
  levmarcontrol control;
  control.scalediag = 0;
  fitresult r = fit(6, false, {8, 3, 1}, logisticx, logisticy, control);
  EXPECT_NEAR(r.p[0], 9.995725546186934, 1e-6);
  EXPECT_NEAR(r.p[1], 4.973481945397241, 1e-6);
  EXPECT_NEAR(r.p[2], 0.8023156091074138, 1e-6);
}

class fpflags : public ::testing::Test {
protected:
  void SetUp() override { std::feclearexcept(FE_ALL_EXCEPT); }
  void TearDown() override { std::feclearexcept(FE_ALL_EXCEPT); }
  static int raised() { return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); }
};

TEST_F(fpflags, powerofnegativexatstart) {
  // (-1)^0.5 is undefined at the start values: nothing can be fitted.
  fitresult r = fit(2, true, {1, 0.5}, {-1, 1, 2}, {1, 1, 1.4});
  EXPECT_EQ(r.status.info, 10);
  EXPECT_EQ(r.status.nfev, 1);
  EXPECT_EQ(r.p[0], 1);
  EXPECT_EQ(r.p[1], 0.5);
  EXPECT_EQ(raised(), 0);
}

TEST_F(fpflags, undefinedjacobiancolumn) {
  // An integer exponent is defined at x = -1, the difference step away from it is not.
  fitresult r = fit(2, true, {1, 2}, {-1, 1, 2}, {1, 1, 3});
  EXPECT_EQ(r.status.info, 10);
  EXPECT_EQ(r.status.nfev, 3); // start, the p0 column, the failing p1 column
  EXPECT_EQ(r.p[0], 1);
  EXPECT_EQ(r.p[1], 2);
  // Residuals 0, 0, -1 at the start values.
  EXPECT_EQ(r.status.fnorm, 1);
  EXPECT_EQ(raised(), 0);
}

TEST_F(fpflags, callersflagsarekept) {
  std::feraiseexcept(FE_DIVBYZERO);
  fit(2, true, {1, 0.5}, {-1, 1, 2}, {1, 1, 1.4});
  EXPECT_EQ(raised(), FE_DIVBYZERO);
}

TEST_F(fpflags, infinitetrialisunsuccessful) {
  // From this start the search tries a negative exponent on its way, where 0^p1 is infinite at
  // x = 0: that trial must only shrink the step bound, and the fit still finds 3 x^0.5 + 1.
  std::vector<double> x = {0, 1, 2, 3, 4, 5}, y;
  for (double v : x)
    y.push_back(3 * std::sqrt(v) + 1);
  fitresult r = fit(2, false, {0.1, 2, 0}, x, y);
  EXPECT_NE(r.status.info, 10);
  EXPECT_NEAR(r.p[0], 3, 1e-9);
  EXPECT_NEAR(r.p[1], 0.5, 1e-9);
  EXPECT_NEAR(r.p[2], 1, 1e-9);
  EXPECT_EQ(raised(), 0);
}

struct modelcase {
  int model;
  double zeroconst, free; // y - f(x) with and without zero constant
};

// y = 10 at x = 2 with p = (3, 1, 2, 5); values from the model formulas in double precision (Python).
TEST(levmarresiduals, ninemodels) {
  const modelcase cases[] = {
      {2, 4, 2},
      {3, -12.167168296791949, -14.167168296791949},
      {4, 7.0549469166662027, 7.0549469166662027},
      {5, 8, 8},
      {6, 7.0539586298862744, 7.0539586298862744},
      {7, -1.5445306687903673e+24, -1.5445306687903673e+24},
      {8, 7.3525092922462134, 7.3525092922462134},
      {9, 7.5999999999999996, 6.5999999999999996},
      {99, 9.9230769230769234, 9.9230769230769234},
  };
  TarrayD p = zerobased({3, 1, 2, 5}), x = onebased({2}), y = onebased({10});
  for (const auto& c : cases) {
    for (bool zc : {true, false}) {
      TarrayD fvec(1);
      levmarresiduals(p, 1, fvec, x, y, c.model, zc);
      double expected = zc ? c.zeroconst : c.free;
      EXPECT_NEAR(fvec[0], expected, 1e-14 * std::fabs(expected))
          << "model " << c.model << " zeroconst " << zc;
    }
  }
}

TEST(levmarresiduals, gompertzcutsandhill) {
  TarrayD fvec(2);
  // p2 x = 100 is cut to 70, and the inner exp(70) is cut to 70 again: f = exp(70).
  levmarresiduals(zerobased({1, 1, 1}), 1, fvec, onebased({100}), onebased({1}), 7, false);
  EXPECT_DOUBLE_EQ(fvec[0], 1 - 2.5154386709191672e30);
  // Only the cut of p2 x applies: e = 1e-30 exp(70) = 2.515438670919167, f = exp(e) (Python).
  levmarresiduals(zerobased({1, 1e-30, 1}), 1, fvec, onebased({100}), onebased({1}), 7, false);
  EXPECT_DOUBLE_EQ(fvec[0], 1 - 12.372034840793022);
  // Hill with constant: 1 + (4 - 1) / (1 + (1/2)^2) = 3.4.
  levmarresiduals(zerobased({4, 1, 2, 1}), 1, fvec, onebased({2}), onebased({5}), 9, false);
  EXPECT_DOUBLE_EQ(fvec[0], 5 - 3.4);
  // An unknown model writes nothing.
  fvec[0] = 123;
  fvec[1] = 456;
  levmarresiduals(zerobased({4, 1, 2, 1}), 2, fvec, onebased({2, 3}), onebased({5, 6}), 1, false);
  EXPECT_EQ(fvec[0], 123);
  EXPECT_EQ(fvec[1], 456);
}

TEST(euclidnorm, scaledsums) {
  struct normcase {
    std::vector<double> v;
    int n, start;
    double expected;
  };
  const normcase cases[] = {
      {{3, 4}, 2, 0, 5},
      {{99, 3, -4, 99}, 2, 1, 5}, // start offset
      {{1e200, -1e200}, 2, 0, std::sqrt(2.0) * 1e200},
      {{1e-200, 1e-200}, 2, 0, std::sqrt(2.0) * 1e-200},
      {{3e-170, 4e-170}, 2, 0, 5e-170},
      {{1e-170, 3, 4}, 3, 0, 5},
      {{1e160, 1, 1e-170}, 3, 0, 1e160},
      {{0, 0, 0}, 3, 0, 0},
      {{7}, 0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(euclidnorm(c.n, c.start, zerobased(c.v)), c.expected, 1e-15 * c.expected)
        << c.v.size() << " start " << c.start;
}

namespace test_levenberg {

// A column by column m x n matrix.
struct matrix {
  int m, n;
  TarrayD a;
  double operator()(int i, int j) const { return a[j * m + i]; }
};

matrix testmatrix() {
  // Columns of very different norms, so that pivoting reorders them.
  const double values[4][3] = {{1, 10, 0.5}, {2, -3, 0.25}, {0, 4, 1}, {1, 7, -0.5}};
  matrix A{4, 3, TarrayD(12)};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j)
      A.a[j * 4 + i] = values[i][j];
  return A;
}

// Upper triangle R of the factorisation: off-diagonal from the array, diagonal from rdiag.
double relement(const TarrayD& qr, const TarrayD& rdiag, int m, int i, int j) {
  if (i > j) return 0;
  return i == j ? rdiag[j] : qr[j * m + i];
}

TEST(qrfactor, pivotedfactorisationreproducesthegrammatrix) {
  matrix A = testmatrix();
  TarrayD qr = A.a, rdiag(3), acnorm(3), wa(3);
  TarrayI ipvt(3);
  qrfactor(4, 3, qr, true, ipvt, rdiag, acnorm, wa);

  EXPECT_EQ(ipvt[0], 1); // the column of largest norm first
  std::vector<bool> seen(3);
  for (int j = 0; j < 3; ++j)
    seen[ipvt[j]] = true;
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  for (int j = 0; j < 3; ++j) {
    double s = 0;
    for (int i = 0; i < 4; ++i)
      s += A(i, j) * A(i, j);
    EXPECT_NEAR(acnorm[j], std::sqrt(s), 1e-14 * std::sqrt(s));
  }
  for (int j = 1; j < 3; ++j)
    EXPECT_LE(std::fabs(rdiag[j]), std::fabs(rdiag[j - 1]) * (1 + 1e-14));
  // R^T R = (A P)^T (A P).
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) {
      double gram = 0, rr = 0;
      for (int i = 0; i < 4; ++i)
        gram += A(i, ipvt[j]) * A(i, ipvt[k]);
      for (int i = 0; i < 3; ++i)
        rr += relement(qr, rdiag, 4, i, j) * relement(qr, rdiag, 4, i, k);
      EXPECT_NEAR(rr, gram, 1e-12 * (1 + std::fabs(gram))) << j << "," << k;
    }
}

namespace {

// The factorisation of the test matrix in the form the solvers take: R with its diagonal in place
// (leading dimension m) and Q^T b, found from R^T (Q^T b) = P^T A^T b so that it does not depend
// on the Householder vectors.
struct factored {
  matrix A;
  TarrayD r, qtb, b;
  TarrayI ipvt;
};

factored factortestmatrix(const std::vector<double>& b) {
  factored f{testmatrix(), {}, TarrayD(3), zerobased(b), TarrayI(3)};
  f.r = f.A.a;
  TarrayD rdiag(3), acnorm(3), wa(3);
  qrfactor(4, 3, f.r, true, f.ipvt, rdiag, acnorm, wa);
  for (int j = 0; j < 3; ++j)
    f.r[j * 4 + j] = rdiag[j];
  for (int j = 0; j < 3; ++j) {
    double atb = 0;
    for (int i = 0; i < 4; ++i)
      atb += f.A(i, f.ipvt[j]) * f.b[i];
    for (int i = 0; i < j; ++i)
      atb -= f.r[j * 4 + i] * f.qtb[i];
    f.qtb[j] = atb / f.r[j * 4 + j];
  }
  return f;
}

// Largest element of (A^T A + D D) x - A^T b.
double normalequationerror(const factored& f, const TarrayD& d, const TarrayD& x) {
  double worst = 0;
  for (int j = 0; j < 3; ++j) {
    double lhs = d[j] * d[j] * x[j], rhs = 0;
    for (int i = 0; i < 4; ++i) {
      double ax = 0;
      for (int k = 0; k < 3; ++k)
        ax += f.A(i, k) * x[k];
      lhs += f.A(i, j) * ax;
      rhs += f.A(i, j) * f.b[i];
    }
    worst = std::max(worst, std::fabs(lhs - rhs));
  }
  return worst;
}

} // namespace

TEST(qrsolve, dampedleastsquares) {
  factored f = factortestmatrix({1, -2, 3, 0.5});
  for (const auto& dv : {std::vector<double>{0, 0, 0}, {1, 2, 0.5}, {0, 3, 0}}) {
    TarrayD d = zerobased(dv), x(3), sdiag(3), wa(3), r = f.r;
    qrsolve(3, r, 4, f.ipvt, d, f.qtb, x, sdiag, wa);
    EXPECT_LT(normalequationerror(f, d, x), 1e-11) << dv[0] << " " << dv[1] << " " << dv[2];
    // R's upper triangle and diagonal are kept.
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i <= j; ++i)
        EXPECT_EQ(r[j * 4 + i], f.r[j * 4 + i]);
  }
}

TEST(levmarparam, steplengthmatchesthebound) {
  factored f = factortestmatrix({1, -2, 3, 0.5});
  TarrayD diag = zerobased({1, 2, 0.5}), x(3), sdiag(3), wa1(3), wa2(3);

  // A generous bound takes the Gauss-Newton step itself.
  double par = 5;
  TarrayD r = f.r;
  levmarparam(3, r, 4, f.ipvt, diag, f.qtb, 1e6, par, x, sdiag, wa1, wa2);
  EXPECT_EQ(par, 0);
  EXPECT_LT(normalequationerror(f, zerobased({0, 0, 0}), x), 1e-11);
  double gauss = std::hypot(diag[0] * x[0], diag[1] * x[1], diag[2] * x[2]);

  // A tight bound: |D x| within 10 % of it, x the damped solution for the returned par.
  for (double delta : {0.5 * gauss, 0.1 * gauss, 0.01 * gauss}) {
    par = 0;
    r = f.r;
    levmarparam(3, r, 4, f.ipvt, diag, f.qtb, delta, par, x, sdiag, wa1, wa2);
    EXPECT_GT(par, 0);
    double length = std::hypot(diag[0] * x[0], diag[1] * x[1], diag[2] * x[2]);
    EXPECT_NEAR(length, delta, 0.1 * delta) << delta;
    TarrayD damped(3);
    for (int j = 0; j < 3; ++j)
      damped[j] = std::sqrt(par) * diag[j];
    EXPECT_LT(normalequationerror(f, damped, x), 1e-11) << delta;
  }
}

}  // namespace test_levenberg
}  // namespace test_levenberg
