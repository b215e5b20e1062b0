#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "analyses/clustering/clusterUnit.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "graph/zoomgraphbox.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/nexustreetext.h"
#include "support/rscript.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;
using lumo::linkage::nodetypeP;
using lumo::linkage::postorder;

namespace test_cluster {

const QString clustercommand = "Multivariate/Clustering/Classical clustering";
const QString illconditioned = "Error: Ill conditioned data, cannot cluster";

QString fixture(const char* name) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(f.readAll()).trimmed();
}
const QString fxa() { return fixture("cluster_fxa.txt"); }
const QString fxb() { return fixture("cluster_fxb.txt"); }

// One numeric column of n rows with the values value(i), i from 1.
QString column(int n, const std::function<double(int)>& value) {
  QString s = "\t-\n\tx";
  for (int i = 1; i <= n; ++i)
    s += "\nr" + QString::number(i) + "\t" + QString::number(value(i), 'g', 17);
  return s;
}

std::vector<double> innerlevels(nodetypeP root) {
  std::vector<double> v;
  for (nodetypeP n : postorder(root))
    if (n->left) v.push_back(n->level);
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<double> leaflevels(nodetypeP root) {
  std::vector<double> v;
  for (nodetypeP n : postorder(root))
    if (!n->left) v.push_back(n->level);
  return v;
}

void expectlevels(nodetypeP root, std::vector<double> want, double tol = 5e-5) {
  std::vector<double> got = innerlevels(root);
  std::sort(want.begin(), want.end());
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], want[k], tol) << k;
}

// The computation runs as a background task: opening the window and computing wait for its end.
struct clusterbench : commandbench<TclusterForm> {
  clusterbench() : commandbench(clustercommand) {}
  TclusterForm* open(const QString& text, const QString& range = "all") {
    sheet(text);
    TclusterForm* w = run(range);
    EXPECT_TRUE(waitidle());
    return w;
  }
  void compute() {
    EXPECT_TRUE(click("recomputeButton"));
    EXPECT_TRUE(waitidle());
  }
  std::vector<QString> texts() { return messages().texts(); }
};

// R: X <- cbind(c(0,1,0,5,6,5), c(0,0,2,5,5,7)); hclust(dist(X), m)$height, negated. Ward: the merge
// sets of hclust(dist(X), "ward.D2"), each level minus the square root of the merged rows' sum of
// squares about their mean (0.5, 0.5, 10/3, 10/3, 245/3).
const struct {
  const char* algorithm;
  std::vector<double> levels;
} fxblevels[] = {
    {"Paired group (UPGMA)", {-1, -1, -2.118034, -2.118034, -7.181146}},
    {"Single linkage", {-1, -1, -2, -2, -5.830952}},
    {"Complete linkage", {-1, -1, -2.236068, -2.236068, -8.602325}},
    {"Ward's method", {-0.707107, -0.707107, -1.825742, -1.825742, -9.036961}},
};

TEST(cluster, rowlimits) {
  {
    clusterbench bench;
    TclusterForm* w = bench.open(fxb(), "A1:B1");
    EXPECT_EQ(bench.texts(), std::vector<QString>{"Error: At least 2 rows required"});
    EXPECT_TRUE(!w || !w->isVisible());
  }
  {
    clusterbench bench;
    TclusterForm* w = bench.open(column(8001, [](int i) { return i; }));
    EXPECT_EQ(bench.texts(), std::vector<QString>{"Error: Can not cluster more than 8000 rows"});
    EXPECT_TRUE(!w || !w->isVisible());
  }
  {
    clusterbench bench;
    TclusterForm* w = bench.open(column(801, [](int i) { return i % 97; }));
    EXPECT_EQ(
        bench.texts(),
        std::vector<QString>{
            "Warning: Showing compressed dendrogram (N>800), export as SVG or PDF for full resolution"});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->bigdata);
    ASSERT_NE(w->root, nullptr);
    EXPECT_EQ(w->root->nodesabove, 801);
    // The compressed dendrogram: a leaf axis of 8100 px, a smaller font, thinner lines.
    EXPECT_EQ(w->grc->bitmap.width(), 8100);
    EXPECT_FLOAT_EQ(w->grc->fontsize, 10.996875f);
    EXPECT_EQ(w->grc->grobjects.front()->width, 0.5);
  }
}

TEST(cluster, window) {
  clusterbench bench;
  TclusterForm* w = bench.open(fxa());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Hierarchical clustering");
  EXPECT_EQ(w->corrCombo->count(), 25);
  EXPECT_EQ(w->corrCombo->currentText(), "Euclidean");
  EXPECT_EQ(w->corrCombo->itemText(24), "User-supplied distance");
  EXPECT_EQ(w->algoCombo->currentText(), "Paired group (UPGMA)");
  EXPECT_EQ(w->bootNumber->text(), "0");
  EXPECT_TRUE(w->noneRadio->isChecked());
  EXPECT_FALSE(w->collapseCheck->isEnabled());
  // Upright, the few leaves fit the scroll box: the bitmap fills it and is shown at its size.
  EXPECT_EQ(w->grc->bitmap.size(), w->ScrollBox1->viewport()->size());
  EXPECT_EQ(w->PaintBox1->size(), w->grc->bitmap.size());
  // With one column there is no index to choose.
  EXPECT_FALSE(w->corrCombo->isEnabled());
  EXPECT_EQ(w->errflag, 0);
  EXPECT_TRUE(bench.texts().empty());
  bench.setoption("groupRadio", "true");
  EXPECT_TRUE(w->collapseCheck->isEnabled());
  bench.setoption("noneRadio", "true");
  EXPECT_FALSE(w->collapseCheck->isEnabled());
}

TEST(cluster, threerows) {
  clusterbench bench;
  TclusterForm* w = bench.open(fxa());
  ASSERT_NE(w, nullptr);
  // UPGMA: B joins A at -1 (C's best partner, B, prefers A); C then seeks the pair, so it is the left child.
  ASSERT_NE(w->root, nullptr);
  EXPECT_EQ(w->root->level, -2.5);
  EXPECT_EQ(w->root->left->name, "C");
  EXPECT_EQ(w->root->right->level, -1);
  EXPECT_EQ(w->root->right->left->name, "B");
  EXPECT_EQ(w->root->right->right->name, "A");
  EXPECT_EQ(w->leaflevel, 0);
  EXPECT_EQ(leaflevels(w->root), std::vector<double>(3, 0.0));
  // R: hclust(dist(c(0, 1, 3)), m)$height; Ward: sums of squares 0.5 and 42/9.
  const struct {
    const char* algorithm;
    std::vector<double> levels;
  } cases[] = {{"Single linkage", {-1, -2}},
               {"Complete linkage", {-1, -3}},
               {"Ward's method", {-0.707107, -2.160247}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algorithm);
    bench.setoption("algoCombo", c.algorithm);
    bench.compute();
    expectlevels(w->root, c.levels);
    EXPECT_EQ(leaflevels(w->root), std::vector<double>(3, 0.0));
  }
  EXPECT_EQ(w->root->right->left->name, "A");
  EXPECT_EQ(w->root->right->right->name, "B");
  EXPECT_TRUE(bench.texts().empty());
}

TEST(cluster, sixrowsbyeachmethod) {
  {
    clusterbench bench;
    TclusterForm* w = bench.open(fxb());
    ASSERT_NE(w, nullptr);
    for (const auto& c : fxblevels) {
      SCOPED_TRACE(c.algorithm);
      bench.setoption("algoCombo", c.algorithm);
      bench.compute();
      expectlevels(w->root, c.levels);
    }
  }
  // A similarity index puts the leaves at 1 (FX-B + 1 has no empty row).
  clusterbench plusone;
  TclusterForm* p =
      plusone.open("\t-\t-\n\tx\ty\nr1\t1\t1\nr2\t2\t1\nr3\t1\t3\nr4\t6\t6\nr5\t7\t6\nr6\t6\t8");
  ASSERT_NE(p, nullptr);
  plusone.setoption("corrCombo", "Bray-Curtis");
  plusone.compute();
  ASSERT_NE(p->root, nullptr);
  EXPECT_EQ(p->leaflevel, 1.0);
  EXPECT_EQ(leaflevels(p->root), std::vector<double>(6, 1.0));
  for (double level : innerlevels(p->root))
    EXPECT_LT(level, 1.0);
}

TEST(cluster, constraints) {
  {
    // Rows 2 and 3 are neighbours and join at -9; reordered, row 1 comes first and the root is
    // flattened to -9.
    clusterbench bench;
    TclusterForm* w = bench.open(column(3, [](int i) { return i == 1 ? 0 : i == 2 ? 10 : 1; }));
    ASSERT_NE(w, nullptr);
    bench.setoption("stratRadio", "true");
    bench.compute();
    ASSERT_NE(w->root, nullptr);
    EXPECT_EQ(w->root->level, -9);
    EXPECT_EQ(w->root->left->indx, 1);
    EXPECT_EQ(w->root->right->level, -9);
    EXPECT_EQ(w->root->right->left->indx, 2);
    EXPECT_EQ(w->root->right->right->indx, 3);
  }
  {
    // Groups a, a, b: A and B join in the first stage, C in the second.
    clusterbench bench;
    TclusterForm* w = bench.open("\t-\tGroup\n\tx\tg\nA\t0\ta\nB\t1\ta\nC\t3\tb");
    ASSERT_NE(w, nullptr);
    bench.setoption("groupRadio", "true");
    bench.compute();
    ASSERT_NE(w->root, nullptr);
    EXPECT_EQ(w->root->left->name, "C");
    EXPECT_EQ(w->root->right->left->name, "B");
    EXPECT_EQ(w->root->right->right->name, "A");
    EXPECT_EQ(w->root->right->group, 0);
  }
  {
    // Without a group column every row is in one group.
    clusterbench plain;
    TclusterForm* p = plain.open(fxb());
    ASSERT_NE(p, nullptr);
    const std::vector<double> free = innerlevels(p->root);
    plain.setoption("groupRadio", "true");
    plain.compute();
    EXPECT_EQ(innerlevels(p->root), free);
  }
}

TEST(cluster, optionchecks) {
  const struct {
    const char* name;
    int sheet;  // FX-A, FX-B, or 4096 rows
    std::vector<std::pair<const char*, const char*>> options;
    const char* message;
    bool boxreset, twowayunchecked;
  } cases[] = {
      {"two-way, one column",
       0,
       {{"twowayCheck", "true"}},
       "At least 2 columns required in two-way mode",
       false,
       false},
      {"bootstrap, 4096 rows", 2, {{"bootNumber", "5"}}, "Maximum 4095 rows in bootstrap mode", true, false},
      {"bootstrap, user distance",
       1,
       {{"bootNumber", "5"}, {"corrCombo", "User-supplied distance"}},
       "Can not bootstrap a user-defined distance matrix",
       true,
       false},
      {"two-way, bootstrap and groups",
       1,
       {{"twowayCheck", "true"}, {"bootNumber", "5"}, {"groupRadio", "true"}},
       "Bootstrapping not supported in two-way mode",
       true,
       false},
      {"two-way and groups",
       1,
       {{"twowayCheck", "true"}, {"groupRadio", "true"}},
       "Group-constrained clustering not supported in two-way mode",
       false,
       false},
      {"bootstrap, mixed",
       1,
       {{"bootNumber", "5"}, {"corrCombo", "Mixed"}},
       "Bootstrapping not supported for mixed data",
       true,
       false},
      {"two-way, mixed",
       1,
       {{"twowayCheck", "true"}, {"corrCombo", "Mixed"}},
       "Mixed data not supported in two-way mode",
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clusterbench bench;
    TclusterForm* w = bench.open(c.sheet == 2   ? column(4096, [](int i) { return i; })
                                 : c.sheet == 0 ? fxa()
                                                : fxb());
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->root, nullptr);
    bench.messages().clear();  // the warning of more than 800 rows
    const nodetypeP before = w->root;
    const std::vector<double> levels = innerlevels(w->root);
    for (const auto& [name, value] : c.options)
      bench.setoption(name, value);
    bench.compute();
    EXPECT_EQ(bench.texts(), std::vector<QString>{QString("Error: ") + c.message});
    EXPECT_EQ(w->root, before);
    EXPECT_EQ(innerlevels(w->root), levels);
    EXPECT_EQ(w->errflag, 1);
    if (c.boxreset) {
      EXPECT_EQ(w->bootNumber->text(), "0");
      EXPECT_EQ(w->bootn, 0);
    }
    EXPECT_EQ(w->twowayCheck->isChecked(),
              !c.twowayunchecked && c.options.front().first == QString("twowayCheck"));
  }
}

TEST(cluster, optionswaitforcompute) {
  clusterbench bench;
  TclusterForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  const nodetypeP before = w->root;
  bench.setoption("corrCombo", "Gower");
  bench.setoption("algoCombo", "Ward's method");
  EXPECT_FALSE(w->corrCombo->isEnabled());
  EXPECT_EQ(w->corrCombo->currentText(), "Gower");
  EXPECT_EQ(w->root, before);
  expectlevels(w->root, fxblevels[0].levels);
  bench.compute();
  EXPECT_EQ(w->corrCombo->currentText(), "Euclidean");
  expectlevels(w->root, fxblevels[3].levels);
  bench.setoption("algoCombo", "Single linkage");
  EXPECT_TRUE(w->corrCombo->isEnabled());

  // Zoom: "+" never goes beyond 1; "Compute" brings it back to 1.
  EXPECT_TRUE(bench.click("plusButton"));
  EXPECT_EQ(w->zoom, 1);
  for (const char* b : {"minusButton", "minusButton", "plusButton"})
    EXPECT_TRUE(bench.click(b));
  // The zoom shows the bitmap scaled; the bitmap itself keeps its size.
  const QSize bitmap = w->grc->bitmap.size();
  EXPECT_EQ(w->zoom, 0.5);
  EXPECT_EQ(w->PaintBox1->size(), QSize(bitmap.width() / 2, bitmap.height() / 2));
  EXPECT_EQ(w->grc->bitmap.size(), bitmap);
  bench.compute();
  EXPECT_EQ(w->zoom, 1);
  EXPECT_EQ(w->PaintBox1->size(), bitmap);

  // Each computation seeds the second generator with 5 and draws nothing from it.
  secondrandomseed(123);
  bench.compute();
  const double next = secondrandom();
  secondrandomseed(5);
  EXPECT_EQ(next, secondrandom());
  EXPECT_TRUE(bench.texts().empty());
}

TEST(cluster, twoway) {
  clusterbench bench;
  TclusterForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  bench.setoption("twowayCheck", "true");
  bench.compute();
  ASSERT_NE(w->root2, nullptr);
  // The columns (0,1,0,5,6,5) and (0,0,2,5,5,7) join once; the plot rescales both trees in place,
  // from 0 at the root to N (M) at the leaves: UPGMA's levels L become (L - root) x 6 / (0 - root).
  EXPECT_EQ(w->root2->level, 0);
  EXPECT_EQ(w->root2->left->level, 2);
  EXPECT_EQ(w->root2->left->name, "y");
  EXPECT_EQ(w->root2->right->name, "x");
  std::vector<double> rescaled;
  const double rootlevel = fxblevels[0].levels.back();
  for (double level : fxblevels[0].levels)
    rescaled.push_back((level - rootlevel) * 6 / -rootlevel);
  expectlevels(w->root, rescaled);
  for (double level : leaflevels(w->root))
    EXPECT_NEAR(level, 6.0, 1e-12);
  EXPECT_EQ(w->mincolscale, 0);
  EXPECT_EQ(w->maxcolscale, 7);
  EXPECT_TRUE(w->savematButton->isEnabled());
  EXPECT_FALSE(w->flipCheck->isEnabled());
  EXPECT_TRUE(w->cophLabel1->isHidden());
  bench.setoption("twowayCheck", "false");
  bench.compute();
  EXPECT_FALSE(w->savematButton->isEnabled());
  EXPECT_TRUE(w->flipCheck->isEnabled());
  EXPECT_FALSE(w->cophLabel1->isHidden());
  EXPECT_TRUE(bench.texts().empty());
}

TEST(cluster, indexfailures) {
  {
    // A user's matrix needs as many columns as rows: the index says so, then the window.
    clusterbench bench;
    TclusterForm* w = bench.open(fxb());
    ASSERT_NE(w, nullptr);
    bench.setoption("corrCombo", "User-supplied distance");
    bench.compute();
    EXPECT_EQ(bench.texts(), (std::vector<QString>{"Error: The matrix needs at least as many columns as rows",
                                                   illconditioned}));
    EXPECT_EQ(w->root, nullptr);
    EXPECT_EQ(w->errflag, 1);
  }
  {
    // The mixed-type dialog comes at every computation.
    clusterbench bench;
    TclusterForm* w = bench.open(fxb());
    ASSERT_NE(w, nullptr);
    bench.setoption("corrCombo", "Mixed");
    for (int k = 0; k < 2; ++k) {
      bench.messages().queue(
          dialogaction([](QDialog& d) { d.findChild<QPushButton*>("closeButton")->click(); }));
      bench.compute();
    }
    EXPECT_EQ(bench.messages().dialogs.size(), 2u);
    ASSERT_NE(w->root, nullptr);
    EXPECT_EQ(w->leaflevel, 1.0);
  }
}

TEST(cluster, refusedselectionkeepsthewindow) {
  clusterbench bench;
  TclusterForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  const nodetypeP before = w->root;
  ASSERT_TRUE(bench.select("A1:B1"));
  ASSERT_EQ(bench.command(clustercommand).status, workbench::outcome::ran);
  EXPECT_EQ(bench.texts(), std::vector<QString>{"Error: At least 2 rows required"});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->root, before);
  ASSERT_NE(w->data, nullptr);
  EXPECT_EQ(w->M, 6);
  EXPECT_EQ(w->data->numrows, 6);
  bench.compute();
  expectlevels(w->root, fxblevels[0].levels);
}

TEST(cluster, wardmissingandoverflow) {
  {
    // Squares beyond the range of doubles: no pair can join.
    clusterbench bench;
    bench.sheet(column(3, [](int i) { return i == 3 ? 4e200 : i * 1e200; }));
    ASSERT_TRUE(bench.select("all"));
    ASSERT_EQ(bench.command(clustercommand).status, workbench::outcome::ran);
    ASSERT_TRUE(bench.waitidle());
    auto* w = qobject_cast<TclusterForm*>(bench.commandwindow());
    ASSERT_NE(w, nullptr);
    bench.messages().clear();
    bench.setoption("algoCombo", "Ward's method");
    bench.compute();
    EXPECT_EQ(bench.texts(), std::vector<QString>{illconditioned});
    EXPECT_EQ(w->root, nullptr);
    EXPECT_EQ(w->errflag, 1);
  }
  {
    // A column without values has mean 0 and adds nothing under Ward's method.
    clusterbench bench;
    QStringList lines = fxb().split('\n');
    for (int k = 0; k < lines.size(); ++k)
      lines[k] += k == 0 ? "\t-" : k == 1 ? "\tz" : "\t?";
    TclusterForm* w = bench.open(lines.join('\n'), "A1:C6");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->N, 3);
    EXPECT_EQ(w->colmeans[3], 0);
    bench.setoption("algoCombo", "Ward's method");
    bench.compute();
    expectlevels(w->root, fxblevels[3].levels);
  }
}

TEST(cluster, copheneticcorrelation) {
  // R: cor(cophenetic(hclust(d, m)), d) with d the Euclidean distances of FX-A (0.86603) and FX-B
  // (0.97361, 0.97341, 0.97352). Ward on FX-A by hand: S = (-1, -3, -2) against the levels
  // (a, b, b) correlates as (1, 3, 2) with (0, 1, 1), 1 / sqrt(2 x 2/3) = 0.866.
  const struct {
    bool sixrows;
    const char* algorithm;
    const char* shown;
  } cases[] = {
      {false, "Paired group (UPGMA)", "0.866"}, {false, "Ward's method", "0.866"},
      {true, "Paired group (UPGMA)", "0.9736"}, {true, "Single linkage", "0.9734"},
      {true, "Complete linkage", "0.9735"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algorithm);
    clusterbench bench;
    TclusterForm* w = bench.open(c.sixrows ? fxb() : fxa());
    ASSERT_NE(w, nullptr);
    bench.setoption("algoCombo", c.algorithm);
    bench.compute();
    EXPECT_EQ(w->cophLabel2->text(), QString(c.shown));
  }
  clusterbench two;
  TclusterForm* w = two.open("\t-\n\tx\nA\t0\nB\t2");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->cophLabel2->text(), QStringLiteral("Undef"));
}

TEST(cluster, keptsimilaritiesfollowtheselection) {
  // The rows' Euclidean matrix serves the next computation on the same copy only: after another
  // index and back, and after a new selection, the correlation is that of the data shown.
  // R: cor(cophenetic(hclust(d, "average")), d) for FX-B (0.97361). Its first three rows by hand:
  // d = (1, 2, sqrt 5), both methods join rows 1 and 2 first, so the levels (a, b, b) correlate
  // with d as (0, 1, 1) does: 0.98369.
  clusterbench bench;
  TclusterForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->cophLabel2->text(), QStringLiteral("0.9736"));
  bench.setoption("corrCombo", "Manhattan");
  bench.compute();
  bench.setoption("corrCombo", "Euclidean");
  bench.compute();
  EXPECT_EQ(w->cophLabel2->text(), QStringLiteral("0.9736"));
  ASSERT_EQ(bench.run("A1:B3"), w);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(w->M, 3);
  EXPECT_EQ(w->cophLabel2->text(), QStringLiteral("0.9837"));
  bench.setoption("algoCombo", "Ward's method");
  bench.compute();
  EXPECT_EQ(w->cophLabel2->text(), QStringLiteral("0.9837"));
}

namespace {

std::vector<const grobject*> objects(TclusterForm* w, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : w->grc->grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

// Where the stems reach the leaf level: x upright, y turned.
std::vector<double> leafends(TclusterForm* w, bool rotated) {
  std::vector<double> v;
  for (const grobject* o : objects(w, otype::Line)) {
    if (rotated ? o->x2 == w->leaflevel && o->x1 != o->x2 : o->y2 == w->leaflevel && o->y1 != o->y2)
      v.push_back(rotated ? o->y2 : o->x2);
  }
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

TEST(cluster, dendrogram) {
  clusterbench bench;
  TclusterForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  grcontext* g = w->grc;
  const std::vector<double> positions{1, 2, 3, 4, 5, 6};
  // Upright: 5 inner nodes of 3 lines each, the leaves along the top at 1..6.
  EXPECT_EQ(objects(w, otype::Line).size(), 15u);
  EXPECT_EQ(leafends(w, false), positions);
  EXPECT_EQ(g->xscalestart, 0);
  EXPECT_EQ(g->xscaleend, 7);
  EXPECT_EQ(g->yscaleend, 0);
  EXPECT_LT(g->yscalestart, w->root->level);
  const auto labels = objects(w, otype::Toplabel);
  ASSERT_EQ(labels.size(), 6u);
  for (const grobject* o : labels)
    EXPECT_EQ(o->tag, 10);
  for (const grobject* o : objects(w, otype::Line)) {
    EXPECT_EQ(o->Color, 0xFF0000FFu);
    EXPECT_EQ(o->tag, 1);
  }
  // The distance's level axis prints positive numbers.
  EXPECT_EQ(g->ylabeltext, QStringLiteral("Distance"));
  EXPECT_TRUE(g->negativey);
  EXPECT_TRUE(g->nohorizaxis);
  // Drawing order follows the tree: the names read as the leaves stand.
  for (int k = 1; k <= 6; ++k)
    EXPECT_EQ(labels[k - 1]->text.toStdString(), "r" + std::to_string(w->qpermut[k]));

  // Turned: the first leaf at y = 6, the levels across.
  bench.setoption("flipCheck", "true");
  EXPECT_EQ(g->vertfontrotation, 0);
  EXPECT_EQ(leafends(w, true), positions);
  EXPECT_EQ(objects(w, otype::Rightlabel).size(), 6u);
  EXPECT_TRUE(objects(w, otype::Toplabel).empty());
  EXPECT_EQ(g->yscalestart, 0);
  EXPECT_EQ(g->yscaleend, 7);
  EXPECT_EQ(g->xscaleend, 0);
  EXPECT_EQ(g->xlabeltext, QStringLiteral("Distance"));
  EXPECT_TRUE(g->negativex);
  EXPECT_FALSE(g->negativey);
  bench.setoption("flipCheck", "false");
  EXPECT_EQ(g->vertfontrotation, 90);
  EXPECT_EQ(objects(w, otype::Toplabel).size(), 6u);

  {
    // FX-A turned: C, the first leaf, hangs from the root (-2.5) at y = 3; B and A from -1 at 2 and 1.
    clusterbench three;
    TclusterForm* t = three.open(fxa());
    ASSERT_NE(t, nullptr);
    three.setoption("flipCheck", "true");
    std::vector<std::array<double, 2>> stems;
    for (const grobject* o : objects(t, otype::Line))
      if (o->y1 == o->y2 && o->x2 == 0) stems.push_back({o->y1, o->x1});
    std::sort(stems.begin(), stems.end());
    EXPECT_EQ(stems, (std::vector<std::array<double, 2>>{{1, -1}, {2, -1}, {3, -2.5}}));
    ASSERT_EQ(t->qpermut.size(), 4u);
    EXPECT_EQ(t->qpermut[1], 3);
  }

  // A similarity index: no negation, titled as such.
  clusterbench plusone;
  TclusterForm* p =
      plusone.open("\t-\t-\n\tx\ty\nr1\t1\t1\nr2\t2\t1\nr3\t1\t3\nr4\t6\t6\nr5\t7\t6\nr6\t6\t8");
  ASSERT_NE(p, nullptr);
  plusone.setoption("flipCheck", "false");
  plusone.setoption("corrCombo", "Bray-Curtis");
  plusone.compute();
  EXPECT_EQ(p->grc->ylabeltext, QStringLiteral("Similarity"));
  EXPECT_FALSE(p->grc->negativey);
  EXPECT_EQ(p->grc->yscaleend, 1);
}

TEST(cluster, collapsedgroups) {
  clusterbench bench;
  TclusterForm* w = bench.open(
      "\t-\t-\tGroup\n\tx\ty\tg\nr1\t0\t0\ta\nr2\t1\t0\ta\nr3\t0\t2\ta\n"
      "r4\t5\t5\tb\nr5\t6\t5\tb\nr6\t5\t7\tb");
  ASSERT_NE(w, nullptr);
  bench.setoption("groupRadio", "true");
  bench.setoption("collapseCheck", "true");
  bench.compute();
  ASSERT_NE(w->root, nullptr);
  // Two triangles under the root's bar and stems, nothing drawn inside them.
  const auto polys = objects(w, otype::Polygon);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(objects(w, otype::Line).size(), 3u);
  for (const grobject* o : polys) {
    ASSERT_EQ(o->pointlistx.size(), 3u);
    EXPECT_EQ(o->pointlisty[1], w->leaflevel);
    EXPECT_EQ(o->pointlisty[2], w->leaflevel);
  }
  // Each triangle spans its group's three leaves and takes the colour of its left-most one.
  const struct { nodetypeP node; } sides[] = {{w->root->left}, {w->root->right}};
  for (std::size_t k = 0; k < 2; ++k) {
    nodetypeP n = sides[k].node;
    nodetypeP leftmost = n;
    while (leftmost->left)
      leftmost = leftmost->left;
    EXPECT_EQ(polys[k]->Color, leftmost->color);
    EXPECT_EQ(polys[k]->pointlisty[0], n->level);
    EXPECT_EQ(std::abs(polys[k]->pointlistx[2] - polys[k]->pointlistx[1]), 2.0);
  }
  EXPECT_TRUE(w->grc->filledpoly);
}

namespace {

// What a save button writes: the file's bytes, or "(none)" when it wrote nothing.
QByteArray saved(clusterbench& bench, const char* button) {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.txt");
  bench.messages().queue(savefile{path, QString()});
  EXPECT_TRUE(bench.click(button));
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// The tree of the tree file, its leaves named.
QByteArray treeline(clusterbench& bench) { return test::nexustreenamed(saved(bench, "saveButton")); }

const QString twowayfixture = "\t-\t-\n\ta\tb\nA\t0\t0\nB\t1\t0\nC\t3\t0";

}  // namespace

TEST(cluster, savenexus) {
  clusterbench bench;
  TclusterForm* w = bench.open(fxa());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(
      saved(bench, "saveButton"),
      QByteArray(
          "#NEXUS\r\nbegin taxa;\r\n  dimensions ntax=3;\r\n  taxlabels\r\n    C\r\n    B\r\n    A\r\n  ;\r\n"
          "end;\r\nbegin trees;\r\n  translate\r\n    1 C,\r\n    2 B,\r\n    3 A\r\n    ;\r\n"
          "  tree LUMO_cluster = [&R] (1:2.5,(2:1,3:1):1.5):0;\r\nend;\r\n"));
  // Each branch is its level less its parent's: Ward joins A, B at -sqrt(1/2), then C at -sqrt(42/9).
  const char separator = decimalseparator();
  setdecimalseparator(',');
  bench.setoption("algoCombo", "Ward's method");
  bench.compute();
  EXPECT_EQ(treeline(bench), QByteArray("(C:2.16,(A:0.7071,B:0.7071):1.453):0;"));
  setdecimalseparator(separator);
  bench.setoption("algoCombo", "Single linkage");
  bench.compute();
  EXPECT_EQ(treeline(bench), QByteArray("(C:2,(B:1,A:1):1):0;"));
  // Cancelled: the dialog took the answer and nothing else happens.
  bench.messages().queue(cancel{});
  EXPECT_TRUE(bench.click("saveButton"));
  EXPECT_TRUE(bench.messages().answers.empty());
  EXPECT_TRUE(bench.texts().empty());

  // The seeker, row 2, is the left child of two rows.
  clusterbench two;
  ASSERT_NE(two.open("\t-\n\tx\nA\t0\nB\t2"), nullptr);
  EXPECT_EQ(treeline(two), QByteArray("(B:2,A:2):0;"));
  // Names with blanks or punctuation quoted, so that a NEXUS reader takes each as one name (as they
  // stood they split at the blank and the comma).
  clusterbench named;
  ASSERT_NE(named.open("\t-\n\tx\nrow one\t0\nB,2\t2"), nullptr);
  EXPECT_EQ(treeline(named), QByteArray("('B,2':2,'row one':2):0;"));
}

// A file that cannot be made (its folder is a regular file, which stops root too) is said so, and
// no file is left under the name.
TEST(cluster, failedsavesshowamessage) {
  QTemporaryDir dir;
  const QString blocker = dir.filePath("blocker");
  QFile f(blocker);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  for (const char* button : {"saveButton", "savematButton"}) {
    clusterbench bench;
    ASSERT_NE(bench.open(twowayfixture), nullptr);
    bench.setoption("twowayCheck", "true");
    bench.compute();
    bench.messages().clear();
    const QString target = blocker + "/out.txt";
    bench.messages().queue(savefile{target, QString()});
    EXPECT_TRUE(bench.click(button));
    EXPECT_FALSE(QFile::exists(target)) << button;
    const std::vector<QString> shown = bench.texts();
    ASSERT_EQ(shown.size(), 1u) << button;
    EXPECT_EQ(shown[0].toStdString(),
              "Error: Could not save \"" + target.toStdString() + "\": Not a directory")
        << button;
  }
}

TEST(cluster, savenexusrefusedafterfailure) {
  clusterbench bench;
  TclusterForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  bench.setoption("corrCombo", "User-supplied distance");
  bench.compute();
  ASSERT_EQ(w->errflag, 1);
  bench.messages().clear();
  EXPECT_EQ(saved(bench, "saveButton"), QByteArray("(none)"));
  // The queued answer is still there: no dialog was shown.
  EXPECT_EQ(bench.messages().answers.size(), 1u);
}

TEST(cluster, bootstrapsupports) {
  clusterbench bench;
  TclusterForm* w = bench.open(fxa());
  ASSERT_NE(w, nullptr);
  bench.setoption("bootNumber", "100");
  bench.compute();
  // One column: every replicate is the data, so both groups are in all of them.
  EXPECT_EQ(treeline(bench), QByteArray("(C:2.5,(B:1,A:1)100:1.5)100:0;"));
  std::vector<std::array<double, 2>> at;
  for (const auto& o : w->grc->grobjects)
    if (o->otyp == otype::Txt && o->text == "100") {
      EXPECT_EQ(o->Color, 0xFF000000u);
      at.push_back({o->x1r, o->y1r});
    }
  std::sort(at.begin(), at.end());
  // The bars' middles: (B, A) at 2.5 on -1, the root between C (1) and 2.5 on -2.5.
  EXPECT_EQ(at, (std::vector<std::array<double, 2>>{{1.75, -2.5}, {2.5, -1}}));

  // FX-B's columns x, y: a replicate of x twice clusters rows 1 with 3 and 4 with 6 (R: hclust on
  // x alone), so {1, 2} and {4, 5} are missing from exactly those; the groups of three and the root
  // are in every replicate. The count of those replicates comes from the generator's own draws.
  clusterbench six;
  TclusterForm* s = six.open(fxb());
  ASSERT_NE(s, nullptr);
  setrandomseed(-2);
  int xx = 0;
  for (int r = 0; r < 20; ++r) {
    const bool first = uniformrandom() < 0.5, second = uniformrandom() < 0.5;
    xx += first && second;
  }
  ASSERT_GT(xx, 0);
  setrandomseed(-2);
  six.setoption("bootNumber", "20");
  six.compute();
  for (nodetypeP n : postorder(s->root)) {
    if (!n->left) continue;
    std::vector<int> rows;
    for (nodetypeP m : postorder(n))
      if (!m->left) rows.push_back(m->indx);
    std::sort(rows.begin(), rows.end());
    const bool pair = rows == std::vector<int>{1, 2} || rows == std::vector<int>{4, 5};
    EXPECT_EQ(n->numrep, pair ? 20 - xx : 20) << rows.size();
  }
  // Supports truncate: 20 - xx of 20.
  const QByteArray line = treeline(six);
  EXPECT_TRUE(line.contains(")" + QByteArray::number((20 - xx) * 100 / 20) + ":")) << line.toStdString();
  EXPECT_TRUE(line.endsWith(")100:0;")) << line.toStdString();
}

TEST(cluster, bootstrapbusy) {
  clusterbench bench;
  TclusterForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  std::vector<int> bar;
  QObject::connect(w->ProgressBar1, &QProgressBar::valueChanged, [&bar](int v) { bar.push_back(v); });
  bool checked = false;
  // Runs at the first turn of the event loop while the run computes.
  QTimer::singleShot(0, w, [&] {
    checked = true;
    EXPECT_TRUE(w->processing);
    EXPECT_FALSE(w->recomputeButton->isEnabled());
    EXPECT_FALSE(w->saveButton->isEnabled());
    EXPECT_FALSE(w->corrCombo->isEnabled());
    EXPECT_FALSE(w->bootNumber->isEnabled());
    EXPECT_TRUE(w->ProgressBar1->isVisible());
    EXPECT_TRUE(w->findChild<QPushButton*>("stopButton")->isVisible());
  });
  bench.setoption("bootNumber", "150");
  bench.compute();
  EXPECT_TRUE(checked);
  // One bar for the run: the rows' joining, then the replicates; it never goes back.
  ASSERT_FALSE(bar.empty());
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
  EXPECT_LE(bar.back(), 100);
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_TRUE(w->saveButton->isEnabled());
  EXPECT_TRUE(w->corrCombo->isEnabled());
  EXPECT_FALSE(w->ProgressBar1->isVisible());
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.texts().empty());
}

TEST(cluster, bootstrapfailure) {
  clusterbench bench;
  TclusterForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  bench.setoption("corrCombo", "Mahalanobis");
  bench.compute();
  ASSERT_EQ(w->errflag, 0);
  const std::vector<double> levels = innerlevels(w->root);
  const TarrayDD original = w->data->arr;
  // The first replicate takes column 1 twice, whose covariance matrix cannot be inverted.
  setrandomseed(-2);
  ASSERT_LT(uniformrandom(), 0.5);
  ASSERT_LT(uniformrandom(), 0.5);
  setrandomseed(-2);
  bench.setoption("bootNumber", "10");
  bench.compute();
  // The index's own message, then the window's, as for the data themselves.
  EXPECT_EQ(bench.texts(),
            (std::vector<QString>{"Error: Error in Gauss - ill conditioned matrix", illconditioned}));
  EXPECT_EQ(w->errflag, 1);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 2; ++j)
      EXPECT_EQ(w->data->arr.at(i, j), original.at(i, j));
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_FALSE(w->processing);
  EXPECT_EQ(saved(bench, "saveButton"), QByteArray("(none)"));
  bench.messages().answers.clear();
  bench.setoption("bootNumber", "0");
  bench.compute();
  EXPECT_EQ(w->errflag, 0);
  EXPECT_EQ(innerlevels(w->root), levels);
}

TEST(cluster, twowayplotandmatrix) {
  clusterbench bench;
  TclusterForm* w = bench.open(twowayfixture);
  ASSERT_NE(w, nullptr);
  bench.setoption("twowayCheck", "true");
  bench.compute();
  ASSERT_NE(w->root2, nullptr);
  const auto matrices = objects(w, otype::Matrix);
  ASSERT_EQ(matrices.size(), 1u);
  const grobject* m = matrices[0];
  EXPECT_EQ(m->x1, 0.5);
  EXPECT_EQ(m->x2, 3.5);
  EXPECT_EQ(m->matrix.length() - 1, 2);
  EXPECT_EQ(m->matrix.width() - 1, 3);
  EXPECT_DOUBLE_EQ(m->y2 - m->y1, 2.0);
  // Raster row 1 is column a (drawn at the top), its cells in the row order C, B, A.
  EXPECT_EQ(m->matrix.at(1, 1), 3);
  EXPECT_EQ(m->matrix.at(1, 2), 1);
  EXPECT_EQ(m->matrix.at(1, 3), 0);
  EXPECT_EQ(m->matrix.at(2, 1), 0);
  EXPECT_TRUE(w->grc->colorscale);
  EXPECT_FALSE(w->grc->axes);
  // The row tree: root at 0, leaves at 3, below the matrix.
  double lo = 1e9, hi = -1e9;
  for (const grobject* o : objects(w, otype::Line))
    if (o->x1 <= 3.5 && o->x2 <= 3.5) {
      lo = std::min({lo, o->y1, o->y2});
      hi = std::max({hi, o->y1, o->y2});
    }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 3);
  EXPECT_LT(hi, m->y1);
  // The column tree stands right of the matrix, its root furthest out.
  for (const grobject* o : objects(w, otype::Line))
    if (o->x1 > 3.5) {
      EXPECT_GT(o->y1, m->y1);
    }
  EXPECT_EQ(objects(w, otype::TxtRot).size(), 3u);

  const QByteArray matrix = saved(bench, "savematButton");
  EXPECT_EQ(matrix, QByteArray(":\t\t\t-\t-\t-\t\r\n\t\t\tC\tB\tA\t\r\n#FF000000\tDot\ta\t3\t1\t0\t\r\n"
                               "#FF000000\tDot\tb\t0\t0\t0\t\r\n"));
  // The levels rescaled for the plot, 0 at the root to 3 at the leaves, go into the tree file.
  EXPECT_EQ(treeline(bench), QByteArray("(C:3,(B:1.2,A:1.2):1.8):0;"));

  // The matrix file opens again: two rows a, b by the columns C, B, A.
  QTemporaryDir dir;
  const QString path = dir.filePath("matrix.dat");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(matrix);
  }
  workbench reader;
  reader.open(path);
  const Tgridmodel& g = reader.mainform().grid();
  EXPECT_EQ(g.cell(3, 3), "a");
  EXPECT_EQ(g.cell(3, 4), "b");
  EXPECT_EQ(g.cell(4, 2), "C");
  EXPECT_EQ(g.cell(5, 2), "B");
  EXPECT_EQ(g.cell(6, 2), "A");
  EXPECT_EQ(g.cell(4, 3), "3");
  EXPECT_EQ(g.cell(6, 4), "0");
  EXPECT_TRUE(reader.messages().texts().empty());
}

TEST(cluster, savematrixmissingvalue) {
  clusterbench bench;
  TclusterForm* w = bench.open("\t-\t-\n\ta\tb\nA\t0\t0\nB\t1\t\nC\t3\t0");
  ASSERT_NE(w, nullptr);
  // Before a two-way computation the matrix has no order: the button does nothing.
  EXPECT_FALSE(w->savematButton->isEnabled());
  bench.setoption("twowayCheck", "true");
  bench.compute();
  ASSERT_EQ(w->errflag, 0);
  const QByteArray matrix = saved(bench, "savematButton");
  EXPECT_TRUE(matrix.contains("\t2147483647\t")) << matrix.toStdString();
  EXPECT_EQ(matrix.count("\r\n"), 4);
}

TEST(cluster, bitmapsizing) {
  const struct {
    const char* name;
    bool twoway, rotated;
    int M, N;
    double labels;
    int width, height;
    double font;
  } cases[] = {
      // 10 px a leaf and 100 px, from 800 rows the fixed 8100 px with a smaller font.
      {"800 upright", false, false, 800, 1, 0, 8100, 400, 11},
      {"801 upright", false, false, 801, 1, 0, 8100, 400, 10.996875},
      {"801 turned", false, true, 801, 1, 0, 500, 8100, 10.996875},
      {"4000 rows", false, false, 4000, 1, 0, 8100, 400, 1},
      {"8000 rows", false, false, 8000, 1, 0, 8100, 400, 1},
      {"small", false, false, 6, 2, 0, 500, 400, 11},
      // Two-way: 10 (M + N + 1) + the names + 100, at most 8100 a side.
      {"two-way 3 x 2", true, false, 3, 2, 42, 500, 400, 11},
      {"two-way 30 x 20", true, false, 30, 20, 42, 652, 652, 11},
      {"two-way 10 x 810", true, false, 10, 810, 42, 8100, 8100, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const clusterbitmap b =
        clusterbitmapsize(c.twoway, c.rotated, c.M > 800, c.M, c.N, c.labels, c.labels, 500, 400, 11);
    EXPECT_EQ(b.width, c.width);
    EXPECT_EQ(b.height, c.height);
    EXPECT_DOUBLE_EQ(b.fontsize, c.font);
  }
}

// R's ape reads the tree file with every name, the topology and the branch lengths. The R output
// of read.nexus on this file, run once here (R 4.2.2, ape 5.7-1), pasted as the expected text.
TEST(cluster, treefilereadbyape) {
  clusterbench bench;
  ASSERT_NE(bench.open(QString::fromUtf8("\t-\n\tx\nHomo sapiens\t0\n\xC5\x81\xC3\xB3"
                                         "d\xC5\xBA\t1\n"
                                         "\xE6\x9D\xB1\xE4\xBA\xAC\t3\nPongo abelii\t7")),
            nullptr);
  const auto out = test::runrscriptonbytes(
      "t <- read.nexus(commandArgs(TRUE)[1]); cat(t$tip.label, sep='|'); cat('\\n');"
      "cat(t$edge.length, sep=' '); cat('\\n'); cat(is.rooted(t), '\\n');"
      "d <- cophenetic(t); cat(d['Homo sapiens', 'Pongo abelii'], d['Homo sapiens', "
      "'\\u0141\\u00f3d\\u017a'], '\\n')",
      saved(bench, "saveButton"));
  if (!out) GTEST_SKIP() << "no Rscript with ape";
  // hclust(dist(c(0, 1, 3, 7)), "average")$height is 1, 2.5, 5.666667: the branch of a leaf is its
  // level below its parent's, so two leaves are twice their join's height apart.
  EXPECT_EQ(out->toStdString(),
            "Pongo abelii|\xE6\x9D\xB1\xE4\xBA\xAC|\xC5\x81\xC3\xB3"
            "d\xC5\xBA|Homo sapiens\n"
            "5.667 3.167 2.5 1.5 1 1\nTRUE \n11.334 2 \n");
}

}  // namespace test_cluster
