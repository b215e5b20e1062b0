#include <gtest/gtest.h>

#include <cmath>

#include "numlib/gaussresponse.h"
#include "onebased.h"

using namespace lumo;

namespace test_gaussresponse {

const TarrayD gradient = vec({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});

// R 4.2: nls(y ~ a*exp(-(x-u)^2/(2*t^2)), start = list(a = max(y), u = sum(x*y)/sum(y),
// t = sqrt(sum((x[y>0]-u0)^2)/sum(y>0)))) with R^2 = 1 - sum(resid^2)/sum((y-mean(y))^2); only t^2
// enters the curve.
TEST(speciespacking, fitsagainstnls) {
  struct row {
    TarrayD y;
    double a, u, t, r2;
  } rows[] = {
      {vec({1, 4, 9, 15, 19, 17, 14, 8, 5, 2, 1, 0}), 18.6732510, 5.4395135, 2.0372491, 0.9917793},
      {vec({0, 0, 0, 1, 2, 5, 9, 14, 18, 21, 17, 12}), 19.9649380, 9.8071213, 2.2160543, 0.9966671},
  };
  for (const row& r : rows) {
    const Tgaussianresponse g = gaussianresponse(gradient, r.y, 12, 1, 12);
    EXPECT_TRUE(g.fitted);
    EXPECT_NEAR(g.a, r.a, 1e-5);
    EXPECT_NEAR(g.u, r.u, 1e-6);
    EXPECT_NEAR(std::fabs(g.t), r.t, 1e-6);
    EXPECT_NEAR(g.r2, r.r2, 1e-7);
  }
}

TEST(speciespacking, casessettledwithoutafit) {
  // Absent everywhere: maximum 0, optimum 1, tolerance 1; R^2 has no value.
  const Tgaussianresponse zeros = gaussianresponse(gradient, TarrayD(13, 0.0), 12, 1, 12);
  EXPECT_FALSE(zeros.fitted);
  EXPECT_EQ(zeros.a, 0);
  EXPECT_EQ(zeros.u, 1);
  EXPECT_EQ(zeros.t, 1);
  EXPECT_TRUE(std::isnan(zeros.r2));

  // Present at one gradient value: the weighted mean, a hundredth of the gradient's span (here
  // 1..12 with the taxon's own pairs on 2..12 only), its largest value; the curve is a spike there.
  const TarrayD x = vec({2, 3, 4, 5, 6, 6, 7});
  const Tgaussianresponse spike = gaussianresponse(x, vec({0, 0, 0, 0, 7, 3, 0}), 7, 1, 12);
  EXPECT_FALSE(spike.fitted);
  EXPECT_EQ(spike.a, 7);
  EXPECT_EQ(spike.u, 6);
  EXPECT_DOUBLE_EQ(spike.t, 0.11);
  // Residuals 0 everywhere but the second row at 6: 1 - 16 / sum((y - 10/7)^2).
  EXPECT_NEAR(spike.r2, 1 - 16 / (49 + 9 - 100.0 / 7), 1e-12);

  // No complete pair: nothing to report.
  const Tgaussianresponse none = gaussianresponse(TarrayD(1), TarrayD(1), 0, 1, 12);
  EXPECT_TRUE(std::isnan(none.a) && std::isnan(none.u) && std::isnan(none.t) && std::isnan(none.r2));
}

}  // namespace test_gaussresponse
