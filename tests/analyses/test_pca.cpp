#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLayout>

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cmath>
#include <set>

#include "analyses/ordination/pcaUnit.h"
#include "app/bottompanel.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/basketUnit.h"
#include "graph/graphprefUnit.h"
#include "graph/grcontext.h"
#include "graph/grrender.h"
#include "graph/grspantree.h"
#include "numlib/distances.h"
#include "numlib/eigen.h"
#include "numlib/lapack.h"
#include "numlib/numtext.h"
#include "numlib/svd.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/numberblock.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_pca {

const QString pcacommand = "Multivariate/Ordination/Principal components (PCA)";

double value(const QString& cell) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(cell.toStdString(), decimalseparator(), v)) << cell.toStdString();
  return v;
}

// R's iris (written by write.table) as a sheet: four measurements and the species as a Group column.
QString irissheet(bool blankfirst = false) {
  QFile f(QString(LUMO_TEST_DATA) + "/iris.txt");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  QString s = "\t-\t-\t-\t-\tGroup";
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (blankfirst && i == 1) line = line.mid(line.indexOf('\t'));
    s += "\n" + (i == 0 ? QString() : QString::number(i)) + "\t" + line;
  }
  return s;
}

// The window computes in the background: each step waits until its run has been handed over.
struct pcabench : taskbench<TpcaForm> {
  pcabench() : taskbench(pcacommand) {}
  void recompute() { EXPECT_TRUE(click("recomputeButton")); }
  TpcaForm* iris() {
    sheet(irissheet());
    return run();
  }
};

// The eigenvalue and percentage columns of the summary table.
void expectsummary(TpcaForm* w, const std::vector<std::pair<double, double>>& rows, double tol = 1e-4) {
  ASSERT_EQ(w->summaryGrid->rowcount(), static_cast<int>(rows.size()) + 1);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int r = static_cast<int>(k) + 1;
    EXPECT_EQ(w->summaryGrid->cell(0, r), QString::number(r));
    EXPECT_NEAR(value(w->summaryGrid->cell(1, r)), rows[k].first, tol * std::fabs(rows[k].first)) << r;
    if (rows[k].second > 0) {
      EXPECT_NEAR(value(w->summaryGrid->cell(2, r)), rows[k].second, tol * rows[k].second) << r;
    }
  }
}

std::vector<double> gridcolumn(Tresultgrid* g, int c) {
  std::vector<double> v;
  for (int r = 1; r < g->rowcount(); ++r)
    v.push_back(value(g->cell(c, r)));
  return v;
}

void expectnear(const std::vector<double>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], tol) << i;
}

// Expected numbers from R 4.2: prcomp(iris[, 1:4]) (sdev^2, rotation with each column's sign made to
// sum >= 0, x), cor() of the columns with the PC 1 scores.
TEST(pca, irisvariancecovariance) {
  pcabench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Principal components analysis");
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_FALSE(w->missingCombo->isEnabled());
  EXPECT_TRUE(w->groupsCombo->isEnabled());
  expectsummary(w, {{4.22824, 92.462}, {0.242671, 5.3066}, {0.0782095, 1.7103}, {0.0238351, 0.52122}});
  EXPECT_EQ(w->summaryGrid->cell(0, 0), "PC");
  EXPECT_EQ(w->summaryGrid->cell(1, 0), "Eigenvalue");
  EXPECT_EQ(w->summaryGrid->cell(2, 0), "% variance");
  EXPECT_EQ(w->summaryGrid->cell(1, 1), "4.22824");

  Tresultgrid* load = w->TMSFMXGrid2;
  ASSERT_EQ(load->rowcount(), 5);
  EXPECT_EQ(load->cell(0, 1), "Sepal.Length");
  EXPECT_EQ(load->cell(1, 0), "PC 1");
  expectnear(gridcolumn(load, 1), {0.36139, -0.084523, 0.85667, 0.35829}, 1e-5);
  expectnear(gridcolumn(load, 2), {0.65659, 0.73016, -0.17337, -0.075481}, 1e-5);
  EXPECT_EQ(load->background(1, 1), 0xFFFFFFFFu);
  bench.setoption("corrRadio", "true");
  expectnear(gridcolumn(load, 1), {0.8974, -0.39875, 0.99787, 0.96655}, 1e-4);

  Tresultgrid* scores = w->TMSFMXGrid1;
  ASSERT_EQ(scores->rowcount(), 151);
  ASSERT_EQ(scores->colcount(), 5);
  expectnear({value(scores->cell(1, 1)), value(scores->cell(2, 1)), value(scores->cell(3, 1)),
              value(scores->cell(4, 1))},
             {-2.6841, 0.3194, -0.027915, 0.0022624}, 1e-4);
  bench.setoption("scaleCheck", "true");
  EXPECT_NEAR(value(scores->cell(1, 1)), -1.3053, 1e-4);
  EXPECT_EQ(w->pc1Combo->count(), 4);
  EXPECT_EQ(w->pc2Combo->currentText(), "PC 2");
}

// R: det(cor(iris[, 1:4])), Bartlett's chi2 -((n - 1) - (2p + 5)/6) ln det with its pchisq, and the
// KMO from solve(cor()). The var-covar report: the product of the eigenvalue shares, 4.3738623e-06.
TEST(pca, iriscorrelationandsphericity) {
  pcabench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  const QString vc = w->sphericityHTMLText->text();
  EXPECT_TRUE(
      vc.startsWith(QString::fromUtf8("<b>Bartletts\u00B4s sphericity test</b><br><br>"
                                      "Warning: Bartlett\u00B4s test on the var-covar matrix is "
                                      "unconventional, see the Lumo manual<br>")))
      << vc.toStdString();
  EXPECT_TRUE(vc.contains("<b>Determinant:</b><ind x=\"150\">4.3739E-6<br>")) << vc.toStdString();
  EXPECT_TRUE(vc.contains("<b><i>df</i>:</b><ind x=\"150\">9<br>"));
  EXPECT_TRUE(vc.endsWith(
      "<b>Kaiser-Meyer-Olkin measure</b><br><br>KMO on the var-covar matrix is not supported<br>"));

  bench.setoption("matrixCombo", "Correlation");
  bench.recompute();
  expectsummary(w, {{2.9185, 72.962}, {0.91403, 22.851}, {0.146757, 3.6689}, {0.0207148, 0.51787}});
  const QString r = w->sphericityHTMLText->text();
  EXPECT_TRUE(r.contains("<b>Determinant:</b><ind x=\"150\">0.0081096<br>")) << r.toStdString();
  EXPECT_TRUE(r.contains("<b><i>chi2</i>:</b><ind x=\"150\">706.96<br>"));
  EXPECT_TRUE(r.contains("<b><i>df</i>:</b><ind x=\"150\">6<br>"));
  EXPECT_TRUE(r.contains("<b><i>p</i> (spherical):</b><ind x=\"150\">1.9227E-149<br><br>"))
      << r.toStdString();
  EXPECT_TRUE(r.endsWith("<b><i>KMO</i>:</b><ind x=\"150\">0.54008 (\"mediocre\")<br><br>"));
  EXPECT_FALSE(r.contains("var-covar"));
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Between-group: svd of the centred species means, divisor 2. Within-group: prcomp of the
// species-centred data. Imputation: prcomp after filling row 1's Sepal.Length with the mean of the
// other 149; the iterative values from an R transcription of the rank-2 loop (16 passes).
TEST(pca, irisvariantsandimputation) {
  {
    pcabench bench;
    TpcaForm* w = bench.iris();
    ASSERT_TRUE(w);
    bench.setoption("groupsCombo", "Between-group");
    bench.recompute();
    expectsummary(w, {{5.87, 99.143}, {0.0507295, 0.85681}});
    EXPECT_EQ(w->pc1Combo->count(), 2);
    bench.setoption("groupsCombo", "Within-group");
    bench.recompute();
    EXPECT_NEAR(value(w->summaryGrid->cell(1, 1)), 0.437612, 1e-6);
    EXPECT_TRUE(bench.messages().messages.empty());
  }
  pcabench missing;
  missing.sheet(irissheet(true));
  TpcaForm* w = missing.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->missingCombo->isEnabled());
  expectsummary(w, {{4.21902, 0}, {0.246416, 0}, {0.0795989, 0}, {0.0241937, 0}}, 1e-5);
  missing.setoption("missingCombo", "Iterative imputation");
  missing.recompute();
  expectsummary(w, {{4.22876, 0}, {0.242564, 0}, {0.0782044, 0}, {0.0238357, 0}}, 1e-5);
  EXPECT_TRUE(missing.messages().messages.empty());
}

// R: cor() of Sepal.Length and Sepal.Width with the scores of prcomp(iris[, 3:4]) (signs by column
// sums).
TEST(pca, supplementaryvariables) {
  pcabench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->triplotCheck->isEnabled());
  const QString before =
      gridtotext(*w->TMSFMXGrid2) + gridtotext(*w->summaryGrid) + gridtotext(*w->TMSFMXGrid1);
  for (const char* bad : {"3", "-1"}) {
    bench.setoption("envirNumber", bad);
    bench.recompute();
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: Invalid number of supplementary variables"});
    bench.messages().clear();
    EXPECT_EQ(gridtotext(*w->TMSFMXGrid2) + gridtotext(*w->summaryGrid) + gridtotext(*w->TMSFMXGrid1),
              before);
  }
  bench.setoption("envirNumber", "2");
  bench.recompute();
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(w->triplotCheck->isEnabled());
  Tresultgrid* load = w->TMSFMXGrid2;
  ASSERT_EQ(load->rowcount(), 5);
  EXPECT_NEAR(value(load->cell(1, 1)), 0.86768, 1e-4);
  EXPECT_NEAR(value(load->cell(1, 2)), -0.42090, 1e-4);
  EXPECT_NEAR(value(load->cell(2, 1)), -0.1157, 1e-4);
  EXPECT_NEAR(value(load->cell(2, 2)), 0.18960, 1e-4);
  for (int r = 1; r <= 4; ++r)
    EXPECT_EQ(load->background(1, r), r <= 2 ? 0xFFFAEBD7u : 0xFFFFFFFFu) << r;
  expectsummary(w, {{3.66124, 99.025}, {0.0360461, 0.97493}});
}

TEST(pca, badinput) {
  {
    pcabench bench;
    bench.sheet("\t-\n\tA\n\t1\n\t2\n\t3\n\t4\n\t5");
    TpcaForm* w = bench.run("A1:A5");
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: At least 2 rows and 2 columns required"});
    EXPECT_TRUE(!w || !w->isVisible());
    if (w) {
      EXPECT_FALSE(w->orgarr);
    }
  }
  {
    pcabench bench;
    bench.sheet("\t-\t-\t-\n\tA\tB\tC\n\t1\t7\t2\n\t2\t7\t9\n\t4\t7\t1\n\t3\t7\t5");
    TpcaForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());  // the constant column is fine for the var-covar matrix
    bench.setoption("matrixCombo", "Correlation");
    bench.recompute();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Zero variance in column"});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->sphericityHTMLText->text(), "Sphericity tests failed<br>");
  }
  {
    // A column of unknown cells only (an empty one is not taken into the copy) stops the run before
    // imputation can fail on it.
    pcabench bench;
    bench.sheet("\t-\t-\t-\tGroup\n\tA\tB\tC\tG\n\t1\t7\t?\ta\n\t2\t6\t?\ta\n\t4\t1\t?\tb\n\t3\t2\t?\tb");
    TpcaForm* w = bench.run();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: No values for variable C"});
    EXPECT_TRUE(!w || !w->isVisible());
    bench.messages().clear();
    bench.sheet("\t-\t-\t-\tGroup\n\tA\tB\tC\tG\n\t1\t7\t1\ta\n\t2\t6\t4\ta\n\t4\t1\t2\tb\n\t3\t2\t8\tb");
    bench.run();
    EXPECT_TRUE(bench.messages().messages.empty());
    bench.setoption("groupsCombo", "Within-group");
    bench.sheet("\t-\t-\t-\tGroup\n\tA\tB\tC\tG\n\t1\t\t1\ta\n\t2\t\t4\ta\n\t4\t1\t2\tb\n\t3\t2\t8\tb");
    bench.run();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: No values for variable B in group a"});
  }
}

TEST(pca, bootstrapwithgroupvariant) {
  pcabench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  bench.setoption("groupsCombo", "Within-group");
  bench.setoption("bootNumber", "100");
  bench.recompute();
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Bootstrapping not yet supported for within- or between-group PCA"});
  EXPECT_EQ(w->bootNumber->text(), "0");
  ASSERT_EQ(w->summaryGrid->colcount(), 5);
  for (int r = 0; r < w->summaryGrid->rowcount(); ++r) {
    EXPECT_EQ(w->summaryGrid->cell(3, r), "");
    EXPECT_EQ(w->summaryGrid->cell(4, r), "");
  }
}

TEST(pca, bootstrap) {
  pcabench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  bench.setoption("bootNumber", "999");
  // The bootstrap runs in the background: the window is busy with Stop shown until it has ended.
  EXPECT_TRUE(bench.workbench::click("recomputeButton"));
  EXPECT_TRUE(w->processing);
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(stop->isVisible());
  EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
  ASSERT_TRUE(bench.waitidle());
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->processing);
  EXPECT_FALSE(stop->isVisible());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->summaryGrid->cell(3, 0), "Eig 2.5%");
  EXPECT_EQ(w->summaryGrid->cell(4, 0), "Eig 97.5%");
  for (int k = 1; k <= 4; ++k) {
    const double lo = value(w->summaryGrid->cell(3, k)), hi = value(w->summaryGrid->cell(4, k));
    EXPECT_LE(0, lo);
    EXPECT_LE(lo, hi);
    EXPECT_LE(hi, 100);
  }
  // The first component's share of the full data lies within its limits on these data.
  EXPECT_LT(value(w->summaryGrid->cell(3, 1)), 92.462);
  EXPECT_GT(value(w->summaryGrid->cell(4, 1)), 92.462);
  for (int i = 1; i <= 4; ++i)
    EXPECT_LE(w->bootloadlo[i][1], w->bootloadhi[i][1]);

  // Two standardised columns: the eigenvectors are (1, +-1)/sqrt 2 in every replicate. R: the full
  // data's first share is 100 (1 + |r|)/2 = 55.878.
  pcabench two;
  two.sheet(irissheet());
  w = two.run("A1:B150");
  ASSERT_TRUE(w);
  two.setoption("matrixCombo", "Correlation");
  two.setoption("bootNumber", "999");
  two.recompute();
  EXPECT_TRUE(two.messages().messages.empty());
  EXPECT_LT(value(w->summaryGrid->cell(3, 1)), 55.878);
  EXPECT_GT(value(w->summaryGrid->cell(4, 1)), 55.878);

  two.setoption("bootNumber", "1");
  two.recompute();
  EXPECT_TRUE(two.messages().messages.empty());
  for (int k = 1; k <= 2; ++k)
    EXPECT_EQ(w->summaryGrid->cell(4, k), "0");
  EXPECT_NE(w->summaryGrid->cell(3, 1), "0");
}

// The replicate's components come back in the order and orientation of the full data's, also when
// two vectors are nearly alike in every entry (where a correlation across entries is noise).
TEST(pca, bootstrapcomponentmatching) {
  const double s = 1 / std::sqrt(2.0);
  TarrayDD V(3, 3), vb(3, 3);
  V[1][1] = s, V[2][1] = s, V[1][2] = -s, V[2][2] = s;
  // The replicate found the second component first, and points the other one the other way.
  vb[1][1] = -s * 0.999, vb[2][1] = s * 1.001, vb[1][2] = -s, vb[2][2] = -s;
  TarrayD w{0, 0.7, 0.3};
  TpcaForm::matchcomponents(w, vb, V, 2);
  EXPECT_DOUBLE_EQ(w[1], 0.3);
  EXPECT_DOUBLE_EQ(w[2], 0.7);
  EXPECT_DOUBLE_EQ(vb[1][1], s);
  EXPECT_DOUBLE_EQ(vb[2][1], s);
  EXPECT_DOUBLE_EQ(vb[1][2], -s * 0.999);
  EXPECT_DOUBLE_EQ(vb[2][2], s * 1.001);

  // A tie goes to the first candidate.
  TarrayDD I(3, 3), J(3, 3);
  I[1][1] = 1, I[2][2] = 1;
  J[1][1] = s, J[2][1] = s, J[1][2] = s, J[2][2] = -s;
  TarrayD w2{0, 2, 1};
  TpcaForm::matchcomponents(w2, J, I, 2);
  EXPECT_DOUBLE_EQ(w2[1], 2);
  EXPECT_DOUBLE_EQ(J[1][1], s);
}

// By hand: x = 1, 2, 3, 4 and y = 2, 4, 5, 9 (row 2's y unknown in the second case).
TEST(pca, corrvec) {
  TarrayDD u(5, 2), v(5, 2);
  const double x[] = {1, 2, 3, 4}, y[] = {2, 4, 5, 9};
  for (int i = 1; i <= 4; ++i)
    u[i][1] = x[i - 1], v[i][1] = y[i - 1];
  // sxy = 11, sxx = 5, syy = 26: r = 11 / sqrt(130)
  EXPECT_NEAR(TpcaForm::corrvec(u, v, 4, 1, 1), 11 / std::sqrt(130.0), 1e-14);
  v[2][1] = 2147483647.0;
  // rows 1, 3, 4: x 1, 3, 4 (mean 8/3), y 2, 5, 9 (mean 16/3): sxy = 31/3, sxx = 14/3, syy = 74/3
  EXPECT_NEAR(TpcaForm::corrvec(u, v, 4, 1, 1), (31.0 / 3) / std::sqrt(14.0 / 3 * 74.0 / 3), 1e-14);
  scopedcapture capture;
  for (int i = 1; i <= 4; ++i)
    v[i][1] = 3;
  EXPECT_EQ(TpcaForm::corrvec(u, v, 4, 1, 1), 0);
  EXPECT_EQ(capture->texts(), std::vector<QString>{"Error: Zero variance"});
}

namespace {

// The graph as the SVG export writes it.
QString exportsvg(grcontext* grc) {
  QTemporaryDir dir;
  grc->svgfile.setFileName(dir.filePath("graph.svg"));
  EXPECT_TRUE(grc->svgfile.open(QIODevice::WriteOnly));
  grc->svg = true;
  drawgraph(grc);
  grc->svg = false;
  grc->svgfile.close();
  QFile in(dir.filePath("graph.svg"));
  EXPECT_TRUE(in.open(QIODevice::ReadOnly));
  return QString::fromLatin1(in.readAll());
}

}  // namespace

int count(const QString& text, const QString& what) { return static_cast<int>(text.count(what)); }

// R: chull() of each species' PC 1/PC 2 scores (9, 9 and 6 vertices, the path closing on its
// start); the ellipse semi-axes sqrt(2(n - 1)/(n - 2) qf(0.95, 2, n - 2) lambda) from cov() of each
// species' scores; vegan's bstick(4, 100) for the broken stick.
TEST(pca, irisplots) {
  pcabench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->grc1 && w->grc2 && w->grc3);
  EXPECT_TRUE(w->grc1->centerAx);
  EXPECT_FALSE(w->grc1->frame);
  bench.setoption("convexCheck", "true");
  bench.setoption("ellipseCheck", "true");
  bench.setoption("grouplabelsCheck", "true");
  // Saved as a user saves it: "Graph settings", then the export button of the preferences window.
  QTemporaryDir dir;
  ASSERT_TRUE(bench.click("graphsetButton"));
  auto* pref = qobject_cast<TgraphprefForm*>(w->grc1->prefForm.data());
  ASSERT_TRUE(pref);
  EXPECT_TRUE(pref->isVisible());
  bench.messages().answers.emplace_back(std::in_place_type<QString>, dir.filePath("scatter.svg"));
  pref->expImageButton->click();
  QFile saved(dir.filePath("scatter.svg"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QString svg = QString::fromLatin1(saved.readAll());
  QProcess lint;
  lint.start("xmllint", {"--noout", dir.filePath("scatter.svg")});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
  // A dot for every row, and one for each of the three species in the key of the groups.
  EXPECT_EQ(count(svg, "<circle"), 153);
  EXPECT_EQ(count(svg, "fill=\"rgb(0,0,255)\""), 0);  // no row label shown
  QRegularExpression path("<path d=\"M ([^\"]*)\"");
  std::vector<int> points;
  for (auto m = path.globalMatch(svg); m.hasNext();) {
    const QStringList numbers = m.next().captured(1).remove("L ").split(' ', Qt::SkipEmptyParts);
    points.push_back(static_cast<int>(numbers.size()) / 2);
  }
  EXPECT_EQ(points, (std::vector<int>{10, 10, 7}));
  QRegularExpression ellipse("<ellipse [^>]*rx=\"([^\"]*)\" ry=\"([^\"]*)\"");
  std::vector<std::pair<double, double>> axes;
  for (auto m = ellipse.globalMatch(svg); m.hasNext();) {
    auto e = m.next();
    axes.emplace_back(e.captured(1).toDouble(), e.captured(2).toDouble());
  }
  const std::pair<double, double> want[] = {{1.23629, 0.457284}, {1.78031, 0.593694}, {2.09201, 0.623971}};
  ASSERT_EQ(axes.size(), 3u);
  for (int g = 0; g < 3; ++g) {
    EXPECT_NEAR(axes[g].first, want[g].first, 1e-5) << g;
    EXPECT_NEAR(axes[g].second, want[g].second, 1e-6) << g;
  }
  for (const char* name : {"setosa", "versicolor", "virginica"})
    EXPECT_TRUE(
        svg.contains(QString("fill=\"rgb(255,0,0)\" font-family=\"Arial\" text-anchor=\"middle\">") + name))
        << name;
  EXPECT_TRUE(svg.contains(">Component 1</text>"));
  EXPECT_TRUE(svg.contains(">Component 2</text>"));

  // Scree plot: the eigenvalue shares as a blue line with dots, the broken stick as red dash-dot lines.
  std::vector<std::pair<double, double>> dots, stick;
  for (const auto& o : w->grc3->grobjects) {
    if (o->otyp == otype::Dot && o->Color == 0xFF0000FF) dots.emplace_back(o->x1, o->y1);
    if (o->otyp == otype::Line && o->Color == 0xFFFF0000) {
      EXPECT_EQ(o->style, Tstrokedash::dashdot);
      if (stick.empty()) stick.emplace_back(o->x1, o->y1);
      stick.emplace_back(o->x2, o->y2);
    }
  }
  ASSERT_EQ(dots.size(), 4u);
  EXPECT_NEAR(dots[0].second, 92.462, 1e-3);
  ASSERT_EQ(stick.size(), 4u);  // three segments
  const double bstick[] = {52.083333, 27.083333, 14.583333, 6.25};
  for (int k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(stick[k].first, k + 1);
    EXPECT_NEAR(stick[k].second, bstick[k], 1e-5);
  }
  EXPECT_EQ(w->grc3->mintick, 6);
  EXPECT_EQ(w->grc3->xlabeltext, "Component");
  EXPECT_EQ(w->grc3->ylabeltext, "Eigenvalue %");

  // Loadings plot: four cyan bars under the variable names.
  const QString bars = exportsvg(w->grc2);
  EXPECT_EQ(count(bars, "fill=\"rgb(0,255,255)\""), 4);
  for (const char* name : {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"})
    EXPECT_TRUE(bars.contains(QString(">") + name + "</text>")) << name;
  EXPECT_EQ(w->grc2->ylabeltext, "Loading");
  bench.setoption("corrRadio", "true");
  EXPECT_EQ(w->grc2->ylabeltext, "Correlation");
}

// R: prcomp(rbind(c(1, 2, 3, 4), c(2, 1, 0, 5), c(4, 4, 1, 1)))$sdev^2 and of rbind(c(1, 5), c(3, 2)).
TEST(pca, fewrows) {
  struct fewcase {
    const char* name;
    const char* sheet;
    std::vector<double> eigenvalues;
  };
  const fewcase cases[] = {
      {"more variables than rows",
       "\t-\t-\t-\t-\n\tA\tB\tC\tD\n\t1\t2\t3\t4\n\t2\t1\t0\t5\n\t4\t4\t1\t1",
       {8.3951176, 2.9382157}},
      {"two by two", "\t-\t-\n\tA\tB\n\t1\t5\n\t3\t2", {6.5}},
  };
  for (const fewcase& c : cases) {
    SCOPED_TRACE(c.name);
    pcabench bench;
    bench.sheet(c.sheet);
    TpcaForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(bench.messages().messages.empty());
    const int n = static_cast<int>(c.eigenvalues.size());
    ASSERT_EQ(w->summaryGrid->rowcount(), n + 1);
    for (int k = 1; k <= n; ++k)
      EXPECT_NEAR(value(w->summaryGrid->cell(1, k)), c.eigenvalues[k - 1], 1e-5);
    EXPECT_EQ(w->pc1Combo->count(), n);
    EXPECT_EQ(w->pc2Combo->currentIndex(), n > 1 ? 1 : 0);
    EXPECT_EQ(w->grc1->ylabeltext, n > 1 ? "Component 2" : "Component 1");
    EXPECT_EQ(w->TMSFMXGrid1->colcount(), n + 1);
    // The zero eigenvalues beyond the shown components make the determinant 0 or next to it.
    const QString r = w->sphericityHTMLText->text();
    EXPECT_TRUE(r.contains("Non-positive determinant") || r.contains("E-")) << r.toStdString();
  }
}

// A failed Recompute keeps what the window showed, also when a plot option redraws it; the same
// failure in the run the command starts leaves the window hidden without its copy.
TEST(pca, failedrunkeepsresults) {
  pcabench bench;
  bench.sheet("\t-\t-\t-\n\tA\tB\tC\n\t1\t7\t2\n\t2\t7\t9\n\t4\t7\t1\n\t3\t7\t5");
  TpcaForm* w = bench.run();
  ASSERT_TRUE(w);
  const QString scores = gridtotext(*w->TMSFMXGrid1), loadings = gridtotext(*w->TMSFMXGrid2);
  bench.setoption("matrixCombo", "Correlation");
  bench.recompute();
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Zero variance in column"});
  bench.messages().clear();
  bench.setoption("scaleCheck", "true");
  bench.setoption("scaleCheck", "false");
  bench.setoption("corrRadio", "true");
  bench.setoption("coeffRadio", "true");
  EXPECT_EQ(gridtotext(*w->TMSFMXGrid1), scores);
  EXPECT_EQ(gridtotext(*w->TMSFMXGrid2), loadings);

  EXPECT_EQ(bench.run(), w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Zero variance in column"});
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->orgarr);
}

TEST(pca, copybytab) {
  pcabench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  QClipboard* clipboard = QGuiApplication::clipboard();
  w->TabControl1->setCurrentIndex(6);  // Sphericity
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), w->sphericityHTMLText->plaintext());
  EXPECT_TRUE(clipboard->text().startsWith(QString::fromUtf8("Bartletts\u00B4s sphericity test")));
  w->TabControl1->setCurrentIndex(4);  // Loadings
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), gridtotext(*w->TMSFMXGrid2));
  w->TabControl1->setCurrentIndex(5);  // Scree plot
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->image().size(), w->grc3->bitmap.size());
}

// R: 0.7 (range of the PC 2 scores) times prcomp(iris[, 1:4])$rotation[, 1:2] (signs by column sums).
TEST(pca, biplotarrows) {
  pcabench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  bench.setoption("biplotCheck", "true");
  const double want[][2] = {{0.66787690, 1.21343868},
                            {-0.15620567, 1.34940798},
                            {1.58320900, -0.32040922},
                            {0.66215262, -0.13949613}};
  std::vector<std::pair<double, double>> ends;
  QStringList names;
  for (const auto& o : w->grc1->grobjects) {
    if (o->Color != 0xFF008000) continue;
    if (o->otyp == otype::Line) {
      EXPECT_EQ(o->x1, 0);
      EXPECT_EQ(o->y1, 0);
      ends.emplace_back(o->x2, o->y2);
    } else
      names.append(o->text);
  }
  ASSERT_EQ(ends.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(ends[i].first, want[i][0], 1e-6) << i;
    EXPECT_NEAR(ends[i].second, want[i][1], 1e-6) << i;
  }
  EXPECT_EQ(names, (QStringList{"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"}));
}

// The scatter plot put in the graphics basket from its preferences window, then the basket shown from
// the Plot menu.
TEST(pca, scatterintobasket) {
  pcabench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.click("graphsetButton"));
  auto* pref = qobject_cast<TgraphprefForm*>(w->grc1->prefForm.data());
  ASSERT_TRUE(pref);
  TbasketForm* basket = TbasketForm::instance();
  ASSERT_TRUE(basket);
  const std::size_t before = basket->entries().size();
  bench.messages().queue(test::cancel{});
  pref->basketButton->click();
  EXPECT_EQ(basket->entries().size(), before);
  bench.messages().queue(QString("iris scatter"));
  pref->basketButton->click();
  ASSERT_EQ(basket->entries().size(), before + 1);
  EXPECT_EQ(basket->entries().back()->name, "iris scatter");
  EXPECT_EQ(w->grc1->name, "iris scatter");
  EXPECT_EQ(basket->entries().back()->thumbnail, makethumbnail(w->grc1->thumbnail));
  EXPECT_EQ(basket->entries().back()->grobjects.size(), w->grc1->grobjects.size());

  EXPECT_EQ(bench.command("Plot/Graphics basket").status, test::workbench::outcome::ran);
  EXPECT_TRUE(basket->isVisible());
  EXPECT_EQ(basket->TMSFMXBitmapSelector1->item(basket->TMSFMXBitmapSelector1->count() - 1)->text(),
            "iris scatter");
}

// The spanning tree on the scatter plot is the minimal spanning tree of the analysed rows in all
// their dimensions: on rows without tied distances, exactly the edges Kruskal's method finds over
// the full Euclidean distance matrix; with ties (iris repeats rows), one of the same total length.
// It is found only when shown, and found again for the rows of a new analysis.
TEST(pca, spanningtreeofanalysedrows) {
  auto kruskal = [](TpcaForm* w, double& length) {
    const int M = w->M, p = static_cast<int>(w->arr.width()) - 1;
    TarrayDD dist;
    std::int32_t err = 0;
    euclideandist(w->arr, dist, M, p, err);
    EXPECT_EQ(err, 0);
    TarrayDD d(M, M), pairs(std::int64_t{M} * (M - 1) / 2, 3), result(M - 1, 3);
    for (int a = 0; a < M; ++a)
      for (int b = a + 1; b < M; ++b)
        d[a][b] = dist[a + 1][b + 1];
    TarrayD parent(M);
    EXPECT_EQ(minspantree(M, std::int64_t{M} * (M - 1) / 2, parent, d, pairs, result), M - 1);
    std::set<std::pair<int, int>> edges;
    length = 0;
    for (int r = 0; r < M - 1; ++r) {
      edges.emplace(int(result[r][0]) + 1, int(result[r][1]) + 1);
      length += result[r][2];
    }
    return edges;
  };
  auto shown = [](TpcaForm* w, double& length) {
    std::set<std::pair<int, int>> edges;
    length = 0;
    for (const Tspanedge& e : w->treeedges) {
      edges.emplace(e.a, e.b);
      length += e.length;
    }
    return edges;
  };
  {
    pcabench bench;
    bench.sheet(numberblock(300, 6, 3));
    TpcaForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->treebuilt);
    bench.setoption("mstCheck", "true");
    ASSERT_TRUE(w->treebuilt);
    double lk = 0, lp = 0;
    EXPECT_EQ(shown(w, lp), kruskal(w, lk));
    // A new analysis (correlation) has other rows and another tree, found as it is drawn.
    bench.setoption("matrixCombo", "Correlation");
    bench.recompute();
    ASSERT_TRUE(w->treebuilt);
    EXPECT_EQ(shown(w, lp), kruskal(w, lk));
  }
  pcabench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  bench.setoption("mstCheck", "true");
  ASSERT_TRUE(w->treebuilt);
  double lk = 0, lp = 0;
  kruskal(w, lk);
  EXPECT_EQ(shown(w, lp).size(), 149u);
  EXPECT_NEAR(lp, lk, 1e-12 * lk);
}

// A large selection: 10,000 rows x 100 columns run without any M x M matrix, and showing the
// spanning tree changes none of the tables; 40,000 x 20 runs and fills its tables.
TEST(pca, largeselections) {
  {
    pcabench bench;
    bench.sheet(numberblock(10000, 100, 7));
    TpcaForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_FALSE(w->treebuilt);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 10001);
    const QString summary = gridtotext(*w->summaryGrid), scores = gridtotext(*w->TMSFMXGrid1),
                  loadings = gridtotext(*w->TMSFMXGrid2);
    bench.setoption("mstCheck", "true");
    ASSERT_TRUE(w->treebuilt);
    EXPECT_EQ(w->treeedges.size(), 9999u);
    EXPECT_EQ(gridtotext(*w->summaryGrid), summary);
    EXPECT_EQ(gridtotext(*w->TMSFMXGrid1), scores);
    EXPECT_EQ(gridtotext(*w->TMSFMXGrid2), loadings);
  }
  pcabench bench;
  bench.sheet(numberblock(40000, 20, 8));
  TpcaForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 40001);
  EXPECT_EQ(w->summaryGrid->rowcount(), 21);
  EXPECT_FALSE(w->treebuilt);
}

// The options beside the summary table show their longest items whole ("Mean value imputation"):
// the panel is as wide as its combos need, not cut to its design width.
TEST(pca, optioncombosshowtheirlongestitem) {
  pcabench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  w->resize(640, 470);
  QApplication::processEvents();
  auto expectwhole = [](QComboBox* combo) {
    combo->parentWidget()->layout()->activate();
    EXPECT_GE(combo->width(), combo->sizeHint().width()) << combo->objectName().toStdString();
    const QFontMetrics m(combo->font());
    for (int i = 0; i < combo->count(); ++i)
      EXPECT_LT(m.horizontalAdvance(combo->itemText(i)), combo->width()) << combo->itemText(i).toStdString();
  };
  expectwhole(w->matrixCombo);
  expectwhole(w->groupsCombo);
  expectwhole(w->missingCombo);
}

// The decomposition as the window made it before large blocks went to the library: the centred
// (standardised) block through the written SVD, squared values over n - 1, sorted, each vector's
// sum made non-negative.
void writtenpca(TarrayDD x, int n, int p, bool correlation, TarrayD& d, TarrayDD& V) {
  for (int j = 1; j <= p; ++j) {
    double s = 0;
    for (int i = 1; i <= n; ++i)
      s += x[i][j];
    for (int i = 1; i <= n; ++i)
      x[i][j] -= s / n;
    if (correlation) {
      double ss = 0;
      for (int i = 1; i <= n; ++i)
        ss += x[i][j] * x[i][j];
      for (int i = 1; i <= n; ++i)
        x[i][j] /= std::sqrt(ss / (n - 1));
    }
  }
  d = TarrayD(p + 1);
  V = TarrayDD(p + 1, p + 1);
  std::int32_t err = 0;
  svdecompose(x, n, p, d, V, err, false, false);
  ASSERT_EQ(err, 0);
  for (int k = 1; k <= p; ++k)
    d[k] = d[k] * d[k] / (n - 1);
  sorteigen(d, V, p);
  for (int k = 1; k <= p; ++k) {
    double s = 0;
    for (int i = 1; i <= p; ++i)
      s += V[i][k];
    if (s < 0)
      for (int i = 1; i <= p; ++i)
        V[i][k] = -V[i][k];
  }
}

// The correlation pass as it ran before, column against column down the rows.
TarrayDD writtencorrelation(const TarrayDD& x, int n, int p) {
  TarrayDD R(p + 1, p + 1);
  std::vector<double> m(p + 1, 0.0);
  for (int j = 1; j <= p; ++j) {
    for (int i = 1; i <= n; ++i)
      m[j] += x[i][j];
    m[j] /= n;
  }
  for (int i = 1; i <= p; ++i) {
    R[i][i] = 1;
    for (int j = 1; j < i; ++j) {
      double sxy = 0, sxx = 0, syy = 0;
      for (int r = 1; r <= n; ++r) {
        const double a = x[r][i] - m[i], b = x[r][j] - m[j];
        sxy += a * b;
        sxx += a * a;
        syy += b * b;
      }
      R[i][j] = R[j][i] = sxy / (std::sqrt(sxx * syy) + 1e-20);
    }
  }
  return R;
}

// On either side of the order where the window's SVD goes to the library, and for a block wider
// than it, the window's eigenvalues and vectors are those of the written routine to rounding, its
// correlations the same to the bit, and its score cells, made as they are read, those of the scores.
TEST(pca, librarypathsequalthewrittenones) {
  struct size {
    int rows, cols;
  };
  for (const size z :
       {size{lapackorder - 1, 7}, size{lapackorder, 7}, size{1500, 12}, size{40, lapackorder + 9}}) {
    for (bool correlation : {false, true}) {
      SCOPED_TRACE(std::to_string(z.rows) + " x " + std::to_string(z.cols) +
                   (correlation ? " correlation" : ""));
      pcabench bench;
      bench.sheet(numberblock(z.rows, z.cols, 5));
      TpcaForm* w = bench.run();
      ASSERT_TRUE(w);
      if (correlation) {
        bench.setoption("matrixCombo", "Correlation");
        bench.recompute();
        ASSERT_TRUE(bench.waitidle());
      }
      const int n = z.rows, p = z.cols;
      TarrayD d;
      TarrayDD V;
      writtenpca(w->orgarr->arr, n, p, correlation, d, V);
      double top = 0;
      for (int k = 1; k <= p; ++k)
        top = std::max(top, std::fabs(d[k]));
      const int count = std::min(n - 1, p);
      for (int k = 1; k <= count; ++k) {
        EXPECT_NEAR(w->d[k], d[k], 1e-11 * top) << k;
        // Components of (nearly) no variance are not fixed by the data; compare the others.
        if (d[k] > 1e-8 * top && (k == 1 || d[k - 1] - d[k] > 1e-6 * top) &&
            (k == count || d[k] - d[k + 1] > 1e-6 * top))
          for (int i = 1; i <= p; ++i)
            EXPECT_NEAR(w->V[i][k], V[i][k], 1e-8) << i << "," << k;
      }
      if (p < 100) {
        TarrayDD R;
        TpcaForm::correlationkmo(w->orgarr->arr, n, p, false, R);
        const TarrayDD want = writtencorrelation(w->orgarr->arr, n, p);
        for (int i = 1; i <= p; ++i)
          for (int j = 1; j <= p; ++j)
            EXPECT_EQ(R[i][j], want[i][j]) << i << "," << j;
      }
      EXPECT_TRUE(w->TMSFMXGrid1->hascellsource());
      ASSERT_EQ(w->TMSFMXGrid1->rowcount(), n + 1);
      EXPECT_EQ(w->TMSFMXGrid1->cell(2, 0), "PC 2");
      EXPECT_EQ(w->TMSFMXGrid1->cell(0, n), w->orgarr->rownames.value(n - 1));
      for (int i : {1, n / 2, n}) {
        double score = 0;
        for (int j = 1; j <= p; ++j)
          score += w->arr[i][j] * w->V[j][1];
        EXPECT_EQ(w->TMSFMXGrid1->cell(1, i), formatnumber(score, 5)) << i;
      }
    }
  }
}

// The scatter of grouped rows carries a key of the groups; a row colour set while the window is
// open reaches its points and its key without closing it, and Recompute keeps it.
TEST(pca, groupkeyandrowcolouredit) {
  pcabench b;
  TpcaForm* w = b.iris();
  ASSERT_TRUE(w && w->grc1);
  auto keynames = [&] {
    QStringList names;
    for (const auto& key : w->grc1->groupkeys)
      names << key.name;
    return names;
  };
  EXPECT_EQ(keynames(), QStringList({"setosa", "versicolor", "virginica"}));
  auto firstpointcolour = [&]() -> Talphacolor {
    for (const auto& o : w->grc1->grobjects)
      if (o->otyp == otype::Dot) return o->Color;
    return 0;
  };
  EXPECT_EQ(firstpointcolour(), opaqueblack);

  constexpr Talphacolor red = 0xFFFF0000;
  b.setcells(colorcol, firstdatarow, {"Red"});
  b.processevents();
  // The window has no plot callback: the edit recomputes it, in the background.
  ASSERT_TRUE(b.waitidle());
  EXPECT_EQ(firstpointcolour(), red);
  ASSERT_EQ(w->grc1->groupkeys.size(), 3u);
  EXPECT_EQ(w->grc1->groupkeys[0].color, red);  // row 1 is setosa's first row
  EXPECT_EQ(w->grc1->groupkeys[1].color, opaqueblack);
  b.recompute();
  b.processevents();
  EXPECT_EQ(firstpointcolour(), red);
}

// A main window closed while the redraw of a row edit was still queued leaves the next main window
// free to queue its own: its colour edits reach its open windows.
TEST(pca, rowcoloureditafteraclosedmainwindow) {
  {
    workbench first;
    first.setcells(colorcol, firstdatarow, {"Blue"});
  }  // closed before its event loop ran
  pcabench b;
  TpcaForm* w = b.iris();
  ASSERT_TRUE(w && w->grc1);
  b.setcells(colorcol, firstdatarow, {"Red"});
  b.processevents();
  ASSERT_TRUE(b.waitidle());  // the edit recomputes in the background
  bool red = false;
  for (const auto& o : w->grc1->grobjects)
    if (o->otyp == otype::Dot) {
      red = o->Color == 0xFFFF0000u;
      break;
    }
  EXPECT_TRUE(red);
}

}  // namespace test_pca
