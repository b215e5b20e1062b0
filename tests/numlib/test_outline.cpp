/*
 * Tests the routines that turn a closed outline into harmonic coefficients and back. Points pass
 * through outlinedeltas, which gives steps, centroid and first point, and then through
 * efacoefficients; the helper coefficients chains the two and returns the outputs in an efaresult.
 * efanormalize and efainverse work on such coefficients, the first changing them in place.
 * insideconvexpolygon is tested on its own. Arrays are read from index 1, so they are made one
 * element longer than their content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "numlib/lumolibUnit.h"
#include "onebased.h"

using namespace lumo;

namespace test_outline {

// An outline through the coefficients routine as the outline windows call it: steps from
// outlinedeltas, offsets = first point - centroid.
struct efaresult {
  int n, nh;
  TarrayD a, b, c, d;
  // T and err start at -1, which no test expects, so a routine that failed to set them would be
  // noticed.
  double A0 = 0, C0 = 0, T = -1;
  std::int32_t err = -1;
};

efaresult coefficients(const std::vector<double>& x, const std::vector<double>& y, int nh) {
  int n = static_cast<int>(x.size());
  efaresult r{n, nh, TarrayD(nh + 1), TarrayD(nh + 1), TarrayD(nh + 1), TarrayD(nh + 1)};
  TarrayD dx(n + 1), dy(n + 1), ux(n + 1), uy(n + 1), dt(n + 1);
  double cx, cy, x0, y0;
  // This call has to come first: cx, cy, x0 and y0 have no value until it writes them, and the
  // next call takes their differences.
  outlinedeltas(n, onebased(x), onebased(y), dx, dy, cx, cy, x0, y0);
  efacoefficients(1, n, dx, dy, nh, x0 - cx, y0 - cy, r.a, r.b, r.c, r.d, r.A0, r.C0, r.T, ux, uy, dt, r.err);
  return r;
}

// The regular 360-gon of radius 2, counter-clockwise from (2, 0).
void circle(std::vector<double>& x, std::vector<double>& y) {
  // The first point is not repeated at the end. i = 360 would come back to the start and add a
  // closing step of almost no length.
  for (int i = 0; i < 360; ++i) {
    x.push_back(2 * std::cos(i * std::numbers::pi / 180));
    y.push_back(2 * std::sin(i * std::numbers::pi / 180));
  }
}

TEST(outlinedeltas, squarestepscentroidandfirstpoint) {
  TarrayD x = onebased({1, 0, -1, 0}), y = onebased({0, 1, 0, -1}), dx(5), dy(5);
  double cx = 9, cy = 9, x0 = 9, y0 = 9;
  outlinedeltas(4, x, y, dx, dy, cx, cy, x0, y0);
  // Step i leads from point i to the next one, and the last step closes the outline: from (0, -1)
  // back to (1, 0) is (1, 1).
  const double ex[] = {-1, -1, 1, 1}, ey[] = {1, -1, -1, 1};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(dx[i], ex[i - 1]) << i;
    EXPECT_EQ(dy[i], ey[i - 1]) << i;
  }
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 0);
  EXPECT_EQ(x0, 1);
  EXPECT_EQ(y0, 0);

  // No points: nothing to read, nothing written.
  TarrayD none(1), ndx(1), ndy(1);
  outlinedeltas(0, none, none, ndx, ndy, cx, cy, x0, y0);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(x0, 0);
}

TEST(efacoefficients, square) {
  efaresult r = coefficients({1, 0, -1, 0}, {0, 1, 0, -1}, 3);
  EXPECT_EQ(r.err, 0);
  // Four sides of length sqrt(2). The perimeter needs no phase and is held to 1e-12; the harmonics
  // below get 1e-6, since 2 pi is rounded to 6.283185 in the phase step.
  EXPECT_NEAR(r.T, 4 * std::sqrt(2.0), 1e-12);
  // 8 / pi^2 by hand for the first harmonic of this square.
  EXPECT_NEAR(r.a[1], 0.8105694691387022, 1e-6);
  EXPECT_NEAR(r.d[1], 0.8105694691387022, 1e-6);
  EXPECT_LT(std::fabs(r.b[1]), 1e-6);
  EXPECT_LT(std::fabs(r.c[1]), 1e-6);
  EXPECT_NEAR(r.A0, 0, 1e-12);
  EXPECT_NEAR(r.C0, 0, 1e-12);
}

TEST(efacoefficients, circle) {
  std::vector<double> x, y;
  circle(x, y);
  efaresult r = coefficients(x, y, 3);
  EXPECT_EQ(r.err, 0);
  EXPECT_NEAR(r.T, 12.566211117658465, 1e-6); // 360 * 4 sin(pi / 360)
  // The first harmonic of a regular n-gon of radius R is R (sin h / h)^2 with h = pi / n. For n =
  // 360 and R = 2 that is about 1.99995, so 1e-4 is wide enough for the difference from a true
  // circle.
  EXPECT_NEAR(r.a[1], 2, 1e-4);
  EXPECT_NEAR(r.d[1], 2, 1e-4);
  EXPECT_LT(std::fabs(r.b[1]), 1e-5);
  EXPECT_LT(std::fabs(r.c[1]), 1e-5);
  for (int k = 2; k <= 3; ++k) {
    EXPECT_LT(std::fabs(r.a[k]), 1e-6) << k;
    EXPECT_LT(std::fabs(r.b[k]), 1e-6) << k;
    EXPECT_LT(std::fabs(r.c[k]), 1e-6) << k;
    EXPECT_LT(std::fabs(r.d[k]), 1e-6) << k;
  }
  EXPECT_NEAR(r.A0, 0, 1e-9);
  EXPECT_NEAR(r.C0, 0, 1e-9);
}

// An irregular pentagon against an independent NumPy evaluation of the Kuhl-Giardina sums (with 2 pi
// as 6.283185 in the phase step) and A0, C0 as the perimeter-weighted means of the edge midpoints
// minus the centroid.
TEST(efacoefficients, irregularpentagon) {
  efaresult r = coefficients({0, 4, 5, 2, -1}, {0, -1, 2, 4, 2.5}, 3);
  // One row for each harmonic, with a, b, c and d as its columns.
  const double expected[3][4] = {
      {-2.0037289206079008, 1.8508325615694081, -1.2486662739359895, -1.897459729084449},
      {-0.0014896302062060341, 0.082242016236088192, 0.070545252463129884, 0.029367391200315528},
      {0.032507416770881231, 0.05898456008570558, -0.020022826826534341, 0.10121883494803638},
  };
  EXPECT_EQ(r.err, 0);
  EXPECT_NEAR(r.T, 16.937618931066964, 1e-12);
  EXPECT_NEAR(r.A0, 0.09159564349854854, 1e-12);
  EXPECT_NEAR(r.C0, -0.047446406808017372, 1e-12);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(r.a[k], expected[k - 1][0], 1e-12) << k;
    EXPECT_NEAR(r.b[k], expected[k - 1][1], 1e-12) << k;
    EXPECT_NEAR(r.c[k], expected[k - 1][2], 1e-12) << k;
    EXPECT_NEAR(r.d[k], expected[k - 1][3], 1e-12) << k;
  }
}

TEST(efacoefficients, repeatedpointstopswithmessage) {
  std::vector<std::string> messages;
  std::vector<messagekind> kinds;
  // The hook keeps references to the two local vectors, so it has to be removed before they go out
  // of scope.
  setmessagehook([&](messagekind kind, const std::string& text) {
    kinds.push_back(kind);
    messages.push_back(text);
  });
  // The second step is (0, 0), which is what two equal neighbouring points give; the other four
  // still close the outline.
  TarrayD dx = onebased({-1, 0, -1, 1, 1}), dy = onebased({1, 0, -1, -1, 1}), ux(6), uy(6), dt(6);
  // The 7s here and the 5s below are markers: the checks at the end show that the routine stopped
  // before it wrote T or the coefficients.
  TarrayD a = onebased({7, 7}), b = a, c = a, d = a;
  double A0 = 5, C0 = 5, T = 5;
  std::int32_t err = 0;
  efacoefficients(1, 5, dx, dy, 2, 0, 0, a, b, c, d, A0, C0, T, ux, uy, dt, err);
  setmessagehook(nullptr);
  EXPECT_EQ(err, 1);
  // Has to be an ASSERT, as messages[0] and kinds[0] do not exist if nothing was reported.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Consecutive points identical - can not compute");
  EXPECT_EQ(kinds[0], messagekind::error);
  EXPECT_EQ(T, 5);
  EXPECT_EQ(a[1], 7);
  EXPECT_EQ(d[2], 7);
}

// A flag of 0 leaves its step out, and the matching output is then neutral: size 1, psi 0 or theta
// 0.
struct normcase {
  std::int32_t sizeflag, rotflag, startflag;
  double size, psi, theta;
  double coefficients[8]; // a1, b1, c1, d1, a2, b2, c2, d2
  double A0, C0;
};

// From (a1, b1, c1, d1) = (2, 1, -0.5, 1.5), (a2, b2, c2, d2) = (0.3, -0.2, 0.1, 0.4), A0 = 0.5,
// C0 = -0.25, by NumPy with the matrices R [[a, b], [c, d]] S_k / E. The size 2.2574966671 is the
// largest singular value of [[2, 1], [-0.5, 1.5]], |d1| = 0.6867739423 the ratio of the two.
TEST(efanormalize, flags) {
  // The start shift turns harmonic k by k theta and leaves A0 and C0 alone. In the case with only
  // startflag set, a2 = 0.3 cos(2 theta) - 0.2 sin(2 theta) = -0.0743. Size and rotation do act on
  // the constants: with sizeflag alone, A0 = 0.5 / 2.2575 = 0.2215.
  const normcase cases[] = {
      {1,
       1,
       1,
       2.2574966670592507,
       0.19025318855618245,
       0.59514497484126583,
       {1, 0, 0, 0.68677394234753542, 0.0019128080866077509, -0.14880201758936615, 0.18392272793837777,
        0.053787254900824782},
       0.19654572232656484,
       -0.15062828761704936},
      {1,
       0,
       0,
       2.2574966670592507,
       0,
       0,
       {0.88593707764154483, 0.44296853882077242, -0.22148426941038621, 0.6644528082311586,
        0.13289056164623173, -0.088593707764154483, 0.044296853882077242, 0.17718741552830897},
       0.22148426941038621,
       -0.1107421347051931},
      {0,
       1,
       0,
       1,
       0.19025318855618245,
       0,
       {1.8693590128853681, 1.2656176684638487, -0.86919323567561346, 1.2838270589421814, 0.31349766813492169,
        -0.12074826888430384, 0.041463382326656806, 0.43060405892355902},
       0.44370131307697308,
       -0.34004285726033112},
      {0,
       0,
       1,
       1,
       0,
       0.59514497484126583,
       {2.2167632702437294, -0.29319038814109466, 0.42690959872313927, 1.5224152503565012,
        -0.074278135270820736, -0.35282114253639857, 0.40852974398951408, 0.055708601453115597},
       0.5,
       -0.25},
      {0, 0, 0, 1, 0, 0, {2, 1, -0.5, 1.5, 0.3, -0.2, 0.1, 0.4}, 0.5, -0.25},
  };
  for (const auto& c : cases) {
    // Built anew for each case, because efanormalize overwrites the coefficients, A0 and C0.
    TarrayD a = onebased({2, 0.3}), b = onebased({1, -0.2}), cc = onebased({-0.5, 0.1}),
            d = onebased({1.5, 0.4});
    // -1 is no expected result, so size, psi and theta must be written even when their flags are
    // 0.
    double size = -1, psi = -1, theta = -1, A0 = 0.5, C0 = -0.25;
    efanormalize(2, a, b, cc, d, c.sizeflag, c.rotflag, c.startflag, size, psi, theta, A0, C0);
    std::string what = std::to_string(c.sizeflag) + std::to_string(c.rotflag) + std::to_string(c.startflag);
    EXPECT_NEAR(size, c.size, 1e-12) << what;
    EXPECT_NEAR(psi, c.psi, 1e-12) << what;
    EXPECT_NEAR(theta, c.theta, 1e-12) << what;
    for (int k = 1; k <= 2; ++k) {
      // The table is flat with four values to a harmonic: k = 1 reads elements 0 to 3, k = 2
      // elements 4 to 7.
      EXPECT_NEAR(a[k], c.coefficients[4 * k - 4], 1e-12) << what << " a" << k;
      EXPECT_NEAR(b[k], c.coefficients[4 * k - 3], 1e-12) << what << " b" << k;
      EXPECT_NEAR(cc[k], c.coefficients[4 * k - 2], 1e-12) << what << " c" << k;
      EXPECT_NEAR(d[k], c.coefficients[4 * k - 1], 1e-12) << what << " d" << k;
    }
    EXPECT_NEAR(A0, c.A0, 1e-12) << what;
    EXPECT_NEAR(C0, c.C0, 1e-12) << what;
  }
}

TEST(efainverse, constantsandcircle) {
  TarrayD x(6), y(6);
  TarrayD none(1);
  // Without harmonics the sum is empty, and every point is the constant pair itself.
  efainverse(0, none, none, none, none, 1.5, -2, 5, x, y);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(x[i], 1.5);
    EXPECT_EQ(y[i], -2);
  }

  std::vector<double> cxs, cys;
  circle(cxs, cys);
  efaresult r = coefficients(cxs, cys, 3);
  TarrayD px(9), py(9);
  efainverse(3, r.a, r.b, r.c, r.d, r.A0, r.C0, 8, px, py);
  for (int i = 1; i <= 8; ++i) {
    // The 8 points divide the round evenly without repeating the first: i = 1 is (2, 0), i = 3 is
    // (0, 2) and i = 8 lies at 315 degrees.
    double t = (i - 1) * std::numbers::pi / 4;
    EXPECT_NEAR(px[i], 2 * std::cos(t), 1e-3) << i;
    EXPECT_NEAR(py[i], 2 * std::sin(t), 1e-3) << i;
  }
}

TEST(insideconvexpolygon, unitsquare) {
  TarrayD ccwx = onebased({0, 1, 1, 0}), ccwy = onebased({0, 0, 1, 1});
  TarrayD cwx = onebased({0, 0, 1, 1}), cwy = onebased({0, 1, 1, 0});
  struct pointcase {
    double x, y;
    bool inside;
  };
  // Edges and corners count as inside: (1, 0.5) lies on a side and (0, 0) is a vertex.
  const pointcase cases[] = {
      {0.5, 0.5, true}, {1, 0.5, true}, {0, 0, true}, {1.5, 0.5, false}, {0.5, -0.01, false}, {-3, 7, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(insideconvexpolygon(c.x, c.y, ccwx, ccwy), c.inside) << c.x << "," << c.y;
    // The vertices must run counter-clockwise. In clockwise order even the centre (0.5, 0.5) is
    // reported as outside.
    EXPECT_FALSE(insideconvexpolygon(c.x, c.y, cwx, cwy)) << c.x << "," << c.y;
  }
  // Without vertices every point is inside, with a vector of length 0 or only element 0.
  EXPECT_TRUE(insideconvexpolygon(5, 5, TarrayD(), TarrayD()));
  EXPECT_TRUE(insideconvexpolygon(5, 5, TarrayD(1), TarrayD(1)));
}

}  // namespace test_outline
