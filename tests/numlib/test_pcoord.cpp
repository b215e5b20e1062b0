#include <gtest/gtest.h>

#include "linalgtesting.h"
#include "numlib/eigen.h"
#include "numlib/pcoord.h"

using namespace lumo;
using namespace lumo::test;

namespace test_pcoord {

void expectmatrix(const TarrayDD& a, std::initializer_list<std::initializer_list<double>> want) {
  int i = 1;
  for (const auto& row : want) {
    int j = 1;
    for (double x : row) {
      EXPECT_DOUBLE_EQ(a[i][j], x) << i << "," << j;
      ++j;
    }
    ++i;
  }
}

// n x n, 2 x 2 blocks [[2, 1], [1, 2]] down the diagonal (eigenvalues 3 and 1), and 5 in the
// last cell when n is odd: Jacobi settles it in a sweep, so the large orders stay quick.
TarrayDD blockmatrix(int n) {
  TarrayDD a(n + 1, n + 1);
  for (int i = 1; i + 1 <= n; i += 2) {
    a[i][i] = a[i + 1][i + 1] = 2;
    a[i][i + 1] = a[i + 1][i] = 1;
  }
  if (n % 2) a[n][n] = 5;
  return a;
}

void expectblockspectrum(const TarrayD& d, int n) {
  int k = 1;
  if (n % 2) {
    EXPECT_NEAR(d[k++], 5, 1e-12);
  }
  for (int b = 0; b < n / 2; ++b)
    EXPECT_NEAR(d[k++], 3, 1e-12) << k;
  for (int b = 0; b < n / 2; ++b)
    EXPECT_NEAR(d[k++], 1, 1e-12) << k;
}

int qlcalls = 0;

// A QL routine that gives up and leaves rubbish in what it was handed.
void failingql(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& iter, bool) {
  ++qlcalls;
  for (int i = 1; i <= n; ++i) {
    d[i] = 7;
    for (int j = 1; j <= n; ++j)
      a[i][j] = v[i][j] = 1e6 * (i + j);
  }
  iter = 100000;
}

void countingql(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& iter, bool quiet) {
  ++qlcalls;
  eigensymmetric(a, n, d, v, iter, quiet);
}

TEST(pcoord, transformdoublecentres) {
  // Row and column means -1, grand mean -1: every cell gains -1 + 1 + 1.
  TarrayDD a = matrix({{0, -2}, {-2, 0}});
  transform(a, 2);
  expectmatrix(a, {{1, -1}, {-1, 1}});
  // By hand: r = (2, 5), k = (3, 4), g = 3.5, so a + 3.5 - r_i - k_j.
  TarrayDD b = matrix({{1, 3}, {5, 5}});
  transform(b, 2);
  expectmatrix(b, {{-0.5, 0.5}, {0.5, -0.5}});
}

// Two rows at distance 2: -0.5 x 2^c off the diagonal, 0^c = 0 on it, then centred.
TEST(pcoord, distancesraisedtoanintegralpower) {
  const TarrayDD carr = matrix({{0, 2}, {2, 0}});
  const struct {
    int c;
    double half;
  } cases[] = {{1, 0.5}, {2, 1}, {4, 4}, {6, 16}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.c);
    expectmatrix(centreddistances(carr, 2, t.c), {{t.half, -t.half}, {-t.half, t.half}});
  }
}

TEST(pcoord, solverchosenbyorder) {
  for (int n : {500, 501}) {
    SCOPED_TRACE(n);
    messagerecorder messages;
    yieldcounter yields;
    qlcalls = 0;
    TarrayDD a = blockmatrix(n);
    TarrayD d;
    TarrayDD v;
    const pcosolver used = pcoeigen(a, n, d, v, countingql);
    EXPECT_EQ(used, n == 500 ? pcosolver::jacobi : pcosolver::ql);
    EXPECT_EQ(qlcalls, n == 500 ? 0 : 1);
    // Jacobi lets events run after its sweeps, the QL routine never.
    if (n == 500) {
      EXPECT_GT(yieldcounter::calls, 0);
    } else {
      EXPECT_EQ(yieldcounter::calls, 0);
    }
    expectblockspectrum(d, n);
    // Column 1 belongs to d[1]: A v = d v.
    const TarrayDD original = blockmatrix(n);
    for (int i = 1; i <= n; ++i) {
      double s = 0;
      for (int j = 1; j <= n; ++j)
        s += original[i][j] * v[j][1];
      EXPECT_NEAR(s, d[1] * v[i][1], 1e-12) << i;
    }
    EXPECT_TRUE(messages.texts.empty());
  }
}

TEST(pcoord, failedqlhandsovertojacobionuntouchedmatrix) {
  messagerecorder messages;
  yieldcounter yields;
  qlcalls = 0;
  const int n = 501;
  TarrayDD a = blockmatrix(n);
  TarrayD d;
  TarrayDD v;
  EXPECT_EQ(pcoeigen(a, n, d, v, failingql), pcosolver::jacobiafterql);
  EXPECT_EQ(qlcalls, 1);
  EXPECT_GT(yieldcounter::calls, 0);
  expectblockspectrum(d, n);
  EXPECT_NEAR(v[n][1] * v[n][1], 1, 1e-12);
  EXPECT_TRUE(messages.texts.empty());
}

}  // namespace test_pcoord
