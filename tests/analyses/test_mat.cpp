#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "analyses/calibration/analogmeasures.h"
#include "analyses/calibration/matUnit.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/graphprefUnit.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_mat {

const char* const matpath = "Multivariate/Calibration/Modern Analog Technique";

// The fixture calibration.txt: row names in grid column 3, Temp in 4, T1..T6 in 5..10; m_i on
// grid row 2 + i, d_j on row 22 + j.
constexpr int tempcol = 4;
int taxoncol(int k) { return tempcol + k; }
int modernrow(int i) { return 2 + i; }
int downcorerow(int j) { return 22 + j; }

// The taxon counts of the fixture's modern samples m1..m20.
const double moderncounts[20][6] = {
    {49, 25, 2, 5, 2, 0},   {60, 30, 5, 3, 4, 2},   {64, 41, 4, 6, 1, 4},   {54, 52, 10, 4, 3, 1},
    {26, 61, 30, 14, 0, 3}, {13, 62, 37, 21, 2, 0}, {8, 55, 50, 25, 4, 2},  {7, 50, 55, 34, 1, 4},
    {1, 31, 59, 49, 5, 2},  {3, 20, 54, 57, 5, 6},  {0, 16, 41, 63, 12, 5}, {2, 8, 32, 61, 23, 10},
    {4, 4, 10, 56, 50, 26}, {1, 5, 7, 46, 61, 31},  {3, 2, 7, 41, 60, 42},  {0, 3, 2, 35, 55, 48},
    {2, 0, 3, 17, 27, 62},  {4, 2, 0, 14, 14, 63},  {1, 4, 2, 7, 9, 56},    {3, 1, 4, 6, 3, 51}};

// Rows of proportions, one-based.
TarrayDD proportions(const std::vector<std::vector<double>>& rows) {
  const int n = static_cast<int>(rows.size()), ntax = static_cast<int>(rows[0].size());
  TarrayDD a(n + 1, ntax + 1);
  for (int i = 1; i <= n; ++i) {
    double s = 0;
    for (double v : rows[i - 1])
      s += v;
    for (int k = 1; k <= ntax; ++k)
      a[i][k] = rows[i - 1][k - 1] / s;
  }
  return a;
}
TarrayDD fixtureproportions() {
  std::vector<std::vector<double>> rows;
  for (const auto& r : moderncounts)
    rows.emplace_back(r, r + 6);
  return proportions(rows);
}

// The matrix without taxon k.
TarrayDD withouttaxon(const TarrayDD& a, int rows, int ntax, int k) {
  TarrayDD b(rows + 1, ntax);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1, c = 1; j <= ntax; ++j)
      if (j != k) b[i][c++] = a[i][j];
  return b;
}

double measure(int index, const TarrayDD& a1, const TarrayDD& a2, int M1, int M2, int ntax, int i, int j) {
  TarrayDD d(M1 + 1, M2 + 1);
  matdissimilarity(index, d, a1, a2, M1, M2, ntax);
  return d[i][j];
}

// The computation runs as a background task: each step waits for its hand-over.
struct matbench : taskbench<TmatForm> {
  matbench() : taskbench<TmatForm>(matpath) { sheet(datafixture("calibration.txt")); }
  TmatForm* open(const QString& range = "all") { return run(range); }
  QString label(const char* name) { return qobject_cast<QLabel*>(control(name))->text(); }
  QString edit(const char* name) { return qobject_cast<QLineEdit*>(control(name))->text(); }
  Tresultgrid* grid(const char* name) { return qobject_cast<Tresultgrid*>(control(name)); }
  QStringList recon() {
    const Tresultgrid* g = grid("TMSFMXGrid1");
    QStringList s;
    for (int r = 1; r < g->rowcount(); ++r)
      s << g->cell(1, r);
    return s;
  }
  QString svg(Tgraphbox* box, const char* button) {
    QTemporaryDir dir;
    EXPECT_TRUE(click(button));
    auto* pref = qobject_cast<TgraphprefForm*>(box->graph()->prefForm.data());
    EXPECT_TRUE(pref);
    if (!pref) return {};
    messages().answers.emplace_back(std::in_place_type<QString>, dir.filePath("graph.svg"));
    pref->expImageButton->click();
    QFile saved(dir.filePath("graph.svg"));
    EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
    return QString::fromLatin1(saved.readAll());
  }
};

int count(const QString& s, const QString& what) { return static_cast<int>(s.count(what)); }

// The bars of a histogram: (left, right, height) of each Rec object.
std::vector<std::array<double, 3>> bars(grcontextP grc) {
  std::vector<std::array<double, 3>> b;
  for (const auto& o : grc->grobjects)
    if (o->otyp == otype::Rec) b.push_back({o->x1, o->x2, o->y1});
  return b;
}

// m2 against m1 of the fixture as proportions. R: vegan::vegdist of the two rows with "manhattan",
// "euclidean"^2, "chord"^2, "canberra" x 6 (no taxon absent from both), "hellinger"^2, "bray"; the
// standardized and chi-square measures by their formulas in base R.
TEST(mat, measuresofthefixture) {
  const TarrayDD p = fixtureproportions();
  const double expected[8] = {0.1151529194,  0.002479861343, 0.005028111938, 1.947422101,
                              0.01566646511, 0.03093308915,  0.0419911,      0.05757645968};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(measure(k, p, p, 20, 20, 6, 2, 1), expected[k], 1e-6 * expected[k]);
    // The half mirrored from the other equals the measure taken against a copy.
    const TarrayDD copy = p;
    TarrayDD same(21, 21), other(21, 21);
    matdissimilarity(k, same, p, p, 20, 20, 6);
    matdissimilarity(k, other, p, copy, 20, 20, 6);
    for (int i = 1; i <= 20; ++i)
      for (int j = 1; j <= 20; ++j)
        ASSERT_EQ(same[i][j], other[i][j]) << i << "," << j;
  }

  // A value missing in taxon 3 of m2 leaves that taxon out: the measure over the other five, scaled
  // by 6/5 except Bray-Curtis. The standard deviations come from the rows of arr2 (all twenty).
  TarrayDD m2(2, 7);
  for (int k = 1; k <= 6; ++k)
    m2[1][k] = p[2][k];
  m2[1][3] = missingvalue;
  const TarrayDD m2five = withouttaxon(m2, 1, 6, 3), pfive = withouttaxon(p, 20, 6, 3);
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    const double five = measure(k, m2five, pfive, 1, 20, 5, 1, 1);
    EXPECT_NEAR(measure(k, m2, p, 1, 20, 6, 1, 1), k == 7 ? five : 1.2 * five, 1e-12);
    // The same with the missing value in the modern samples, which takes the symmetric path.
    TarrayDD q = p;
    q[2][3] = missingvalue;
    const double viamodern = measure(k, q, q, 20, 20, 6, 2, 1);
    const TarrayDD qfive = withouttaxon(q, 20, 6, 3);
    const double fivemodern = measure(k, qfive, qfive, 20, 20, 5, 2, 1);
    if (k != 4) {
      EXPECT_NEAR(viamodern, k == 7 ? fivemodern : 1.2 * fivemodern, 1e-12);
    }
  }
}

// Small cases by hand.
TEST(mat, measuresbyhand) {
  // Taxon 3 absent from both: its 0/0 term adds nothing but counts. Canberra 0.25/0.75 + 0.25/1.25
  // = 8/15; with taxon 2 of a missing (3/2)(1/3) = 1/2, where dropping the 0/0 taxon would give 1.
  TarrayDD a = proportions({{0.5, 0.5, 0}}), b = proportions({{0.25, 0.75, 0}});
  EXPECT_NEAR(measure(3, a, b, 1, 1, 3, 1, 1), 8.0 / 15, 1e-15);
  // Squared chi2: 0.0625/0.75 + 0.0625/1.25 = 2/15.
  EXPECT_NEAR(measure(6, a, b, 1, 1, 3, 1, 1), 2.0 / 15, 1e-15);
  a[1][2] = missingvalue;
  EXPECT_NEAR(measure(3, a, b, 1, 1, 3, 1, 1), 0.5, 1e-15);

  // The same proportions: squared cosine 0 (and every other measure).
  const TarrayDD c = proportions({{1, 2, 3}, {2, 4, 6}});
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(measure(k, c, c, 2, 2, 3, 1, 2), 0) << k;
  // Squared cosine of a sample of no length is 0.
  const TarrayDD zero(2, 3), one = proportions({{1, 1}});
  EXPECT_EQ(measure(2, zero, one, 1, 1, 2, 1, 1), 0);

  // Bray-Curtis: 0 for a zero denominator, and never above 1 (here 2.4 / 0.6 before the cap).
  TarrayDD x(2, 3), y(2, 3);
  x[1][1] = 1;
  y[1][1] = -1;
  EXPECT_EQ(measure(7, x, y, 1, 1, 2, 1, 1), 0);
  x[1][2] = 0.5;
  y[1][1] = -0.9;
  EXPECT_EQ(measure(7, x, y, 1, 1, 2, 1, 1), 1);

  // Sqrd std Euclidean divides by the standard deviation itself: taxon 1 over (0, 2) has s = sqrt(2),
  // taxon 2 over (1, 1) none and adds nothing. (0 - 2)^2 / sqrt(2) = 2 sqrt(2).
  TarrayDD m(3, 3);
  m[1][1] = 0;
  m[1][2] = 1;
  m[2][1] = 2;
  m[2][2] = 1;
  EXPECT_NEAR(measure(4, m, m, 2, 2, 2, 1, 2), 2 * std::sqrt(2.0), 1e-14);
}

// The choice of analogues, on dissimilarities made up for it (targets are rows, four modern samples
// with the values 1..4 are columns).
TEST(mat, reconstructionrules) {
  const TarrayD env = [] {
    TarrayD e(5);
    for (int i = 1; i <= 4; ++i)
      e[i] = i;
    return e;
  }();
  auto estimate = [&](std::vector<double> row, const char* weighting, bool jump, double level, int n,
                      double threshold, bool leaveout = false) {
    TarrayDD d(2, static_cast<int>(row.size()) + 1);
    for (std::size_t i = 0; i < row.size(); ++i)
      d[1][static_cast<int>(i) + 1] = row[i];
    const QStringList weightings = {"Equal", "Inverse dissimilarity", "Inverse rank"};
    const Tmatoptions o{static_cast<int>(weightings.indexOf(QLatin1String(weighting))), jump, n, threshold,
                        level};
    TarrayD out(2);
    matrecon(o, d, env, out, static_cast<int>(row.size()), 1, leaveout);
    return out[1];
  };
  struct rule {
    const char* what;
    std::vector<double> row;
    const char* weighting;
    bool jump;
    double level;
    int n;
    double threshold;
    bool leaveout;
    double expected;
  };
  const std::vector<rule> rules = {
      {"equal, all four", {0.3, 0.1, 0.4, 0.2}, "Equal", false, 0, 4, 1, false, 2.5},
      {"equal, the three closest", {0.3, 0.1, 0.4, 0.2}, "Equal", false, 0, 3, 1, false, 7.0 / 3},
      {"threshold leaves two", {0.3, 0.1, 0.4, 0.2}, "Equal", false, 0, 4, 0.2, false, 3},
      // (2/0.1 + 4/0.2 + 1/0.3) / (1/0.1 + 1/0.2 + 1/0.3)
      {"inverse dissimilarity",
       {0.3, 0.1, 0.4, 0.2},
       "Inverse dissimilarity",
       false,
       0,
       3,
       1,
       false,
       26.0 / 11},
      // (2 + 4/2 + 1/3 + 3/4) / (1 + 1/2 + 1/3 + 1/4)
      {"inverse rank", {0.3, 0.1, 0.4, 0.2}, "Inverse rank", false, 0, 4, 1, false, 61.0 / 25},
      {"closest beyond the threshold", {0.3, 0.1, 0.4, 0.2}, "Equal", false, 0, 4, 0.05, false, 2},
      {"an exact analogue alone", {0.3, 0, 0.4, 0.2}, "Inverse dissimilarity", false, 0, 4, 1, false, 2},
      {"an exact analogue among others", {0.3, 0, 0.4, 0.2}, "Equal", false, 0, 3, 1, false, 7.0 / 3},
      // Jump level 0: the second analogue always jumps.
      {"jump at level 0", {0.3, 0.1, 0.4, 0.2}, "Equal", true, 0, 4, 1, false, 3},
      // 0.1 -> 0.11 is 10 %, 0.11 -> 0.3 173 %: the first jump of 50 % or more ends with the third.
      {"jump at 50 %", {0.3, 0.1, 0.4, 0.11}, "Equal", true, 50, 4, 1, false, 7.0 / 3},
      // From 0 to 0 counts 100 %: below 150 % nothing ends the loop, at 100 % the second ends it.
      {"jump from 0, level 150", {0, 0, 0.1, 0.5}, "Equal", true, 150, 3, 1, false, 2},
      {"jump from 0, level 100", {0, 0, 0.1, 0.5}, "Equal", true, 100, 3, 1, false, 1.5},
      // Leaving out the target (at 0) leaves three candidates; four analogues asked for use those
      // three, not the copy of the farthest one that the shift leaves behind.
      {"leave-one-out, all candidates", {0, 0.1, 0.2, 0.3}, "Equal", false, 0, 4, 1, true, 3},
      {"leave-one-out, two", {0, 0.1, 0.2, 0.3}, "Equal", false, 0, 2, 1, true, 2.5},
      // A duplicate of the target keeps a candidate at 0, which then decides alone.
      {"leave-one-out with a duplicate", {0, 0, 0.2, 0.3}, "Inverse rank", false, 0, 3, 1, true, 0},
      // A candidate without a dissimilarity (no taxon known in both) is no analogue, whatever the
      // threshold: (2 + 4 + 3) / 3.
      {"no common taxon", {missingvalue, 0.1, 0.4, 0.2}, "Equal", false, 0, 4, 1e10, false, 3},
  };
  for (const rule& r : rules) {
    SCOPED_TRACE(r.what);
    const double e = estimate(r.row, r.weighting, r.jump, r.level, r.n, r.threshold, r.leaveout);
    if (r.expected == 0)
      EXPECT_TRUE(e == 1 || e == 2) << e;  // either of the two at 0 may be dropped
    else
      EXPECT_NEAR(e, r.expected, 1e-14);
  }
  // No candidate with a dissimilarity: no estimate (it used to take the first one's value).
  EXPECT_TRUE(ismissing(estimate(std::vector<double>(4, missingvalue), "Equal", false, 0, 4, 1)));
  // More analogues than candidates take all candidates (this ran past the end of the list).
  EXPECT_EQ(estimate({0.3, 0.1, 0.4, 0.2}, "Equal", false, 0, 5, 1),
            estimate({0.3, 0.1, 0.4, 0.2}, "Equal", false, 0, 4, 1));
}

// The numbers of the fixture: Rscript tests/data/mat_analogues.R, the method written out in plain R
// (R's order() for the sorts; the fixture has no tied dissimilarities).
TEST(mat, fixturereconstructions) {
  matbench bench;
  TmatForm* w = bench.open();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->windowTitle(), "Modern Analog Technique");
  QStringList tabs;
  for (int i = 0; i < w->TabControl1->count(); ++i)
    tabs << w->TabControl1->tabText(i);
  EXPECT_EQ(tabs,
            QStringList({"Plot", "Dissimilarities", "Semivariogram", "Reconstructions", "Cross validation"}));
  EXPECT_EQ(w->corrCombo->currentText(), "Squared chord");
  EXPECT_EQ(w->corrCombo->count(), 8);
  EXPECT_EQ(w->weightCombo->currentText(), "Equal");
  EXPECT_EQ(bench.edit("NanaEdit"), "5");
  EXPECT_EQ(bench.edit("jumpEdit"), "0");

  // The 19th of the 190 sorted pairs, shown rounded but used in full: that pair lies within it (the
  // rounded 0.05537 left it out, RMSEP 0.7916).
  EXPECT_EQ(bench.edit("distEdit"), "0.05537");
  EXPECT_EQ(w->distances->ndist, 190);
  EXPECT_EQ(w->dist_threshold, w->distances->moddist_vec[19]);
  EXPECT_NEAR(w->dist_threshold, 0.05537043873, 1e-11);
  EXPECT_EQ(bench.label("rmsepLabel"), "0.7716");
  EXPECT_EQ(bench.label("r2Label"), "0.982");
  EXPECT_EQ(bench.recon(), QStringList({"10.75", "15.5", "20.25"}));
  EXPECT_EQ(w->palreconenv[1], 10.75);  // m5 alone lies within the threshold

  struct weighting {
    const char* name;
    const char* rmsep;
    QStringList recon;
  };
  for (const weighting& c : {weighting{"Inverse dissimilarity", "0.7332", {"10.75", "15.61", "20.63"}},
                             weighting{"Inverse rank", "0.7273", {"10.75", "15.77", "20.52"}}}) {
    SCOPED_TRACE(c.name);
    const QString before = bench.label("rmsepLabel");
    bench.setoption("weightCombo", c.name);
    EXPECT_EQ(bench.label("rmsepLabel"), before);  // until Recompute
    ASSERT_TRUE(bench.click("computeButton"));
    EXPECT_EQ(bench.label("rmsepLabel"), c.rmsep);
    EXPECT_EQ(bench.recon(), c.recon);
  }
  bench.setoption("weightCombo", "Equal");
  bench.setoption("jumpCheck", "true");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(bench.label("rmsepLabel"), "0.7573");
  EXPECT_EQ(bench.recon(), QStringList({"10.75", "15.88", "20.62"}));
  EXPECT_EQ(w->dist_threshold, w->distances->moddist_vec[19]);  // Recompute kept it in full

  const Tresultgrid* cross = bench.grid("TMSFMXGrid2");
  ASSERT_EQ(cross->rowcount(), 21);
  EXPECT_EQ(QStringList({cross->cell(0, 0), cross->cell(1, 0), cross->cell(2, 0), cross->cell(3, 0)}),
            QStringList({"", "Temp", "Reconstructed", "Residual"}));

  // The shown text typed into the box is used as typed, until a new measure brings its default.
  bench.setoption("jumpCheck", "false");
  bench.setoption("distEdit", "0.05537");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(w->dist_threshold, 0.05537);
  EXPECT_EQ(bench.label("rmsepLabel"), "0.7916");
  bench.setoption("corrCombo", "Bray-Curtis");
  bench.setoption("corrCombo", "Squared chord");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(w->dist_threshold, w->distances->moddist_vec[19]);
  EXPECT_EQ(bench.label("rmsepLabel"), "0.7716");
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(mat, exactanalogueandthechangeofmeasure) {
  matbench bench;
  // d4 with m2's counts: its own sample at 0 decides under the inverse weightings; "Equal" averages
  // m1..m4, all within the threshold.
  const double* m2 = moderncounts[1];
  bench.setcells(3, downcorerow(4), {"d4"});
  for (int k = 1; k <= 6; ++k)
    bench.setcells(taxoncol(k), downcorerow(4), {QString::number(m2[k - 1])});
  TmatForm* w = bench.open();
  ASSERT_TRUE(w);
  ASSERT_EQ(w->shown.sizes.npal, 4);
  EXPECT_EQ(w->palreconenv[4], 7.875);
  for (const char* weighting : {"Inverse dissimilarity", "Inverse rank"}) {
    bench.setoption("weightCombo", weighting);
    ASSERT_TRUE(bench.click("computeButton"));
    EXPECT_EQ(w->palreconenv[4], 7.5) << weighting;
  }
  bench.setoption("weightCombo", "Equal");
  ASSERT_TRUE(bench.click("computeButton"));

  // A new measure shows its threshold at once; the results wait for Recompute. R:
  // tests/data/mat_analogues.R with Bray-Curtis.
  const QString rmsep = bench.label("rmsepLabel");
  const QStringList recon = bench.recon();
  const QString crosstext = gridtotext(*bench.grid("TMSFMXGrid2"));
  const std::size_t objects = w->plotview.box->graph()->grobjects.size();
  bench.setoption("corrCombo", "Bray-Curtis");
  EXPECT_EQ(bench.edit("distEdit"), "0.1622");
  EXPECT_EQ(bench.label("rmsepLabel"), rmsep);
  EXPECT_EQ(bench.recon(), recon);
  EXPECT_EQ(gridtotext(*bench.grid("TMSFMXGrid2")), crosstext);
  EXPECT_EQ(w->plotview.box->graph()->grobjects.size(), objects);
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(bench.label("rmsepLabel"), "0.6869");
  EXPECT_EQ(bench.label("r2Label"), "0.9856");
  EXPECT_EQ(bench.recon().mid(0, 3), QStringList({"10.75", "15.5", "20.62"}));
  // A threshold typed by the user is used as typed.
  bench.setoption("distEdit", "0.01");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(bench.edit("distEdit"), "0.01");
  EXPECT_DOUBLE_EQ(w->dist_threshold, 0.01);
  EXPECT_EQ(bench.label("rmsepLabel"), "0.8043");
  EXPECT_EQ(bench.recon(), QStringList({"10.75", "15.5", "21", "7.5"}));
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Four modern samples, fewer than N analogs (5), use all they have: each downcore estimate lies
// within their range (this ended with "Range check error").
TEST(mat, fewermodernsamplesthananalogs) {
  {
    matbench bench;
    TmatForm* w = bench.open("A17:G23");
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty()) << bench.messages().texts().front().toStdString();
    const QStringList recon = bench.recon();
    ASSERT_EQ(recon.size(), 3);
    for (const QString& r : recon) {
      EXPECT_GE(cellvalue(r), 22.75) << r.toStdString();  // the Temp of m17..m20
      EXPECT_LE(cellvalue(r), 25) << r.toStdString();
    }
  }
}

// A missing taxon value: the proportions are of the present taxa and the measures leave that taxon
// out. R: tests/data/mat_analogues.R with m2's T3 NA, proportions by rowSums(na.rm = TRUE).
TEST(mat, missingtaxonvalue) {
  matbench bench;
  bench.setcells(taxoncol(3), modernrow(2), {""});
  TmatForm* w = bench.open();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(ismissing(w->distances->modernarr[2][3]));
  EXPECT_NEAR(w->distances->modernarr[2][1], 60.0 / 99, 1e-15);
  EXPECT_NEAR(w->distances->moddist[2][1], 0.03299519011, 1e-9);
  EXPECT_EQ(bench.label("rmsepLabel"), "0.7716");
  bench.setoption("corrCombo", "Sqrd std Euclidean");
  EXPECT_NEAR(w->distances->moddist[2][1], 0.01319754952, 1e-9);
}

// Two samples without a taxon known in both are no analogues: every measure gives the missing value
// (it gave 0, a perfect analogue, as the sum over no taxa). In the window m3 keeps only T1..T3 and d1
// only T4..T6; under "Inverse dissimilarity" m3 at 0 used to decide d1 alone (8.25). Expected: R 4.2,
// the squared chord of d1's proportions (12, 0, 1)/13 against each modern sample's T4..T6 times 6/3,
// m3 left out; the five closest m10, m11, m9, m12, m8 weighted by 1/d: 15.37248792. The threshold is
// set high so that all five count.
TEST(mat, nocommontaxon) {
  TarrayDD a(3, 5, missingvalue), b(2, 5, missingvalue);
  a[1][1] = a[1][2] = 0.5;
  b[1][3] = b[1][4] = 0.5;
  a[2][2] = 0.25;
  a[2][3] = 0.75;
  for (int k = 0; k < 8; ++k) {
    TarrayDD d(3, 2);
    matdissimilarity(k, d, a, b, 2, 1, 4);
    EXPECT_TRUE(ismissing(d[1][1])) << k;
    EXPECT_FALSE(ismissing(d[2][1])) << k;  // taxon 3 in common
  }

  matbench bench;
  for (int k = 4; k <= 6; ++k)
    bench.setcells(taxoncol(k), modernrow(3), {""});
  for (int k = 1; k <= 3; ++k)
    bench.setcells(taxoncol(k), downcorerow(1), {""});
  TmatForm* w = bench.open();
  ASSERT_TRUE(w);
  EXPECT_TRUE(ismissing(w->distances->crossdist[1][3]));
  EXPECT_NEAR(w->distances->crossdist[1][10], 0.3027277, 1e-7);
  bench.setoption("weightCombo", "Inverse dissimilarity");
  bench.setoption("distEdit", "10");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_NEAR(w->palreconenv[1], 15.37248792, 1e-8);
  EXPECT_EQ(bench.recon().value(0), "15.37");
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// Semivariogram numbers: R transcription of the binning and the models (gstat::variogramLine of
// vgm(106.375, "Sph", 1.117972, 0.5) for the spherical values; the exponential and Gaussian ones
// are gstat's parameterisation, exp(-h/a) and exp(-(h/a)^2), written out), lm.fit for the fits.
TEST(mat, semivariogram) {
  matbench bench;
  TmatForm* w = bench.open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->modelCombo->currentText(), "Spherical");
  EXPECT_EQ(bench.edit("nuggetEdit"), "0");
  EXPECT_EQ(bench.edit("rangeEdit"), "1.118");
  EXPECT_EQ(bench.edit("scaleEdit"), "106.38");
  EXPECT_NEAR(w->maxxsemi, 1.397464457, 1e-9);
  EXPECT_NEAR(w->range, 0.8 * 1.397464457, 1e-9);
  EXPECT_EQ(w->scale, 106.375);
  EXPECT_EQ(w->pairsN, 190);

  bench.setoption("countRadio", "true");
  std::vector<double> counts;
  for (const auto& b : bars(w->PaintBox3->graph()))
    counts.push_back(b[2]);
  EXPECT_EQ(counts, std::vector<double>({37, 18, 19, 15, 12, 19, 23, 25, 14, 8}));
  EXPECT_EQ(w->PaintBox3->graph()->ylabeltext, "Number of point pairs");
  bench.setoption("semiRadio", "true");
  EXPECT_EQ(w->PaintBox3->graph()->ylabeltext, "Variance");

  const std::pair<const char*, const char*> sserror[] = {
      {"Spherical", "15898"}, {"Exponential", "4042.8"}, {"Gaussian", "1492.3"}, {"Cubic", "18489"}};
  for (auto [model, text] : sserror) {
    bench.setoption("modelCombo", model);
    EXPECT_EQ(bench.label("r2matLabel"), text) << model;
  }
  bench.setoption("nuggetEdit", "0.5");
  EXPECT_EQ(w->nugget, 0.5);
  const double at[3] = {0.05, 0.1, 0.2};
  const double models[4][3] = {{7.631492339, 14.734436489, 28.740487463},
                               {5.152681802, 9.601862331, 17.924933613},
                               {0.7125611032, 1.3476993374, 3.8504805006},
                               {1.906217352, 5.793669015, 19.069416590}};
  for (int m = 0; m < 4; ++m)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(w->semimodel(at[i], m), models[m][i], 1e-6) << m << " " << at[i];
  // Every model gives the nugget at 0; beyond the range spherical and cubic stay at the sill.
  for (int m = 0; m < 4; ++m)
    EXPECT_EQ(w->semimodel(0, m), 0.5);
  EXPECT_EQ(w->semimodel(2, 0), 106.875);
  EXPECT_EQ(w->semimodel(2, 3), 106.875);
  EXPECT_LT(w->semimodel(2, 1), 106.875);
  // A range of 0 or a text that is no number changes nothing; the latter says so.
  bench.setoption("rangeEdit", "0");
  EXPECT_NEAR(w->range, 0.8 * 1.397464457, 1e-9);
  bench.messages().clear();
  bench.setoption("nuggetEdit", "abc");
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: 'abc' is not a valid floating point value"});
  EXPECT_EQ(w->nugget, 0.5);
  bench.messages().clear();

  // Optimize: every model's best range is the top of the grid, 1.5 x the largest dissimilarity.
  ASSERT_TRUE(bench.click("optimButton"));
  EXPECT_EQ(w->modelCombo->currentText(), "Gaussian");
  EXPECT_EQ(bench.edit("rangeEdit"), "2.0962");
  EXPECT_EQ(bench.edit("nuggetEdit"), "-2.63075");
  EXPECT_EQ(bench.edit("scaleEdit"), "332.704");
  EXPECT_NEAR(w->range, 2.09619668572, 1e-9);
  EXPECT_NEAR(w->nugget, -2.63075118043, 1e-6);
  EXPECT_NEAR(w->scale, 332.70432899592, 1e-6);
  EXPECT_EQ(bench.label("r2matLabel"), "253.88");
  bench.setoption("countRadio", "true");
  EXPECT_EQ(bench.label("r2matLabel"), "253.88");
  bench.setoption("semiRadio", "true");

  // Bins: 5 draws five bins until the next Recompute, which goes back to ten and the defaults.
  bench.setoption("binsEdit", "5");
  int dots = 0;
  for (const auto& o : w->PaintBox3->graph()->grobjects)
    dots += o->otyp == otype::Dot ? 1 : 0;
  EXPECT_EQ(dots, 5);
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(w->numbins, 10);
  EXPECT_EQ(bench.edit("binsEdit"), "5");
  EXPECT_EQ(w->bindvec.length(), 11);
  EXPECT_EQ(bench.edit("rangeEdit"), "1.118");
  EXPECT_EQ(w->nugget, 0);

  // Two bins leave the fit no degree of freedom: one message, nothing changed.
  bench.setoption("binsEdit", "2");
  const double range = w->range;
  ASSERT_TRUE(bench.click("optimButton"));
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Too few points to calculate F and p"});
  EXPECT_EQ(w->range, range);
  EXPECT_EQ(bench.edit("rangeEdit"), "1.118");
}

// With two modern samples the only pair falls in the last bin.
TEST(mat, twomodernsamples) {
  matbench bench;
  TmatForm* w = bench.open("A19:G23");
  ASSERT_TRUE(w);
  ASSERT_EQ(w->shown.sizes.nmod, 2);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(bench.edit("distEdit"),
            QString::fromStdString(formatg(w->distances->moddist[2][1], 4)));  // the only pair
  EXPECT_EQ(w->bindvec[10], w->distances->moddist[2][1]);
  EXPECT_EQ(w->binsvec[10], 0.5 * 0.75 * 0.75);
}

TEST(mat, inputandboxerrors) {
  struct inputcase {
    const char* what;
    std::function<void(workbench&)> change;
    QString range;
    QString message;
  };
  const std::vector<inputcase> cases = {
      {"modern samples only", [](workbench&) {}, "A1:G20", "Error: No downcore samples specified"},
      {"d2 without taxa",
       [](workbench& b) {
         for (int k = 1; k <= 6; ++k)
           b.setcells(taxoncol(k), downcorerow(2), {"0"});
       },
       "all", "Error: Row d2 has sum zero - please remove"},
      {"one modern sample", [](workbench&) {}, "A20:G23", "Error: At least two modern samples required"},
      {"a negative abundance", [](workbench& b) { b.setcells(taxoncol(1), downcorerow(1), {"-0.5"}); }, "all",
       "Error: Row d1, column T1: negative abundance (-0.5); abundances must be 0 or more"},
  };
  for (const inputcase& c : cases) {
    SCOPED_TRACE(c.what);
    matbench bench;
    c.change(bench);
    bench.open(c.range);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{c.message});
    EXPECT_FALSE(bench.commandwindow());  // closed and destroyed with its copy
  }

  matbench bench;
  TmatForm* w = bench.open();
  ASSERT_TRUE(w);
  const QString rmsep = bench.label("rmsepLabel");
  const QString recontext = gridtotext(*bench.grid("TMSFMXGrid1"));
  const QString crosstext = gridtotext(*bench.grid("TMSFMXGrid2"));
  // (N analogs 21 of 20 modern samples, once "Range check error", now takes all of them.)
  const std::pair<const char*, const char*> box[] = {
      {"NanaEdit", "x"}, {"NanaEdit", "0"}, {"jumpEdit", "abc"}, {"distEdit", ""}};
  const char* messages[] = {"Error: 'x' is not a valid integer value", "Error: N analogs must be at least 1",
                            "Error: 'abc' is not a valid floating point value",
                            "Error: '' is not a valid floating point value"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(box[i].second);
    bench.setoption("NanaEdit", "4");
    bench.setoption("jumpEdit", "0");
    bench.setoption("distEdit", "0.05537");
    bench.setoption(box[i].first, box[i].second);
    bench.messages().clear();
    ASSERT_TRUE(bench.click("computeButton"));
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{messages[i]});
    EXPECT_EQ(bench.label("rmsepLabel"), rmsep);
    EXPECT_EQ(gridtotext(*bench.grid("TMSFMXGrid1")), recontext);
    EXPECT_EQ(gridtotext(*bench.grid("TMSFMXGrid2")), crosstext);
  }
  // Twenty analogues is the most the twenty modern samples allow.
  bench.setoption("NanaEdit", "20");
  bench.setoption("distEdit", "10");
  bench.messages().clear();
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_NEAR(w->palreconenv[1], 15.875, 1e-12);  // the mean of all twenty
}

TEST(mat, graphsandcopy) {
  matbench bench;
  TmatForm* w = bench.open();
  ASSERT_TRUE(w);
  // Dissimilarities: 50 bins from 0 to the largest pair.
  grcontextP g2 = w->PaintBox2->graph();
  EXPECT_NEAR(w->distances->moddist_vec[190], 1.397464457, 1e-9);
  const double width = w->distances->moddist_vec[190] / 50;
  double total = 0, right = 0;
  for (const auto& b : bars(g2)) {
    EXPECT_NEAR(b[1] - b[0], width, 1e-12);
    EXPECT_NEAR(std::remainder(b[0], width), 0, 1e-12);
    EXPECT_GE(b[0], -1e-12);
    total += b[2];
    right = std::max(right, b[1]);
  }
  EXPECT_EQ(total, 190);
  EXPECT_NEAR(right, w->distances->moddist_vec[190], 1e-12);
  QString svg = bench.svg(w->PaintBox2, "graphsetButton2");
  EXPECT_TRUE(svg.contains(">Distance<") && svg.contains(">Frequency<"));

  svg = bench.svg(w->PaintBox3, "graphsetButton3");
  EXPECT_EQ(count(svg, "stroke=\"rgb(255,0,0)\""), 100);
  EXPECT_EQ(count(svg, "fill=\"rgb(0,0,255)\""), 10);
  EXPECT_TRUE(svg.contains(">Distance<") && svg.contains(">Variance<"));

  QClipboard* clipboard = QGuiApplication::clipboard();
  w->TabControl1->setCurrentIndex(4);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), gridtotext(*bench.grid("TMSFMXGrid2")));
  w->TabControl1->setCurrentIndex(3);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), gridtotext(*bench.grid("TMSFMXGrid1")));
  w->TabControl1->setCurrentIndex(2);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->image().size(), w->PaintBox3->graph()->bitmap.size());
}

}  // namespace test_mat
