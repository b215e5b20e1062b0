#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <functional>

#include "analyses/landmarks/land2dCACUnit.h"
#include "analyses/landmarks/landlinregUnit.h"
#include "analyses/outlines/multAllometryUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_landallometry {

const QString tab = "<ind x=\"100\">";

double value(const QString& cell) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(cell.toStdString(), decimalseparator(), v)) << cell.toStdString();
  return v;
}

std::vector<QString> errorbox(const QString& text) { return {QStringLiteral("Error: ") + text}; }

std::vector<QString> gridrow(const Tresultgrid& g, int r) {
  std::vector<QString> v;
  for (int c = 0; c < g.colcount(); ++c)
    v.push_back(g.cell(c, r));
  return v;
}

// R's shapes::gorf.dat and gorm.dat (30 female, 29 male gorilla skulls) with "cs" their
// shapes::centroid.size: the named columns in that order, with the sex as a Group column first when
// withsex. edit may change the cells of each row (in the order of the names).
QString gorillas(const QStringList& order, bool withsex,
                 const std::function<void(int, QStringList&)>& edit = {}) {
  QFile f(QString(LUMO_TEST_DATA) + "/gorilla.txt");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  const QStringList header = lines[0].split('\t');
  QString types = withsex ? "\tGroup" : "", names = withsex ? "\tsex" : "";
  for (const QString& n : order) {
    types += "\t-";
    names += "\t" + n;
  }
  QString s = types + "\n" + names;
  for (int r = 1; r < lines.size(); ++r) {
    const QStringList cells = lines[r].split('\t');
    QStringList row;
    for (const QString& n : order)
      row << cells.value(header.indexOf(n));
    if (edit) edit(r, row);
    s += "\n" + QString::number(r) + (withsex ? "\t" + cells[0] : QString()) + "\t" + row.join('\t');
  }
  return s;
}

const QStringList allcoordinates = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4",
                                    "x5", "y5", "x6", "y6", "x7", "y7", "x8", "y8"};

// Columns of cells made from a formula of row and column, for selections of a given shape.
QString formulasheet(int rows, int cols, const std::function<double(int, int)>& cell) {
  std::vector<std::pair<QString, QStringList>> columns;
  for (int j = 1; j <= cols; ++j) {
    QStringList cells;
    for (int i = 1; i <= rows; ++i)
      cells << QString::fromStdString(formatg(cell(i, j), 15));
    columns.emplace_back(QStringLiteral("c") + QString::number(j), cells);
  }
  return columnsheet(columns);
}

template <class Form>
struct formbench : taskbench<Form> {
  using taskbench<Form>::taskbench;
  Form* open(const QString& fixture, const QString& range = "all") {
    this->sheet(fixture);
    return this->run(range);
  }
  std::vector<QString> texts() { return this->messages().texts(); }
};

struct landregbench : formbench<TlandlinregForm> {
  landregbench() : formbench("Geometry/Landmarks (2D)/2D Linear regression, 1 indep.") {}
};
struct cacbench : formbench<Tland2dCACForm> {
  cacbench() : formbench("Geometry/Landmarks (2D)/2D Common Allometric Component") {}
};
struct allometrybench : formbench<TmultAllometryForm> {
  allometrybench() : formbench("Geometry/Multivariate allometry") {}
};

const QStringList regressioncolumns = {"cs", "x1", "y1", "x2", "y2", "x5", "y5"};

// R: Y <- cbind(x1, y1, x2, y2, x5, y5); anova(lm(Y ~ cs), test = "Wilks"); R^2 = tr H / (tr E + tr H),
// MSE = tr E / ((n - 2) p) from that fit; summary(lm(x1 ~ cs)) and cor.test(x1, cs) for the row.
TEST(landlinreg, gorillareportslopesandspinbox) {
  landregbench bench;
  TlandlinregForm* w = bench.open(gorillas(regressioncolumns, false));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_EQ(w->windowTitle(), "Landmarks linear regression");
  ASSERT_EQ(w->TabControl1->count(), 4);
  EXPECT_EQ(w->TabControl1->tabText(3), "Deformations");
  EXPECT_EQ(w->stat_HTMLText->text(),
            "<b>Overall statistics</b><br><b><i>R</i><sup>2</sup>:</b>" + tab + "0.5018<br><b>MSE:</b>" +
                tab + "135.2<br><br><b>MANOVA</b><br><b>Wilks\u00B4 lambda:</b>" + tab +
                "0.02551<br><b><i>F</i>:</b>" + tab + "331<br><b>df1:</b>" + tab + "6<br><b>df2:</b>" + tab +
                "52<br><b><i>p</i>(regr):</b>" + tab + "1.352E-39<br>");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 7);
  EXPECT_EQ(gridrow(g, 0),
            (std::vector<QString>{"Variable", "Slope", "Error", "Intercept", "Error", "r", "p"}));
  EXPECT_EQ(gridrow(g, 1),
            (std::vector<QString>{"x1", "0.81724", "0.12813", "-167.15", "33.281", "0.64533", "3.4328E-8"}));
  // "Slope a:" shows the slope, "Intercept b:" the intercept.
  EXPECT_EQ(w->slopeLabel->text(), "0.81724");
  EXPECT_EQ(w->intLabel->text(), "-167.15");
  EXPECT_EQ(w->indvarLabel->text(), "cs");
  EXPECT_NEAR(w->scoreSpin->minimum(), 108.401, 5e-4);
  EXPECT_NEAR(w->scoreSpin->maximum(), 418.278, 5e-4);
  EXPECT_EQ(w->scoreSpin->singleStep(), 5);
  EXPECT_EQ(w->scoreSpin->decimals(), 3);
}

// The steps of the spin box on either side of each boundary of the ladder, and the range for x in
// [0, 1] (s0 = 0.5, two ranges either side).
TEST(landlinreg, spinboxsteps) {
  const std::pair<double, double> cases[] = {
      {4, 0.1}, {360, 5},  {4000, 50}, {10001, 500}, {10000, 100}, {5000, 50},   {1000, 10},   {500, 5},
      {100, 1}, {50, 0.5}, {10, 0.1},  {1, 0.05},    {0.5, 0.01},  {0.1, 0.005}, {0.05, 0.001}};
  for (auto [w, step] : cases)
    EXPECT_EQ(landregstep(w), step) << w;
  landregbench bench;
  TlandlinregForm* f = bench.open(columnsheet(
      {{"x", {"0", "0.25", "1", "0.5"}}, {"x1", {"1", "2", "4", "3"}}, {"y1", {"2", "1", "2", "5"}}}));
  ASSERT_TRUE(f && f->isVisible());
  EXPECT_DOUBLE_EQ(f->scoreSpin->minimum(), -1.5);
  EXPECT_DOUBLE_EQ(f->scoreSpin->maximum(), 2.5);
  EXPECT_DOUBLE_EQ(f->scoreSpin->value(), 0.5);
}

// Coordinates centred on each specimen's centroid, as a Procrustes fit leaves them: in every row the
// x's sum to 0 and so do the y's, and the file's specimens were already placed with landmark 3 at the
// origin and landmark 4 on the y axis, so the 16 residual columns span 13 dimensions. R:
// qr(crossprod(resid(lm(X ~ cs))))$rank is 13 for X so centred. The determinant of E is then rounding
// noise, so no lambda is given; the per-coordinate fits stay.
TEST(landlinreg, rankdeficientresidualsgivenolambda) {
  landregbench bench;
  QStringList order = allcoordinates;
  order.prepend("cs");
  TlandlinregForm* w = bench.open(gorillas(order, false, [](int, QStringList& row) {
    for (int first : {1, 2}) {
      double sum = 0;
      for (int k = first; k < row.size(); k += 2)
        sum += value(row[k]);
      for (int k = first; k < row.size(); k += 2)
        row[k] = QString::fromStdString(formatg(value(row[k]) - sum / 8, 15));
    }
  }));
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_TRUE(bench.texts().empty());
  const QString report = w->stat_HTMLText->text();
  EXPECT_TRUE(report.endsWith("<b>MANOVA</b><br>The residual matrix is singular (rank 13 of 16), as for "
                              "Procrustes coordinates: no Wilks\u00B4 lambda"))
      << report.toStdString();
  EXPECT_FALSE(report.contains("FAILED"));
  EXPECT_FALSE(w->fit.manova);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 17);
}

TEST(landlinreg, constantcoordinateandfewcases) {
  {
    landregbench bench;
    QStringList order = allcoordinates;
    order.prepend("cs");
    TlandlinregForm* w = bench.open(gorillas(order, false));
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(bench.texts(), errorbox("Zero variance on a dependent variable, can not run MANOVA"));
    EXPECT_TRUE(w->stat_HTMLText->text().endsWith("<b>MANOVA</b><br><b>FAILED</b>"));
    const Tresultgrid& g = *w->TMSFMXGrid1;
    for (int r : {5, 6, 7}) {
      EXPECT_EQ(g.cell(5, r), "0") << r;
      EXPECT_EQ(g.cell(6, r), "1") << r;
    }
    EXPECT_EQ(g.cell(0, 8), "y4");
    EXPECT_NE(g.cell(5, 8), "0");
    EXPECT_EQ(g.cell(1, 1), "0.81724");
  }
  // x and 10 landmarks: 21 rows are one too few for the test, 22 leave it one error degree.
  auto cell = [](int i, int j) { return std::sin(1.3 * i * j + j) + 0.1 * i * (j == 1); };
  for (int rows : {21, 22}) {
    SCOPED_TRACE(rows);
    landregbench bench;
    TlandlinregForm* w = bench.open(formulasheet(rows, 21, cell));
    ASSERT_TRUE(w && w->isVisible());
    if (rows == 21) {
      EXPECT_EQ(bench.texts(), errorbox("Need two more cases than variables for MANOVA"));
      EXPECT_TRUE(w->stat_HTMLText->text().endsWith("<b>FAILED</b>"));
    } else {
      EXPECT_TRUE(bench.texts().empty());
      EXPECT_TRUE(
          w->stat_HTMLText->text().contains("<b>df1:</b>" + tab + "20<br><b>df2:</b>" + tab + "1<br>"));
    }
  }
}

// Refused selections show their box and no window; a shown window run again this way is hidden.
TEST(landlinreg, refusals) {
  const struct {
    const char* range;
    const char* message;
  } cases[] = {
      {"A1:C2", "At least 3 rows and 3 columns required"},
      {"A1:B5", "At least 3 rows and 3 columns required"},
      {"A1:D5", "Odd number of columns required (1 indep. + xy pairs)"},
      {"A6:C9", "Zero variance on X"},
  };
  const QString fixture = columnsheet({{"x", {"1", "2", "3", "4", "5", "7", "7", "7", "7"}},
                                       {"x1", {"2", "4", "5", "4", "5", "1", "2", "3", "4"}},
                                       {"y1", {"1", "3", "2", "6", "5", "5", "4", "3", "2"}},
                                       {"x2", {"1", "2", "2", "6", "3", "5", "4", "3", "1"}}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    landregbench first;
    first.sheet(fixture);
    TlandlinregForm* none = first.run(c.range);
    EXPECT_TRUE(!none || !none->isVisible());
    EXPECT_EQ(first.texts(), errorbox(c.message));

    landregbench bench;
    bench.sheet(fixture);
    TlandlinregForm* w = bench.run("A1:C5");
    ASSERT_TRUE(w && w->isVisible());
    // One landmark: the grid's spline cannot be solved, says so, and adds no cell.
    EXPECT_EQ(bench.texts(), errorbox("Error in Gauss - ill conditioned matrix"));
    EXPECT_TRUE(objectsof(*w->PaintBox2->graph(), otype::Polygon).empty());
    bench.messages().clear();
    EXPECT_EQ(bench.run(c.range), w);
    EXPECT_EQ(bench.texts(), errorbox(c.message));
    EXPECT_FALSE(w->isVisible());
  }
}

// An x of 1E300 overflows the fit's sums: the run ends with the message naming it and no window, as
// a failed fit does, also where the window showed results (it stayed open with empty pages and a
// score box of half of 1E300 in 300 digits). A sound run after it shows what it showed before.
TEST(landlinreg, hugeindependentvalueendswithoutawindow) {
  auto cell = [](int i, int j) { return j == 1 && i == 10 ? 1e300 : std::sin(1.3 * i * j + j) + 0.1 * i; };
  const QString fixture = formulasheet(10, 7, cell);
  const auto huge = errorbox("Column \"c1\", row 10: a value of 1E300 is too large for this computation");
  {
    landregbench bench;
    TlandlinregForm* w = bench.open(fixture);
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(bench.texts(), huge);
  }
  landregbench bench;
  bench.sheet(fixture);
  TlandlinregForm* w = bench.run("A1:G9");
  ASSERT_TRUE(w && w->isVisible());
  ASSERT_TRUE(bench.texts().empty());
  const std::string shown = resultstext(w).toStdString();
  EXPECT_EQ(bench.run("all"), w);
  EXPECT_EQ(bench.texts(), huge);
  EXPECT_FALSE(w->isVisible());
  bench.messages().clear();
  EXPECT_EQ(bench.run("A1:G9"), w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_EQ(resultstext(w).toStdString(), shown);
}

// Row 1's cs blank: it takes the mean of the other 58 in the fits, and the tables mark it.
TEST(landlinreg, missingxanddeformations) {
  landregbench bench;
  TlandlinregForm* w = bench.open(gorillas(regressioncolumns, false, [](int r, QStringList& row) {
    if (r == 1) row[0] = "";
  }));
  ASSERT_TRUE(w && w->isVisible());
  bench.setoption("gridCombo", "Residuals");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 60);
  EXPECT_EQ(gridrow(g, 0), (std::vector<QString>{"cs", "x1", "y1", "x2", "y2", "x5", "y5"}));
  EXPECT_EQ(gridrow(g, 1), (std::vector<QString>{"?", "", "", "", "", "", ""}));
  EXPECT_EQ(g.cell(0, 2), "238.97");
  EXPECT_NE(g.cell(1, 2), "");

  // The first drawing is at s0 itself: target and reference agree to the last bit.
  const grcontext& grc = *w->PaintBox2->graph();
  auto vectors = [&grc] {
    std::vector<const grobject*> v;
    for (const grobject* o : objectsof(grc, otype::Line))
      if (o->Color == 0xFF808080) v.push_back(o);
    return v;
  };
  auto first = vectors();
  ASSERT_EQ(first.size(), 3u);
  for (const grobject* o : first) {
    EXPECT_EQ(o->x1, o->x2);
    EXPECT_EQ(o->y1, o->y2);
    EXPECT_EQ(o->width, 3);
  }
  const auto cells = objectsof(grc, otype::Polygon);
  ASSERT_EQ(cells.size(), 19u * 19u);
  // Undeformed: every cell an axis-parallel rectangle (its points at its own extremes, to rounding).
  auto onedges = [](const std::vector<double>& v) {
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return std::all_of(v.begin(), v.end(),
                       [&](double x) { return std::min(x - *lo, *hi - x) < 1e-9 * (*hi - *lo); });
  };
  for (const grobject* c : cells) {
    EXPECT_TRUE(onedges(c->pointlistx));
    EXPECT_TRUE(onedges(c->pointlisty));
  }
  const double s0 = w->score;
  bench.setoption("scoreSpin", QString::number(s0 + 10, 'f', 3));
  const double moved = w->scoreSpin->value() - s0;
  auto later = vectors();
  ASSERT_EQ(later.size(), 3u);
  for (int l = 0; l < 3; ++l) {
    EXPECT_NEAR(later[l]->x2 - later[l]->x1, moved * w->fit.slopes[2 * l + 1], 1e-9);
    EXPECT_NEAR(later[l]->y2 - later[l]->y1, moved * w->fit.slopes[2 * l + 2], 1e-9);
  }
  EXPECT_NEAR(moved, 10, 1e-3);
}

namespace {

QStringList cacorder() {
  QStringList order = allcoordinates;
  order.prepend("cs");
  return order;
}

double columnsum(const Tresultgrid& g, int c) {
  double s = 0;
  for (int r = 1; r < g.rowcount(); ++r)
    s += value(g.cell(c, r));
  return s;
}

}  // namespace

// By hand in R: X centred within each sex, then by column; s = log(cs); a <- colSums(X * s) /
// sum(s^2), normalised; R <- X - (X %*% a) %*% t(a), centred; svd(R)$d^2 / 58; R2 from lm(X[, j] ~ s)
// summed over the columns; scores (shapes less their grand means) %*% a and %*% svd(R)$v[, 1].
TEST(land2dCAC, gorillasbysex) {
  cacbench bench;
  Tland2dCACForm* w = bench.open(gorillas(cacorder(), true));
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_EQ(w->windowTitle(), "Landmark Common Allometric Component");
  ASSERT_EQ(w->TabControl1->count(), 6);
  const char* tabs[] = {"Summary", "Scatter", "Scores", "Deformations", "Loadings", "Scree plot"};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(w->TabControl1->tabText(k), tabs[k]);
  const Tresultgrid& s = *w->summaryGrid;
  ASSERT_EQ(s.rowcount(), 13);
  ASSERT_EQ(s.colcount(), 3);
  EXPECT_EQ(gridrow(s, 0), (std::vector<QString>{"RSC", "Eigenvalue", "% variance"}));
  EXPECT_EQ(gridrow(s, 1), (std::vector<QString>{"1", "1137.37", "84.383"}));
  EXPECT_EQ(gridrow(s, 2), (std::vector<QString>{"2", "103.6", "7.6861"}));
  EXPECT_EQ(gridrow(s, 3), (std::vector<QString>{"3", "39.269", "2.9134"}));
  ASSERT_EQ(w->pc1Combo->count(), 13);
  EXPECT_EQ(w->pc1Combo->itemText(0), "CAC");
  EXPECT_EQ(w->pc1Combo->itemText(1), "RSC 1");
  EXPECT_EQ(w->compoCombo->itemText(12), "RSC 12");
  const Tresultgrid& L = *w->TMSFMXGrid2;
  EXPECT_EQ(L.cell(1, 0), "CAC");
  EXPECT_EQ(L.cell(2, 0), "RSC 1");
  EXPECT_EQ(L.cell(0, 1), "x1");
  EXPECT_EQ(L.cell(1, 1), "-0.05212");
  EXPECT_EQ(L.cell(1, 2), "0.65601");
  EXPECT_EQ(L.cell(1, 5), "0");
  EXPECT_EQ(w->R2Label->text(), "0.0095802");
  const Tresultgrid& S = *w->TMSFMXGrid1;
  EXPECT_EQ(S.cell(1, 0), "CAC");
  EXPECT_EQ(S.cell(1, 1), "-22.057");
  EXPECT_EQ(S.cell(2, 1), "-60.998");

  const grcontext& scatter = *w->PaintBox1->graph();
  EXPECT_EQ(scatter.xlabeltext, "Commmon Allometric Component");
  EXPECT_EQ(scatter.ylabeltext, "Residual Shape Component 1");
  // The eigenvalue scale divides the residual components only (R: -60.998 / sqrt(1137.37)).
  bench.setoption("scaleCheck", "true");
  EXPECT_EQ(S.cell(1, 1), "-22.057");
  EXPECT_NEAR(value(S.cell(2, 1)), -60.998 / std::sqrt(1137.37), 1e-4);
  const auto points = symbolsof(*w->PaintBox1->graph());
  ASSERT_EQ(points.size(), 59u);
  EXPECT_NEAR(points[0]->x1, -22.057, 1e-3);
  EXPECT_NEAR(points[0]->y1, -60.998 / std::sqrt(1137.37), 1e-4);

  bench.setoption("scoreSpin", "2");
  bench.setoption("logCheck", "false");
  EXPECT_EQ(w->R2Label->text(), "0.0095802");  // read by the next computation only
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(w->R2Label->text(), "0.0100112");
  EXPECT_EQ(w->scoreSpin->value(), 0);
  for (int c = 2; c <= 13; ++c)
    EXPECT_GE(columnsum(L, c), -1e-12) << c;
}

TEST(land2dCAC, refusalsandsmallcases) {
  const struct {
    const char* range;
    const char* message;
  } refused[] = {
      {"A1:D4", "At least 2 rows and 5 columns required"},
      {"A1:E1", "At least 2 rows and 5 columns required"},
      {"A1:F4", "Odd number of columns required (size plus x-y landmarks)"},
      {"A5:E6", "Size values (column 1) must be non-zero, positive"},
      {"A7:E8", "Missing values not supported"},
  };
  const QString fixture = columnsheet({{"size", {"1", "2", "3", "4", "0", "2", "1", "2"}},
                                       {"x1", {"1", "2", "4", "3", "1", "2", "1", ""}},
                                       {"y1", {"2", "1", "2", "5", "2", "3", "2", "1"}},
                                       {"x2", {"3", "1", "2", "6", "3", "1", "3", "1"}},
                                       {"y2", {"1", "3", "2", "6", "5", "5", "4", "3"}},
                                       {"x3", {"1", "2", "2", "6", "3", "5", "4", "3"}}});
  for (const auto& c : refused) {
    SCOPED_TRACE(c.range);
    cacbench bench;
    bench.sheet(fixture);
    Tland2dCACForm* w = bench.run(c.range);
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(bench.texts(), errorbox(c.message));
  }
  {
    // Sizes equal within each group: the window stays, with nothing computed.
    cacbench bench;
    Tland2dCACForm* w = bench.open(columnsheet({{"size", {"2", "2", "2", "2"}},
                                                {"x1", {"1", "2", "4", "3"}},
                                                {"y1", {"2", "1", "2", "5"}},
                                                {"x2", {"3", "1", "2", "6"}},
                                                {"y2", {"1", "3", "2", "6"}}}));
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(bench.texts(), errorbox("Size does not vary within groups"));
    EXPECT_EQ(w->pc1Combo->count(), 0);
    EXPECT_TRUE(w->recomputeButton->isEnabled());
  }
  {
    // Two landmarks leave no residual component.
    cacbench bench;
    Tland2dCACForm* w = bench.open(fixture, "A1:E4");
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(bench.texts(), errorbox("Total variance is zero"));
    ASSERT_EQ(w->pc1Combo->count(), 1);
    EXPECT_EQ(w->pc1Combo->itemText(0), "CAC");
  }
  {
    // 4 specimens of 10 landmarks: M - 1 components.
    cacbench bench;
    Tland2dCACForm* w = bench.open(
        formulasheet(4, 21, [](int i, int j) { return j == 1 ? 1 + i : std::sin(1.7 * i * j + j); }));
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(bench.texts().empty());
    ASSERT_EQ(w->compoCombo->count(), 3);
    EXPECT_EQ(w->compoCombo->itemText(2), "RSC 2");
  }
}

// The decomposition runs in the background on its own copy: a run started meanwhile from the menu
// replaces it, and only the new selection's results are shown.
TEST(land2dCAC, runwhilecomputingreplacesit) {
  cacbench bench;
  Tland2dCACForm* w = bench.open(gorillas(cacorder(), true));
  ASSERT_TRUE(w && w->isVisible());
  const QString summary = gridtotext(*w->summaryGrid);
  w->recomputeButton->click();
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->recomputeButton->isEnabled());  // a second Recompute replaces the run
  EXPECT_TRUE(bench.select("A1:H10"));
  bench.command("Geometry/Landmarks (2D)/2D Common Allometric Component");
  ASSERT_TRUE(bench.waitidle());
  EXPECT_FALSE(w->processing);
  EXPECT_EQ(w->M, 10);
  EXPECT_NE(gridtotext(*w->summaryGrid), summary);
  EXPECT_TRUE(bench.texts().empty());
}

// R: p <- prcomp(log(trees)); u <- p$rotation[, 1]; u / mean(u); summary(p) for the share. The limits:
// boot(log(trees), function(d, i) {u <- prcomp(d[i, ])$rotation[, 1]; u / mean(u)}, 1999) and
// boot.ci(type = "basic"): 0.80/0.89, 0.145/0.28, 1.90/1.98.
TEST(multAllometry, treescoefficientsandlimits) {
  secondrandomseed(7);
  allometrybench bench;
  TmultAllometryForm* w = bench.open(filesheet("trees.txt", "\t-\t-\t-"));
  ASSERT_TRUE(w && w->isVisible());
  ASSERT_TRUE(bench.waitidle());
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_EQ(w->windowTitle(), "Multivariate allometry");
  EXPECT_EQ(w->varLabel->text(), "98.08");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 4);
  EXPECT_EQ(gridrow(g, 0), (std::vector<QString>{"", "Coeff.", "Lo", "Hi"}));
  const char* names[] = {"Girth", "Height", "Volume"};
  const char* coeffs[] = {"0.8495", "0.2031", "1.947"};
  const double limits[][2] = {{0.80, 0.89}, {0.145, 0.28}, {1.90, 1.98}};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(g.cell(0, i), names[i - 1]);
    EXPECT_EQ(g.cell(1, i), coeffs[i - 1]);
    EXPECT_NEAR(value(g.cell(2, i)), limits[i - 1][0], 0.02) << i;
    EXPECT_NEAR(value(g.cell(3, i)), limits[i - 1][1], 0.02) << i;
  }
  const grcontext& grc = *w->PaintBox1->graph();
  EXPECT_EQ(grc.xscalestart, 0);
  EXPECT_EQ(grc.xscaleend, 4);
  EXPECT_TRUE(grc.xlabels);
  ASSERT_TRUE(grc.xlabelstringlist);
  EXPECT_EQ(*grc.xlabelstringlist, (QStringList{"Girth", "Height", "Volume"}));
  EXPECT_EQ(grc.ylabeltext, "Allometric coefficient");
  EXPECT_EQ(symbolsof(grc).size(), 3u);
  int caps = 0;
  for (const grobject* o : objectsof(grc, otype::Line))
    if (o->y1 == o->y2 && std::fabs(o->x2 - o->x1 - 0.2) < 1e-12) ++caps;
  EXPECT_EQ(caps, 6);
}

TEST(multAllometry, isometryandrefusals) {
  {
    // Measurements in fixed ratios to one size: every coefficient 1.
    allometrybench bench;
    TmultAllometryForm* w = bench.open(columnsheet(
        {{"a", {"1", "2", "5", "7"}}, {"b", {"3", "6", "15", "21"}}, {"c", {"0.5", "1", "2.5", "3.5"}}}));
    ASSERT_TRUE(w && w->isVisible());
    ASSERT_TRUE(bench.waitidle());
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(w->TMSFMXGrid1->cell(1, i), "1");
  }
  const struct {
    const char* range;
    const char* message;
  } refused[] = {
      {"A1:C1", "At least two rows and columns must be selected"},
      {"A1:A4", "At least two rows and columns must be selected"},
      {"A1:B4", "Zero or negative values not allowed"},
      {"B1:C4", "Missing values not supported"},
  };
  const QString fixture =
      columnsheet({{"a", {"1", "0", "5", "7"}}, {"b", {"3", "6", "", "21"}}, {"c", {"1", "2", "2.5", "3"}}});
  for (const auto& c : refused) {
    SCOPED_TRACE(c.range);
    allometrybench bench;
    bench.sheet(fixture);
    TmultAllometryForm* w = bench.run(c.range);
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(bench.texts(), errorbox(c.message));
  }
}

}  // namespace test_landallometry
