#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "numlib/randomgenerators.h"
#include "numlib/signedrank.h"
#include "onebased.h"

using namespace lumo;

// W, z: R wilcox.test(d, correct = FALSE, exact = FALSE) (its V is W+; W here is the larger sum);
// the counts by hand over the 2^n patterns.
TEST(signedrank, statisticandexactcount) {
  struct row {
    const char* name;
    TarrayD d;
    double W, T, z;
    std::int64_t count;
  };
  const row rows[] = {
      // Paired differences A - B of the paired fixture; 4 of 64 patterns reach W = 20.
      {"no ties", vec({0.2, -0.1, 0.9, 0.5, 0.7, 0.6}), 20, 0, 1.991741, 4},
      // 1..5 against 2.5: mid-ranks 1.5, 1.5, 3.5, 3.5, 5; 22 of 32 patterns reach W = 10.
      {"tied mid-ranks", vec({-1.5, -0.5, 0.5, 1.5, 2.5}), 10, 12, 0.6804138, 22},
      // W is half the total: every pattern reaches it, each counted once.
      {"balanced", vec({1, -1}), 1.5, 6, 0, 4},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    TarrayD d = r.d, ranks;
    const int n = static_cast<int>(d.length()) - 1;
    const Tsignedrank s = signedrank(n, d, ranks);
    EXPECT_DOUBLE_EQ(s.W, r.W);
    EXPECT_DOUBLE_EQ(s.T, r.T);
    EXPECT_NEAR(s.z, r.z, 1e-6);
    EXPECT_EQ(signedrankexactcount(n, ranks, s.W), r.count);
    // d is left sorted by absolute value, signs carried along.
    for (int i = 2; i <= n; ++i)
      EXPECT_LE(std::fabs(d[i - 1]), std::fabs(d[i]));
  }
}

// The count over rank sums against a plain visit of all 2^n patterns, on tied data.
TEST(signedrank, exactcountmatchespatternvisit) {
  TarrayD d = vec({0.3, -0.3, 1.2, -0.7, 0.7, 0.7, 2.0, -2.0, 0.1, 5.0, -0.3, 1.1}), ranks;
  const int n = 12;
  const Tsignedrank s = signedrank(n, d, ranks);
  std::int64_t visited = 0;
  for (int c = 0; c < (1 << n); ++c) {
    double plus = 0, minus = 0;
    for (int i = 1; i <= n; ++i) {
      const bool flipped = (c >> (i - 1)) & 1;
      ((d[i] > 0) != flipped ? plus : minus) += ranks[i];
    }
    if (std::max(plus, minus) >= s.W) ++visited;
  }
  EXPECT_EQ(signedrankexactcount(n, ranks, s.W), visited);
}

TEST(signedrank, montecarlonearexact) {
  secondrandomseed(12345);
  TarrayD d = vec({0.2, -0.1, 0.9, 0.5, 0.7, 0.6}), ranks;
  const Tsignedrank s = signedrank(6, d, ranks);
  const double p = (signedrankmontecarlo(6, d, ranks, s.W, 99999) + 1) / 100000.0;
  EXPECT_NEAR(p, 0.0625, 0.005);
}
