#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "analyses/phylogenetic/parsimonyUnit.h"
#include "analyses/phylogenetic/parsimonycore.h"
#include "app/bottompanel.h"
#include "app/numberbox.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace {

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

}  // namespace

// ---- preparation ----

TEST(ParsimonyPrepare, RefusesSelectionsItCannotSearch) {
  EXPECT_EQ(refusal(matrix(3, std::vector<double>{0, 1})), "At least four rows (taxa) required");
  EXPECT_EQ(refusal(matrix(251, std::vector<double>{0, 1})), "Too many taxa (max 250)");
  for (double bad : {32.0, -1.0, 31.99 + 1}) {
    matrix m = fxd;
    m[2][3] = bad;
    EXPECT_EQ(refusal(m), "Character states must be in the range 0-31") << bad;
  }
}

TEST(ParsimonyPrepare, TruncatesStatesAndReducesToInformativeCharacters) {
  // Column 1 with 2.7 and -0.5 becomes 0 0 2 2 0 (informative); column 2 is constant; column 3 a
  // singleton 0 0 0 0 3 (taxon 5, three ordered steps); column 4 has missing values and two rare
  // states 0 1 1 ? 0 (informative); column 5 has two present values that differ (singleton).
  const matrix m{{0, 4, 0, 0, missing},
                 {-0.5, 4, 0, 1, 7},
                 {2.7, 4, 0, 1, 5},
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

  Tparsimony four(prepared({{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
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

struct parsimonybench : commandbench<TparsimonyForm> {
  parsimonybench() : commandbench<TparsimonyForm>(parsimonycommand) {}
  TparsimonyForm* open(const matrix& m, const QString& range = "all") {
    sheet(sheetof(m));
    return run(range);
  }
  // FX-D from its fixture file, rows T1..T5 and columns c1..c6.
  TparsimonyForm* openfxd() {
    QFile f(QStringLiteral(LUMO_TEST_DATA) + "/parsimony_fxd.txt");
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

TEST(ParsimonyWindow, ControlsWaitForTheRun) {
  parsimonybench b;
  TparsimonyForm* w = b.openfxd();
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
  bool checked = false;
  // The search lets the event loop run at its first evaluation.
  QTimer::singleShot(0, w, [&] {
    checked = true;
    EXPECT_TRUE(w->computing);
    for (QWidget* c : held)
      EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(w->close());
    b.select("A1:F4");
    b.command(parsimonycommand);
    EXPECT_EQ(w->data().M, 5);
  });
  b.click("computeButton");
  EXPECT_TRUE(checked);
  EXPECT_FALSE(w->computing);
  for (QWidget* c : held)
    EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_EQ(b.text("nmptLabel"), "2");
  EXPECT_TRUE(w->isVisible());
}
