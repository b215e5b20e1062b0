#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "linalgtesting.h"
#include "numlib/hangle.h"

using namespace lumo;
using namespace lumo::test;

namespace test_hangle {

constexpr double pi = std::numbers::pi;

// Coefficients of frequencies 2 .. 24 (q = 1 .. 23) of nr outlines: outline r is the first one
// with its start point moved by shifts[r - 1] radians, e^(i n v) at frequency n.
void shiftedcopies(const std::vector<double>& shifts, TarrayDD& re, TarrayDD& im) {
  const int nr = static_cast<int>(shifts.size());
  re = TarrayDD(nr + 1, 511);
  im = TarrayDD(nr + 1, 511);
  for (int r = 1; r <= nr; ++r)
    for (int q = 1; q <= 23; ++q) {
      const int n = q + 1;
      const double a = 0.3 / n * std::cos(1.7 * n), b = 0.3 / n * std::sin(0.9 * n * n);
      const double c = std::cos(n * shifts[r - 1]), s = std::sin(n * shifts[r - 1]);
      re[r][q] = a * c - b * s;
      im[r][q] = a * s + b * c;
    }
}

double largestdifference(const TarrayDD& re1, const TarrayDD& im1, int r1, const TarrayDD& re2,
                         const TarrayDD& im2, int r2) {
  double d = 0;
  for (int q = 1; q <= 23; ++q)
    d = std::max({d, std::fabs(re1[r1][q] - re2[r2][q]), std::fabs(im1[r1][q] - im2[r2][q])});
  return d;
}

// Hand calculation: (1 + i)^3 = -2 + 2i, (2i)^2 = -4.
TEST(hangle, complexpowinpolarform) {
  double re, im;
  complexpow(1, 1, 3, re, im);
  EXPECT_NEAR(re, -2, 1e-14);
  EXPECT_NEAR(im, 2, 1e-14);
  complexpow(0, 2, 2, re, im);
  EXPECT_NEAR(re, -4, 1e-14);
  EXPECT_NEAR(im, 0, 1e-14);
}

// A segment whose end tangents lie symmetrically about its chord is a circular arc to the
// rule's accuracy: no curvature term, and the arc over the chord is a / sin a for the half
// angle a (hand calculation: 0.3 / sin 0.3 = 1.015190; 0.6 / sin 0.6 = 1.062611).
TEST(hangle, symmetricsegmentisacirculararc) {
  Thanglerun run;
  hanglestart(run);
  EXPECT_NEAR(run.POS[2], 0.1726732, 1e-7);
  EXPECT_NEAR(run.W[3], 0.3555556, 1e-7);
  for (double a : {0.3, 0.6}) {
    double D = 99, DS = 2.5;
    EXPECT_TRUE(FITSPL(-a, a, 0, D, DS, run.POS, run.W));
    EXPECT_EQ(D, 0);
    EXPECT_NEAR(DS, 2.5 * a / std::sin(a), 1e-6 * DS);
    double A = 0;
    GETSPL(0.5, A, -a, a, 0, D, DS, run.POS, run.W);
    EXPECT_EQ(A, 0);
  }
}

// A tangent angle of a circle plus a cos(2 pi 3 k / NFFT) has c_3 = a / 2 alone (hand calculation);
// normalising on frequency 3 turns it to -i a / 2. A circle itself has only zero coefficients, so
// the start point stays, with the warning.
TEST(hangle, coefficientsandharmonicnormalisation) {
  constexpr int NFFT = 1024;
  TarrayD AOUT(NFFT + 1), re, im, work;
  for (int k = 0; k < NFFT; ++k)
    AOUT[k + 1] = 2 * pi * k / NFFT + 0.2 * std::cos(2 * pi * 3 * k / NFFT);
  SUBPOS(0, 25, NFFT, AOUT, re, im, work);
  EXPECT_NEAR(re[4], 0.1, 1e-14);
  EXPECT_NEAR(im[4], 0, 1e-14);
  for (int p = 1; p <= 512; ++p)
    if (p != 4) EXPECT_NEAR(std::hypot(re[p], im[p]), 0, 1e-14) << p;
  SUBPOS(3, 25, NFFT, AOUT, re, im, work);
  EXPECT_NEAR(re[4], 0, 1e-14);
  EXPECT_NEAR(im[4], -0.1, 1e-14);

  messagerecorder messages;
  for (int k = 0; k < NFFT; ++k)
    AOUT[k + 1] = 2 * pi * k / NFFT;
  SUBPOS(2, 25, NFFT, AOUT, re, im, work);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], "Warning: Have kept initital starting point because coefficient to be used iz zero");
}

// Zero coefficients: a 1024-gon of perimeter 2 pi, so radius 1 (hand calculation), closed without
// a Newton step. Frequencies 2 and 3 together leave the curve open; the closure then has to close
// it, so its last step is as long as the others (about 2 pi / 1024).
TEST(hangle, shapesrebuiltandclosed) {
  TarrayD re(24), im(24), X, Y;
  int steps = -1;
  ASSERT_TRUE(hangleshape(re, im, 23, X, Y, steps));
  EXPECT_EQ(steps, 0);
  ASSERT_EQ(X.length(), 1026);
  for (int k = 1; k <= 1025; ++k)
    EXPECT_NEAR(std::hypot(X[k], Y[k]), 1, 1e-12) << k;

  re[1] = 0.2;
  re[2] = 0.2;
  ASSERT_TRUE(hangleshape(re, im, 2, X, Y, steps));
  EXPECT_GE(steps, 1);
  EXPECT_LE(steps, 100);
  const double d = 2 * pi / 1024;
  EXPECT_NEAR(std::hypot(X[1025] - X[1024], Y[1025] - Y[1024]), d, 1e-3 * d);
  double mx = 0;
  for (int k = 1; k <= 1024; ++k)
    mx += X[k];
  EXPECT_NEAR(mx / 1024, 0, 1e-14);
}

// Matching: one outline and identical outlines are left exactly as they are; copies of one
// outline whose start points differ come out alike. HMATCH steps by whole points of 2 pi / 1024;
// HTREE moves both copies half-way, so each differs from the first copy by half the shift.
TEST(hangle, matchingofstartpoints) {
  for (bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "HTREE" : "HMATCH");
    auto match = [tree](int nr, TarrayDD& re, TarrayDD& im) {
      if (tree)
        HTREE(1024, 25, nr, re, im);
      else
        HMATCH(1024, 25, nr, re, im);
    };
    for (int nr : {1, 3}) {
      TarrayDD re, im;
      shiftedcopies(std::vector<double>(nr, 0.4), re, im);
      const TarrayDD re0 = re, im0 = im;
      match(nr, re, im);
      for (int r = 1; r <= nr; ++r)
        for (int q = 1; q <= 23; ++q) {
          EXPECT_EQ(re[r][q], re0[r][q]);
          EXPECT_EQ(im[r][q], im0[r][q]);
        }
    }
    const double step = 2 * pi / 1024;
    TarrayDD re, im;
    shiftedcopies({0, tree ? 1.0 : 7 * step}, re, im);
    match(2, re, im);
    EXPECT_LT(largestdifference(re, im, 1, re, im, 2), 1e-9);
    // HMATCH: the second copy walks back 7 points, then the shifts 0, -7 are centred by trunc(-7 / 2).
    TarrayDD ref, imf;
    shiftedcopies({tree ? 0.5 : 3 * step}, ref, imf);
    EXPECT_LT(largestdifference(re, im, 1, ref, imf, 1), 1e-9);
  }
}

// The least distance over a shift: zero at shift 0 for a node and itself; the shift that undoes a
// known one, folded into (-pi, pi].
TEST(hangle, distanceovershifts) {
  TarrayDD re, im;
  shiftedcopies({0, 0, 2.5}, re, im);
  TarrayDD Cre(26, 4), Cim(26, 4);
  for (int r = 1; r <= 3; ++r)
    for (int p = 3; p <= 25; ++p) {
      Cre[p][r] = re[r][p - 2];
      Cim[p][r] = im[r][p - 2];
    }
  double d = -1, s = -1;
  DIST(25, 1, 2, Cre, Cim, d, s);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(s, 0);
  DIST(25, 1, 3, Cre, Cim, d, s);
  EXPECT_LT(d, 1e-12);
  EXPECT_NEAR(s, -2.5, 1e-10);
}

// Long outlines are smoothed at least 2 (NM / NFFT)^2 times: 8 passes for 2048 distinct points
// even when one is asked for.
TEST(hangle, longoutlinesaresmoothedmore) {
  constexpr int n = 2048;
  TarrayD v(2 * n + 1);
  for (int k = 0; k < n; ++k) {
    const double t = 2 * pi * k / n, r = 1 + 0.2 * std::cos(3 * t) + 0.01 * std::sin(400 * t);
    v[2 * k + 1] = r * std::cos(t);
    v[2 * k + 2] = r * std::sin(t);
  }
  Thanglerun run;
  hanglestart(run);
  Thangleoutline once, eight, nine;
  ASSERT_TRUE(SUBFIT(run, v, 2 * n, 1, 0, 1024, "S1", once));
  ASSERT_TRUE(SUBFIT(run, v, 2 * n, 8, 0, 1024, "S1", eight));
  ASSERT_TRUE(SUBFIT(run, v, 2 * n, 9, 0, 1024, "S1", nine));
  EXPECT_EQ(once.K0, 1);
  bool sameaseight = true, sameasnine = true;
  for (int k = 1; k <= n; ++k) {
    sameaseight = sameaseight && once.XVAL[k] == eight.XVAL[k] && once.YVAL[k] == eight.YVAL[k];
    sameasnine = sameasnine && once.XVAL[k] == nine.XVAL[k];
  }
  EXPECT_TRUE(sameaseight);
  EXPECT_FALSE(sameasnine);
}

// "Modes:" m draws frequencies 2 .. m + 1 only.
TEST(hangle, modeslimitthefrequencies) {
  TarrayD re(24), im(24), X1, Y1, X2, Y2;
  re[1] = 0.15;
  im[1] = -0.05;
  int steps;
  ASSERT_TRUE(hangleshape(re, im, 1, X1, Y1, steps));
  re[2] = 0.1;
  im[5] = 0.05;
  ASSERT_TRUE(hangleshape(re, im, 1, X2, Y2, steps));
  for (int k = 1; k <= 1025; ++k) {
    EXPECT_EQ(X1[k], X2[k]);
    EXPECT_EQ(Y1[k], Y2[k]);
  }
  ASSERT_TRUE(hangleshape(re, im, 2, X2, Y2, steps));
  EXPECT_GT(std::fabs(X2[100] - X1[100]), 1e-3);
}

}  // namespace test_hangle
