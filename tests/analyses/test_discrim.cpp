#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>

#include "analyses/ordination/discrimUnit.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_discrim {

struct discrimbench : taskbench<TdiscrimForm> {
  discrimbench() : taskbench("Multivariate/Ordination/Discriminant analysis (LDA)") {}
  TdiscrimForm* open(const QString& fixture, const QString& range = "all") {
    sheet(fixture);
    return run(range);
  }
};

// R's iris: four measurements and the species as a Group column; rows named 1..150.
QString irissheet() { return filesheet("iris.txt", "\t-\t-\t-\t-\tGroup"); }

// The sheet with the cell of column c (0 the names) on data row r (1..) replaced.
QString withcell(const QString& sheet, int r, int c, const QString& text) {
  QStringList lines = sheet.split('\n');
  QStringList cells = lines[r + 1].split('\t');
  cells[c] = text;
  lines[r + 1] = cells.join('\t');
  return lines.join('\n');
}

std::vector<double> gridcolumn(const Tresultgrid* g, int c, const std::vector<int>& rows) {
  std::vector<double> v;
  for (int r : rows)
    v.push_back(cellvalue(g->cell(c, r)));
  return v;
}

// Values equal to want or all to its negation: an axis's sign is the eigen routine's.
void expectaxis(const std::vector<double>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  const double sign = got[0] * want[0] < 0 ? -1 : 1;
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], sign * want[i], tol) << i;
}

QStringList gridrowtexts(const Tresultgrid* g, int r) {
  QStringList t;
  for (int c = 0; c < g->colcount(); ++c)
    t << g->cell(c, r);
  return t;
}

QStringList jackknifedcolumn(const TdiscrimForm* w) {
  QStringList t;
  for (int r = 1; r < w->TMSFMXGrid3->rowcount(); ++r)
    t << w->TMSFMXGrid3->cell(3, r);
  return t;
}

// R: l <- MASS::lda(Species ~ ., iris, prior = rep(1/3, 3)); l$svd^2 * 2/147 = 32.19193, 0.285391
// and 100 l$svd^2/sum(l$svd^2) = 99.1213, 0.87874; l$scaling; predict(l)$x; the scores' means by
// species; Sw %*% l$scaling with Sw the pooled within-species covariance; table(iris$Species,
// predict(l)$class) and the same for lda(..., CV = TRUE), both misclassifying rows 71, 84, 134.
TEST(discrim, irisaxesloadingsandclassification) {
  discrimbench bench;
  TdiscrimForm* w = bench.open(irissheet());
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join('|').toStdString();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Discriminant analysis");
  EXPECT_EQ(w->eLabel[0]->text(), "32.192");
  EXPECT_EQ(w->pLabel[0]->text(), "99.12");
  EXPECT_EQ(w->eLabel[1]->text(), "0.28539");
  EXPECT_EQ(w->pLabel[1]->text(), "0.8787");
  EXPECT_FALSE(w->axisLabel[1]->isHidden());
  for (int k : {2, 3}) {
    EXPECT_TRUE(w->axisLabel[k]->isHidden());
    EXPECT_TRUE(w->eLabel[k]->isHidden());
    EXPECT_TRUE(w->pLabel[k]->isHidden());
  }
  EXPECT_EQ(w->pc1Combo->count(), 2);
  EXPECT_EQ(w->pc2Combo->currentText(), "Axis 2");
  EXPECT_TRUE(w->binsSpin->isHidden());

  const Tresultgrid* s = w->TMSFMXGrid1;
  ASSERT_EQ(s->rowcount(), 151);
  ASSERT_EQ(s->colcount(), 3);
  EXPECT_EQ(s->cell(2, 0), "Axis 2");
  expectaxis(gridcolumn(s, 1, {1, 51, 101}), {8.0617998, -1.4592755, -7.8394740}, 1e-3);
  expectaxis(gridcolumn(s, 2, {1, 51, 101}), {-0.300420621, -0.028543764, -2.139733449}, 1e-4);
  const Tresultgrid* l = w->TMSFMXGrid2;
  ASSERT_EQ(l->rowcount(), 5);
  EXPECT_EQ(l->cell(0, 3), "Petal.Length");
  expectaxis(gridcolumn(l, 1, {1, 2, 3, 4}), {0.82937764, 1.53447307, -2.20121166, -2.81046031}, 1e-4);
  expectaxis(gridcolumn(l, 2, {1, 2, 3, 4}), {-0.024102149, -2.164521235, 0.931921210, -2.839187853}, 1e-4);
  bench.setoption("matWCRadio", "true");
  expectaxis(gridcolumn(l, 1, {1, 2, 3, 4}), {-0.114590039, 0.040426752, -0.303844271, -0.129579878}, 1e-5);
  expectaxis(gridcolumn(l, 2, {1, 2, 3, 4}), {-0.160002592, -0.293381813, -0.072167686, -0.150876606}, 1e-5);
  const Tresultgrid* c = w->TMSFMXGrid5;
  ASSERT_EQ(c->rowcount(), 4);
  EXPECT_EQ(c->cell(0, 2), "versicolor");
  expectaxis(gridcolumn(c, 1, {1, 2, 3}), {7.6075999, -1.8250495, -5.7825504}, 1e-4);
  expectaxis(gridcolumn(c, 2, {1, 2, 3}), {-0.21513302, 0.72789962, -0.51276660}, 1e-4);

  const Tresultgrid* k = w->TMSFMXGrid3;
  ASSERT_EQ(k->rowcount(), 151);
  EXPECT_EQ(gridrowtexts(k, 0), QStringList({"Point", "Given group", "Classification", "Jackknifed"}));
  EXPECT_EQ(gridrowtexts(k, 71), QStringList({"71", "versicolor", "virginica", "virginica"}));
  EXPECT_EQ(gridrowtexts(k, 134), QStringList({"134", "virginica", "versicolor", "versicolor"}));
  const Tresultgrid* t = w->TMSFMXGrid4;
  for (bool jackknifed : {false, true}) {
    SCOPED_TRACE(jackknifed);
    bench.setoption("jackCheck", jackknifed ? "true" : "false");
    ASSERT_EQ(t->rowcount(), 5);
    EXPECT_EQ(gridrowtexts(t, 0), QStringList({"", "setosa", "versicolor", "virginica", "Total"}));
    EXPECT_EQ(gridrowtexts(t, 1), QStringList({"setosa", "50", "0", "0", "50"}));
    EXPECT_EQ(gridrowtexts(t, 2), QStringList({"versicolor", "0", "48", "2", "50"}));
    EXPECT_EQ(gridrowtexts(t, 3), QStringList({"virginica", "0", "1", "49", "50"}));
    EXPECT_EQ(gridrowtexts(t, 4), QStringList({"Total", "50", "49", "51", "150"}));
    EXPECT_EQ(w->percLabel->text(), "98");
  }

  // Copy on a table's tab gives every row of it as shown.
  QTabWidget* tabs = w->TabControl1;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == "Classifier") tabs->setCurrentIndex(i);
  ASSERT_TRUE(bench.click("copyButton"));
  const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
  ASSERT_EQ(lines.size(), 152);
  EXPECT_EQ(lines[0], "Point\tGiven group\tClassification\tJackknifed");
  EXPECT_EQ(lines[84], "84\tversicolor\tvirginica\tvirginica");
  EXPECT_EQ(lines[150], "150\tvirginica\tvirginica\tvirginica");
  EXPECT_EQ(lines[151], "");
}

// The 12-row fixture, three groups of four. R: lda(x, g, prior = rep(1/3, 3), CV = TRUE)$class is
// 1 1 2 3 | 2 1 2 3 | 3 2 3 1. Leaving a row out and then comparing it, centred on the mean of all
// rows, with the others' group means centred on their own mean would give row 4 group 2.
TEST(discrim, leaveoneoutasiftherowwereneverthere) {
  discrimbench bench;
  TdiscrimForm* w = bench.open(datafixture("ordination_lda12.txt"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join('|').toStdString();
  EXPECT_EQ(jackknifedcolumn(w), QString("1 1 2 3 2 1 2 3 3 2 3 1").split(' '));
  bench.setoption("jackCheck", "true");
  const Tresultgrid* t = w->TMSFMXGrid4;
  EXPECT_EQ(gridrowtexts(t, 1), QStringList({"1", "2", "1", "1", "4"}));
  EXPECT_EQ(gridrowtexts(t, 2), QStringList({"2", "1", "2", "1", "4"}));
  EXPECT_EQ(gridrowtexts(t, 3), QStringList({"3", "1", "1", "2", "4"}));
  EXPECT_EQ(t->cell(4, 4), "12");
  EXPECT_EQ(w->percLabel->text(), "50");

  // A thirteenth row forming a group of its own, near the others' mean: with it left out its group
  // has no rows, and a group without rows must not claim it.
  discrimbench lone;
  TdiscrimForm* v = lone.open(datafixture("ordination_lda12.txt") + "13\t2\t0\t4\n");
  ASSERT_TRUE(v);
  EXPECT_TRUE(lone.messages().messages.empty()) << messagetexts(lone.messages()).join('|').toStdString();
  const QString row13 = v->TMSFMXGrid3->cell(3, 13);
  EXPECT_FALSE(row13.isEmpty());
  EXPECT_NE(row13, "4");
  EXPECT_EQ(v->TMSFMXGrid3->cell(2, 13), "4");  // with all rows in, its own mean is itself
}

// Setosa and versicolor only (R: lda on the first 100 rows, svd^2/98 = 26.33509).
TEST(discrim, twogroupshistogram) {
  discrimbench bench;
  TdiscrimForm* w = bench.open(irissheet(), "A1:E100");
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join('|').toStdString();
  EXPECT_EQ(w->eLabel[0]->text(), "26.335");
  EXPECT_EQ(w->pLabel[0]->text(), "100");
  EXPECT_TRUE(w->axisLabel[1]->isHidden());
  EXPECT_EQ(w->pc1Combo->count(), 1);
  for (QWidget* hidden : std::initializer_list<QWidget*>{w->pc2Combo, w->pc2Label, w->biplotCheck,
                                                         w->ellipseCheck, w->convexCheck, w->labelsCheck})
    EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
  EXPECT_FALSE(w->binsSpin->isHidden());
  EXPECT_FALSE(w->grouplabelsCheck->isHidden());
  EXPECT_GE(w->binsSpin->value(), 10);
  EXPECT_EQ(w->numbins, w->binsSpin->value());
  EXPECT_EQ(w->grc->xlabeltext, "Discriminant");
  EXPECT_EQ(w->grc->ylabeltext, "Frequency");

  // Both groups' bars over one range: every bar a bin's width, all 100 rows counted.
  auto bars = [&](int bins) {
    double height = 0;
    const double width = (w->endbin - w->startbin) / bins;
    int n = 0;
    for (const auto& o : w->grc->grobjects)
      if (o->otyp == otype::Rec) {
        ++n;
        height += o->y1;
        EXPECT_NEAR(o->x2 - o->x1, width, 1e-9 * width);
        EXPECT_GE(o->x1, w->startbin - 1e-9);
        EXPECT_LE(o->x2, w->endbin + 0.2 * width + 1e-9);
      }
    EXPECT_GT(n, 1);
    EXPECT_EQ(height, 100);
  };
  bars(w->binsSpin->value());
  const double start = w->startbin, end = w->endbin;
  bench.setoption("binsSpin", "23");
  EXPECT_EQ(w->numbins, 23);
  EXPECT_EQ(w->startbin, start);
  EXPECT_EQ(w->endbin, end);
  bars(23);

  bench.setoption("grouplabelsCheck", "true");
  QStringList labels;
  for (const auto& o : w->grc->grobjects)
    if (o->otyp == otype::TxtCenter && o->Color == 0xFFFF0000) {
      labels << o->text;
      EXPECT_EQ(o->y1, 4.0);
    }
  EXPECT_EQ(labels, QStringList({"setosa", "versicolor"}));
}

TEST(discrim, rowwithoutgroup) {
  discrimbench bench;
  TdiscrimForm* w = bench.open(withcell(irissheet(), 5, 5, "?"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join('|').toStdString();
  int points = 0;
  for (const auto& o : w->grc->grobjects)
    points += o->tag == 1;
  EXPECT_EQ(points, 150);
  const Tresultgrid* k = w->TMSFMXGrid3;
  EXPECT_EQ(k->cell(1, 5), "?");
  EXPECT_EQ(k->cell(2, 5), "setosa");
  EXPECT_TRUE(k->cell(3, 5).isEmpty());
  EXPECT_EQ(w->TMSFMXGrid4->cell(4, 4), "149");
  EXPECT_EQ(w->TMSFMXGrid4->cell(4, 1), "49");
}

TEST(discrim, refusals) {
  const QString grouped = "\t-\t-\tGroup\n\tx\ty\tg\n";
  const QString fourbyfour = columnsheet({{"a", {"1", "2", "3", "5"}},
                                          {"b", {"2", "1", "4", "3"}},
                                          {"c", {"0", "1", "1", "3"}},
                                          {"d", {"5", "1", "2", "2"}}});
  const struct {
    QString sheet, range, message;
  } cases[] = {
      {grouped + "1\t1\t2\ta\n2\t2\t1\ta\n3\t3\t5\tb\n", "all", "Must have at least 4 rows and 2 columns"},
      {fourbyfour, "all", "Need more cases than variables"},
      {fourbyfour, "A1:B4", "Must have at least two groups"},
      // Five rows in four groups leave the leave-one-out covariance no degree of freedom.
      {grouped + "1\t1\t2\ta\n2\t2\t1\tb\n3\t3\t5\tc\n4\t1\t1\td\n5\t4\t4\td\n", "all",
       "Too few grouped rows for the number of groups"},
      // "?" in every cell of z: an empty column would not be part of the block at all.
      {"\t-\t-\t-"
       "\tGroup\n\tx\ty\tz\tg\n1\t1\t2\t?\ta\n2\t2\t1\t?\ta\n3\t3\t5\t?\ta\n4\t4\t4\t?\tb\n5\t2\t2\t?"
       "\tb\n6\t1\t3"
       "\t?\tb\n",
       "all", "No values for variable z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    discrimbench bench;
    TdiscrimForm* w = bench.open(c.sheet, c.range);
    ASSERT_TRUE(w);
    EXPECT_EQ(messagetexts(bench.messages()), QStringList{c.message});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arr);
  }
}

// The score and classification tables keep showing their run's rows, names and groups when the
// next selection is taken but its run is stopped, and when the next selection is refused and the
// window's copy of it freed.
TEST(discrim, tableskeeptheirrunwhenthenextendsunfinished) {
  discrimbench bench;
  TdiscrimForm* w = bench.open(irissheet());
  ASSERT_TRUE(w);
  auto tables = [w] {
    QStringList t;
    for (const Tresultgrid* g : {w->TMSFMXGrid1, w->TMSFMXGrid3})
      for (int r = 0; r < g->rowcount(); ++r)
        for (int c = 0; c < g->colcount(); ++c)
          t << g->cell(c, r);
    return t;
  };
  const QStringList shown = tables();
  ASSERT_EQ(w->TMSFMXGrid3->cell(0, 1), "1");
  ASSERT_EQ(w->TMSFMXGrid3->cell(1, 1), "setosa");

  // Versicolor and virginica only: rows 51.. in the copy the window now holds.
  ASSERT_TRUE(bench.select("A51:E150"));
  ASSERT_EQ(bench.command("Multivariate/Ordination/Discriminant analysis (LDA)").status, workbench::outcome::ran);
  ASSERT_TRUE(bench.click("stopButton"));
  ASSERT_EQ(w->arr->rownames.value(0), "51");
  EXPECT_EQ(tables(), shown);

  ASSERT_TRUE(bench.select("A1:E3"));
  ASSERT_EQ(bench.command("Multivariate/Ordination/Discriminant analysis (LDA)").status, workbench::outcome::ran);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_FALSE(w->arr);
  EXPECT_EQ(tables(), shown);
}

// A fifth column holding the species number is constant within every species.
TEST(discrim, singularwithingroupcovariance) {
  QStringList lines = irissheet().split('\n');
  lines[0] += "\t-";
  lines[1] += "\tnumber";
  for (int r = 2; r < lines.size(); ++r)
    lines[r] += "\t" + QString::number((r - 2) / 50 + 1);
  // The group column stays the last of the block.
  for (QString& line : lines) {
    QStringList cells = line.split('\t');
    cells.move(6, 5);
    line = cells.join('\t');
  }
  discrimbench bench;
  TdiscrimForm* w = bench.open(lines.join('\n'));
  ASSERT_TRUE(w);
  EXPECT_EQ(messagetexts(bench.messages()),
            QStringList{"Classification failed, singular within-groups covar matrix"});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 151);
  EXPECT_FALSE(w->TMSFMXGrid1->cell(1, 150).isEmpty());
  EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 6);
  EXPECT_EQ(w->TMSFMXGrid3->rowcount(), 0);
  EXPECT_EQ(w->TMSFMXGrid4->rowcount(), 0);
  // Without assignments every row counts in the total only.
  bench.setoption("jackCheck", "true");
  EXPECT_EQ(gridrowtexts(w->TMSFMXGrid4, 1), QStringList({"setosa", "0", "0", "0", "0"}));
  EXPECT_EQ(w->TMSFMXGrid4->cell(4, 4), "150");
  EXPECT_EQ(w->percLabel->text(), "0");
}

// Group b's only spread in y comes from its two rows: either left out leaves the rest no y spread.
TEST(discrim, leaveoneoutcovariancesingular) {
  discrimbench bench;
  TdiscrimForm* w =
      bench.open("\t-\t-\tGroup\n\tx\ty\tg\n1\t0\t0\ta\n2\t1\t0\ta\n3\t2\t0\ta\n4\t5\t5\tb\n5\t5\t6\tb\n");
  ASSERT_TRUE(w);
  EXPECT_EQ(messagetexts(bench.messages()),
            QStringList{"Cross-validation failed, singular within-groups covar matrix"});
  const Tresultgrid* k = w->TMSFMXGrid3;
  ASSERT_EQ(k->rowcount(), 6);
  EXPECT_EQ(gridrowtexts(k, 1), QStringList({"1", "a", "a", ""}));
  EXPECT_EQ(gridrowtexts(k, 5), QStringList({"5", "b", "b", ""}));
  EXPECT_EQ(w->TMSFMXGrid4->rowcount(), 0);
  bench.setoption("jackCheck", "true");
  EXPECT_EQ(gridrowtexts(w->TMSFMXGrid4, 1), QStringList({"a", "3", "0", "3"}));
  EXPECT_EQ(gridrowtexts(w->TMSFMXGrid4, 2), QStringList({"b", "0", "0", "0"}));
  EXPECT_EQ(w->TMSFMXGrid4->cell(3, 3), "5");
  EXPECT_EQ(w->percLabel->text(), "60");
}

}  // namespace test_discrim
