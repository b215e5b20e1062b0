#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "numlib/neighjoin.h"
#include "numlib/randomgenerators.h"

using namespace lumo;
using nj::nodetypeP;

namespace test_neighjoin {

// The tree with lengths in 6 significant digits, without the root's own length.
std::string newick(const nj::nodetype* n) {
  if (!n->left) return n->name;
  auto len = [](double x) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", x);
    return std::string(b);
  };
  return "(" + newick(n->left) + ":" + len(n->lbranchlength) + "," + newick(n->right) + ":" +
         len(n->rbranchlength) + ")";
}

nodetypeP join(nodetypeP l, nodetypeP r) {
  auto* n = new nj::nodetype;
  n->name = "internal";
  n->left = l;
  n->right = r;
  l->parent = r->parent = n;
  return n;
}

TEST(neighjoincore, nonadditivematrix) {
  // R: write.tree(ape::nj(as.dist(D))) gives (R:3.9375,Q:2.0625,(((S:3,T:2):1.666666667,
  // U:4.333333333):1.5625,P:4.6875):1.3125), the last edge split here in two halves at the root.
  const double D[6][6] = {{0, 7, 11, 14, 10, 9}, {7, 0, 6, 9, 8, 12},  {11, 6, 0, 7, 13, 10},
                          {14, 9, 7, 0, 5, 11},  {10, 8, 13, 5, 0, 6}, {9, 12, 10, 11, 6, 0}};
  TarrayDD d(7, 7);
  std::vector<nodetypeP> leaves;
  for (int i = 1; i <= 6; ++i) {
    leaves.push_back(nj::newleaf(i, std::string(1, static_cast<char>('P' + i - 1))));
    for (int j = 1; j <= 6; ++j)
      d[i][j] = D[i - 1][j - 1];
  }
  nodetypeP root = nullptr;
  nj::neighjoin(root, leaves, d, 6, 0);
  EXPECT_TRUE(leaves.empty());
  EXPECT_EQ(newick(root),
            "((R:3.9375,Q:2.0625):0.65625,(((T:2,S:3):1.66667,U:4.33333):1.5625,P:4.6875):0.65625)");
  EXPECT_EQ(root->name, "root");
  EXPECT_EQ(root->nodesabove, 6);
  EXPECT_EQ(root->right->left->left->nodesabove, 2);
  nj::freetree(root);
}

TEST(neighjoincore, rootedcladesarecounted) {
  // ((A, B), (C, D)) against (A, (B, (C, D))): the same unrooted tree, but only {C, D} and the
  // root's clade are rooted clades of both.
  nodetypeP a = nj::newleaf(1), b = nj::newleaf(2), c = nj::newleaf(3), d = nj::newleaf(4);
  nodetypeP ab = join(a, b), cd = join(c, d);
  nodetypeP tree = join(ab, cd);
  const std::vector<nj::bootgroupT> groups = nj::bootmakegroups(tree);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups.back().belongstonode, tree);
  nodetypeP other = join(nj::newleaf(1), join(nj::newleaf(2), join(nj::newleaf(3), nj::newleaf(4))));
  nj::bootcountgroups(other, groups);
  nj::bootcountgroups(other, groups);
  EXPECT_EQ(ab->numrep, 0);
  EXPECT_EQ(cd->numrep, 2);
  EXPECT_EQ(tree->numrep, 2);
  EXPECT_EQ(nj::bootsupport(*cd, 3), 66);
  nj::freetree(other);
  nj::freetree(tree);
}

TEST(neighjoincore, bootstrapcolumns) {
  // Column j of the data holds j in every row: each replicate column shows which column it took,
  // Trunc(u N) + 1 for the generator's draws in column order.
  const int M = 4, N = 5, bootn = 3;
  TarrayDD data(M + 1, N + 1);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      data[i][j] = j + 10 * (i == 1);
  setrandomseed(-7);
  std::vector<int> expected;
  for (int k = 0; k < bootn * N; ++k)
    expected.push_back(static_cast<int>(std::trunc(uniformrandom() * N)) + 1);
  std::vector<nodetypeP> leaves;
  TarrayDD d(M + 1, M + 1);
  for (int i = 1; i <= M; ++i) {
    leaves.push_back(nj::newleaf(i));
    for (int j = 1; j <= M; ++j)
      d[i][j] = i == j ? 0 : i + j;
  }
  nodetypeP root = nullptr;
  nj::neighjoin(root, leaves, d, M, 0);
  setrandomseed(-7);
  std::vector<int> drawn;
  int calls = 0;
  const bool done = nj::clusterboot(data, M, N, bootn, root, 0, [&](const TarrayDD& rep, TarrayDD& out) {
    ++calls;
    for (int j = 1; j <= N; ++j) {
      drawn.push_back(static_cast<int>(rep[2][j]));
      for (int i = 1; i <= M; ++i)
        EXPECT_EQ(rep[i][j], rep[2][j] + 10 * (i == 1));
    }
    out = TarrayDD(M + 1, M + 1);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= M; ++j)
        out[i][j] = i == j ? 0 : i + j;
    return true;
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(calls, bootn);
  EXPECT_EQ(drawn, expected);
  // Every replicate is the tree itself.
  for (nodetypeP n : nj::postorder(root))
    EXPECT_EQ(n->numrep, n->left ? bootn : 0);
  // A replicate that fails ends the bootstrap, the counts so far kept.
  int left = 2;
  EXPECT_FALSE(nj::clusterboot(data, M, N, 5, root, 0, [&](const TarrayDD&, TarrayDD& out) {
    if (left-- == 0) return false;
    out = TarrayDD(M + 1, M + 1);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= M; ++j)
        out[i][j] = i == j ? 0 : i + j;
    return true;
  }));
  EXPECT_EQ(root->numrep, 2);
  nj::freetree(root);
}

}  // namespace test_neighjoin
