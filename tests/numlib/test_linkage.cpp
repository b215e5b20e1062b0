#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "numlib/distances.h"
#include "numlib/linkage.h"

using namespace lumo;
using namespace lumo::linkage;

namespace test_linkage {

TarrayDD matrix(const std::vector<std::vector<double>>& rows) {
  const int n = static_cast<int>(rows.size()), m = static_cast<int>(rows.front().size());
  TarrayDD a(n + 1, m + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j)
      a[i][j] = rows[i - 1][j - 1];
  return a;
}

TarrayDD euclideanS(const TarrayDD& data) {
  TarrayDD S;
  std::int32_t err = 0;
  euclideansim(data, S, static_cast<std::int32_t>(data.length() - 1),
               static_cast<std::int32_t>(data.width() - 1), err);
  EXPECT_EQ(err, 0);
  return S;
}

// Leaves for n items; groups[i - 1] the group number of item i (empty: all in group 1).
std::vector<nodetypeP> leaves(int n, const std::vector<int>& groups = {}) {
  std::vector<nodetypeP> list;
  for (int i = 1; i <= n; ++i) {
    nodetypeP leaf = newleaf(i, 0);
    leaf->group = groups.empty() ? 1 : groups[i - 1];
    leaf->groupn =
        groups.empty() ? n : static_cast<int>(std::count(groups.begin(), groups.end(), leaf->group));
    if (leaf->groupn == 1) leaf->group = 0;
    list.push_back(leaf);
  }
  return list;
}

struct tree {
  nodetypeP root = nullptr;
  std::int32_t err = 0;
  tree() = default;
  tree(const tree&) = delete;
  ~tree() { freetree(root); }
  std::vector<double> levels() const {  // of the inner nodes, post-order
    std::vector<double> v;
    for (nodetypeP n : postorder(root))
      if (n->left) v.push_back(n->level);
    return v;
  }
};

void linked(tree& t, const TarrayDD& S, linkrule rule, constraint c = constraint::none,
            const std::vector<int>& groups = {}) {
  auto list = leaves(static_cast<int>(S.length() - 1), groups);
  linkcluster(S, list, rule, c, t.root, t.err);
  EXPECT_TRUE(list.empty());
}

void warded(tree& t, const TarrayDD& data) {
  auto list = leaves(static_cast<int>(data.length() - 1));
  ward(data, static_cast<std::int32_t>(data.width() - 1), list, t.root, t.err);
}

std::vector<double> sortedabs(std::vector<double> v) {
  for (double& x : v)
    x = std::fabs(x);
  std::sort(v.begin(), v.end());
  return v;
}

// The joining procedure written out as stated, every linkage value recomputed from the leaf lists:
// the reference the kept values are checked against.
void literal(tree& t, const TarrayDD& S, linkrule rule, constraint c, const std::vector<int>& groups) {
  std::vector<nodetypeP> list = leaves(static_cast<int>(S.length() - 1), groups);
  auto L = [&](int a, int b) { return linkvalue(S, *list[a - 1], *list[b - 1], rule); };
  auto adm = [&](int p, int j) {
    if (c == constraint::stratigraphic) return std::abs(p - j) == 1;
    if (c == constraint::groups) return list[p - 1]->group == list[j - 1]->group;
    return true;
  };
  while (list.size() >= 2) {
    const int n = static_cast<int>(list.size());
    std::vector<int> mark(n + 1, 0);
    int joins = 0;
    for (int j = 2; j <= n; ++j) {
      if (mark[j] != 0) continue;
      double f = -1e20;
      int partner = 0;
      for (int p = 1; p <= n; ++p)
        if (p != j && adm(p, j) && L(p, j) > f) {
          f = L(p, j);
          partner = p;
        }
      if (partner == 0) continue;
      bool refused = false;
      for (int q = 1; q <= n; ++q)
        if (q != partner && q != j && adm(q, partner) && L(q, partner) > f + 1e-10) refused = true;
      if (!refused && mark[partner] == 0) {
        mark[j] = partner;
        mark[partner] = -j;
        ++joins;
      }
    }
    if (joins == 0) {
      t.err = 1;
      freetrees(list);
      return;
    }
    std::vector<nodetypeP> next;
    for (int p = 1; p <= n; ++p) {
      if (mark[p] < 0) continue;
      if (mark[p] == 0) {
        next.push_back(list[p - 1]);
        continue;
      }
      auto* node = new nodetype;
      node->left = list[p - 1];
      node->right = list[mark[p] - 1];
      node->left->parent = node->right->parent = node;
      node->group = node->left->group;
      node->groupn = node->left->groupn;
      node->nodesabove = node->left->nodesabove + node->right->nodesabove;
      node->level = L(p, mark[p]);
      if (node->nodesabove == node->groupn) node->group = 0;
      node->leaflist = node->left->leaflist;
      node->leaflist.insert(node->leaflist.end(), node->right->leaflist.begin(), node->right->leaflist.end());
      next.push_back(node);
    }
    list = std::move(next);
  }
  t.root = list.front();
}

// Same shape, same leaves, same levels: to the bit, or within rel of b's (paired group sums its
// pairs in another order than the literal procedure).
void expectsametree(nodetypeP a, nodetypeP b, double rel = 0) {
  const auto pa = postorder(a), pb = postorder(b);
  ASSERT_EQ(pa.size(), pb.size());
  for (std::size_t k = 0; k < pa.size(); ++k) {
    ASSERT_EQ(pa[k]->left == nullptr, pb[k]->left == nullptr) << k;
    EXPECT_EQ(pa[k]->indx, pb[k]->indx) << k;
    EXPECT_EQ(pa[k]->nodesabove, pb[k]->nodesabove) << k;
    EXPECT_EQ(pa[k]->group, pb[k]->group) << k;
    EXPECT_EQ(pa[k]->groupn, pb[k]->groupn) << k;
    EXPECT_EQ(pa[k]->color, pb[k]->color) << k;
    if (rel == 0)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(pa[k]->level), std::bit_cast<std::uint64_t>(pb[k]->level)) << k;
    else
      EXPECT_NEAR(pa[k]->level, pb[k]->level, rel * std::fabs(pb[k]->level)) << k;
  }
}

double tolerance(linkrule rule) { return rule == linkrule::average ? 1e-12 : 0; }

const TarrayDD fxa = matrix({{0}, {1}, {3}});
const TarrayDD fxb = matrix({{0, 0}, {1, 0}, {0, 2}, {5, 5}, {6, 5}, {5, 7}});

TEST(linkage, threerowsbyeachlinkage) {
  const TarrayDD S = euclideanS(fxa);
  {
    // Row 3's best partner, row 2, is paired with row 1 in the first stage; row 3 then joins as
    // the seeker, so it is the left child.
    tree t;
    linked(t, S, linkrule::average);
    ASSERT_NE(t.root, nullptr);
    EXPECT_EQ(t.root->level, -2.5);
    EXPECT_EQ(t.root->left->indx, 3);
    EXPECT_EQ(t.root->right->level, -1);
    EXPECT_EQ(t.root->right->left->indx, 2);
    EXPECT_EQ(t.root->right->right->indx, 1);
    EXPECT_EQ(t.root->nodesabove, 3);
    EXPECT_EQ(t.root->right->parent, t.root);
  }
  // R: hclust(dist(c(0, 1, 3)), m)$height
  const struct {
    linkrule rule;
    double first, second;
  } cases[] = {{linkrule::single, -1, -2}, {linkrule::complete, -1, -3}};
  for (const auto& c : cases) {
    tree t;
    linked(t, S, c.rule);
    EXPECT_EQ(t.levels(), (std::vector<double>{c.first, c.second}));
  }
}

TEST(linkage, equaldistancesjoinsecondrowwithfirst) {
  // Three rows at equal distances: the tie goes to the lower list position and the reciprocity
  // margin lets the tie through.
  const TarrayDD S = euclideanS(matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  tree t;
  linked(t, S, linkrule::average);
  ASSERT_NE(t.root, nullptr);
  nodetypeP first = t.root->left->left ? t.root->left : t.root->right;
  EXPECT_EQ(first->left->indx, 2);
  EXPECT_EQ(first->right->indx, 1);
}

TEST(linkage, sixrowsmatchhclustheights) {
  // R: X <- cbind(c(0,1,0,5,6,5), c(0,0,2,5,5,7)); hclust(dist(X), m)$height
  const TarrayDD S = euclideanS(fxb);
  const struct {
    linkrule rule;
    std::vector<double> heights;
  } cases[] = {
      {linkrule::average, {1, 1, 2.118034, 2.118034, 7.181146}},
      {linkrule::single, {1, 1, 2, 2, 5.830952}},
      {linkrule::complete, {1, 1, 2.236068, 2.236068, 8.602325}},
  };
  for (const auto& c : cases) {
    tree t;
    linked(t, S, c.rule);
    const auto got = sortedabs(t.levels());
    ASSERT_EQ(got.size(), c.heights.size());
    for (std::size_t k = 0; k < got.size(); ++k)
      EXPECT_NEAR(got[k], c.heights[k], 1e-6) << static_cast<int>(c.rule) << " " << k;
    for (double level : t.levels())
      EXPECT_LE(level, 0);
  }
}

TEST(linkage, ward) {
  {
    // Rows 1 and 2: sum of squares 0.5; all three: 42/9 about the mean 4/3.
    tree t;
    warded(t, fxa);
    ASSERT_NE(t.root, nullptr);
    EXPECT_DOUBLE_EQ(t.root->right->level, -std::sqrt(0.5));
    EXPECT_EQ(t.root->right->left->indx, 1);
    EXPECT_EQ(t.root->right->right->indx, 2);
    EXPECT_EQ(t.root->left->indx, 3);
    EXPECT_NEAR(t.root->level, -2.1602469, 1e-6);
  }
  {
    // The merge sets of R hclust(dist(X), "ward.D2") on FX-B; each level is minus the square root of
    // the merged rows' sum of squares about their mean: 0.5, 0.5, 10/3, 10/3, 245/3.
    tree t;
    warded(t, fxb);
    const auto got = sortedabs(t.levels());
    const double want[] = {std::sqrt(0.5), std::sqrt(0.5), std::sqrt(10.0 / 3), std::sqrt(10.0 / 3),
                           std::sqrt(245.0 / 3)};
    ASSERT_EQ(got.size(), 5u);
    for (int k = 0; k < 5; ++k)
      EXPECT_NEAR(got[k], want[k], 1e-9) << k;
    EXPECT_NEAR(t.root->level, -9.0369611, 1e-6);
  }
  {
    // Squares that overflow make every increase infinite: a stage that joins nothing ends the method.
    tree t;
    warded(t, matrix({{1e200}, {2e200}, {4e200}}));
    EXPECT_EQ(t.err, 1);
    EXPECT_EQ(t.root, nullptr);
  }
}

// Every cluster is a candidate partner of every other: on a 20-site table the tree is the one of
// Ward's criterion (with cluster 1 never a partner, three of its nineteen groups came out
// otherwise). x: 20 x 6 Poisson counts (means 2, 5, 9, 3, 7, 1) times uniform weights 0.5 .. 1.5,
// to one decimal, numpy default_rng(0); no two merges tie. Expected: R 4.2 hclust(dist(x),
// "ward.D2"); for each merge its sites, the square root of the merged sites' sum of squares about
// their mean (the level, negated) and R's height, sqrt(2 (W(A + B) - W(A) - W(B))).
TEST(linkage, wardagreeswithhclust) {
  const TarrayDD x = matrix(
      {{1.5, 5, 4.7, 5.9, 3.7, 1.3},  {2.6, 7.3, 8.1, 4, 3.5, 1.4},    {0, 6.4, 19.8, 4.1, 12.6, 1.3},
       {2, 4.4, 9.7, 2.8, 10.1, 3.9}, {1.9, 2.5, 5.6, 3.1, 8.9, 0.7},  {2.5, 10.8, 5.1, 2, 9, 2.6},
       {1, 8.6, 6.4, 5.9, 6.4, 4.5},  {2.7, 5.5, 12.8, 0, 17.1, 2.3},  {0.7, 2.1, 19.3, 5.3, 4.4, 1.3},
       {0.8, 3.7, 7.6, 5, 10.8, 0},   {3.7, 3.9, 4.1, 3.7, 6.7, 0},    {1.3, 14.9, 9.9, 3.2, 18.4, 0.6},
       {2.8, 10.2, 7.7, 4, 6.6, 1.7}, {1.2, 3.3, 5.7, 4.4, 4.6, 1.2},  {0.7, 2.6, 7.2, 2.9, 3, 0.8},
       {3.5, 5.8, 10.2, 1.9, 6.4, 0}, {0.9, 1.8, 11.6, 4.9, 7.9, 0.7}, {0, 6.6, 12, 4.1, 9, 0.7},
       {1.2, 6.3, 6.9, 2.6, 5, 0},    {1.2, 3.4, 5.8, 4.5, 3.1, 1.7}});
  struct merge {
    std::vector<int> sites;
    double level, height;
  };
  const merge want[] = {
      {{14, 20}, 1.1247221879, 1.5905973721},
      {{1, 14, 20}, 2.3036203391, 2.8431203515},
      {{2, 19}, 2.2989127865, 3.2511536414},
      {{5, 11}, 2.5632011236, 3.6249137921},
      {{1, 14, 15, 20}, 3.6228441865, 3.9543225294},
      {{6, 13}, 2.9816103032, 4.2166337285},
      {{2, 16, 19}, 4.1513050157, 4.8884216948},
      {{17, 18}, 3.5958309193, 5.0852728540},
      {{4, 10}, 3.6660605560, 5.1845925587},
      {{6, 7, 13}, 4.8689492364, 5.4436507358},
      {{4, 10, 17, 18}, 6.5681047495, 5.7913728942},
      {{1, 5, 11, 14, 15, 20}, 7.1306848666, 7.8932460581},
      {{1, 2, 5, 11, 14, 15, 16, 19, 20}, 10.3719707760, 8.8879443943},
      {{3, 9}, 6.6298567104, 9.3760332764},
      {{8, 12}, 7.5349187122, 10.6559842342},
      {{1, 2, 5, 6, 7, 11, 13, 14, 15, 16, 19, 20}, 14.8374245294, 13.3315207101},
      {{1, 2, 4, 5, 6, 7, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20}, 19.0628073746, 14.1493079925},
      {{3, 8, 9, 12}, 17.3577072219, 20.0279804274},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 32.0000703124, 26.8076061967},
  };
  tree t;
  warded(t, x);
  ASSERT_NE(t.root, nullptr);
  // Each inner node: its sites, level and the height of its merge, in R's order of heights.
  std::vector<merge> got;
  auto sites = [](nodetypeP n) {
    std::vector<int> v;
    for (nodetypeP m : postorder(n))
      if (!m->left) v.push_back(m->indx);
    std::sort(v.begin(), v.end());
    return v;
  };
  for (nodetypeP n : postorder(t.root))
    if (n->left) {
      const double w = n->level * n->level, wl = n->left->level * n->left->level,
                   wr = n->right->level * n->right->level;
      got.push_back({sites(n), -n->level, std::sqrt(2 * (w - wl - wr))});
    }
  std::sort(got.begin(), got.end(), [](const merge& a, const merge& b) { return a.height < b.height; });
  ASSERT_EQ(got.size(), std::size(want));
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(got[k].sites, want[k].sites);
    EXPECT_NEAR(got[k].level, want[k].level, 1e-9);
    EXPECT_NEAR(got[k].height, want[k].height, 1e-8);
  }
}

TEST(linkage, wgssissymmetric) {
  auto list = leaves(3);
  const TarrayDD data = matrix({{0.1, 7}, {0.7, -3}, {1e-3, 2.5}});
  EXPECT_EQ(std::bit_cast<std::uint64_t>(wgss(data, 2, *list[0], list[2])),
            std::bit_cast<std::uint64_t>(wgss(data, 2, *list[2], list[0])));
  EXPECT_EQ(wgss(data, 2, *list[1]), 0);
  freetrees(list);
}

TEST(linkage, constraints) {
  {
    // Groups a, a, b: the rows of a join first; b's row, alone in its group, joins the completed group.
    tree t;
    linked(t, euclideanS(fxa), linkrule::average, constraint::groups, {1, 1, 2});
    ASSERT_NE(t.root, nullptr);
    EXPECT_EQ(t.root->left->indx, 3);
    EXPECT_EQ(t.root->right->nodesabove, 2);
    EXPECT_EQ(t.root->right->group, 0);
    EXPECT_EQ(t.root->level, -2.5);
  }
  {
    // Group b is nearer to one row of a than the two rows of a are to each other.
    tree t;
    linked(t, euclideanS(matrix({{0}, {10}, {11}})), linkrule::single, constraint::groups, {1, 1, 2});
    ASSERT_NE(t.root, nullptr);
    EXPECT_EQ(t.root->left->indx, 3);
    EXPECT_EQ(t.root->right->level, -10);
    EXPECT_EQ(t.root->level, -1);  // a reversal stays under groups
  }
  {
    // Neighbours only: rows 2 and 3 join at -9, then row 1; reordered, row 1 comes first and the root
    // is flattened to its child's level.
    tree t;
    linked(t, euclideanS(matrix({{0}, {10}, {1}})), linkrule::average, constraint::stratigraphic);
    ASSERT_NE(t.root, nullptr);
    EXPECT_EQ(t.root->left->level, -9);
    EXPECT_EQ(t.root->right->indx, 1);
    EXPECT_EQ(t.root->level, -5.5);
    set_tree_ordpos(t.root);
    fixconstraintree(t.root);
    EXPECT_EQ(t.root->left->indx, 1);
    EXPECT_EQ(t.root->right->left->indx, 2);
    EXPECT_EQ(t.root->right->right->indx, 3);
    EXPECT_EQ(t.root->level, -9);
    EXPECT_EQ(t.root->ordpos, 1.75);
  }
  {
    // Rows 1 and 3 are the nearest pair but never neighbours.
    tree t;
    linked(t, euclideanS(matrix({{0}, {5}, {0.5}, {9}})), linkrule::single, constraint::stratigraphic);
    for (nodetypeP n : postorder(t.root)) {
      if (n->left && !n->left->left && !n->right->left) {
        EXPECT_EQ(std::abs(n->left->indx - n->right->indx), 1);
      }
    }
  }
}

TEST(linkage, failingstageleavesnotree) {
  // Single linkage starts from -1e20, so similarities below it (or NaN) never make a partner.
  TarrayDD S(4, 4, -1e30);
  S[2][3] = S[3][2] = std::nan("");
  tree t;
  linked(t, S, linkrule::single);
  EXPECT_EQ(t.err, 1);
  EXPECT_EQ(t.root, nullptr);
}

TEST(linkage, keptvaluesequalliteralrecomputation) {
  std::mt19937 gen(12345);
  std::normal_distribution<double> normal;
  std::uniform_int_distribution<int> small(0, 3), group(1, 4);
  for (int round = 0; round < 6; ++round) {
    const int n = 40 + 7 * round;
    // Continuous values, and small integers that make many ties (and zero distances).
    TarrayDD data(n + 1, 4);
    std::vector<int> groups(n);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= 3; ++j)
        data[i][j] = round % 2 ? small(gen) : normal(gen);
      groups[i - 1] = group(gen);
    }
    const TarrayDD S = euclideanS(data);
    for (linkrule rule : {linkrule::average, linkrule::single, linkrule::complete})
      for (constraint c : {constraint::none, constraint::groups, constraint::stratigraphic}) {
        SCOPED_TRACE(testing::Message() << "round " << round << " rule " << static_cast<int>(rule)
                                        << " constraint " << static_cast<int>(c));
        tree kept, reference;
        linked(kept, S, rule, c, groups);
        literal(reference, S, rule, c, groups);
        ASSERT_EQ(kept.err, reference.err);
        expectsametree(kept.root, reference.root, tolerance(rule));
      }
  }
}

TEST(linkage, keptvaluesknowsignedzeros) {
  // A user's matrix may hold both zeros, not symmetric: equal values of different sign, where the
  // order of the leaf pairs decides which one a linkage value is.
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> pick(0, 9);
  const int n = 60;
  TarrayDD S(n + 1, n + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const int k = pick(gen);
      S[i][j] = k == 0 ? 0.0 : k == 1 ? -0.0 : -k;
    }
  for (linkrule rule : {linkrule::average, linkrule::single, linkrule::complete})
    for (constraint c : {constraint::none, constraint::stratigraphic}) {
      SCOPED_TRACE(testing::Message()
                   << "rule " << static_cast<int>(rule) << " constraint " << static_cast<int>(c));
      tree kept, reference;
      linked(kept, S, rule, c);
      literal(reference, S, rule, c, {});
      ASSERT_EQ(kept.err, reference.err);
      expectsametree(kept.root, reference.root, tolerance(rule));
    }
}

TEST(linkage, deepchainwithoutrecursion) {
  // x_i = i^2: single linkage joins one row per stage into a chain 2000 deep.
  const int n = 2000;
  TarrayDD data(n + 1, 2);
  for (int i = 1; i <= n; ++i)
    data[i][1] = static_cast<double>(i) * i;
  tree t;
  linked(t, euclideanS(data), linkrule::single, constraint::stratigraphic);
  ASSERT_NE(t.root, nullptr);
  EXPECT_EQ(t.root->nodesabove, n);
  EXPECT_EQ(t.root->level, -(static_cast<double>(n) * n - static_cast<double>(n - 1) * (n - 1)));
  set_tree_ordpos(t.root);
  fixconstraintree(t.root);
}

TEST(linkage, copheneticcorrelation) {
  // R: X <- cbind(c(0,1,0,5,6,5), c(0,0,2,5,5,7)); d <- dist(X); cor(cophenetic(hclust(d, m)), d)
  const TarrayDD S = euclideanS(fxb);
  const struct {
    linkrule rule;
    double r;
  } cases[] = {{linkrule::average, 0.9736110696},
               {linkrule::single, 0.9734046902},
               {linkrule::complete, 0.9735156776}};
  for (const auto& c : cases) {
    tree t;
    linked(t, S, c.rule);
    double r = 0;
    ASSERT_TRUE(cophenetic(S, t.root, 6, r));
    EXPECT_NEAR(r, c.r, 1e-9) << static_cast<int>(c.rule);
  }
  {
    // R: d <- dist(c(0, 1, 3)); cor(cophenetic(hclust(d, "average")), d)
    const TarrayDD S3 = euclideanS(fxa);
    tree t;
    linked(t, S3, linkrule::average);
    double r = 0;
    ASSERT_TRUE(cophenetic(S3, t.root, 3, r));
    EXPECT_NEAR(r, 0.8660254038, 1e-9);
  }
  {
    // A chain 300 deep. R: x <- (1:300)^2; d <- dist(x); cor(cophenetic(hclust(d, "single")), d)
    const int n = 300;
    TarrayDD data(n + 1, 2);
    for (int i = 1; i <= n; ++i)
      data[i][1] = static_cast<double>(i) * i;
    const TarrayDD Sc = euclideanS(data);
    tree t;
    linked(t, Sc, linkrule::single);
    double r = 0;
    ASSERT_TRUE(cophenetic(Sc, t.root, n, r));
    EXPECT_NEAR(r, 0.731207254, 1e-8);
  }
  {
    // One pair: both sides constant.
    const TarrayDD S2 = euclideanS(matrix({{0}, {2}}));
    tree t;
    linked(t, S2, linkrule::average);
    double r = 1;
    EXPECT_FALSE(cophenetic(S2, t.root, 2, r));
  }
}


namespace former {

// Ward's method as it was written before the increases were kept between stages: every W
// recomputed from the data by wgss. The reference the kept increases are checked against.
void ward(const TarrayDD& data, std::int32_t N, std::vector<nodetypeP>& list, nodetypeP& root,
          std::int32_t& errflag) {
  root = nullptr;
  std::vector<nodetypeP> cur = std::move(list);
  list.clear();
  while (cur.size() >= 2) {
    const int n = static_cast<int>(cur.size());
    std::vector<double> w(n);
    for (int k = 0; k < n; ++k)
      w[k] = wgss(data, N, *cur[k]);
    std::vector<char> merged(n, 0);
    std::vector<nodetypeP> created;
    for (int i = 0; i < n; ++i) {
      if (merged[i]) continue;
      int best = -1;
      double inc = 1e50;
      for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        const double v = wgss(data, N, *cur[i], cur[j]) - w[i] - w[j];
        if (v < inc) {
          best = j;
          inc = v;
        }
      }
      if (best < 0 || merged[best]) continue;
      bool refused = false;
      for (int q = 0; q < n && !refused; ++q) {
        if (q == i || q == best) continue;
        if (inc - 1e-30 > wgss(data, N, *cur[best], cur[q]) - w[best] - w[q]) refused = true;
      }
      if (refused) continue;
      auto* node = new nodetype;
      node->left = cur[i];
      node->right = cur[best];
      node->left->parent = node->right->parent = node;
      node->nodesabove = node->left->nodesabove + node->right->nodesabove;
      node->color = 0;
      node->level = -std::sqrt(wgss(data, N, *cur[i], cur[best]));
      merged[i] = merged[best] = 1;
      created.push_back(node);
    }
    if (created.empty()) {
      errflag = 1;
      freetrees(cur);
      return;
    }
    std::vector<nodetypeP> next;
    for (int k = 0; k < n; ++k)
      if (!merged[k]) next.push_back(cur[k]);
    for (nodetypeP node : created) {
      node->leaflist = node->left->leaflist;
      node->leaflist.insert(node->leaflist.end(), node->right->leaflist.begin(), node->right->leaflist.end());
      next.push_back(node);
    }
    cur = std::move(next);
  }
  root = cur.empty() ? nullptr : cur.front();
}

}  // namespace former

// Data sets of n rows and m columns: normal deviates, or small integers (many equal distances,
// duplicate rows), with every seventh value missing when asked.
TarrayDD testdata(int n, int m, bool integers, unsigned seed, bool missing = false) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> normal;
  std::uniform_int_distribution<int> small(0, 2);
  TarrayDD a(n + 1, m + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j)
      a[i][j] = missing && (i * m + j) % 7 == 0 ? missingvalue : integers ? small(gen) : normal(gen);
  return a;
}

TEST(linkage, wardequalsformerroutine) {
  struct testcase {
    int n, m;
    bool integers;
  };
  const testcase cases[] = {{2, 1, false}, {3, 2, false}, {3, 1, true}, {5, 3, false}, {12, 2, true},
                            {40, 3, false}, {40, 2, true}, {90, 4, true}, {150, 5, false}};
  unsigned seed = 1;
  for (const testcase& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.n << " x " << tc.m << (tc.integers ? " integers" : ""));
    const TarrayDD data = testdata(tc.n, tc.m, tc.integers, seed++);
    tree kept, reference;
    warded(kept, data);
    auto list = leaves(tc.n);
    former::ward(data, tc.m, list, reference.root, reference.err);
    ASSERT_EQ(kept.err, reference.err);
    ASSERT_NE(kept.root, nullptr);
    expectsametree(kept.root, reference.root, 1e-9);
  }
  // Values too large to square: no increase is finite, nothing joins.
  tree t;
  warded(t, matrix({{1e200}, {-1e200}, {3e200}}));
  EXPECT_EQ(t.err, 1);
  EXPECT_EQ(t.root, nullptr);
}

// The linkage methods against the literal procedure at the smallest sizes, on distances that are
// whole numbers (where paired group's sums come out to the bit), with missing values, and on a
// matrix with NaN entries.
TEST(linkage, linkageequalsliteralsmallsizesandties) {
  struct testcase {
    TarrayDD S;
    bool exact;  // whole-number similarities: the sums are exact in any order
  };
  std::vector<testcase> cases;
  for (int n : {2, 3})
    cases.push_back({euclideanS(testdata(n, 2, false, 10u + n)), false});
  cases.push_back({euclideanS(matrix({{0}, {1}, {2}})), true});
  // Points on a line a whole number apart, many gaps equal.
  cases.push_back({euclideanS(matrix({{0}, {1}, {2}, {4}, {5}, {6}, {8}, {9}, {10}, {12}, {3}, {7}})), true});
  {
    TarrayDD S;
    std::int32_t err = 0;
    const TarrayDD d = testdata(30, 3, true, 20);
    manhattansim(d, S, 30, 3, err);
    cases.push_back({S, true});
  }
  cases.push_back({euclideanS(testdata(25, 3, false, 21, true)), false});
  {
    TarrayDD S = euclideanS(testdata(20, 2, true, 22));
    S[3][7] = S[7][3] = std::nan("");
    S[5][9] = S[9][5] = std::nan("");
    cases.push_back({S, true});
  }
  std::mt19937 gen(5);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const int n = static_cast<int>(cases[k].S.length() - 1);
    std::vector<int> groups(n);
    for (int& g : groups)
      g = std::uniform_int_distribution<int>(1, 3)(gen);
    for (linkrule rule : {linkrule::average, linkrule::single, linkrule::complete})
      for (constraint c : {constraint::none, constraint::groups, constraint::stratigraphic}) {
        SCOPED_TRACE(testing::Message() << "case " << k << " rule " << static_cast<int>(rule) << " constraint "
                                        << static_cast<int>(c));
        tree kept, reference;
        linked(kept, cases[k].S, rule, c, groups);
        literal(reference, cases[k].S, rule, c, groups);
        ASSERT_EQ(kept.err, reference.err);
        expectsametree(kept.root, reference.root, cases[k].exact ? 0 : tolerance(rule));
      }
  }
}

TEST(linkage, stoppedrunfreesitsnodes) {
  // The progress call may throw to end a run; the nodes it held are freed (the leak checker of the
  // sanitizer build sees it), and the caller's list is empty.
  const TarrayDD data = testdata(600, 3, false, 30);
  const TarrayDD S = euclideanS(data);
  struct stop {};
  int calls = 0;
  auto progress = [&](double done, double total) {
    EXPECT_LE(done, total);
    if (++calls == 5) throw stop{};
  };
  auto list = leaves(600);
  nodetypeP root = nullptr;
  std::int32_t err = 0;
  EXPECT_THROW(linkcluster(S, list, linkrule::average, constraint::none, root, err, progress), stop);
  EXPECT_TRUE(list.empty());
  calls = 0;
  list = leaves(600);
  EXPECT_THROW(ward(data, 3, list, root, err, progress), stop);
  EXPECT_EQ(root, nullptr);
}

}  // namespace test_linkage
