#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analyses/clustering/neighjoinUnit.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "support/commandbench.h"
#include "support/nexustreetext.h"
#include "support/rscript.h"
#include "support/taskbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;
using lumo::nj::nodetypeP;
using lumo::nj::postorder;

namespace test_neighjoin {

const QString njcommand = "Multivariate/Clustering/Neighbour  joining";

QString fixture(const char* name) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(f.readAll()).trimmed();
}
QString fxc() { return fixture("nj_fxc.txt"); }
QString fxa() { return fixture("cluster_fxa.txt"); }

// One numeric column of n rows with the values value(i), i from 1.
QString column(int n, const std::function<double(int)>& value) {
  QString s = "\t-\n\tx";
  for (int i = 1; i <= n; ++i)
    s += "\nr" + QString::number(i) + "\t" + QString::number(value(i), 'g', 17);
  return s;
}

struct njbench : taskbench<TneighjoinForm> {
  njbench() : taskbench(njcommand) {}
  TneighjoinForm* open(const QString& text, const QString& range = "all") {
    sheet(text);
    return run(range);
  }
  void compute() { EXPECT_TRUE(click("recomputeButton")); }
  std::vector<QString> texts() { return messages().texts(); }
  // The file "Save Nexus" writes, or "(none)".
  QByteArray saved() {
    QTemporaryDir dir;
    const QString path = dir.filePath("tree.nex");
    messages().queue(savefile{path, QString()});
    EXPECT_TRUE(click("saveButton"));
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
  }
  // The tree of the file, its leaves named.
  QByteArray treeline() { return test::nexustreenamed(saved()); }
};

// The path length between every two leaves, by row numbers.
std::map<std::pair<int, int>, double> pathlengths(nodetypeP root) {
  std::map<nodetypeP, double> depth;
  std::vector<nodetypeP> order = postorder(root);
  std::reverse(order.begin(), order.end());  // parents before children
  std::vector<nodetypeP> leaves;
  for (nodetypeP n : order) {
    depth[n] = !n->parent             ? 0.0
               : n->parent->left == n ? depth[n->parent] + n->parent->lbranchlength
                                      : depth[n->parent] + n->parent->rbranchlength;
    if (!n->left) leaves.push_back(n);
  }
  std::map<std::pair<int, int>, double> out;
  for (nodetypeP a : leaves)
    for (nodetypeP b : leaves) {
      if (a->index >= b->index) continue;
      std::vector<nodetypeP> above;
      for (nodetypeP p = a; p; p = p->parent)
        above.push_back(p);
      nodetypeP c = b;
      while (std::find(above.begin(), above.end(), c) == above.end())
        c = c->parent;
      out[{a->index, b->index}] = depth[a] + depth[b] - 2 * depth[c];
    }
  return out;
}

const double fxcdistances[5][5] = {
    {0, 5, 9, 9, 8}, {5, 0, 10, 10, 9}, {9, 10, 0, 8, 7}, {9, 10, 8, 0, 3}, {8, 9, 7, 3, 0}};

std::vector<const grobject*> objects(const TneighjoinForm* w, otype kind) {
  std::vector<const grobject*> out;
  for (const auto& o : w->grc->grobjects)
    if (o->otyp == kind) out.push_back(o.get());
  return out;
}

TEST(neighjoin, window) {
  njbench bench;
  TneighjoinForm* w = bench.open(fxc());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Neighbour joining clustering");
  EXPECT_EQ(w->corrCombo->count(), 25);
  EXPECT_EQ(w->corrCombo->currentText(), "Euclidean");
  const QStringList roots = {"Final branch", "A", "B", "C", "D", "E"};
  ASSERT_EQ(w->rootCombo->count(), roots.size());
  for (int i = 0; i < roots.size(); ++i)
    EXPECT_EQ(w->rootCombo->itemText(i), roots[i]);
  EXPECT_EQ(w->bootEdit->text(), "0");
  EXPECT_TRUE(bench.texts().empty());
}

TEST(neighjoin, fxctrees) {
  njbench bench;
  TneighjoinForm* w = bench.open(fxc());
  ASSERT_NE(w, nullptr);
  bench.setoption("corrCombo", "User-supplied distance");
  bench.compute();
  // The tree of FX-C joined by hand: the edges A 2, B 3, C 4, D 2, E 1, the inner edge 3 and the
  // edge 2 between the last two nodes split into 1 + 1 at the root.
  EXPECT_EQ(bench.treeline(), QByteArray("((E:1,D:2):1,((B:3,A:2):3,C:4):1):0;"));
  EXPECT_EQ(w->root->nodesabove, 5);
  const auto finalpaths = pathlengths(w->root);
  bench.setoption("rootCombo", "A");
  // Nothing changes until "Compute".
  EXPECT_EQ(bench.treeline(), QByteArray("((E:1,D:2):1,((B:3,A:2):3,C:4):1):0;"));
  bench.compute();
  EXPECT_EQ(bench.treeline(), QByteArray("(A:1,(B:3,(C:4,(E:1,D:2):2):3):1):0;"));
  EXPECT_EQ(w->root->nodesabove, 5);
  EXPECT_EQ(w->root->right->nodesabove, 4);
  // FX-C is additive: the path lengths of both trees are FX-C itself.
  for (const auto& paths : {finalpaths, pathlengths(w->root)}) {
    ASSERT_EQ(paths.size(), 10u);
    for (const auto& [pair, length] : paths)
      EXPECT_DOUBLE_EQ(length, fxcdistances[pair.first - 1][pair.second - 1]) << pair.first << pair.second;
  }
  // E's branch of 1 split at the new root; the final branch (1 + 1) taken whole.
  bench.setoption("rootCombo", "E");
  bench.compute();
  EXPECT_EQ(bench.treeline(), QByteArray("(E:0.5,(D:2,((B:3,A:2):3,C:4):2):0.5):0;"));
  EXPECT_TRUE(bench.texts().empty());
}

TEST(neighjoin, smalltreesandlengthtext) {
  {
    njbench bench;
    ASSERT_NE(bench.open("\t-\t-\n\tA\tB\nA\t0\t2469.1356\nB\t2469.1356\t0"), nullptr);
    bench.setoption("corrCombo", "User-supplied distance");
    bench.compute();
    EXPECT_EQ(bench.treeline(), QByteArray("(A:1235,B:1235):0;"));
  }
  {
    njbench bench;
    ASSERT_NE(bench.open("\t-\t-\n\tA\tB\nrow one\t0\t1\nB\t1\t0"), nullptr);
    bench.setoption("corrCombo", "User-supplied distance");
    bench.compute();
    const char separator = decimalseparator();
    setdecimalseparator(',');
    const QByteArray comma = bench.treeline();
    setdecimalseparator(separator);
    // A name with a blank goes quoted, so that a NEXUS reader takes it as one name.
    EXPECT_EQ(comma, QByteArray("('row one':0.5,B:0.5):0;"));
  }
  {
    // All three Q equal: the first pair of the scan (2, 1) joins, its left length 0.
    njbench bench;
    TneighjoinForm* w = bench.open(fxa());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(bench.treeline(), QByteArray("(C:1,(B:0,A:1):1):0;"));
    // C hangs from the root: the new root splits the whole final branch in two halves again.
    bench.setoption("rootCombo", "C");
    bench.compute();
    EXPECT_EQ(bench.treeline(), QByteArray("(C:1,(B:0,A:1):1):0;"));
    bench.setoption("rootCombo", "B");
    bench.compute();
    EXPECT_EQ(bench.treeline(), QByteArray("(B:0,(A:1,C:2):0):0;"));
  }
}

TEST(neighjoin, branchlengthclamping) {
  // With three rows every Q is the same, so rows 2 and 1 join, left length (d12 + d23 - d13)/2.
  const struct {
    const char* name;
    const char* sheet;
    double left, right, half;
  } cases[] = {
      // (1 + 1 - 5)/2 < 0 goes onto the right one, which keeps d12 = 1; d(new, C) = 2.5.
      {"negative left", "\t-\t-\t-\n\tA\tB\tC\nA\t0\t1\t5\nB\t1\t0\t1\nC\t5\t1\t0", 0, 1, 1.25},
      // d12 = -2: both lengths below 0 become 0; d(new, C) = (1 + 1 + 2)/2.
      {"negative distance", "\t-\t-\t-\n\tA\tB\tC\nA\t0\t-2\t1\nB\t-2\t0\t1\nC\t1\t1\t0", 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    njbench bench;
    TneighjoinForm* w = bench.open(c.sheet);
    ASSERT_NE(w, nullptr);
    bench.setoption("corrCombo", "User-supplied distance");
    bench.compute();
    ASSERT_EQ(w->root->left->name, "C");
    const nodetypeP joined = w->root->right;
    EXPECT_EQ(joined->left->name, "B");
    EXPECT_EQ(joined->lbranchlength, c.left);
    EXPECT_EQ(joined->rbranchlength, c.right);
    EXPECT_EQ(w->root->lbranchlength, c.half);
    EXPECT_EQ(w->root->rbranchlength, c.half);
  }
}

TEST(neighjoin, bootstraprefusals) {
  const struct {
    const char* index;
    const char* message;
  } cases[] = {
      {"User-supplied distance", "Cannot bootstrap a user-defined distance matrix"},
      {"User-supplied similarity", "Cannot bootstrap a user-defined distance matrix"},
      {"Mixed", "Cannot bootstrap in mixed-distance mode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    njbench bench;
    TneighjoinForm* w = bench.open(fxc());
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->root, nullptr);
    const nodetypeP before = w->root;
    std::vector<std::string> names, again;
    const std::string text = neighjointreetext(w->root, names);
    const auto drawn = w->grc->grobjects.size();
    bench.setoption("corrCombo", c.index);
    bench.setoption("bootEdit", "10");
    bench.compute();
    EXPECT_EQ(bench.texts(), std::vector<QString>{QString("Error: ") + c.message});
    EXPECT_EQ(w->bootEdit->text(), "0");
    EXPECT_EQ(w->bootn, 0);
    EXPECT_EQ(w->root, before);
    EXPECT_EQ(neighjointreetext(w->root, again), text);
    EXPECT_EQ(w->grc->grobjects.size(), drawn);
  }
  // The row limit comes first, whatever the index; the refusal computes nothing at all.
  njbench bench;
  TneighjoinForm* w = bench.open(fxc());
  ASSERT_NE(w, nullptr);
  bench.setoption("corrCombo", "Mixed");
  bench.setoption("bootEdit", "10");
  bench.sheet(column(4096, [](int i) { return i % 7; }));
  EXPECT_EQ(bench.run(), w);
  EXPECT_EQ(bench.texts(),
            (std::vector<QString>{
                "Warning: Showing compressed plot (N>800), export as SVG or PDF for full resolution",
                "Error: Maximum 4095 rows in bootstrap mode"}));
  EXPECT_EQ(w->bootEdit->text(), "0");
  EXPECT_EQ(w->M, 4096);
  EXPECT_EQ(w->root, nullptr);
}

TEST(neighjoin, bootstrapsupports) {
  // One column: every replicate is the data itself, so each clade is in all of them.
  njbench bench;
  TneighjoinForm* w = bench.open(fxa());
  ASSERT_NE(w, nullptr);
  bench.setoption("bootEdit", "20");
  bench.compute();
  std::vector<std::pair<double, double>> at;
  for (const grobject* o : objects(w, otype::Txt))
    if (o->text == "100") at.push_back({o->x1r, o->y1r});
  std::sort(at.begin(), at.end());
  // The pair (A at 1, B at 2, drawn right first) at depth 1; the root between it and C (3) at 0.
  EXPECT_EQ(at, (std::vector<std::pair<double, double>>{{1.5, 1}, {2.25, 0}}));
  for (nodetypeP n : postorder(w->root))
    EXPECT_EQ(n->numrep, n->left ? 20 : 0);
  EXPECT_EQ(bench.treeline(), QByteArray("(C:1,(B:0,A:1):1):0;"));

  // Rooted clades: FX-C's columns are resampled; the root holds all taxa in every replicate.
  njbench five;
  TneighjoinForm* f = five.open(fxc());
  ASSERT_NE(f, nullptr);
  five.setoption("bootEdit", "30");
  five.compute();
  EXPECT_EQ(f->root->numrep, 30);
  for (nodetypeP n : postorder(f->root))
    if (n->left) {
      EXPECT_GE(n->numrep, 0);
      EXPECT_LE(n->numrep, 30);
    }
}

TEST(neighjoin, drawing) {
  njbench bench;
  TneighjoinForm* w = bench.open(fxc());
  ASSERT_NE(w, nullptr);
  bench.setoption("corrCombo", "User-supplied distance");
  bench.compute();
  // ((E:1,D:2):1,((B:3,A:2):3,C:4):1): the right side has more leaves and goes first, then within
  // it the pair (B, A) before C; the pair (E, D) ties, so D (right) before E.
  const std::map<QString, std::pair<double, double>> leaves = {
      {"A", {1, 6}}, {"B", {2, 7}}, {"C", {3, 5}}, {"D", {4, 3}}, {"E", {5, 2}}};
  const auto names = objects(w, otype::TxtRot);
  ASSERT_EQ(names.size(), 5u);
  for (const grobject* o : names) {
    SCOPED_TRACE(o->text.toStdString());
    EXPECT_EQ(std::make_pair(o->x1, o->y1), leaves.at(o->text));
    EXPECT_EQ(o->tag, 1);
  }
  // The root's crossbar at depth 0.
  double lowest = 1e9;
  for (const grobject* o : objects(w, otype::Line)) {
    lowest = std::min({lowest, o->y1, o->y2});
    EXPECT_EQ(o->Color, 0xFF0000FFu);
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(w->grc->vertfontrotation, 90);
  EXPECT_DOUBLE_EQ(w->grc->yscalestart, -0.2);

  bench.setoption("flipCheck", "true");
  const auto turned = objects(w, otype::Txt);
  ASSERT_EQ(turned.size(), 5u);
  // The first leaf drawn is at the top; the rotation of rotated text stays as the graph began.
  EXPECT_EQ(turned.front()->text, " A");
  EXPECT_EQ(turned.front()->y1r, 5);
  EXPECT_EQ(turned.front()->x1r, 6);
  EXPECT_EQ(w->grc->vertfontrotation, 90);
}

TEST(neighjoin, bitmapsizing) {
  const struct {
    int rows;
    double fontsize;
    double width;
  } cases[] = {{800, 11, -1}, {801, 11 - 1.0 / 320, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    njbench bench;
    TneighjoinForm* w = bench.open(column(c.rows, [](int i) { return (i * 37) % 101; }));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->bigdata, c.rows > 800);
    EXPECT_EQ(bench.texts(), c.rows > 800
                                 ? std::vector<QString>{"Warning: Showing compressed plot (N>800), export "
                                                        "as SVG or PDF for full resolution"}
                                 : std::vector<QString>{});
    EXPECT_EQ(w->grc->bitmap.width(), 8100);
    EXPECT_FLOAT_EQ(w->grc->fontsize, static_cast<float>(c.fontsize));
    EXPECT_EQ(objects(w, otype::Line).front()->width, c.width);
    bench.setoption("flipCheck", "true");
    EXPECT_EQ(w->grc->bitmap.height(), 8100);
  }
}

TEST(neighjoin, addtocollection) {
  njbench bench;
  TneighjoinForm* w = bench.open(fxc());
  ASSERT_NE(w, nullptr);
  bench.setoption("corrCombo", "User-supplied distance");
  bench.compute();
  TmainForm& m = bench.mainform();
  const std::size_t before = m.mainForest ? m.mainForest->size() : 0;
  EXPECT_TRUE(bench.click("addcollectionButton"));
  EXPECT_TRUE(bench.click("addcollectionButton"));
  ASSERT_NE(m.mainForest, nullptr);
  ASSERT_EQ(m.mainForest->size(), before + 2);
  EXPECT_TRUE(bench.texts().empty());
  for (std::size_t k = before; k < before + 2; ++k) {
    const treeT* tree = (*m.mainForest)[k];
    EXPECT_EQ(tree->length, 0);
    const nodeT* root = tree->root;
    EXPECT_EQ(root->leafname, "root");
    EXPECT_EQ(root->branchlength, 0);
    EXPECT_EQ(root->parent, nullptr);
    // Both copies are the window's tree node for node, each its own.
    std::vector<std::pair<const nodeT*, nodetypeP>> stack{{root, w->root}};
    int leaves = 0;
    while (!stack.empty()) {
      auto [c, n] = stack.back();
      stack.pop_back();
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->leafname, n->name);
      EXPECT_EQ(c->taxon, n->index);
      if (!n->left) {
        EXPECT_EQ(c->left, nullptr);
        EXPECT_EQ(QString::fromStdString(c->leafname), QString(QChar('A' + c->taxon - 1)));
        ++leaves;
        continue;
      }
      if (n != w->root) {
        EXPECT_EQ(c->leafname, "internal");
        EXPECT_EQ(c->taxon, 0);
      }
      ASSERT_NE(c->left, nullptr);
      EXPECT_EQ(c->left->parent, c);
      EXPECT_EQ(c->right->parent, c);
      EXPECT_EQ(c->left->branchlength, n->lbranchlength);
      EXPECT_EQ(c->right->branchlength, n->rbranchlength);
      stack.push_back({c->left, n->left});
      stack.push_back({c->right, n->right});
    }
    EXPECT_EQ(leaves, 5);
  }
  EXPECT_NE((*m.mainForest)[before]->root, (*m.mainForest)[before + 1]->root);
}

TEST(neighjoin, beforeanytree) {
  // A refused bootstrap on the first computation leaves no tree: the buttons do nothing.
  njbench bench;
  TneighjoinForm* w = bench.open(fxc());
  ASSERT_NE(w, nullptr);
  bench.setoption("corrCombo", "Mixed");
  bench.setoption("bootEdit", "5");
  w->execute();
  EXPECT_EQ(w->root, nullptr);
  bench.messages().clear();
  const std::size_t trees = bench.mainform().mainForest ? bench.mainform().mainForest->size() : 0;
  EXPECT_TRUE(bench.click("addcollectionButton"));
  EXPECT_EQ(bench.mainform().mainForest ? bench.mainform().mainForest->size() : 0, trees);
  EXPECT_EQ(bench.saved(), QByteArray("(none)"));
  // The dialog was never asked.
  EXPECT_EQ(bench.messages().answers.size(), 1u);
}

TEST(neighjoin, refusedselectionkeepsthewindow) {
  njbench bench;
  TneighjoinForm* w = bench.open(fxc());
  ASSERT_NE(w, nullptr);
  bench.setoption("corrCombo", "User-supplied distance");
  bench.compute();
  ASSERT_TRUE(bench.select("A1:E1"));
  EXPECT_EQ(bench.command(njcommand).status, workbench::outcome::ran);
  EXPECT_EQ(bench.texts(), std::vector<QString>{"Error: At least 2 rows required"});
  EXPECT_EQ(w->M, 5);
  EXPECT_EQ(w->rootCombo->count(), 6);
  bench.messages().clear();
  bench.compute();
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_EQ(bench.treeline(), QByteArray("((E:1,D:2):1,((B:3,A:2):3,C:4):1):0;"));
}

TEST(neighjoin, rowlimits) {
  njbench bench;
  TneighjoinForm* w = bench.open(column(8001, [](int i) { return i; }));
  EXPECT_EQ(bench.texts(), std::vector<QString>{"Error: Can not cluster more than 8000 rows"});
  EXPECT_TRUE(!w || !w->isVisible());
}

TEST(neighjoin, caterpillartree) {
  // A tree as deep as it has leaves: ((((r1, r2), r3), r4) ...), each branch 1.
  const int n = 100000;
  nodetypeP root = nj::newleaf(1, "r1");
  for (int i = 2; i <= n; ++i) {
    auto* join = new nj::nodetype;
    join->name = i == n ? "root" : "internal";
    join->left = root;
    join->right = nj::newleaf(i, "r" + std::to_string(i));
    join->lbranchlength = join->rbranchlength = 1;
    join->left->parent = join->right->parent = join;
    root = join;
  }
  nj::setnodesabove(root);
  EXPECT_EQ(root->nodesabove, n);
  std::vector<std::string> names;
  const std::string text = neighjointreetext(root, names);
  EXPECT_EQ(std::count(text.begin(), text.end(), '('), n - 1);
  EXPECT_TRUE(text.ends_with(",100000:1):0"));
  EXPECT_EQ(names.back(), "r100000");
  // Rerooted on the deepest leaf: r1 and r2 hang from the new root.
  nodetypeP deepest = root;
  while (deepest->left)
    deepest = deepest->left;
  nj::reroot(root, deepest);
  EXPECT_EQ(root->left->name, "r1");
  EXPECT_EQ(root->right->left->name, "r2");
  EXPECT_EQ(root->nodesabove, n);
  treeP copy = nj::copytree_nj(root);
  EXPECT_EQ(countleaves(copy->root), n);
  disposetree(copy);
  nj::freetree(root);
  EXPECT_EQ(root, nullptr);
}

// R's ape reads the tree file with every name, the topology and the branch lengths. The R output
// of read.nexus on this file, run once here (R 4.2.2, ape 5.7-1), pasted as the expected text.
TEST(neighjoin, treefilereadbyape) {
  njbench bench;
  ASSERT_NE(bench.open(QString::fromUtf8("\t-\t-\n\tx\ty\nHomo sapiens\t0\t0\n\xC5\x81\xC3\xB3"
                                         "d\xC5\xBA\t1\t0\n"
                                         "\xE6\x9D\xB1\xE4\xBA\xAC\t3\t1\nPongo abelii\t7\t2\nPan_t\t2\t5")),
            nullptr);
  const auto out = test::runrscriptonbytes(
      "t <- read.nexus(commandArgs(TRUE)[1]); cat(t$tip.label, sep='|'); cat('\\n');"
      "cat(t$edge.length, sep=' '); cat('\\n');"
      "d <- cophenetic(t); cat(d['Homo sapiens', 'Pongo abelii'], d['Pan_t', '\\u0141\\u00f3d\\u017a'], "
      "'\\n')",
      bench.saved());
  if (!out) GTEST_SKIP() << "no Rscript with ape";
  // R's own nj(dist(x)) on these rows puts them 6.773591 and 5.270834 apart; the file holds lengths
  // of 4 significant digits.
  EXPECT_EQ(out->toStdString(),
            "Pan_t|Pongo abelii|\xC5\x81\xC3\xB3"
            "d\xC5\xBA|Homo sapiens|\xE6\x9D\xB1\xE4\xBA\xAC\n"
            "0.4038 2.525 3.306 0.4038 1.799 0.1387 0.8613 0.4\n6.7739 5.2703 \n");
}

}  // namespace test_neighjoin
