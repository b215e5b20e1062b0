/*
 * Checks dense linear solvers against small matrices worked out by hand, and a random system by
 * multiplying back. Gauss overwrites its matrix with the inverse and its right-hand sides with the
 * solutions, so a test that needs the input afterwards keeps a copy. ludecompose leaves both
 * triangular factors in the matrix, with the row exchanges and their sign beside it; ludeterminant
 * takes that matrix and sign. Arrays are used from index 1, so order n needs n + 1 elements. The
 * last test also passes empty orders to the eigenvalue and singular value routines.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "linalgtesting.h"
#include "numlib/eigen.h"
#include "numlib/linearsystems.h"
#include "numlib/svd.h"

using namespace lumo;
using namespace lumo::test;

namespace test_linearsystems {

TarrayDD sample() { return matrix({{4, 1, 2}, {1, 3, 0}, {2, 0, 5}}); }
// Its inverse by cofactors, by hand: det 43, adjugate [[15, -5, -6], [-5, 16, 2], [-6, 2, 11]];
// R's solve(A) agrees.
const double sampleadjugate[3][3] = {{15, -5, -6}, {-5, 16, 2}, {-6, 2, 11}};

// Compares only rows and columns from 1 up. A tolerance of 0 demands exact equality, which suits
// cases whose results are exact in binary.
void expectmatrix(const TarrayDD& a, int rows, int cols,
                  std::initializer_list<std::initializer_list<double>> e, double tol) {
  TarrayDD x = matrix(e);
  for (int i = 1; i <= rows; i++)
    for (int j = 1; j <= cols; j++)
      EXPECT_NEAR(a[i][j], x[i][j], tol) << i << "," << j;
}

TEST(Gauss, diagonalsystem) {
  TarrayDD a = matrix({{2, 0}, {0, 4}}), b = matrix({{2}, {4}});
  std::int32_t err = 0;
  Gauss(a, 2, b, 1, err, false);
  EXPECT_EQ(err, 0);
  expectmatrix(a, 2, 2, {{0.5, 0}, {0, 0.25}}, 0);
  expectmatrix(b, 2, 1, {{1}, {1}}, 0);
}

// Both diagonal elements are 0, so elimination succeeds only if it looks for pivots off the
// diagonal. With 0 right-hand sides b may stay empty. The matrix is its own inverse.
TEST(Gauss, offdiagonalpivotsinvertonly) {
  TarrayDD a = matrix({{0, 1}, {1, 0}}), b;
  std::int32_t err = 0;
  Gauss(a, 2, b, 0, err, false);
  EXPECT_EQ(err, 0);
  expectmatrix(a, 2, 2, {{0, 1}, {1, 0}}, 0);
}

TEST(Gauss, inverseandseveralrighthandsides) {
  TarrayDD a = sample();
  // The columns (1, 2, 3) and e1: by hand the solutions are (-13, 33, 31) / 43 and column 1 of
  // the inverse.
  TarrayDD b = matrix({{1, 1}, {2, 0}, {3, 0}});
  std::int32_t err = 0;
  Gauss(a, 3, b, 2, err, false);
  EXPECT_EQ(err, 0);
  for (int i = 1; i <= 3; i++)
    for (int j = 1; j <= 3; j++)
      EXPECT_NEAR(a[i][j], sampleadjugate[i - 1][j - 1] / 43, 1e-12);
  expectmatrix(
      b, 3, 2,
      {{-0.302325581395349, 15.0 / 43}, {0.767441860465116, -5.0 / 43}, {0.720930232558140, -6.0 / 43}},
      1e-12);
}

TEST(Gauss, randomsystemsolves) {
  const int n = 7, m = 3;
  TarrayDD a = randommatrix(n, n, 42), b = randommatrix(n, m, 43);
  // Multiplying the original matrix by the results must give the identity and the original
  // right-hand sides, so no reference values are needed.
  TarrayDD a0 = a, b0 = b;
  std::int32_t err = 0;
  Gauss(a, n, b, m, err, false);
  ASSERT_EQ(err, 0);
  for (int i = 1; i <= n; i++) {
    for (int j = 1; j <= n; j++) {
      double s = 0;
      for (int k = 1; k <= n; k++)
        s += a0[i][k] * a[k][j];
      EXPECT_NEAR(s, i == j ? 1 : 0, 1e-12);
    }
    for (int j = 1; j <= m; j++) {
      double s = 0;
      for (int k = 1; k <= n; k++)
        s += a0[i][k] * b[k][j];
      EXPECT_NEAR(s, b0[i][j], 1e-12);
    }
  }
}

TEST(Gauss, failuresreportandseterror) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct failcase {
    const char* name;
    TarrayDD a;
    const char* message;
  };
  const failcase cases[] = {
      {"singular", matrix({{1, 2}, {2, 4}}), "Error in Gauss - ill conditioned matrix"},
      // The pivot test is absolute: a well-conditioned matrix of tiny scale fails it.
      {"tiny scale", matrix({{1e-31, 0}, {0, 1e-31}}), "Error in Gauss - ill conditioned matrix"},
      {"undefined", matrix({{nan, nan}, {nan, nan}}), "Error in Gauss - ill conditioned matrix"},
  };
  // Quiet mode may suppress only the message; the error flag has to be set either way.
  for (const failcase& c : cases)
    for (bool quiet : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (quiet ? " quiet" : ""));
      // A new recorder for each pass keeps messages of earlier cases out of the comparison.
      messagerecorder messages;
      TarrayDD a = c.a, b(3, 2, 1.0);
      std::int32_t err = 0;
      Gauss(a, 2, b, 1, err, quiet);
      EXPECT_EQ(err, 1);
      EXPECT_EQ(messages.texts, quiet ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

// The flag goes in as 1 and must come out as 1 although this inversion succeeds (1 / 2 = 0.5), so
// one flag can collect errors over several calls.
TEST(Gauss, errorflagisnevercleared) {
  TarrayDD a = matrix({{2, 0}, {0, 4}}), b;
  std::int32_t err = 1;
  Gauss(a, 2, b, 0, err, false);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(a[1][1], 0.5);
}

TEST(ludecompose, rowexchange) {
  TarrayDD a = matrix({{0, 1}, {1, 0}});
  TarrayI indx(3);
  double d = 0;
  EXPECT_TRUE(ludecompose(a, 2, indx, d));
  // One exchange gives the sign -1. indx[1] = 2 says row 1 was swapped with row 2; indx[2] = 2
  // leaves row 2 in place.
  EXPECT_EQ(d, -1);
  EXPECT_EQ(indx[1], 2);
  EXPECT_EQ(indx[2], 2);
}

// The factors reproduce the row-permuted matrix, and d times the product of U's diagonal is the
// determinant (43 by hand; R's det agrees).
TEST(ludecompose, factorsanddeterminant) {
  TarrayDD a = sample(), p = sample();
  TarrayI indx(4);
  double d = 0;
  ASSERT_TRUE(ludecompose(a, 3, indx, d));
  double det = d;
  for (int i = 1; i <= 3; i++)
    det *= a[i][i];
  EXPECT_NEAR(det, 43, 1e-12);
  // indx lists successive swaps, not a finished permutation, so they must be replayed in ascending
  // order of j.
  for (int j = 1; j <= 3; j++)
    for (int k = 1; k <= 3; k++)
      std::swap(p[j][k], p[indx[j]][k]);
  for (int i = 1; i <= 3; i++)
    for (int j = 1; j <= 3; j++) {
      double s = 0;
      // L's unit diagonal is not stored, hence the 1 at k = i. Beyond min(i, j) one of the two
      // factors is zero.
      for (int k = 1; k <= std::min(i, j); k++)
        s += (k == i ? 1 : a[i][k]) * a[k][j];
      EXPECT_NEAR(s, p[i][j], 1e-14) << i << "," << j;
    }
}

// The determinant of the factors as sign and log: 43 for the sample (by hand), the sign of a row
// exchange, and a product of pivots far beyond the range of a double.
TEST(ludeterminant, signandlogofthedeterminant) {
  TarrayDD a = sample();
  TarrayI indx(4);
  double d = 0, sign = 0, logabs = 0;
  ASSERT_TRUE(ludecompose(a, 3, indx, d));
  ludeterminant(a, 3, d, sign, logabs);
  EXPECT_EQ(sign, 1);
  EXPECT_NEAR(logabs, std::log(43.0), 1e-13);

  TarrayDD swapped = matrix({{0, 2}, {3, 0}});  // det -6
  ASSERT_TRUE(ludecompose(swapped, 2, indx, d));
  ludeterminant(swapped, 2, d, sign, logabs);
  EXPECT_EQ(sign, -1);
  EXPECT_NEAR(logabs, std::log(6.0), 1e-14);

  const int n = 100;
  // The determinant itself would be 1e500, while a double ends near 1.8e308; only the sum of logs,
  // about 1151.3, can be represented.
  TarrayDD big(n + 1, n + 1);
  for (int i = 1; i <= n; i++)
    big[i][i] = i % 2 ? 1e5 : -1e5;  // det (1e5)^100 with 50 negative pivots
  TarrayI bindx(n + 1);
  ASSERT_TRUE(ludecompose(big, n, bindx, d));
  ludeterminant(big, n, d, sign, logabs);
  EXPECT_EQ(sign, 1);
  EXPECT_NEAR(logabs, n * std::log(1e5), 1e-9);

  TarrayDD zero = matrix({{1, 2}, {3, 4}});
  zero[2][2] = 0;  // as if a factorisation had left a zero pivot
  ludeterminant(zero, 2, 1, sign, logabs);
  EXPECT_EQ(sign, 0);
  EXPECT_EQ(logabs, -std::numeric_limits<double>::infinity());
}

TEST(ludecompose, zerorowreturnsfalsewithoutfloatingpointfaults) {
  const TarrayDD cases[] = {
      matrix({{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}),
      matrix({{0, 0, 0}, {1, 2, 3}, {4, 5, 7}}),
      matrix({{0, 0}, {0, 0}}),
  };
  for (const TarrayDD& c : cases) {
    int n = int(c.length()) - 1;
    TarrayDD a = c;
    TarrayI indx(n + 1);
    double d = 0;
    // Clear the flags just before the call and read them right after it, so that only faults
    // raised by the factorisation are counted.
    std::feclearexcept(FE_ALL_EXCEPT);
    bool ok = ludecompose(a, n, indx, d);
    int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    EXPECT_FALSE(ok);
    EXPECT_EQ(flags, 0);
    // Even after a failure the recorded rows must stay within 1..n, so that using them as indices
    // stays inside the matrix.
    for (int j = 1; j <= n; j++) {
      EXPECT_GE(indx[j], 1);
      EXPECT_LE(indx[j], n);
    }
    for (int i = 1; i <= n; i++)
      for (int j = 1; j <= n; j++)
        EXPECT_TRUE(std::isfinite(a[i][j]));
  }
}

// Elimination leaves exactly 0 as the last pivot (4 - 2 * 2, or 2 - 0.5 * 4 after an exchange). A
// result of true therefore does not prove the matrix regular.
TEST(ludecompose, singularwithoutzerorowstaysfinite) {
  TarrayDD a = matrix({{1, 2}, {2, 4}});
  TarrayI indx(3);
  double d = 0;
  EXPECT_TRUE(ludecompose(a, 2, indx, d));
  EXPECT_EQ(a[2][2], 1e-20);  // the zero pivot replaced
}

// Orders of 0 (and nonsense negative ones) from a caller with an empty selection do nothing.
TEST(linearalgebra, emptyordersdonothing) {
  for (int n : {0, -1}) {
    SCOPED_TRACE(n);
    messagerecorder messages;
    // These arrays hold only the unused index 0, so there is no element 1 to work on.
    TarrayDD a(1, 1), v(1, 1), b;
    TarrayD d(1), w(1), x(1);
    TarrayI indx(1);
    std::int32_t count = -1, err = 0;
    double sign = 0;
    eigensymmetric(a, n, d, v, count, false);
    EXPECT_EQ(count, 0);
    jacobieigen(a, n, d, v, count, true);
    EXPECT_EQ(count, 0);
    svdecompose(a, n, n, w, v, err, false, false);
    svdsolve(a, w, v, n, n, n, n, d, x);
    svdreorder(a, v, w, n, n);
    Gauss(a, n, b, 0, err, false);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(ludecompose(a, n, indx, sign));
    // Without rows there are no exchanges, so the sign must be set to 1 from its initial 0.
    EXPECT_EQ(sign, 1);
    EXPECT_TRUE(messages.texts.empty());
  }
}

}  // namespace test_linearsystems
