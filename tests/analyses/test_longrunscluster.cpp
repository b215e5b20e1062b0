// The hierarchical clustering window computes as a background task: on thousands of rows the event
// loop keeps turning and the bar advances, Stop ends the run at once with the tree, the drawing and
// the sheet as they were, closing the window stops it, and a run to its end builds the tree that the
// numeric routines build when called directly.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analyses/clustering/clusterUnit.h"
#include "analyses/clustering/kmeansUnit.h"
#include "analyses/clustering/kmedoidsUnit.h"
#include "analyses/clustering/silhouette.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "graph/grcontext.h"
#include "longrunstesting.h"
#include "numlib/distances.h"
#include "numlib/linkage.h"
#include "numlib/numtext.h"
#include "numlib/partition.h"
#include "numlib/randomgenerators.h"
#include "sheet/gridmodel.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longrunscluster {

using namespace lumo::linkage;

const QString clustercommand = "Multivariate/Clustering/Classical clustering";

// n rows of m columns of uniform values with two decimals, the same at every run.
QString generatedsheet(int n, int m) {
  std::mt19937 gen(146);
  std::uniform_int_distribution<int> value(0, 9999);
  QString s, names;
  for (int j = 1; j <= m; ++j) {
    s += QStringLiteral("\t-");
    names += QStringLiteral("\tv%1").arg(j);
  }
  s += QStringLiteral("\n") + names;
  for (int i = 1; i <= n; ++i) {
    s += QStringLiteral("\nr%1").arg(i);
    for (int j = 1; j <= m; ++j)
      s += QStringLiteral("\t%1").arg(value(gen) / 100.0, 0, 'f', 2);
  }
  return s;
}

// A tree as its nodes in post-order: a leaf's row number and level, an inner node's level and
// bootstrap count.
struct nodeform {
  int indx, numrep;
  double level;
  bool operator==(const nodeform&) const = default;
};
std::vector<nodeform> treeform(nodetypeP root) {
  std::vector<nodeform> form;
  for (nodetypeP n : postorder(root))
    form.push_back({n->left ? 0 : n->indx, n->numrep, n->level});
  return form;
}

// The window's data clustered by the numeric routines themselves, as the window computed in the
// foreground: the Euclidean similarities, the method, the bootstrap from the generator as it
// stands, and the cophenetic correlation as the window shows it.
struct reference {
  std::vector<nodeform> tree;
  QString coph;
};
reference foreground(const Tmyarray& data, bool ward, int bootn) {
  const int M = data.numrows, N = data.numcolumns;
  std::vector<std::string> types;
  for (const QString& t : data.datatypes)
    types.push_back(t.toStdString());
  distanceoptions options;
  options.datatypes = &types;
  auto euclidean = [&](const TarrayDD& items, TarrayDD& S) {
    std::int32_t err = 0;
    distanceindices().at(0).similarity(items, S, M, N, err, options);
    EXPECT_EQ(err, 0);
  };
  auto tree = [&](const TarrayDD& items, const TarrayDD& S) {
    std::vector<nodetypeP> leaves;
    for (int i = 1; i <= M; ++i)
      leaves.push_back(newleaf(i, 0));
    nodetypeP root = nullptr;
    std::int32_t err = 0;
    if (ward)
      linkage::ward(items, N, leaves, root, err);
    else
      linkcluster(S, leaves, linkrule::average, constraint::none, root, err);
    EXPECT_EQ(err, 0);
    return root;
  };
  TarrayDD S;
  euclidean(data.arr, S);
  nodetypeP root = tree(data.arr, S);
  if (bootn > 0) {
    TarrayDD replicated = data.arr;
    EXPECT_TRUE(linkage::clusterboot(replicated, M, N, bootn, root,
                                     [&] {
                                       TarrayDD R;
                                       if (!ward) euclidean(replicated, R);
                                       return tree(replicated, R);
                                     },
                                     {}));
  }
  reference ref;
  ref.tree = treeform(root);
  double r = 0;
  EXPECT_TRUE(cophenetic(S, root, M, r));
  ref.coph = QString::fromStdString(formatgeneral(r, 4, 2, decimalseparator()));
  freetree(root);
  return ref;
}

// What the window shows of its result.
struct shown {
  nodetypeP root;
  std::vector<nodeform> tree;
  QString coph;
  std::size_t objects;
  QSize bitmap;
  std::int32_t errflag;
  int bootn;
  bool operator==(const shown&) const = default;
};
shown showing(const TclusterForm& w) {
  return {w.root,    treeform(w.root), w.cophLabel2->text(), w.grc->grobjects.size(), w.grc->bitmap.size(),
          w.errflag, w.bootn};
}

struct longcase {
  const char* name;
  int rows, columns;
  const char* algorithm;
  int bootn;             // the replicates of the run compared with the numeric routines
  const char* longboot;  // the bootstrap count of the long run
};

// Thousands of rows for the methods themselves (the rows' similarities of 6,000 rows are some
// seconds of work, the joining some more); a few hundred rows and many replicates for the bootstrap.
const longcase cases[] = {
    {"paired group", 6000, 10, "Paired group (UPGMA)", 0, "0"},
    {"Ward", 6000, 10, "Ward's method", 0, "0"},
    {"bootstrap", 150, 4, "Paired group (UPGMA)", 50, "99999"},
};

// Each case: a run to the end builds the tree of the numeric routines; a long run keeps the event
// loop turning and its bar moving until Stop, which ends it at once and leaves the window and the
// sheet as they were; the next run gives the same tree again (after a stop too, the rows' kept
// similarities are right); closing the window while it computes stops the run.
TEST(longrunscluster, responsivestoppableandasintheforeground) {
  for (const longcase& c : cases) {
    SCOPED_TRACE(c.name);
    commandbench<TclusterForm> bench(clustercommand);
    bench.sheet(generatedsheet(c.rows, c.columns));
    TclusterForm* w = bench.run();
    ASSERT_TRUE(w);
    auto* stop = w->findChild<QPushButton*>("stopButton");
    ASSERT_TRUE(stop);
    // The window shows its bar and Stop button while its first run computes.
    EXPECT_TRUE(w->isVisible());
    ASSERT_TRUE(bench.waitidle());
    bench.messages().clear();  // the compressed dendrogram of more than 800 rows

    // The window opens with paired group and no bootstrap: that run is the one compared.
    const bool ward = QString(c.algorithm) == "Ward's method";
    if (ward || c.bootn > 0) {
      bench.setoption("algoCombo", c.algorithm);
      bench.setoption("bootNumber", QString::number(c.bootn));
      setrandomseed(-2);
      EXPECT_TRUE(bench.click("recomputeButton"));
      ASSERT_TRUE(bench.waitidle());
    }
    setrandomseed(-2);
    const reference ref = foreground(*w->data, ward, c.bootn);
    ASSERT_NE(w->root, nullptr);
    EXPECT_EQ(w->root->nodesabove, c.rows);
    EXPECT_TRUE(treeform(w->root) == ref.tree);
    EXPECT_EQ(w->cophLabel2->text(), ref.coph);
    EXPECT_FALSE(stop->isVisible());
    const shown before = showing(*w);
    const QStringList sheet = sheetcells(bench);

    bench.setoption("bootNumber", c.longboot);
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(w->ProgressBar1->isVisible());
    EXPECT_FALSE(w->recomputeButton->isEnabled());
    EXPECT_TRUE(turnsandadvances(*w->ProgressBar1, 60000))
        << "the bar stayed at " << w->ProgressBar1->value();
    EXPECT_EQ(pendingpooltasks(), 1);

    expectstopends(bench, *stop);
    EXPECT_FALSE(w->ProgressBar1->isVisible());
    EXPECT_TRUE(w->recomputeButton->isEnabled());
    EXPECT_TRUE(showing(*w) == before);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});

    // The stopped run drains on its pool thread; the next one starts once it has ended, and reuses
    // the rows' similarities that the window kept.
    bench.setoption("bootNumber", QString::number(c.bootn));
    setrandomseed(-2);
    EXPECT_TRUE(bench.click("recomputeButton"));
    ASSERT_TRUE(bench.waitidle());
    EXPECT_TRUE(treeform(w->root) == ref.tree);
    EXPECT_EQ(w->cophLabel2->text(), ref.coph);
    EXPECT_EQ(sheetcells(bench), sheet);

    // Closing the window while it computes stops the run and closes it.
    bench.setoption("bootNumber", c.longboot);
    EXPECT_TRUE(bench.click("recomputeButton"));
    expectclosestops(bench, w, *w->ProgressBar1, 60000);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
  }
}

// The command run again on another selection while the window computes replaces the run: the
// window shows the tree of the new copy, and the old run's results never reach it.
TEST(longrunscluster, newselectionreplacestherun) {
  commandbench<TclusterForm> bench(clustercommand);
  bench.sheet(generatedsheet(150, 4));
  TclusterForm* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.waitidle());
  bench.setoption("bootNumber", "99999");
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_TRUE(eventsuntil([&] { return w->ProgressBar1->value() > 0; }, 60000));
  EXPECT_EQ(bench.run("A1:D20"), w);
  // The new run's own 99,999 replicates take seconds, minutes under the sanitizers.
  ASSERT_TRUE(bench.waitidle(600000));
  EXPECT_EQ(w->M, 20);
  ASSERT_NE(w->root, nullptr);
  EXPECT_EQ(w->bootn, 99999);
  // The tree of the 20 rows; its supports come from draws that the old run shared.
  std::vector<nodeform> tree = treeform(w->root);
  for (nodeform& n : tree)
    n.numrep = 0;
  EXPECT_TRUE(tree == foreground(*w->data, false, 0).tree);
  EXPECT_EQ(w->cophLabel2->text(), foreground(*w->data, false, 0).coph);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
}

// K-means and k-medoids partition as background tasks: on thousands of rows and many clusters the
// event loop turns and the bar moves, Stop leaves the table, the labels and the sheet as they were,
// and closing the window stops its run. A new number of clusters starts each long run.
TEST(longrunscluster, partitionsstoppableandclosable) {
  const struct {
    const char* name;
    const char* path;
    int rows, columns;
    std::vector<const char*> labels;
  } cases[] = {
      {"k-means", "Multivariate/Clustering/K-means", 12000, 20, {"wgssLabel", "fLabel", "varLabel", "silLabel"}},
      {"k-medoids", "Multivariate/Clustering/K-medoids", 2500, 5, {"wgssLabel", "silLabel"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(QString::fromLatin1(c.path));
    bench.sheet(generatedsheet(c.rows, c.columns));
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    int clusters = 300;
    expectstoppableandclosable(
        bench, w, "TMSFMXProgressBar1", c.labels, [](workbench&) {},
        [&](workbench&) { bench.setoption("groupSpin", QString::number(clusters++)); });
  }
}

// Every element of a, for comparisons.
template <class T>
std::vector<T> all(const Tarray<T>& a) {
  return {a.begin(), a.end()};
}

// From the same state of the second generator a k-means run to its end gives the centres, the
// partition and the silhouette of the routines called directly; k-medoids those of the medoid
// routines on the Euclidean distances.
TEST(longrunscluster, partitionsasintheforeground) {
  const QString sheet = generatedsheet(60, 3);
  {
    commandbench<TkmeansForm> bench("Multivariate/Clustering/K-means");
    bench.sheet(sheet);
    TkmeansForm* w = bench.run();
    ASSERT_TRUE(w);
    ASSERT_TRUE(bench.waitidle());
    bench.setoption("groupSpin", "4");
    ASSERT_TRUE(bench.waitidle());
    secondrandomseed(7);
    EXPECT_TRUE(bench.click("computeButton"));
    ASSERT_TRUE(bench.waitidle());
    TarrayDD xx(4, 61);
    for (int r = 1; r <= 60; ++r)
      for (int i = 1; i <= 3; ++i)
        xx[i][r] = w->arr->arr[r][i];
    secondrandomseed(7);
    TarrayDD z;
    TarrayI start, part;
    kmeanscentres(xx, 4, z, &start);
    kmeanspasses(xx, 4, z, part);
    TarrayD sil;
    silhouettewidths(
        60, 4, part, [&](std::int32_t i, std::int32_t j) { return normdiff(w->arr->arr[i], w->arr->arr[j], 3); },
        sil);
    EXPECT_EQ(all(w->startrows), all(start));
    EXPECT_EQ(all(w->c), all(part));
    EXPECT_EQ(w->wgss, withinss(xx, part, z));
    EXPECT_EQ(all(w->silhouette->sil), all(sil));
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
  }
  commandbench<TkmedoidsForm> bench("Multivariate/Clustering/K-medoids");
  bench.sheet(sheet);
  TkmedoidsForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("groupSpin", "4");
  ASSERT_TRUE(bench.waitidle());
  TarrayDD d;
  std::int32_t err = 0;
  distanceoptions options;
  distanceindices().at(0).distance(w->arr->arr, d, 60, 3, err, options);
  ASSERT_EQ(err, 0);
  TarrayI mm, part;
  pambuild(d, 60, 4, mm);
  const TarrayI built = mm;
  const std::int32_t swaps = pamswap(d, 60, 4, mm, 99);
  pamassign(d, 60, 4, mm, part);
  TarrayD sil;
  silhouettewidths(60, 4, part, [&](std::int32_t i, std::int32_t j) { return d[i][j]; }, sil);
  EXPECT_EQ(all(w->buildmm), all(built));
  EXPECT_EQ(all(w->mm), all(mm));
  EXPECT_EQ(w->swaps, swaps);
  EXPECT_EQ(all(w->clustering), all(part));
  EXPECT_EQ(all(w->silhouette->sil), all(sil));
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
}

}  // namespace test_longrunscluster
