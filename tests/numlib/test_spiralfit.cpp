#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "numlib/spiralfit.h"
#include "support/testdata.h"

using namespace lumo;

namespace test_spiralfit {

constexpr double pi = std::numbers::pi;

struct points {
  TarrayD x, y;
  int N = 0;
  explicit points(int n) : x(n + 1), y(n + 1), N(n) {}
};

// 40 points on r = a e^(b theta) (or a + b theta) about (cx, cy), theta from 0 to 4 pi.
points spiral(bool logarithmic, double a, double b, double cx, double cy) {
  points p(40);
  for (int i = 1; i <= 40; ++i) {
    const double th = 4 * pi * (i - 1) / 39;
    const double r = logarithmic ? a * std::exp(b * th) : a + b * th;
    p.x[i] = cx + r * std::cos(th);
    p.y[i] = cy + r * std::sin(th);
  }
  return p;
}

// tests/data/spiral_noise.txt: the logarithmic spiral above (a = 2, b = 0.2, centre (1, -1)) with
// the radius r (1 + 0.03 sin 5.3 theta), written by R with 17 digits.
points noisy() {
  std::ifstream f(std::string(LUMO_TEST_DATA) + "/spiral_noise.txt");
  std::string line;
  std::getline(f, line);
  points p(40);
  int i = 0;
  while (std::getline(f, line) && !line.empty() && i < 40) {
    std::istringstream s(line);
    ++i;
    s >> p.x[i] >> p.y[i];
  }
  EXPECT_EQ(i, 40);
  return p;
}

// The least-squares line of ln r (or r) on the unwrapped angle about (cx, cy), by the closed form.
void rays(const points& p, double cx, double cy, bool logarithmic, double& a, double& b) {
  TarrayD th(p.N + 1);
  double sx = 0, sy = 0;
  std::vector<double> lr(p.N + 1);
  for (int i = 1; i <= p.N; ++i) {
    th[i] = std::atan2(p.y[i] - cy, p.x[i] - cx);
    const double r = std::hypot(p.x[i] - cx, p.y[i] - cy);
    lr[i] = logarithmic ? std::log(r) : r;
  }
  for (int i = 2; i <= p.N; ++i)
    th[i] += 2 * pi * std::round((th[i - 1] - th[i]) / (2 * pi));
  for (int i = 1; i <= p.N; ++i) {
    sx += th[i];
    sy += lr[i];
  }
  const double mx = sx / p.N, my = sy / p.N;
  double sxy = 0, sxx = 0;
  for (int i = 1; i <= p.N; ++i) {
    sxy += (th[i] - mx) * (lr[i] - my);
    sxx += (th[i] - mx) * (th[i] - mx);
  }
  b = sxy / sxx;
  a = logarithmic ? std::exp(my - b * mx) : my - b * mx;
}

// Points exactly on the spiral give it back (R optim, Nelder-Mead, on the same objective agrees).
TEST(spiralfit, exactspiralsarerecovered) {
  const points p = spiral(true, 2, 0.2, 1, -1);
  const Tspiralfit f = fitspiral(p.x, p.y, p.N, true);
  EXPECT_EQ(f.spirtype, logspiral);
  EXPECT_NEAR(f.xfit, 1, 1e-4);
  EXPECT_NEAR(f.yfit, -1, 1e-4);
  EXPECT_NEAR(f.afit, 2, 1e-3);
  EXPECT_NEAR(f.bfit, 0.2, 1e-4);
  EXPECT_LT(f.rms * f.rms, 1e-6);
  EXPECT_NEAR((f.th_max - f.th_min) * 180 / pi, 720, 0.1);

  const points q = spiral(false, 1, 0.5, 2, 3);
  const Tspiralfit g = fitspiral(q.x, q.y, q.N, false);
  EXPECT_EQ(g.spirtype, archimedeanspiral);
  EXPECT_NEAR(g.xfit, 2, 1e-4);
  EXPECT_NEAR(g.yfit, 3, 1e-4);
  EXPECT_NEAR(g.afit, 1, 1e-3);
  EXPECT_NEAR(g.bfit, 0.5, 1e-4);
  EXPECT_LT(g.rms, 1e-3);
}

// R 4.2: optim(first guess, objective, method = "Nelder-Mead", control = list(reltol = 1e-15)) from
// the same curvature guess (1.4211720955, -0.5547527517): centre (1.006060304, -1.003330574),
// a 2.001683663, b 0.1998868507, MSE 0.05568756, angle 719.9122.
TEST(spiralfit, noisyspiralagreeswithasecondsimplexsearch) {
  const points p = noisy();
  double cx, cy;
  spiralguess(p.x, p.y, p.N, cx, cy);
  EXPECT_NEAR(cx, 1.4211720955, 1e-9);
  EXPECT_NEAR(cy, -0.5547527517, 1e-9);
  const Tspiralfit f = fitspiral(p.x, p.y, p.N, true);
  EXPECT_NEAR(f.xfit, 1.006060304, 1e-3);
  EXPECT_NEAR(f.yfit, -1.003330574, 1e-3);
  EXPECT_NEAR(f.afit, 2.001683663, 1e-3 * 2.001683663);
  EXPECT_NEAR(f.bfit, 0.1998868507, 1e-3 * 0.1998868507);
  EXPECT_NEAR(f.rms * f.rms, 0.05568756, 1e-3 * 0.05568756);
  EXPECT_NEAR((f.th_max - f.th_min) * 180 / pi, 719.9122, 1e-3 * 719.9122);
  // a and b are those of the reported centre, not of the last point the search tried.
  double a, b;
  rays(p, f.xfit, f.yfit, true, a, b);
  EXPECT_NEAR(f.afit, a, 1e-12 * a);
  EXPECT_NEAR(f.bfit, b, 1e-12 * b);
}

// r = 1 + 0.5 theta + 0.2 sin 5.3 theta about (1, -1). R 4.2, optim as above on the Archimedean
// objective from the guess (-1.75856402215, -2.43090080504): centre (1.00339175, -1.00437550),
// a 1.009158277, b 0.4988970106. Here the search's last trial is not its best vertex: the reported a
// and b must be the line fitted about the reported centre all the same.
TEST(spiralfit, archimedeanparametersbelongtothereportedcentre) {
  points p(40);
  for (int i = 1; i <= 40; ++i) {
    const double th = 4 * pi * (i - 1) / 39, r = 1 + 0.5 * th + 0.2 * std::sin(5.3 * th);
    p.x[i] = 1 + r * std::cos(th);
    p.y[i] = -1 + r * std::sin(th);
  }
  double cx, cy;
  spiralguess(p.x, p.y, p.N, cx, cy);
  EXPECT_NEAR(cx, -1.75856402215, 1e-9);
  EXPECT_NEAR(cy, -2.43090080504, 1e-9);
  const Tspiralfit f = fitspiral(p.x, p.y, p.N, false);
  EXPECT_NEAR(f.xfit, 1.00339175, 1e-3);
  EXPECT_NEAR(f.yfit, -1.00437550, 1e-3);
  EXPECT_NEAR(f.afit, 1.009158277, 1e-4);
  EXPECT_NEAR(f.bfit, 0.4988970106, 1e-4);
  double a, b;
  rays(p, f.xfit, f.yfit, false, a, b);
  EXPECT_NEAR(f.afit, a, 1e-12);
  EXPECT_NEAR(f.bfit, b, 1e-12);
}

TEST(spiralfit, firstguessandobjectiveedges) {
  // Collinear points turn by 0: radii of about 1e16, so the guess is the centroid.
  points line(10);
  for (int i = 1; i <= 10; ++i) {
    line.x[i] = i;
    line.y[i] = 2 * i;
  }
  double cx, cy;
  spiralguess(line.x, line.y, line.N, cx, cy);
  EXPECT_DOUBLE_EQ(cx, 5.5);
  EXPECT_DOUBLE_EQ(cy, 11);
  const Tspiralfit f = fitspiral(line.x, line.y, line.N, true);
  EXPECT_TRUE(std::isfinite(f.xfit) && std::isfinite(f.yfit));

  // Three points: one pair of segments. On the unit circle at 0, 0.1 and 0.2 rad the turn is 0.1
  // and the radius estimate 2 sin(0.05) / tan(0.1) = 0.99625, taken from the first point at a right
  // angle to the left of the first chord (by hand: (0.0049958, -0.0497917)).
  points three(3);
  for (int i = 1; i <= 3; ++i) {
    three.x[i] = std::cos(0.1 * (i - 1));
    three.y[i] = std::sin(0.1 * (i - 1));
  }
  spiralguess(three.x, three.y, 3, cx, cy);
  EXPECT_NEAR(cx, 0.0049958347219741794, 1e-12);
  EXPECT_NEAR(cy, -0.04979170827128907, 1e-12);

  // A centre on a point has no logarithm of its radius.
  Tspiralobjective objective(three.x, three.y, 3, true);
  Tspiralfit out;
  out.afit = 5;
  EXPECT_EQ(objective(1, 0, out), std::numeric_limits<double>::infinity());
  EXPECT_EQ(out.afit, 5);
  Tspiralobjective archimedean(three.x, three.y, 3, false);
  EXPECT_TRUE(std::isfinite(archimedean(1, 0, out)));
}

TEST(spiralfit, simplexconvergesandstops) {
  // Rosenbrock's valley has its minimum 0 at (1, 1).
  auto rosenbrock = [](const double* p) {
    return 100 * (p[2] - p[1] * p[1]) * (p[2] - p[1] * p[1]) + (1 - p[1]) * (1 - p[1]);
  };
  TarrayDD p(4, 3);
  p[1][1] = -1.2, p[1][2] = 1;
  p[2][1] = -1.0, p[2][2] = 1;
  p[3][1] = -1.2, p[3][2] = 1.2;
  TarrayD y(4);
  for (int i = 1; i <= 3; ++i)
    y[i] = rosenbrock(p[i]);
  int nfunk = 0;
  amoeba(p, y, 2, 1e-14, rosenbrock, nfunk);
  EXPECT_NEAR(p[1][1], 1, 1e-4);
  EXPECT_NEAR(p[1][2], 1, 1e-4);
  EXPECT_LE(y[1], std::min(y[2], y[3]));
  EXPECT_LT(nfunk, 5000);

  // All values 0 is a fit that cannot improve: done at once.
  auto zero = [](const double*) { return 0.0; };
  for (int i = 1; i <= 3; ++i)
    y[i] = 0;
  amoeba(p, y, 2, 1e-8, zero, nfunk);
  EXPECT_EQ(nfunk, 0);

  // A plane falling without end: the evaluation limit stops the search.
  auto plane = [](const double* q) { return -q[1] - q[2]; };
  p[1][1] = 0, p[1][2] = 0;
  p[2][1] = 1, p[2][2] = 0;
  p[3][1] = 0, p[3][2] = 1;
  for (int i = 1; i <= 3; ++i)
    y[i] = plane(p[i]);
  amoeba(p, y, 2, 1e-8, plane, nfunk);
  EXPECT_GT(nfunk, 5000);
  EXPECT_LE(nfunk, 5003);
}

}  // namespace test_spiralfit
