/*
 * Runs the crossed and nested two-way ANOVA, the repeated measures one and the one without
 * replication, and compares their output with figures from R or worked by hand. A sheet is built
 * as tab-separated text and loaded into a bench, the command is run on it, and the checks read
 * back report lines, grid cells, graph objects and messages. Option changes act on the window
 * already open, so the steps inside a test build on each other and their order matters. Two tests
 * call the computing functions directly, without a window. The refusal test drives the workbench
 * itself, because it needs a good run and then a bad one in the same window.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QTabWidget>
#include <cmath>

#include "analyses/univariate/twowayANOVAUnit.h"
#include "analyses/univariate/twowaynorepUnit.h"
#include "analyses/univariate/twowayrepmeasUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_twowayanova {

const QString twowaycommand = "Univariate/ANOVA etc. (several samples)/Two-way ANOVA";
const QString norepcommand = "Univariate/ANOVA etc. (several samples)/Two-way ANOVA without replication";
const QString repmeascommand = "Univariate/ANOVA etc. (several samples)/Two-way repeated measures ANOVA";

// A sheet from a tab-separated fixture whose first line names its columns, given their types; the
// data rows listed in drop are left out (1 is the first).
QString filesheet(const QString& file, const QStringList& types, std::initializer_list<int> drop = {}) {
  // The text starts with a row of column types and a row of names, both led by a tab because they
  // have no row number; data rows follow, each led by its number.
  QFile f(QString(LUMO_TEST_DATA) + "/" + file);
  // A failed open is recorded but does not stop the helper, so the lines below must also cope with
  // an empty list.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  // Skipping empty parts keeps the newline at the end of the file from becoming an extra, empty
  // data row.
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  // value(0) gives an empty string when there are no lines, where operator[] would be out of
  // range.
  QString s = "\t" + types.join('\t') + "\n\t" + lines.value(0);
  // Index 0 is the name line, so i is the file's data row and row counts only the rows kept: with
  // drop {1, 2, 3}, file row 4 becomes sheet row 1.
  for (int i = 1, row = 0; i < lines.size(); ++i)
    if (std::find(drop.begin(), drop.end(), i) == drop.end())
      s += "\n" + QString::number(++row) + "\t" + lines[i];
  return s;
}

// Types for two factor columns followed by one data column, the layout the crossed and nested
// command requires.
const QStringList groupsanddata = {"Group", "Group", "-"};

// The report's lines as the Copy button gives them.
QStringList reportlines(const Treportview* report) { return report->plaintext().split("\r\n"); }

// The line of the report that starts with head, split at its tab stops.
QStringList reportline(const Treportview* report, const QString& head) {
  // The first matching line wins, so head should include the colon: "A x B:" does not match the
  // line "A x B x sub:", whereas "A x B" would match both.
  for (const QString& l : reportlines(report))
    if (l.startsWith(head)) return l.split('\t');
  // With no match the list is empty, so a comparison with the expected cells fails cleanly; index
  // into the result only after checking its size.
  return {};
}

// Message texts in the order shown, whatever their kind, gathered since the last clear(). An empty
// result therefore means that nothing at all was reported.
std::vector<QString> errors(workbench& bench) {
  std::vector<QString> v;
  for (const auto& m : bench.messages().messages)
    v.push_back(m.text);
  return v;
}

// Loads the sheet and then runs the command while being constructed, so a test begins with the
// finished result. ASSERT_ macros cannot be used in a constructor, as they return from the
// function; each test therefore asserts w itself before reading through it.
template <class Form>
struct run {
  commandbench<Form> bench;
  Form* w = nullptr;
  run(const QString& command, const QString& sheet) : bench(command) {
    bench.sheet(sheet);
    w = bench.run();
  }
};

using twowayrun = run<TtwowayANOVAForm>;

// R: anova(lm(len ~ supp * factor(dose), ToothGrowth)); the random-effects F and the components of
// variance by hand from R's mean squares (pf(F, 1, 2, lower = FALSE) and so on).
TEST(twowayanova, toothgrowthfixedandrandom) {
  twowayrun t(twowaycommand, filesheet("toothgrowth.txt", groupsanddata));
  TtwowayANOVAForm* w = t.w;
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(errors(t.bench).empty());
  EXPECT_EQ(w->windowTitle(), "Two-way ANOVA");
  ASSERT_EQ(w->TabControl1->count(), 3);
  EXPECT_EQ(w->TabControl1->tabText(1), "Graph of means");
  EXPECT_EQ(w->TabControl1->currentIndex(), 2);
  const QString& text = w->anova_HTMLText->text();
  // This compares the raw markup, which fixes the tab stop positions as well as the text. The
  // reportline checks below see each <ind> as a tab and so test only the cells.
  EXPECT_TRUE(
      text.startsWith("<b>FIXED-EFFECTS TWO-WAY ANOVA</b><br><br><b><ind x=\"100\">Sum of sqrs"
                      "<ind x=\"200\">df<ind x=\"250\">Mean square<ind x=\"350\"><i>F</i>"
                      "<ind x=\"450\"><i>p</i> (same)</b><br><b>supp:</b><ind x=\"100\">205.35"))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith("<b>Total:</b><ind x=\"100\">3452.21<ind x=\"200\">59<br>"));
  EXPECT_EQ(reportline(w->anova_HTMLText, "supp:"),
            QStringList({"supp:", "205.35", "1", "205.35", "15.57", "0.0002312"}));
  // The p of dose is tested by range, not by its digits. One minus a cumulative probability in
  // double precision is either 0 or at least about 1.1e-16, so a value between 0 and 1e-17 shows
  // that the upper tail is computed directly.
  const QStringList dose = reportline(w->anova_HTMLText, "dose:");
  ASSERT_EQ(dose.size(), 6);
  EXPECT_EQ(dose.mid(0, 5), QStringList({"dose:", "2426.43", "2", "1213.22", "92"}));
  EXPECT_LT(dose[5].toDouble(), 1e-17);
  EXPECT_GT(dose[5].toDouble(), 0);
  EXPECT_EQ(reportline(w->anova_HTMLText, "Interaction:"),
            QStringList({"Interaction:", "108.319", "2", "54.1595", "4.107", "0.02186"}));
  // The 60 rows fill 2 x 3 cells, hence 60 - 6 = 54 degrees of freedom within and 59 in total.
  EXPECT_EQ(reportline(w->anova_HTMLText, "Within:"), QStringList({"Within:", "712.106", "54", "13.1871"}));
  EXPECT_EQ(reportline(w->anova_HTMLText, "Total:"), QStringList({"Total:", "3452.21", "59"}));

  // With random effects the main effects are divided by the interaction mean square instead of the
  // within one: 205.35 / 54.1595 = 3.792 for supp. The interaction is still tested against the
  // within mean square, so its line does not change.
  t.bench.setoption("anovaCombo", "Random effects");
  EXPECT_TRUE(w->anova_HTMLText->text().startsWith("<b>RANDOM-EFFECTS TWO-WAY ANOVA</b><br><br>"));
  EXPECT_EQ(reportline(w->anova_HTMLText, "supp:"),
            QStringList({"supp:", "205.35", "1", "205.35", "3.792", "0.1909"}));
  EXPECT_EQ(reportline(w->anova_HTMLText, "dose:"),
            QStringList({"dose:", "2426.43", "2", "1213.22", "22.4", "0.04273"}));
  EXPECT_EQ(reportline(w->anova_HTMLText, "Interaction:"),
            QStringList({"Interaction:", "108.319", "2", "54.1595", "4.107", "0.02186"}));
  // With 10 values per cell, Var(supp x dose) = (54.1595 - 13.1871) / 10 = 4.09724, and Var(supp)
  // = (205.35 - 54.1595) / (3 x 10) = 5.03968, since each supp level covers three doses.
  // Var(error) is the within mean square itself.
  const QStringList components = {"Components of variance:", "Var(supp):\t5.03968", "Var(dose):\t57.9529",
                                  "Var(supp x dose):\t4.09724", "Var(error):\t13.1871"};
  const QStringList lines = reportlines(w->anova_HTMLText);
  for (const QString& l : components)
    EXPECT_TRUE(lines.contains(l)) << l.toStdString();
  EXPECT_TRUE(errors(t.bench).empty());
}

// R: with the first three rows left out, the differences of the residual sums of squares of
// lm(len ~ dose), lm(len ~ supp), lm(len ~ supp + dose) and lm(len ~ supp * dose) (Type II);
// pf(F, df, 51, lower = FALSE).
TEST(twowayanova, unbalancedtypetwo) {
  // Leaving out three rows makes the cell counts unequal, which switches to the Type II sums of
  // squares: 57 rows give 56 degrees of freedom in total and 57 - 6 = 51 within.
  twowayrun t(twowaycommand, filesheet("toothgrowth.txt", groupsanddata, {1, 2, 3}));
  TtwowayANOVAForm* w = t.w;
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->anova_HTMLText->text().startsWith(
      "<b>FIXED-EFFECTS TWO-WAY ANOVA (unbalanced, Model II)</b><br><br>"));
  EXPECT_EQ(reportline(w->anova_HTMLText, "supp:"),
            QStringList({"supp:", "179.32", "1", "179.32", "13.35", "0.0006092"}));
  EXPECT_EQ(reportline(w->anova_HTMLText, "dose:"),
            QStringList({"dose:", "2142.78", "2", "1071.39", "79.79", "1.978E-16"}));
  EXPECT_EQ(reportline(w->anova_HTMLText, "Interaction:"),
            QStringList({"Interaction:", "104.298", "2", "52.149", "3.884", "0.02692"}));
  EXPECT_EQ(reportline(w->anova_HTMLText, "Within:"), QStringList({"Within:", "684.839", "51", "13.4282"}));
  // Type II sums of squares need not add up to the total when the design is unbalanced: the four
  // lines above sum to about 3111.24, not 3033.
  EXPECT_EQ(reportline(w->anova_HTMLText, "Total:"), QStringList({"Total:", "3033", "56"}));
  t.bench.setoption("anovaCombo", "Random effects");
  EXPECT_TRUE(w->anova_HTMLText->text().startsWith(
      "<b>RANDOM-EFFECTS TWO-WAY ANOVA (unbalanced, Model II)</b><br><br>"));
  EXPECT_TRUE(w->anova_HTMLText->text().endsWith(
      "<br>Unbalanced design (unequal N), components of variance not available<br>"));
  // The choice of model affects only the F ratios and their p, so the sum of squares is the same
  // as under fixed effects.
  EXPECT_EQ(reportline(w->anova_HTMLText, "supp:").value(1), "179.32");
}

// R: TukeyHSD(aov(y ~ A * B), "B") for the levels (a balanced design, where its p agrees with the
// geometric-mean form of Q); Q by hand, 3.5 / sqrt(2.08333 / 4) for b1/b2; for the cells
// ptukey(Q, 5, 6, lower.tail = FALSE), five means for a 2 x 3 design.
TEST(twowayanova, tukeytables) {
  twowayrun t(twowaycommand, filesheet("twowaycells.txt", groupsanddata));
  TtwowayANOVAForm* w = t.w;
  ASSERT_TRUE(w);
  const Tresultgrid& g = *w->TMSFMXGrid2;
  EXPECT_EQ(w->posthocCombo->currentText(), "Factor A, p values");
  // Cells are addressed by column and then row. Row 0 and column 0 hold the level names, so the
  // two levels of A make three rows.
  ASSERT_EQ(g.rowcount(), 3);
  EXPECT_EQ(g.cell(2, 1), "0.003692");  // TukeyHSD(..., "A")
  EXPECT_EQ(g.cell(1, 0), "a1");
  EXPECT_EQ(g.background(1, 1), 0xFFFFFFFFu);

  // One pair of B levels, i before j, with its p and Q as displayed. The colour goes with p below
  // 0.05 and is expected in the Q table too, so it cannot be derived from the number shown there.
  struct pair {
    int i, j;
    const char *p, *Q;
    bool coloured;
  };
  // The level means are 7, 10.5 and 6.25, each over four values. For b1 against b3, Q = 0.75 /
  // sqrt(2.08333 / 4) = 1.039.
  const pair pairs[] = {
      {1, 2, "0.0323", "4.85", true}, {1, 3, "0.7532", "1.039", false}, {2, 3, "0.01397", "5.889", true}};
  for (const char* item : {"Factor B, p values", "Factor B, Q values"}) {
    SCOPED_TRACE(item);
    t.bench.setoption("posthocCombo", item);
    const bool showp = QString(item).contains("p values");
    ASSERT_EQ(g.rowcount(), 4);
    ASSERT_EQ(g.colcount(), 4);
    EXPECT_EQ(g.fixedcols(), 1);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(g.cell(k, 0), "b" + QString::number(k));
      EXPECT_EQ(g.cell(0, k), "b" + QString::number(k));
      EXPECT_EQ(g.cell(k, k), "");
      EXPECT_EQ(g.background(k, k), 0xFFFFFFFFu);
    }
    for (const pair& q : pairs) {
      const QString want = showp ? q.p : q.Q;
      const Talphacolor colour = q.coloured ? antiquewhite : 0xFFFFFFFF;
      // The table is symmetric: both triangles must hold the same text and the same colour.
      EXPECT_EQ(g.cell(q.j, q.i), want);
      EXPECT_EQ(g.cell(q.i, q.j), want);
      EXPECT_EQ(g.background(q.j, q.i), colour);
      EXPECT_EQ(g.background(q.i, q.j), colour);
    }
  }

  // This item changes the grid from a level-by-level matrix to one row per pair, with no fixed
  // column. A 2 x 3 design has 2 x 3 pairs within a level of A and 3 x 1 within a level of B, so
  // nine rows and a header.
  t.bench.setoption("posthocCombo", "Interactions");
  ASSERT_EQ(g.rowcount(), 10);
  ASSERT_EQ(g.colcount(), 4);
  EXPECT_EQ(g.fixedcols(), 0);
  // The cell means are over two values: a1-b1 against a1-b2 gives |5 - 8| / sqrt(2.08333 / 2) =
  // 2.939.
  EXPECT_EQ(QStringList({g.cell(0, 0), g.cell(1, 0), g.cell(2, 0), g.cell(3, 0)}),
            QStringList({"", "", "Q", "p"}));
  EXPECT_EQ(QStringList({g.cell(0, 1), g.cell(1, 1), g.cell(2, 1), g.cell(3, 1)}),
            QStringList({"a1-b1", "a1-b2", "2.939", "0.3356"}));
  EXPECT_EQ(QStringList({g.cell(0, 3), g.cell(1, 3), g.cell(2, 3), g.cell(3, 3)}),
            QStringList({"a1-b1", "a2-b1", "3.919", "0.1525"}));
  // The cells differing in one factor, the second later than the first in A-then-B order.
  const char* order[][2] = {{"a1-b1", "a1-b2"}, {"a1-b1", "a1-b3"}, {"a1-b1", "a2-b1"},
                            {"a1-b2", "a1-b3"}, {"a1-b2", "a2-b2"}, {"a1-b3", "a2-b3"},
                            {"a2-b1", "a2-b2"}, {"a2-b1", "a2-b3"}, {"a2-b2", "a2-b3"}};
  for (int row = 1; row <= 9; ++row) {
    EXPECT_EQ(g.cell(0, row), order[row - 1][0]) << row;
    EXPECT_EQ(g.cell(1, row), order[row - 1][1]) << row;
    // The expected colour comes from the row's own p, so this tests the colour rule and not the
    // figures. Here only the p cell is coloured; the Q cell stays white, unlike in the Q tables of
    // the levels.
    const bool significant = g.cell(3, row).toDouble() < 0.05;
    EXPECT_EQ(g.background(3, row), significant ? antiquewhite : 0xFFFFFFFFu) << row;
    EXPECT_EQ(g.background(2, row), 0xFFFFFFFFu);
  }
  // a2-b2 against a2-b3: 5.5 / sqrt(2.08333 / 2) = 5.389, ptukey(5.389, 5, 6, lower = FALSE) = 0.02693.
  EXPECT_EQ(g.cell(2, 9), "5.389");
  EXPECT_EQ(g.background(3, 9), antiquewhite);
}

TEST(twowayanova, cicchettimeans) {
  // The result is the number of means given to the studentized range. A 2 x 3 design has nine
  // pairs differing in one factor and five means form ten pairs, hence 5 rather than 6. Swapping
  // the factors must not matter, and 2 x 8 is expected to give 16, the plain number of cells.
  const int cases[][3] = {{2, 3, 5}, {3, 2, 5}, {2, 2, 3}, {7, 7, 25}, {4, 6, 14}, {2, 8, 16}, {1, 3, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(unconfoundedmeans(c[0], c[1]), c[2]) << c[0] << " x " << c[1];
}

// R: summary(aov(y ~ A / B)) (the line A:B); the nested random F of A is MS_A / MS_B(A) =
// 44.0833 / 11.0833, pf(3.977, 1, 4, lower = FALSE) = 0.1169.
TEST(twowayanova, nestedmodels) {
  // Within a nested design the B labels have meaning only inside their A level, so both labellings
  // must give the same tables.
  for (bool relabelled : {false, true}) {
    SCOPED_TRACE(relabelled ? "a2's B cells b4, b5, b6" : "B labels shared");
    QString sheet = filesheet("twowaycells.txt", groupsanddata);
    if (relabelled) sheet.replace("a2\tb1", "a2\tb4").replace("a2\tb2", "a2\tb5").replace("a2\tb3", "a2\tb6");
    twowayrun t(twowaycommand, sheet);
    TtwowayANOVAForm* w = t.w;
    ASSERT_TRUE(w);
    // The crossed default refuses labels that a2 does not share with a1.
    EXPECT_EQ(errors(t.bench).size(), relabelled ? 1u : 0u);
    // The refusal has been counted; clearing it lets the check at the end of the loop see only
    // messages from the option changes.
    t.bench.messages().clear();
    t.bench.setoption("anovaCombo", "Nested fixed");
    EXPECT_TRUE(w->anova_HTMLText->text().startsWith("<b>FIXED-EFFECTS NESTED ANOVA</b><br><br>"));
    EXPECT_EQ(reportline(w->anova_HTMLText, "A:"),
              QStringList({"A:", "44.0833", "1", "44.0833", "21.16", "0.003692"}));
    // B(A) takes up what the crossed model splits into B and interaction: 41.1667 + 3.16667 =
    // 44.3333, on 2 + 2 = 4 degrees of freedom.
    EXPECT_EQ(reportline(w->anova_HTMLText, "B(A):"),
              QStringList({"B(A):", "44.3333", "4", "11.0833", "5.32", "0.03554"}));
    EXPECT_FALSE(w->anova_HTMLText->plaintext().contains("Interaction"));
    EXPECT_EQ(reportline(w->anova_HTMLText, "Within:"), QStringList({"Within:", "12.5", "6", "2.08333"}));
    // The Tukey table and its selector belong to the crossed models; they are hidden for nested
    // ones and return once a crossed model has been computed.
    EXPECT_TRUE(w->TMSFMXGrid2->isHidden());
    EXPECT_TRUE(w->posthocCombo->isHidden());
    t.bench.setoption("anovaCombo", "Nested random");
    EXPECT_EQ(reportline(w->anova_HTMLText, "A:"),
              QStringList({"A:", "44.0833", "1", "44.0833", "3.977", "0.1169"}));
    const QString nestedreport = w->anova_HTMLText->text();
    t.bench.setoption("anovaCombo", "Fixed effects");
    if (relabelled) {
      EXPECT_EQ(w->anova_HTMLText->text(), nestedreport);  // the refusal changes nothing
    }
    if (!relabelled) {
      EXPECT_FALSE(w->TMSFMXGrid2->isHidden());
      EXPECT_FALSE(w->posthocCombo->isHidden());
    } else {
      // Exactly one message is expected, so the two nested models in between must have reported
      // nothing.
      EXPECT_EQ(
          errors(t.bench),
          std::vector<QString>({"One or more groups are empty (not all group combinations are given)"}));
    }
  }
}

namespace {

// The pointers are borrowed from the context's own list and must not be kept across a redraw.
std::vector<const grobject*> objectsof(const grcontext& grc, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : grc.grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

// Position and symbol of one plotted mean. The defaulted comparison is exact, which suits means
// that are whole or half numbers; means in thirds need a tolerance.
struct point {
  double x, y;
  otype kind;
  bool operator==(const point&) const = default;
};

// Only objects with tag 2 are taken, in the order of the list. That order is by series and then
// along the category axis, and the expected lists rely on it.
std::vector<point> symbolsof(const grcontext& grc) {
  std::vector<point> v;
  for (const auto& o : grc.grobjects)
    if (o->tag == 2) v.push_back({o->x1, o->y1, o->otyp});
  return v;
}

}  // namespace

// The series are the B levels under their own labels after the nested renumbering (the means by
// hand: a1 b1 (4 + 6) / 2 = 5, a2 b1 9, and so on), also when a2 has labels of its own.
TEST(twowayanova, graphofmeansafternested) {
  QString sheet = filesheet("twowaycells.txt", groupsanddata);
  sheet.replace("a2\tb1", "a2\tb4").replace("a2\tb2", "a2\tb5").replace("a2\tb3", "a2\tb6");
  twowayrun t(twowaycommand, sheet);
  TtwowayANOVAForm* w = t.w;
  ASSERT_TRUE(w);
  // The crossed default fails on this design and shows nothing.
  EXPECT_FALSE(w->isVisible());
  t.bench.messages().clear();
  t.bench.setoption("anovaCombo", "Nested fixed");
  // The command is run again with the nested model already chosen, because a change of model alone
  // updates the report and not the graph.
  ASSERT_TRUE(t.bench.select("all"));
  ASSERT_EQ(t.bench.command(twowaycommand).status, workbench::outcome::ran);
  ASSERT_TRUE(w->isVisible());
  EXPECT_TRUE(errors(t.bench).empty());
  const grcontext& grc = *w->means.PaintBox1->graph();
  ASSERT_TRUE(grc.legendstringlist);
  // Renumbering within each A level puts b4 of a2 in the same series as b1 of a1, so the three
  // series carry the labels of a1 and no b4 to b6 appear.
  EXPECT_EQ(*grc.legendstringlist, QStringList({"b1", "b2", "b3"}));
  EXPECT_EQ(grc.legendcolors[1], grc.legendcolors[1]);
  EXPECT_NE(grc.legendcolors[1], grc.legendcolors[2]);
  ASSERT_TRUE(grc.xlabelstringlist);
  EXPECT_EQ(*grc.xlabelstringlist, QStringList({"a1", "a2"}));
  EXPECT_EQ(grc.M, 2);
  EXPECT_TRUE(grc.xlabels && grc.legend && grc.axes);
  EXPECT_TRUE(grc.plotcallback);
  // Dot, Cross and Square are the first, second and third series. a1 has the mean 5 for both b1
  // and b3, so a Dot and a Square share one position.
  const std::vector<point> want = {{1, 5, otype::Dot},    {2, 9, otype::Dot},    {1, 8, otype::Cross},
                                   {2, 13, otype::Cross}, {1, 5, otype::Square}, {2, 7.5, otype::Square}};
  EXPECT_EQ(symbolsof(grc), want);
  EXPECT_EQ(objectsof(grc, otype::Polyline).size() + objectsof(grc, otype::Line).size() > 0, true);
  // Levels sit at 1, 2 and so on, and the scale runs from 0 to the number of levels plus one,
  // leaving a margin of one unit at both ends.
  EXPECT_EQ(grc.xscalestart, 0);
  EXPECT_EQ(grc.xscaleend, 3);
  EXPECT_EQ(grc.ylabeltext, "y");

  // The same context is redrawn, so the reference stays usable, but the symbols have to be read
  // again.
  t.bench.setoption("flipCheck", "true");
  EXPECT_TRUE(grc.flipaxes);
  EXPECT_EQ(grc.yscalestart, 0);
  EXPECT_EQ(grc.yscaleend, 3);
  // Titles follow a flip: the horizontal axis shows ylabeltext, the category axis no title.
  EXPECT_EQ(grc.ylabeltext, "y");
  EXPECT_EQ(grc.xlabeltext, "");
  const std::vector<point> flipped = {{5, 1, otype::Dot},    {9, 2, otype::Dot},    {8, 1, otype::Cross},
                                      {13, 2, otype::Cross}, {5, 1, otype::Square}, {7.5, 2, otype::Square}};
  EXPECT_EQ(symbolsof(grc), flipped);

  // The flip is undone first, so that the categories are back on the horizontal axis for the lists
  // below.
  t.bench.setoption("flipCheck", "false");
  // B now supplies the categories and A the series: two symbols over three positions, and a scale
  // that ends at 4.
  t.bench.setoption("BRadio", "true");
  EXPECT_EQ(*grc.legendstringlist, QStringList({"a1", "a2"}));
  EXPECT_EQ(*grc.xlabelstringlist, QStringList({"b1", "b2", "b3"}));
  EXPECT_EQ(grc.xscaleend, 4);
  const std::vector<point> byB = {{1, 5, otype::Dot},   {2, 8, otype::Dot},    {3, 5, otype::Dot},
                                  {1, 9, otype::Cross}, {2, 13, otype::Cross}, {3, 7.5, otype::Cross}};
  EXPECT_EQ(symbolsof(grc), byB);

  // A change of model recomputes the report but leaves the graph as drawn.
  const std::size_t objects = grc.grobjects.size();
  const grobject* first = grc.grobjects.front().get();
  t.bench.setoption("anovaCombo", "Nested random");
  EXPECT_TRUE(w->anova_HTMLText->text().startsWith("<b>RANDOM-EFFECTS NESTED ANOVA"));
  EXPECT_EQ(grc.grobjects.size(), objects);
  EXPECT_EQ(grc.grobjects.front().get(), first);
}

// R: summary(aov(y ~ A * B + Error(subj / (A * B)))).
TEST(twowayanova, repeatedmeasures) {
  run<TtwowayrepmeasForm> t(repmeascommand, filesheet("twowayrepmeas.txt", {"Group", "Group", "Group", "-"}));
  TtwowayrepmeasForm* w = t.w;
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(errors(t.bench).empty());
  EXPECT_EQ(w->windowTitle(), "Two-way repeated measures ANOVA");
  EXPECT_EQ(w->TabControl1->currentIndex(), 0);
  const QString& text = w->anova_HTMLText->text();
  EXPECT_TRUE(text.startsWith("<b><ind x=\"100\">Sum of sqrs")) << text.toStdString();
  // Unlike the reports of the other two commands, this one ends without a line break after the
  // total.
  EXPECT_TRUE(text.endsWith("<b>Total:</b><ind x=\"100\">134.25<ind x=\"200\">11")) << text.toStdString();
  const Treportview* r = w->anova_HTMLText;
  // Each effect is tested against its own interaction with the subjects, as in 80.0833 / 0.583333
  // = 137.3 for A and 24.0833 / 1.08333 = 22.23 for B. With two levels and three subjects, those
  // error terms have 1 x 2 = 2 degrees of freedom.
  EXPECT_EQ(reportline(r, "Factor A:"),
            QStringList({"Factor A:", "80.0833", "1", "80.0833", "137.3", "0.007205"}));
  EXPECT_EQ(reportline(r, "Factor B:"),
            QStringList({"Factor B:", "24.0833", "1", "24.0833", "22.23", "0.04216"}));
  EXPECT_EQ(reportline(r, "A x B:"), QStringList({"A x B:", "4.08333", "1", "4.08333", "7", "0.1181"}));
  EXPECT_EQ(reportline(r, "A x subj:"), QStringList({"A x subj:", "1.16667", "2", "0.583333"}));
  EXPECT_EQ(reportline(r, "B x subj:"), QStringList({"B x subj:", "2.16667", "2", "1.08333"}));
  EXPECT_EQ(reportline(r, "A x B x sub:"), QStringList({"A x B x sub:", "1.16667", "2", "0.583333"}));
  // The cell means over the subjects, (3 + 4 + 6) / 3 and so on, through the shared graph.
  const grcontext& grc = *w->means.PaintBox1->graph();
  const std::vector<point> want = {{1, 13.0 / 3, otype::Dot},
                                   {2, 25.0 / 3, otype::Dot},
                                   {1, 6, otype::Cross},
                                   {2, 37.0 / 3, otype::Cross}};
  const std::vector<point> got = symbolsof(grc);
  ASSERT_EQ(got.size(), want.size());
  // Means in thirds depend on how the sum is rounded, so y gets a tolerance while position and
  // symbol must match exactly.
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].x, want[k].x);
    EXPECT_NEAR(got[k].y, want[k].y, 1e-12);
    EXPECT_EQ(got[k].kind, want[k].kind);
  }
  EXPECT_EQ(*grc.legendstringlist, QStringList({"b1", "b2"}));
}

// R: anova(lm(y ~ row + col)) on the block 1 2 3 / 2 4 5 / 3 3 7.
TEST(twowayanova, withoutreplication) {
  run<TtwowaynorepForm> t(
      norepcommand, columnsheet({{"c1", {"1", "2", "3"}}, {"c2", {"2", "4", "3"}}, {"c3", {"3", "5", "7"}}}));
  TtwowaynorepForm* w = t.w;
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Two-way ANOVA without replication");
  const Treportview* r = w->anova_HTMLText;
  EXPECT_TRUE(r->text().startsWith("<b>Test for equal means</b><br><br>"));
  // One value per cell leaves no within term, so the error is what rows and columns do not
  // explain, on 2 x 2 = 4 degrees of freedom: F = 4.33333 / 0.833333 = 5.2.
  EXPECT_EQ(reportline(r, "Rows:"), QStringList({"Rows:", "8.66667", "2", "4.33333", "5.2", "0.07716"}));
  EXPECT_EQ(reportline(r, "Columns:"), QStringList({"Columns:", "14", "2", "7", "8.4", "0.03698"}));
  EXPECT_EQ(reportline(r, "Error:"), QStringList({"Error:", "3.33333", "4", "0.833333"}));
  EXPECT_TRUE(r->text().endsWith("<b>Total:</b><ind x=\"100\">26<ind x=\"200\">8<br><br>"));
}

// The two tests above on their data plus 1e15 (all exactly representable): the same tables,
// the sums of squares being of differences (R's figures above).
TEST(twowayanova, valuesnear1e15) {
  // Format 'f' with no decimals writes all 16 digits; the default format has six significant
  // digits and would turn the values into the same 1e+15. Whole numbers of this size are below
  // 2^53 and so exact in a double, but their squares, near 1e30, are not precise enough to
  // subtract.
  auto big = [](const QStringList& v) {
    QStringList out;
    for (const QString& x : v)
      out << QString::number(1e15 + x.toDouble(), 'f', 0);
    return out;
  };
  {
    run<TtwowaynorepForm> t(norepcommand, columnsheet({{"c1", big({"1", "2", "3"})},
                                                       {"c2", big({"2", "4", "3"})},
                                                       {"c3", big({"3", "5", "7"})}}));
    ASSERT_TRUE(t.w);
    EXPECT_TRUE(errors(t.bench).empty());
    const Treportview* r = t.w->anova_HTMLText;
    EXPECT_EQ(reportline(r, "Rows:"), QStringList({"Rows:", "8.66667", "2", "4.33333", "5.2", "0.07716"}));
    EXPECT_EQ(reportline(r, "Error:"), QStringList({"Error:", "3.33333", "4", "0.833333"}));
  }
  {
    QStringList lines = filesheet("twowayrepmeas.txt", {"Group", "Group", "Group", "-"}).split('\n');
    for (qsizetype i = 2; i < lines.size(); ++i) {
      QStringList cells = lines[i].split('\t');
      cells.last() = big({cells.last()}).first();
      lines[i] = cells.join('\t');
    }
    run<TtwowayrepmeasForm> t(repmeascommand, lines.join('\n'));
    ASSERT_TRUE(t.w);
    EXPECT_TRUE(errors(t.bench).empty());
    const Treportview* r = t.w->anova_HTMLText;
    EXPECT_EQ(reportline(r, "Factor A:"),
              QStringList({"Factor A:", "80.0833", "1", "80.0833", "137.3", "0.007205"}));
    EXPECT_EQ(reportline(r, "A x B x sub:"), QStringList({"A x B x sub:", "1.16667", "2", "0.583333"}));
  }
}

namespace {

// A run that a bad selection refuses, after a good one showed the window.
struct refusal {
  const char* what;
  QString command;
  // Both are complete sheets with type row, name row and row numbers; the good one must succeed
  // under the same command.
  QString good, bad;
  QString message;
};

}  // namespace

TEST(twowayanova, badinputhidesthewindow) {
  const QString cells = filesheet("twowaycells.txt", groupsanddata);
  const QString repmeas = filesheet("twowayrepmeas.txt", {"Group", "Group", "Group", "-"});
  const QString block =
      columnsheet({{"c1", {"1", "2", "3"}}, {"c2", {"2", "4", "3"}}, {"c3", {"3", "5", "7"}}});
  // Six rows run through a1 and a2 with b1 to b3 once each, so no combination is empty but none
  // has a second value.
  QString onepercell = "\tGroup\tGroup\t-\n\tA\tB\ty";
  for (int i = 0; i < 6; ++i)
    onepercell += QString("\n%1\ta%2\tb%3\t%4").arg(i + 1).arg(i / 3 + 1).arg(i % 3 + 1).arg(i * i + 1);
  // The two a2 b3 rows are moved to a2 b2, which keeps twelve rows and leaves one combination
  // empty.
  QString nocell = cells;
  nocell.replace("a2\tb3\t6", "a2\tb2\t6").replace("a2\tb3\t9", "a2\tb2\t9");
  QString unknownB = cells;
  unknownB.replace("a1\tb3\t5\n", "a1\t?\t5\n");
  // s2 gets a1 b1 twice and loses a2 b2. The row count is still right, so this is caught only by
  // checking each subject's combinations, unlike the case with 11 rows.
  QString repdouble = repmeas;
  repdouble.replace("a2\tb2\ts2\t12", "a1\tb1\ts2\t12");
  QString repempty = repmeas;
  repempty.replace("\ts2\t9", "\ts2\t");
  QString singlelevel = cells;
  singlelevel.replace("a2\t", "a1\t");
  QString repsinglelevel = repmeas;
  repsinglelevel.replace("\tb2\t", "\tb1\t");
  // y = 10 A + 3 B + subject exactly: every interaction with the subjects is 0.
  QString additive = "\tGroup\tGroup\tGroup\t-\n\tA\tB\tsubj\ty";
  // The row number is the count of newlines so far: the two heading rows contain one, so the first
  // data row is 1. As an example of y, a2 b1 s3 gives 20 + 3 + 3 = 26.
  for (int s = 1; s <= 3; ++s)
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j)
        additive += QString("\n%1\ta%2\tb%3\ts%4\t%5")
                        .arg(additive.count('\n'))
                        .arg(i)
                        .arg(j)
                        .arg(s)
                        .arg(10 * i + 3 * j + s);
  // The messages are compared as whole texts, so any rewording in the program has to be made here
  // too.
  const refusal cases[] = {
      {"three rows", twowaycommand, cells,
       filesheet("twowaycells.txt", groupsanddata, {4, 5, 6, 7, 8, 9, 10, 11, 12}),
       "Must have at least 4 rows and exactly 3 columns (two group columns, one data)"},
      {"one value per cell", twowaycommand, cells, onepercell,
       "Need more than one value for each level combination (use 2-way ANOVA without replication)"},
      {"a2 b3 missing", twowaycommand, cells, nocell,
       "One or more groups are empty (not all group combinations are given)"},
      {"? in B", twowaycommand, cells, unknownB, "Group column can not contain unknown values"},
      // One level of A: its mean square would be 0 / 0. This was the bare floating-point message;
      // the factor is named instead.
      {"a single A level", twowaycommand, cells, singlelevel,
       "Column \"A\" has one level: each factor needs at least two"},
      // A single subject leaves the error terms no degrees of freedom. This was the bare
      // floating-point message; the subject column is named instead.
      {"one subject", repmeascommand, repmeas,
       filesheet("twowayrepmeas.txt", {"Group", "Group", "Group", "-"}, {5, 6, 7, 8, 9, 10, 11, 12}),
       "Column \"subj\" has one subject: at least two subjects are needed"},
      {"a single B level", repmeascommand, repmeas, repsinglelevel,
       "Column \"B\" has one level: each factor needs at least two"},
      {"no interaction with the subjects", repmeascommand, repmeas, additive,
       "Zero variance in the error term \"A x subj\" - ANOVA failed"},
      {"11 rows", repmeascommand, repmeas,
       filesheet("twowayrepmeas.txt", {"Group", "Group", "Group", "-"}, {12}),
       "Each subject must have exactly one entry for each combination of levels"},
      {"a cell twice", repmeascommand, repmeas, repdouble,
       "Each subject must have exactly one entry for each combination of levels"},
      {"empty y", repmeascommand, repmeas, repempty, "Missing values not supported"},
      {"no interaction", norepcommand, block,
       columnsheet({{"c1", {"1", "2"}}, {"c2", {"2", "3"}}, {"c3", {"3", "4"}}}),
       "Zero error sum-of-squares, can not continue"},
      {"empty cell", norepcommand, block,
       columnsheet({{"c1", {"1", "2", "3"}}, {"c2", {"2", "", "3"}}, {"c3", {"3", "5", "7"}}}),
       "Missing values not supported"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    // A new workbench per case keeps windows and messages from carrying over.
    workbench bench;
    bench.fill(c.good, namecol, typerow);
    ASSERT_TRUE(bench.select("all"));
    ASSERT_EQ(bench.command(c.command).status, workbench::outcome::ran);
    QWidget* w = bench.commandwindow();
    ASSERT_TRUE(w);
    // The window must be seen open first, or finding it hidden after the bad run would prove
    // nothing.
    ASSERT_TRUE(w->isVisible());
    ASSERT_TRUE(errors(bench).empty());
    // The bad block beside the good one, from data column H, without its row-name column.
    QStringList lines = c.bad.split('\n');
    for (QString& l : lines)
      l = l.section('\t', 1);
    // Columns are counted from the tabs of the type row, and two lines are taken off for types and
    // names. Three columns with twelve rows select H1:J12; the single-letter address limits a
    // block to columns H to Z.
    const int cols = static_cast<int>(lines[0].count('\t')) + 1, rows = static_cast<int>(lines.size()) - 2;
    bench.fill(lines.join('\n'), firstdatacol + 7, typerow);
    ASSERT_TRUE(bench.select(QString("H1:%1%2").arg(QChar('H' + cols - 1)).arg(rows)));
    // The status tells only that the command was started. The refusal shows in the message and in
    // the hidden window.
    ASSERT_EQ(bench.command(c.command).status, workbench::outcome::ran);
    EXPECT_EQ(errors(bench), std::vector<QString>({c.message}));
    EXPECT_EQ(bench.commandwindow(), w);
    EXPECT_FALSE(w->isVisible());
    // The controls of a hidden window do nothing that reads a released copy.
    bench.messages().clear();
    // Not every form has these controls, so those absent are passed over.
    for (const char* name : {"flipCheck", "BRadio"})
      if (bench.control(name)) bench.set(name, "true");
    if (auto* form = qobject_cast<TtwowayANOVAForm*>(w)) {
      bench.set("anovaCombo", "Random effects");
      bench.set("posthocCombo", "Interactions");
      // Refusals for the shape of the selection or for an unknown group leave no data copy in the
      // form, while the later ones keep it. Option changes must cope with both states.
      EXPECT_EQ(form->arr == nullptr, c.message.startsWith("Must") || c.message.startsWith("Group"));
    }
    // Changing options must not bring the window back either.
    EXPECT_FALSE(w->isVisible());
  }
}

// Twenty levels of each factor, unequal cells: the effect coding over many columns. R, with
// options(contrasts = c("contr.sum", "contr.poly")), t = 0:9999 without the multiples of 97,
// A = t %% 20 + 1, B = (t %/% 20) %% 20 + 1, y = ((t * 7919) %% 1000) / 100 + A / 10 + B / 20:
// differences of the residual sums of squares of lm(y ~ B), lm(y ~ A), lm(y ~ A + B), lm(y ~ A * B).
TEST(twowayanova, manylevelsagainstr) {
  // The data structure is filled by hand. Its arrays are used from index 1, so they are made one
  // longer than the number of rows, and the rows must be counted before they can be sized.
  Tmyarray a;
  int n = 0;
  for (int t = 0; t < 10000; ++t)
    if (t % 97 != 0) ++n;
  a.numrows = n;
  a.numcolumns = 1;
  a.numgroups = 2;
  a.arr = TarrayDD(n + 1, 2, 0.0);
  a.group1nums = TarrayI(n + 1);
  a.group2nums = TarrayI(n + 1);
  for (int t = 0, i = 0; t < 10000; ++t) {
    if (t % 97 == 0) continue;
    ++i;
    // A changes with each t and B after every 20, so a cell recurs after 400 values and would hold
    // 25. The 104 multiples of 97 fall in different cells, leaving 104 cells with 24 values and
    // 296 with 25.
    const int A = t % 20 + 1, B = (t / 20) % 20 + 1;
    a.group1nums[i] = A;
    a.group2nums[i] = B;
    a.arr[i][1] = ((t * 7919) % 1000) / 100.0 + A / 10.0 + B / 20.0;
  }
  const Ttwowayanova r = twoanova(a, 0);
  ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
  EXPECT_FALSE(r.balanced);
  EXPECT_NEAR(r.ssA, 2849.90002, 1e-4);
  EXPECT_NEAR(r.ssB, 891.28906, 1e-4);
  EXPECT_NEAR(r.ssAB, 3188.22182, 1e-4);
  EXPECT_NEAR(r.ssW, 79141.66667, 1e-4);
  // There are 20 x 20 = 400 cells and n is 10000 - 104 = 9896, hence 9496 degrees of freedom.
  EXPECT_EQ(r.dfW, n - 400);
}

}  // namespace test_twowayanova
