#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numlib/numlibmessage.h"
#include "numlib/tpsspline.h"
#include "onebased.h"

using namespace lumo;

namespace test_tpsspline {

struct messages {
  std::vector<std::string> texts;
  messages() {
    setmessagehook([this](messagekind, const std::string& t) { texts.push_back(t); });
  }
  ~messages() { setmessagehook(nullptr); }
};

// The unit square with its centre, and the same with the centre moved to (0.7, 0.5); their mean
// shape has the centre at (0.6, 0.5).
const TarrayD sqx = vec({0, 1, 1, 0, 0.5}), sqy = vec({0, 0, 1, 1, 0.5});
const TarrayD movedx = vec({0, 1, 1, 0, 0.7});
const TarrayD meanx = vec({0, 1, 1, 0, 0.6});

TarrayDD rows(const std::vector<std::vector<double>>& r) {
  TarrayDD d(static_cast<std::ptrdiff_t>(r.size()) + 1, static_cast<std::ptrdiff_t>(r[0].size()) + 1, 0.0);
  for (std::size_t i = 0; i < r.size(); ++i)
    for (std::size_t j = 0; j < r[i].size(); ++j)
      d[i + 1][j + 1] = r[i][j];
  return d;
}

// The spline from the mean shape onto the moved square with the principal warps of its reference.
struct squarewarps {
  Ttpsspline s;
  TarrayD lambda;
  TarrayDD gamma;
  bool fitted = false;
  squarewarps() {
    std::int32_t err = 0;
    fitted = tpsfit(meanx, sqy, movedx, sqy, 5, s, err);
    if (fitted) tpsprincipalwarps(s.Be, 5, lambda, gamma);
  }
};

// numpy: L of the mean shape as in the fit, np.linalg.solve(L, R) with R the moved square, and
// np.linalg.inv(L)[:5, :5].
TEST(tpsspline, fitagainstsolve) {
  messages m;
  Ttpsspline s;
  std::int32_t err = 0;
  ASSERT_TRUE(tpsfit(meanx, sqy, movedx, sqy, 5, s, err));
  EXPECT_EQ(err, 0);
  const double W[] = {-3.950252392204e-02, -5.925378588306e-02, -5.925378588306e-02, -3.950252392204e-02,
                      1.975126196102e-01};
  for (int j = 1; j <= 5; ++j) {
    EXPECT_NEAR(s.W[j][1], W[j - 1], 1e-12) << j;
    EXPECT_NEAR(s.W[j][2], 0, 1e-12) << j;
  }
  EXPECT_NEAR(s.c[1], 7.084867184487e-02, 1e-12);
  EXPECT_NEAR(s.A[1][1], 9.926332766734e-01, 1e-12);
  EXPECT_NEAR(s.A[1][2], 0, 1e-12);
  EXPECT_NEAR(s.c[2], 0, 1e-12);
  EXPECT_NEAR(s.A[2][1], 0, 1e-12);
  EXPECT_NEAR(s.A[2][2], 1, 1e-12);
  const double be1[] = {0.439678808066, -0.242166188456, 0.479181331988, -0.281668712378, -0.39502523922};
  for (int j = 1; j <= 5; ++j)
    EXPECT_NEAR(s.Be[1][j], be1[j - 1], 1e-11) << j;
  EXPECT_NEAR(s.Be[5][5], 1.9751261961020907, 1e-11);
  // The spline interpolates: every reference landmark lands on its target.
  for (int j = 1; j <= 5; ++j) {
    double x, y;
    tpsmap(s, meanx[j], sqy[j], x, y);
    EXPECT_NEAR(x, movedx[j], 1e-12) << j;
    EXPECT_NEAR(y, sqy[j], 1e-12) << j;
  }
  EXPECT_TRUE(m.texts.empty());
}

// scipy: RBFInterpolator(kernel='thin_plate_spline', degree=1) from the mean shape onto the moved
// square, nodes -0.25, 0.125, ..., 1.25; area factors by central differences of that interpolant at
// the cell centres (node + 0.1875).
TEST(tpsspline, netandareafactors) {
  Ttpsspline s;
  std::int32_t err = 0;
  ASSERT_TRUE(tpsfit(meanx, sqy, movedx, sqy, 5, s, err));
  Ttpsnet net;
  tpsnet(s, -0.25, 1.25, -0.25, 1.25, 5, true, net);
  ASSERT_EQ(net.X.size(), 25u);
  EXPECT_NEAR(net.X[1 * 5 + 1], 0.15093014, 1e-6);
  EXPECT_NEAR(net.Y[1 * 5 + 1], 0.125, 1e-12);
  EXPECT_NEAR(net.X[2 * 5 + 2], 0.59684374, 1e-6);
  EXPECT_NEAR(net.E[2 * 5 + 2], 0.914317, 1e-5);
  // The range runs over all 25 centres, the last row and column outside the net included.
  EXPECT_NEAR(net.emin, 0.848528, 1e-5);
  EXPECT_NEAR(net.emax, 1.12534, 1e-5);

  // Without area factors nothing is evaluated for them.
  tpsnet(s, -0.25, 1.25, -0.25, 1.25, 5, false, net);
  EXPECT_EQ(net.E[2 * 5 + 2], 0);

  // At a landmark the kernel's own term is left out of the derivative (it vanishes there): the
  // analytic factor agrees with a central difference of the mapping.
  const double h = 1e-6, x = meanx[5], y = sqy[5];
  double xp, yp, xm, ym, xq, yq, xr, yr;
  tpsmap(s, x + h, y, xp, yp);
  tpsmap(s, x - h, y, xm, ym);
  tpsmap(s, x, y + h, xq, yq);
  tpsmap(s, x, y - h, xr, yr);
  const double det = ((xp - xm) * (yq - yr) - (yp - ym) * (xq - xr)) / (4 * h * h);
  EXPECT_NEAR(tpsexpansion(s, x, y), std::fabs(det), 1e-5);
}

// By hand: an affine target gives S = diag(1, 2) for y doubled (larger strain along y) and
// diag(1, 1/2) for x doubled; the identity 1 and 1.
TEST(tpsspline, principalstrains) {
  struct scase {
    const char* name;
    double sx, sy;
    double w1, w2;
    double u1x, u1y;  // |direction| of the larger strain
  };
  const scase cases[] = {
      {"identity", 1, 1, 1, 1, -1, -1}, {"y doubled", 1, 2, 2, 1, 0, 1}, {"x doubled", 2, 1, 1, 0.5, 1, 0}};
  const TarrayD px = vec({0, 3, 1, 2}), py = vec({0, 0, 2, 1});
  for (const scase& c : cases) {
    TarrayD tx(5), ty(5);
    for (int j = 1; j <= 4; ++j) {
      tx[j] = c.sx * px[j];
      ty[j] = c.sy * py[j];
    }
    Ttpsspline s;
    std::int32_t err = 0;
    ASSERT_TRUE(tpsfit(px, py, tx, ty, 4, s, err)) << c.name;
    for (int j = 1; j <= 4; ++j) {
      Ttpsstrain st;
      ASSERT_TRUE(tpsstrain(s, j, st, err));
      EXPECT_NEAR(st.w1, c.w1, 1e-6) << c.name;
      EXPECT_NEAR(st.w2, c.w2, 1e-6) << c.name;
      EXPECT_NEAR(std::hypot(st.u1x, st.u1y), 1, 1e-9);
      EXPECT_NEAR(st.u1x * st.u2x + st.u1y * st.u2y, 0, 1e-9);
      if (c.u1x >= 0) {
        EXPECT_NEAR(std::fabs(st.u1x), c.u1x, 1e-6) << c.name;
        EXPECT_NEAR(std::fabs(st.u1y), c.u1y, 1e-6) << c.name;
      }
    }
  }
}

// numpy: eigh of the upper-left 5 x 5 block of inv(L) for the mean shape; the uniform pair by hand
// with phi = 0.764257 (the root of fxx in [-pi/4, pi/4]); warp scores as rows . eigenvector.
TEST(tpsspline, warpsandscores) {
  const squarewarps w;
  ASSERT_TRUE(w.fitted);
  const TarrayD& lambda = w.lambda;
  const TarrayDD& gamma = w.gamma;
  EXPECT_NEAR(lambda[1], 2.48865901, 1e-7);  // warp 2: column k - 2 - 2
  EXPECT_NEAR(lambda[2], 1.44269504, 1e-7);  // warp 1
  for (int j = 3; j <= 5; ++j)
    EXPECT_NEAR(lambda[j], 0, 1e-12);

  EXPECT_NEAR(rtbis(-M_PI / 4, M_PI / 4, 1e-8, 5, meanx, sqy), 0.764257, 1e-6);
  const TarrayDD data = rows({{0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.5}, {0, 0, 1, 0, 1, 1, 0, 1, 0.7, 0.5}});
  TarrayDD scores;
  tpswarpscores(data, 2, 5, meanx, sqy, gamma, scores);
  ASSERT_EQ(scores.width(), 7);
  EXPECT_NEAR(std::fabs(scores[1][1]), 0.0358696, 1e-7);
  EXPECT_NEAR(std::fabs(scores[1][2]), 0.0225599, 1e-7);
  EXPECT_NEAR(scores[1][1] + scores[2][1], 0, 1e-12);
  EXPECT_NEAR(scores[1][2] + scores[2][2], 0, 1e-12);
  // The moved point lies on warp 2 only, in x only.
  EXPECT_NEAR(std::fabs(scores[1][5]), 0.0890871, 1e-7);
  EXPECT_NEAR(scores[1][5] + scores[2][5], 0, 1e-12);
  for (int i = 1; i <= 2; ++i)
    for (int c : {3, 4, 6})
      EXPECT_LT(std::fabs(scores[i][c]), 1e-12) << i << " " << c;
}

// Amplification a scales the displacement of the displayed target from the reference.
TEST(tpsspline, partialtargets) {
  const squarewarps w;
  ASSERT_TRUE(w.fitted);
  const Ttpsspline& s = w.s;
  const TarrayD& lambda = w.lambda;
  const TarrayDD& gamma = w.gamma;
  for (int m : {0, 2}) {
    TarrayD t0x, t0y, t1x, t1y, tmx, tmy;
    tpspartialtarget(s, lambda, gamma, m, 0, movedx, sqy, t0x, t0y);
    tpspartialtarget(s, lambda, gamma, m, 1, movedx, sqy, t1x, t1y);
    tpspartialtarget(s, lambda, gamma, m, -1, movedx, sqy, tmx, tmy);
    double moved = 0;
    for (int j = 1; j <= 5; ++j) {
      EXPECT_EQ(t0x[j], meanx[j]);
      EXPECT_EQ(t0y[j], sqy[j]);
      EXPECT_NEAR(tmx[j] - meanx[j], -(t1x[j] - meanx[j]), 1e-12);
      EXPECT_NEAR(tmy[j] - sqy[j], -(t1y[j] - sqy[j]), 1e-12);
      moved += std::fabs(t1x[j] - meanx[j]);
    }
    EXPECT_GT(moved, 1e-3) << m;
  }
  // The affine part: c + A p - p, with c[1] = 0.0708487 and A[1][1] = 0.992633 from the fit.
  TarrayD tx, ty;
  tpspartialtarget(s, lambda, gamma, 0, 2, movedx, sqy, tx, ty);
  EXPECT_NEAR(tx[2], 1 + 2 * (7.084867184487e-02 + 9.926332766734e-01 - 1), 1e-10);
  // The moved square scores on warp 2 in x alone, so that warp moves no y.
  TarrayD wx, wy;
  tpspartialtarget(s, lambda, gamma, 2, 1, movedx, sqy, wx, wy);
  for (int j = 1; j <= 5; ++j)
    EXPECT_NEAR(wy[j], sqy[j], 1e-12);
}

// fxx(phi) = cos 2phi Sxy + 1/2 sin 2phi (Syy - Sxx). A set already on its principal axes has its
// root at the bracket's midpoint, which is taken at once; equal spreads have no sign change.
TEST(tpsspline, rootofthecrossproduct) {
  const TarrayD ax = vec({2, -2, 0, 0}), ay = vec({0, 0, 1, -1});
  EXPECT_EQ(rtbis(-M_PI / 4, M_PI / 4, 1e-8, 4, ax, ay), 0);
  EXPECT_NEAR(fxx(0.3, 4, ax, ay), 0.5 * std::sin(0.6) * (2 - 8), 1e-12);
  const TarrayD ex = vec({1, -1, 0, 0}), ey = vec({0, 0, 1, -1});
  EXPECT_EQ(rtbis(-M_PI / 4, M_PI / 4, 1e-8, 4, ex, ey), 0);
  // Turned by 0.4 from the axes: the turn back is found.
  TarrayD bx(5), by(5);
  for (int j = 1; j <= 4; ++j) {
    bx[j] = std::cos(0.4) * ax[j] - std::sin(0.4) * ay[j];
    by[j] = std::sin(0.4) * ax[j] + std::cos(0.4) * ay[j];
  }
  EXPECT_NEAR(rtbis(-M_PI / 4, M_PI / 4, 1e-8, 4, bx, by), 0.4, 1e-8);
}

// Coincident or collinear reference landmarks make the system singular: the solver says so once and
// the fit reports failure.
TEST(tpsspline, singularreference) {
  struct fcase {
    const char* name;
    TarrayD px, py;
  };
  const fcase cases[] = {{"coincident", vec({0, 0, 1, 0}), vec({0, 0, 0, 1})},
                         {"on the x axis", vec({0, 1, 2, 3}), vec({0, 0, 0, 0})}};
  for (const fcase& c : cases) {
    messages m;
    Ttpsspline s;
    std::int32_t err = 0;
    EXPECT_FALSE(tpsfit(c.px, c.py, c.px, c.py, 4, s, err)) << c.name;
    EXPECT_EQ(err, 1) << c.name;
    ASSERT_EQ(m.texts.size(), 1u) << c.name;
    EXPECT_TRUE(m.texts[0] == "Error in Gauss - singular matrix" ||
                m.texts[0] == "Error in Gauss - ill conditioned matrix")
        << m.texts[0];
  }
}

}  // namespace test_tpsspline
