#include <gtest/gtest.h>

#include "numlib/mannwhitney.h"
#include "onebased.h"

using namespace lumo;

// Expected: R wilcox.test(x, y, exact = FALSE, correct = TRUE), U the smaller of W and n1 n2 - W,
// z = qnorm(p / 2, lower.tail = FALSE). The program's erfc is good to about 1e-7.
TEST(mannwhitney, normalapproximation) {
  struct row {
    const char* name;
    TarrayD x, y;
    double u, z, p;
  };
  const row rows[] = {
      {"shifted", vec({1, 2, 3, 4, 5}), vec({3, 4, 5, 6, 7}), 4.5, 1.58113883, 0.113846298},
      {"ties across the samples", vec({1, 2, 2, 3}), vec({2, 3, 4, 5, 5}), 2.5, 1.759186415, 0.07854585095},
      {"separated", vec({1, 2, 3}), vec({4, 5, 6}), 0, 1.745743122, 0.08085559837},
      {"u = n1 n2/2 - 0.5", vec({1, 4, 5}), vec({2, 3, 6}), 4, 0, 1},
      {"unequal sizes", vec({3.1, 2.2, 7.5, 7.5, 1}), vec({7.5, 2.2, 9, 4, 4, 0.5, 6}), 15.5, 0.246195542,
       0.8055308663},
  };
  for (const row& r : rows) {
    const auto n1 = std::int32_t(r.x.length() - 1), n2 = std::int32_t(r.y.length() - 1);
    const Tmannwhitney m = mannwhitney(r.x, n1, r.y, n2);
    EXPECT_FALSE(m.allequal) << r.name;
    EXPECT_EQ(m.u, r.u) << r.name;
    EXPECT_NEAR(m.z, r.z, 1e-8) << r.name;
    EXPECT_NEAR(m.p, r.p, 1e-6) << r.name;
    const double N = n1 + n2;
    EXPECT_EQ(m.sum1 + m.sum2, N * (N + 1) / 2) << r.name;
  }
}

// The mid-ranks stay paired with their sample's label, and the tied runs enter the correction.
TEST(mannwhitney, midranksandlabels) {
  const Tmannwhitney m = mannwhitney(vec({2, 1, 3, 2}), 4, vec({5, 2, 4, 3, 5}), 5);
  // sorted: 1 | 2 2 2 | 3 3 | 4 | 5 5 -> 1, 3, 3, 3, 5.5, 5.5, 7, 8.5, 8.5
  EXPECT_EQ(m.sum1, 1 + 3 + 3 + 5.5);
  EXPECT_EQ(m.sum2, 3 + 5.5 + 7 + 8.5 + 8.5);
  EXPECT_EQ(m.ties, (27 - 3) + (8 - 2) + (8 - 2));
  double first = 0;
  for (int i = 1; i <= 9; ++i) {
    if (i > 1) {
      EXPECT_LE(m.ranks[i - 1], m.ranks[i]);
    }
    if (m.labels[i] == 0) first += m.ranks[i];
  }
  EXPECT_EQ(first, m.sum1);
}

// One tied run: no variance for z; the ranks all (N + 1)/2 and U its middle value.
TEST(mannwhitney, allvaluesequal) {
  const Tmannwhitney m = mannwhitney(vec({7, 7, 7}), 3, vec({7, 7, 7, 7}), 4);
  EXPECT_TRUE(m.allequal);
  EXPECT_EQ(m.z, 0);
  EXPECT_EQ(m.p, 1);
  EXPECT_EQ(m.sum1, 3 * 4.0);
  EXPECT_EQ(m.sum2, 4 * 4.0);
  EXPECT_EQ(m.u, 6);
}
