#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <cmath>

#include "analyses/common/multivarregression.h"
#include "analyses/linear/linmultimultiUnit.h"
#include "analyses/linear/linmultipleUnit.h"
#include "analyses/linear/linmultivarUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "numlib/multifits.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_linmulti {

// The named columns of a file of tests/data (a header of names, then tab-separated rows), in the
// order given, as a sheet fixture.
QString datacolumns(const char* file, const QStringList& order) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  const QStringList header = lines.value(0).split('\t');
  std::vector<std::pair<QString, QStringList>> columns;
  for (const QString& name : order) {
    const qsizetype c = header.indexOf(name);
    EXPECT_GE(c, 0) << name.toStdString();
    QStringList cells;
    for (qsizetype r = 1; r < lines.size(); ++r)
      cells << lines[r].split('\t').value(c);
    columns.emplace_back(name, cells);
  }
  return columnsheet(columns);
}

std::vector<QString> gridrow(const Tresultgrid& g, int r, int from = 0) {
  std::vector<QString> v;
  for (int c = from; c < g.colcount(); ++c)
    v.push_back(g.cell(c, r));
  return v;
}

std::vector<QString> errorbox(const QString& text) { return {QStringLiteral("Error: ") + text}; }

template <class Form>
struct linbench : commandbench<Form> {
  using commandbench<Form>::commandbench;
  Form* open(const QString& fixture, const QString& range = "all") {
    this->sheet(fixture);
    return this->run(range);
  }
  std::vector<QString> texts() { return this->messages().texts(); }
};

struct multiplebench : linbench<TlinmultipleForm> {
  multiplebench() : linbench("Model/Linear/Multiple regression (1 dependent, n independent)") {}
};
struct multivarbench : linbench<TlinmultivarForm> {
  multivarbench() : linbench("Model/Linear/Multivariate regression (1 independent, n dependent)") {}
};
struct multimultibench : linbench<TlinmultimultiForm> {
  multimultibench() : linbench("Model/Linear/Multivariate multiple (m indep., n dep.)") {}
  // Runs the command with the count dialog answered by answer.
  TlinmultimultiForm* open(const QString& fixture, answer count, const QString& range = "all") {
    sheet(fixture);
    messages().queue(std::move(count));
    return run(range);
  }
};

// R: summary(lm(Volume ~ Girth + Height, trees)), cor(trees)^2.
TEST(linmultiple, treesreportandtable) {
  multiplebench bench;
  TlinmultipleForm* w = bench.open(datacolumns("trees.txt", {"Volume", "Girth", "Height"}));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_EQ(w->windowTitle(), "Multiple linear regression (1 dependent, n independent)");
  ASSERT_EQ(w->TabControl1->count(), 2);
  EXPECT_EQ(w->TabControl1->tabText(0), "Statistics");
  EXPECT_EQ(w->TabControl1->tabText(1), "Numbers");
  EXPECT_EQ(w->n, 31);
  EXPECT_EQ(w->p, 2);

  const QString tab = "<ind x=\"140\">";
  EXPECT_EQ(w->stat_HTMLText->text(),
            "<b>Dependent variable:</b>" + tab + "Volume<br><b><i>N</i>:</b>" + tab +
                "31<br><b>Multiple <i>R</i>:</b>" + tab + "0.97363<br><b>Multiple <i>R</i><sup>2</sup>:</b>" +
                tab + "0.94795<br><b>Multiple <i>R</i><sup>2</sup> adj.:</b>" + tab +
                "0.94423<br><br><b>ANOVA</b><br><b><i>F</i></b>:" + tab + "254.97<br><b>df1, df2</b>:" + tab +
                "2, 28<br><b><i>p</i></b>:" + tab + "1.0712E-18<br>");

  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 4);
  ASSERT_EQ(g.colcount(), 6);
  EXPECT_EQ(gridrow(g, 0), (std::vector<QString>{"", "Coeff.", "Std.err.", "t", "p", "R^2"}));
  EXPECT_EQ(gridrow(g, 1),
            (std::vector<QString>{"Constant", "-57.988", "8.6382", "-6.7129", "2.7495E-7", ""}));
  EXPECT_EQ(gridrow(g, 2),
            (std::vector<QString>{"Girth", "4.7082", "0.26426", "17.816", "8.2233E-17", "0.93532"}));
  EXPECT_EQ(gridrow(g, 3),
            (std::vector<QString>{"Height", "0.33925", "0.13015", "2.6066", "0.014491", "0.3579"}));
}

// R: summary(lm(y ~ x)) for the two columns; the fit is the bivariate one, and the R^2 of the one
// variable is the model's.
TEST(linmultiple, twocolumnsarethebivariatefit) {
  multiplebench bench;
  TlinmultipleForm* w =
      bench.open(columnsheet({{"y", {"2.1", "3.9", "6.2", "7.8", "10.1", "12.2"}}, {"x", numbers(1, 6)}}));
  ASSERT_TRUE(w && w->isVisible());
  const Tresultgrid& g = *w->TMSFMXGrid1;
  EXPECT_EQ(g.cell(1, 1), "-0.02");
  EXPECT_EQ(g.cell(1, 2), "2.02");
  EXPECT_EQ(g.cell(2, 2), "0.042762");
  EXPECT_EQ(g.cell(4, 2), "1.2014E-6");
  EXPECT_EQ(g.cell(5, 2), "0.99821");
  EXPECT_TRUE(w->stat_HTMLText->text().contains("<sup>2</sup>:</b><ind x=\"140\">0.99821<br>"));
}

// A missing cell, in y or in an independent column, counts as its column's mean.
TEST(linmultiple, missingvaluecountsascolumnmean) {
  const QStringList y = {"2.1", "3.9", "", "7.8", "10.1", "12.2"}, x = {"1", "2", "3", "4", "", "6"};
  // The means of the other values: y 36.1 / 5, x 16 / 5.
  const QStringList yfilled = {"2.1", "3.9", "7.22", "7.8", "10.1", "12.2"},
                    xfilled = {"1", "2", "3", "4", "3.2", "6"};
  multiplebench gaps, filled;
  TlinmultipleForm* a = gaps.open(columnsheet({{"y", y}, {"x", x}}));
  TlinmultipleForm* b = filled.open(columnsheet({{"y", yfilled}, {"x", xfilled}}));
  ASSERT_TRUE(a && b && a->isVisible());
  EXPECT_EQ(gridtotext(*a->TMSFMXGrid1), gridtotext(*b->TMSFMXGrid1));
  EXPECT_EQ(a->stat_HTMLText->text(), b->stat_HTMLText->text());
}

// Points on a plane: y = 2x + 1 fits with no residual at all, so F, its p and the coefficients' t
// and p do not exist ("NA"); y = 1 + 2a - b leaves residuals of rounding only. Both ended with
// "Floating point overflow" and no window (1 - R^2 rounded to 0). Coefficients by hand.
TEST(linmultiple, pointsexactlyontheplane) {
  multiplebench bench;
  TlinmultipleForm* w =
      bench.open(columnsheet({{"y", {"3", "5", "7", "9", "11", "13"}}, {"x", numbers(1, 6)}}));
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_TRUE(bench.texts().empty());
  const Tresultgrid& g = *w->TMSFMXGrid1;
  EXPECT_EQ(gridrow(g, 1), (std::vector<QString>{"Constant", "1", "0", "NA", "NA", ""}));
  EXPECT_EQ(gridrow(g, 2), (std::vector<QString>{"x", "2", "0", "NA", "NA", "1"}));
  const QString tab = "<ind x=\"140\">";
  EXPECT_TRUE(w->stat_HTMLText->text().endsWith("<b><i>F</i></b>:" + tab + "NA<br><b>df1, df2</b>:" + tab +
                                                "1, 4<br><b><i>p</i></b>:" + tab + "NA<br>"))
      << w->stat_HTMLText->text().toStdString();

  multiplebench plane;
  w = plane.open(columnsheet({{"y", {"0", "10", "3", "7", "0"}},
                              {"a", {"1", "5", "2", "4", "3"}},
                              {"b", {"3", "1", "2", "2", "7"}}}));
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_TRUE(plane.texts().empty());
  EXPECT_EQ(w->TMSFMXGrid1->cell(1, 1), "1");
  EXPECT_EQ(w->TMSFMXGrid1->cell(1, 2), "2");
  EXPECT_EQ(w->TMSFMXGrid1->cell(1, 3), "-1");
  EXPECT_TRUE(w->stat_HTMLText->text().contains("<sup>2</sup>:</b>" + tab + "1<br>"));
}

TEST(linmultiple, refusalsshownowindow) {
  const struct {
    QString fixture, message;
  } cases[] = {
      {columnsheet({{"y", {"1", "2", "4"}}, {"a", {"1", "5", "2"}}, {"b", {"3", "1", "2"}}}),
       "Need more rows than columns"},
      {columnsheet({{"y", {"1", "2", "4", "3", "6"}},
                    {"a", {"1", "5", "2", "4", "3"}},
                    {"b", {"1", "5", "2", "4", "3"}}}),
       "Matrix not invertible - multiple regression failed"},
      // The mean of three 0.1s is not 0.1 in binary, so the sum of squares about it is not quite 0.
      {columnsheet({{"y", {"0.1", "0.1", "0.1"}}, {"a", {"1", "5", "2"}}}),
       "All dependent values equal - multiple regression failed"},
      // A lone column has nothing to be regressed on.
      {columnsheet({{"y", {"1", "2", "4", "3"}}}),
       "At least 2 columns required: the dependent variable and an independent one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    multiplebench bench;
    TlinmultipleForm* w = bench.open(c.fixture);
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(bench.texts(), errorbox(c.message));
  }
}

// Columns near 10^6 with a spread below 1: the normal equations of the raw design lose about ten
// digits here. Expected: R 4.2, options(digits = 17), on these rows (d):
//   coef(summary(lm(y1 ~ x1 + x2, d))); coef(lm(cbind(y1, y2) ~ x1 + x2, d)); coef(lm(cbind(y1, y2) ~ x1, d))
//   and the standard errors of the last from summary(). An exact rational solution of the normal
//   equations agrees with R's numbers to better than 1e-9.
const double largemeans[][4] = {
    {500000.4101, 10.4588, 1000000.3238, 2000000.1508}, {500000.5788, 10.9228, 1000000.5359, 2000000.3657},
    {499999.4443, 10.4804, 1000000.0375, 2000000.4336}, {499999.6339, 11.2763, 1000000.4245, 2000000.8269},
    {499999.7887, 11.5517, 1000000.6274, 2000000.9477}, {500001.9087, 10.9908, 1000000.9763, 2000000.0466},
    {500000.0788, 10.3480, 1000000.1443, 2000000.1178}, {499999.4580, 10.7253, 1000000.1807, 2000000.5816},
    {500001.0328, 10.6229, 1000000.5477, 2000000.0628}, {500000.6934, 11.1690, 1000000.6804, 2000000.4276},
    {500000.4780, 10.6785, 1000000.4532, 2000000.2998}, {499999.5259, 10.8024, 1000000.2441, 2000000.5744}};

TEST(linmultiple, largemeanskeeptheirdigits) {
  const int n = 12;
  TarrayDD d(n + 1, 5);
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= 4; ++c)
      d[r][c] = largemeans[r - 1][c - 1];
  auto near = [](double got, double want) { EXPECT_NEAR(got, want, 1e-8 * std::fabs(want)); };
  // y1 on x1 and x2: coefficients and standard errors.
  Tmultifit one;
  ASSERT_TRUE(multifit(d, n, 1, 1, 3, 2, one));
  const double coef[] = {1.5498228364413637e+06, 2.0431637059267835e+00, -1.5464932739277313e+00};
  const double se[] = {1.0867397798825910e+05, 4.9885456064035369e-02, 4.5157258190470541e-02};
  for (int j = 1; j <= 3; ++j) {
    SCOPED_TRACE(j);
    const Tcoefficient c = coefficientstats(one, j, 1);
    near(c.coeff, coef[j - 1]);
    near(c.stderror, se[j - 1]);
  }
  // y1 and y2 together on x1 and x2.
  Tmultifit two;
  ASSERT_TRUE(multifit(d, n, 1, 2, 3, 2, two));
  const double B[3][2] = {{1.5498228364413637e+06, -2.9308904037241749e+06},
                          {2.0431637059267835e+00, 9.7191009524745697e-01},
                          {-1.5464932739277313e+00, 9.7949516508564038e-01}};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 2; ++i)
      near(two.B[j][i], B[j - 1][i - 1]);
  // y1 and y2 each on x1 alone, as the multivariate regression fits them (x first).
  TarrayDD m(n + 1, 4);
  TarrayI rows(n + 1);
  for (int r = 1; r <= n; ++r) {
    m[r][1] = d[r][3];
    m[r][2] = d[r][1];
    m[r][3] = d[r][2];
    rows[r] = r;
  }
  Tmultivarregression mv;
  ASSERT_TRUE(multivarregression(m, rows, n, 2, mv));
  near(mv.intercepts[1], -1.7639995494854255e+06);
  near(mv.slopes[1], 2.2639988256016652e+00);
  near(mv.intercepts[2], -8.3203031833622314e+05);
  near(mv.slopes[2], 8.3204079503816075e-01);
  near(mv.errintercepts[1], 5.3776881236083410e+05);
  near(mv.errslopes[1], 5.3776858041226527e-01);
  near(mv.errintercepts[2], 3.4321228116406227e+05);
  near(mv.errslopes[2], 3.4321213313093807e-01);
}

// p + 2 rows leave one residual degree of freedom; a refused run on a shown window keeps its results.
TEST(linmultiple, fewestrowsandrefusedrerun) {
  multiplebench bench;
  bench.sheet(columnsheet({{"y", {"1", "2", "4", "3", "9"}},
                           {"a", {"1", "5", "2", "4", "3"}},
                           {"b", {"3", "1", "2", "2", "7"}}}));
  TlinmultipleForm* w = bench.run("A1:C4");
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_TRUE(w->stat_HTMLText->text().contains("<b>df1, df2</b>:<ind x=\"140\">2, 1<br>"));
  const QString report = w->stat_HTMLText->text(), table = gridtotext(*w->TMSFMXGrid1);
  EXPECT_EQ(bench.run("A1:C3"), w);
  EXPECT_EQ(bench.texts(), errorbox("Need more rows than columns"));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->stat_HTMLText->text(), report);
  EXPECT_EQ(gridtotext(*w->TMSFMXGrid1), table);
}

namespace {

const QStringList arrestsvar = {"UrbanPop", "Murder", "Assault", "Rape"};

QString report(TlinmultivarForm* w) { return w->stat_HTMLText->text(); }

}  // namespace

// R: summary(manova(cbind(Murder, Assault, Rape) ~ UrbanPop, USArrests), test = "Wilks"); R^2 and MSE
// from that fit's E and H (trace H / trace T, trace E / (p (n - 2))); lm and cor.test per variate.
TEST(linmultivar, usarrestsreportandslopes) {
  multivarbench bench;
  TlinmultivarForm* w = bench.open(datacolumns("usarrests.txt", arrestsvar));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_EQ(w->windowTitle(), "Multivariate linear regression (1 independent, n dependent)");
  ASSERT_EQ(w->TabControl1->count(), 3);
  EXPECT_EQ(w->TabControl1->tabText(0), "Plot");
  EXPECT_EQ(w->TabControl1->tabText(1), "Statistics");
  EXPECT_EQ(w->TabControl1->tabText(2), "Numbers");

  const QString tab = "<ind x=\"100\">";
  EXPECT_EQ(report(w), "<b>Overall statistics</b><br><b><i>R</i><sup>2</sup>:</b>" + tab +
                           "0.06812<br><b>MSE:</b>" + tab +
                           "2236<br><br><b>MANOVA</b><br><b>Wilks\u00B4 lambda:</b>" + tab +
                           "0.7663<br><b><i>F</i>:</b>" + tab + "4.676<br><b>df1:</b>" + tab +
                           "3<br><b>df2:</b>" + tab + "46<br><b><i>p</i>(regr):</b>" + tab + "0.006208<br>");

  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 4);
  EXPECT_EQ(gridrow(g, 0),
            (std::vector<QString>{"Variable", "Slope", "Error", "Intercept", "Error", "r", "p"}));
  EXPECT_EQ(gridrow(g, 1), (std::vector<QString>{"Murder", "0.020935", "0.043326", "6.4159", "2.9067",
                                                 "0.069573", "0.63116"}));
  EXPECT_EQ(gridrow(g, 3), (std::vector<QString>{"Rape", "0.26617", "0.085131", "3.7871", "5.7113", "0.41134",
                                                 "0.0030009"}));

  // The plot and its numbers follow the chosen variate (R: lm(Assault ~ UrbanPop) for Assault).
  ASSERT_EQ(w->varCombo->count(), 3);
  EXPECT_EQ(w->varCombo->currentText(), "Murder");
  EXPECT_EQ(w->slopeLabel->text(), "0.020935");
  EXPECT_EQ(w->PaintBox1->graph()->ylabeltext, "Murder");
  EXPECT_EQ(w->PaintBox1->graph()->xlabeltext, "UrbanPop");
  bench.setoption("varCombo", "Assault");
  EXPECT_EQ(w->PaintBox1->graph()->ylabeltext, "Assault");
  EXPECT_EQ(w->slopeLabel->text(), "1.4904");
  EXPECT_EQ(w->interceptLabel->text(), "73.077");
  EXPECT_EQ(w->errslopeLabel->text(), "0.80269");
  EXPECT_EQ(w->errinterceptLabel->text(), "53.851");
  EXPECT_EQ(w->rLabel->text(), "0.25887");
  EXPECT_EQ(w->pLabel->text(), "0.06948");
  const grcontext& grc = *w->PaintBox1->graph();
  EXPECT_EQ(symbolsof(grc).size(), 50u);
  const auto lines = objectsof(grc, otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->x1, 32);  // the smallest and largest UrbanPop
  EXPECT_EQ(lines[0]->x2, 91);
  EXPECT_NEAR(lines[0]->y2, 73.076581710 + 1.490439705 * 91, 1e-6);  // R printed to 10 digits
}

// R: fitted(lm(Murder ~ UrbanPop))[1] and resid(lm(Rape ~ UrbanPop))[50].
TEST(linmultivar, residualsandpredictions) {
  multivarbench bench;
  TlinmultivarForm* w = bench.open(datacolumns("usarrests.txt", arrestsvar));
  ASSERT_TRUE(w);
  bench.setoption("gridCombo", "Predictions");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 51);
  ASSERT_EQ(g.colcount(), 4);
  EXPECT_EQ(gridrow(g, 0), (std::vector<QString>{"UrbanPop", "Murder", "Assault", "Rape"}));
  EXPECT_EQ(g.cell(0, 1), "58");
  EXPECT_EQ(g.cell(1, 1), "7.6302");
  bench.setoption("gridCombo", "Residuals");
  EXPECT_EQ(g.cell(1, 1), "5.5698");
  EXPECT_EQ(g.cell(3, 50), "-4.1574");
}

TEST(linmultivar, manovafailuresstillshowthefits) {
  multivarbench bench;
  // Slopes by hand: x = 1, 2, 3 has Sxx = 2, so the slope is (y3 - y1) / 2.
  TlinmultivarForm* w = bench.open(columnsheet(
      {{"x", {"1", "2", "3"}}, {"y1", {"1", "3", "2"}}, {"y2", {"2", "4", "7"}}, {"y3", {"5", "1", "0"}}}));
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(bench.texts(), errorbox("Need two more cases than variables for MANOVA"));
  EXPECT_TRUE(report(w).endsWith("<b>MANOVA</b><br><b>FAILED</b>")) << report(w).toStdString();
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 4);
  EXPECT_EQ(g.cell(1, 1), "0.5");
  EXPECT_EQ(g.cell(1, 2), "2.5");
  EXPECT_EQ(g.cell(1, 3), "-2.5");
}

TEST(linmultivar, constantvariateandmissingx) {
  multivarbench bench;
  TlinmultivarForm* w = bench.open(columnsheet({{"x", {"1", "", "3", "4", "5"}},
                                                {"y1", {"2", "4", "5", "4", "5"}},
                                                {"y2", {"3", "3", "3", "3", "3"}}}));
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(bench.texts(), errorbox("Zero variance on a dependent variable, can not run MANOVA"));
  EXPECT_TRUE(report(w).endsWith("<b>MANOVA</b><br><b>FAILED</b>"));
  const Tresultgrid& g = *w->TMSFMXGrid1;
  EXPECT_EQ(g.cell(5, 2), "0");
  EXPECT_EQ(g.cell(6, 2), "1");
  // y1 on the four rows with x, by hand: Sxx 8.75, Sxy 6, slope 0.685714, intercept 1.771429.
  EXPECT_EQ(g.cell(1, 1), "0.68571");
  EXPECT_EQ(g.cell(3, 1), "1.7714");
  bench.setoption("gridCombo", "Residuals");
  ASSERT_EQ(g.rowcount(), 6);
  EXPECT_EQ(gridrow(g, 1), (std::vector<QString>{"1", "-0.45714", "0"}));
  EXPECT_EQ(gridrow(g, 2), (std::vector<QString>{"?", "", ""}));
  EXPECT_EQ(gridrow(g, 3), (std::vector<QString>{"3", "1.1714", "0"}));
  // The point of the row without x is not drawn.
  EXPECT_EQ(symbolsof(*w->PaintBox1->graph()).size(), 4u);
}

// Refusals of a new selection: no window on a first run, and a shown window left as it was.
TEST(linmultivar, refusedselectionsleaveshownwindow) {
  const struct {
    const char* range;
    const char* message;
  } cases[] = {
      {"A1:C2", "At least 3 rows and 2 columns required"},
      {"A1:A5", "At least 3 rows and 2 columns required"},
      {"A6:C9", "Zero variance on X"},
  };
  const QString fixture = columnsheet({{"x", {"1", "2", "3", "4", "5", "7", "7", "7", "7"}},
                                       {"y1", {"2", "4", "5", "4", "5", "1", "2", "3", "4"}},
                                       {"y2", {"1", "3", "2", "6", "5", "5", "4", "3", "2"}}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    multivarbench first;
    first.sheet(fixture);
    TlinmultivarForm* none = first.run(c.range);
    EXPECT_TRUE(!none || !none->isVisible());
    EXPECT_EQ(first.texts(), errorbox(c.message));

    multivarbench bench;
    bench.sheet(fixture);
    TlinmultivarForm* w = bench.run("A1:C5");
    ASSERT_TRUE(w && w->isVisible());
    bench.setoption("gridCombo", "Predictions");
    const QString before = report(w), table = gridtotext(*w->TMSFMXGrid1), slope = w->slopeLabel->text();
    EXPECT_EQ(bench.run(c.range), w);
    EXPECT_EQ(bench.texts(), errorbox(c.message));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(report(w), before);
    EXPECT_EQ(gridtotext(*w->TMSFMXGrid1), table);
    // The options still redraw from the data shown.
    bench.setoption("varCombo", "y2");
    bench.setoption("varCombo", "y1");
    EXPECT_EQ(w->slopeLabel->text(), slope);
    bench.setoption("gridCombo", "Slopes and intercepts");
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 3);
    EXPECT_EQ(symbolsof(*w->PaintBox1->graph()).size(), 5u);
  }
}

namespace {

const QStringList arrestsmm = {"Murder", "Assault", "UrbanPop", "Rape"};

QStringList labels(TlinmultimultiForm* w) {
  return {w->lambdaLabel->text(), w->FLabel->text(), w->df1Label->text(), w->df2Label->text(),
          w->pregLabel->text()};
}

}  // namespace

// R: Y = cbind(Murder, Assault); anova(lm(Y ~ UrbanPop + Rape), lm(Y ~ 1), test = "Wilks") for the
// labels, the same against lm(Y ~ Rape) and lm(Y ~ UrbanPop) for the rows of the independent
// variables, summary(lm()) of each dependent for its F test and coefficients, cor()^2 for R^2.
TEST(linmultimulti, usarrestslabelsandtable) {
  multimultibench bench;
  TlinmultimultiForm* w = bench.open(datacolumns("usarrests.txt", arrestsmm), QString("2"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_EQ(bench.messages().prompts,
            (std::vector<QString>{"Linear regression / Number of dependent vars:"}));
  EXPECT_EQ(w->windowTitle(), "Multivariate multiple linear regression");
  EXPECT_EQ(labels(w), (QStringList{"0.5118", "9.149", "4", "92", "2.876E-6"}));
  EXPECT_FALSE(w->arr);  // the copy goes once the results are written

  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 16);
  ASSERT_EQ(g.colcount(), 7);
  EXPECT_EQ(g.fixedrows(), 0);
  EXPECT_EQ(g.fixedcols(), 0);
  using row = std::vector<QString>;
  EXPECT_EQ(gridrow(g, 0), (row{"Tests on independent variables", "", "", "", "", "", ""}));
  for (int r : {0, 4, 8})
    EXPECT_EQ(g.mergedspan(0, r), 7) << r;
  EXPECT_EQ(gridrow(g, 1), (row{"", "Wilks lambda", "F", "df1", "df2", "p", ""}));
  EXPECT_EQ(gridrow(g, 2), (row{"UrbanPop", "0.9224", "1.936", "2", "46", "0.1559", ""}));
  EXPECT_EQ(gridrow(g, 3), (row{"Rape", "0.5819", "16.53", "2", "46", "3.899E-6", ""}));
  EXPECT_EQ(g.cell(0, 4), "Tests on dependent variables");
  EXPECT_EQ(gridrow(g, 5), (row{"", "R^2", "F", "df1", "df2", "p", ""}));
  // p = 4.1146e-5 stays in fixed notation: the general format turns scientific only below 0.00001.
  EXPECT_EQ(gridrow(g, 6), (row{"Murder", "0.3493", "12.62", "2", "47", "0.00004115", ""}));
  EXPECT_EQ(gridrow(g, 7), (row{"Assault", "0.4428", "18.68", "2", "47", "1.074E-6", ""}));
  EXPECT_EQ(g.cell(0, 8), "Regression coefficients and statistics");
  EXPECT_EQ(gridrow(g, 9), (row{"", "", "Coeff.", "Std.err.", "t", "p", "R^2"}));
  EXPECT_EQ(gridrow(g, 10), (row{"Murder", "Constant", "5.282", "2.3861", "2.2136", "0.031744", ""}));
  EXPECT_EQ(gridrow(g, 11),
            (row{"", "UrbanPop", "-0.058765", "0.038844", "-1.5129", "0.13701", "0.0048403"}));
  EXPECT_EQ(gridrow(g, 12), (row{"", "Rape", "0.29943", "0.060029", "4.9881", "8.7575E-6", "0.31762"}));
  EXPECT_EQ(gridrow(g, 13), (row{"Assault", "Constant", "50.414", "42.248", "1.1933", "0.23874", ""}));
  EXPECT_EQ(gridrow(g, 15), (row{"", "Rape", "5.9841", "1.0629", "5.6302", "9.7227E-7", "0.44255"}));
  // The merged titles are copied in their first cell.
  EXPECT_TRUE(gridtotext(g).startsWith("Tests on independent variables\t\t\t\t\t\t\r\n\tWilks lambda\t"));
}

TEST(linmultimulti, countdialog) {
  const QString four = datacolumns("usarrests.txt", arrestsmm);
  const QString fiveofthree = columnsheet({{"a", {"1", "2", "4"}},
                                           {"b", {"1", "5", "2"}},
                                           {"c", {"3", "1", "2"}},
                                           {"d", {"3", "1", "7"}},
                                           {"e", {"2", "1", "2"}}});
  const struct {
    QString fixture;
    answer count;
    std::vector<QString> messages;
  } cases[] = {
      {four, cancel{}, {}},
      {four, QString(""), {}},
      {fiveofthree, QString("1"), errorbox("Need more rows than independent variables")},
      {four, QString("0"), errorbox("Invalid number of dependent variables")},
      {four, QString("4"), errorbox("Invalid number of dependent variables")},
      {four, QString("-1"), errorbox("Invalid number of dependent variables")},
      {four, QString("abc"), errorbox("'abc' is not a valid integer value")},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(k++);
    multimultibench bench;
    TlinmultimultiForm* w = bench.open(c.fixture, c.count);
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(bench.texts(), c.messages);
    if (w) {
      EXPECT_FALSE(w->arr);
    }
  }
}

TEST(linmultimulti, singularandtoofewcases) {
  {
    multimultibench bench;
    TlinmultimultiForm* w = bench.open(
        columnsheet({{"y", {"1", "2", "4", "3"}}, {"x", {"1", "5", "2", "4"}}, {"z", {"0", "0", "0", "0"}}}),
        QString("1"));
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(bench.texts(), errorbox("Matrix not invertible - multiple regression failed"));
  }
  {
    // A constant dependent is refused as the multiple regression refuses it; 0.1 three times is the
    // case where the mean is not the value in binary.
    multimultibench bench;
    TlinmultimultiForm* w = bench.open(columnsheet({{"y1", {"0.1", "0.1", "0.1", "0.1", "0.1"}},
                                                    {"y2", {"1", "2", "4", "3", "7"}},
                                                    {"x", {"1", "5", "2", "4", "3"}}}),
                                       QString("2"));
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(bench.texts(),
              errorbox("All values of the dependent variable y1 equal - multiple regression failed"));
  }
  multimultibench bench;
  TlinmultimultiForm* w = bench.open(
      columnsheet({{"y1", {"1", "2", "4"}}, {"y2", {"3", "1", "2"}}, {"x", {"1", "5", "2"}}}), QString("2"));
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(bench.texts(), errorbox("Need two more cases than variables for MANOVA"));
  // Rao's degrees of freedom are written all the same: df1 = 2, m = 1 - 1 = 0 and s = 1, df2 = 0.
  EXPECT_EQ(labels(w), (QStringList{"error", "error", "2", "0", "error"}));
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 1 + 2 + 6 + 2 * 2);
  EXPECT_EQ(gridrow(g, 2), (std::vector<QString>{"x", "error", "error", "2", "0", "error", ""}));
  // The rest is computed. y1 on x by hand: Sxx 26/3, Sxy 1/3, Syy 14/3, so the slope is 1/26, R^2
  // is r^2 = 1/364 and F = r^2 / (1 - r^2) = 1/363 on 1 and 1 df, whose upper tail is that of |t| on
  // 1 df: 1 - 2 atan(sqrt(F)) / pi.
  EXPECT_EQ(gridrow(g, 5), (std::vector<QString>{"y1", "0.002747", "0.002755", "1", "1", "0.9666", ""}));
  EXPECT_EQ(g.cell(0, 9), "y1");
  EXPECT_EQ(g.cell(1, 9), "Constant");
  EXPECT_EQ(g.cell(2, 10), "0.038462");
}

}  // namespace test_linmulti
