#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "numlib/arrays.h"
#include "laddertree.h"
#include "treenodes.h"
#include "numlib/linearsystems.h"
#include "numlib/pgls.h"

using namespace lumo;
using namespace lumo::test;

namespace test_pgls {

// (((t1:1,t2:1):1,(t3:2,t4:1):0.5):1,((t5:1,t6:1):1,t7:2):1)
nodeP fxhtree() {
  return join(join(join(leaf(1, 1), leaf(2, 1), 1), join(leaf(3, 2), leaf(4, 1), 0.5), 1),
              join(join(leaf(5, 1), leaf(6, 1), 1), leaf(7, 2), 1), 0);
}

// Rows from..to of a selection of rows rows used, as the window picks them.
struct rowsused {
  TarrayI index, invindex;
  std::int32_t n = 0;
  rowsused(std::int32_t rows, std::int32_t from, std::int32_t to) : invindex(rows + 1, 2147483647) {
    n = to - from + 1;
    index = TarrayI(n + 1);
    for (std::int32_t k = from; k <= to; ++k) {
      index[k - from + 1] = k;
      invindex[k] = k - from + 1;
    }
  }
};

TarrayD vec(std::initializer_list<double> v) {
  TarrayD a(static_cast<std::ptrdiff_t>(v.size()) + 1);
  std::copy(v.begin(), v.end(), a.begin() + 1);
  return a;
}

// A balanced tree of 2^levels taxa 1, 2, ... in order, every branch of length `length`.
nodeP balancedtree(int levels, double length) {
  std::vector<nodeP> level;
  for (int t = 1; t <= (1 << levels); ++t)
    level.push_back(leaf(t, length));
  while (level.size() > 1) {
    std::vector<nodeP> up;
    for (std::size_t i = 0; i < level.size(); i += 2)
      up.push_back(join(level[i], level[i + 1], length));
    level = up;
  }
  level[0]->branchlength = 0;
  return level[0];
}

TEST(pgls, phylogeneticmatrix) {
  ownedtree t(fxhtree());
  const rowsused r(7, 2, 7);
  TarrayDD C;
  phylogeneticmatrix(*t.t, r.index, r.invindex, r.n, C);
  // By hand, the root's two child branches counting 0: t2..t7 lie 2, 2.5, 1.5, 2, 2, 2 from the root;
  // t3 and t4 share 0.5, t5 and t6 share 1, every other pair meets at the root or a root child.
  const double expected[6][6] = {{2, 0, 0, 0, 0, 0},   {0, 2.5, 0.5, 0, 0, 0}, {0, 0.5, 1.5, 0, 0, 0},
                                 {0, 0, 0, 2, 1, 0},   {0, 0, 0, 1, 2, 0},     {0, 0, 0, 0, 0, 2}};
  for (int j = 1; j <= 6; ++j)
    for (int l = 1; l <= 6; ++l)
      EXPECT_EQ(C[j][l], expected[j - 1][l - 1]) << j << "," << l;
  // The collection's tree keeps its lengths.
  EXPECT_EQ(t.t->root->left->branchlength, 1);
}

TEST(pgls, taxonbounds) {
  // A ladder of 511 taxa nests 510 deep and uses the second half of the taxon sets.
  ownedtree ladder(laddertree(511));
  const rowsused r(511, 508, 511);
  TarrayDD C;
  phylogeneticmatrix(*ladder.t, r.index, r.invindex, r.n, C);
  // Leaf 511 is the root's right child, at distance 0; 510 hangs 1 below the root's left child, 509
  // and 508 each one further down. 508 and 509 meet 1 below the root, 509 and 510 at the root's child.
  EXPECT_EQ(C[4][4], 0);
  EXPECT_EQ(C[3][3], 1);
  EXPECT_EQ(C[2][2], 2);
  EXPECT_EQ(C[1][1], 3);
  EXPECT_EQ(C[1][2], 1);
  EXPECT_EQ(C[2][1], 1);
  EXPECT_EQ(C[2][3], 0);
  EXPECT_EQ(C[1][4], 0);
  // Taxon 512 is beyond the sets, and a taxon beyond the selection beyond the rows.
  ownedtree big(laddertree(512));
  const rowsused all(512, 2, 512);
  EXPECT_THROW(phylogeneticmatrix(*big.t, all.index, all.invindex, all.n, C), rangeerror);
  const rowsused few(100, 2, 100);
  EXPECT_THROW(phylogeneticmatrix(*ladder.t, few.index, few.invindex, few.n, C), rangeerror);
}

TEST(pgls, fit) {
  ownedtree t(fxhtree());
  const rowsused r(7, 2, 7);
  TarrayDD C;
  phylogeneticmatrix(*t.t, r.index, r.invindex, r.n, C);
  const TarrayD x = vec({1, 2, 3, 4, 5, 6}), y = vec({1.5, 2.9, 3.2, 5.1, 4.8, 6.5});
  struct testcase {
    double lambda, intercept, slope, interceptstd, slopestd;
  };
  // numpy 1.24: A = inv(X'V^-1 X), b = A X'V^-1 y, se = sqrt(diag(A) e'V^-1 e/(n - 2)), V the matrix
  // above with its off-diagonal times lambda.
  const testcase cases[] = {{1, 0.8274166196, 0.8956472583, 0.651933279, 0.1659958402},
                            {0, 0.6815989848, 0.9401015228, 0.4782211729, 0.1226786896}};
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.lambda);
    Tglsfit f;
    ASSERT_EQ(pglsfit(C, r.n, c.lambda, x, y, f), Tglsfailure::none);
    EXPECT_NEAR(f.intercept, c.intercept, 1e-9);
    EXPECT_NEAR(f.slope, c.slope, 1e-9);
    EXPECT_NEAR(f.interceptstd, c.interceptstd, 1e-9);
    EXPECT_NEAR(f.slopestd, c.slopestd, 1e-9);
  }
}

TEST(pgls, fitfailures) {
  // t3 hangs from the root: root distance 0, a zero row.
  ownedtree t(join(join(leaf(1, 1), leaf(2, 1), 1), leaf(3, 2), 0));
  const rowsused r(3, 2, 3);
  TarrayDD C;
  phylogeneticmatrix(*t.t, r.index, r.invindex, r.n, C);
  Tglsfit f;
  f.slope = 7;
  EXPECT_EQ(pglsfit(C, r.n, 1, vec({1, 2}), vec({1, 2}), f), Tglsfailure::phylomatrix);
  EXPECT_EQ(f.slope, 7);

  ownedtree h(fxhtree());
  const rowsused r7(7, 2, 7);
  phylogeneticmatrix(*h.t, r7.index, r7.invindex, r7.n, C);
  EXPECT_EQ(pglsfit(C, r7.n, 1, vec({1, 1, 1, 1, 1, 1}), vec({1, 2, 3, 4, 5, 6}), f), Tglsfailure::xcx);
  EXPECT_EQ(f.slope, 7);
}

TEST(pgls, profiles) {
  ownedtree t(fxhtree());
  const rowsused r(7, 2, 7);
  TarrayDD C;
  phylogeneticmatrix(*t.t, r.index, r.invindex, r.n, C);
  const TarrayD x = vec({1, 2, 3, 4, 5, 6}), y = vec({1.5, 2.9, 3.2, 5.1, 4.8, 6.5});
  Tlambdaprofile p;
  ASSERT_TRUE(lambdaprofiles(C, r.n, x, y, p));
  ASSERT_EQ(p.xprofile.length(), lambdasteps + 1);
  // scipy 1.10: multivariate_normal.logpdf(z - alpha, cov=sigma2 V) with sigma2 = Q/(n - 1) for x and
  // y; logpdf of (x - ax, y - ay) stacked with cov=kron(S, V), S with divisor n - 2; the GLS residuals
  // with sigma2 = e'V^-1 e/n.
  struct testcase {
    int step;
    double x, y, both, resid;
  };
  const testcase cases[] = {{1, -11.6756182815, -11.5027027122, -15.2598612253, -3.19841696562},
                            {501, -11.5644583235, -11.356136652, -15.8350036977, -3.88471939592},
                            {1001, -11.4189025295, -11.1438803421, -16.560794152, -4.75606564422}};
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.step);
    EXPECT_NEAR(p.xprofile[c.step], c.x, 1e-9);
    EXPECT_NEAR(p.yprofile[c.step], c.y, 1e-9);
    EXPECT_NEAR(p.bothprofile[c.step], c.both, 1e-9);
    EXPECT_NEAR(p.residprofile[c.step], c.resid, 1e-9);
  }
  // The same transcription over the whole grid: maxima at 1, 1, 0, 0.
  EXPECT_EQ(p.lambdamax1, 1);
  EXPECT_EQ(p.lambdamax2, 1);
  EXPECT_EQ(p.lambdamaxboth, 0);
  EXPECT_EQ(p.lambdamaxresid, 0);
  EXPECT_EQ(p.kroneckerfailure + p.xcxfailure + p.vfailure, 0);
}

TEST(pgls, singularratematrix) {
  ownedtree t(fxhtree());
  const rowsused r(7, 2, 7);
  TarrayDD C;
  phylogeneticmatrix(*t.t, r.index, r.invindex, r.n, C);
  Tlambdaprofile p;
  // y all 0: S has a zero row at every step; the joint likelihood is undefined, the profile runs on.
  ASSERT_TRUE(lambdaprofiles(C, r.n, vec({1, 2, 3, 4, 5, 6}), vec({0, 0, 0, 0, 0, 0}), p));
  EXPECT_EQ(p.kroneckerfailure, 1);
  EXPECT_EQ(p.xcxfailure, 0);
  for (int l = 1; l <= lambdasteps; ++l)
    ASSERT_TRUE(std::isnan(p.bothprofile[l])) << l;
  EXPECT_EQ(p.lambdamaxboth, -1);
  EXPECT_EQ(p.lambdamax1, 1);  // x is as before
}

TEST(pgls, profilesdonotdependonthescaleofthetree) {
  // x = row number, y = sin(row number), rows 2..128 of a balanced tree of 128 taxa.
  std::vector<Tlambdaprofile> p(2);
  const rowsused r(128, 2, 128);
  TarrayD x(r.n + 1), y(r.n + 1);
  for (int j = 1; j <= r.n; ++j) {
    x[j] = j + 1;
    y[j] = std::sin(j + 1.0);
  }
  const double lengths[2] = {1, 1000};
  for (int s = 0; s < 2; ++s) {
    ownedtree t(balancedtree(7, lengths[s]));
    TarrayDD C;
    phylogeneticmatrix(*t.t, r.index, r.invindex, r.n, C);
    ASSERT_TRUE(lambdaprofiles(C, r.n, x, y, p[s]));
    if (s == 1) {
      // The product of the pivots itself is beyond the doubles.
      TarrayI indx(r.n + 1);
      double d = 1, product = 1;
      ludecompose(C, r.n, indx, d);
      for (int i = 1; i <= r.n; ++i)
        product *= C[i][i];
      EXPECT_TRUE(std::isinf(product));
    }
  }
  // numpy/scipy as in the profiles test, on the unit-length tree: lambda 0.5 (step 501).
  EXPECT_NEAR(p[0].xprofile[501], -519.815824553, 1e-7);
  EXPECT_NEAR(p[0].yprofile[501], -140.890236358, 1e-7);
  EXPECT_NEAR(p[0].bothprofile[501], -660.713738868, 1e-7);
  EXPECT_NEAR(p[0].residprofile[501], -140.883977871, 1e-7);
  EXPECT_EQ(p[0].lambdamax1, 1);
  EXPECT_EQ(p[0].lambdamax2, 0);
  EXPECT_EQ(p[0].lambdamaxboth, 1);
  EXPECT_EQ(p[0].lambdamaxresid, 0);
  EXPECT_EQ(p[1].lambdamax1, p[0].lambdamax1);
  EXPECT_EQ(p[1].lambdamax2, p[0].lambdamax2);
  EXPECT_EQ(p[1].lambdamaxboth, p[0].lambdamaxboth);
  EXPECT_EQ(p[1].lambdamaxresid, p[0].lambdamaxresid);
  const TarrayD Tlambdaprofile::*profiles[4] = {&Tlambdaprofile::xprofile, &Tlambdaprofile::yprofile,
                                                &Tlambdaprofile::bothprofile, &Tlambdaprofile::residprofile};
  for (auto profile : profiles)
    for (int l = 1; l <= lambdasteps; ++l) {
      const double a = (p[0].*profile)[l], b = (p[1].*profile)[l];
      ASSERT_TRUE(std::isfinite(b)) << l;
      ASSERT_NEAR(b, a, 1e-9 * std::fabs(a)) << l;
    }
}

}  // namespace test_pgls
