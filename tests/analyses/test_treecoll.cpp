/*
 * Builds small trees by hand, puts them in the main form's collection and checks what the tree
 * collection window draws, writes into the nodes and deletes. The window works on the same tree
 * objects, so a test can keep node pointers and read the positions after drawing. Trees go in
 * before the window is opened, since it takes up later ones only when it executes again.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <string>
#include <vector>

#include "analyses/phylogenetic/treecollUnit.h"
#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/trees.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_treecoll {

const QString treecollcommand = "Multivariate/Phylogenetic/View tree collection";

nodeP leaf(const char* name, double length) {
  nodeP n = newtreenode(0, 0);
  n->leafname = name;
  n->branchlength = length;
  return n;
}

// Links both ways, children to the new node and back, so neither child may be null. The length
// belongs to the branch above the new node, which is why a root can leave it at 0.
nodeP join(nodeP l, nodeP r, double length = 0) {
  nodeP n = newtreenode(0, 0);
  n->left = l;
  n->right = r;
  l->parent = r->parent = n;
  n->branchlength = length;
  return n;
}

// The tree is allocated with new and handed on to the collection through add(); the tests do not
// free it.
treeP tree(nodeP root) {
  auto* t = new treeT;
  t->root = root;
  return t;
}

struct collbench : commandbench<TtreecollForm> {
  collbench() : commandbench(treecollcommand) {}
  void add(treeP t) {
    TmainForm& m = mainform();
    // The list may not exist yet, so the first tree creates it; count() likewise takes a missing
    // list as 0 trees.
    if (!m.mainForest) m.mainForest = new Ttreelist;
    m.mainForest->push_back(t);
  }
  std::size_t count() { return mainform().mainForest ? mainform().mainForest->size() : 0; }
  TtreecollForm* open() {
    EXPECT_EQ(command(treecollcommand).status, outcome::ran);
    processevents();
    // The cast gives null when the current window is of another type, so callers assert the result
    // before using it.
    return qobject_cast<TtreecollForm*>(commandwindow());
  }
};

// Keeps the order of the graph's own list, which the tests rely on when they index the result. The
// pointers are borrowed from the graph, so collect them again after anything that redraws.
std::vector<const grobject*> texts(const TtreecollForm* w, otype kind) {
  std::vector<const grobject*> out;
  for (const auto& o : w->PaintBox1->graph()->grobjects)
    if (o->otyp == kind) out.push_back(o.get());
  return out;
}

void expectdisabled(const TtreecollForm* w) {
  // The list type is spelled out because the widgets have different classes, from which the
  // compiler could not deduce a common element type.
  for (const QWidget* c : std::initializer_list<const QWidget*>{w->treeSpin, w->branchCheck, w->phyloCheck,
                                                                w->deleteoneButton, w->deleteallButton})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_EQ(w->numtreesLabel->text(), "0");
  EXPECT_TRUE(w->PaintBox1->graph()->grobjects.empty());
}

// The name of the first leaf of the tree on show.
std::string firstleaf(collbench& bench, const TtreecollForm* w) {
  // The spin box counts trees from 1 and the list from 0. The list must exist, and at() throws if
  // the number is out of range.
  const treeT* t = (*bench.mainform().mainForest).at(static_cast<std::size_t>(w->treeSpin->value() - 1));
  const nodeT* n = t->root;
  while (n->left)
    n = n->left;
  return n->leafname;
}

TEST(treecoll, emptycollection) {
  collbench bench;
  // The window shows the main form's collection, so the checks below mean something only if no
  // trees are there at the start.
  ASSERT_EQ(bench.count(), 0u);
  TtreecollForm* w = bench.open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Tree collection");
  EXPECT_EQ(w->TabControl1->count(), 2);
  EXPECT_EQ(w->TabControl1->tabText(0), "Trees");
  EXPECT_EQ(w->TabControl1->tabText(1), "Consensus");
  EXPECT_TRUE(bench.messages().texts().empty());
  expectdisabled(w);
}

TEST(treecoll, cladogramcoordinates) {
  collbench bench;
  nodeP a = leaf("A", 1), b = leaf("B", 2);
  nodeP root = join(a, b);
  bench.add(tree(root));
  TtreecollForm* w = bench.open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->numtreesLabel->text(), "1");
  EXPECT_TRUE(w->treeSpin->isEnabled());
  EXPECT_EQ(w->M, 2);
  // The positions are written into the collection's own nodes.
  EXPECT_EQ(std::make_pair(a->x, a->y), std::make_pair(1.0, 0.0));
  // Leaves stand side by side at x 1 and 2, both at y 0 although their branch lengths are 1 and 2:
  // the cladogram ignores lengths.
  EXPECT_EQ(std::make_pair(b->x, b->y), std::make_pair(2.0, 0.0));
  // The parent is centred over its children, (1 + 2) / 2 = 1.5, and lies on the other side of 0
  // from the phylogram's nodes.
  EXPECT_EQ(std::make_pair(root->x, root->y), std::make_pair(1.5, -0.5));
  grcontextP grc = w->PaintBox1->graph();
  EXPECT_EQ(grc->vertfontrotation, 45);
  EXPECT_EQ(grc->xscalestart, 0);
  EXPECT_EQ(grc->xscaleend, 3);
  const auto labels = texts(w, otype::Toplabel);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->text, "A");
  EXPECT_EQ(labels[1]->text, "B");
  EXPECT_EQ(labels[0]->tag, 10);
}

TEST(treecoll, branchlengthlabels) {
  collbench bench;
  nodeP a = leaf("A", 1), b = leaf("B", 0), c = leaf("C", 2);
  nodeP inner = join(a, b, 1.75);
  bench.add(tree(join(inner, c)));
  TtreecollForm* w = bench.open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(texts(w, otype::Txt).empty());
  bench.setoption("branchCheck", "true");
  // Sorted, so that the comparison does not depend on the order in which the branches are drawn.
  auto labeltexts = [&] {
    std::vector<std::string> out;
    for (const grobject* o : texts(w, otype::Txt)) {
      EXPECT_EQ(o->Color, 0xFF0000FFu);
      out.push_back(o->text.toStdString());
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  // Cladogram: every branch but the root's, B's 0 too, in 3 significant digits.
  EXPECT_EQ(labeltexts(), (std::vector<std::string>{"0", "1", "1.75", "2"}));
  // B is the right child of the inner node: its label left of it, A's right of it.
  for (const grobject* o : texts(w, otype::Txt)) {
    // A label is found by its text, which works here because the four lengths differ.
    if (o->text == "0") {
      EXPECT_DOUBLE_EQ(o->x1r, b->x - 0.4);
    }
    if (o->text == "1") {
      EXPECT_DOUBLE_EQ(o->x1r, a->x + 0.3);
    }
  }
  bench.setoption("phyloCheck", "true");
  // Phylogram: no label for B's 0, the inner 1.75 cut to 1, leaf lengths with decimals.
  EXPECT_EQ(labeltexts(), (std::vector<std::string>{"1", "1", "2"}));
  // In the phylogram y is the summed length from the root: 1.75 for the inner node, 1.75 + 1 =
  // 2.75 for A, and 2 for C, which hangs on the root.
  EXPECT_EQ(inner->y, 1.75);
  EXPECT_EQ(a->y, 2.75);
  EXPECT_EQ(c->y, 2);
  const auto names = texts(w, otype::TxtRot);
  // All three leaves keep their names, B included, though its branch has no length label; the
  // names are now rotated texts instead of top labels.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_TRUE(texts(w, otype::Toplabel).empty());
  for (const grobject* o : texts(w, otype::Txt)) {
    // Two labels read "1", A's and the inner node's, so the x position picks out the latter. It
    // sits halfway along its branch, at 0.875.
    if (o->text == "1" && o->x1r == inner->x + 0.2) {
      EXPECT_DOUBLE_EQ(o->y1r, 1.75 / 2);
    }
  }
}

TEST(treecoll, deleting) {
  collbench bench;
  for (const char* t : {"T1", "T2", "T3"}) {
    // Leaf names carry the tree's name, so the first leaf tells which tree is shown or left.
    const std::string l = std::string(t) + "a", r = std::string(t) + "b";
    bench.add(tree(join(leaf(l.c_str(), 1), leaf(r.c_str(), 1))));
  }
  TtreecollForm* w = bench.open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->treeSpin->maximum(), 3);
  bench.setoption("treeSpin", "2");
  EXPECT_EQ(firstleaf(bench, w), "T2a");
  EXPECT_TRUE(bench.click("deleteoneButton"));
  ASSERT_EQ(bench.count(), 2u);
  EXPECT_EQ((*bench.mainform().mainForest)[0]->root->left->leafname, "T1a");
  EXPECT_EQ((*bench.mainform().mainForest)[1]->root->left->leafname, "T3a");
  EXPECT_EQ(w->numtreesLabel->text(), "2");
  // After a deletion the window goes back to tree 1 instead of staying at the deleted number.
  EXPECT_EQ(w->treeSpin->value(), 1);
  EXPECT_EQ(w->treeSpin->maximum(), 2);
  EXPECT_EQ(texts(w, otype::Toplabel).front()->text, "T1a");
  // Deleting tree 1 shows the former tree 2.
  EXPECT_TRUE(bench.click("deleteoneButton"));
  EXPECT_EQ(bench.count(), 1u);
  EXPECT_EQ(texts(w, otype::Toplabel).front()->text, "T3a");
  EXPECT_EQ(w->numtreesLabel->text(), "1");
  // A tree added while the window is open waits for the next execute.
  bench.add(tree(join(leaf("T4a", 1), leaf("T4b", 1))));
  EXPECT_EQ(w->treeSpin->maximum(), 1);
  // Executing again takes up the new count, 2: T3 and the added T4.
  w->execute();
  EXPECT_EQ(w->treeSpin->maximum(), 2);
  EXPECT_TRUE(bench.click("deleteallButton"));
  EXPECT_EQ(bench.count(), 0u);
  expectdisabled(w);
  // The maximum stays at 1 with no trees left; the disabled box and the label's 0 show that the
  // collection is empty.
  EXPECT_EQ(w->treeSpin->maximum(), 1);
  EXPECT_TRUE(bench.messages().texts().empty());
}

TEST(treecoll, lastdeletionandconsensuspage) {
  collbench bench;
  bench.add(tree(join(leaf("A", 1), leaf("B", 1))));
  TtreecollForm* w = bench.open();
  ASSERT_NE(w, nullptr);
  // Makes sure there was a drawing, so that the empty graph afterwards is the work of the
  // deletion.
  ASSERT_FALSE(w->PaintBox1->graph()->grobjects.empty());
  EXPECT_TRUE(bench.click("deleteoneButton"));
  EXPECT_EQ(bench.count(), 0u);
  // Deleting the last tree singly must end in the same state as deleting all at once.
  expectdisabled(w);
  // The consensus page draws nothing, whatever its controls say.
  bench.setoption("majorityRadio", "true");
  EXPECT_TRUE(bench.click("graphsetButton2"));
  EXPECT_TRUE(w->PaintBox2->graph()->grobjects.empty());
  EXPECT_TRUE(bench.messages().texts().empty());
}

}  // namespace test_treecoll
