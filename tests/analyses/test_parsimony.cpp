#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "analyses/phylogenetic/parsimonyUnit.h"
#include "analyses/phylogenetic/parsimonycore.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/rscript.h"
#include "support/taskbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_parsimony {

const QString parsimonycommand = "Multivariate/Phylogenetic/Parsimony (cladistic)";
constexpr double missing = 2147483647.0;

using matrix = std::vector<std::vector<double>>;

const matrix fxd{
    {0, 0, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 1}, {1, 1, 0, 1, 1, 0}, {1, 1, 1, 0, 1, 2}, {1, 0, 1, 1, 2, 2}};

// The bench set: a congruential sequence gives every fifteenth or so cell a random state 0..3, the
// rest follow a nested pattern of 1s, so that the characters conflict a little.
matrix benchset(int n) {
  matrix m(static_cast<std::size_t>(n), std::vector<double>(30));
  std::int64_t s = 1;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= 30; ++j) {
      s = 16807 * s % 2147483647;
      const double u = static_cast<double>(s) / 2147483647.0;
      m[i - 1][j - 1] = u < 0.15 ? std::floor(4 * u / 0.15) : (i <= 2 + (j % (n - 3)) ? 1 : 0);
    }
  return m;
}

TarrayDD onebased(const matrix& m) {
  TarrayDD a(static_cast<std::ptrdiff_t>(m.size()) + 1, static_cast<std::ptrdiff_t>(m[0].size()) + 1);
  for (std::size_t i = 0; i < m.size(); ++i)
    for (std::size_t j = 0; j < m[i].size(); ++j)
      a[i + 1][j + 1] = m[i][j];
  return a;
}

Tparsimonydata prepared(const matrix& m) {
  Tparsimonydata d;
  std::string error;
  EXPECT_TRUE(prepareparsimony(onebased(m), static_cast<std::int32_t>(m.size()),
                               static_cast<std::int32_t>(m[0].size()), d, error))
      << error;
  return d;
}

std::string refusal(const matrix& m) {
  Tparsimonydata d;
  std::string error;
  EXPECT_FALSE(prepareparsimony(onebased(m), static_cast<std::int32_t>(m.size()),
                                static_cast<std::int32_t>(m[0].size()), d, error));
  return error;
}

// A stored tree as its set of groups: the taxa under every inner node but the root and the former
// root, which every tree of the same taxa has.
using groups = std::set<std::vector<int>>;
groups groupsof(const treeT& tree) {
  Tparsimony::set_taxasets(tree.root);
  groups g;
  std::vector<nodeP> stack{tree.root->right};
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    if (!n->left) continue;
    if (n != tree.root->right) {
      std::vector<int> taxa;
      for (int t = 0; t < 256; ++t)
        if (n->taxa[0].test(static_cast<std::size_t>(t))) taxa.push_back(t);
      g.insert(taxa);
    }
    stack.push_back(n->left);
    stack.push_back(n->right);
  }
  return g;
}
std::set<groups> forestgroups(const Tparsimony& p) {
  std::set<groups> s;
  for (treeP t : p.forest)
    s.insert(groupsof(*t));
  return s;
}

// (T1,T2,(T3,(T4,T5))), (T1,T2,((T3,T4),T5)) and (T1,T3,(T2,(T4,T5))) as groups.
const groups treeA{{3, 4, 5}, {4, 5}};
const groups treeB{{3, 4, 5}, {3, 4}};
const groups treeC{{2, 4, 5}, {4, 5}};

// The search-form tree with root taxon 1 over children a and b.
nodeP join(const Tparsimony& p, nodeP a, nodeP b, std::int32_t taxon = 0) {
  nodeP n = p.newnode(taxon);
  n->left = a;
  n->right = b;
  a->parent = b->parent = n;
  return n;
}
nodeP leaf(const Tparsimony& p, std::int32_t taxon) {
  nodeP n = p.newnode(taxon);
  p.terminalstate(n);
  return n;
}

// The FX-D tree: root taxon T1 with children T2 and (T3,(T4,T5)).
treeT fxdtree(const Tparsimony& p) {
  treeT t;
  t.root = join(p, leaf(p, 2), join(p, leaf(p, 3), join(p, leaf(p, 4), leaf(p, 5))), 1);
  p.terminalstate(t.root);
  return t;
}

// ---- preparation ----

TEST(ParsimonyPrepare, RefusesSelectionsItCannotSearch) {
  EXPECT_EQ(refusal(matrix(3, std::vector<double>{0, 1})), "At least four rows (taxa) required");
  EXPECT_EQ(refusal(matrix(251, std::vector<double>{0, 1})), "Too many taxa (max 250)");
  for (double bad : {32.0, -1.0, 31.99 + 1}) {
    matrix m = fxd;
    m[2][3] = bad;
    EXPECT_EQ(refusal(m), "Character states must be in the range 0-31") << bad;
  }
  // A fraction is no state: it is named rather than cut to its integer part.
  matrix m = fxd;
  m[2][3] = 0.667;
  EXPECT_EQ(refusal(m), "Character states must be whole numbers: taxon 3, character 4 holds 0.667");
  m[2][3] = -0.5;
  EXPECT_EQ(refusal(m), "Character states must be whole numbers: taxon 3, character 4 holds -0.5");
}

// States were once cut to their integer part (2.7 read as 2, 0.667 as 0) without a word; fractions
// are refused now (above), so this fixture holds whole states.
TEST(ParsimonyPrepare, ReducesToInformativeCharacters) {
  // Column 1 is 0 0 2 2 0 (informative); column 2 is constant; column 3 a
  // singleton 0 0 0 0 3 (taxon 5, three ordered steps); column 4 has missing values and two rare
  // states 0 1 1 ? 0 (informative); column 5 has two present values that differ (singleton).
  const matrix m{{0, 4, 0, 0, missing},
                 {0, 4, 0, 1, 7},
                 {2, 4, 0, 1, 5},
                 {2, 4, 0, missing, missing},
                 {0, 4, 3, 0, missing}};
  const Tparsimonydata d = prepared(m);
  EXPECT_EQ(d.Nred, 2);
  EXPECT_EQ(std::vector<int>(d.fulltored.begin() + 1, d.fulltored.end()),
            (std::vector<int>{1, -1, -1, 2, -1}));
  std::vector<int> col1, col2;
  for (int t = 1; t <= 5; ++t) {
    col1.push_back(d.redarr[t][1]);
    col2.push_back(d.redarr[t][2]);
  }
  EXPECT_EQ(col1, (std::vector<int>{0, 0, 2, 2, 0}));
  EXPECT_EQ(col2, (std::vector<int>{0, 1, 1, 2147483647, 0}));
  EXPECT_EQ(d.allstates[1], 0b101u);
  EXPECT_EQ(d.allstates[2], 0b11u);
  EXPECT_EQ(d.Nsingletons, 2);
  EXPECT_EQ(d.Nsingletons_wagner, 3 + 2);
  EXPECT_EQ(d.Nsingletons_pertaxon[5], 1);
  EXPECT_EQ(d.Nsingletons_pertaxon_wagner[5], 3);
  // Which of the two present values of column 5 is charged is the heapsort's order of equal counts.
  EXPECT_EQ(d.Nsingletons_pertaxon[2] + d.Nsingletons_pertaxon[3], 1);
  EXPECT_EQ(d.Nsingletons_pertaxon_wagner[2] + d.Nsingletons_pertaxon_wagner[3], 2);
}

TEST(ParsimonyPrepare, AbsentStateTableCountsStatesNotYetSeen) {
  // FX-D has 14 (character, state) pairs; by hand T1 shows 6 of them, T2 3 more, T3 3, T4 1, T5 1.
  const Tparsimonydata d = prepared(fxd);
  EXPECT_EQ(d.Nred, 6);
  EXPECT_EQ(std::vector<int>(d.Nabsent.begin() + 1, d.Nabsent.end()), (std::vector<int>{8, 5, 2, 1, 0}));
  EXPECT_EQ(d.bitsinbyte[0], 0);
  EXPECT_EQ(d.bitsinbyte[255], 8);
  EXPECT_EQ(d.bitsinbyte[0b1011], 3);
}

TEST(ParsimonyPrepare, DefaultAlgorithmByTaxonCount) {
  // 0 exhaustive, 1 branch and bound, 2 NNI, 3 SPR.
  const std::vector<std::pair<int, int>> cases{{4, 0},  {10, 0}, {11, 1}, {13, 1},
                                               {14, 3}, {40, 3}, {41, 2}, {250, 2}};
  for (auto [taxa, algo] : cases)
    EXPECT_EQ(defaultalgorithm(taxa), algo) << taxa;
}

// ---- optimisation ----

TEST(ParsimonyOptimisation, SisterLeavesAndMissingValues) {
  // One informative character 2 5 2 5 ?: leaves 1 and 2 carry 2 and 5, leaf 5 is missing.
  const Tparsimonydata d = prepared({{2}, {5}, {2}, {5}, {missing}});
  Tparsimony p(d);
  nodeP n = join(p, leaf(p, 1), leaf(p, 2));
  p.fitch(n);
  EXPECT_EQ(n->states[1], (1u << 2) | (1u << 5));
  EXPECT_EQ(n->deltasteps, 1);
  n->evaluated = false;
  p.wagner(n);
  EXPECT_EQ(n->lostate[1], 2);
  EXPECT_EQ(n->histate[1], 5);
  EXPECT_EQ(n->deltasteps, 3);
  disposesubtree(n);

  nodeP gap = leaf(p, 5);
  EXPECT_EQ(gap->states[1], 0xFFFFFFFFu);
  EXPECT_EQ(gap->lostate[1], 0);
  EXPECT_EQ(gap->histate[1], 255);
  EXPECT_TRUE(gap->misschar[1]);
  nodeP m = join(p, leaf(p, 2), gap);
  p.fitch(m);
  EXPECT_EQ(m->states[1], 1u << 5);
  EXPECT_EQ(m->deltasteps, 0);
  m->evaluated = false;
  p.wagner(m);
  EXPECT_EQ(m->lostate[1], 5);
  EXPECT_EQ(m->histate[1], 5);
  EXPECT_EQ(m->deltasteps, 0);
  disposesubtree(m);
}

TEST(ParsimonyOptimisation, EvaluatedSubtreesAreNotRecomputed) {
  const Tparsimonydata d = prepared(fxd);
  Tparsimony p(d);
  treeT t = fxdtree(p);
  p.evaluatetree(t);
  EXPECT_EQ(t.length, 11);
  // A stale set below an evaluated node stays unseen until the path above it is cleared.
  nodeP inner = t.root->right->right;  // (T4,T5)
  inner->states[1] = 0;
  inner->deltasteps = 100;
  t.root->evaluated = false;
  p.evaluatetree(t);
  EXPECT_EQ(t.length, 11);
  inner->evaluated = t.root->right->evaluated = t.root->evaluated = false;
  p.evaluatetree(t);
  EXPECT_EQ(t.length, 11);
  EXPECT_EQ(p.numtrees, 3);
  disposesubtree(t.root);
}

TEST(ParsimonyOptimisation, FxdTreeLengthsAndIndices) {
  // R phangorn: parsimony(tree, phyDat(fxd, type = "USER", levels = 0:31)) 11 ("fitch") and 12
  // ("sankoff", cost abs(i - j)); CI(tree, data) 0.72727, RI(tree, data) 0.5.
  struct testcase {
    bool ordered;
    bool extra;  // the added singleton column 0 0 0 0 3
    int length;
    const char *ci, *ri;
  };
  for (const testcase& c :
       {testcase{false, false, 11, "0.7273", "0.5"}, testcase{true, false, 12, nullptr, "NA"},
        testcase{false, true, 12, "0.75", "0.5"}, testcase{true, true, 15, nullptr, "NA"}}) {
    matrix m = fxd;
    if (c.extra)
      for (std::size_t t = 0; t < 5; ++t)
        m[t].push_back(t == 4 ? 3 : 0);
    const Tparsimonydata d = prepared(m);
    Tparsimony p(d);
    p.ordered = c.ordered;
    treeT t = fxdtree(p);
    p.evaluatetree(t);
    EXPECT_EQ(t.length, c.length);
    p.tostoredform(t);
    p.rederive(t);
    EXPECT_EQ(t.length, c.length);
    EXPECT_EQ(t.root->taxon, 0);
    EXPECT_EQ(t.root->left->taxon, 1);
    const auto st = p.treestatistics(t.root, c.extra ? 7 : 0);
    if (c.ci) {
      EXPECT_EQ(st.ensembleCI, c.ci) << c.extra;
    }
    EXPECT_EQ(st.ensembleRI, c.ri) << c.ordered << c.extra;
    if (c.extra) {
      EXPECT_EQ(st.CI, "1");
      EXPECT_EQ(st.RI, "1");
    } else {
      EXPECT_EQ(st.CI, "");
    }
    // The branch lengths add up to the length when the root taxon has no missing value.
    double sum = 0;
    std::vector<nodeP> stack{t.root};
    while (!stack.empty()) {
      nodeP n = stack.back();
      stack.pop_back();
      sum += n->branchlength;
      if (n->left) stack.insert(stack.end(), {n->left, n->right});
    }
    if (!c.ordered) {
      EXPECT_EQ(sum, c.length);
    }
    EXPECT_EQ(t.root->left->branchlength, 0);
    disposesubtree(t.root);
  }
}

TEST(ParsimonyOptimisation, PerCharacterIndices) {
  // On the FX-D tree, by hand: c1 (0 0 1 1 1) changes once, CI 1, RI (2 - 1)/(2 - 1) = 1; c4
  // (0 1 1 0 1) needs 2 changes, CI 0.5, RI (2 - 2)/(2 - 1) = 0; c6 (0 1 0 2 2) 2 changes over
  // 3 states, CI 1, Smax1 = 3, RI (3 - 2)/(3 - 2) = 1.
  const Tparsimonydata d = prepared(fxd);
  Tparsimony p(d);
  treeT t = fxdtree(p);
  p.evaluatetree(t);
  p.tostoredform(t);
  p.rederive(t);
  const std::vector<std::tuple<int, const char*, const char*>> cases{
      {1, "1", "1"}, {4, "0.5", "0"}, {6, "1", "1"}};
  for (auto [c, ci, ri] : cases) {
    const auto st = p.treestatistics(t.root, c);
    EXPECT_EQ(st.CI, ci) << c;
    EXPECT_EQ(st.RI, ri) << c;
  }
  disposesubtree(t.root);
}

TEST(ParsimonyOptimisation, NoInformativeCharacter) {
  // Every tree has the singleton count as its length and no ensemble CI.
  const Tparsimonydata d = prepared({{0, 0}, {1, 0}, {0, 0}, {0, 2}});
  EXPECT_EQ(d.Nred, 0);
  Tparsimony p(d);
  p.exhaustive(false);
  EXPECT_EQ(p.shortest, 2);
  ASSERT_EQ(p.forest.size(), 3u);
  p.rederive(*p.forest[0]);
  EXPECT_EQ(p.treestatistics(p.forest[0]->root, 0).ensembleCI, "NA");
}

// ---- searches ----

TEST(ParsimonySearch, ExhaustiveOnFxd) {
  const Tparsimonydata d = prepared(fxd);
  Tparsimony p(d);
  std::string shortestlabel, storedlabel, evaluatedlabel;
  p.showshortest = [&](const std::string& s) { shortestlabel = s; };
  p.showstored = [&](const std::string& s) { storedlabel = s; };
  p.showevaluated = [&](const std::string& s) { evaluatedlabel = s; };
  p.exhaustive(false);
  EXPECT_EQ(p.numtrees, 15);
  EXPECT_EQ(evaluatedlabel, "15");
  EXPECT_EQ(shortestlabel, "11  ");
  EXPECT_EQ(storedlabel, "2   ");
  EXPECT_EQ(forestgroups(p), (std::set<groups>{treeA, treeB}));
  // R: table(sapply(allTrees(5, tip.label = ...), parsimony, data, method = "fitch")).
  EXPECT_EQ(std::vector<double>(p.lengthcounts.begin() + 11, p.lengthcounts.begin() + 15),
            (std::vector<double>{2, 6, 4, 3}));
  for (treeP t : p.forest)
    EXPECT_EQ(t->root->left->taxon, 1);

  Tparsimony kept(d);
  kept.bremer = 12;
  kept.exhaustive(false);
  EXPECT_EQ(kept.forest.size(), 8u);
  EXPECT_EQ(kept.shortest, 11);

  // R: sankoff with cost abs(i - j) over allTrees(5): 12 for these three trees only.
  Tparsimony ordered(d);
  ordered.ordered = true;
  ordered.exhaustive(false);
  EXPECT_EQ(ordered.shortest, 12);
  EXPECT_EQ(forestgroups(ordered), (std::set<groups>{treeA, treeB, treeC}));

  Tparsimony bb(d);
  bb.exhaustive(true);
  EXPECT_EQ(bb.shortest, 11);
  EXPECT_EQ(forestgroups(bb), (std::set<groups>{treeA, treeB}));

  const Tparsimonydata fourtaxa = prepared({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
  Tparsimony four(fourtaxa);
  four.exhaustive(false);
  EXPECT_EQ(four.numtrees, 3);
}

TEST(ParsimonySearch, BenchSetNineTaxa) {
  const Tparsimonydata d = prepared(benchset(9));
  Tparsimony p(d);
  p.exhaustive(false);
  EXPECT_EQ(p.numtrees, 135135);
  EXPECT_EQ(p.shortest, 56);
  EXPECT_EQ(p.forest.size(), 1u);
  // R: table(parsimony(allTrees(9, tip.label = ...), data)).
  EXPECT_EQ(std::vector<double>(p.lengthcounts.begin() + 56, p.lengthcounts.begin() + 62),
            (std::vector<double>{1, 1, 2, 3, 9, 9}));
  double total = 0;
  for (double c : p.lengthcounts)
    total += c;
  EXPECT_EQ(total, 135135);

  Tparsimony bb(d);
  bb.exhaustive(true);
  EXPECT_EQ(bb.shortest, 56);
  EXPECT_EQ(forestgroups(bb), forestgroups(p));

  Tparsimony ordered(d), orderedbb(d);
  ordered.ordered = orderedbb.ordered = true;
  ordered.exhaustive(false);
  orderedbb.exhaustive(true);
  EXPECT_EQ(ordered.shortest, 75);
  EXPECT_EQ(ordered.forest.size(), 1u);
  EXPECT_EQ(orderedbb.shortest, 75);
  EXPECT_EQ(forestgroups(orderedbb), forestgroups(ordered));
}

TEST(ParsimonySearch, BranchAndBoundOnThirteenAndFifteenTaxa) {
  // R: phangorn::pratchet(data, all = TRUE) finds the same lengths and numbers of trees.
  for (auto [n, length] : {std::pair{13, 65}, std::pair{15, 75}}) {
    const Tparsimonydata d = prepared(benchset(n));
    Tparsimony p(d);
    p.exhaustive(true);
    EXPECT_EQ(p.shortest, length) << n;
    EXPECT_EQ(p.forest.size(), 3u) << n;
    EXPECT_EQ(forestgroups(p).size(), 3u) << n;
  }
}

TEST(ParsimonySearch, RefusalsAndTooShortALongestTree) {
  std::vector<std::string> messages;
  for (auto [n, bb, text] : {std::tuple{13, false, "Can not do exhaustive search for more than 12 taxa"},
                             std::tuple{31, true, "Can not do branch&bound search for more than 30 taxa"}}) {
    const Tparsimonydata d = prepared(benchset(n));
    Tparsimony p(d);
    messages.clear();
    p.showerror = [&](const std::string& s) { messages.push_back(s); };
    p.exhaustive(bb);
    EXPECT_EQ(messages, std::vector<std::string>{text});
    EXPECT_EQ(p.err, 1);
    EXPECT_EQ(p.numtrees, 0);
    EXPECT_TRUE(p.forest.empty());
  }
  const Tparsimonydata d = prepared(fxd);
  Tparsimony p(d);
  p.bremer = 5;
  p.exhaustive(false);
  EXPECT_TRUE(p.forest.empty());
  EXPECT_EQ(p.numshortest, 0);
}

TEST(ParsimonySearch, HeuristicsOnFxd) {
  const Tparsimonydata d = prepared(fxd);
  for (int swap : {1, 2, 3}) {
    std::set<groups> first;
    for (int run = 0; run < 2; ++run) {
      Tparsimony p(d);
      secondrandomseed(0);
      p.resetorder();
      p.heuristic(swap, 9);
      EXPECT_EQ(p.shortest, 11) << swap;
      EXPECT_EQ(forestgroups(p).size(), p.forest.size()) << swap;
      for (treeP t : p.forest)
        EXPECT_EQ(t->root->left->taxon, 1);
      // Every stored tree is one of the two shortest trees.
      for (const groups& g : forestgroups(p))
        EXPECT_TRUE(g == treeA || g == treeB);
      if (run == 0)
        first = forestgroups(p);
      else
        EXPECT_EQ(forestgroups(p), first) << swap;
    }
  }
}

TEST(ParsimonySearch, PermutationKeepsTaxonOneFirst) {
  const Tparsimonydata d = prepared(benchset(20));
  Tparsimony p(d);
  secondrandomseed(3);
  p.resetorder();
  p.permutate();
  std::vector<int> order(p.permorder.begin() + 1, p.permorder.end());
  EXPECT_EQ(order[0], 1);
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i + 1);
  EXPECT_NE(order, sorted);
}

// ---- the window ----

// ---- bootstrap and consensus ----

namespace {

setofbyte2 setof(std::initializer_list<int> taxa) {
  setofbyte2 s{};
  for (int t : taxa)
    s[0].set(static_cast<std::size_t>(t));
  return s;
}
std::vector<int> taxaof(const setofbyte2& s) {
  std::vector<int> taxa;
  for (int t = 0; t < 256; ++t)
    if (s[0].test(static_cast<std::size_t>(t))) taxa.push_back(t);
  return taxa;
}
// The leaves right below a consensus node, in list order.
std::vector<int> leafchildren(const pnodeT* n) {
  std::vector<int> leaves;
  for (const pnodeT* c : n->children)
    leaves.push_back(c->children.empty() ? c->taxon : -1);
  return leaves;
}
// The consensus groups below the former root, as taxon lists, and the node holding each.
std::map<std::vector<int>, const pnodeT*> consensusgroups(const Tconsensus& c) {
  std::map<std::vector<int>, const pnodeT*> g;
  std::vector<const pnodeT*> stack{c.root->children.at(1)};
  while (!stack.empty()) {
    const pnodeT* n = stack.back();
    stack.pop_back();
    if (n->children.empty()) continue;
    g[taxaof(n->taxa)] = n;
    for (const pnodeT* k : n->children) {
      EXPECT_EQ(k->parent, n);
      stack.push_back(k);
    }
  }
  return g;
}

}  // namespace

TEST(ParsimonyBootstrap, PercentagesAreRounded) {
  Tbootgroups g;
  const setofbyte2 a = setof({3, 4}), b = setof({4, 5});
  for (int r = 0; r < 10; ++r)
    g.update(r < 7 ? std::vector<setofbyte2>{a, b} : std::vector<setofbyte2>{b});
  EXPECT_EQ(g.count(a), 7);
  EXPECT_EQ(bootval(g, a, 10), 70);
  EXPECT_EQ(bootval(g, b, 10), 100);
  EXPECT_EQ(bootval(g, setof({2, 3}), 10), 0);
  ASSERT_EQ(g.entries().size(), 2u);
  EXPECT_EQ(g.entries()[0].taxa, a);  // in the order first seen
  Tbootgroups three;
  three.update({a});
  three.update({a});
  three.update({b});
  EXPECT_EQ(bootval(three, a, 3), 67);  // 66.67 rounds up
  EXPECT_EQ(bootval(three, b, 3), 33);
}

TEST(ParsimonyBootstrap, ReplicateSupportsItsMajorityGroups) {
  const Tparsimonydata d = prepared(fxd);
  // Two trees: {3,4,5} and the former root in both; {4,5} and {3,4} in exactly half, not counted.
  Tparsimony two(d);
  two.exhaustive(false);
  ASSERT_EQ(two.forest.size(), 2u);
  std::set<std::vector<int>> got;
  for (const setofbyte2& s : bootconsensus(two.forest))
    got.insert(taxaof(s));
  EXPECT_EQ(got, (std::set<std::vector<int>>{{2, 3, 4, 5}, {3, 4, 5}}));
  // Three ordered trees A, B, C: {3,4,5} and {4,5} each in two of them.
  Tparsimony three(d);
  three.ordered = true;
  three.exhaustive(false);
  ASSERT_EQ(three.forest.size(), 3u);
  got.clear();
  for (const setofbyte2& s : bootconsensus(three.forest))
    got.insert(taxaof(s));
  EXPECT_EQ(got, (std::set<std::vector<int>>{{2, 3, 4, 5}, {3, 4, 5}, {4, 5}}));
  // One tree supports every group it has.
  const Tparsimonydata nine = prepared(benchset(9));
  Tparsimony one(nine);
  one.exhaustive(true);
  ASSERT_EQ(one.forest.size(), 1u);
  EXPECT_EQ(bootconsensus(one.forest).size(), 7u);
}

TEST(ParsimonyBootstrap, ResamplesWithTheSecondGeneratorAndRestoresTheData) {
  Tparsimonydata d = prepared(benchset(10));
  const TarrayII redarr = d.redarr;
  const TarrayI nabsent = d.Nabsent;
  Tparsimony p(d);
  // Column i of the first replicate is column 1 + draw i of the generator.
  secondrandomseed(0);
  std::vector<std::int32_t> draws;
  for (std::int32_t i = 1; i <= d.Nred; ++i)
    draws.push_back(1 + secondrandomint(d.Nred));
  secondrandomseed(0);
  int replicate = 0;
  Tbootgroups groups;
  bootstrap(
      d, p, 2, groups, [&] { p.exhaustive(true); }, {},
      [&] {
        if (++replicate > 1) return;
        for (std::int32_t i = 1; i <= d.Nred; ++i)
          for (std::int32_t j = 1; j <= d.M; ++j)
            ASSERT_EQ(d.redarr[j][i], redarr[j][draws[static_cast<std::size_t>(i - 1)]]) << i << " " << j;
      });
  EXPECT_EQ(replicate, 2);
  for (std::int32_t j = 1; j <= d.M; ++j) {
    EXPECT_EQ(d.Nabsent[j], nabsent[j]);
    for (std::int32_t i = 1; i <= d.Nred; ++i)
      EXPECT_EQ(d.redarr[j][i], redarr[j][i]);
  }
  EXPECT_TRUE(p.forest.empty());
  EXPECT_EQ(groups.count(groups.entries().front().taxa), 2);  // the former root, in both

  // A search that throws leaves the data's own matrix behind too.
  EXPECT_THROW(bootstrap(d, p, 3, groups, [] { throw std::runtime_error("stop"); }, {}), std::runtime_error);
  for (std::int32_t j = 1; j <= d.M; ++j)
    for (std::int32_t i = 1; i <= d.Nred; ++i)
      EXPECT_EQ(d.redarr[j][i], redarr[j][i]);
}

TEST(ParsimonyBootstrap, BranchAndBoundOnAReplicateFindsItsShortestTrees) {
  // The bound must come from the resampled matrix: the absent states of the data are no bound for a
  // matrix that repeats some characters and drops others.
  Tparsimonydata d = prepared(benchset(10));
  Tparsimony p(d);
  secondrandomseed(0);
  Tbootgroups groups;
  int replicates = 0;
  bootstrap(
      d, p, 20, groups, [&] { p.exhaustive(true); }, {},
      [&] {
        ++replicates;
        Tparsimonydata resampled = d;
        Tparsimony all(resampled);
        all.exhaustive(false);
        EXPECT_EQ(p.shortest, all.shortest) << replicates;
        EXPECT_EQ(forestgroups(p), forestgroups(all)) << replicates;
      });
  EXPECT_EQ(replicates, 20);
}

TEST(ParsimonyConsensus, StrictAndMajorityKeepGroupsOfTheFirstTree) {
  const Tparsimonydata d = prepared(fxd);
  Tparsimony two(d);
  two.exhaustive(false);
  // The first tree is (T3,(T4,T5)) or ((T3,T4),T5): its own pair collapses into {3,4,5}, the pair's
  // first child in its place and the other one at the end.
  const bool firstisA = groupsof(*two.forest.front()) == treeA;
  for (bool majority : {false, true}) {
    Tconsensus c;
    strictconsensus(two.forest, majority, c);
    const auto g = consensusgroups(c);
    ASSERT_EQ(g.size(), 2u) << majority;
    ASSERT_TRUE(g.contains({3, 4, 5}));
    EXPECT_EQ(leafchildren(g.at({3, 4, 5})),
              firstisA ? (std::vector<int>{3, 4, 5}) : (std::vector<int>{3, 5, 4}));
    // The root and the root-taxon leaf stay as they were.
    ASSERT_EQ(c.root->children.size(), 2u);
    EXPECT_EQ(c.root->children[0]->taxon, 1);
  }

  // Three trees: {3,4,5} and {4,5} are each in two; strict keeps neither.
  Tparsimony three(d);
  three.ordered = true;
  three.exhaustive(false);
  const groups first = groupsof(*three.forest.front());
  Tconsensus strict, majority;
  strictconsensus(three.forest, false, strict);
  strictconsensus(three.forest, true, majority);
  EXPECT_EQ(consensusgroups(strict).size(), 1u);
  std::set<std::vector<int>> kept;
  for (const auto& [taxa, node] : consensusgroups(majority))
    kept.insert(taxa);
  std::set<std::vector<int>> expected{{2, 3, 4, 5}};
  for (const std::vector<int>& g : first)
    if (g == std::vector<int>{3, 4, 5} || g == std::vector<int>{4, 5}) expected.insert(g);
  EXPECT_EQ(kept, expected);

  // One tree: the consensus is that tree, node for node at its positions.
  const Tparsimonydata nine = prepared(benchset(9));
  Tparsimony one(nine);
  one.exhaustive(true);
  set_node_xy(one.forest.front()->root);
  Tconsensus c;
  strictconsensus(one.forest, false, c);
  EXPECT_EQ(consensusgroups(c).size(), 7u);
  EXPECT_EQ(c.nodes.size(), 17u);
  EXPECT_EQ(c.root->x, one.forest.front()->root->x);
  EXPECT_EQ(c.root->children[1]->y, one.forest.front()->root->right->y);
}

TEST(ParsimonyDrawing, CladogramAndPhylogramPositions) {
  const Tparsimonydata d = prepared(fxd);
  Tparsimony p(d);
  treeT t = fxdtree(p);
  p.evaluatetree(t);
  p.tostoredform(t);
  // Stored (T1,(T2,(T3,(T4,T5)))), by hand from x = (xl + yl + xr - yr)/2, y = (xl + yl - xr + yr)/2:
  // (T4,T5) at (4.5, -0.5), (T3,(T4,T5)) at (4, -1), the former root at (3.5, -1.5), the root (3, -2).
  set_node_xy(t.root);
  nodeP a = t.root->right->right->right, b = t.root->right->right, f = t.root->right;
  EXPECT_DOUBLE_EQ(a->x, 4.5);
  EXPECT_DOUBLE_EQ(a->y, -0.5);
  EXPECT_DOUBLE_EQ(b->x, 4);
  EXPECT_DOUBLE_EQ(b->y, -1);
  EXPECT_DOUBLE_EQ(f->x, 3.5);
  EXPECT_DOUBLE_EQ(f->y, -1.5);
  EXPECT_DOUBLE_EQ(t.root->x, 3);
  EXPECT_DOUBLE_EQ(t.root->y, -2);
  EXPECT_DOUBLE_EQ(t.root->left->x, 1);
  EXPECT_DOUBLE_EQ(t.root->left->y, 0);
  // Phylogram: heights add the branch lengths from the root, x the leaf number or the children's mean.
  t.root->left->branchlength = 0;
  f->branchlength = 3;
  f->left->branchlength = 1;
  b->branchlength = 2;
  b->left->branchlength = 4;
  a->branchlength = 1;
  a->left->branchlength = 1;
  a->right->branchlength = 2;
  phylopositions(t.root);
  EXPECT_DOUBLE_EQ(t.root->y, 0);
  EXPECT_DOUBLE_EQ(f->left->y, 4);
  EXPECT_DOUBLE_EQ(b->left->y, 9);
  EXPECT_DOUBLE_EQ(a->right->y, 8);
  EXPECT_DOUBLE_EQ(a->x, 4.5);
  EXPECT_DOUBLE_EQ(b->x, 3.75);
  EXPECT_DOUBLE_EQ(t.root->x, (1 + (2 + 3.75) / 2) / 2);
  disposesubtree(t.root);
}

namespace {

QString sheetof(const matrix& m) {
  QString s, names;
  for (std::size_t j = 0; j < m[0].size(); ++j) {
    s += "\t-";
    names += "\tc" + QString::number(j + 1);
  }
  s += "\n" + names;
  for (std::size_t i = 0; i < m.size(); ++i) {
    s += "\nT" + QString::number(i + 1);
    for (double v : m[i])
      s += "\t" + (v == missing ? QString() : QString::number(v));
  }
  return s;
}

struct parsimonybench : taskbench<TparsimonyForm> {
  parsimonybench() : taskbench<TparsimonyForm>(parsimonycommand) {}
  TparsimonyForm* open(const matrix& m, const QString& range = "all") {
    sheet(sheetof(m));
    return run(range);
  }
  // FX-D from its fixture file, rows T1..T5 and columns c1..c6.
  TparsimonyForm* openfxd() {
    QFile f(QString(LUMO_TEST_DATA) + "/parsimony_fxd.txt");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    while (text.endsWith('\n'))
      text.chop(1);
    sheet(text);
    return run();
  }
  QString text(const char* name) { return qobject_cast<QLabel*>(control(name))->text(); }
};

}  // namespace

TEST(ParsimonyWindow, RefusedSelectionsShowNoWindow) {
  struct testcase {
    matrix m;
    QString message;
  };
  matrix high = fxd, low = fxd;
  high[1][2] = 32;
  low[3][0] = -1;
  for (const testcase& c :
       {testcase{matrix(3, std::vector<double>{0, 1}), "Error: At least four rows (taxa) required"},
        testcase{matrix(251, std::vector<double>{0, 1}), "Error: Too many taxa (max 250)"},
        testcase{high, "Error: Character states must be in the range 0-31"},
        testcase{low, "Error: Character states must be in the range 0-31"}}) {
    parsimonybench b;
    TparsimonyForm* w = b.open(c.m);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(b.messages().texts(), std::vector<QString>{c.message});
  }
}

TEST(ParsimonyWindow, PreparationShowsZerosAndTheDefaultSearch) {
  // Taxon count -> the algorithm chosen; the heuristic boxes are enabled only for the heuristics.
  const std::vector<std::pair<int, const char*>> cases{
      {4, "exhaustiveRadio"}, {10, "exhaustiveRadio"}, {11, "branchboundRadio"}, {13, "branchboundRadio"},
      {14, "sprRadio"},       {40, "sprRadio"},        {41, "nniRadio"}};
  for (auto [n, radio] : cases) {
    parsimonybench b;
    TparsimonyForm* w = b.open(benchset(n));
    ASSERT_TRUE(w && w->isVisible()) << n;
    EXPECT_TRUE(qobject_cast<QRadioButton*>(b.control(radio))->isChecked()) << n;
    const bool heuristic = n >= 14;
    EXPECT_EQ(w->reorderNumber->isEnabled(), heuristic) << n;
    EXPECT_EQ(w->seedNumber->isEnabled(), heuristic) << n;
    EXPECT_EQ(w->seedLabel->isEnabled(), heuristic) << n;
    for (const char* label : {"evaLabel", "sLabel", "nsLabel", "nmptLabel", "bootLabel"})
      EXPECT_EQ(b.text(label), "0") << label;
    EXPECT_EQ(w->charCombo->count(), 31);
    EXPECT_EQ(w->charCombo->currentText(), "None");
  }
  parsimonybench b;
  TparsimonyForm* w = b.openfxd();
  EXPECT_EQ(w->windowTitle(), "Parsimony (cladistic)");
  b.setoption("nniRadio", "true");
  EXPECT_TRUE(w->reorderNumber->isEnabled());
  b.setoption("branchboundRadio", "true");
  EXPECT_FALSE(w->seedNumber->isEnabled());
}

TEST(ParsimonyWindow, ComputeSearchesAndShowsTheCounts) {
  parsimonybench b;
  TparsimonyForm* w = b.openfxd();
  ASSERT_TRUE(w);
  b.click("computeButton");
  EXPECT_EQ(b.text("evaLabel"), "15");
  EXPECT_EQ(b.text("sLabel"), "11  ");
  EXPECT_EQ(b.text("nsLabel"), "2   ");
  EXPECT_EQ(b.text("nmptLabel"), "2");
  EXPECT_EQ(w->treeSpin->maximum(), 2);
  EXPECT_TRUE(b.messages().texts().empty());
  // The tree controls show the chosen tree's length and indices.
  b.setoption("treeSpin", "2");
  EXPECT_EQ(b.text("lengthLabel"), "11");
  EXPECT_EQ(b.text("ensembleCILabel"), "0.7273");
  EXPECT_EQ(b.text("ensembleRILabel"), "0.5");
  b.setoption("charCombo", "c1");
  EXPECT_EQ(b.text("ciLabel"), "1");

  b.setoption("bremerNumber", "12");
  b.click("computeButton");
  EXPECT_EQ(b.text("nmptLabel"), "8");
  b.setoption("bremerNumber", "0");
  b.setoption("orderedRadio", "true");
  b.click("computeButton");
  EXPECT_EQ(b.text("sLabel"), "12  ");
  EXPECT_EQ(b.text("nmptLabel"), "3");

  // Too short a longest tree stores nothing and says nothing.
  b.setoption("bremerNumber", "5");
  b.click("computeButton");
  EXPECT_TRUE(w->search()->forest.empty());
  EXPECT_TRUE(b.messages().texts().empty());

  b.setoption("bremerNumber", "0");
  b.setoption("bootNumber", "1");
  b.setoption("exhaustiveRadio", "true");
  b.click("computeButton");
  EXPECT_EQ(b.messages().texts(), std::vector<QString>{"Error: Exhaustive bootstrap is a bad idea."});
  EXPECT_TRUE(w->search()->forest.empty());
}

TEST(ParsimonyWindow, SearchRefusalsStoreNothing) {
  for (auto [n, radio, message] :
       {std::tuple{13, "exhaustiveRadio", "Error: Can not do exhaustive search for more than 12 taxa"},
        std::tuple{31, "branchboundRadio", "Error: Can not do branch&bound search for more than 30 taxa"}}) {
    parsimonybench b;
    TparsimonyForm* w = b.open(benchset(n));
    b.setoption(radio, "true");
    b.click("computeButton");
    EXPECT_EQ(b.messages().texts(), std::vector<QString>{message});
    EXPECT_TRUE(w->search()->forest.empty());
    EXPECT_EQ(b.text("nmptLabel"), "0");
  }
}

TEST(ParsimonyWindow, HeuristicRunsRepeatWithTheSeed) {
  parsimonybench b;
  TparsimonyForm* w = b.openfxd();
  b.setoption("sprRadio", "true");
  b.click("computeButton");
  EXPECT_EQ(b.text("sLabel"), "11  ");
  const std::set<groups> first = forestgroups(*w->search());
  b.click("computeButton");
  EXPECT_EQ(forestgroups(*w->search()), first);
  b.setoption("nniRadio", "true");
  b.click("computeButton");
  EXPECT_EQ(b.text("sLabel"), "11  ");
}

TEST(ParsimonyWindow, RefusedSelectionKeepsThePreparedData) {
  parsimonybench b;
  TparsimonyForm* w = b.openfxd();
  b.click("computeButton");
  ASSERT_EQ(w->search()->forest.size(), 2u);
  // Three rows: the message, and the open window still searches FX-D.
  b.messages().clear();
  b.select("A1:F3");
  b.command(parsimonycommand);
  EXPECT_EQ(b.messages().texts(), std::vector<QString>{"Error: At least four rows (taxa) required"});
  EXPECT_EQ(w->data().M, 5);
  EXPECT_EQ(w->search()->forest.size(), 2u);
  b.click("computeButton");
  EXPECT_EQ(b.text("evaLabel"), "15");
  EXPECT_EQ(b.text("sLabel"), "11  ");
}

TEST(ParsimonyWindow, NewSelectionDropsTheEarlierTrees) {
  parsimonybench b;
  TparsimonyForm* w = b.openfxd();
  b.click("computeButton");
  b.setoption("treeSpin", "2");
  ASSERT_EQ(b.text("lengthLabel"), "11");
  b.sheet(sheetof(benchset(9)));
  b.run();
  EXPECT_EQ(w->data().M, 9);
  EXPECT_TRUE(w->search()->forest.empty());
  // The tree controls have nothing to show until the next run.
  b.setoption("treeSpin", "1");
  b.setoption("charCombo", "c3");
  EXPECT_EQ(b.text("lengthLabel"), "11");
  b.click("computeButton");
  EXPECT_EQ(b.text("sLabel"), "56  ");
  b.setoption("treeSpin", "1");
  b.setoption("charCombo", "c2");
  EXPECT_EQ(b.text("lengthLabel"), "56");
}

// While a search runs the controls that read or rewrite the stored trees wait for it; a new
// selection stops it and takes its place, and then the controls are back.
TEST(ParsimonyWindow, ControlsWaitForTheRun) {
  parsimonybench b;
  // Twelve taxa without an informative character: branch and bound cuts nothing off, minutes of
  // work.
  TparsimonyForm* w = b.open(matrix(12, std::vector<double>{0, 1}));
  ASSERT_TRUE(w);
  b.setoption("branchboundRadio", "true");
  std::vector<QWidget*> held{w->bottomPanel->closeButton,
                             w->computeButton,
                             w->treeSpin,
                             w->phyloCheck,
                             w->branchCheck,
                             w->charCombo,
                             w->strictRadio,
                             w->majorityRadio,
                             w->savenexusButton,
                             w->addcollectionButton};
  b.workbench::click("computeButton");
  EXPECT_TRUE(w->computing);
  for (QWidget* c : held)
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  b.sheet(sheetof(fxd));
  EXPECT_TRUE(b.run("A1:F5"));
  EXPECT_FALSE(w->computing);
  EXPECT_EQ(w->data().M, 5);
  for (QWidget* c : held)
    EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_EQ(b.text("nmptLabel"), "0");
  b.click("computeButton");
  EXPECT_EQ(b.text("nmptLabel"), "2");
  EXPECT_TRUE(w->isVisible());
}

// Each search run to its end in the background gives the trees, lengths and bootstrap counts of the
// same search of the engine in the foreground from the same seed.
TEST(ParsimonyWindow, SearchesToTheEndAsInTheForeground) {
  parsimonybench b;
  TparsimonyForm* w = b.open(benchset(10));
  ASSERT_TRUE(w);
  // The boxes of the heuristics, kept when another search disables them.
  b.setoption("sprRadio", "true");
  b.setoption("reorderNumber", "2");
  b.setoption("seedNumber", "17");
  struct searchcase {
    const char* radio;
    int boot;
  };
  for (const searchcase& c : {searchcase{"exhaustiveRadio", 0}, searchcase{"branchboundRadio", 5},
                              searchcase{"sprRadio", 3}, searchcase{"nniRadio", 0}}) {
    SCOPED_TRACE(c.radio);
    b.setoption(c.radio, "true");
    b.setoption("bootNumber", QString::number(c.boot));
    b.click("computeButton");
    ASSERT_TRUE(w->search());

    Tparsimonydata d = prepared(benchset(10));
    Tparsimony p(d);
    secondrandomseed(17);
    p.resetorder();
    const bool exhaustive = std::string(c.radio) == "exhaustiveRadio";
    auto search = [&] {
      if (std::string(c.radio) == "branchboundRadio")
        p.exhaustive(true);
      else if (!exhaustive)
        p.heuristic(std::string(c.radio) == "nniRadio" ? 1 : 2, 2);
    };
    Tbootgroups boot;
    if (c.boot > 0) bootstrap(d, p, c.boot, boot, search, {});
    p.shortest = 2147483647;
    p.clearforest();
    p.numshortest = 0;
    if (exhaustive)
      p.exhaustive(false);
    else
      search();
    EXPECT_EQ(forestgroups(*w->search()), forestgroups(p));
    EXPECT_EQ(w->search()->shortest, p.shortest);
    EXPECT_EQ(b.text("evaLabel"), QString::number(p.numtrees));
    EXPECT_EQ(w->search()->lengthcounts, p.lengthcounts);
    ASSERT_EQ(w->allbootlist.entries().size(), boot.entries().size());
    for (std::size_t k = 0; k < boot.entries().size(); ++k) {
      EXPECT_EQ(w->allbootlist.entries()[k].taxa, boot.entries()[k].taxa) << k;
      EXPECT_EQ(w->allbootlist.entries()[k].count, boot.entries()[k].count) << k;
    }
    EXPECT_EQ(b.text("nmptLabel"), QString::number(p.forest.size()));
  }
  EXPECT_TRUE(b.messages().texts().empty());
}

// ---- drawings, NEXUS file and the tree collection ----

namespace {

std::vector<const grobject*> objectsof(Tgraphbox* box, otype kind, Talphacolor color = 0) {
  std::vector<const grobject*> out;
  for (const auto& o : box->graph()->grobjects)
    if (o->otyp == kind && (color == 0 || o->Color == color)) out.push_back(o.get());
  return out;
}
std::multiset<QString> textsof(const std::vector<const grobject*>& objects) {
  std::multiset<QString> s;
  for (const grobject* o : objects)
    s.insert(o->text);
  return s;
}
std::vector<nodeP> nodesof(const treeT& t) {
  std::vector<nodeP> nodes, stack{t.root};
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    nodes.push_back(n);
    if (n->left) {
      stack.push_back(n->left);
      stack.push_back(n->right);
    }
  }
  return nodes;
}
double lengthsum(const treeT& t) {
  double sum = 0;
  for (nodeP n : nodesof(t))
    sum += n->branchlength;
  return sum;
}
constexpr Talphacolor blue = 0xFF0000FF, black = 0xFF000000, red = 0xFFFF0000;

QByteArray savenexus(parsimonybench& b, const QString& path) {
  QFile::remove(path);
  b.messages().queue(savefile{path, QString()});
  b.click("savenexusButton");
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace

TEST(ParsimonyWindow, BootstrapPercentagesRepeatWithTheSeed) {
  parsimonybench b;
  TparsimonyForm* w = b.openfxd();
  b.setoption("branchboundRadio", "true");
  b.setoption("bootNumber", "100");
  auto percentages = [&] {
    std::vector<std::tuple<double, double, QString>> p;
    for (const grobject* o : objectsof(w->PaintBox1, otype::Txt, black))
      p.emplace_back(o->x1r, o->y1r, o->text);
    return p;
  };
  b.click("computeButton");
  EXPECT_EQ(b.text("bootLabel"), "100  ");
  EXPECT_EQ(b.text("sLabel"), "11  ");
  const auto first = percentages();
  // Every inner node but the stored root: the former root and the two below it.
  ASSERT_EQ(first.size(), 3u);
  nodeP former = w->search()->forest.front()->root->right;
  int atformer = 0;
  for (const auto& [x, y, text] : first) {
    const int v = text.toInt();
    EXPECT_TRUE(v >= 0 && v <= 100) << text.toStdString();
    if (x == former->x + 0.1 && y == former->y) {
      ++atformer;
      EXPECT_EQ(text, "100");
    }
  }
  EXPECT_EQ(atformer, 1);
  // {T3,T4,T5} is in both shortest trees of the data and in most replicates.
  EXPECT_GT(bootval(w->allbootlist, setof({3, 4, 5}), 100), 50);
  b.click("computeButton");
  EXPECT_EQ(percentages(), first);
  b.setoption("bootNumber", "0");
  b.click("computeButton");
  EXPECT_TRUE(percentages().empty());
  EXPECT_TRUE(w->allbootlist.empty());
}

TEST(ParsimonyWindow, TreesTabDrawsTheChosenTree) {
  matrix m = fxd;
  for (auto& row : m)
    row.push_back(3);  // c7, constant
  parsimonybench b;
  TparsimonyForm* w = b.open(m);
  b.click("computeButton");
  // R: phangorn::CI and RI of either shortest tree, 0.72727 and 0.5.
  EXPECT_EQ(b.text("lengthLabel"), "11");
  EXPECT_EQ(b.text("ensembleCILabel"), "0.7273");
  EXPECT_EQ(b.text("ensembleRILabel"), "0.5");
  const treeT& tree = *w->search()->forest.front();
  EXPECT_EQ(lengthsum(tree), 11);
  EXPECT_EQ(tree.root->left->branchlength, 0);
  EXPECT_EQ(textsof(objectsof(w->PaintBox1, otype::Toplabel)),
            (std::multiset<QString>{"T1", "T2", "T3", "T4", "T5"}));
  EXPECT_EQ(objectsof(w->PaintBox1, otype::Line).size(), 8u);  // two per inner node
  EXPECT_TRUE(objectsof(w->PaintBox1, otype::Txt).empty());

  // Branch lengths: one text per node but the root, whose numbers add up to the length.
  b.setoption("branchCheck", "true");
  const auto lengths = objectsof(w->PaintBox1, otype::Txt, blue);
  EXPECT_EQ(lengths.size(), 8u);
  double sum = 0;
  for (const grobject* o : lengths)
    sum += o->text.toDouble();
  EXPECT_EQ(sum, 11);

  // The phylogram: names at the height of their path from the root; leaves of length 0 unlabelled.
  b.setoption("phyloCheck", "true");
  const auto names = objectsof(w->PaintBox1, otype::TxtRot);
  ASSERT_EQ(names.size(), 5u);
  for (nodeP n : nodesof(tree)) {
    if (n->left) continue;
    double height = 0;
    for (nodeP a = n; a->parent; a = a->parent)
      height += a->branchlength;
    int found = 0;
    for (const grobject* o : names)
      if (o->text == "T" + QString::number(n->taxon)) {
        ++found;
        EXPECT_DOUBLE_EQ(o->y1, height) << n->taxon;
      }
    EXPECT_EQ(found, 1);
  }
  int labelled = 0;
  for (nodeP n : nodesof(tree))
    if (n != tree.root && (n->left || n->branchlength > 0)) ++labelled;
  EXPECT_EQ(objectsof(w->PaintBox1, otype::Txt, blue).size(), static_cast<std::size_t>(labelled));
  b.setoption("branchCheck", "false");
  for (const auto& o : w->PaintBox1->graph()->grobjects)
    EXPECT_TRUE(o->otyp == otype::Line || o->otyp == otype::TxtRot);
  b.setoption("phyloCheck", "false");

  // A constant character labels only the leaves; column 1 (0 0 1 1 1) also the {T3,T4,T5} node,
  // where it changes from 0 to 1, in either shortest tree.
  b.setoption("charCombo", "c7");
  EXPECT_EQ(textsof(objectsof(w->PaintBox1, otype::Txt, red)),
            (std::multiset<QString>{"3", "3", "3", "3", "3"}));
  EXPECT_EQ(b.text("ciLabel"), "1");
  EXPECT_EQ(b.text("riLabel"), "1");
  b.setoption("charCombo", "c1");
  EXPECT_EQ(textsof(objectsof(w->PaintBox1, otype::Txt, red)),
            (std::multiset<QString>{"0", "0", "1", "1", "1", "1"}));
  b.setoption("treeSpin", "2");
  EXPECT_EQ(objectsof(w->PaintBox1, otype::Txt, red).size(), 6u);
  EXPECT_EQ(lengthsum(*w->search()->forest[1]), 11);
}

TEST(ParsimonyWindow, ConsensusAndLengthsTabs) {
  parsimonybench b;
  TparsimonyForm* w = b.openfxd();
  b.click("computeButton");
  // Strict: the root over T1 and the former root, over T2 and {T3,T4,T5} with its three leaves.
  EXPECT_EQ(objectsof(w->PaintBox2, otype::Line).size(), 7u);
  EXPECT_EQ(objectsof(w->PaintBox2, otype::Toplabel).size(), 5u);
  b.setoption("majorityRadio", "true");
  EXPECT_EQ(objectsof(w->PaintBox2, otype::Line).size(), 7u);

  // R: table(sapply(allTrees(5), parsimony, data)) 2 6 4 3 at 11..14.
  const auto bars = objectsof(w->PaintBox3, otype::Rec, blue);
  ASSERT_EQ(bars.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ((bars[i]->x1 + bars[i]->x2) / 2, 11.0 + static_cast<double>(i));
    EXPECT_DOUBLE_EQ(bars[i]->x2 - bars[i]->x1, 0.5);
    EXPECT_EQ(std::max(bars[i]->y1, bars[i]->y2), (std::vector<double>{2, 6, 4, 3})[i]);
  }
  EXPECT_EQ(w->PaintBox3->graph()->xlabeltext, "Tree length");
  EXPECT_EQ(w->PaintBox3->graph()->ylabeltext, "Number of trees");
  b.setoption("branchboundRadio", "true");
  b.click("computeButton");
  EXPECT_EQ(objectsof(w->PaintBox3, otype::Rec, blue).size(), 4u);

  // One stored tree: the consensus is drawn line for line as the cladogram.
  parsimonybench one;
  TparsimonyForm* v = one.open(benchset(9));
  one.click("computeButton");
  ASSERT_EQ(v->search()->forest.size(), 1u);
  auto lines = [](Tgraphbox* box) {
    std::set<std::tuple<double, double, double, double>> s;
    for (const grobject* o : objectsof(box, otype::Line))
      s.insert({o->x1, o->y1, o->x2, o->y2});
    return s;
  };
  EXPECT_EQ(lines(v->PaintBox2).size(), 16u);
  EXPECT_EQ(lines(v->PaintBox2), lines(v->PaintBox1));
}

TEST(ParsimonyWindow, LengthsOfAllZeroDrawNoBar) {
  parsimonybench b;
  TparsimonyForm* w = b.open(matrix(5, std::vector<double>{1, 1}));
  b.click("computeButton");
  EXPECT_EQ(b.text("sLabel"), "0  ");
  EXPECT_TRUE(objectsof(w->PaintBox3, otype::Rec).empty());
  EXPECT_TRUE(w->PaintBox3->graph()->axes);
}

TEST(ParsimonyWindow, NexusFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("trees.nex");
  parsimonybench b;
  TparsimonyForm* w = b.openfxd();
  const QByteArray data =
      "#NEXUS\r\nbegin data;\r\n  dimensions ntax=5 nchar=6;\r\n  format missing=?;\r\n  matrix\r\n"
      "T1\t000000\r\nT2\t001101\r\nT3\t110110\r\nT4\t111012\r\nT5\t101122\r\n;\r\n";
  EXPECT_EQ(savenexus(b, path), data + "end;\r\n");

  b.click("computeButton");
  const QList<QByteArray> lines = savenexus(b, path).split('\n');
  ASSERT_EQ(lines.size(), 24);
  EXPECT_EQ(lines.mid(0, 11).join('\n') + '\n', data);
  const QList<QByteArray> trees{"endblock;\r", "begin trees;\r", "  translate\r",
                                "    1 T1,\r", "    2 T2,\r",    "    3 T3,\r",
                                "    4 T4,\r", "    5 T5\r",     "    ;\r"};
  EXPECT_EQ(lines.mid(11, 9), trees);
  EXPECT_TRUE(lines[20].startsWith("  tree LUMO_1 = [&U] ("));
  EXPECT_TRUE(lines[21].startsWith("  tree LUMO_2 = [&U] ("));
  EXPECT_EQ(lines.mid(22), (QList<QByteArray>{"end;\r", ""}));
  auto lengths = [](QByteArray newick) {
    newick = newick.mid(newick.indexOf('('));
    EXPECT_TRUE(newick.startsWith("(1:0,")) << newick.toStdString();
    EXPECT_TRUE(newick.endsWith("):0;\r")) << newick.toStdString();
    double sum = 0;
    for (const QByteArray& part : newick.split(':').mid(1)) {
      qsizetype end = 0;
      while (end < part.size() && (std::isdigit(static_cast<unsigned char>(part[end])) || part[end] == '.'))
        ++end;
      sum += part.left(end).toDouble();
    }
    return sum;
  };
  EXPECT_EQ(lengths(lines[20]), 11);
  EXPECT_EQ(lengths(lines[21]), 0);  // never drawn
  {
    // File > Open brings back the cells and the trees.
    const std::set<groups> stored = forestgroups(*w->search());
    parsimonybench reader;
    static_cast<workbench&>(reader).open(path);
    const Tgridmodel& grid = reader.mainform().grid();
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 6; ++j)
        EXPECT_EQ(grid.cell(4 + j, 3 + i).toDouble(), fxd[i][j]) << i << j;
    ASSERT_NE(reader.mainform().mainForest, nullptr);
    std::set<groups> read;
    for (treeP t : *reader.mainform().mainForest)
      read.insert(groupsof(*t));
    EXPECT_EQ(read, stored);
  }

  // A refused run leaves no tree list; a run that stores nothing still writes the translate table.
  b.setoption("bootNumber", "1");
  b.click("computeButton");
  EXPECT_EQ(savenexus(b, path), data + "end;\r\n");
}

TEST(ParsimonyWindow, NexusFileRowsAndAnEmptyTreeList) {
  QTemporaryDir dir;
  const QString path = dir.filePath("trees.nex");
  parsimonybench wide;
  // c1 0 1 0 1 and c2 1 0 0 1 need 3 steps on every tree, more than "Longest tree kept:" 1.
  matrix m(4, std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, missing});
  m[1][0] = m[3][0] = 1;
  m[1][11] = 5;
  m[1][1] = m[2][1] = 0;
  wide.open(m);
  wide.setoption("bremerNumber", "1");
  wide.click("computeButton");
  const QList<QByteArray> rows = savenexus(wide, path).split('\n');
  EXPECT_EQ(rows[5], "T1\t012345678910?\r");
  EXPECT_EQ(rows.mid(rows.size() - 3), (QList<QByteArray>{"    ;\r", "end;\r", ""}));
  EXPECT_TRUE(rows.contains("    4 T4\r"));

  // Cancelled, nothing; a file that cannot be made (under a regular file, which stops root too), its
  // message and no file.
  QFile::remove(path);
  wide.messages().queue(cancel{});
  wide.click("savenexusButton");
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(wide.messages().texts(), std::vector<QString>{});
  const QString blocked = path + "/x.nex";
  QFile blocker(path);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_TRUE(savenexus(wide, blocked).isEmpty());
  EXPECT_FALSE(QFile::exists(blocked));
  const std::vector<QString> shown = wide.messages().texts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].toStdString(),
            "Error: Could not save \"" + blocked.toStdString() + "\": Not a directory");
}

// Names with blanks or NEXUS punctuation go quoted into the matrix and the translate table, so that
// the file reads back with them (once they split the row or broke the table).
TEST(ParsimonyWindow, NexusFileQuotesNames) {
  QTemporaryDir dir;
  const QString path = dir.filePath("names.nex");
  parsimonybench b;
  b.sheet(
      "\t-\t-\t-\t-\n\tc1\tc2\tc3\tc4\n"
      "Homo sapiens (x)\t0\t0\t0\t0\nPan, troglodytes\t0\t0\t1\t1\n"
      "Gorilla:g;g\t1\t1\t0\t1\nPongo\t1\t1\t1\t0\nHylobates\t1\t0\t1\t1");
  ASSERT_TRUE(b.run());
  b.click("computeButton");
  const QByteArray saved = savenexus(b, path);
  EXPECT_TRUE(saved.contains("\r\n'Homo sapiens (x)'\t0000\r\n")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("    1 'Homo sapiens (x)',\r\n")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("    3 'Gorilla:g;g',\r\n")) << saved.toStdString();
  parsimonybench reader;
  static_cast<workbench&>(reader).open(path);
  EXPECT_EQ(reader.messages().texts(), std::vector<QString>{});
  const Tgridmodel& grid = reader.mainform().grid();
  EXPECT_EQ(grid.cell(3, 3), "Homo sapiens (x)");
  EXPECT_EQ(grid.cell(3, 4), "Pan, troglodytes");
  EXPECT_EQ(grid.cell(3, 5), "Gorilla:g;g");
  EXPECT_EQ(grid.cell(7, 4), "1");
  ASSERT_NE(reader.mainform().mainForest, nullptr);
  EXPECT_FALSE(reader.mainform().mainForest->empty());
}

TEST(ParsimonyWindow, AddToCollectionAppendsACopy) {
  parsimonybench b;
  TparsimonyForm* w = b.openfxd();
  b.click("computeButton");
  b.setoption("treeSpin", "2");
  Ttreelist*& forest = b.mainform().mainForest;
  const std::size_t before = forest ? forest->size() : 0;
  const treeT& shown = *w->search()->forest[1];
  const groups shape = groupsof(shown);
  b.click("addcollectionButton");
  b.click("addcollectionButton");
  ASSERT_NE(forest, nullptr);
  ASSERT_EQ(forest->size(), before + 2);
  for (std::size_t k = before; k < forest->size(); ++k) {
    const treeT& t = *(*forest)[k];
    EXPECT_NE(&t, &shown);
    EXPECT_EQ(t.length, 11);
    EXPECT_EQ(lengthsum(t), 11);
    EXPECT_EQ(groupsof(t), shape);
    for (nodeP n : nodesof(t)) {
      if (!n->left) {
        EXPECT_EQ(n->leafname, "T" + std::to_string(n->taxon));
      }
    }
  }
  EXPECT_EQ(groupsof(shown), shape);
  EXPECT_EQ(shown.length, 11);
  EXPECT_EQ(lengthsum(shown), 11);
  EXPECT_EQ(w->search()->forest.size(), 2u);
}

// R's ape reads the data matrix and the trees of the parsimony file with every name and state. The
// R output of read.nexus.data and read.nexus on this file, run once here (R 4.2.2, ape 5.7-1),
// pasted as the expected text.
TEST(ParsimonyWindow, NexusFileReadByApe) {
  QTemporaryDir dir;
  const QString path = dir.filePath("trees.nex");
  parsimonybench b;
  b.sheet(
      QString::fromUtf8("\t-\t-\t-\t-\n\tc1\tc2\tc3\tc4\nHomo sapiens\t0\t0\t0\t0\n\xC5\x81\xC3\xB3"
                        "d\xC5\xBA\t0\t1\t1\t0\n"
                        "\xE6\x9D\xB1\xE4\xBA\xAC\t1\t1\t0\t1\nPan_t\t1\t1\t1\t1"));
  ASSERT_TRUE(b.run("all"));
  b.click("computeButton");
  savenexus(b, path);
  const auto out = test::runrscript(
      "f <- commandArgs(TRUE)[1]; d <- read.nexus.data(f);"
      "for (n in names(d)) cat(n, paste(d[[n]], collapse=''), '\\n');"
      "t <- read.nexus(f); if (inherits(t, 'multiPhylo')) t <- t[[1]];"
      "cat(sort(t$tip.label), sep='|'); cat('\\n'); cat(Ntip(t), Nnode(t), '\\n')",
      path);
  if (!out) GTEST_SKIP() << "no Rscript with ape";
  // ape's matrix reader writes the blank of a name as an underscore, as the file does.
  EXPECT_EQ(out->toStdString(),
            "Homo_sapiens 0000 \n\xC5\x81\xC3\xB3"
            "d\xC5\xBA 0110 \n\xE6\x9D\xB1\xE4\xBA\xAC 1101 \n"
            "Pan_t 1111 \nHomo sapiens|\xC5\x81\xC3\xB3"
            "d\xC5\xBA|Pan_t|\xE6\x9D\xB1\xE4\xBA\xAC\n4 3 \n");
}

}  // namespace test_parsimony
