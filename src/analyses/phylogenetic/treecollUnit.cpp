/*
 * Shows the collected trees of the main window one at a time and lets the user remove one or all
 * of them. The forest belongs to the main form and is looked up again for each use, so changes
 * made elsewhere show at the next drawing. Opening the window, moving the spin, toggling a check
 * box and deleting all end in treeplot, which writes node positions into the stored tree itself
 * and draws from them. Handlers that change the spin block its signals and then call treeplot once
 * themselves.
 */
#include "analyses/phylogenetic/treecollUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "analyses/phylogenetic/parsimonycore.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

namespace treecollunit {
constexpr int bitmapwidth = 392, bitmapheight = 343;
}  // namespace treecollunit

// Three significant digits with an exponent of at least one digit, as the labels show lengths.
QString lengthtext(double x) { return QString::fromStdString(formatgeneral(x, 3, 1, decimalseparator())); }

namespace treecollunit {
void line(grcontextP grc, double x1, double y1, double x2, double y2) {
  addline(grc, x1, y1, x2, y2, 1, blue, Tstrokedash::solid, -1);
}
}  // namespace treecollunit

}  // namespace

TtreecollForm::TtreecollForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("treecollForm"), QStringLiteral("Tree collection"), 600, 430);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* treeopts = new QWidget;
  auto* tg = new QGridLayout(treeopts);
  tg->setContentsMargins(0, 0, 0, 0);
  tg->addWidget(new QLabel(QStringLiteral("Number of trees:"), treeopts), 0, 0);
  numtreesLabel = withname(new QLabel(QStringLiteral("0"), treeopts), "numtreesLabel");
  tg->addWidget(numtreesLabel, 0, 1);
  tg->addWidget(new QLabel(QStringLiteral("View tree no.:"), treeopts), 1, 0);
  treeSpin = withname(new QSpinBox(treeopts), "treeSpin");
  treeSpin->setMinimum(1);
  treeSpin->setMaximum(1);
  treeSpin->setValue(1);
  tg->addWidget(treeSpin, 1, 1);
  branchCheck = namedcheckbox("branchCheck", "Branch lengths");
  phyloCheck = namedcheckbox("phyloCheck", "Phylogram");
  tg->addWidget(branchCheck, 2, 0, 1, 2);
  tg->addWidget(phyloCheck, 3, 0, 1, 2);
  deleteoneButton = withname(new QPushButton(QStringLiteral("Delete from collection")), "deleteoneButton");
  deleteallButton = withname(new QPushButton(QStringLiteral("Clear collection")), "deleteallButton");
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Trees"),
                          {treeopts, deleteoneButton, deleteallButton}, graphsetButton1);
  // The button exists only once addgraphtab has filled graphsetButton1, so it is named after that
  // call.
  graphsetButton1->setObjectName(QStringLiteral("graphsetButton1"));

  auto* consensus = withname(new QGroupBox(QStringLiteral("Consensus")), "consensusGroup");
  auto* cl = new QVBoxLayout(consensus);
  strictRadio = withname(new QRadioButton(QStringLiteral("Strict"), consensus), "strictRadio");
  majorityRadio = withname(new QRadioButton(QStringLiteral("Majority"), consensus), "majorityRadio");
  strictRadio->setChecked(true);
  cl->addWidget(strictRadio);
  cl->addWidget(majorityRadio);
  PaintBox2 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Consensus"),
                          {consensus}, graphsetButton2);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));
  // The consensus page draws nothing, so it has no graph to set.
  graphsetButton2->disconnect();
  for (Tgraphbox* box : {PaintBox1, PaintBox2})
    box->resize(treecollunit::bitmapwidth, treecollunit::bitmapheight);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("treecoll.html"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1, PaintBox2}); };
  placecontent(this, Layout1, bottomPanel);

  // Connected last, so the starting values set above draw nothing while the window is being built.
  connect(treeSpin, &QSpinBox::valueChanged, this, &TtreecollForm::treeplot);
  connect(branchCheck, &QCheckBox::toggled, this, &TtreecollForm::treeplot);
  connect(phyloCheck, &QCheckBox::toggled, this, &TtreecollForm::treeplot);
  connect(deleteoneButton, &QPushButton::clicked, this, &TtreecollForm::deleteoneButtonClick);
  connect(deleteallButton, &QPushButton::clicked, this, &TtreecollForm::deleteallButtonClick);
}

// Borrowed from the main form, and null when there is no main form, so callers either test it or
// go through treecount first.
Ttreelist* TtreecollForm::forest() const {
  TmainForm* m = mainForm();
  return m ? m->mainForest : nullptr;
}

// A null forest counts as 0 trees, which lets treeplot and execute treat it like an empty
// collection.
int TtreecollForm::treecount() const {
  const Ttreelist* f = forest();
  return f ? static_cast<int>(f->size()) : 0;
}

void TtreecollForm::enablecontrols(bool on) {
  for (QWidget* w :
       std::initializer_list<QWidget*>{treeSpin, branchCheck, phyloCheck, deleteoneButton, deleteallButton})
    w->setEnabled(on);
}

void TtreecollForm::execute() {
  const int count = treecount();
  numtreesLabel->setText(QString::number(count));
  {
    // One drawing below, not one per change of the spin.
    const QSignalBlocker blocker(treeSpin);
    if (count > 0) {
      // The maximum is raised before the value is set because a spin box clamps its value to its
      // range. An empty collection leaves the range alone, as the spin is then disabled.
      treeSpin->setMaximum(count);
      treeSpin->setValue(1);
    }
  }
  enablecontrols(count > 0);
  treeplot();
  show();
  bringtofront(this);
}

// The graph options are set on the first drawing only; later calls just clear the graph. With no
// trees the cleared graph is still replotted, so a deleted tree disappears from view.
void TtreecollForm::treeplot() {
  runguarded(
      [this] {
        grcontextP grc = PaintBox1->graph();
        if (graphmade_)
          cleargraph(grc);
        else {
          grc->axes = false;
          grc->frame = false;
          grc->fixedlabels = true;
          grc->vertfontrotation = 45;
          graphmade_ = true;
        }
        if (treecount() > 0) {
          setscale(grc);
          // A number beyond the collection (it shrank elsewhere) is an index fault.
          treeT* tree = forest()->at(static_cast<std::size_t>(treeSpin->value() - 1));
          nodeP root = tree->root;
          // M must be current before plotnames runs, since it passes M with each label, and it
          // also sets the width of the x scale below.
          M = countleaves(root);
          set_node_xy(root);
          const bool phylogram = phyloCheck->isChecked();
          if (phylogram)
            plot_phylo(root);
          else
            plotree(root);
          autoscale(grc, true, false);
          // Leaves stand at x = 1 to M, so this leaves one unit free on both sides: 5 leaves give
          // a scale from 0 to 6.
          grc->xscalestart = 0;
          grc->xscaleend = M + 1;
          setscale(grc);
          // Cladogram names are added once the scale is final; plot_phylo has already written its
          // own at the leaves.
          if (!phylogram) plotnames(root);
        }
        PaintBox1->replot();
      },
      {}, fpcheck::off);
}

// Draws the slanted cladogram from the positions set_node_xy left in the nodes, using an explicit
// stack instead of recursion. A node with a left child must have a right one too, as only the left
// is tested.
void TtreecollForm::plotree(nodeP root) {
  grcontextP grc = PaintBox1->graph();
  const bool lengths = branchCheck->isChecked();
  std::vector<nodeP> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    if (n != root && lengths) {
      // The label is shifted sideways towards the parent: a right child at x = 3 gets it at 2.6, a
      // left child at x = 1 at 1.3.
      const bool right = n->parent && n->parent->right == n;
      addtext(grc, n->x + (right ? -0.4 : 0.3), n->y - 0.1, 2, blue, lengthtext(n->branchlength), true);
    }
    if (!n->left) continue;
    treecollunit::line(grc, n->x, n->y, n->left->x, n->left->y);
    treecollunit::line(grc, n->x, n->y, n->right->x, n->right->y);
    stack.push_back(n->right);
    stack.push_back(n->left);
  }
}

void TtreecollForm::plotnames(nodeP root) {
  grcontextP grc = PaintBox1->graph();
  int clevel = 1;
  std::vector<nodeP> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    if (n->left) {
      // The right child is pushed first so the left one is popped first. Leaves are then met from
      // left to right, and clevel runs through 1 to M in step with their x positions.
      stack.push_back(n->right);
      stack.push_back(n->left);
      continue;
    }
    addtoplabel(grc, clevel++, M, 10, opaqueblack, QString::fromStdString(n->leafname));
  }
}

// Draws the phylogram after phylopositions has replaced the cladogram positions. Inner lengths are
// truncated, not rounded, so 2.75 is shown as 2.
void TtreecollForm::plot_phylo(nodeP root) {
  grcontextP grc = PaintBox1->graph();
  const bool lengths = branchCheck->isChecked();
  phylopositions(root);
  std::vector<nodeP> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    // Halfway along the vertical branch down to the parent: a node at height 7 with branch length
    // 4 has its parent at 3 and its label at 5.
    const double mid = n->y - n->branchlength / 2;
    if (!n->left) {
      // A leaf branch of length zero gets no label, whereas an inner one shows 0.
      if (lengths && n->branchlength > 0)
        addtext(grc, n->x + 0.2, mid, 2, blue, lengthtext(n->branchlength), true);
      addtextrot(grc, n->x, n->y, 1, 0, opaqueblack, QString::fromStdString(n->leafname));
      continue;
    }
    // Inner lengths as whole numbers, leaf lengths with decimals.
    if (n != root && lengths)
      addtext(grc, n->x + 0.2, mid, 2, blue,
              QString::number(static_cast<long long>(std::trunc(n->branchlength))), true);
    // The crossbar lies at the node's own height and spans its children; the verticals below then
    // rise from it to each child.
    treecollunit::line(grc, n->left->x, n->y, n->right->x, n->y);
    for (nodeP child : {n->left, n->right})
      treecollunit::line(grc, child->x, n->y, child->x, child->y);
    stack.push_back(n->right);
    stack.push_back(n->left);
  }
}

void TtreecollForm::deleteoneButtonClick() {
  Ttreelist* f = forest();
  if (!f || f->empty()) return;
  // A number beyond a collection that shrank elsewhere ends with the index fault, nothing deleted.
  const bool deleted = runguarded(
      [&] {
        const auto k = static_cast<std::size_t>(treeSpin->value() - 1);
        treeP tree = f->at(k);
        // The entry leaves the list before the tree is disposed of, so the forest never holds a
        // pointer to a freed tree. An index fault in at() comes earlier still, with the list
        // untouched.
        f->erase(f->begin() + static_cast<std::ptrdiff_t>(k));
        disposetree(tree);
      },
      {}, fpcheck::off);
  if (!deleted) return;
  const int count = treecount();
  {
    const QSignalBlocker blocker(treeSpin);
    if (count == 0) {
      enablecontrols(false);
    } else {
      // The value steps down before the maximum shrinks. Deleting tree 5 of 5 gives value 4, then
      // maximum 4; the other way round, clamping to 4 and then stepping would land on 3. At value
      // 1 the spin stays, and the next tree moves into view.
      if (treeSpin->value() > 1) treeSpin->setValue(treeSpin->value() - 1);
      treeSpin->setMaximum(count);
    }
  }
  numtreesLabel->setText(QString::number(count));
  treeplot();
}

// Disposes of each tree and then empties the list, which itself stays with the main form. The
// controls are reset even when there is no forest.
void TtreecollForm::deleteallButtonClick() {
  if (Ttreelist* f = forest()) {
    for (treeP tree : *f)
      disposetree(tree);
    f->clear();
  }
  enablecontrols(false);
  numtreesLabel->setText(QStringLiteral("0"));
  {
    const QSignalBlocker blocker(treeSpin);
    treeSpin->setMaximum(1);
    treeSpin->setValue(1);
  }
  treeplot();
}

}  // namespace lumo
