// The hierarchical clustering, neighbour joining and two-way ANOSIM windows compute as background
// tasks: on thousands of rows the event loop keeps turning and the bar advances, Stop ends the run at
// once with the tree, the drawing, the report and the sheet as they were, closing the window stops
// it, and a run to its end gives what the numeric routines give when called directly.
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
#include "analyses/clustering/neighjoinUnit.h"
#include "analyses/clustering/silhouette.h"
#include "analyses/multitests/twowayanosimNorepUnit.h"
#include "analyses/multitests/twowayanosimUnit.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "graph/grcontext.h"
#include "longrunstesting.h"
#include "numlib/distances.h"
#include "numlib/linkage.h"
#include "numlib/matrixhelpers.h"
#include "numlib/neighjoin.h"
#include "numlib/numtext.h"
#include "numlib/partition.h"
#include "numlib/permtests.h"
#include "numlib/randomgenerators.h"
#include "sheet/gridmodel.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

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

// The tree window of bench opened on generated rows, its first run ended: the window shows its bar
// and Stop button while that run computes. The message of a compressed drawing (more than 800 rows)
// is cleared.
template <class Form>
Form* openedtree(commandbench<Form>& bench, int rows, int columns) {
  bench.sheet(generatedsheet(rows, columns));
  Form* w = bench.run();
  if (!w) return nullptr;
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.waitidle());
  bench.messages().clear();
  return w;
}

// A bootstrap of count replicates (the box named boot) started, and once its bar has moved the
// command run again on the first 20 rows of the sheet, whose run then ends.
template <class Form>
void replacedbyrows(commandbench<Form>& bench, const QProgressBar& bar, const QString& boot,
                    const QString& count) {
  bench.setoption(boot, count);
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_TRUE(eventsuntil([&] { return bar.value() > 0; }, 60000));
  EXPECT_TRUE(bench.run("A1:D20"));
  EXPECT_TRUE(bench.waitidle(600000));
}

// Each case: a run to the end builds the tree of the numeric routines; a long run keeps the event
// loop turning and its bar moving until Stop, which ends it at once and leaves the window and the
// sheet as they were; the next run gives the same tree again (after a stop too, the rows' kept
// similarities are right); closing the window while it computes stops the run.
TEST(longrunscluster, responsivestoppableandasintheforeground) {
  for (const longcase& c : cases) {
    SCOPED_TRACE(c.name);
    commandbench<TclusterForm> bench(clustercommand);
    TclusterForm* w = openedtree(bench, c.rows, c.columns);
    ASSERT_TRUE(w);
    auto* stop = w->findChild<QPushButton*>("stopButton");
    ASSERT_TRUE(stop);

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
  TclusterForm* w = openedtree(bench, 150, 4);
  ASSERT_TRUE(w);
  // The new run's own 99,999 replicates take seconds, minutes under the sanitizers.
  replacedbyrows(bench, *w->ProgressBar1, "bootNumber", "99999");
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

// A neighbour-joining tree as its nodes in post-order: a leaf's row, the bootstrap count and the
// two branch lengths.
struct njnode {
  int index;
  double numrep, left, right;
  bool operator==(const njnode&) const = default;
};
std::vector<njnode> njform(nj::nodetypeP root) {
  std::vector<njnode> form;
  for (nj::nodetypeP n : nj::postorder(root))
    form.push_back({n->index, n->numrep, n->lbranchlength, n->rbranchlength});
  return form;
}

// The window's data joined by the numeric routines themselves on the Euclidean distances, rooted on
// the final branch, with bootn replicates from the generator as it stands.
std::vector<njnode> njforeground(const Tmyarray& data, int bootn) {
  const int M = data.numrows, N = data.numcolumns;
  auto euclidean = [&](const TarrayDD& items, TarrayDD& d) {
    std::int32_t err = 0;
    distanceindices().at(0).distance(items, d, M, N, err, distanceoptions{});
    return err == 0;
  };
  TarrayDD d;
  EXPECT_TRUE(euclidean(data.arr, d));
  std::vector<nj::nodetypeP> leaves;
  for (int i = 1; i <= M; ++i)
    leaves.push_back(nj::newleaf(i));
  nj::nodetypeP root = nullptr;
  nj::neighjoin(root, leaves, d, M, 0);
  if (bootn > 0) {
    EXPECT_TRUE(nj::clusterboot(data.arr, M, N, bootn, root, 0, euclidean));
  }
  std::vector<njnode> form = njform(root);
  nj::freetree(root);
  return form;
}

// Over a thousand rows for the joining itself (1,200 rows are some seconds of joins); a few hundred
// rows and a thousand replicates for the bootstrap, each replicate a joining of its own (the bar
// moves by whole percents: ten replicates each).
TEST(longrunscluster, neighbourjoiningstoppableandasintheforeground) {
  const struct {
    const char* name;
    int rows, columns, bootn;
    const char* longboot;
  } cases[] = {
      {"joining", 1200, 10, 0, "0"},
      {"bootstrap", 200, 4, 20, "1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    commandbench<TneighjoinForm> bench("Multivariate/Clustering/Neighbour  joining");
    TneighjoinForm* w = openedtree(bench, c.rows, c.columns);
    ASSERT_TRUE(w);
    auto* stop = w->findChild<QPushButton*>("stopButton");
    ASSERT_TRUE(stop);
    if (c.bootn > 0) {
      bench.setoption("bootEdit", QString::number(c.bootn));
      setrandomseed(-2);
      EXPECT_TRUE(bench.click("recomputeButton"));
      ASSERT_TRUE(bench.waitidle());
    }
    setrandomseed(-2);
    const std::vector<njnode> ref = njforeground(*w->data, c.bootn);
    ASSERT_NE(w->root, nullptr);
    EXPECT_EQ(w->root->nodesabove, c.rows);
    EXPECT_TRUE(njform(w->root) == ref);
    EXPECT_EQ(w->bootn, c.bootn);
    EXPECT_EQ(w->errflag, 0);
    EXPECT_FALSE(stop->isVisible());
    const nj::nodetypeP root = w->root;
    const std::size_t drawn = w->grc->grobjects.size();
    const QStringList sheet = sheetcells(bench);

    bench.setoption("bootEdit", c.longboot);
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_TRUE(stop->isVisible());
    EXPECT_FALSE(w->recomputeButton->isEnabled());
    EXPECT_TRUE(turnsandadvances(*w->ProgressBar1, 60000))
        << "the bar stayed at " << w->ProgressBar1->value();
    EXPECT_EQ(pendingpooltasks(), 1);
    expectstopends(bench, *stop);
    EXPECT_TRUE(w->recomputeButton->isEnabled());
    EXPECT_EQ(w->root, root);
    EXPECT_TRUE(njform(w->root) == ref);
    EXPECT_EQ(w->bootn, c.bootn);
    EXPECT_EQ(w->grc->grobjects.size(), drawn);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});

    // The stopped run drains first; the next one draws from the generator as the foreground did.
    bench.setoption("bootEdit", QString::number(c.bootn));
    setrandomseed(-2);
    EXPECT_TRUE(bench.click("recomputeButton"));
    ASSERT_TRUE(bench.waitidle());
    EXPECT_TRUE(njform(w->root) == ref);

    bench.setoption("bootEdit", c.longboot);
    EXPECT_TRUE(bench.click("recomputeButton"));
    expectclosestops(bench, w, *w->ProgressBar1, 60000);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
  }
}

// The command run again on another selection while neighbour joining bootstraps replaces the run:
// the window shows the tree of the new copy, and the old run's tree never reaches it.
TEST(longrunscluster, neighbourjoiningnewselectionreplacestherun) {
  commandbench<TneighjoinForm> bench("Multivariate/Clustering/Neighbour  joining");
  TneighjoinForm* w = openedtree(bench, 200, 4);
  ASSERT_TRUE(w);
  replacedbyrows(bench, *w->ProgressBar1, "bootEdit", "1000");
  EXPECT_EQ(w->M, 20);
  ASSERT_NE(w->root, nullptr);
  EXPECT_EQ(w->root->nodesabove, 20);
  EXPECT_EQ(w->bootn, 1000);
  // The tree of the 20 rows; its supports come from draws that the old run shared.
  std::vector<njnode> tree = njform(w->root);
  for (njnode& n : tree)
    n.numrep = 0;
  EXPECT_TRUE(tree == njforeground(*w->data, 0));
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
}

// n rows of m columns as generatedsheet makes them, then the two group columns A and B of each row.
QString groupedsheet(int n, int m, const std::function<std::pair<int, int>(int row)>& levels) {
  const QStringList lines = generatedsheet(n, m).split('\n');
  QString s = lines[0] + QStringLiteral("\tGroup\tGroup\n") + lines[1] + QStringLiteral("\tA\tB");
  for (int i = 1; i <= n; ++i) {
    const auto [a, b] = levels(i);
    s += QStringLiteral("\n%1\t%2\t%3").arg(lines[i + 1]).arg(a).arg(b);
  }
  return s;
}

// The values after the report's 150-pixel stops: P, then R and p of factor A and of factor B.
QStringList reportvalues(const QString& report) {
  QStringList values;
  const QString stop = QStringLiteral("<ind x=\"150\">");
  for (qsizetype at = report.indexOf(stop); at >= 0; at = report.indexOf(stop, at)) {
    at += stop.size();
    values << report.mid(at, report.indexOf(QStringLiteral("<br>"), at) - at);
  }
  return values;
}

// The ranked Euclidean distances of the given rows of data, in this order.
TarrayDD rankedeuclidean(const Tmyarray& data, const std::vector<int>& rows) {
  const int n = static_cast<int>(rows.size()), m = data.numcolumns;
  TarrayDD X(n + 1, m + 1, 0.0), c(n + 1, n + 1, 0.0);
  for (int r = 0; r < n; ++r)
    for (int j = 1; j <= m; ++j)
      X[r + 1][j] = data.arr[rows[static_cast<std::size_t>(r)]][j];
  std::int32_t err = 0;
  distanceindices().at(0).distance(X, c, n, m, err, distanceoptions{});
  EXPECT_EQ(err, 0);
  rankdistances(c, n);
  return c;
}

// The two tests of the two-way ANOSIM with replication by the permutation routines, from the
// generator as it stands: each factor within every level of the other, as the report gives them.
QStringList replicatedforeground(const Tmyarray& data, std::int64_t P) {
  QStringList values{QString::number(P)};
  const int M = data.numrows;
  for (const bool factorA : {true, false}) {
    const TarrayI& levels = factorA ? data.group2nums : data.group1nums;
    const TarrayI& labels = factorA ? data.group1nums : data.group2nums;
    const int nlevels = factorA ? data.numgroups2 : data.numgroups1;
    std::vector<double> Rsum(static_cast<std::size_t>(P), 0.0);
    double R = 0;
    for (int b = 1; b <= nlevels; ++b) {
      std::vector<int> rows;
      for (int i = 1; i <= M; ++i)
        if (levels[i] == b) rows.push_back(i);
      const TarrayDD c = rankedeuclidean(data, rows);
      const int n = static_cast<int>(rows.size());
      TarrayI h(n + 1, 0);
      for (int r = 0; r < n; ++r)
        h[r + 1] = labels[rows[static_cast<std::size_t>(r)]];
      double Rb = 0;
      EXPECT_TRUE(anosimlevel(c, h, n, M, P, Rsum, Rb));
      R += Rb;
    }
    const double p = averagedanosimp(R, Rsum, nlevels);
    values << QString::fromStdString(formatg(R, 5)) << QString::fromStdString(formatg(p, 5));
  }
  return values;
}

// The same without replication: every level's ranked distances with the tested factor's levels
// reordered by transpositions, the reorderings going on from level to level.
QStringList norepforeground(const Tmyarray& data, std::int64_t P) {
  QStringList values{QString::number(P)};
  for (const bool factorA : {true, false}) {
    const TarrayI& levels = factorA ? data.group2nums : data.group1nums;
    const TarrayI& labels = factorA ? data.group1nums : data.group2nums;
    const int nlevels = factorA ? data.numgroups2 : data.numgroups1;
    const int nlabels = factorA ? data.numgroups1 : data.numgroups2;
    const int K = nlabels * (nlabels - 1) / 2;
    TarrayDD V(K + 1, nlevels + 1, 0.0);
    std::vector<TarrayI> order(static_cast<std::size_t>(nlevels) + 1);
    auto column = [&](int b, const TarrayI& pi) {
      std::vector<int> rows(static_cast<std::size_t>(nlabels));
      for (int i = 1; i <= data.numrows; ++i)
        if (levels[i] == b) rows[static_cast<std::size_t>(pi[labels[i]] - 1)] = i;
      lowerranks(rankedeuclidean(data, rows), nlabels, V, b);
    };
    TarrayI pi(nlabels + 1, 0);
    for (int a = 1; a <= nlabels; ++a)
      pi[a] = a;
    for (int b = 1; b <= nlevels; ++b)
      column(b, pi);
    const double R = meanspearman(V, K, nlevels);
    std::int64_t count = 0;
    for (std::int64_t j = 1; j <= P; ++j) {
      for (int b = 1; b <= nlevels; ++b) {
        randomtranspositions(pi, nlabels, nlabels);
        column(b, pi);
      }
      if (meanspearman(V, K, nlevels) >= R) ++count;
    }
    values << QString::fromStdString(formatg(R, 5))
           << QString::fromStdString(formatg(permutationp(count, P), 5));
  }
  return values;
}

// The two two-way ANOSIM windows on thousands of rows: the first run, stopped before it reports,
// says "Stopped"; a run to its end gives the routines' R and p for the same seed; a new count while
// a run goes on replaces it; a long run keeps the event loop turning and the bar moving until Stop,
// which leaves the report and the sheet as they were, and closing the window stops the next one.
TEST(longrunscluster, twowayanosimstoppableandasintheforeground) {
  const struct {
    const char* name;
    const char* path;
    QString sheet;
    std::function<QStringList(const Tmyarray&, std::int64_t)> foreground;
    const char* longP;  // the permutations of a long run, some seconds at least
  } cases[] = {
      {"replicated", "Multivariate/Tests/Two-way ANOSIM",
       groupedsheet(600, 4,
                    [](int i) {
                      return std::pair{i % 2 + 1, (i / 2) % 3 + 1};
                    }),
       replicatedforeground, "99999"},
      // Every permutation takes the distances of all 30 levels anew.
      {"without replication", "Multivariate/Tests/Two-way ANOSIM without replication",
       groupedsheet(900, 4,
                    [](int i) {
                      return std::pair{(i - 1) % 30 + 1, (i - 1) / 30 + 1};
                    }),
       norepforeground, "9999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(QString::fromLatin1(c.path));
    bench.sheet(c.sheet);
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    auto* report = w->findChild<Treportview*>("TMSFMXHTMLText1");
    auto* bar = w->findChild<QProgressBar*>("TMSFMXProgressBar1");
    ASSERT_TRUE(report && bar);
    Ttwowayform* f = dynamic_cast<Ttwowayform*>(w);
    ASSERT_TRUE(f);
    EXPECT_TRUE(eventsuntil([&] { return bar->value() > 0; }, 60000));
    EXPECT_EQ(report->text(), "Computing ...");
    expectstopends(bench, *w->findChild<QPushButton*>("stopButton"));
    EXPECT_EQ(report->text(), "Stopped");

    bench.setoption("NEdit", "99");
    setrandomseed(-2);
    EXPECT_TRUE(bench.click("recomputeButton"));
    ASSERT_TRUE(bench.waitidle());
    setrandomseed(-2);
    const QStringList ref = c.foreground(*f->arr, 99);
    EXPECT_EQ(reportvalues(report->text()), ref);
    EXPECT_EQ(f->errflag, 0);

    // A new count replaces the run under way; R does not depend on the draws the old one took.
    bench.setoption("NEdit", c.longP);
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_TRUE(eventsuntil([&] { return bar->value() > 0; }, 60000));
    bench.setoption("NEdit", "49");
    EXPECT_TRUE(bench.click("recomputeButton"));
    ASSERT_TRUE(bench.waitidle());
    const QStringList replaced = reportvalues(report->text());
    ASSERT_EQ(replaced.size(), 5);
    EXPECT_EQ(replaced[0], "49");
    EXPECT_EQ(replaced[1], ref[1]);
    EXPECT_EQ(replaced[3], ref[3]);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});

    expectstoppableandclosable(
        bench, w, "TMSFMXProgressBar1", {}, [](workbench&) {},
        [&](workbench&) {
          bench.setoption("NEdit", c.longP);
          EXPECT_TRUE(bench.click("recomputeButton"));
        });
  }
}

}  // namespace test_longrunscluster
