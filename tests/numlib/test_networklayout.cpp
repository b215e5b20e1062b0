#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "numlib/distances.h"
#include "numlib/eigen.h"
#include "numlib/networklayout.h"
#include "numlib/pcoord.h"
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

// The cyclic Jacobi routine as it was before its rotations were applied a block of pivots at a
// time: one rotation of the whole rows and columns after another. The reference for the faster
// routine, which must give the same numbers to the bit.
std::int32_t referencejacobi(TarrayDD& a, int n, TarrayD& d, TarrayDD& v) {
  TarrayD b(n + 1), z(n + 1);
  for (int i = 1; i <= n; i++) {
    for (int j = 1; j <= n; j++)
      v[i][j] = 0;
    v[i][i] = 1;
    b[i] = d[i] = a[i][i];
  }
  std::int32_t nrot = 0;
  if (n == 1) return nrot;
  auto rotate = [](double& x, double& y, double s, double tau) {
    double g = x, h = y;
    x = g - s * (h + g * tau);
    y = h + s * (g - h * tau);
  };
  for (int sweep = 1; sweep <= 50; sweep++) {
    double sm = 0;
    for (int p = 1; p < n; p++)
      for (int q = p + 1; q <= n; q++)
        sm += std::fabs(a[p][q]);
    if (sm == 0) return nrot;
    double tresh = sweep < 4 ? 0.2 * sm / (double(n) * n) : 0;
    for (int p = 1; p < n; p++)
      for (int q = p + 1; q <= n; q++) {
        double g = 100 * std::fabs(a[p][q]);
        if (sweep > 4 && g <= 6e-8 * std::fabs(d[p]) && g <= 6e-8 * std::fabs(d[q])) {
          a[p][q] = 0;
        } else if (std::fabs(a[p][q]) > tresh) {
          double h = d[q] - d[p];
          double t;
          if (g <= 6e-8 * std::fabs(h)) {
            t = a[p][q] / h;
          } else {
            double theta = 0.5 * h / a[p][q];
            t = 1 / (std::fabs(theta) + std::sqrt(theta * theta + 1));
            if (theta < 0) t = -t;
          }
          double c = 1 / std::sqrt(1 + t * t);
          double s = t * c;
          double tau = s / (1 + c);
          h = t * a[p][q];
          z[p] -= h;
          z[q] += h;
          d[p] -= h;
          d[q] += h;
          a[p][q] = 0;
          for (int j = 1; j < p; j++)
            rotate(a[j][p], a[j][q], s, tau);
          for (int j = p + 1; j < q; j++)
            rotate(a[p][j], a[j][q], s, tau);
          for (int j = q + 1; j <= n; j++)
            rotate(a[p][j], a[q][j], s, tau);
          for (int j = 1; j <= n; j++)
            rotate(v[j][p], v[j][q], s, tau);
          nrot++;
        }
      }
  }
  for (int i = 1; i <= n; i++)
    d[i] = b[i] + z[i];
  return nrot;
}

// The principal-coordinates layout as it was, on the reference routine.
void referencepcolayout(const TarrayDD& carr, int M, TarrayD& x, TarrayD& y) {
  TarrayDD B(M + 1, M + 1);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) {
      const double e = 100 - carr[i][j];
      B[i][j] = -0.5 * e * e;
    }
  transform(B, M);
  TarrayD d(M + 1);
  TarrayDD V(M + 1, M + 1);
  referencejacobi(B, M, d, V);
  sorteigen(d, V, M);
  for (int i = 1; i <= M; ++i)
    d[i] = std::max(d[i], 0.0);
  const double d2 = M >= 2 ? d[2] : 0;
  x = TarrayD(M + 1);
  y = TarrayD(M + 1);
  for (int i = 1; i <= M; ++i) {
    x[i] = V[i][1] * std::sqrt(d[1]);
    y[i] = M >= 2 ? V[i][2] * std::sqrt(d2) : 0;
  }
  spreadunit(x, M, !(d[1] > 0));
  spreadunit(y, M, !(d2 > 1e-10 * d[1]));
}

bool samebits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// n rows of m columns from cell(i, c), as the selection copy holds them.
TarrayDD rows(int n, int m, const std::function<double(int, int)>& cell) {
  TarrayDD X(n + 1, m + 1);
  for (int i = 1; i <= n; ++i)
    for (int c = 1; c <= m; ++c)
      X[i][c] = cell(i, c);
  return X;
}

// The percentages of the Euclidean similarities (which leave out missing cells pair by pair) that
// the window lays out.
TarrayDD percents(const TarrayDD& X, int n, int m) {
  TarrayDD s(n + 1, n + 1);
  std::int32_t err = 0;
  euclideansim(X, s, n, m, err);
  EXPECT_EQ(err, 0);
  percentofrange(s, n);
  return s;
}

// The eigen-decomposition and the principal-coordinates layout give the numbers the former routine
// gave, to the bit (signs of the eigenvectors included), on inputs from the smallest sizes through
// sizes that fill several blocks of pivots unevenly, with tied rows, tied distances that make
// eigenvalues equal, missing cells and a lower triangle that the routine must not read or change.
TEST(networklayout, principalcoordinatesasthereferencejacobi) {
  struct input {
    const char* name;
    int n;
    TarrayDD carr;  // similarities in percent
  };
  auto spread = [](int i, int c) {
    return double((i * (31 + 6 * c) + c * c * 7) % (97 + c)) + (i % (c + 2)) * 0.5;
  };
  std::vector<input> inputs = {
      {"one row", 1, square({{100}})},
      {"two rows", 2, square({{100, 0}, {0, 100}})},
      {"three rows", 3, percents(rows(3, 2, spread), 3, 2)},
      {"tied rows", 12, percents(rows(12, 3, [](int i, int c) { return double((i % 3) * c); }), 12, 3)},
      // Every pair at one distance: the regular simplex, all eigenvalues but one equal.
      {"equal distances", 9, percents(rows(9, 9, [](int i, int c) { return i == c ? 1.0 : 0.0; }), 9, 9)},
      {"missing cells", 40,
       percents(rows(40, 4, [&](int i, int c) { return (i + c) % 7 == 0 ? missingvalue : spread(i, c); }), 40,
                4)},
      {"one block", 32, percents(rows(32, 3, spread), 32, 3)},
      {"a block and one", 33, percents(rows(33, 3, spread), 33, 3)},
      {"uneven blocks", 101, percents(rows(101, 5, spread), 101, 5)},
      {"ties and missing cells", 75,
       percents(rows(75, 3,
                     [&](int i, int c) {
                       return c == 2 && i % 5 == 0 ? missingvalue : double(int(spread(i, c)) % 4);
                     }),
                75, 3)},
  };
  for (const input& in : inputs) {
    SCOPED_TRACE(in.name);
    const int n = in.n;
    TarrayD x, y, rx, ry;
    ASSERT_TRUE(pcolayout(in.carr, n, x, y));
    referencepcolayout(in.carr, n, rx, ry);
    for (int i = 1; i <= n; ++i) {
      EXPECT_TRUE(samebits(x[i], rx[i])) << i << ": " << x[i] << " " << rx[i];
      EXPECT_TRUE(samebits(y[i], ry[i])) << i << ": " << y[i] << " " << ry[i];
    }

    // The decomposition itself, of the centred matrix with its lower triangle made different.
    TarrayDD A(n + 1, n + 1);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        const double e = 100 - in.carr[i][j];
        A[i][j] = -0.5 * e * e;
      }
    transform(A, n);
    for (int i = 2; i <= n; ++i)
      for (int j = 1; j < i; ++j)
        A[i][j] = i * 1000.0 + j;
    TarrayDD a = A, ra = A, v(n + 1, n + 1), rv(n + 1, n + 1);
    TarrayD d(n + 1), rd(n + 1);
    std::int32_t nrot = -1;
    jacobieigen(a, n, d, v, nrot, false);
    EXPECT_EQ(nrot, referencejacobi(ra, n, rd, rv));
    int differ = 0;
    for (int i = 1; i <= n; ++i) {
      differ += !samebits(d[i], rd[i]);
      for (int j = 1; j <= n; ++j)
        differ += !samebits(v[i][j], rv[i][j]) + !samebits(a[i][j], ra[i][j]);
    }
    EXPECT_EQ(differ, 0);
  }
}

// Told how far it has come, the layout can be ended between its steps, and the force-directed
// layout with a progress that goes on gives the positions it gives without one.
TEST(networklayout, progressandstopping) {
  const int n = 60;
  TarrayDD X(n + 1, 3);
  for (int i = 1; i <= n; ++i) {
    X[i][1] = (i * 37) % 23;
    X[i][2] = (i * 11) % 17;
  }
  const TarrayDD carr = percents(X, n, 2);
  struct stopped {};
  int calls = 0;
  double last = -1;
  bool monotone = true;
  TarrayD x, y;
  EXPECT_THROW(pcolayout(carr, n, x, y,
                         [&](double done, double total) {
                           monotone = monotone && done / total >= last;
                           last = done / total;
                           if (++calls == 100) throw stopped{};
                         }),
               stopped);
  EXPECT_TRUE(monotone);
  EXPECT_EQ(calls, 100);

  std::vector<double> seen;
  secondrandomseed(5);
  TarrayD fx, fy, gx, gy;
  frlayout(carr, n, 50, fx, fy, [&](double done, double total) { seen.push_back(done / total); });
  ASSERT_EQ(seen.size(), 200u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 199.0 / 200);
  secondrandomseed(5);
  frlayout(carr, n, 50, gx, gy);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(fx[i], gx[i]);
    EXPECT_EQ(fy[i], gy[i]);
  }
  EXPECT_THROW(frlayout(carr, n, 50, gx, gy,
                        [](double done, double) {
                          if (done == 3) throw stopped{};
                        }),
               stopped);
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
