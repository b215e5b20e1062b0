#include <gtest/gtest.h>

#include <array>

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <vector>

#include "analyses/clustering/kmeansUnit.h"
#include "analyses/clustering/kmedoidsUnit.h"
#include "analyses/clustering/silhouette.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/qtprint.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_partitional {

const QString kmeanscommand = "Multivariate/Clustering/K-means";
const QString kmedoidscommand = "Multivariate/Clustering/K-medoids";

QString fxb() {
  QFile f(QString(LUMO_TEST_DATA) + "/cluster_fxb.txt");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QString::fromUtf8(f.readAll()).trimmed();
}
// FX-B with 1 added to every value: no row of zeros.
const QString fxbplusone = "\t-\t-\n\tx\ty\nr1\t1\t1\nr2\t2\t1\nr3\t1\t3\nr4\t6\t6\nr5\t7\t6\nr6\t6\t8";

std::vector<QString> column(const Tresultgrid& g, int c) {
  std::vector<QString> v;
  for (int r = 1; r < g.rowcount(); ++r)
    v.push_back(g.cell(c, r));
  return v;
}

std::vector<const grobject*> objects(grcontextP g, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : g->grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

const std::vector<QString> fxbclusters{"2", "2", "2", "1", "1", "1"};
const std::vector<QString> fxbnames{"r1", "r2", "r3", "r4", "r5", "r6"};

// The windows compute in the background: each step of a test reads the window as its run has left it.
template <class Form>
struct partitionbench : commandbench<Form> {
  explicit partitionbench(const QString& path) : commandbench<Form>(path) {}
  Form* run(const QString& range = "all") {
    Form* w = commandbench<Form>::run(range);
    EXPECT_TRUE(this->waitidle());
    return w;
  }
  Form* open(const QString& text, const QString& range = "all") {
    this->sheet(text);
    return run(range);
  }
  void setoption(const QString& name, const QString& value) {
    commandbench<Form>::setoption(name, value);
    EXPECT_TRUE(this->waitidle());
  }
  void clusters(int k) { setoption("groupSpin", QString::number(k)); }
  std::vector<QString> texts() { return this->messages().texts(); }
};

struct kmeansbench : partitionbench<TkmeansForm> {
  kmeansbench() : partitionbench(kmeanscommand) {}
  void seed(const char* entry) { setoption("seedCombo", entry); }
};
struct kmedoidsbench : partitionbench<TkmedoidsForm> {
  kmedoidsbench() : partitionbench(kmedoidscommand) {}
};

TEST(kmeans, twoclustersfromseedone) {
  kmeansbench bench;
  TkmeansForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "K-means clustering");
  EXPECT_EQ(w->seedCombo->count(), 21);
  EXPECT_EQ(w->seedCombo->currentText(), "None");
  EXPECT_EQ(w->groupSpin->maximum(), 6);
  EXPECT_EQ(w->TabControl1->tabText(0), "k-means");
  EXPECT_EQ(w->TabControl1->tabText(1), "Silhouette");
  EXPECT_EQ(w->TabControl1->tabText(2), "Silh. table");
  bench.seed("1");
  // The centres drawn are r6 and r2, so the clusters are numbered from r6's.
  EXPECT_EQ(elements(w->startrows), (std::vector<std::int32_t>{6, 2}));
  EXPECT_EQ(w->kmeansGrid->cell(0, 0), "Item");
  EXPECT_EQ(w->kmeansGrid->cell(1, 0), "Cluster");
  EXPECT_EQ(column(*w->kmeansGrid, 0), fxbnames);
  EXPECT_EQ(column(*w->kmeansGrid, 1), fxbclusters);
  // R: kmeans(X, X[c(6, 2), ], algorithm = "Lloyd"): tot.withinss 6.666667, totss 81.66667;
  // cluster::silhouette(cl, dist(X)): mean 0.755555.
  EXPECT_EQ(w->wgssLabel->text(), "6.6667");
  EXPECT_EQ(w->fLabel->text(), "11.25");
  EXPECT_EQ(w->varLabel->text(), "91.837");
  EXPECT_EQ(w->silLabel->text(), "0.75555");
  EXPECT_TRUE(w->silhouette->silhouetteNote->isHidden());

  // The silhouette table, cluster by cluster in decreasing width (R: the widths above).
  const Tresultgrid& table = *w->silhouette->silhouetteGrid;
  EXPECT_EQ(table.cell(2, 0), "Silhouette");
  EXPECT_EQ(column(table, 0), (std::vector<QString>{"r5", "r4", "r6", "r1", "r2", "r3"}));
  EXPECT_EQ(column(table, 1), (std::vector<QString>{"1", "1", "1", "2", "2", "2"}));
  EXPECT_EQ(column(table, 2),
            (std::vector<QString>{"0.77516", "0.7669", "0.7323", "0.80838", "0.77461", "0.67598"}));
  EXPECT_TRUE(bench.texts().empty());
}

// FX-B + 1 scaled by 1e-300: squared differences underflowed to 0 and gave F "inf". The partition
// and the ratios do not depend on the scale (nor on the 1 added): R's figures of the test above.
TEST(kmeans, valuesnear1e300) {
  QString tiny = "\t-\t-\n\tx\ty";
  const std::vector<std::array<int, 2>> rows = {{1, 1}, {2, 1}, {1, 3}, {6, 6}, {7, 6}, {6, 8}};
  for (std::size_t i = 0; i < rows.size(); ++i)
    tiny += QString("\nr%1\t%2e-300\t%3e-300").arg(i + 1).arg(rows[i][0]).arg(rows[i][1]);
  kmeansbench bench;
  TkmeansForm* w = bench.open(tiny);
  ASSERT_NE(w, nullptr);
  bench.seed("1");
  EXPECT_EQ(column(*w->kmeansGrid, 1), fxbclusters);
  EXPECT_EQ(w->fLabel->text(), "11.25");
  EXPECT_EQ(w->varLabel->text(), "91.837");
  EXPECT_EQ(w->silLabel->text(), "0.75555");
  EXPECT_TRUE(bench.texts().empty());
}

// A 1E300 cell among values near 1: scaled to the largest, the others' squared differences fall
// to 0, which showed WGSS 0 and F "inf" for clusters that are not of equal rows. Whichever centres
// a seed draws, the value is named and no perfect clustering is shown.
TEST(kmeans, onehugecell) {
  QString huge = fxbplusone;
  huge.replace("r1\t1\t1", "r1\t1E300\t1");
  kmeansbench bench;
  TkmeansForm* w = bench.open(huge);
  ASSERT_NE(w, nullptr);
  for (const char* seed : {"1", "2", "3", "4", "5"}) {
    SCOPED_TRACE(seed);
    bench.messages().clear();
    bench.seed(seed);
    EXPECT_EQ(bench.texts(),
              std::vector<QString>{
                  "Error: Column \"x\", row r1: a value of 1E300 is too large for this computation"});
    EXPECT_NE(w->fLabel->text(), "inf");
  }
}

TEST(kmeans, silhouetteplot) {
  kmeansbench bench;
  bench.sheet(fxb());
  // Row colours of their own, so that each label's colour names its row.
  bench.fill("#FF000001\n#FF000002\n#FF000003\n#FF000004\n#FF000005\n#FF000006", colorcol, firstdatarow);
  TkmeansForm* w = bench.run();
  ASSERT_NE(w, nullptr);
  bench.seed("1");
  grcontextP g = w->silhouette->PaintBox1->graph();
  EXPECT_EQ(g->discretecolorscheme, 1);
  EXPECT_FALSE(g->ylabels);
  // One bar per row from h - 1 to h - 0.1, h = 6 for the first down to 1; r5 heads cluster 1.
  const auto bars = objects(g, otype::Rec);
  ASSERT_EQ(bars.size(), 6u);
  EXPECT_EQ(bars[0]->x1, 0);
  EXPECT_NEAR(bars[0]->x2, 0.77516, 5e-6);
  EXPECT_EQ(bars[0]->y1, 5);
  EXPECT_DOUBLE_EQ(bars[0]->y2, 5.9);
  EXPECT_EQ(bars[5]->y1, 0);
  EXPECT_EQ(bars[0]->Color, bars[2]->Color);
  EXPECT_NE(bars[2]->Color, bars[3]->Color);
  for (const grobject* b : bars) {
    EXPECT_TRUE(b->nostroke);
    EXPECT_FALSE(b->transparent);
    EXPECT_EQ(b->tag, 1);
  }
  // The cluster numbers in the middle of their blocks: (7 + 4 - 2) / 2 and (4 + 1 - 2) / 2.
  const auto numbers = objects(g, otype::Txt);
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers[0]->text, "1");
  EXPECT_EQ(numbers[0]->y1r, 4.5);
  EXPECT_EQ(numbers[1]->text, "2");
  EXPECT_EQ(numbers[1]->y1r, 1.5);
  EXPECT_EQ(numbers[1]->tag, 2);

  bench.setoption("ylabelsCheck", "true");
  EXPECT_TRUE(g->ylabels);
  EXPECT_EQ(g->N, 6);
  EXPECT_EQ(g->xlabeloffset, 5.5);
  ASSERT_TRUE(g->ylabelstringlist);
  EXPECT_EQ(*g->ylabelstringlist, (QStringList{"r5", "r4", "r6", "r1", "r2", "r3"}));
  const Talphacolor colours[] = {0xFF000005, 0xFF000004, 0xFF000006, 0xFF000001, 0xFF000002, 0xFF000003};
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(g->ylabelcolors[i], colours[i - 1]) << i;
  bench.setoption("ylabelsCheck", "false");
  EXPECT_FALSE(g->ylabels);
  EXPECT_EQ(objects(g, otype::Rec).size(), 6u);
}

TEST(kmeans, limitsandseeds) {
  {
    kmeansbench bench;
    TkmeansForm* w = bench.open(fxb());
    ASSERT_NE(w, nullptr);
    bench.clusters(1);
    EXPECT_EQ(column(*w->kmeansGrid, 1), std::vector<QString>(6, "1"));
    EXPECT_EQ(w->wgssLabel->text(), "81.667");  // the total sum of squares
    EXPECT_EQ(w->fLabel->text(), "0");
    EXPECT_EQ(w->varLabel->text(), "0");
    EXPECT_EQ(w->silLabel->text(), "1");
    EXPECT_EQ(w->wgss, w->totss);
  }
  {
    kmeansbench bench;
    TkmeansForm* w = bench.open(fxbplusone);
    ASSERT_NE(w, nullptr);
    bench.clusters(6);
    EXPECT_EQ(w->wgssLabel->text(), "0");
    EXPECT_EQ(w->fLabel->text(), "inf");
    EXPECT_EQ(w->varLabel->text(), "100");
    EXPECT_EQ(column(*w->silhouette->silhouetteGrid, 2), std::vector<QString>(6, "0"));
    // Widths of 0 draw no bar; the six numbers still stand.
    EXPECT_TRUE(objects(w->silhouette->PaintBox1->graph(), otype::Rec).empty());
    EXPECT_EQ(objects(w->silhouette->PaintBox1->graph(), otype::Txt).size(), 6u);
  }
  {
    kmeansbench bench;
    TkmeansForm* w = bench.open(fxb());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->computeButton->isEnabled());
    bench.seed("3");
    EXPECT_FALSE(w->computeButton->isEnabled());
    const std::vector<std::int32_t> first = elements(w->c), firststart = elements(w->startrows);
    bench.seed("5");
    EXPECT_NE(elements(w->startrows), firststart);
    bench.seed("3");
    EXPECT_EQ(elements(w->startrows), firststart);
    EXPECT_EQ(elements(w->c), first);
    bench.seed("None");
    EXPECT_TRUE(w->computeButton->isEnabled());
    // "Recompute" and "None" continue the sequence where it stands.
    secondrandomseed(1);
    secondrandomint(1000);
    ASSERT_TRUE(bench.click("computeButton"));
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(elements(w->startrows), (std::vector<std::int32_t>{6, 2}));
  }
  {
    // r3's missing y is clustered as the mean of the others, 3.4: one cluster's sum of squares is
    // 38.8333 (x) + 41.2 (y).
    kmeansbench bench;
    TkmeansForm* w =
        bench.open("\t-\t-\n\tx\ty\nr1\t0\t0\nr2\t1\t0\nr3\t0\t\nr4\t5\t5\nr5\t6\t5\nr6\t5\t7", "A1:B6");
    ASSERT_NE(w, nullptr);
    EXPECT_DOUBLE_EQ(w->arr->arr[3][2] * w->unit, 3.4);  // the copy is held in units of a power of two
    bench.clusters(1);
    EXPECT_EQ(w->wgssLabel->text(), "80.033");
  }
}

TEST(kmeans, copybytab) {
  kmeansbench bench;
  TkmeansForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), gridtotext(*w->kmeansGrid));
  EXPECT_TRUE(clipboard->text().startsWith("Item\tCluster\r\nr1\t"));
  w->TabControl1->setCurrentIndex(2);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), gridtotext(*w->silhouette->silhouetteGrid));
  w->TabControl1->setCurrentIndex(1);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->image().size(), w->silhouette->PaintBox1->graph()->bitmap.size());
}

TEST(kmeans, silhouetteleftoutformanyrows) {
  QString sheet = "\t-\n\tx";
  for (int i = 1; i <= TkmeansForm::maxsilhouetterows + 1; ++i)
    sheet += "\nr" + QString::number(i) + "\t" + QString::number(i % 10);
  kmeansbench bench;
  TkmeansForm* w = bench.open(sheet);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kmeansGrid->rowcount(), TkmeansForm::maxsilhouetterows + 2);
  EXPECT_EQ(w->silLabel->text(), "-");
  // The window says why the widths are missing, on the plot's tab and in the table.
  const QString why =
      "The silhouette is not computed for more than 10,000 rows: its time grows with the square "
      "of the number of rows";
  EXPECT_FALSE(w->silhouette->silhouetteNote->isHidden());
  EXPECT_EQ(w->silhouette->silhouetteNote->text(), why);
  EXPECT_EQ(w->silhouette->silhouetteGrid->rowcount(), 2);
  EXPECT_EQ(w->silhouette->silhouetteGrid->cell(0, 1), why);
  EXPECT_TRUE(objects(w->silhouette->PaintBox1->graph(), otype::Rec).empty());
}

TEST(kmedoids, twoclusters) {
  kmedoidsbench bench;
  TkmedoidsForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "K-medoids clustering");
  EXPECT_EQ(w->corrCombo->count(), 25);
  EXPECT_EQ(w->corrCombo->currentText(), "Euclidean");
  EXPECT_EQ(w->corrCombo->maxVisibleItems(), 24);
  EXPECT_EQ(w->TabControl1->tabText(0), "k-medoids");
  // R: cluster::pam(dist(X), 2): medoids rows 1 and 4, objective 1 x 6 rows; silhouette mean 0.755555.
  EXPECT_EQ(elements(w->buildmm), (std::vector<std::int32_t>{4, 2}));
  EXPECT_EQ(elements(w->mm), (std::vector<std::int32_t>{4, 1}));
  EXPECT_EQ(w->swaps, 1);
  EXPECT_EQ(column(*w->kmedoidsGrid, 0), fxbnames);
  EXPECT_EQ(column(*w->kmedoidsGrid, 1), fxbclusters);
  EXPECT_EQ(w->wgssLabel->text(), "6");
  EXPECT_EQ(w->silLabel->text(), "0.75555");
  EXPECT_EQ(column(*w->silhouette->silhouetteGrid, 0),
            (std::vector<QString>{"r5", "r4", "r6", "r1", "r2", "r3"}));

  bench.clusters(1);
  EXPECT_EQ(elements(w->mm), std::vector<std::int32_t>{4});
  EXPECT_EQ(column(*w->kmedoidsGrid, 1), std::vector<QString>(6, "1"));
  EXPECT_EQ(w->wgssLabel->text(), "22.305");  // R: pam(dist(X), 1)$objective x 6 = 22.30514
  bench.clusters(6);
  EXPECT_EQ(w->wgssLabel->text(), "0");
  EXPECT_EQ(column(*w->silhouette->silhouetteGrid, 2), std::vector<QString>(6, "0"));
  EXPECT_TRUE(bench.texts().empty());
}

TEST(kmedoids, indexcountsfromthenextrecomputation) {
  kmedoidsbench bench;
  TkmedoidsForm* w = bench.open(fxb());
  ASSERT_NE(w, nullptr);
  bench.setoption("corrCombo", "Manhattan");
  EXPECT_EQ(w->silLabel->text(), "0.75555");
  bench.clusters(3);
  bench.clusters(2);
  // R: pam(dist(X, "manhattan"), 2): the same medoids and objective 6; silhouette mean 0.7986532.
  EXPECT_EQ(w->wgssLabel->text(), "6");
  EXPECT_EQ(w->silLabel->text(), "0.79865");
  // "Mixed" asks for its indices at every computation.
  bench.setoption("corrCombo", "Mixed");
  for (int k : {3, 2}) {
    bench.messages().queue(
        dialogaction([](QDialog& d) { d.findChild<QPushButton*>("closeButton")->click(); }));
    bench.clusters(k);
  }
  EXPECT_EQ(bench.messages().dialogs.size(), 2u);
}

TEST(kmedoids, distancefailure) {
  // Jukes-Cantor on FX-B: r1 and r4 differ in both columns, p = 1.
  const std::vector<QString> failure{"Error: Undefined Jukes-Cantor distance (p>0.75)",
                                     "Error: Error in distance computation"};
  {
    // A first run that fails shows no window: two rows without a common known value.
    kmedoidsbench bench;
    TkmedoidsForm* w = bench.open("\t-\t-\n\tx\ty\na\t1\t\nb\t\t2");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(bench.texts(),
              (std::vector<QString>{"Error: Matrix contains pairs of rows with no common known values",
                                    "Error: Error in distance computation"}));
    EXPECT_FALSE(w->isVisible());
  }
  {
    // A recomputation that fails keeps the earlier table, labels and graph.
    kmedoidsbench bench;
    TkmedoidsForm* w = bench.open(fxb());
    ASSERT_NE(w, nullptr);
    const QString table = gridtotext(*w->kmedoidsGrid),
                  silhouettes = gridtotext(*w->silhouette->silhouetteGrid);
    const std::size_t bars = objects(w->silhouette->PaintBox1->graph(), otype::Rec).size();
    bench.setoption("corrCombo", "Jukes-Cantor");
    bench.clusters(3);
    EXPECT_EQ(bench.texts(), failure);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(gridtotext(*w->kmedoidsGrid), table);
    EXPECT_EQ(gridtotext(*w->silhouette->silhouetteGrid), silhouettes);
    EXPECT_EQ(w->wgssLabel->text(), "6");
    EXPECT_EQ(w->silLabel->text(), "0.75555");
    EXPECT_EQ(objects(w->silhouette->PaintBox1->graph(), otype::Rec).size(), bars);
    bench.setoption("ylabelsCheck", "true");
    EXPECT_EQ(w->silhouette->PaintBox1->graph()->ylabelstringlist->size(), 6);
  }
}

// A selection that getarray refuses leaves both open windows with the data they show.
TEST(partitional, refusedselectionkeepsthewindows) {
  const QString sheet = fxb() + "\nr7\t1\tabc";
  kmeansbench bench;
  bench.sheet(sheet);
  auto* means = bench.run("A1:B6");
  ASSERT_NE(means, nullptr);
  ASSERT_TRUE(bench.select("A1:B6"));
  ASSERT_EQ(bench.command(kmedoidscommand).status, workbench::outcome::ran);
  ASSERT_TRUE(bench.waitidle());
  auto* medoids = qobject_cast<TkmedoidsForm*>(bench.commandwindow());
  ASSERT_NE(medoids, nullptr);
  const QString meanstable = gridtotext(*means->kmeansGrid),
                medoidstable = gridtotext(*medoids->kmedoidsGrid);
  for (const QString& path : {kmeanscommand, kmedoidscommand}) {
    SCOPED_TRACE(path.toStdString());
    bench.messages().clear();
    ASSERT_TRUE(bench.select("A1:B7"));
    ASSERT_EQ(bench.command(path).status, workbench::outcome::ran);
    ASSERT_EQ(bench.texts().size(), 1u);
    EXPECT_TRUE(bench.texts()[0].startsWith("Error: Invalid value \"")) << bench.texts()[0].toStdString();
  }
  EXPECT_TRUE(means->isVisible());
  EXPECT_TRUE(medoids->isVisible());
  EXPECT_EQ(gridtotext(*means->kmeansGrid), meanstable);
  EXPECT_EQ(gridtotext(*medoids->kmedoidsGrid), medoidstable);
  ASSERT_TRUE(means->arr);
  EXPECT_EQ(means->arr->numrows, 6);
  means->groupSpin->setValue(1);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(means->wgssLabel->text(), "81.667");
  EXPECT_EQ(means->kmeansGrid->rowcount(), 7);
  medoids->groupSpin->setValue(1);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(medoids->wgssLabel->text(), "22.305");
  EXPECT_EQ(medoids->kmedoidsGrid->rowcount(), 7);
}

}  // namespace test_partitional
