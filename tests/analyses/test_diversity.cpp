/*
 * Drives the diversity index window and the diversity t test window as a user would and compares
 * what they show with reference figures. A bench fills the sheet and runs the menu command, then
 * the tests set options and read grid cells, plot objects, report text and messages. In the index
 * window the choices that shape the table (bias, log base, limits) reach it at the next press of
 * Compute, while the plotted index and the flipped axes change the plot at once. So a table check
 * must follow a click, but a plot check need not.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include "analyses/diversity/diversityUnit.h"
#include "analyses/diversity/divttestUnit.h"
#include "app/bottompanel.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_diversity {

const QString community = (QString(LUMO_TEST_DATA) + QStringLiteral("/community.dat"));

// The bootstrap runs as a background task.
struct diversitybench : taskbench<TdiversityForm> {
  diversitybench() : taskbench("Diversity/Diversity indices") {}
  TdiversityForm* community(const QString& range = "all") {
    // The member function has the same name as the path constant and hides it here, so the path
    // has to be qualified with the namespace.
    open(test_diversity::community);
    return run(range);
  }
};

// Column c of the table, rows 1..16.
QStringList column(TdiversityForm* w, int c) {
  // Row 0 holds the headings, so reading starts at 1. The list is therefore shifted by one: entry
  // i is grid row i + 1. Cells are addressed column first.
  QStringList cells;
  for (int r = 1; r <= 16; ++r)
    cells << w->divGrid->cell(c, r);
  return cells;
}

// Text that does not parse marks the test as failed but the function still returns a value. An
// ASSERT cannot stand here, because it returns without a value from a function that has to return
// a double.
double number(const QString& text) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(text.toStdString(), decimalseparator(), v)) << text.toStdString();
  return v;
}

int objectsof(TdiversityForm* w, otype kind) {
  int n = 0;
  // The comparison adds 1 for each object of the kind and 0 for the others.
  for (const auto& o : w->grc->grobjects)
    n += o->otyp == kind;
  return n;
}

// The messages shown, one a line.
std::string errors(workbench& bench) {
  // No messages give an empty string, and there is no line break after the last one, so a single
  // message can be compared as it stands.
  QStringList list;
  for (const QString& t : bench.messages().texts())
    list << t;
  return list.join('\n').toStdString();
}

// vegan: diversity 1.723792 (+ 9/116), fisher.alpha 3.483408, estimateR S.ACE 12.811; Chao-1 with
// A = 57/58, Brillouin, Menhinick, Margalef and Squares by hand.
TEST(diversity, communitytabledefaults) {
  diversitybench bench;
  TdiversityForm* w = bench.community();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->windowTitle(), "Alpha diversity indices");
  EXPECT_EQ(w->divGrid->colcount(), 4);
  EXPECT_EQ(w->divGrid->rowcount(), 17);
  EXPECT_EQ(w->divGrid->cell(0, 1), "Taxa_S");
  EXPECT_EQ(w->divGrid->cell(0, 5), "Shannon_H");
  EXPECT_EQ(w->divGrid->cell(0, 16), "Squares");
  EXPECT_EQ(w->divGrid->cell(1, 0), "S1");
  // Several rows follow from the first two and from H. With 10 taxa and 58 individuals, Menhinick
  // is 10 / sqrt(58) = 1.313 and Margalef 9 / ln 58 = 2.217. The unbiased H of 1.8014 gives
  // evenness e^H / 10 = 0.6058 and equitability H / ln 10 = 0.7823.
  EXPECT_EQ(column(w, 1),
            QStringList({"10", "58", "0.2408", "0.7592", "1.801", "0.6058", "1.51", "1.313", "2.217",
                         "0.7823", "3.483", "0.431", "10.98", "12.69", "12.81", "12.31"}));
  // S2 has 8 taxa, 39 individuals and 3 singletons. Without doubletons the unbiased form still has
  // a divisor: 8 + 38/39 * (3 * 2) / (2 * (0 + 1)) = 10.92.
  EXPECT_EQ(w->divGrid->cell(2, 13), "10.92");  // S2: F2 = 0
  EXPECT_EQ(w->divGrid->cell(3, 13), "8.242");  // S3: F1 = 1, the classic form

  // No limits have been computed yet, so the error bar option can be neither used nor on.
  EXPECT_FALSE(w->errorCheck->isEnabled());
  EXPECT_FALSE(w->errorCheck->isChecked());
  EXPECT_EQ(w->indexCombo->currentText(), "Dominance D");
  EXPECT_EQ(w->indexCombo->itemText(9), "Equitabiliy");
  EXPECT_EQ(w->grc->ylabeltext, "D");
  ASSERT_TRUE(w->grc->xlabelstringlist);
  EXPECT_EQ(*w->grc->xlabelstringlist, QStringList({"S1", "S2", "S3"}));
  EXPECT_EQ(w->grc->xscalestart, 0);
  // The sample axis runs from 0 to the number of samples plus one, here 3 + 1. The flipped plot
  // below has the same end on its y axis.
  EXPECT_EQ(w->grc->xscaleend, 4);
  EXPECT_EQ(objectsof(w, otype::Vertbarline), 0);

  // Options count from "Recompute" on. vegan diversity(s1): 1.723792; Chao-1 S + A F1^2 / (2 F2).
  bench.setoption("unbiasCheck", "false");
  EXPECT_EQ(w->divGrid->cell(1, 3), "0.2408");
  bench.click("computeButton");
  EXPECT_EQ(w->divGrid->cell(1, 3), "0.2539");
  EXPECT_EQ(w->divGrid->cell(1, 5), "1.724");
  // S1 has 3 singletons and 2 doubletons. The classic form gives 10 + 57/58 * 9 / 4 = 12.21, where
  // the unbiased one gave 10 + 57/58 * (3 * 2) / (2 * 3) = 10.98.
  EXPECT_EQ(w->divGrid->cell(1, 13), "12.21");

  // The plot's figures: Squares labelled as itself; flipped, the samples run up the y axis.
  bench.setoption("indexCombo", "Squares");
  EXPECT_EQ(w->grc->ylabeltext, "Squares");
  bench.setoption("flipCheck", "true");
  EXPECT_TRUE(w->grc->flipaxes);
  EXPECT_EQ(w->grc->xlabeltext, "Squares");
  EXPECT_EQ(w->grc->yscaleend, 4);
  bench.setoption("fenceCheck", "true");
  EXPECT_GT(objectsof(w, otype::Line) + objectsof(w, otype::Polyline), 0);
}

// Limits: an R transcription of the variances and of the log-normal and normal limits.
TEST(diversity, analyticlimits) {
  diversitybench bench;
  TdiversityForm* w = bench.community();
  ASSERT_TRUE(w);
  bench.setoption("bootCombo", "Analytic");
  bench.click("computeButton");
  // With limits each sample takes three columns: its figure, the lower and the upper limit. With
  // the label column that makes 1 + 3 * 3 = 10, and S2 moves from column 2 to column 4.
  EXPECT_EQ(w->divGrid->colcount(), 10);
  EXPECT_EQ(w->divGrid->cell(1, 0), "S1");
  EXPECT_EQ(w->divGrid->cell(2, 0), "95% Lower");
  EXPECT_EQ(w->divGrid->cell(3, 0), "95% Upper");
  EXPECT_EQ(w->divGrid->cell(4, 0), "S2");
  struct limitrow {
    int row;
    const char *lo, *hi;
  };
  // Rows 3 and 4 mirror each other, since one is 1 minus the other: 1 - 0.3269 = 0.6731 and 1 -
  // 0.1546 = 0.8454. The limits of H are 1.801 -+ 1.96 * sqrt(0.01804), that is 1.538 and 2.065.
  // Those of Chao-1 are log-normal and so lopsided about 10.98, with the lower one above the 10
  // taxa observed.
  for (const limitrow& l :
       {limitrow{3, "0.1546", "0.3269"}, limitrow{4, "0.6731", "0.8454"}, limitrow{5, "1.538", "2.065"},
        limitrow{11, "2", "4.967"}, limitrow{13, "10.09", "20.53"}, limitrow{14, "10.41", "27.87"}}) {
    EXPECT_EQ(w->divGrid->cell(2, l.row), l.lo) << l.row;
    EXPECT_EQ(w->divGrid->cell(3, l.row), l.hi) << l.row;
  }
  // These are the indices without an analytic limit. Together with the rows above they cover all
  // 16, so a new index has to be added to one of the two lists.
  for (int r : {1, 2, 6, 7, 8, 9, 10, 12, 15, 16}) {
    EXPECT_EQ(w->divGrid->cell(2, r), "") << r;
    EXPECT_EQ(w->divGrid->cell(3, r), "") << r;
  }
  EXPECT_TRUE(w->errorCheck->isEnabled());
  EXPECT_TRUE(w->errorCheck->isChecked());
  // One error bar stands for each of the three samples. Taxa S has no analytic limits, so choosing
  // it takes the bars away without a new computation.
  EXPECT_EQ(objectsof(w, otype::Vertbarline), 3);
  bench.setoption("indexCombo", "Taxa S");
  EXPECT_EQ(objectsof(w, otype::Vertbarline), 0);

  bench.setoption("log2Check", "true");
  bench.click("computeButton");
  EXPECT_EQ(w->divGrid->cell(0, 5), "ShannonH_log2");
  // The figure and both its limits are divided by ln 2 = 0.6931: 1.8014 gives 2.599, 1.538 gives
  // 2.219 and 2.065 gives 2.979.
  EXPECT_EQ(w->divGrid->cell(1, 5), "2.599");
  EXPECT_EQ(w->divGrid->cell(2, 5), "2.219");
  EXPECT_EQ(w->divGrid->cell(3, 5), "2.979");
  bench.setoption("indexCombo", "Shannon H");
  EXPECT_EQ(w->grc->ylabeltext, "H (log2)");

  bench.setoption("bootCombo", "None");
  bench.click("computeButton");
  EXPECT_EQ(w->divGrid->colcount(), 4);
  EXPECT_FALSE(w->errorCheck->isEnabled());
}

// R: 9999 rmultinom(1, 58, p) replicates of the unbiased H: 2.5 and 97.5 % points near 1.419 and 1.959.
TEST(diversity, bootstraplimits) {
  // Returns the lower limits followed by the upper ones, 32 cells for a single run and 64 for two.
  // The seed and the cached normal deviate are both reset before the first click, as the repeat
  // check below needs the same starting state. The second click deliberately goes on without a
  // reset.
  auto run = [](diversitybench& bench, bool twice) {
    TdiversityForm* w = bench.community();
    bench.setoption("bootCombo", "Boot, percentiles");
    bench.setoption("bootEdit", "9999");
    setrandomseed(-2);
    resetnormalcache(0);
    bench.click("computeButton");
    QStringList limits = column(w, 2) + column(w, 3);
    if (twice) {
      bench.click("computeButton");
      limits << column(w, 2) + column(w, 3);
    }
    return limits;
  };
  QStringList first;
  {
    diversitybench bench;
    first = run(bench, true);
    EXPECT_TRUE(bench.messages().messages.empty());
    TdiversityForm* w = qobject_cast<TdiversityForm*>(bench.commandwindow());
    EXPECT_EQ(w->divGrid->colcount(), 10);
  }
  // The size is asserted because the entries are then read by position. The lower limit of row r
  // is entry r - 1 and the upper one entry r + 15, so H in row 5 is found at 4 and 20.
  ASSERT_EQ(first.size(), 64);
  EXPECT_EQ(first[0], "7");
  // A replicate drawn from the sample's own proportions cannot hold more taxa than the sample, so
  // the upper limit stops at 10.
  EXPECT_EQ(first[16], "10");
  EXPECT_EQ(first[1], "58");  // N stands in both limit columns
  EXPECT_EQ(first[17], "58");
  EXPECT_NEAR(number(first[4]), 1.419, 0.03);
  EXPECT_NEAR(number(first[20]), 1.959, 0.03);
  EXPECT_NE(first.mid(0, 32), first.mid(32, 32));  // the generator moved on

  diversitybench fresh;
  // The same seed must give the same cells to the last digit, so this comparison has no tolerance,
  // unlike the one with R.
  EXPECT_EQ(run(fresh, false), first.mid(0, 32));
}

TEST(diversity, bootstrapcornercases) {
  diversitybench bench;
  // All 50 individuals belong to one taxon, so each replicate equals the sample. Both limits then
  // fall on the figure itself: 1 taxon, dominance 1 and H 0. Equitability would be 0 / ln 1, which
  // is undefined, and its cell stays empty.
  bench.sheet(columnsheet({{"one", {"50", "0", ""}}}));
  TdiversityForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("bootEdit", "100");
  for (const char* type : {"Boot, percentiles", "Boot, centered"}) {
    bench.setoption("bootCombo", type);
    bench.click("computeButton");
    EXPECT_EQ(w->divGrid->cell(2, 1), "1") << type;
    EXPECT_EQ(w->divGrid->cell(3, 1), "1") << type;
    EXPECT_EQ(w->divGrid->cell(2, 3), "1") << type;
    EXPECT_EQ(w->divGrid->cell(3, 3), "1") << type;
    EXPECT_EQ(w->divGrid->cell(2, 5), "0") << type;
    EXPECT_EQ(w->divGrid->cell(3, 5), "0") << type;
    EXPECT_EQ(w->divGrid->cell(1, 10), "") << type;  // J for one taxon
  }
  // One replicate is the smallest number accepted, and it passes without a message.
  bench.setoption("bootEdit", "1");
  bench.click("computeButton");
  EXPECT_TRUE(bench.messages().messages.empty());

  // 0 replicates: refused, and the table and plot stay as they were.
  bench.setoption("bootEdit", "0");
  const QString table = gridtotext(*w->divGrid);
  const auto objects = w->grc->grobjects.size();
  bench.click("computeButton");
  EXPECT_EQ(errors(bench), "Error: Illegal value for bootstrap N");
  EXPECT_EQ(gridtotext(*w->divGrid), table);
  EXPECT_EQ(w->grc->grobjects.size(), objects);
}

// While the samples are resampled the window is busy, its Close and Compute buttons disabled; the
// menu command run again starts a new run on the new selection in place of the one going on.
TEST(diversity, busywhilebootstrapping) {
  diversitybench bench;
  TdiversityForm* w = bench.community();
  ASSERT_TRUE(w);
  bool sawbusy = false, menureplaced = false;
  // The address is kept just to see whether the rerun has put another object in its place. It must
  // not be dereferenced, as the rerun replaces what it points to.
  auto* copy = w->columns.get();
  QObject::connect(w->TMSFMXProgressBar1, &QProgressBar::valueChanged, w, [&](int percent) {
    // A value of 0 is passed over, and so is each signal after the busy state has been seen. The
    // second condition matters because the command below starts a run that moves the same bar.
    // Without it that run would be restarted from its own progress.
    if (percent == 0 || sawbusy) return;
    sawbusy = w->processing && !w->bottomPanel->closeButton->isEnabled() && !w->computeButton->isEnabled() &&
              w->TMSFMXProgressBar1->isVisible();
    bench.command("Diversity/Diversity indices");
    menureplaced = w->columns.get() != copy && w->processing;
  });
  bench.setoption("bootCombo", "Boot, centered");
  bench.setoption("bootEdit", "20000");
  bench.click("computeButton");
  EXPECT_TRUE(sawbusy);
  EXPECT_TRUE(menureplaced);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(w->computeButton->isEnabled());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  // Centred limits of Chao-1 lie symmetric about the figure.
  const double chao = number(w->divGrid->cell(1, 13)), lo = number(w->divGrid->cell(2, 13)),
               hi = number(w->divGrid->cell(3, 13));
  // The cells are rounded to two decimals at this size, so the mean of the limits may differ
  // slightly from the figure.
  EXPECT_NEAR((lo + hi) / 2, chao, 0.01);
}

// A refused sample leaves the earlier results in the table and the plot, names and all.
TEST(diversity, refusedcolumnkeepsthelastresults) {
  diversitybench bench;
  bench.open(community);
  // The changed cell belongs to S2. Its total goes from 39 to 30 with 2 counted in place of the
  // old value, which was therefore 11. The message is a warning here: the results are still
  // computed and shown.
  bench.typeincell(firstdatacol + 1, firstdatarow + 1, "2.5");
  TdiversityForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(errors(bench), "Error: Noninteger species counts - bootstrapping invalidated");
  EXPECT_EQ(w->divGrid->cell(2, 2), "30");  // 2.5 adds 2 to the integer total
  EXPECT_EQ(w->divGrid->cell(1, 1), "10");
  bench.messages().clear();

  // The new fourth column sums to -1 and is refused. The checks below look for three samples
  // still, not four.
  bench.setcells(firstdatacol + 3, typerow, {"-", "zeros", "0", "0", "-1"});
  bench.run("A1:D10");
  // The 2.5 is still selected, so the warning comes first.
  EXPECT_EQ(errors(bench),
            "Error: Noninteger species counts - bootstrapping invalidated\n"
            "Error: A column contains all zero or negative values");
  EXPECT_EQ(w->divGrid->colcount(), 4);
  EXPECT_EQ(w->divGrid->cell(3, 0), "S3");
  // Choosing another index redraws the plot from the kept results, which shows that the names and
  // figures behind it have survived as well as the table.
  bench.setoption("indexCombo", "Shannon H");
  EXPECT_EQ(*w->grc->xlabelstringlist, QStringList({"S1", "S2", "S3"}));
  EXPECT_EQ(objectsof(w, otype::Dot), 3);
  EXPECT_EQ(w->grc->ylabeltext, "H");

  // Copy takes the table on "Numbers" and the picture on "Plot".
  QGuiApplication::clipboard()->clear();
  bench.click("copyButton");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), gridtotext(*w->divGrid));
  w->TabControl1->setCurrentIndex(1);
  bench.click("copyButton");
  EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
}

// vegan fisher.alpha: 1411.635 for 400 singletons and 100 doubletons.
TEST(diversity, fisheralphaofsingletonrichsamples) {
  QStringList many, five;
  // This makes 500 taxa and 600 individuals. Fisher's alpha solves S = alpha * ln(1 + N / alpha),
  // and 1411.6 * ln(1 + 600 / 1411.6) is 500. In the second sample S equals N, the equation has no
  // finite solution, and the window shows 0.
  for (int i = 0; i < 500; ++i)
    many << (i < 400 ? "1" : "2");
  for (int i = 0; i < 5; ++i)
    five << "1";
  diversitybench bench;
  bench.sheet(columnsheet({{"many", many}, {"five", five}}));
  TdiversityForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->divGrid->cell(1, 11), "1412");
  EXPECT_EQ(w->divGrid->cell(2, 11), "0");
  EXPECT_EQ(w->divGrid->cell(2, 13), "13");  // 5 + 0.8 * 10
  EXPECT_EQ(w->divGrid->cell(2, 15), "13");
  EXPECT_EQ(w->divGrid->cell(2, 16), "");  // X^2 - F1 S = 0
  bench.setoption("indexCombo", "Squares");
  // The second sample has no value for this index, so a single dot is drawn for the two samples.
  EXPECT_EQ(objectsof(w, otype::Dot), 1);
}

namespace {

struct ttestbench : commandbench<TdivttestForm> {
  ttestbench() : commandbench("Diversity/Diversity t test") {}
  // An empty string means that no window was shown, which is how the refusal test recognises a
  // refused table.
  QString report(const std::vector<std::pair<QString, QStringList>>& columns) {
    sheet(columnsheet(columns));
    TdivttestForm* w = run();
    return w && w->isVisible() ? w->TMSFMXHTMLText1->plaintext() : QString();
  }
};

}  // namespace

// R: the multinomial variances by hand, df by Welch-Satterthwaite, 2*pt(-abs(t), df).
TEST(diversity, ttests) {
  {
    ttestbench bench;
    bench.open(community);
    TdivttestForm* w = bench.run("A1:B10");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Diversity t tests");
    const QString r = w->TMSFMXHTMLText1->plaintext();
    // Each t is the difference of the two figures over the root of the summed variances: (1.7238 -
    // 1.6645) / sqrt(0.01804 + 0.018801) is about 0.309. The H used here is the plain one, without
    // the bias term.
    for (const char* part :
         {"Shannon index", "S1\tS2", "H:\t1.7238\tH:\t1.6645", "Variance:\t0.01804\tVariance:\t0.018801",
          "t:\t0.30879", "df:\t92.49", "p(same):\t0.75818", "Simpson index", "D:\t0.25386\tD:\t0.23866",
          "Variance:\t0.0019313\tVariance:\t0.0017239", "t:\t0.25151", "df:\t95.086", "p(same):\t0.80196"})
      EXPECT_TRUE(r.contains(QString::fromLatin1(part))) << part << "\n" << r.toStdString();
    EXPECT_TRUE(bench.messages().messages.empty());
  }
  {
    ttestbench bench;
    // The two t values have opposite signs because b is the more even sample. Its H is higher (ln
    // 5 = 1.609 against 1.168), while its dominance is lower (0.2 against 0.36).
    const QString r = bench.report({{"a", {"5", "3", "1", "1"}}, {"b", {"2", "2", "2", "2", "2"}}});
    for (const char* part : {"t:\t-1.6434", "df:\t16.695", "p(same):\t0.11899", "t:\t1.2147", "df:\t14.834",
                             "p(same):\t0.24348"})
      EXPECT_TRUE(r.contains(QString::fromLatin1(part))) << part << "\n" << r.toStdString();
  }
  {
    ttestbench bench;
    // With one taxon in each sample both variances are 0 and t cannot be formed. The message
    // appears once for Shannon and once for Simpson, and no degrees of freedom are printed.
    const QString r = bench.report({{"a", {"5", "0", "0"}}, {"b", {"0", "7", "0"}}});
    EXPECT_EQ(r.count("t test failed due to zero variance"), 2) << r.toStdString();
    EXPECT_FALSE(r.contains("df:"));
  }
  {
    // Identical samples: t 0, p 1.
    ttestbench bench;
    const QString r = bench.report({{"a", {"4", "2", "1"}}, {"b", {"4", "2", "1"}}});
    // Whole lines are compared, since a search for the text "t:\t0" would also be met by a value
    // such as 0.3.
    const QStringList lines = r.split(QRegularExpression("\r?\n"));
    EXPECT_EQ(lines.count("t:\t0"), 2) << r.toStdString();
    EXPECT_EQ(lines.count("p(same):\t1"), 2) << r.toStdString();
  }
}

TEST(diversity, ttestrefusals) {
  struct refusal {
    std::vector<std::pair<QString, QStringList>> columns;
    const char* message;
  };
  // In the second case b has four cells but just two numbers, and the blanks do not count towards
  // the three. In the third b sums to 3, so one negative value is enough for a refusal although
  // the total is positive.
  const refusal cases[] = {
      {{{"a", {"1", "2", "3"}}}, "Two columns must be selected"},
      {{{"a", {"1", "2", "3"}}, {"b", {"1", "", "2", ""}}}, "At least three values must be given"},
      {{{"a", {"1", "2", "3"}}, {"b", {"1", "-2", "4"}}}, "A column contains all zero or negative values"},
      {{{"a", {"0", "0", "0"}}, {"b", {"1", "2", "4"}}}, "A column contains all zero or negative values"},
  };
  for (const refusal& c : cases) {
    // A new bench for each case keeps the messages of the earlier cases out of the comparison.
    ttestbench bench;
    EXPECT_EQ(bench.report(c.columns), "") << c.message;
    EXPECT_EQ(errors(bench), std::string("Error: ") + c.message);
  }
}

}  // namespace test_diversity
