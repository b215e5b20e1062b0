/*
 * Checks three windows that compare samples: the permutation test of two samples, the diversity
 * profiles and the SHE analysis. Each test fills the sheet, runs the menu command and reads the
 * grid, the plot and the messages. The permutation and the profiles go through the bench for
 * background tasks, the SHE analysis through the plain one. The options tried here take effect as
 * soon as they are set, without a Compute button, so the grid and plot references taken at the
 * start are simply read again afterwards.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/diversity/divcompareUnit.h"
#include "analyses/diversity/divfamilyUnit.h"
#include "analyses/diversity/sheUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "divcomparetesting.h"
#include "graph/grcontext.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_diversitycompare {

const QString community = (QString(LUMO_TEST_DATA) + QStringLiteral("/community.dat"));

// Skips the headings in row 0 and takes as many rows as the grid has, so a comparison with a list
// also checks the number of rows.
QStringList gridcolumn(const Tresultgrid& g, int c) {
  QStringList cells;
  for (int r = 1; r < g.rowcount(); ++r)
    cells << g.cell(c, r);
  return cells;
}

// The stroke tells the curves apart: in the profile plot the samples are solid and their bootstrap
// limits dashed.
int polylines(grcontextP grc, Tstrokedash style) {
  int n = 0;
  for (const auto& o : grc->grobjects)
    n += o->otyp == otype::Polyline && o->style == style;
  return n;
}

struct permbench : taskbench<TdivcompareForm> {
  permbench() : taskbench("Diversity/Diversity permutation test") {}
};

// vegan: diversity(x, "simpson"), diversity(x), fisher.alpha(x) of S1 and S2; the unbiased forms
// with sum x (x - 1) / (N (N - 1)) and H + (S - 1) / (2N). The probabilities from R: 9999 r2dtable
// tables on the same margins, ties counted.
TEST(divpermutation, communitytwosamples) {
  permbench bench;
  bench.open(community);
  TdivcompareForm* w = bench.run("A1:B10");
  ASSERT_TRUE(w);
  EXPECT_EQ(shownerrors(bench), "");
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Diversity permutation test");
  const Tresultgrid& g = *w->divpermGrid;
  ASSERT_EQ(g.colcount(), 4);
  ASSERT_EQ(g.rowcount(), 12);
  EXPECT_EQ(g.cell(0, 0), "");
  EXPECT_EQ(g.cell(1, 0), "S1");
  EXPECT_EQ(g.cell(2, 0), "S2");
  EXPECT_EQ(g.cell(3, 0), "Perm p(eq)");
  EXPECT_EQ(gridcolumn(g, 0),
            QStringList({"Taxa S", "Individuals", "Dominance", "Shannon H", "Evenness e^H/S", "Simpson indx",
                         "Menhinick", "Margalef", "Equitability J", "Fisher alpha", "Berger-Parker"}));
  // These are the plain forms, as the unbiased option is off at the start. For S1 the squared
  // counts sum to 854, and 854 / 58^2 = 0.2539.
  EXPECT_EQ(gridcolumn(g, 1), QStringList({"10", "58", "0.2539", "1.724", "0.5606", "0.7461", "1.313",
                                           "2.217", "0.7486", "3.483", "0.431"}));
  EXPECT_EQ(gridcolumn(g, 2), QStringList({"8", "39", "0.2387", "1.665", "0.6604", "0.7613", "1.281", "1.911",
                                           "0.8005", "3.049", "0.359"}));
  // Row 2 is the number of individuals, which tables on fixed margins cannot change. The cell
  // reads 0 for 58 against 39, and 1 where the sizes are equal, as in the next test but one.
  EXPECT_EQ(g.cell(3, 2), "0");
  // Entry r - 1 belongs to row r, and the 0 for row 2 just holds its place. Rows 3 and 6 share
  // 0.802 because 1 - D differs between the samples by as much as D does. The tolerance of 0.03
  // allows for random tables that are not those of R.
  const double expected[] = {0.457, 0, 0.802, 0.784, 0.347, 0.802, 1, 0.577, 0.472, 0.774, 0.524};
  for (int r = 1; r <= 11; ++r) {
    if (r == 2) continue;
    EXPECT_NEAR(gridnumber(g.cell(3, r)), expected[r - 1], 0.03) << r;
  }
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_FALSE(w->processing);

  // Setting the option starts a new run by itself. Dominance of S1 becomes (854 - 58) / (58 * 57)
  // = 0.2408, and H of S2 becomes 1.6645 + 7 / 78 = 1.754.
  bench.setoption("unbiasCheck", "true");
  EXPECT_EQ(g.cell(1, 3), "0.2408");
  EXPECT_EQ(g.cell(1, 4), "1.801");
  EXPECT_EQ(g.cell(1, 5), "0.6058");
  EXPECT_EQ(g.cell(1, 9), "0.7823");
  EXPECT_EQ(g.cell(2, 3), "0.2186");
  EXPECT_EQ(g.cell(2, 4), "1.754");
  EXPECT_EQ(g.cell(2, 9), "0.8436");
  EXPECT_NE(g.cell(3, 4), "");
}

// While the permutations run the window is busy with Close disabled, and a change of the option
// replaces the run: the grid shows the last option's figures alone.
TEST(divpermutation, busywhilepermuting) {
  permbench bench;
  bench.open(community);
  // The refused run still returns the window, which is needed here so that the handler can be
  // connected before the run that it watches.
  TdivcompareForm* w = bench.run();  // three columns: refused, the window stays hidden
  ASSERT_TRUE(w);
  // closeenabled starts as true, so its check below can pass only if the handler has really run
  // and found the button disabled.
  bool looked = false, sawbusy = false, closeenabled = true;
  QObject::connect(w->TMSFMXProgressBar1, &QProgressBar::valueChanged, w, [&] {
    if (looked) return;
    // Set before the option is changed, because the change starts a run that moves the same
    // progress bar and calls this handler again.
    looked = true;
    sawbusy = w->processing;
    closeenabled = w->bottomPanel->closeButton->isEnabled();
    w->unbiasCheck->setChecked(true);
  });
  // The same window has to come back, or the handler would be attached to the wrong progress bar.
  ASSERT_EQ(bench.run("A1:B10"), w);
  ASSERT_TRUE(looked);
  EXPECT_TRUE(sawbusy);
  EXPECT_FALSE(closeenabled);
  EXPECT_TRUE(w->isVisible());
  // The unbiased dominance of the run that replaced the first.
  EXPECT_EQ(w->divpermGrid->cell(1, 3), "0.2408");
  // A filled probability shows that the second run went through to its end and did not stop after
  // the figures of the samples.
  EXPECT_NE(w->divpermGrid->cell(3, 3), "");
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_FALSE(w->processing);
}

TEST(divpermutation, edgesamples) {
  // Equal sizes, the same counts in another order: every difference is 0 and every replicate ties.
  {
    permbench bench;
    // The fourth taxon is absent from both samples and must not disturb the result. With 10
    // individuals on each side even the row of sample sizes gives 1.
    bench.sheet(columnsheet({{"a", {"5", "3", "2", "0"}}, {"b", {"2", "3", "5", "0"}}}));
    TdivcompareForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(shownerrors(bench), "");
    EXPECT_EQ(w->divpermGrid->cell(3, 2), "1");
    for (int r : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11})
      EXPECT_EQ(w->divpermGrid->cell(3, r), "1") << r;
  }
  // One individual against three of their own taxa: Margalef and equitability of the first and their
  // probabilities are empty; Fisher's alpha is 0 where S = N.
  {
    permbench bench;
    // Margalef is (S - 1) / ln N and equitability H / ln S. For one individual both are 0 / 0, and
    // a figure missing on one side leaves nothing to compare, so the probability is empty too.
    bench.sheet(columnsheet({{"a", {"1", "0", "0", "0"}}, {"b", {"0", "1", "1", "1"}}}));
    TdivcompareForm* w = bench.run();
    ASSERT_TRUE(w);
    const Tresultgrid& g = *w->divpermGrid;
    EXPECT_EQ(g.cell(1, 1), "1");
    EXPECT_EQ(g.cell(2, 2), "3");
    EXPECT_EQ(g.cell(1, 8), "");
    EXPECT_EQ(g.cell(3, 8), "");
    EXPECT_EQ(g.cell(2, 8), "1.82");  // 2 / ln 3
    EXPECT_EQ(g.cell(1, 9), "");
    EXPECT_EQ(g.cell(3, 9), "");
    EXPECT_EQ(g.cell(1, 10), "0");
    EXPECT_EQ(g.cell(2, 10), "0");
    // The number of taxa is defined for both samples, so its probability is given although other
    // rows have none.
    EXPECT_NE(g.cell(3, 1), "");
  }
}

TEST(divpermutation, refusedandfailedruns) {
  {
    permbench bench;
    bench.open(community);
    TdivcompareForm* w = bench.run();
    ASSERT_TRUE(w);
    // A wrong number of columns is refused before anything is shown. The two cases below differ:
    // their windows hold the samples' figures although the permutation cannot run.
    EXPECT_EQ(shownerrors(bench), "Error: Two columns must be selected");
    EXPECT_FALSE(w->isVisible());
  }
  // A single taxon in the two samples together, the other absent from both.
  {
    permbench bench;
    bench.sheet(columnsheet({{"a", {"5", "0"}}, {"b", {"3", "0"}}}));
    TdivcompareForm* w = bench.run();
    ASSERT_TRUE(w);
    // This said "Error 1 in permutation".
    EXPECT_EQ(shownerrors(bench), "Error: The permutation needs at least two taxa with individuals");
    EXPECT_TRUE(w->isVisible());
    // The figures of the samples are in the grid in spite of the failure: one taxon, and a
    // dominance of 1. The probability column alone stays empty.
    EXPECT_EQ(w->divpermGrid->cell(1, 1), "1");
    EXPECT_EQ(w->divpermGrid->cell(1, 3), "1");
    for (int r = 1; r <= 11; ++r)
      EXPECT_EQ(w->divpermGrid->cell(3, r), "") << r;
    // A failed permutation must also end the busy state, or the window could not be closed.
    EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
    EXPECT_FALSE(w->processing);
  }
  // Too many individuals; a later run on a sample without individuals clears what the first left.
  {
    permbench bench;
    // The two samples hold 150010 and 60005 individuals, 210015 together. Neither exceeds the
    // limit of 200,000 alone, so it is the sum that is tested.
    bench.sheet(columnsheet({{"a", {"150000", "10"}}, {"b", {"60000", "5"}}}));
    TdivcompareForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(shownerrors(bench), "Error: The permutation cannot run: the total count exceeds 200,000");
    EXPECT_EQ(w->divpermGrid->cell(1, 2), "150010");
    EXPECT_NE(w->divpermGrid->cell(1, 4), "");
    EXPECT_EQ(w->divpermGrid->cell(3, 4), "");
    bench.sheet(columnsheet({{"a", {"0", "0"}}, {"b", {"4", "5"}}}));
    // The messages of the first run are removed, so that the empty string below speaks for the
    // second run alone.
    bench.messages().clear();
    ASSERT_EQ(bench.run(), w);
    EXPECT_EQ(shownerrors(bench), "");
    EXPECT_EQ(w->divpermGrid->cell(1, 1), "0");
    EXPECT_EQ(w->divpermGrid->cell(2, 2), "9");
    // Without individuals in the first sample just the counts in rows 1 and 2 can be given. The
    // loop covers all three columns, as the earlier run had filled cells here that must not
    // remain.
    for (int r = 3; r <= 11; ++r)
      for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(w->divpermGrid->cell(c, r), "") << c << " " << r;
  }
}

// vegan: renyi(x, scales = (0:99)/25, hill = TRUE) of the three samples.
TEST(divprofiles, communityprofiles) {
  taskbench<TdivfamilyForm> bench("Diversity/Diversity profiles");
  bench.open(community);
  TdivfamilyForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(shownerrors(bench), "");
  EXPECT_TRUE(w->isVisible());
  const Tresultgrid& g = *w->TMSFMXGrid1;
  // One heading row and 100 orders: row r holds order (r - 1) * 0.04, so order 1 is in row 26,
  // order 2 in row 51 and the last, 3.96, in row 100.
  ASSERT_EQ(g.rowcount(), 101);
  ASSERT_EQ(g.colcount(), 4);
  EXPECT_EQ(g.cell(0, 0), "alpha");
  EXPECT_EQ(g.cell(1, 0), "S1");
  EXPECT_EQ(g.cell(3, 0), "S3");
  struct row {
    int r;
    const char *alpha, *s1, *s2, *s3;
  };
  // Three orders can be checked against other indices of S1. Order 0 is the number of taxa, 10.
  // Order 1 is the limit e^H, with H = 1.7238 giving 5.606. Order 2 is 1 / D, with 1 / 0.25386 =
  // 3.939.
  for (const row& x : {row{1, "0", "10", "8", "8"}, row{2, "0.04", "9.7599", "7.8485", "7.932"},
                       row{26, "1", "5.6057", "5.2832", "6.6109"}, row{51, "2", "3.9391", "4.1901", "5.7619"},
                       row{100, "3.96", "3.0208", "3.5093", "4.9308"}}) {
    EXPECT_EQ(g.cell(0, x.r), x.alpha);
    EXPECT_EQ(g.cell(1, x.r), x.s1) << x.r;
    EXPECT_EQ(g.cell(2, x.r), x.s2) << x.r;
    EXPECT_EQ(g.cell(3, x.r), x.s3) << x.r;
  }
  grcontextP grc = w->grc;
  EXPECT_EQ(grc->xlabeltext, "alpha");
  EXPECT_EQ(grc->ylabeltext, "Diversity");
  EXPECT_EQ(grc->mintick, 10);
  EXPECT_TRUE(grc->legend);
  ASSERT_TRUE(grc->legendstringlist);
  EXPECT_EQ(*grc->legendstringlist, QStringList({"S1", "S2", "S3"}));
  EXPECT_EQ(polylines(grc, Tstrokedash::solid), 3);
  EXPECT_EQ(polylines(grc, Tstrokedash::dash), 0);

  // R: 20000 rmultinom(1, 58, S1 / 58) replicates, 2.5 and 97.5 % points of the Hill numbers:
  // order 0 7 and 10, order 1 3.897 and 6.578, order 2 2.766 and 5.144.
  bench.setoption("bootCheck", "true");
  ASSERT_EQ(g.colcount(), 10);
  EXPECT_EQ(g.cell(1, 0), "S1");
  EXPECT_EQ(g.cell(2, 0), "Boot lo");
  EXPECT_EQ(g.cell(3, 0), "Boot hi");
  EXPECT_EQ(g.cell(4, 0), "S2");
  // At order 0 the limits are whole numbers of taxa, so the lower one may differ from R by a full
  // step. The upper one is exact, because a replicate cannot hold more than the 10 taxa of its
  // sample.
  EXPECT_NEAR(gridnumber(g.cell(2, 1)), 7, 1);
  EXPECT_EQ(g.cell(3, 1), "10");
  EXPECT_NEAR(gridnumber(g.cell(2, 26)), 3.897, 0.25);
  EXPECT_NEAR(gridnumber(g.cell(3, 26)), 6.578, 0.25);
  EXPECT_NEAR(gridnumber(g.cell(2, 51)), 2.766, 0.25);
  EXPECT_NEAR(gridnumber(g.cell(3, 51)), 5.144, 0.25);
  for (int r = 1; r <= 100; ++r)
    EXPECT_LE(gridnumber(g.cell(2, r)), gridnumber(g.cell(3, r))) << r;
  EXPECT_EQ(polylines(grc, Tstrokedash::solid), 3);
  // Each of the three samples has a lower and an upper curve.
  EXPECT_EQ(polylines(grc, Tstrokedash::dash), 6);
  const QString lo = g.cell(2, 26);
  bench.setoption("bootCheck", "false");
  // Switching the option off takes the dashed curves from the plot but leaves the limits in the
  // grid.
  EXPECT_EQ(g.colcount(), 10);
  EXPECT_EQ(g.cell(2, 26), lo);
  EXPECT_EQ(polylines(grc, Tstrokedash::dash), 0);
  // Made once for the data: checking again draws the same limits.
  bench.setoption("bootCheck", "true");
  EXPECT_EQ(g.cell(2, 26), lo);
}

TEST(divprofiles, flatdecimalandrefused) {
  // Equal abundances: S at every order. A missing cell takes the mean of its column.
  {
    taskbench<TdivfamilyForm> bench("Diversity/Diversity profiles");
    bench.sheet(columnsheet({{"flat", {"4", "4", "4", "4"}}}));
    TdivfamilyForm* w = bench.run();
    ASSERT_TRUE(w);
    for (int r = 1; r <= 100; ++r)
      EXPECT_EQ(w->TMSFMXGrid1->cell(1, r), "4") << r;
  }
  // Decimal counts: 2.6 and 2.6 hold 2 and 2 individuals, so every replicate has one or two taxa in
  // proportions summing to 1 and no Hill number outside 1..2.
  {
    // The proportions must be taken of the 4 individuals drawn, not of the sum 5.2. Two taxa of 2
    // over 5.2 would give 1 / (2 * 0.1479) = 3.38 at order 2, well above the bound checked here.
    taskbench<TdivfamilyForm> bench("Diversity/Diversity profiles");
    bench.sheet(columnsheet({{"dec", {"2.6", "2.6"}}}));
    TdivfamilyForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("bootCheck", "true");
    const Tresultgrid& g = *w->TMSFMXGrid1;
    for (int r = 1; r <= 100; ++r)
      for (int c : {2, 3}) {
        const double v = gridnumber(g.cell(c, r));
        EXPECT_GE(v, 1) << r;
        EXPECT_LE(v, 2) << r;
      }
  }
  {
    taskbench<TdivfamilyForm> bench("Diversity/Diversity profiles");
    bench.sheet(columnsheet({{"gap", {"3", "", "1"}}}));
    TdivfamilyForm* w = bench.run();
    ASSERT_TRUE(w);
    // The gap is filled with (3 + 1) / 2 = 2 and then counts as a taxon, so order 0 gives 3 and
    // not 2.
    EXPECT_EQ(w->TMSFMXGrid1->cell(1, 1), "3");
    EXPECT_EQ(w->TMSFMXGrid1->cell(1, 51), "2.5714");  // (3, 2, 1): 36 / 14
  }
  {
    taskbench<TdivfamilyForm> bench("Diversity/Diversity profiles");
    bench.sheet(columnsheet({{"a", {"5"}}, {"b", {"2"}}}));
    TdivfamilyForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(shownerrors(bench), "Error: At least two rows must be selected");
    EXPECT_FALSE(w->isVisible());
  }
  {
    taskbench<TdivfamilyForm> bench("Diversity/Diversity profiles");
    // The first column is sound; one column without individuals is enough to refuse the whole
    // table, and the window stays hidden.
    bench.sheet(columnsheet({{"a", {"5", "1"}}, {"b", {"0", "0"}}}));
    TdivfamilyForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(shownerrors(bench), "Error: A column contains all zero or negative values");
    EXPECT_FALSE(w->isVisible());
  }
}

// vegan: diversity() of the cumulative sums S1, S1 + S2, S1 + S2 + S3.
TEST(sheanalysis, communitypools) {
  commandbench<TsheForm> bench("Diversity/SHE analysis");
  bench.open(community);
  TsheForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(shownerrors(bench), "");
  EXPECT_TRUE(w->isVisible());
  const Tresultgrid& g = *w->TMSFMXGrid1;
  // There is one row for each pool, not for each sample alone: row 2 holds S1 and S2 together, 58
  // + 39 = 97 individuals, and row 3 adds the 33 of S3.
  ASSERT_EQ(g.colcount(), 6);
  ASSERT_EQ(g.rowcount(), 4);
  for (int c = 0; c < 6; ++c)
    EXPECT_EQ(g.cell(c, 0), QStringList({"Sample", "N", "ln N", "ln S", "H", "ln E"})[c]);
  EXPECT_EQ(gridcolumn(g, 0), QStringList({"1", "2", "3"}));
  EXPECT_EQ(gridcolumn(g, 1), QStringList({"58", "97", "130"}));
  EXPECT_EQ(gridcolumn(g, 2), QStringList({"4.0604", "4.5747", "4.8675"}));
  // S1 already holds all 10 taxa, so ln S stays at ln 10 while the pools grow. Every change in H
  // therefore passes straight into ln E = H - ln S: 1.7238 - 2.3026 = -0.5788 in the first row.
  EXPECT_EQ(gridcolumn(g, 3), QStringList({"2.3026", "2.3026", "2.3026"}));
  EXPECT_EQ(gridcolumn(g, 4), QStringList({"1.7238", "1.7173", "1.809"}));
  EXPECT_EQ(gridcolumn(g, 5), QStringList({"-0.57879", "-0.58524", "-0.49356"}));

  grcontextP grc = w->grc;
  ASSERT_TRUE(grc->legendstringlist);
  EXPECT_EQ(*grc->legendstringlist, QStringList({"ln S", "ln E", "H"}));
  // The colours of the three curves are read from index 1, whereas the list of names starts at 0.
  EXPECT_EQ(grc->legendcolors[1], 0xFF000000u);
  EXPECT_EQ(grc->legendcolors[2], 0xFF0000FFu);
  EXPECT_EQ(grc->legendcolors[3], 0xFFFF0000u);
  EXPECT_EQ(polylines(grc, Tstrokedash::solid), 3);
  EXPECT_EQ(grc->xlabeltext, "N");
  EXPECT_EQ(grc->ylabeltext, "Diversity");
  // Looks up the first curve anew at each call, so it sees the plot as it is after an option has
  // changed. The -1 for a plot without curves cannot be mistaken for a result, as both expected
  // values are positive.
  auto firstx = [&] {
    for (const auto& o : grc->grobjects)
      if (o->otyp == otype::Polyline) return o->pointlistx.at(0);
    return -1.0;
  };
  EXPECT_EQ(firstx(), 58);
  bench.setoption("lognCheck", "true");
  EXPECT_EQ(grc->xlabeltext, "ln N");
  EXPECT_NEAR(firstx(), std::log(58.0), 1e-12);
  // The logarithm is still on when the axes are flipped, so the two labels change places as they
  // stand.
  bench.setoption("flipCheck", "true");
  EXPECT_EQ(grc->xlabeltext, "Diversity");
  EXPECT_EQ(grc->ylabeltext, "ln N");
}

TEST(sheanalysis, refusedtables) {
  struct refusal {
    QString sheet;
    const char* message;
  };
  // The first pool is the first column alone. If that is all zeros there are no individuals to
  // take ln N or proportions of, hence the message that names this column.
  for (const refusal& x :
       {refusal{columnsheet({{"a", {"1", "2"}}, {"b", {"", "3"}}}),
                "Error: Missing values not supported in SHE analysis"},
        refusal{columnsheet({{"a", {"0", "0"}}, {"b", {"1", "3"}}}),
                "Error: First column contains all zero counts"},
        refusal{columnsheet({{"a", {"1", "2"}}}), "Error: At least two columns must be selected"},
        refusal{columnsheet({{"a", {"1"}}, {"b", {"2"}}}), "Error: At least two rows must be selected"}}) {
    commandbench<TsheForm> bench("Diversity/SHE analysis");
    bench.sheet(x.sheet);
    TsheForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(shownerrors(bench), x.message);
    EXPECT_FALSE(w->isVisible());
  }
  // One taxon throughout: every figure 0.
  commandbench<TsheForm> bench("Diversity/SHE analysis");
  bench.sheet(columnsheet({{"a", {"3", "0"}}, {"b", {"2", "0"}}}));
  TsheForm* w = bench.run();
  ASSERT_TRUE(w);
  // With S = 1 both ln S and H are 0, and so is their difference ln E. Columns 1 and 2 are left
  // out because N and ln N are not 0 here.
  for (int c = 3; c <= 5; ++c)
    EXPECT_EQ(gridcolumn(*w->TMSFMXGrid1, c), QStringList({"0", "0"})) << c;
}

}  // namespace test_diversitycompare
