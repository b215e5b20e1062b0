#include <gtest/gtest.h>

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

}  // namespace test_semivariogram
