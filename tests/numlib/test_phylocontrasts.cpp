#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "numlib/arrays.h"
#include "laddertree.h"
#include "treenodes.h"
#include "numlib/phylocontrasts.h"

using namespace lumo;
using namespace lumo::test;

namespace test_phylocontrasts {

// The search as first described, from the root every time, with a stack in place of recursion: the
// reference that the kept path must agree with.
nodeP fullsearch(nodeP root) {
  nodeP chosen = nullptr;
  std::vector<nodeP> stack{root};
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    if (iscontrastleaf(n)) continue;
    if (iscontrastleaf(n->left) && iscontrastleaf(n->right)) {
      chosen = n;
    } else if (!chosen) {
      stack.push_back(n->right);
      stack.push_back(n->left);
    }
  }
  return chosen;
}

void collapse(nodeP k) {
  disposesubtree(k->left);
  disposesubtree(k->right);
  k->left = k->right = nullptr;
}

// A random binary tree of n leaves: random pairs of the pool joined until one is left.
nodeP randomtree(int n, std::uint32_t seed) {
  std::uint32_t s = seed;
  auto draw = [&](int below) {
    s = s * 1664525u + 1013904223u;
    return static_cast<int>((s >> 8) % static_cast<std::uint32_t>(below));
  };
  std::vector<nodeP> pool;
  for (int t = 1; t <= n; ++t)
    pool.push_back(leaf(t, 1 + draw(5)));
  while (pool.size() > 1) {
    const int a = draw(static_cast<int>(pool.size()));
    nodeP l = pool[a];
    pool.erase(pool.begin() + a);
    const int b = draw(static_cast<int>(pool.size()));
    nodeP r = pool[b];
    pool[b] = join(l, r, 1 + draw(3));
  }
  return pool[0];
}

std::vector<double> contrastsof(const treeT& t, const std::vector<double>& byrow) {
  std::vector<double> out;
  EXPECT_TRUE(independentcontrasts(t, [&](std::int32_t k) { return byrow.at(k); }, out));
  return out;
}

TEST(contrasts, searchagreeswithafullsearch) {
  // The kept path must choose what a search from the root chooses, at every step, on shapes where the
  // replacement by a right child happens often.
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const int n = 2 + static_cast<int>(seed % 37);
    ownedtree a(randomtree(n, seed)), b(randomtree(n, seed));
    Tadjacentsearch search(a.t->root);
    int steps = 0;
    for (;;) {
      nodeP k = search.findadjacent();
      nodeP reference = fullsearch(b.t->root);
      ASSERT_EQ(k == nullptr, reference == nullptr);
      if (!k) break;
      // The same place in both copies: same leaves below, compared by their taxa.
      ASSERT_EQ(k->left->taxon, reference->left->taxon);
      ASSERT_EQ(k->right->taxon, reference->right->taxon);
      k->taxon = reference->taxon = 10000 + steps;
      collapse(k);
      collapse(reference);
      ++steps;
    }
    EXPECT_EQ(steps, n - 1);
  }
}

TEST(contrasts, valuesandorder) {
  struct testcase {
    const char* what;
    nodeP root;
    std::vector<double> byrow;  // value of taxon k at k
    std::vector<double> expected;
  };
  const testcase cases[] = {
      // ((A:1,B:2):0.5,C:3). R 4.2, ape::pic(c(A=1,B=4,C=5), tree): -1.732050808 (node 5), -1.469693846
      // (node 4); here the pair of leaves comes first.
      {"x = 1, 4, 5", join(join(leaf(1, 1), leaf(2, 2), 0.5), leaf(3, 3), 0), {0, 1, 4, 5},
       {-1.732050808, -1.469693846}},
      // ape::pic(c(A=1,B=4,C=2), tree): 0 and -1.732050808.
      {"x = 1, 4, 2", join(join(leaf(1, 1), leaf(2, 2), 0.5), leaf(3, 3), 0), {0, 1, 4, 2},
       {-1.732050808, 0}},
      // (((A:1,B:2):1,C:1.5):0.5,(D:1,E:3):2) with 2, 7, 1, 3, -4. ape::pic gives 0.5040977294 (root),
      // 1.4985372985 ((A,B),C), -2.8867513459 (A,B), 3.5 (D,E). The search finds (A,B) first, but the
      // root's right child (D,E) replaces it; then (A,B), its parent, the root.
      {"right pair first", join(join(join(leaf(1, 1), leaf(2, 2), 1), leaf(3, 1.5), 0.5), join(leaf(4, 1), leaf(5, 3), 2), 0),
       {0, 2, 7, 1, 3, -4},
       {3.5, -2.8867513459, 1.4985372985, 0.5040977294}},
      {"one leaf", leaf(1, 1), {0, 5}, {}},
  };
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.what);
    ownedtree t(c.root);
    const std::vector<double> got = contrastsof(*t.t, c.byrow);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.expected[i], 1e-9) << i;
  }
}

TEST(contrasts, treeleftasitwas) {
  ownedtree t(join(join(leaf(1, 1), leaf(2, 2), 0.5), leaf(3, 3), 0));
  contrastsof(*t.t, {0, 1, 4, 5});
  const nodeT* r = t.t->root;
  ASSERT_TRUE(r->left && r->left->left);
  EXPECT_EQ(r->left->branchlength, 0.5);
  EXPECT_EQ(r->left->left->branchlength, 1);
  EXPECT_EQ(r->left->right->branchlength, 2);
  EXPECT_EQ(r->right->branchlength, 3);
}

TEST(contrasts, missingvaluegivesnocontrasts) {
  ownedtree t(join(join(leaf(1, 1), leaf(2, 2), 0.5), leaf(3, 3), 0));
  std::vector<double> out{1};
  EXPECT_FALSE(independentcontrasts(*t.t, [](std::int32_t k) { return k == 2 ? missingvalue : 1.0; }, out));
  EXPECT_TRUE(out.empty());
  // A value outside the rows stops the computation with the index error.
  EXPECT_THROW(independentcontrasts(*t.t, [](std::int32_t) -> double { throw rangeerror(); }, out), rangeerror);
}

TEST(contrasts, zerolengthsgiveundefinedvalues) {
  ownedtree t(join(leaf(1, 0), leaf(2, 0), 0));
  const std::vector<double> got = contrastsof(*t.t, {0, 1, 1});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(std::isnan(got[0]));
}

TEST(contrasts, laddertreeofahundredthousandtaxa) {
  // ((((1,2),3),4),...): each pair is the deepest one, so by hand the k-th contrast is
  // (m - x_{k+1})/sqrt(v + 1) with m, v the value and length carried up, m' = (m/v + x/1)/(1/v + 1),
  // v' = 1 + v/(v + 1).
  const int n = 100000;
  ownedtree t(laddertree(n));
  std::vector<double> x(n + 1);
  for (int k = 1; k <= n; ++k)
    x[k] = std::sin(k);
  const std::vector<double> got = contrastsof(*t.t, x);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(n - 1));
  double m = x[1], v = 1;
  for (int k = 2; k <= n; ++k) {
    ASSERT_NEAR(got[k - 2], (m - x[k]) / std::sqrt(v + 1), 1e-12) << k;
    m = (m / v + x[k]) / (1 / v + 1);
    v = 1 + v / (v + 1);
  }
}

}  // namespace test_phylocontrasts
