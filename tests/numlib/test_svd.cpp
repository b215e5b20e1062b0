/*
 * Checks a singular value decomposition A = U diag(w) V^T together with the solver, the column
 * reorder and the scaled hypotenuse that go with it. Tests that decompose a matrix mostly go
 * through one helper, which hands back the overwritten input as U along with w, V and the error
 * flag; the product is then compared with the original matrix or with known factors. Indices run
 * from 1, so arrays are sized one above the extents. Singular values come out unsorted, so a test
 * that needs them descending has to call svdreorder after the decomposition.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "linalgtesting.h"
#include "numlib/svd.h"

using namespace lumo;
using namespace lumo::test;

namespace test_svd {

// The member order matters: decompose fills this by aggregate initialisation in the order u, w, v,
// err.
struct svdresult {
  TarrayDD u;  // the input, overwritten
  TarrayD w;
  TarrayDD v;
  std::int32_t err = 0;
};

// Takes the matrix by value because svdecompose overwrites its argument with U; a caller that
// passes a named matrix still has the original for expectreconstructs. The err parameter is the
// flag's value on entry, not a default result.
svdresult decompose(TarrayDD a, int m, int n, std::int32_t err = 0, bool processmessages = false,
                    bool quiet = false) {
  svdresult r{std::move(a), TarrayD(n + 1), TarrayDD(n + 1, n + 1), err};
  svdecompose(r.u, m, n, r.w, r.v, r.err, processmessages, quiet);
  return r;
}

// Compares the sum over k of u[i][k] * w[k] * v[j][k] with a[i][j]. The sum does not depend on the
// order of the singular values, nor on a sign shared by column k of u and v, so the check holds
// before and after svdreorder.
void expectreconstructs(const TarrayDD& a, const svdresult& r, int m, int n, double tol) {
  for (int i = 1; i <= m; i++)
    for (int j = 1; j <= n; j++) {
      double s = 0;
      for (int k = 1; k <= n; k++)
        s += r.u[i][k] * r.w[k] * r.v[j][k];
      EXPECT_NEAR(s, a[i][j], tol) << i << "," << j;
    }
}

// Columns 1..n of x (rows 1..rows) are orthonormal.
void expectorthonormalcolumns(const TarrayDD& x, int rows, int n, double tol) {
  for (int p = 1; p <= n; p++)
    for (int q = 1; q <= n; q++) {
      double s = 0;
      for (int i = 1; i <= rows; i++)
        s += x[i][p] * x[i][q];
      EXPECT_NEAR(s, p == q ? 1 : 0, tol) << p << "," << q;
    }
}

// Bitwise comparison, row 0 and column 0 included. It is stricter than ==, since 0 and -0 differ
// here. The extents are compared first so that memcmp does not run past the smaller array.
bool sameelements(const TarrayDD& a, const TarrayDD& b) {
  return a.length() == b.length() && a.width() == b.width() &&
         std::memcmp(a.data(), b.data(), sizeof(double) * a.length() * a.width()) == 0;
}

// By hand: each reflector gives -1, and the negative values are made positive through v.
TEST(svdecompose, identity) {
  svdresult r = decompose(matrix({{1, 0}, {0, 1}}), 2, 2);
  EXPECT_EQ(r.err, 0);
  for (int i = 1; i <= 2; i++) {
    EXPECT_EQ(r.w[i], 1);
    for (int j = 1; j <= 2; j++) {
      EXPECT_EQ(r.u[i][j], i == j ? -1 : 0);
      EXPECT_EQ(r.v[i][j], i == j ? -1 : 0);
    }
  }
}

// Traced by hand: U = [[-1, 0], [0, -1], [0, 0]], w = (1, 2), V = -I; the reorder exchanges the
// columns and the sign rule (2 negatives of 5 per column) leaves them.
TEST(svdecompose, orthogonalcolumnsunsortedthenreordered) {
  svdresult r = decompose(matrix({{1, 0}, {0, 2}, {0, 0}}), 3, 2);
  EXPECT_EQ(r.w[1], 1);
  EXPECT_EQ(r.w[2], 2);
  const double u0[3][2] = {{-1, 0}, {0, -1}, {0, 0}};
  for (int i = 1; i <= 3; i++)
    for (int j = 1; j <= 2; j++)
      EXPECT_EQ(r.u[i][j], u0[i - 1][j - 1]);
  // After the exchange each column pair still holds one -1 in u and one in v. The limit is (3 + 2)
  // div 2 = 2, and 2 is not more than 2, so no sign changes.
  svdreorder(r.u, r.v, r.w, 3, 2);
  EXPECT_EQ(r.w[1], 2);
  EXPECT_EQ(r.w[2], 1);
  const double u1[3][2] = {{0, -1}, {-1, 0}, {0, 0}}, v1[2][2] = {{0, -1}, {-1, 0}};
  for (int j = 1; j <= 2; j++) {
    for (int i = 1; i <= 3; i++)
      EXPECT_EQ(r.u[i][j], u1[i - 1][j - 1]);
    for (int i = 1; i <= 2; i++)
      EXPECT_EQ(r.v[i][j], v1[i - 1][j - 1]);
  }
}

// Reference from R's svd (numpy.linalg.svd agrees), columns signed by the reorder's rule.
TEST(svdecompose, threebytwoagainstreference) {
  TarrayDD a = matrix({{1, 2}, {3, 4}, {5, 6}});
  svdresult r = decompose(a, 3, 2);
  EXPECT_EQ(r.err, 0);
  expectreconstructs(a, r, 3, 2, 1e-12);
  // The decomposition promises no order, so the values are matched by size until svdreorder has
  // run.
  double big = std::max(r.w[1], r.w[2]), small = std::min(r.w[1], r.w[2]);
  EXPECT_NEAR(big, 9.525518091565107, 1e-12);
  EXPECT_NEAR(small, 0.514300580658644, 1e-12);

  svdreorder(r.u, r.v, r.w, 3, 2);
  const double u[3][2] = {{0.229847696400071, 0.883461017698526},
                          {0.524744818760294, 0.240782492132546},
                          {0.819641941120516, -0.401896033433432}};
  // With 3 + 2 = 5 elements per column pair, a flip turns k negatives into 5 - k, so exactly one
  // of the two signs has at most 2 and the reference is unique. Column 2 has two negatives, -0.40
  // in u and -0.78 in v, and stays as it is.
  const double v[2][2] = {{0.619629483829340, -0.784894453267052}, {0.784894453267052, 0.619629483829340}};
  EXPECT_NEAR(r.w[1], 9.525518091565107, 1e-12);
  EXPECT_NEAR(r.w[2], 0.514300580658644, 1e-12);
  for (int j = 1; j <= 2; j++) {
    for (int i = 1; i <= 3; i++)
      EXPECT_NEAR(r.u[i][j], u[i - 1][j - 1], 1e-12) << i << "," << j;
    for (int i = 1; i <= 2; i++)
      EXPECT_NEAR(r.v[i][j], v[i - 1][j - 1], 1e-12) << i << "," << j;
  }
  expectreconstructs(a, r, 3, 2, 1e-12);
}

TEST(svdecompose, randommatricesdecompose) {
  struct shape {
    int m, n;
  };
  // Tall, square, single-element, single-column and wide shapes; the last two have more columns
  // than rows and exercise the vanishing values below.
  for (shape s : {shape{30, 8}, shape{8, 8}, shape{1, 1}, shape{5, 1}, shape{1, 4}, shape{3, 5}}) {
    SCOPED_TRACE(testing::Message() << s.m << " x " << s.n);
    TarrayDD a = randommatrix(s.m, s.n, 5 + s.m * 10 + s.n);
    svdresult r = decompose(a, s.m, s.n);
    EXPECT_EQ(r.err, 0);
    expectreconstructs(a, r, s.m, s.n, 1e-12);
    expectorthonormalcolumns(r.v, s.n, s.n, 1e-12);
    // The largest value sets the scale for deciding which values count as zero, so it has to be
    // known before the counting loop.
    double wmax = 0;
    for (int j = 1; j <= s.n; j++) {
      EXPECT_GE(r.w[j], 0);
      wmax = std::max(wmax, r.w[j]);
    }
    // More columns than rows: n - m values vanish, up to rounding and wherever the QR steps
    // leave them, and so do their columns of U.
    int zeros = 0;
    for (int j = 1; j <= s.n; j++)
      if (r.w[j] <= 1e-15 * wmax) {
        zeros++;
        for (int i = 1; i <= s.m; i++)
          EXPECT_NEAR(r.u[i][j], 0, 1e-15);
      }
    // For 1 x 4 this expects 3 zeros, for 3 x 5 it expects 2, and for the other shapes none.
    EXPECT_EQ(zeros, std::max(0, s.n - s.m));
    // With fewer rows than columns some columns of U are zero, so they cannot be orthonormal; V is
    // square and is checked for every shape.
    if (s.m >= s.n) expectorthonormalcolumns(r.u, s.m, s.n, 1e-12);
  }
}

TEST(svdecompose, zeromatrixisnofailure) {
  // The sizes include the unused index 0, so 4 by 3 holds a 3 x 2 matrix.
  svdresult r = decompose(TarrayDD(4, 3), 3, 2);
  EXPECT_EQ(r.err, 0);
  EXPECT_EQ(r.w[1], 0);
  EXPECT_EQ(r.w[2], 0);
}

TEST(svdecompose, errorflagisnevercleared) {
  // The flag goes in as 1 and must come out as 1 although this decomposition succeeds, so a caller
  // can run several and look at the flag once at the end.
  svdresult r = decompose(matrix({{1, 2}, {3, 4}}), 2, 2, 1);
  EXPECT_EQ(r.err, 1);
  expectreconstructs(matrix({{1, 2}, {3, 4}}), r, 2, 2, 1e-12);
}

// Undefined elements are not looked for; they end in the failure report.
TEST(svdecompose, undefinedelementsfailsafely) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (bool quiet : {false, true}) {
    // A new recorder per pass, set up before the call, keeps the message of the first pass out of
    // the second. Quiet suppresses the text but not the error flag.
    messagerecorder messages;
    svdresult r = decompose(matrix({{1, nan}, {3, 4}, {5, 6}}), 3, 2, 0, false, quiet);
    EXPECT_EQ(r.err, 1);
    EXPECT_EQ(messages.texts,
              quiet ? std::vector<std::string>{} : std::vector<std::string>{"SVD did not converge"});
  }
}

TEST(svdecompose, yieldpoints) {
  struct shape {
    // For 3 x 2 this is 3 * 2 + 2 = 8, for 2 x 4 it is 3 * 4 + 2 = 14, and for 6 x 6 it is 18 + 6
    // = 24.
    int m, n, calls;  // 3n + min(m, n) when asked
  };
  for (shape s : {shape{3, 2, 8}, shape{2, 4, 14}, shape{6, 6, 24}}) {
    // The count is static, so it must start again with each counter: the zero expected next would
    // otherwise fail from the second shape on.
    yieldcounter yields;
    decompose(randommatrix(s.m, s.n, 3), s.m, s.n, 0, false);
    EXPECT_EQ(yieldcounter::calls, 0);
    decompose(randommatrix(s.m, s.n, 3), s.m, s.n, 0, true);
    EXPECT_EQ(yieldcounter::calls, s.calls) << s.m << " x " << s.n;
  }
}

TEST(svdecomposeext, identicaltothemaincopy) {
  TarrayDD a = randommatrix(9, 6, 11);
  svdresult r = decompose(a, 9, 6);
  yieldcounter yields;
  TarrayEE ue = a, ve(7, 7);
  TarrayE we(7);
  std::int32_t err = 0;
  svdecomposeext(ue, 9, 6, we, ve, err, false);
  EXPECT_EQ(yieldcounter::calls, 0);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(sameelements(r.u, ue));
  EXPECT_TRUE(sameelements(r.v, ve));
  // Seven doubles take in the unused element 0 as well as the six singular values, so that element
  // has to agree too.
  EXPECT_EQ(std::memcmp(r.w.data(), we.data(), sizeof(double) * 7), 0);

  TarrayD b = vec({1, -2, 3, 0.5, 4, -1, 2, 2, 7}), x(7), xe(7);
  svdsolve(r.u, r.w, r.v, 9, 6, 9, 6, b, x);
  svdsolveext(ue, we, ve, 9, 6, 9, 6, b, xe);
  EXPECT_EQ(std::memcmp(x.data(), xe.data(), sizeof(double) * 7), 0);
}

// Squaring 3e300 would overflow to infinity and squaring 3e-300 would underflow to 0, so a plain
// root of the sum of squares fails the last two cases. Both argument orders are tried because the
// larger magnitude may be either one.
TEST(hypotenuse, nooverfloworunderflow) {
  EXPECT_EQ(hypotenuse(0, 0), 0);
  EXPECT_EQ(hypotenuse(3, -4), 5);
  EXPECT_EQ(hypotenuse(-4, 3), 5);
  EXPECT_DOUBLE_EQ(hypotenuse(3e300, 4e300), 5e300);
  EXPECT_DOUBLE_EQ(hypotenuse(3e-300, 4e-300), 5e-300);
}

// Reference: MASS::ginv(S) %*% b in R (numpy.linalg.pinv agrees); S has rank 2.
TEST(svdsolve, rankdeficientgivesminimumnormsolution) {
  TarrayDD s = matrix({{1, 2, 3}, {2, 4, 6}, {1, 0, 1}});
  svdresult r = decompose(s, 3, 3);
  ASSERT_EQ(r.err, 0);
  double wmax = 0;
  for (int j = 1; j <= 3; j++)
    wmax = std::max(wmax, r.w[j]);
  int zeroed = 0;
  // Dropping negligible values is the caller's job. Row 2 is twice row 1, so one value is zero up
  // to rounding; dividing by it would swamp x, whereas an exact 0 removes that direction from the
  // solution.
  for (int j = 1; j <= 3; j++)
    if (r.w[j] < 1e-5 * wmax) {
      r.w[j] = 0;
      zeroed++;
    }
  EXPECT_EQ(zeroed, 1);
  TarrayD b = vec({1, 2, 3}), x(4);
  svdsolve(r.u, r.w, r.v, 3, 3, 3, 3, b, x);
  // The solution (7/3, -5/3, 2/3) satisfies the equations exactly and is orthogonal to the null
  // vector (1, 1, -1), which makes it the shortest one.
  const double expected[] = {2.333333333333334, -1.666666666666667, 0.666666666666667};
  for (int j = 1; j <= 3; j++)
    EXPECT_NEAR(x[j], expected[j - 1], 1e-10);
}

TEST(svdsolve, overdeterminedleastsquares) {
  // Straight line through (0, 1), (1, 3), (2, 4), (3, 7): by the normal equations by hand,
  // slope 1.9 and intercept 0.9.
  TarrayDD design = matrix({{1, 0}, {1, 1}, {1, 2}, {1, 3}});
  svdresult r = decompose(design, 4, 2);
  TarrayD b = vec({1, 3, 4, 7}), x(3);
  svdsolve(r.u, r.w, r.v, 4, 2, 4, 0, b, x);  // an undersized np is harmless
  // The sums are x 6, x squared 14, y 15 and xy 32, so the slope is (4 * 32 - 6 * 15) / (4 * 14 -
  // 36) = 38 / 20 and the intercept (15 - 1.9 * 6) / 4.
  EXPECT_NEAR(x[1], 0.9, 1e-14);
  EXPECT_NEAR(x[2], 1.9, 1e-14);
}

// Hand-traced Shell sort: the step-4 pass moves the last 4 ahead of the others, and equal values
// never pass each other within a pass.
TEST(svdreorder, shellsortorder) {
  TarrayD w = vec({1, 4, 4, 1, 4});
  TarrayDD u(2, 6), v(6, 6);
  for (int j = 1; j <= 5; j++)
    u[1][j] = v[1][j] = j;  // column markers, all positive
  svdreorder(u, v, w, 1, 5);
  // Step 4 compares positions 1 and 5 and exchanges 1 with 4, giving markers 5, 2, 3, 4, 1. The
  // values are then descending and step 1 moves nothing. The first 1 has ended up behind the
  // other, so the sort as a whole is not stable.
  const double values[] = {4, 4, 4, 1, 1}, markers[] = {5, 2, 3, 4, 1};
  for (int j = 1; j <= 5; j++) {
    EXPECT_EQ(w[j], values[j - 1]);
    EXPECT_EQ(u[1][j], markers[j - 1]);
    EXPECT_EQ(v[1][j], markers[j - 1]);
  }
}

TEST(svdreorder, flipsmostlynegativepairs) {
  TarrayDD u = matrix({{-0.6, 0.8}, {-0.8, -0.6}}), v = matrix({{-1, 0}, {0, 1}});
  TarrayD w = vec({2, 1});
  // Kept for the product before the reorder; w needs no copy because 2, 1 is already descending.
  TarrayDD u0 = u, v0 = v;
  svdreorder(u, v, w, 2, 2);
  // Column 1 has 3 negatives of 4, more than (2 + 2) div 2: flipped. Column 2 has 1: kept.
  const double u1[2][2] = {{0.6, 0.8}, {0.8, -0.6}}, v1[2][2] = {{1, 0}, {0, 1}};
  for (int i = 1; i <= 2; i++)
    for (int j = 1; j <= 2; j++) {
      EXPECT_EQ(u[i][j], u1[i - 1][j - 1]);
      // Negating the 0 in column 1 may give -0, which still compares equal to 0.
      EXPECT_EQ(v[i][j], v1[i - 1][j - 1]);
      double before = 0, after = 0;
      for (int k = 1; k <= 2; k++) {
        before += u0[i][k] * w[k] * v0[j][k];
        after += u[i][k] * w[k] * v[j][k];
      }
      // Exact equality is justified: negating both factors leaves each product unchanged to the
      // last bit.
      EXPECT_EQ(after, before);
    }
}

}  // namespace test_svd
