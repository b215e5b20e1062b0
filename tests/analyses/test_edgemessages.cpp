// Odd but real inputs (coordinates in tiny units, a 1e300 cell, tiny counts, a column of numbers
// typed String, a missing value) on the windows that once answered them with an empty window, a
// misleading message or a bare floating-point message: each ends with a message that names the
// column, the value or the limit, shows it once, and leaves no window empty without a message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <functional>
#include <vector>

#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "support/commandbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_edgemessages {

QString number(double v) { return QString::fromStdString(formatg(v, 15)); }

// Scattered values of about 1 for row i and column c, none equal.
double scattered(int i, int c) { return 1 + ((i * 7 + c * 3) % 11) + 0.1 * c + 0.01 * i; }

// cols numeric columns of 8 rows, every value scaled by factor.
std::function<QString()> scaled(int cols, double factor) {
  return [=] {
    return typedsheet(QStringList(cols, "-"), 8,
                      [=](int i, int c) { return number(factor * scattered(i, c)); });
  };
}

// cols numeric columns of 8 rows with one cell (row 1 of column v1) 1e300.
std::function<QString()> hugecell(int cols) {
  return [=] {
    return typedsheet(QStringList(cols, "-"), 8, [](int i, int c) {
      return i == 0 && c == 0 ? QStringLiteral("1E300") : number(scattered(i, c));
    });
  };
}

// The numbers of cols columns of 8 rows, the first typed String.
std::function<QString()> firsttyped(int cols, const char* type) {
  return [=] {
    QStringList types(cols, "-");
    types[0] = QLatin1String(type);
    return typedsheet(types, 8, [](int i, int c) { return number(c == 0 ? 1 + i % 3 : scattered(i, c)); });
  };
}

// cols numeric columns of 8 rows with one cell (row 1 of column v2) 1e300.
std::function<QString()> hugesecond(int cols) {
  return [=] {
    return typedsheet(QStringList(cols, "-"), 8, [](int i, int c) {
      return i == 0 && c == 1 ? QStringLiteral("1E300") : number(scattered(i, c));
    });
  };
}

// cols numeric columns of 8 rows, the first column scaled by factor.
std::function<QString()> firstscaled(int cols, double factor) {
  return [=] {
    return typedsheet(QStringList(cols, "-"), 8,
                      [=](int i, int c) { return number((c == 0 ? factor : 1) * scattered(i, c)); });
  };
}

// cols numeric columns of 8 rows with the cell of row 3 in column v2 empty.
std::function<QString()> onemissing(int cols) {
  return [=] {
    return typedsheet(QStringList(cols, "-"), 8,
                      [](int i, int c) { return i == 2 && c == 1 ? QString() : number(scattered(i, c)); });
  };
}

struct edgecase {
  const char* name;
  const char* path;
  std::function<QString()> fixture;
  // The message or the part of it that must be shown; empty when the window may give a result.
  const char* says;
  // The answer to the window's prompt, if it asks one.
  const char* answer = nullptr;
  // Whether that message must be the only one (no routine's own failure shown before it).
  bool alone = false;
  // A radio button or check box then turned on, as the user would: the messages checked are those of
  // that step.
  const char* choose = nullptr;
  // A file of the test data opened in place of the fixture, for a window that needs what a file
  // brings beside the sheet (a tree).
  const char* file = nullptr;
};

// Whether a window shows anything a user reads: a grid cell below and beside its headings, a
// report, a graph's object.
bool showsresults(QWidget* w) {
  for (auto* g : w->findChildren<Tresultgrid*>())
    for (int r = g->fixedrows(); r < g->rowcount(); ++r)
      for (int c = g->fixedcols(); c < g->colcount(); ++c)
        if (!g->cell(c, r).trimmed().isEmpty()) return true;
  for (auto* r : w->findChildren<Treportview*>())
    if (!r->plaintext().trimmed().isEmpty()) return true;
  for (auto* b : w->findChildren<Tgraphbox*>())
    if (!b->graph()->grobjects.empty()) return true;
  return false;
}

// Runs the command at path on the whole sheet as from the menu, until its work has ended.
void runonall(workbench& bench, const char* path) {
  ASSERT_TRUE(bench.select("all"));
  const auto run = bench.command(QString::fromLatin1(path));
  ASSERT_EQ(run.status, workbench::outcome::ran) << run.error.toStdString();
  bench.processevents();
  EXPECT_TRUE(bench.waitidle(60000));
}

void runcase(const edgecase& c) {
  SCOPED_TRACE(c.name);
  workbench bench;
  if (c.file)
    bench.open(QString(LUMO_TEST_DATA) + QStringLiteral("/") + QLatin1String(c.file));
  else
    bench.fill(c.fixture(), 3, 1);
  if (c.answer) bench.messages().queue(QString::fromLatin1(c.answer));
  runonall(bench, c.path);
  if (::testing::Test::HasFatalFailure()) return;
  if (c.choose) {
    bench.messages().clear();
    EXPECT_TRUE(bench.set(QString::fromLatin1(c.choose), QStringLiteral("true")));
    EXPECT_TRUE(bench.waitidle(60000));
  }
  QStringList messages;
  // Each message box of the menu command is titled with the command the user chose, also when a
  // background run hands its message back after the command has returned (a press of the window's
  // own button is an action of its own).
  const QString caption = QString::fromLatin1(c.path).section(u'/', -1);
  for (const auto& m : bench.messages().messages) {
    messages << m.text;
    if (!c.choose) EXPECT_TRUE(m.title.endsWith(QStringLiteral(" - ") + caption)) << m.title.toStdString();
  }
  const QString all = messages.join(" | ");
  if (*c.says) {
    EXPECT_TRUE(all.contains(QString::fromLatin1(c.says))) << all.toStdString();
  }
  if (c.alone) {
    EXPECT_EQ(messages.size(), 1) << all.toStdString();
  }
  // One user action shows each of its messages once.
  QStringList distinct = messages;
  EXPECT_EQ(distinct.removeDuplicates(), 0) << all.toStdString();
  if (messages.isEmpty())
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w == static_cast<QWidget*>(&bench.mainform())) continue;
      EXPECT_TRUE(showsresults(w)) << "an empty window without a message: " << w->objectName().toStdString();
    }
}

const char* const hugev1 = "Column \"v1\", row 1: a value of 1E300 is too large for this computation";
const char* const tinyv = "is too small for this computation";
const char* const hugev2 = "Column \"v2\", row 1: a value of 1E300 is too large for this computation";
const char* const typedv1 = "Column \"v1\" holds text (String)";

const edgecase cases[] = {
    {"landpca2d tiny", "Geometry/Landmarks (2D)/2D PCA (relative warps)", scaled(6, 1e-300), tinyv},
    {"landpca2d huge", "Geometry/Landmarks (2D)/2D PCA (relative warps)", hugecell(6), hugev1},
    {"landpca3d tiny", "Geometry/Landmarks (3D)/3D PCA (relative warps)", scaled(9, 1e-300), tinyv},
    {"landpca3d huge", "Geometry/Landmarks (3D)/3D PCA (relative warps)", hugecell(9), hugev1},
    {"landcac2d tiny", "Geometry/Landmarks (2D)/2D Common Allometric Component", scaled(7, 1e-300), tinyv},
    {"landcac2d huge", "Geometry/Landmarks (2D)/2D Common Allometric Component", hugecell(7), ""},
    {"landcac3d tiny", "Geometry/Landmarks (3D)/Common Allometric Component", scaled(10, 1e-300), tinyv},
    {"landcac3d huge", "Geometry/Landmarks (3D)/Common Allometric Component", hugecell(10), ""},
    // Counts below 1 are no individuals: the window showed its headings only. The largest value of
    // scattered() is 11.11, row 2 of v2 (by hand), here scaled.
    {"rarefaction tiny", "Diversity/Individual rarefaction", scaled(3, 1e-5),
     "No sample holds an individual: counts are truncated to whole numbers, and the largest, 0.0001111 "
     "(column \"v2\", row 2), is below 1",
     nullptr, true},
    {"rarefaction tinier", "Diversity/Individual rarefaction", scaled(3, 1e-300),
     "the largest, 1.111E-299 (column \"v2\", row 2), is below 1", nullptr, true},
    {"markov typed", "Timeseries/Markov chain", firsttyped(1, "String"), typedv1},
    {"pls huge", "Multivariate/Ordination/Partial Least Squares (PLS)", hugecell(6), hugev1, "3"},
    {"polynomial tiny", "Model/Polynomial", scaled(2, 1e-200), tinyv},
    {"nonlinear tiny", "Model/Nonlinear fit", scaled(2, 1e-200), tinyv},
    // x and y in tiny units are fitted as in any units (y was refused: its squares vanish, while the
    // fit is linear in y).
    {"sinusoidal tiny", "Model/Sum-of-sinusoids", scaled(2, 1e-200), ""},
    {"sinusoidal tiny x", "Model/Sum-of-sinusoids", firstscaled(2, 1e-200), ""},
    // The exact test and the Monte Carlo test refused the table before the chi-square named it.
    {"contingency huge", "Univariate/Contingency table (chi^2 etc.)", hugecell(3), hugev1, nullptr, true},
    // The eigenanalysis of the overflowed correlations, then "0 axes" of full rank, were blamed.
    {"multinorm huge", "Multivariate/Tests/Multivariate normality", hugecell(4), hugev1, nullptr, true},
    {"multinorm tiny", "Multivariate/Tests/Multivariate normality", scaled(4, 1e-300), tinyv, nullptr, true},
    // The warning that there are no downcore samples came before the failure.
    {"wa huge", "Multivariate/Calibration/Weighted average (WA)", hugecell(6), hugev1, nullptr, true},
    {"wapls huge", "Multivariate/Calibration/WA-PLS", hugecell(6), hugev1, nullptr, true},
    // An eigenanalysis and a Gauss elimination of the overflowed sums failed first.
    {"landreg huge", "Geometry/Landmarks (2D)/2D Linear regression, 1 indep.", hugesecond(7), hugev2, nullptr,
     true},
    // One point far off makes a long thin study area: K is that of its clustered points (checked in
    // ripleytakesafarpoint), and the simulations have no pair as near.
    {"ripley huge", "Geometry/Point pattern analysis (2D)/Ripley's K", hugecell(2), ""},
    {"landreg tiny", "Geometry/Landmarks (2D)/2D Linear regression, 1 indep.", scaled(7, 1e-200), tinyv},
    // Taxa in three genera, counts in the billions: v2 and v3 pool 1e9 (16 + 79 + 2.4 + 0.56)
    // individuals, by hand.
    {"taxdist large", "Diversity/Taxonomic distinctness",
     [] {
       return typedsheet({"Group", "-", "-"}, 8, [](int i, int c) {
         return c == 0 ? QStringLiteral("g%1").arg(i % 3) : number(1e9 * scattered(i, c));
       });
     },
     "At most 100,000,000 individuals in all (the selection holds 97960000000)"},
    // v1 sums to 1e9 (8 + 42 + 0.28) by hand.
    {"sqs large", "Diversity/Shareholder quorum subsampling", scaled(3, 1e9),
     "Column \"v1\": at most 100,000,000 individuals can be subsampled (it holds 50280000000)"},
    {"eigenshapes zero", "Geometry/Outlines (2D)/Eigenshapes", scaled(24, 0), "Zero length outline in row 1"},
    {"efapca zero", "Geometry/Outlines (2D)/Elliptic Fourier/EFA PCA", scaled(24, 0),
     "Error in EFA of row 1"},
    {"efapca missing", "Geometry/Outlines (2D)/Elliptic Fourier/EFA PCA", onemissing(24),
     "Missing values not supported"},
    {"mixture typed", "Model/Mixture analysis", firsttyped(1, "String"), typedv1},
    {"quadrat typed", "Geometry/Point pattern analysis (2D)/Quadrat counts", firsttyped(1, "String"),
     typedv1},
    {"twoway onelevel", "Univariate/ANOVA etc. (several samples)/Two-way ANOVA",
     [] {
       return typedsheet({"Group", "Group", "-"}, 8, [](int i, int c) {
         return c == 0   ? QStringLiteral("a")
                : c == 1 ? QString(QChar(u'a' + i % 2))
                         : number(scattered(i, c));
       });
     },
     "Column \"v1\" has one level: each factor needs at least two"},
    // Values near 1e-300 differ, but their squares do not: "Zero variance in column" blamed the data.
    {"autocorrelation tiny", "Timeseries/Correlation/Autocorrelation", scaled(1, 1e-300), tinyv},
    // Squares of values near 1e-300 vanish and the centring about a mean of 1e299 leaves the other
    // columns constant: the tests of variance blamed data whose values differ.
    {"anova tiny", "Univariate/ANOVA etc. (several samples)/Several-sample tests (ANOVA, Kruskal-Wallis)",
     scaled(3, 1e-300), tinyv, nullptr, true},
    {"repmeas tiny", "Univariate/ANOVA etc. (several samples)/Several-sample repeated measures tests",
     scaled(3, 1e-300), tinyv, nullptr, true},
    {"repmeas huge", "Univariate/ANOVA etc. (several samples)/Several-sample repeated measures tests",
     hugecell(4), hugev1, nullptr, true},
    {"norep tiny", "Univariate/ANOVA etc. (several samples)/Two-way ANOVA without replication",
     scaled(3, 1e-300), tinyv, nullptr, true},
    {"icc tiny", "Univariate/Intraclass correlation", scaled(3, 1e-300), tinyv, nullptr, true},
    // The F ratio of overflowed sums is NaN; its p value said "Error in betacf" first.
    {"anova huge", "Univariate/ANOVA etc. (several samples)/Several-sample tests (ANOVA, Kruskal-Wallis)",
     hugecell(4), hugev1, nullptr, true},
    {"norep huge", "Univariate/ANOVA etc. (several samples)/Two-way ANOVA without replication", hugecell(4),
     hugev1, nullptr, true},
    {"ancova huge", "Univariate/ANOVA etc. (several samples)/One-way ANCOVA", hugecell(4), hugev1, nullptr,
     true},
    {"bivariate huge", "Model/Linear/Bivariate regression", hugecell(4), hugev1, nullptr, true},
    // The fit of Prais-Winsten failed on an overflowed sum with "Error in regression".
    {"prais largest", "Model/Linear/Bivariate regression",
     [] {
       return typedsheet({"-", "-"}, 8, [](int i, int c) {
         return i == 0 && c == 0 ? QStringLiteral("1.5E308") : number(scattered(i, c));
       });
     },
     "Column \"v1\", row 1: a value of 1.5E308 is too large for this computation", nullptr, true,
     "praisButton"},
    {"multiple huge", "Model/Linear/Multiple regression (1 dependent, n independent)", hugecell(4), hugev1,
     nullptr, true},
    // A column of numbers typed String, beside columns of numbers: windows that took only the numeric
    // columns showed a result of the others without a word about the column they left out.
    {"summary typed", "Univariate/Summary statistics", firsttyped(3, "String"), typedv1, nullptr, true},
    {"twosample typed", "Univariate/Two-sample tests/Two-sample tests (F, t, Mann-Wh, Kolm-Sm etc.)",
     firsttyped(2, "String"), typedv1, nullptr, true},
    {"anova typed", "Univariate/ANOVA etc. (several samples)/Several-sample tests (ANOVA, Kruskal-Wallis)",
     firsttyped(3, "String"), typedv1, nullptr, true},
    {"correlation typed", "Univariate/Correlation", firsttyped(3, "String"), typedv1, nullptr, true},
    {"bivariate typed", "Model/Linear/Bivariate regression", firsttyped(2, "String"), typedv1, nullptr, true},
    {"multiple typed", "Model/Linear/Multiple regression (1 dependent, n independent)",
     firsttyped(3, "String"), typedv1, nullptr, true},
    {"pca typed", "Multivariate/Ordination/Principal components (PCA)", firsttyped(4, "String"), typedv1,
     nullptr, true},
    {"pcoa typed", "Multivariate/Ordination/Principal coordinates (PCoA)", firsttyped(4, "String"), typedv1,
     nullptr, true},
    {"cluster typed", "Multivariate/Clustering/Classical clustering", firsttyped(4, "String"), typedv1,
     nullptr, true},
    {"kmeans typed", "Multivariate/Clustering/K-means", firsttyped(4, "String"), typedv1, nullptr, true},
    {"diversity typed", "Diversity/Diversity indices", firsttyped(3, "String"), typedv1, nullptr, true},
    {"spatautocorr typed", "Geometry/Points with z values (2D+z)/Spatial autocorrelation",
     firsttyped(3, "String"), typedv1, nullptr, true},
    // Column m of the file's table has taxon B missing: the window showed x and w and left m's
    // column empty unsaid.
    {"contrasts missing", "Multivariate/Phylogenetic/Phyl. indep. contrasts", nullptr,
     "Column \"m\", row B: a missing value leaves the column without contrasts", nullptr, true, nullptr,
     "contrasts.nex"},
    // A transfer function file that cannot be opened: the window closed without a word.
    {"cabrecon nofile", "Multivariate/Calibration/Reconstruction from CABFAC", scaled(3, 1),
     "Could not open file", "/nonexistent/transfer.txt", true},
};

TEST(edgemessages, windowsnamewhatfailed) {
  for (const edgecase& c : cases)
    runcase(c);
}

// A size of 1E300 is ln 690.78 to the common allometric component, a sound value: both windows
// give the component of the other sizes. numpy 1.24, by the windows' own steps (ln size; a = X's
// cross-products with the sizes, of unit length; the SVD of the residuals centred, d^2 / (M - 1);
// R2 from the line of each coordinate on the sizes) on hugecell(7) and hugecell(10): 2-D R2
// 0.114532605, eigenvalues 23.29157112, 13.28580405, CAC score of row 1 6.8521; 3-D R2 0.117524199,
// eigenvalues 33.79495136, 15.78677701, 9.42103195, CAC score of row 1 8.5005.
TEST(edgemessages, allometrictakesahugesize) {
  struct cacrun {
    const char* path;
    int cols;
    double R2;
    std::vector<double> eigenvalues;
    double score;
  };
  const cacrun runs[] = {
      {"Geometry/Landmarks (2D)/2D Common Allometric Component",
       7,
       0.114532605,
       {23.29157112, 13.28580405},
       6.8521},
      {"Geometry/Landmarks (3D)/Common Allometric Component",
       10,
       0.117524199,
       {33.79495136, 15.78677701, 9.42103195},
       8.5005},
  };
  for (const cacrun& c : runs) {
    SCOPED_TRACE(c.path);
    workbench bench;
    bench.fill(hugecell(c.cols)(), 3, 1);
    runonall(bench, c.path);
    EXPECT_TRUE(bench.messages().messages.empty());
    QWidget* w = bench.commandwindow();
    ASSERT_TRUE(w);
    auto* R2 = w->findChild<QLabel*>("R2Label");
    auto* summary = w->findChild<Tresultgrid*>("summaryGrid");
    auto* scores = w->findChild<Tresultgrid*>("TMSFMXGrid1");
    ASSERT_TRUE(R2 && summary && scores);
    EXPECT_NEAR(R2->text().toDouble(), c.R2, 1e-6);
    ASSERT_EQ(summary->rowcount(), int(c.eigenvalues.size()) + 1);
    for (std::size_t k = 0; k < c.eigenvalues.size(); ++k)
      EXPECT_NEAR(summary->cell(1, int(k) + 1).toDouble(), c.eigenvalues[k], 1e-5 * c.eigenvalues[k]) << k;
    EXPECT_NEAR(scores->cell(1, 1).toDouble(), c.score, 1e-4);
  }
}

// The point of 1E300 stretches the study rectangle to 1.0005E300 by 8.959; the other seven lie
// together, the nearest two 1.372 apart. Python, the window's formulas written out (rectangle widened
// by 1.001, A read back with 6 digits, the isotropic weights, K = A / N^2 times the weights of the
// pairs nearer than d): K is 0 up to d_30 = 1.3438, then 1.5391E300 at d_31, 2.0057E300 at d_62 and
// 3.1133E300 at d_100 = 4.4795.
TEST(edgemessages, ripleytakesafarpoint) {
  workbench bench;
  bench.fill(hugecell(2)(), 3, 1);
  runonall(bench, "Geometry/Point pattern analysis (2D)/Ripley's K");
  EXPECT_TRUE(bench.messages().messages.empty());
  ASSERT_TRUE(bench.commandwindow());
  auto* grid = bench.commandwindow()->findChild<Tresultgrid*>("TMSFMXGrid1");
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid->rowcount(), 101);
  const struct {
    int row;
    const char *d, *K;
  } expected[] = {{30, "1.3438", "0"},
                  {31, "1.3886", "1.5391E300"},
                  {62, "2.7773", "2.0057E300"},
                  {100, "4.4795", "3.1133E300"}};
  for (const auto& e : expected) {
    EXPECT_EQ(grid->cell(0, e.row), e.d) << e.row;
    EXPECT_EQ(grid->cell(1, e.row), e.K) << e.row;
    // No random pattern in so long a rectangle has a pair this near.
    EXPECT_EQ(grid->cell(5, e.row), "0") << e.row;
  }
}

}  // namespace test_edgemessages
