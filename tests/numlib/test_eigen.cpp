#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "linalgtesting.h"
#include "numlib/eigen.h"
#include "numlib/lapack.h"
#include "numlib/parallelfor.h"

using namespace lumo;
using namespace lumo::test;

namespace test_eigen {

const double notanumber = std::numeric_limits<double>::quiet_NaN();

// The symmetric matrix used throughout, and its eigen-decomposition sorted by decreasing value:
// the values from R's eigen(A, symmetric = TRUE), the vectors computed once with numpy.linalg.eigh.
TarrayDD sample() { return matrix({{4, 1, 2}, {1, 3, 0}, {2, 0, 5}}); }
const double samplevalues[] = {6.66907908828229, 3.47602360291814, 1.85489730879958};
const double samplevectors[3][3] = {{-0.6311789687764832, -0.3743619547830716, -0.6793130619863367},
                                    {-0.1720265367929079, -0.7864356987513784, 0.5932333119173847},
                                    {-0.7563200248659909, 0.4912962635115684, 0.4319814827585529}};

struct decomposition {
  TarrayD d;
  TarrayDD v;
  std::int32_t count = -1;  // iter or nrot
};

decomposition byql(TarrayDD a, int n, bool quiet = false) {
  decomposition r;
  r.v = TarrayDD(n + 1, n + 1);
  eigensymmetric(a, n, r.d, r.v, r.count, quiet);
  return r;
}

decomposition byjacobi(TarrayDD a, int n, bool processmessages = false) {
  decomposition r;
  r.d = TarrayD(n + 1);
  r.v = TarrayDD(n + 1, n + 1);
  jacobieigen(a, n, r.d, r.v, r.count, processmessages);
  return r;
}

void expectorthonormal(const TarrayDD& v, int n, double tol) {
  for (int p = 1; p <= n; p++)
    for (int q = 1; q <= n; q++) {
      double s = 0;
      for (int i = 1; i <= n; i++)
        s += v[i][p] * v[i][q];
      EXPECT_NEAR(s, p == q ? 1 : 0, tol) << "columns " << p << ", " << q;
    }
}

// A v_k = d_k v_k for every column.
void expecteigenpairs(const TarrayDD& a, const decomposition& r, int n, double tol) {
  for (int k = 1; k <= n; k++)
    for (int i = 1; i <= n; i++) {
      double s = 0;
      for (int j = 1; j <= n; j++)
        s += a[i][j] * r.v[j][k];
      EXPECT_NEAR(s, r.d[k] * r.v[i][k], tol) << "pair " << k << " row " << i;
    }
}

TEST(eigen, bothsolversmatchreferenceaftersorting) {
  TarrayDD a = sample();
  for (bool jacobi : {false, true}) {
    SCOPED_TRACE(jacobi ? "jacobieigen" : "eigensymmetric");
    decomposition r = jacobi ? byjacobi(a, 3) : byql(a, 3);
    if (!jacobi) {
      EXPECT_EQ(r.count, 0);
    }
    sorteigen(r.d, r.v, 3);
    for (int k = 1; k <= 3; k++) {
      EXPECT_NEAR(r.d[k], samplevalues[k - 1], 1e-12);
      double dot = 0;
      for (int i = 1; i <= 3; i++)
        dot += r.v[i][k] * samplevectors[i - 1][k - 1];
      EXPECT_NEAR(std::fabs(dot), 1, 1e-10) << "vector " << k;
    }
    expectorthonormal(r.v, 3, 1e-12);
  }
}

TEST(eigen, jacobichangesonlystrictuppertriangle) {
  TarrayDD a = sample(), before = sample();
  TarrayD d(4);
  TarrayDD v(4, 4);
  std::int32_t nrot = -1;
  jacobieigen(a, 3, d, v, nrot, false);
  EXPECT_GT(nrot, 0);
  for (int i = 1; i <= 3; i++)
    for (int j = 1; j <= i; j++)
      EXPECT_EQ(a[i][j], before[i][j]) << i << "," << j;
  for (int i = 1; i <= 3; i++)
    for (int j = i + 1; j <= 3; j++)
      EXPECT_EQ(a[i][j], 0) << i << "," << j;
}

TEST(eigen, indefinitetwobytwo) {
  TarrayDD a = matrix({{1, -4}, {-4, 1}});
  for (decomposition r : {byql(a, 2), byjacobi(a, 2)}) {
    sorteigen(r.d, r.v, 2);
    EXPECT_NEAR(r.d[1], 5, 1e-14);
    EXPECT_NEAR(r.d[2], -3, 1e-14);
    expecteigenpairs(a, r, 2, 1e-14);
  }
}

TEST(eigen, diagonalreturnsatonce) {
  TarrayDD a = matrix({{3, 0, 0}, {0, 1, 0}, {0, 0, 2}});
  decomposition q = byql(a, 3);
  EXPECT_EQ(q.count, 0);
  for (int i = 1; i <= 3; i++)
    EXPECT_EQ(q.d[i], a[i][i]);

  yieldcounter yields;
  decomposition j = byjacobi(a, 3, true);
  EXPECT_EQ(yieldcounter::calls, 1);  // returned in its first sweep
  EXPECT_EQ(j.count, 0);
  for (int r = 1; r <= 3; r++) {
    EXPECT_EQ(j.d[r], a[r][r]);
    for (int c = 1; c <= 3; c++)
      EXPECT_EQ(j.v[r][c], r == c ? 1 : 0);
  }
}

// Two independent methods must agree on a matrix with no special structure.
TEST(eigen, solversagreeonrandommatrices) {
  // 150 is wider than one band of columns the QL rotations are applied to at a time and needs
  // several batches of them.
  for (int n : {2, 5, 12, 40, 150}) {
    SCOPED_TRACE(n);
    TarrayDD a = randomsymmetric(n, 17 + n);
    decomposition q = byql(a, n), j = byjacobi(a, n);
    EXPECT_EQ(q.count, 0);
    expecteigenpairs(a, q, n, 1e-12);
    // From its fifth sweep Jacobi drops elements below 6e-10 of the diagonal, so its vectors are
    // good to about 1e-9; its values, off only in the second order, agree far closer.
    expecteigenpairs(a, j, n, 1e-8);
    expectorthonormal(q.v, n, 1e-12);
    expectorthonormal(j.v, n, 1e-12);
    sorteigen(q.d, q.v, n);
    sorteigen(j.d, j.v, n);
    for (int k = 1; k <= n; k++)
      EXPECT_NEAR(q.d[k], j.d[k], 1e-12);
  }
}

// Diagonal 2 x 2 blocks [[c, b], [b, c]] have the values c + b and c - b. Every other row has nothing
// left of its diagonal, so the reduction skips its transformation while its neighbours do not.
TEST(eigen, qlonblockdiagonalmatrixwithemptyrows) {
  const int n = 130;
  TarrayDD a(n + 1, n + 1);
  std::vector<double> expected;
  for (int k = 1; k <= n / 2; k++) {
    const double c = k, b = 1.0 / (k + 1);
    a[2 * k - 1][2 * k - 1] = a[2 * k][2 * k] = c;
    a[2 * k - 1][2 * k] = a[2 * k][2 * k - 1] = b;
    expected.push_back(c + b);
    expected.push_back(c - b);
  }
  decomposition q = byql(a, n);
  EXPECT_EQ(q.count, 0);
  expecteigenpairs(a, q, n, 1e-12);
  expectorthonormal(q.v, n, 1e-12);
  sorteigen(q.d, q.v, n);
  std::sort(expected.begin(), expected.end(), std::greater<>());
  for (int k = 1; k <= n; k++)
    EXPECT_NEAR(q.d[k], expected[k - 1], 1e-12) << k;
}

TEST(eigen, qlnonconvergencereportsanditerationlimit) {
  TarrayDD a = matrix({{1, notanumber, 0}, {notanumber, 2, 1}, {0, 1, 3}});
  {
    messagerecorder messages;
    decomposition r = byql(a, 3);
    EXPECT_EQ(r.count, 100000);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Eigenanalysis did not converge"});
  }
  messagerecorder messages;
  EXPECT_EQ(byql(a, 3, true).count, 100000);
  EXPECT_TRUE(messages.texts.empty());
}

TEST(jacobieigen, singleelementanswersdirectly) {
  messagerecorder messages;
  decomposition r = byjacobi(matrix({{7}}), 1);
  EXPECT_EQ(r.d[1], 7);
  EXPECT_EQ(r.v[1][1], 1);
  EXPECT_EQ(r.count, 0);
  EXPECT_TRUE(messages.texts.empty());
}

// By hand from one rotation: h = 0 gives theta = 0, t = 1, c = s = 1/sqrt(2).
TEST(jacobieigen, constantmatrixisdecomposed) {
  messagerecorder messages;
  decomposition r = byjacobi(matrix({{1, 1}, {1, 1}}), 2);
  const double h = std::sqrt(0.5);
  EXPECT_NEAR(r.d[1], 0, 1e-15);
  EXPECT_NEAR(r.d[2], 2, 1e-15);
  EXPECT_NEAR(r.v[1][1], h, 1e-15);
  EXPECT_NEAR(r.v[2][1], -h, 1e-15);
  EXPECT_NEAR(r.v[1][2], h, 1e-15);
  EXPECT_NEAR(r.v[2][2], h, 1e-15);
  EXPECT_EQ(r.count, 1);
  EXPECT_TRUE(messages.texts.empty());
}

TEST(jacobieigen, zeromatrixgivesidentity) {
  messagerecorder messages;
  decomposition r = byjacobi(TarrayDD(4, 4), 3);
  EXPECT_EQ(r.count, 0);
  for (int i = 1; i <= 3; i++) {
    EXPECT_EQ(r.d[i], 0);
    for (int j = 1; j <= 3; j++)
      EXPECT_EQ(r.v[i][j], i == j ? 1 : 0);
  }
  EXPECT_TRUE(messages.texts.empty());
}

TEST(jacobieigen, nonfiniteelementrefusedoutputsuntouched) {
  for (double bad : {notanumber, double(INFINITY)}) {
    messagerecorder messages;
    TarrayDD a = matrix({{1, 2}, {2, bad}});
    TarrayD d(3, 9.0);
    TarrayDD v(3, 3, 9.0);
    std::int32_t nrot = 9;
    jacobieigen(a, 2, d, v, nrot, false);
    EXPECT_EQ(messages.texts,
              std::vector<std::string>{"Degenerate input matrix for eigenanalysis - aborting"});
    EXPECT_EQ(nrot, 9);
    for (int i = 1; i <= 2; i++) {
      EXPECT_EQ(d[i], 9);
      for (int j = 1; j <= 2; j++)
        EXPECT_EQ(v[i][j], 9);
    }
  }
}

TEST(jacobieigen, yieldsonlywhenasked) {
  yieldcounter yields;
  byjacobi(sample(), 3, false);
  EXPECT_EQ(yieldcounter::calls, 0);
  byjacobi(sample(), 3, true);
  // One call per sweep, the last sweep being the one that finds nothing left to rotate.
  EXPECT_GE(yieldcounter::calls, 2);
  EXPECT_LE(yieldcounter::calls, 50);
}

TEST(sorteigen, lastofequalmaximataken) {
  TarrayD d = vec({1, 3, 3});
  TarrayDD v = matrix({{1, 2, 3}, {10, 20, 30}, {100, 200, 300}});
  sorteigen(d, v, 3);
  EXPECT_EQ(d[1], 3);
  EXPECT_EQ(d[2], 3);
  EXPECT_EQ(d[3], 1);
  const double expected[] = {3, 2, 1};  // the old third column comes first
  for (int k = 1; k <= 3; k++) {
    EXPECT_EQ(v[1][k], expected[k - 1]);
    EXPECT_EQ(v[2][k], 10 * expected[k - 1]);
    EXPECT_EQ(v[3][k], 100 * expected[k - 1]);
  }
}

TEST(sorteigen2, movesbothmatricesovertheirownrows) {
  TarrayD w = vec({1, 4, 2});
  TarrayDD u = matrix({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {7, 7, 7}});  // row 4 beyond k
  TarrayDD v = matrix({{1, 2, 3}, {1, 2, 3}});
  sorteigen2(w, u, v, 3, 2);
  const double values[] = {4, 2, 1}, order[] = {2, 3, 1};
  for (int c = 1; c <= 3; c++) {
    EXPECT_EQ(w[c], values[c - 1]);
    for (int r = 1; r <= 3; r++)
      EXPECT_EQ(u[r][c], order[c - 1]);
    EXPECT_EQ(u[4][c], 7);
    for (int r = 1; r <= 2; r++)
      EXPECT_EQ(v[r][c], order[c - 1]);
  }
}

TEST(principalrotate2d, pointsonthediagonal) {
  messagerecorder messages;
  TarrayD x = vec({0, 1, 2, 3}), y = vec({0, 1, 2, 3});
  principalrotate2d(x, y, 4);
  for (int i = 1; i <= 4; i++) {
    EXPECT_NEAR(x[i], std::sqrt(2.0) * (i - 1), 1e-12);
    EXPECT_NEAR(y[i], 0, 1e-12);
  }
  EXPECT_TRUE(messages.texts.empty());
}

TEST(principalrotate2d, pointsonaline) {
  const double x0[] = {-1, 0.5, 2, 3, 4.25};
  TarrayD x(6), y(6);
  for (int i = 1; i <= 5; i++) {
    x[i] = x0[i - 1];
    y[i] = 2 * x0[i - 1];
  }
  principalrotate2d(x, y, 5);
  for (int i = 1; i <= 5; i++) {
    EXPECT_NEAR(std::fabs(x[i]), std::sqrt(5.0) * std::fabs(x0[i - 1]), 1e-12);
    EXPECT_NEAR(y[i], 0, 1e-12);
  }
}

// A proper rotation about the origin onto uncorrelated axes, larger variance first.
TEST(principalrotate2d, generalpoints) {
  TarrayD x = vec({1, 3, 4, 0, 2, 5}), y = vec({2, 1, 5, 1, 2, 3});
  TarrayD x0 = x, y0 = y;
  principalrotate2d(x, y, 6);
  double mx = 0, my = 0;
  for (int i = 1; i <= 6; i++) {
    mx += x[i] / 6;
    my += y[i] / 6;
  }
  double sxx = 0, syy = 0, sxy = 0;
  for (int i = 1; i <= 6; i++) {
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
    sxy += (x[i] - mx) * (y[i] - my);
  }
  EXPECT_NEAR(sxy, 0, 1e-12);
  EXPECT_GT(sxx, syy);
  for (int i = 1; i <= 6; i++) {
    EXPECT_NEAR(x[i] * x[i] + y[i] * y[i], x0[i] * x0[i] + y0[i] * y0[i], 1e-12);
    int k = i % 6 + 1;  // the cross product of two points keeps its sign under a rotation
    EXPECT_NEAR(x[i] * y[k] - y[i] * x[k], x0[i] * y0[k] - y0[i] * x0[k], 1e-12);
  }
}

TEST(principalrotate3d, uncorrelatedaxesdecreasingvariance) {
  TarrayD x = vec({1, 3, 4, 0, 2, 5, 1}), y = vec({2, 1, 5, 1, 2, 3, 0}), z = vec({0, 1, 1, 2, 5, 3, 2});
  TarrayD x0 = x, y0 = y, z0 = z;
  principalrotate3d(x, y, z, 7);
  const TarrayD* c[] = {&x, &y, &z};
  double mean[3] = {0, 0, 0};
  for (int k = 0; k < 3; k++)
    for (int i = 1; i <= 7; i++)
      mean[k] += (*c[k])[i] / 7;
  double cov[3][3] = {};
  for (int p = 0; p < 3; p++)
    for (int q = 0; q < 3; q++)
      for (int i = 1; i <= 7; i++)
        cov[p][q] += ((*c[p])[i] - mean[p]) * ((*c[q])[i] - mean[q]) / 6;
  EXPECT_NEAR(cov[0][1], 0, 1e-12);
  EXPECT_NEAR(cov[0][2], 0, 1e-12);
  EXPECT_NEAR(cov[1][2], 0, 1e-12);
  EXPECT_GT(cov[0][0], cov[1][1]);
  EXPECT_GT(cov[1][1], cov[2][2]);
  for (int i = 1; i <= 7; i++)
    EXPECT_NEAR(x[i] * x[i] + y[i] * y[i] + z[i] * z[i], x0[i] * x0[i] + y0[i] * y0[i] + z0[i] * z0[i],
                1e-12);
}

// All nine covariance elements equal: the points lie on a line along (1, 1, 1).
TEST(principalrotate3d, equalcovarianceisrotated) {
  messagerecorder messages;
  TarrayD x = vec({0, 1, 2, 3}), y = x, z = x;
  principalrotate3d(x, y, z, 4);
  for (int i = 1; i <= 4; i++) {
    EXPECT_NEAR(std::fabs(x[i]), std::sqrt(3.0) * (i - 1), 1e-12);
    EXPECT_NEAR(y[i], 0, 1e-12);
    EXPECT_NEAR(z[i], 0, 1e-12);
  }
  EXPECT_TRUE(messages.texts.empty());
}

TEST(principalrotate, undecomposablepointsleftunchanged) {
  messagerecorder messages;
  TarrayD x = vec({1, 2, 3}), y = vec({1, notanumber, 0}), z = vec({4, 5, 7});
  principalrotate2d(x, y, 3);
  principalrotate3d(x, y, z, 3);
  EXPECT_EQ(messages.texts.size(), 2u);
  EXPECT_EQ(x[1], 1);
  EXPECT_EQ(x[3], 3);
  EXPECT_TRUE(std::isnan(y[2]));
  EXPECT_EQ(z[3], 7);

  // One point has no covariance at all: nothing to rotate, nothing to report.
  messages.texts.clear();
  TarrayD px = vec({2}), py = vec({3}), pz = vec({4});
  principalrotate2d(px, py, 1);
  principalrotate3d(px, py, pz, 1);
  EXPECT_EQ(px[1], 2);
  EXPECT_EQ(py[1], 3);
  EXPECT_EQ(pz[1], 4);
  EXPECT_TRUE(messages.texts.empty());
}

}  // namespace test_eigen

namespace test_eigenlapack {

using namespace test_eigen;

// The written reduction and QL iteration, as eigensymmetric ran them below the library's order and
// at every order before; their vectors turned by the same sign rule.
decomposition writtenql(TarrayDD a, int n) {
  decomposition r;
  r.d = TarrayD(n + 1);
  TarrayD e(n + 1);
  tridiagonalize(a, n, r.d, e);
  tridiagonalql(r.d, e, n, a, r.count, true);
  r.v = TarrayDD(n + 1, n + 1);
  for (int i = 1; i <= n; i++)
    for (int j = 1; j <= n; j++)
      r.v[i][j] = a[j][i];
  orientcolumns(r.v, n, n);
  return r;
}

void expectsame(decomposition a, decomposition b, int n, double valuetol, double vectortol) {
  sorteigen(a.d, a.v, n);
  sorteigen(b.d, b.v, n);
  double worstvalue = 0, worstvector = 0;
  for (int k = 1; k <= n; k++) {
    worstvalue = std::max(worstvalue, std::fabs(a.d[k] - b.d[k]));
    for (int i = 1; i <= n; i++)
      worstvector = std::max(worstvector, std::fabs(a.v[i][k] - b.v[i][k]));
  }
  EXPECT_LT(worstvalue, valuetol);
  EXPECT_LT(worstvector, vectortol);
}

// Random symmetric matrices have well separated eigenvalues, so each vector is fixed up to its sign,
// and the sign rule fixes that: both routines must give the same decomposition to rounding on
// either side of the order where eigensymmetric changes routine.
TEST(eigenlapack, equalsthewrittenroutineacrossthethreshold) {
  for (int n : {lapackorder - 1, lapackorder, 640}) {
    SCOPED_TRACE(n);
    const TarrayDD a = randomsymmetric(n, 5 + n);
    decomposition reference = writtenql(a, n);
    ASSERT_EQ(reference.count, 0);
    decomposition now = byql(a, n);
    EXPECT_EQ(now.count, 0);
    expectsame(reference, now, n, 1e-11, 1e-8);
    expectorthonormal(now.v, n, 1e-12);
  }
}

// Only the pieces of a parallelfor keep to the written routine, with the same results to rounding.
TEST(eigenlapack, insideparallelworktheresultsarethesame) {
  const int n = lapackorder + 20;
  const TarrayDD a = randomsymmetric(n, 3);
  decomposition outside = byql(a, n);
  std::vector<decomposition> inside(2);
  parallelfor(2, [&](std::int64_t i) {
    EXPECT_FALSE(lapackallowed());
    inside[static_cast<std::size_t>(i)] = byql(a, n);
  });
  EXPECT_TRUE(lapackallowed());
  for (const decomposition& r : inside)
    expectsame(outside, r, n, 1e-11, 1e-8);
}

TEST(eigenlapack, selectedvaluesarethoseofthewholedecomposition) {
  const int n = 700;
  const TarrayDD a = randomsymmetric(n, 11);
  decomposition whole = byql(a, n);
  sorteigen(whole.d, whole.v, n);  // descending: the k-th smallest is at n + 1 - k
  TarrayDD b = a;
  TarrayD d;
  TarrayDD v;
  ASSERT_TRUE(lapackeigen(b, n, d, v, 2, 3));
  orientcolumns(v, n, 2);
  EXPECT_EQ(v.width(), 3);
  for (int c = 1; c <= 2; c++) {
    EXPECT_NEAR(d[c], whole.d[n - c], 1e-11);
    for (int i = 1; i <= n; i++)
      EXPECT_NEAR(v[i][c], whole.v[i][n - c], 1e-8) << c << "," << i;
  }
}

TEST(eigenlapack, nonfinitematrixreportsnonconvergence) {
  const int n = lapackorder;
  TarrayDD a = randomsymmetric(n, 2);
  a[4][7] = a[7][4] = std::numeric_limits<double>::infinity();
  messagerecorder messages;
  EXPECT_EQ(byql(a, n).count, 100000);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Eigenanalysis did not converge"});
}

TEST(orientcolumns, largestelementpositivepartnerturnswithit) {
  TarrayDD v = matrix({{0.6, -0.1}, {-0.8, 0.3}}), u = matrix({{1, 2}, {3, 4}});
  orientcolumns(v, 2, 2, &u, 2);
  EXPECT_EQ(std::vector<double>({v[1][1], v[2][1], v[1][2], v[2][2]}),
            std::vector<double>({-0.6, 0.8, -0.1, 0.3}));
  EXPECT_EQ(std::vector<double>({u[1][1], u[2][1], u[1][2], u[2][2]}), std::vector<double>({-1, -3, 2, 4}));
  // Equal magnitudes: the first decides.
  TarrayDD w = matrix({{-0.5}, {0.5}});
  orientcolumns(w, 2, 1);
  EXPECT_EQ(w[1][1], 0.5);
  EXPECT_EQ(w[2][1], -0.5);
}

}  // namespace test_eigenlapack
