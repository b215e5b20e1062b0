#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numlib/networklayout.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace test_networklayout {

TarrayDD square(const std::vector<std::vector<double>>& r) {
  const std::int32_t n = std::int32_t(r.size());
  TarrayDD a(n + 1, n + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 1; j <= n; ++j)
      a[i][j] = r[i - 1][j - 1];
  return a;
}

// Percent of the whole matrix's range, the diagonal included; the edges a cutoff keeps along each row.
TEST(networklayout, percentandedges) {
  TarrayDD s = square({{0, -2, -4}, {-2, 0, -1}, {-4, -1, 0}});
  percentofrange(s, 3);
  // By hand: 100 (s + 4)/4.
  const double expected[3][3] = {{100, 50, 0}, {50, 100, 75}, {0, 75, 100}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_DOUBLE_EQ(s[i][j], expected[i - 1][j - 1]) << i << "," << j;

  struct edgecase {
    double cutoff;
    std::vector<int> counts;
    int maxcard;
  };
  for (const edgecase& c : {edgecase{0, {2, 2, 2}, 2}, edgecase{50, {1, 2, 1}, 2}, edgecase{75, {0, 1, 1}, 1},
                            edgecase{101, {0, 0, 0}, 1}}) {
    TarrayI card;
    std::int32_t maxcard = -7;
    edgecounts(s, 3, c.cutoff, card, maxcard);
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(card[i], c.counts[i - 1]) << "cutoff " << c.cutoff << " row " << i;
    EXPECT_EQ(maxcard, c.maxcard) << "cutoff " << c.cutoff;
  }

  // Identical rows: every similarity is the largest.
  TarrayDD same = square({{3, 3}, {3, 3}});
  percentofrange(same, 2);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      EXPECT_EQ(same[i][j], 100);
}

// The force-directed layout against a plain transcription of the method over all ordered pairs
// (tests/data/network_frlayout.py, /usr/bin/python3: the same second generator seeded as here, 200
// iterations, then the [-1, 1] spread), for a few nodes and for 30 nodes, most pairs beyond each
// other's reach. At 30 nodes the iterations amplify a change of 1e-15 in one start to 1e-2 in the
// end, so this holds only while the forces are formed as 0.5 k^2 delta/d^2 and (0.5/k) d delta and
// each node sums its pushes in the order of the other nodes' numbers, as the transcription does.
TEST(networklayout, forcedirected) {
  struct frcase {
    std::int32_t M;
    std::uint32_t seed;
    double cutoff;
    std::vector<double> x, y;
  };
  const std::vector<frcase> cases = {
      {6,
       12345,
       50,
       {-0.216499193361, -1.000000000000, -0.004606778001, 0.513272514965, 0.864051385902, 1.000000000000},
       {-1.000000000000, -0.143228033720, 0.245467796554, -0.914075727443, 1.000000000000, -0.262665291412}},
      {30,
       777,
       60,
       {-0.021032990786, 0.096623098476,  -0.150741036005, 0.739573864293, 0.486621729300,  0.129594300879,
        -0.195885848108, -0.248767050557, 0.393801879182,  0.630572416711, -0.040388609672, -0.291759423096,
        1.000000000000,  0.302715010392,  -1.000000000000, 0.084369862473, -0.546936349920, 0.632748945654,
        0.792455629575,  0.162796093761,  -0.083496350877, 0.452655939204, 0.682197203866,  0.296520044512,
        0.165669499531,  -0.402242954350, 0.701439596113,  0.306624775958, 0.472982174181,  -0.203020690306},
       {0.310998608699,  -0.139550016911, -0.085661442184, -0.132336873677, -0.127963587376,
        -0.814311908041, 0.533568447908,  0.113152349670,  0.268451156262,  0.268387840058,
        -0.315365275498, -0.783634123329, -0.319109903399, -1.000000000000, 1.000000000000,
        0.603367705077,  -0.033435119341, 0.574827901040,  0.083368881743,  -0.489361206613,
        -0.880164640289, -0.445116319585, -0.892503597215, 0.511730948409,  0.127467076603,
        -0.281874666771, -0.413977997305, -0.252994721731, -0.706078507508, -0.549072842417}},
  };
  const TarrayDD six = square({{100, 80, 20, 55, 10, 60},
                               {80, 100, 70, 30, 45, 5},
                               {20, 70, 100, 90, 50, 15},
                               {55, 30, 90, 100, 25, 65},
                               {10, 45, 50, 25, 100, 75},
                               {60, 5, 15, 65, 75, 100}});
  for (const frcase& c : cases) {
    TarrayDD carr = six;
    if (c.M != 6) {
      carr = TarrayDD(c.M + 1, c.M + 1);
      for (int i = 1; i <= c.M; ++i)
        for (int j = 1; j <= c.M; ++j)
          carr[i][j] = i == j ? 100 : ((i + j) * 37 + i * j * 11) % 101;
    }
    secondrandomseed(c.seed);
    TarrayD x, y;
    frlayout(carr, c.M, c.cutoff, x, y);
    for (int i = 1; i <= c.M; ++i) {
      EXPECT_NEAR(x[i], c.x[i - 1], 1e-9) << c.M << " node " << i;
      EXPECT_NEAR(y[i], c.y[i - 1], 1e-9) << c.M << " node " << i;
    }
  }
  EXPECT_DOUBLE_EQ(networkrepulsion(2, 4, 25), 4);  // 0.5 * 16 / 2
  EXPECT_EQ(networkrepulsion(2.0001, 4, 25), 0);    // beyond 10/sqrt(25)
  EXPECT_DOUBLE_EQ(networkattraction(3, 2), 2.25);
}

// An axis along which the nodes do not spread puts them all at 0 on it: two rows by principal
// coordinates (one eigenvalue only), identical rows (none), a collinear set.
TEST(networklayout, degenerateaxes) {
  TarrayD x, y;
  ASSERT_TRUE(pcolayout(square({{100, 0}, {0, 100}}), 2, x, y));
  EXPECT_NEAR(std::abs(x[1]), 1, 1e-12);
  EXPECT_NEAR(x[1] + x[2], 0, 1e-12);
  EXPECT_EQ(y[1], 0);
  EXPECT_EQ(y[2], 0);

  ASSERT_TRUE(pcolayout(square({{100, 100, 100}, {100, 100, 100}, {100, 100, 100}}), 3, x, y));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(x[i], 0);
    EXPECT_EQ(y[i], 0);
  }

  TarrayD v(4);
  v[1] = 3;
  v[2] = 3;
  v[3] = 3;
  spreadunit(v, 3);
  EXPECT_EQ(v[2], 0);
}

// Links of an incidence table: known cells above 0, per row and per column.
TEST(networklayout, bipartitecounts) {
  const double m = 2147483647.0;
  TarrayDD a = square({{1, 0, m}, {2, 5, -1}, {0, 0, 0}});
  TarrayI rows, cols;
  std::int32_t maxcard = 0, maxcardcol = 0;
  bipartitecounts(a, 3, 2, rows, maxcard, cols, maxcardcol);
  EXPECT_EQ(std::vector<int>({rows[1], rows[2], rows[3]}), std::vector<int>({1, 2, 0}));
  EXPECT_EQ(std::vector<int>({cols[1], cols[2]}), std::vector<int>({2, 1}));
  EXPECT_EQ(maxcard, 2);
  EXPECT_EQ(maxcardcol, 2);
  // The missing value and the negative cell of column 3 are no links either.
  bipartitecounts(a, 3, 3, rows, maxcard, cols, maxcardcol);
  EXPECT_EQ(cols[3], 0);
  bipartitecounts(square({{0, 0}, {0, 0}}), 2, 2, rows, maxcard, cols, maxcardcol);
  EXPECT_EQ(maxcard, 1);
  EXPECT_EQ(maxcardcol, 1);
}

}  // namespace test_networklayout
