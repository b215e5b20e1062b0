#include <gtest/gtest.h>

#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/phylogenetic/PGLSUnit.h"
#include "analyses/phylogenetic/contrastsUnit.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_phylocomparative {

const QString contrastscommand = "Multivariate/Phylogenetic/Phyl. indep. contrasts";
const QString pglscommand = "Multivariate/Phylogenetic/PGLS";

QString fixture(const char* name) {
  return (QString(LUMO_TEST_DATA) + QStringLiteral("/")) + QLatin1String(name);
}

// The column of the table, header first, empty cells included.
QStringList tablecolumn(const Tresultgrid& g, int c) {
  QStringList out;
  for (int r = 0; r < g.rowcount(); ++r)
    out << g.cell(c, r);
  return out;
}

// The collection taken away for a while and put back, as clearing and refilling it would.
struct emptiedcollection {
  explicit emptiedcollection(TmainForm& m) : m_(m) { std::swap(kept, *m_.mainForest); }
  ~emptiedcollection() { std::swap(kept, *m_.mainForest); }
  TmainForm& m_;
  Ttreelist kept;
};

struct contrastsbench : commandbench<TcontrastsForm> {
  contrastsbench() : commandbench(contrastscommand) { open(fixture("contrasts.nex")); }
};

struct pglsbench : commandbench<TPGLSForm> {
  pglsbench() : commandbench(pglscommand) { open(fixture("pgls.nex")); }
  QStringList report(const TPGLSForm* w) {
    return w->stat_HTMLText->plaintext().split(QStringLiteral("\r\n"));
  }
};

std::vector<const grobject*> polylines(const Tgraphbox* box) {
  std::vector<const grobject*> out;
  for (const auto& o : box->graph()->grobjects)
    if (o->otyp == otype::Polyline) out.push_back(o.get());
  return out;
}

TEST(contrastswindow, contrastsofeverycolumn) {
  contrastsbench bench;
  ASSERT_EQ(bench.mainform().mainForest->size(), 2u);
  TcontrastsForm* w = bench.run("A1:C3");
  ASSERT_NE(w, nullptr);
  // The column left without contrasts is named with its missing cell (it was left empty unsaid).
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{
                "Warning: Column \"m\", row B: a missing value leaves the column without contrasts"});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Phylogenetically Independent Contrasts");
  const Tresultgrid& g = *w->outGrid;
  EXPECT_EQ(g.colcount(), 3);
  EXPECT_EQ(g.fixedrows(), 1);
  EXPECT_EQ(g.fixedcols(), 0);
  // R 4.2, ape::pic on ((A:1,B:2):0.5,C:3): -1.732050808 for (A, B) and -1.469693846 at the root for
  // x = 1, 4, 5; 0 at the root for 1, 4, 2.
  EXPECT_EQ(tablecolumn(g, 0), QStringList({"x", "-1.7321", "-1.4697"}));
  EXPECT_EQ(tablecolumn(g, 1), QStringList({"w", "-1.7321", "0"}));
  // A missing value at a leaf: the header alone.
  EXPECT_EQ(tablecolumn(g, 2), QStringList({"m", "", ""}));
  // The collection's tree keeps its lengths.
  const nodeT* root = (*bench.mainform().mainForest)[0]->root;
  EXPECT_EQ(root->left->branchlength, 0.5);
  EXPECT_EQ(root->left->left->branchlength, 1);
  EXPECT_EQ(root->left->right->branchlength, 2);
  EXPECT_EQ(root->right->branchlength, 3);

  // Tree 2, (A:1,B:1): one contrast, (1 - 4)/sqrt(2) by hand; the row below is emptied.
  bench.messages().clear();
  bench.setoption("treeSpin", "2");
  EXPECT_EQ(tablecolumn(g, 0), QStringList({"x", "-2.1213", ""}));
  EXPECT_EQ(tablecolumn(g, 1), QStringList({"w", "-2.1213", ""}));
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{
                "Warning: Column \"m\", row B: a missing value leaves the column without contrasts"});
}

// Two rows for the three taxa of tree 1: the message names the taxon without a row (this ended with
// "Range check error"), and a refused tree leaves the table of the tree shown before.
TEST(contrastswindow, leafbeyondtheselection) {
  contrastsbench bench;
  TcontrastsForm* w = bench.run("A1:A2");
  ASSERT_NE(w, nullptr);
  const std::vector<QString> refused{
      "Error: Taxon 3 of the tree has no row in the selection of 2 rows: select the rows the tree was made "
      "from"};
  EXPECT_EQ(bench.messages().texts(), refused);
  bench.messages().clear();
  bench.setoption("treeSpin", "2");
  const Tresultgrid& g = *w->outGrid;
  EXPECT_EQ(tablecolumn(g, 0), QStringList({"x", "-2.1213"}));
  EXPECT_TRUE(bench.messages().texts().empty());
  bench.setoption("treeSpin", "1");
  EXPECT_EQ(bench.messages().texts(), refused);
  EXPECT_EQ(tablecolumn(g, 0), QStringList({"x", "-2.1213"}));
}

TEST(contrastswindow, emptycollection) {
  contrastsbench bench;
  {
    emptiedcollection none(bench.mainform());
    TcontrastsForm* w = bench.run("A1:C3");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: No trees in data collection"});
  }
  bench.messages().clear();
  TcontrastsForm* w = bench.run("A1:C3");
  ASSERT_NE(w, nullptr);
  const QStringList shown = tablecolumn(*w->outGrid, 0);
  ASSERT_EQ(shown.value(1), "-1.7321");
  const std::vector<QString> nocontrasts{
      "Warning: Column \"m\", row B: a missing value leaves the column without contrasts"};
  bench.messages().clear();
  {
    emptiedcollection none(bench.mainform());
    // A new run, the only column x: refused, and the open window keeps its copy and its table.
    bench.run("A1:A3");
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: No trees in data collection"});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->outGrid->colcount(), 3);
    EXPECT_EQ(tablecolumn(*w->outGrid, 0), shown);
  }
  // The tree number still works on the kept copy of three columns.
  bench.messages().clear();
  bench.setoption("treeSpin", "2");
  EXPECT_EQ(bench.messages().texts(), nocontrasts);  // column m has B missing
  EXPECT_EQ(tablecolumn(*w->outGrid, 1), QStringList({"w", "-2.1213", ""}));
}

TEST(pglswindow, firstcomputation) {
  pglsbench bench;
  TPGLSForm* w = bench.run("A1:B7");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(bench.messages().texts().empty());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Phylogenetic GLS");
  EXPECT_FALSE(w->RMAButton->isEnabled());
  EXPECT_EQ(w->nred, 6);
  // numpy 1.24 GLS on rows 2..7 (row 1 has no x) with V the shared root distances, the root's child
  // branches at 0:
  // intercept 0.8274166196 (SE 0.651933279), slope 0.8956472583 (SE 0.1659958402); the four maxima of
  // a scipy transcription of the profiles: 1, 1, 0, 0.
  EXPECT_EQ(bench.report(w), QStringList({"Pagel lambda:", "  For x:\t1", "  For y:\t1", "  For x and y:\t0",
                                          "  For residuals:\t0", "", "Lambda used for PGLS:\t1",
                                          "Slope:\t0.89565", "Std. error on slope:\t0.166",
                                          "Intercept:\t0.82742", "Std. error on intercept:\t0.65193", ""}));
  EXPECT_EQ(w->slopeLabel->text(), "0.8956");
  EXPECT_EQ(w->intLabel->text(), "0.8274");
  EXPECT_EQ(w->optimlambda, 0);

  // The scatter: six points, the red line over the x range of the rows used.
  const grcontextP grc = w->PaintBox1->graph();
  EXPECT_EQ(grc->xlabeltext, "x");
  EXPECT_EQ(grc->ylabeltext, "y");
  const grobject* line = nullptr;
  for (const auto& o : grc->grobjects)
    if (o->otyp == otype::Line && o->Color == 0xFFFF0000u) line = o.get();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->x1, 1);
  EXPECT_EQ(line->x2, 6);
  EXPECT_NEAR(line->y2, 0.8274166196 + 6 * 0.8956472583, 1e-9);
}

// Every selected row takes part, the first too: on a tree read from a file it is a taxon like the
// others (here t1, root distance 1.25), not a root taxon to be left out. Expected: R 4.2, nlme 3.1
// gls(y ~ x, correlation = corBrownian(1, tree, form = ~sp), weights = varFixed(~vf)) (ape 5.7;
// corBrownian alone gives only the correlations, vf = diag(vcv(tree)) the unequal root distances) on
// the fixture's tree with its two branches under the root set to 0, as the window counts them; the
// REML standard errors, e' V^-1 e / (n - 2). The same by the GLS formula in R.
TEST(pglswindow, everyrowtakespart) {
  commandbench<TPGLSForm> bench(pglscommand);
  bench.open(fixture("pgls10.nex"));
  TPGLSForm* w = bench.run("A1:B10");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(bench.messages().texts().empty());
  EXPECT_EQ(w->nred, 10);
  EXPECT_EQ(w->index[1], 1);
  EXPECT_EQ(w->invindex[1], 1);
  EXPECT_NEAR(w->slope, 0.615702382906, 1e-9);
  EXPECT_NEAR(w->intercept, 2.092030741135, 1e-9);
  EXPECT_NEAR(w->slopestd, 0.145273239115, 1e-9);
  EXPECT_NEAR(w->interceptstd, 0.989963507188, 1e-9);
  const QStringList report = w->stat_HTMLText->plaintext().split(QStringLiteral("\r\n"));
  EXPECT_EQ(report.mid(6, 5),
            QStringList({"Lambda used for PGLS:\t1", "Slope:\t0.6157", "Std. error on slope:\t0.14527",
                         "Intercept:\t2.092", "Std. error on intercept:\t0.98996"}));
}

// A taxon at the root (t1, the root's child with branch length 0, as parsimony roots its trees) has
// no variance under Brownian motion: every V(lambda) would be singular, so it is left out of the fit
// and the report says which and why. R 4.2, nlme 3.1, ape 5.7 fail on the tree as it stands
// (gls(y ~ x, correlation = corBrownian(1, tree, form = ~sp)): "NA/NaN/Inf in foreign function call"
// in corFactor); on drop.tip(tree, "t1") with the root's child branches at 0 and weights =
// varFixed(~vf), vf = diag(vcv(tree)), they give these coefficients and REML standard errors (the
// same by the GLS formula in R).
TEST(pglswindow, taxonattherootisleftout) {
  commandbench<TPGLSForm> bench(pglscommand);
  bench.open(fixture("pglsroot.nex"));
  TPGLSForm* w = bench.run("A1:B8");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(bench.messages().texts().empty());
  EXPECT_EQ(w->nred, 8);
  EXPECT_EQ(w->nfit, 7);
  EXPECT_EQ(w->atroot, QStringList({"t1"}));
  EXPECT_NEAR(w->slope, 0.769598492907, 1e-9);
  EXPECT_NEAR(w->intercept, 0.436799130233, 1e-9);
  EXPECT_NEAR(w->slopestd, 0.153738346823, 1e-9);
  EXPECT_NEAR(w->interceptstd, 0.896255578791, 1e-9);
  EXPECT_TRUE(w->haslambda);
  const QStringList report = w->stat_HTMLText->plaintext().split(QStringLiteral("\r\n"));
  EXPECT_EQ(
      report.mid(6, 7),
      QStringList({"Lambda used for PGLS:\t1", "Slope:\t0.7696", "Std. error on slope:\t0.15374",
                   "Intercept:\t0.4368", "Std. error on intercept:\t0.89626", "",
                   "Left out of the fit, at the root of the tree (root distance 0, so no variance under "
                   "Brownian motion): t1"}));
  // Three rows with x2 and y2, one at the root: the two left are too few for a line with a standard
  // error, and the report stays as it was.
  ASSERT_EQ(bench.run("C1:D8"), w);
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Fewer than three taxa away from the root of the tree - failed"});
  EXPECT_EQ(w->stat_HTMLText->plaintext().split(QStringLiteral("\r\n")), report);
}

TEST(pglswindow, lambdachoicesrefitwithoutanewprofile) {
  pglsbench bench;
  TPGLSForm* w = bench.run("A1:B7");
  ASSERT_NE(w, nullptr);
  const double* profile = w->residprofile.data();
  // numpy 1.24, the same GLS with the diagonal V: intercept 0.6815989848 (SE 0.4782211729), slope
  // 0.9401015228 (SE 0.1226786896).
  const QStringList atzero = {"Lambda used for PGLS:\t0",          "Slope:\t0.9401",
                              "Std. error on slope:\t0.12268",     "Intercept:\t0.6816",
                              "Std. error on intercept:\t0.47822", ""};
  for (const char* choice : {"lambdaoptimRadio", "lambdazeroRadio"}) {
    SCOPED_TRACE(choice);
    bench.setoption(choice, "true");
    EXPECT_EQ(bench.report(w).mid(6), atzero);
    EXPECT_EQ(w->slopeLabel->text(), "0.9401");
    EXPECT_EQ(w->residprofile.data(), profile);
  }
  EXPECT_TRUE(bench.messages().texts().empty());

  // Tree 2 leaves taxa of the rows out: one computation, one message naming the first such row (it
  // said "Phylogenetic matrix not invertible"), the report as it was, and "1 (full PGLS)" chosen
  // again without a computation of its own.
  bench.setoption("lambdaoptimRadio", "true");
  const QStringList before = bench.report(w);
  bench.setoption("treeSpin", "2");
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Row \"t4\" is not a taxon of the tree"});
  EXPECT_TRUE(w->lambdaoneRadio->isChecked());
  EXPECT_FALSE(w->lambdaoptimRadio->isChecked());
  EXPECT_EQ(bench.report(w), before);
  EXPECT_FALSE(w->haslambda);
  // Back on tree 1 a new profile is made, and the fit is at lambda 1 again.
  bench.messages().clear();
  bench.setoption("treeSpin", "1");
  EXPECT_TRUE(bench.messages().texts().empty());
  EXPECT_TRUE(w->haslambda);
  EXPECT_EQ(bench.report(w).value(6), "Lambda used for PGLS:\t1");
}

TEST(pglswindow, failures) {
  struct testcase {
    const char* block;
    std::vector<QString> messages;
  };
  const testcase cases[] = {
      // x all 1 (the acute accent, U+00B4, in the text).
      {"C1:D7", {QString::fromUtf8("Error: Matrix X\u00B4C^(-1)X not invertible - failed")}},
      // y all 0: the rate matrix is singular at every step, said once; the profile runs to its end.
      {"E1:F7", {"Error: Kronecker matrix not invertible - failed"}},
      // One column: no x and y to fit.
      {"A1:A7", {"Error: Two columns must be selected"}},
  };
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.block);
    pglsbench bench;
    TPGLSForm* w = bench.run(c.block);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(bench.messages().texts(), c.messages);
    if (QLatin1String(c.block) == QLatin1String("E1:F7")) {
      EXPECT_TRUE(w->haslambda);
      ASSERT_EQ(w->bothprofile.length(), 1002);
      EXPECT_TRUE(std::isnan(w->bothprofile[1001]));
      EXPECT_EQ(w->lambdamax1, 1);
    }
  }
}

// Rows 2-7 of the tree's 7 taxa: taxon 7 has no row (this ended with "Range check error").
TEST(pglswindow, selectionthatisnotthetreestable) {
  pglsbench bench;
  bench.run("A2:B7");
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Taxon 7 of the tree has no row in the selection of 6 rows: select "
                                 "the rows the tree was made from"});
}

TEST(pglswindow, refusedrunkeepstheopenwindow) {
  pglsbench bench;
  TPGLSForm* w = bench.run("A1:B7");
  ASSERT_NE(w, nullptr);
  const QStringList before = bench.report(w);
  const std::size_t objects = w->PaintBox1->graph()->grobjects.size();
  {
    emptiedcollection none(bench.mainform());
    bench.run("C1:D7");
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: No trees in data collection"});
    // The tree number has no tree to read either.
    bench.messages().clear();
    bench.setoption("lambdazeroRadio", "true");
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: No trees in data collection"});
  }
  bench.messages().clear();
  bench.run("A1:A7");  // one column
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Two columns must be selected"});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(bench.report(w), before);
  EXPECT_EQ(w->PaintBox1->graph()->grobjects.size(), objects);
  EXPECT_EQ(w->nred, 6);
  // The kept copy still computes: lambda 0 from the profile of that copy.
  bench.messages().clear();
  bench.setoption("lambdaoptimRadio", "true");
  EXPECT_TRUE(bench.messages().texts().empty());
  EXPECT_EQ(bench.report(w).value(7), "Slope:\t0.9401");
}

TEST(pglswindow, lambdaplot) {
  pglsbench bench;
  TPGLSForm* w = bench.run("A1:B7");
  ASSERT_NE(w, nullptr);
  auto check = [&](std::size_t curves) {
    const std::vector<const grobject*> lines = polylines(w->PaintBox2);
    ASSERT_EQ(lines.size(), curves);
    for (const grobject* o : lines) {
      ASSERT_EQ(o->pointlistx.size(), 1001u);
      EXPECT_EQ(o->pointlistx.front(), 0);
      EXPECT_EQ(o->pointlistx.back(), 1);
      EXPECT_EQ(*std::max_element(o->pointlisty.begin(), o->pointlisty.end()), 0);
    }
    EXPECT_EQ(w->PaintBox2->graph()->legend, curves >= 2);
  };
  check(1);
  EXPECT_EQ(w->PaintBox2->graph()->xlabeltext, "Lambda");
  EXPECT_EQ(w->PaintBox2->graph()->ylabeltext, "Log likelihood");
  bench.setoption("xCheck", "true");
  check(2);
  ASSERT_TRUE(w->PaintBox2->graph()->legendstringlist);
  EXPECT_EQ(*w->PaintBox2->graph()->legendstringlist, QStringList({"x", "Residuals"}));
  bench.setoption("residCheck", "false");
  check(1);
}

}  // namespace test_phylocomparative
