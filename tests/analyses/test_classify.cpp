#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <vector>

#include "analyses/classifiers/KnnUnit.h"
#include "analyses/classifiers/naivebayesUnit.h"
#include "analyses/clustering/dbscanUnit.h"
#include "app/numberbox.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_classify {

const QString dbscancommand = "Multivariate/Clustering/DBSCAN";
const QString knncommand = "Multivariate/Classifiers/K-nearest neighbors";
const QString nbcommand = "Multivariate/Classifiers/Naive Bayes";

QString fixture(const char* name) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  // Only the end is trimmed: the type row starts with a tab, the column of the row names.
  QString text = QString::fromUtf8(f.readAll());
  while (text.endsWith('\n') || text.endsWith('\r'))
    text.chop(1);
  return text;
}
QString fxb() { return fixture("cluster_fxb.txt"); }
QString fxe() { return fixture("classifier_fxe.txt"); }

std::vector<QString> column(const Tresultgrid& g, int c) {
  std::vector<QString> v;
  for (int r = 1; r < g.rowcount(); ++r)
    v.push_back(g.cell(c, r));
  return v;
}

// A sheet of rows x cols numbers, no two rows alike.
QString numbersheet(int rows, int cols) {
  QString s;
  for (int j = 0; j < cols; ++j)
    s += "\t-";
  s += "\n";
  for (int j = 0; j < cols; ++j)
    s += "\tv" + QString::number(j + 1);
  for (int i = 1; i <= rows; ++i) {
    s += "\nr" + QString::number(i);
    for (int j = 0; j < cols; ++j)
      s += "\t" + QString::number(i * (j + 2) % 17 + i);
  }
  return s;
}

template <class Form>
struct classifybench : commandbench<Form> {
  using commandbench<Form>::commandbench;
  Form* open(const QString& text, const QString& range = "all") {
    this->sheet(text);
    return this->run(range);
  }
  std::vector<QString> texts() { return this->messages().texts(); }
};

struct dbscanbench : classifybench<TdbscanForm> {
  dbscanbench() : classifybench(dbscancommand) {}
  void compute(const QString& minpts, const QString& eps) {
    setoption("minptsNumber", minpts);
    setoption("epsilonNumberBox", eps);
    ASSERT_TRUE(click("computeButton"));
    ASSERT_TRUE(waitidle());
  }
};

const std::vector<QString> fxbnames{"r1", "r2", "r3", "r4", "r5", "r6"};

TEST(dbscan, proposals) {
  struct {
    int rows, cols;
    int minpts;
  } cases[] = {
      {40, 2, 4},   // 2 x 2 below 40 div 4
      {40, 10, 10},  // 40 div 4
      {12, 1, 3},   // 2, held at the box's minimum
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.rows << " x " << k.cols);
    dbscanbench bench;
    TdbscanForm* w = bench.open(numbersheet(k.rows, k.cols));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->minptsNumber->value(), k.minpts);
    EXPECT_EQ(w->minptsNumber->minimum(), 3);
    EXPECT_EQ(w->minptsNumber->maximum(), k.rows);
  }

  dbscanbench bench;
  TdbscanForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "DBSCAN clustering");
  EXPECT_EQ(w->TabControl1->tabText(0), "Dbscan");
  EXPECT_EQ(w->TabControl1->tabText(1), "Kdist graph");
  EXPECT_EQ(w->corrCombo->count(), 25);
  EXPECT_EQ(w->corrCombo->currentText(), "Euclidean");
  EXPECT_EQ(w->corrCombo->maxVisibleItems(), 24);
  // R: max(dist(X)) = 8.60232526704263.
  EXPECT_NEAR(w->epsilonNumberBox->value(), 0.860232526704263, 1e-14);
  // Nothing is clustered before "Compute".
  EXPECT_EQ(w->dbscanGrid->rowcount(), 1);
  EXPECT_EQ(w->clustersLabel->text(), "-");
  EXPECT_EQ(w->noiseLabel->text(), "-");
  EXPECT_TRUE(w->PaintBox1->graph()->grobjects.empty());
  // Manhattan: r1 to r6 is 5 + 7.
  bench.setoption("corrCombo", "Manhattan");
  EXPECT_DOUBLE_EQ(w->epsilonNumberBox->value(), 1.2);
  EXPECT_EQ(w->dbscanGrid->rowcount(), 1);
  // Typed values are kept as they are.
  for (const char* typed : {"1234.5", "0.0123"}) {
    bench.setoption("epsilonNumberBox", typed);
    EXPECT_EQ(w->epsilonNumberBox->value(), QString(typed).toDouble());
  }
  EXPECT_TRUE(bench.texts().empty());
}

TEST(dbscan, clustersonfxb) {
  dbscanbench bench;
  TdbscanForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  // R: dbscan::dbscan(dist(X), 2.1, 3)$cluster is 1 1 1 2 2 2 (sklearn DBSCAN the same partition).
  bench.compute("3", "2.1");
  EXPECT_EQ(w->clustersLabel->text(), "2");
  EXPECT_EQ(w->noiseLabel->text(), "0");
  EXPECT_EQ(w->dbscanGrid->cell(0, 0), "Item");
  EXPECT_EQ(w->dbscanGrid->cell(1, 0), "Cluster");
  EXPECT_EQ(column(*w->dbscanGrid, 0), fxbnames);
  EXPECT_EQ(column(*w->dbscanGrid, 1), (std::vector<QString>{"1", "1", "1", "2", "2", "2"}));
  // R: sort(dbscan::kNNdist(X, k = 1)), drawn as one blue line through (rank, k-distance).
  EXPECT_EQ(elements(w->kdistvec), (std::vector<double>{1, 1, 1, 1, 2, 2}));
  grcontextP g = w->PaintBox1->graph();
  EXPECT_EQ(g->xlabeltext, "K-distance rank");
  EXPECT_EQ(g->ylabeltext, "K-distance");
  ASSERT_EQ(g->grobjects.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const grobject& o = *g->grobjects[i];
    EXPECT_EQ(o.otyp, otype::Line);
    EXPECT_EQ(o.Color, 0xFF0000FFu);
    EXPECT_EQ(o.x1, i + 1.0);
    EXPECT_EQ(o.x2, i + 2.0);
  }
  // The step from 1 to 2 lies between ranks 4 and 5.
  EXPECT_EQ(g->grobjects[3]->y1, 1);
  EXPECT_EQ(g->grobjects[3]->y2, 2);
  EXPECT_EQ(g->xscalestart, 1);
  EXPECT_EQ(g->xscaleend, 6);
  EXPECT_EQ(g->yscalestart, 1);
  EXPECT_EQ(g->yscaleend, 2);

  // Every row noise (R: cluster 0 for all).
  bench.compute("3", "1.5");
  EXPECT_EQ(w->clustersLabel->text(), "0");
  EXPECT_EQ(w->noiseLabel->text(), "6");
  EXPECT_EQ(column(*w->dbscanGrid, 1), std::vector<QString>(6, "-1"));
  EXPECT_EQ(g->grobjects.size(), 5u);  // the graph redrawn, not added to

  // Changing the options alone clusters nothing.
  bench.setoption("epsilonNumberBox", "2.1");
  bench.setoption("minptsNumber", "4");
  EXPECT_EQ(w->clustersLabel->text(), "0");
  EXPECT_TRUE(bench.texts().empty());
}

TEST(dbscan, noisepointreachedlater) {
  dbscanbench bench;
  TdbscanForm* w = bench.open("\t-\n\tx\na\t0\nb\t1\nc\t2\nd\t3");
  ASSERT_NE(w, nullptr);
  bench.compute("3", "1.5");
  // a is noise until b's cluster reaches it (R: dbscan(dist(0:3), 1.5, 3) one cluster).
  EXPECT_EQ(column(*w->dbscanGrid, 1), std::vector<QString>(4, "1"));
  EXPECT_EQ(w->clustersLabel->text(), "1");
  EXPECT_EQ(w->noiseLabel->text(), "0");
}

TEST(dbscan, copyanddistancefailure) {
  dbscanbench bench;
  TdbscanForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  bench.compute("3", "2.1");
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), gridtotext(*w->dbscanGrid));
  EXPECT_TRUE(clipboard->text().startsWith("Item\tCluster\r\nr1\t1\r\n"));
  w->TabControl1->setCurrentIndex(1);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->image().size(), w->PaintBox1->graph()->bitmap.size());

  // Jukes-Cantor on FX-B: r1 and r4 differ in both columns. The proposal is 0 and "Compute" keeps
  // the results on screen.
  const QString table = gridtotext(*w->dbscanGrid);
  bench.setoption("corrCombo", "Jukes-Cantor");
  const std::vector<QString> failure{"Error: Undefined Jukes-Cantor distance (p>0.75)",
                                     "Error: Error in distance computation"};
  EXPECT_EQ(bench.texts(), failure);
  EXPECT_EQ(w->epsilonNumberBox->value(), 0);
  bench.messages().clear();
  ASSERT_TRUE(bench.click("computeButton"));
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(bench.texts(), failure);
  EXPECT_EQ(gridtotext(*w->dbscanGrid), table);
  EXPECT_EQ(w->clustersLabel->text(), "2");
  EXPECT_EQ(w->PaintBox1->graph()->grobjects.size(), 5u);
}

// A refused selection leaves the window with its copy: "Compute" clusters the earlier data.
TEST(dbscan, refusedselectionkeepsthecopy) {
  dbscanbench bench;
  bench.sheet(fxb() + "\nr7\t1\tabc");
  TdbscanForm* w = bench.run("A1:B6");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(bench.select("A1:B7"));
  ASSERT_EQ(bench.command(dbscancommand).status, workbench::outcome::ran);
  ASSERT_EQ(bench.texts().size(), 1u);
  EXPECT_TRUE(bench.texts()[0].startsWith("Error: Invalid value \""));
  EXPECT_TRUE(w->isVisible());
  bench.compute("3", "2.1");
  EXPECT_EQ(column(*w->dbscanGrid, 0), fxbnames);
  EXPECT_EQ(column(*w->dbscanGrid, 1), (std::vector<QString>{"1", "1", "1", "2", "2", "2"}));
}

namespace {

// The classification runs as a background task.
struct knnbench : taskbench<TknnForm> {
  knnbench() : taskbench(knncommand) {}
  TknnForm* open(const QString& text, const QString& range = "all") {
    sheet(text);
    return run(range);
  }
  std::vector<QString> texts() { return messages().texts(); }
};
struct nbbench : classifybench<TnaivebayesForm> {
  nbbench() : classifybench(nbcommand) {}
};

const std::vector<QString> unknownnames{"r7", "r8", "r9"};

}  // namespace

TEST(knn, fxe) {
  knnbench bench;
  TknnForm* w = bench.open(fxe());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "K-nearest neigbors classification");
  EXPECT_EQ(w->corrCombo->count(), 25);
  EXPECT_EQ(w->corrCombo->maxVisibleItems(), 24);
  EXPECT_TRUE(w->dudaniRadio->isChecked());
  EXPECT_EQ(w->kSpin->value(), 2);
  EXPECT_EQ(w->kSpin->maximum(), 5);
  // Default K = 2 with Dudani: the nearest neighbour alone has weight.
  EXPECT_EQ(w->knnGrid->cell(0, 0), "Row");
  EXPECT_EQ(w->knnGrid->cell(1, 0), "Group");
  EXPECT_EQ(column(*w->knnGrid, 0), unknownnames);
  EXPECT_EQ(column(*w->knnGrid, 1), (std::vector<QString>{"x", "y", "y"}));
  EXPECT_EQ(w->jackLabel->text(), "100");
  // R: class::knn(train, test, cl, 1) gives x, y, y; knn.cv(train, cl, 1) every row right.
  for (const char* weighting : {"noneRadio", "gouRadio", "inverseRadio", "dudaniRadio"}) {
    bench.setoption(weighting, "true");
    bench.setoption("kSpin", "1");
    ASSERT_TRUE(bench.click("computeButton"));
    EXPECT_EQ(column(*w->knnGrid, 1), (std::vector<QString>{"x", "y", "y"})) << weighting;
    EXPECT_EQ(w->jackLabel->text(), "100") << weighting;
  }
  EXPECT_TRUE(bench.texts().empty());
}

TEST(knn, recomputeonly) {
  knnbench bench;
  TknnForm* w = bench.open(fxe());
  ASSERT_NE(w, nullptr);
  // K = 4 without weights: r9's nearest are r6, r4 (y) and r1, r2 (x), a tie that goes to x, the
  // group met first. Leaving out a y row, its two y rows tie with two x rows: 3 of 6 right (by hand).
  bench.setoption("kSpin", "4");
  bench.setoption("noneRadio", "true");
  EXPECT_EQ(column(*w->knnGrid, 1), (std::vector<QString>{"x", "y", "y"}));
  EXPECT_EQ(w->jackLabel->text(), "100");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(column(*w->knnGrid, 1), (std::vector<QString>{"x", "y", "x"}));
  EXPECT_EQ(w->jackLabel->text(), "50");
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), "Row\tGroup\r\nr7\tx\r\nr8\ty\r\nr9\tx\r\n");
}

// The checks of both classifiers, in their order; a selection that passes them computes.
TEST(classifiers, checks) {
  const QString norows = "\t-\tGroup\n\tv\tGroup\na\t1\tx\nb\t2\ty\nc\t3\t?";
  const QString nogroup = "\t-\n\tv\na\t1\nb\t2\nc\t3\nd\t4";
  const QString onlyunknown = "\t-\tGroup\n\tv\tGroup\na\t1\t?\nb\t2\t?\nc\t3\t?\nd\t4\t?";
  const QString oneknown = "\t-\tGroup\n\tv\tGroup\na\t1\tx\nb\t2\tx\nc\t3\t?\nd\t4\tx";
  const QString nounknown = "\t-\tGroup\n\tv\tGroup\na\t1\tx\nb\t2\ty\nc\t3\tx\nd\t4\ty";
  const QString twounknown = "\t-\tGroup\n\tv\tGroup\na\t1\tx\nb\t2\ty\nc\t3\t?\nd\t4\t?";
  const QString oneunknown = "\t-\tGroup\n\tv\tGroup\na\t1\tx\nb\t2\ty\nc\t3\tx\nd\t1.2\t?";
  struct {
    const char* name;
    const QString& sheet;
    QString message;
  } cases[] = {
      {"3 rows", norows, "Error: Must have at least 4 rows"},
      {"no Group column", nogroup, "Error: Must have at least two groups, and unknowns"},
      {"only unknowns", onlyunknown, "Error: Must have at least two groups, and unknowns"},
      {"one group", oneknown, "Error: Must have at least two groups, and unknowns"},
      {"no unknown", nounknown, "Error: No rows with missing group (\"?\") to classify"},
      {"2 of 4 unknown", twounknown, "Error: Too few rows in training set"},
  };
  for (const QString& path : {knncommand, nbcommand}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(path.toStdString() + ": " + k.name);
      workbench bench;
      bench.fill(k.sheet, 3, 1);
      ASSERT_TRUE(bench.select("all"));
      ASSERT_EQ(bench.command(path).status, workbench::outcome::ran);
      EXPECT_EQ(bench.messages().texts(), std::vector<QString>{k.message});
      ASSERT_NE(bench.commandwindow(), nullptr);
      EXPECT_FALSE(bench.commandwindow()->isVisible());
    }
  }
  knnbench bench;
  TknnForm* w = bench.open(oneunknown);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->kSpin->maximum(), 2);
  EXPECT_EQ(w->kSpin->value(), 2);
  // d's nearest are a (0.2, x) and b (0.8, y); Dudani gives b no weight.
  EXPECT_EQ(column(*w->knnGrid, 1), std::vector<QString>{"x"});
  EXPECT_TRUE(bench.texts().empty());
}

// A refused selection leaves an open classifier as it was; "Recompute" works on its copy.
TEST(classifiers, refusedselectionkeepsthewindow) {
  knnbench bench;
  TknnForm* w = bench.open(fxe());
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(bench.select("A1:C3"));
  ASSERT_EQ(bench.command(knncommand).status, workbench::outcome::ran);
  EXPECT_EQ(bench.texts(), std::vector<QString>{"Error: Must have at least 4 rows"});
  EXPECT_TRUE(w->isVisible());
  ASSERT_TRUE(w->arr);
  EXPECT_EQ(w->arr->numrows, 9);
  bench.setoption("kSpin", "1");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(column(*w->knnGrid, 0), unknownnames);
  EXPECT_EQ(column(*w->knnGrid, 1), (std::vector<QString>{"x", "y", "y"}));

  nbbench nb;
  TnaivebayesForm* v = nb.open(fxe());
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(nb.select("A1:C3"));
  ASSERT_EQ(nb.command(nbcommand).status, workbench::outcome::ran);
  EXPECT_TRUE(v->isVisible());
  ASSERT_TRUE(v->arr);
  EXPECT_EQ(v->arr->numrows, 9);
  EXPECT_EQ(column(*v->knnGrid, 1), (std::vector<QString>{"x", "y", "x"}));
}

TEST(naivebayes, fxe) {
  nbbench bench;
  TnaivebayesForm* w = bench.open(fxe());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Naive Bayes classification");
  // R: e1071::naiveBayes(train, cl) predicts x, y, x, and x for each left-out x row, y for each y.
  EXPECT_EQ(column(*w->knnGrid, 0), unknownnames);
  EXPECT_EQ(column(*w->knnGrid, 1), (std::vector<QString>{"x", "y", "x"}));
  EXPECT_EQ(w->jackLabel->text(), "100");
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), "Row\tGroup\r\nr7\tx\r\nr8\ty\r\nr9\tx\r\n");
  EXPECT_TRUE(bench.texts().empty());
}

TEST(naivebayes, missingcellsandundefinedscores) {
  {
    // Row 5's b empty, and a row 10 (2.6, empty) to classify. R: naiveBayes (NA cells left out)
    // predicts x, y, x, y. Leaving out r4 or r6 leaves y one known b: undefined, so they go wrong.
    QString sheet = fxe();
    sheet.replace("r5\t3.2\t0.7\ty", "r5\t3.2\t\ty");
    sheet += "\nr10\t2.6\t\t?";
    nbbench bench;
    TnaivebayesForm* w = bench.open(sheet);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(column(*w->knnGrid, 1), (std::vector<QString>{"x", "y", "x", "y"}));
    EXPECT_EQ(w->jackLabel->text(), "66.67");
  }
  {
    // Column a constant within each group: no group has a score, for the unknown rows or left out.
    const QString sheet = "\t-\t-\tGroup\n\ta\tb\tGroup\nr1\t1\t2.0\tx\nr2\t1\t2.2\tx\nr3\t1\t1.9\tx\n"
                          "r4\t3\t0.5\ty\nr5\t3\t0.7\ty\nr6\t3\t0.4\ty\nr7\t1\t2.1\t?\nr8\t2\t1\t?";
    nbbench bench;
    TnaivebayesForm* w = bench.open(sheet);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(column(*w->knnGrid, 1), (std::vector<QString>{"?", "?"}));
    EXPECT_EQ(w->jackLabel->text(), "0");
    EXPECT_TRUE(bench.texts().empty());
  }
}

TEST(naivebayes, manycolumns) {
  // FX-E with a and b repeated 200 times, and a row (2.2, 1.0) repeated alike: R e1071 gives y,
  // where the product of 400 densities underflows to 0 for both groups.
  const char* rows[][3] = {{"1.0", "2.0", "x"}, {"1.2", "2.2", "x"}, {"0.8", "1.9", "x"}, {"3.0", "0.5", "y"},
                           {"3.2", "0.7", "y"}, {"2.9", "0.4", "y"}, {"2.2", "1.0", "?"}};
  QString types, names;
  for (int j = 0; j < 400; ++j) {
    types += "\t-";
    names += "\tc" + QString::number(j + 1);
  }
  QString sheet = types + "\tGroup\n" + names + "\tGroup";
  for (int i = 0; i < 7; ++i) {
    sheet += "\nr" + QString::number(i + 1);
    for (int j = 0; j < 400; ++j)
      sheet += QString("\t") + rows[i][j % 2];
    sheet += QString("\t") + rows[i][2];
  }
  nbbench bench;
  TnaivebayesForm* w = bench.open(sheet);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->n, 400);
  EXPECT_EQ(column(*w->knnGrid, 1), std::vector<QString>{"y"});
  EXPECT_EQ(w->jackLabel->text(), "100");
}

}  // namespace test_classify
