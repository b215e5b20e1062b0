/*
 * Runs the survival command on small worksheets and compares its window with values worked out by
 * hand or in R. A sheet holds pairs of columns, times and then codes, one pair for each group. A
 * bench loads the sheet and runs the command, and the returned form is read in three places: the
 * table grid, the HTML report and the graph objects. The helpers cut these down to comparable
 * pieces: one table column, one report paragraph, one curve's points. Numbers are mostly compared
 * as displayed text, so a change of rounding or markup fails here just as a wrong result does.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>

#include "analyses/univariate/survivalUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "graph/grpalette.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_survival {

const QString survivalcommand = "Univariate/Survival analysis";

using survivalbench = commandbench<TsurvivalForm>;

// Column c of the Kaplan-Meier table below its title.
QStringList tablecolumn(const Tresultgrid& g, int c) {
  QStringList v;
  // Groups with fewer event times leave blank cells at the foot of their columns, so the first
  // blank ends the list. In the aml test the grid has 11 rows, but the first group fills only 8
  // below the title.
  for (int r = 1; r < g.rowcount() && !g.cell(c, r).isEmpty(); ++r)
    v << g.cell(c, r);
  return v;
}

QString averages(const char* name, const char* time, const char* hazard) {
  // The three-argument arg fills all the places in one pass, so a percent sign in a group name
  // could not be taken for a later place. Hazard is events over total time: 4 events in 3+5+7+9+11
  // = 35 give 0.11429.
  return QString(
             "<b>%1</b><br><b>Average time:</b><ind x=\"100\">%2<ind x=\"200\"><b>Average hazard:</b>"
             "<ind x=\"320\">%3<br><br>")
      .arg(name, time, hazard);
}

QString testline(const char* name, const char* chi2, const char* p) {
  return QString(
             "<b>%1 test</b><br><b>chi<sup>2</sup>:</b><ind x=\"100\">%2<ind x=\"200\"><b><i>p</i> "
             "(same):</b><ind x=\"320\">%3<br><br>")
      .arg(name, chi2, p);
}

// The step curve of group g (1-based) as its points.
std::vector<std::pair<double, double>> curve(const grcontext& grc, int g) {
  int k = 0;
  // The polyline test comes first in the condition, so k counts polylines only. This relies on the
  // curves being stored in group order with no other polyline ahead of them. With fewer than g
  // polylines the result is empty.
  for (const auto& o : grc.grobjects)
    if (o->otyp == otype::Polyline && ++k == g) {
      std::vector<std::pair<double, double>> v;
      for (std::size_t i = 0; i < o->pointlistx.size(); ++i)
        v.emplace_back(o->pointlistx[i], o->pointlisty[i]);
      return v;
    }
  return {};
}

// Log rank: R survival::survdiff(Surv(t, e) ~ g); Wilcoxon and Tarone-Ware: the same sums over the
// pooled event times in R with weights n and sqrt(n); the tables: survfit.
TEST(survival, twosmallgroups) {
  survivalbench bench(survivalcommand);
  bench.sheet(columnsheet({{"A", {"3", "5", "7", "9", "11"}},
                           {"codeA", {"1", "1", "0", "1", "1"}},
                           {"B", {"2", "4", "4", "6", "8"}},
                           {"codeB", {"1", "1", "0", "1", "1"}}}));
  TsurvivalForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  // The order of the tabs matters beyond their titles: the copy checks in the aml test select
  // pages by these indexes.
  ASSERT_EQ(w->TabControl1->count(), 3);
  EXPECT_EQ(w->TabControl1->tabText(0), "Kaplan-Meier plot");
  EXPECT_EQ(w->TabControl1->tabText(1), "Kaplan-Meier table");
  EXPECT_EQ(w->TabControl1->tabText(2), "Tests");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.colcount(), 4);
  EXPECT_EQ(g.cell(0, 0), "t");
  EXPECT_EQ(g.cell(3, 0), "S");
  // Only event times get a row, after a starting row at 0, so the censored 7 is absent. It still
  // lowers the number at risk: at 9 two subjects remain, and S falls from 0.6 to 0.6 * 1/2 = 0.3.
  EXPECT_EQ(tablecolumn(g, 0), (QStringList{"0", "3", "5", "9", "11"}));
  EXPECT_EQ(tablecolumn(g, 2), (QStringList{"0", "2", "4", "6", "8"}));
  for (int c : {1, 3})
    EXPECT_EQ(tablecolumn(g, c), (QStringList{"1", "0.8", "0.6", "0.3", "0"})) << c;
  EXPECT_EQ(w->survival_HTMLText->text(), averages("A", "7", "0.11429") + averages("B", "4.8", "0.16667") +
                                              testline("Log rank", "1.5487", "0.21332") +
                                              testline("Wilcoxon", "0.83117", "0.36193") +
                                              testline("Tarone-Ware", "1.1256", "0.28872"));
}

// R's aml (survival package), Maintained and Nonmaintained as two pairs. Tables: survfit; log rank:
// survdiff; Wilcoxon and Tarone-Ware as above; averages: tapply of time and of status / time.
TEST(survival, aml) {
  survivalbench bench(survivalcommand);
  bench.sheet(
      columnsheet({{"Maintained", {"9", "13", "13", "18", "23", "28", "31", "34", "45", "48", "161"}},
                   {"status", {"1", "1", "0", "1", "1", "0", "1", "1", "0", "1", "0"}},
                   {"Nonmaintained", {"5", "5", "8", "8", "12", "16", "23", "27", "30", "33", "43", "45"}},
                   {"status2", {"1", "1", "1", "1", "1", "0", "1", "1", "1", "1", "1", "1"}}}));
  TsurvivalForm* w = bench.run();
  ASSERT_TRUE(w);
  const Tresultgrid& g = *w->TMSFMXGrid1;
  // One title row plus the ten rows of Nonmaintained, the longer of the two tables.
  EXPECT_EQ(g.rowcount(), 11);
  EXPECT_EQ(tablecolumn(g, 0), (QStringList{"0", "9", "13", "18", "23", "31", "34", "48"}));
  EXPECT_EQ(tablecolumn(g, 1),
            (QStringList{"1", "0.9091", "0.8182", "0.7159", "0.6136", "0.4909", "0.3682", "0.1841"}));
  EXPECT_EQ(tablecolumn(g, 2), (QStringList{"0", "5", "8", "12", "23", "27", "30", "33", "43", "45"}));
  EXPECT_EQ(tablecolumn(g, 3).mid(7), (QStringList{"0.1944", "0.09722", "0"}));
  const QString report =
      averages("Maintained", "38.455", "0.016548") + averages("Nonmaintained", "21.25", "0.043137") +
      testline("Log rank", "3.3964", "0.065339") + testline("Wilcoxon", "2.7233", "0.098893") +
      testline("Tarone-Ware", "2.9816", "0.084216");
  EXPECT_EQ(w->survival_HTMLText->text(), report);

  // The curves in the first two "Pastels" colours, listed in the legend; Maintained levels off
  // from its last event to its last censored time.
  const grcontext& grc = *w->grc;
  // Kept for the whole test, since the colours of the censoring marks are compared with it further
  // down. Entry 2 of legendcolors must equal pastels[1], so the two arrays are offset by one.
  TarrayCol pastels;
  makepalette(pastels, 2, palettepastels);
  ASSERT_TRUE(grc.legendstringlist);
  EXPECT_EQ(*grc.legendstringlist, (QStringList{"Maintained", "Nonmaintained"}));
  EXPECT_EQ(grc.legendcolors[2], pastels[1]);
  const auto m = curve(grc, 1);
  // One starting point, two for each of the 7 event times (the end of the old level and the start
  // of the new), and one for the level piece out to 161: 1 + 14 + 1 = 16. The second curve has 9
  // event times and no level piece: 1 + 18 = 19.
  ASSERT_EQ(m.size(), 16u);
  EXPECT_EQ(m[0], std::make_pair(0.0, 1.0));
  EXPECT_EQ(m[1], std::make_pair(9.0, 1.0));
  EXPECT_EQ(m[14].first, 48);
  EXPECT_EQ(m[15].first, 161);
  EXPECT_NEAR(m[15].second, 0.184091, 1e-6);
  EXPECT_EQ(m[14].second, m[15].second);
  EXPECT_EQ(curve(grc, 2).size(), 19u);  // ends at its last event: no level piece

  // Turning the option on must add the marks to the graph, which is then read again through w->grc
  // and not through the reference taken earlier.
  bench.setoption("censorCheck", "true");
  std::vector<std::array<double, 3>> marks;  // x, centre, colour index
  for (const auto& o : w->grc->grobjects)
    if (o->otyp == otype::Line) {
      EXPECT_EQ(o->x1, o->x2);
      EXPECT_NEAR(o->y2 - o->y1, 0.04, 1e-12);
      marks.push_back({o->x1, (o->y1 + o->y2) / 2, o->Color == pastels[0] ? 1.0 : 2.0});
    }
  // Marks are compared by position: the first group's in order of time, then the second's. The 16
  // lies after the drops at 5, 8 and 12, where 7 of 12 subjects remain: 0.583333. The size check
  // also means that no other Line object may be in the graph.
  const std::vector<std::array<double, 3>> want = {
      {13, 0.818182, 1}, {28, 0.613636, 1}, {45, 0.368182, 1}, {161, 0.184091, 1}, {16, 0.583333, 2}};
  ASSERT_EQ(marks.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(marks[i][0], want[i][0]) << i;
    EXPECT_NEAR(marks[i][1], want[i][1], 1e-6) << i;
    EXPECT_EQ(marks[i][2], want[i][2]) << i;
  }

  QClipboard* clipboard = QGuiApplication::clipboard();
  // What the button copies depends on the current tab, so the tab has to be set before each click:
  // the report's markup as plain text, the table as text, or the plot as an image.
  w->TabControl1->setCurrentIndex(2);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), report);
  w->TabControl1->setCurrentIndex(1);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), gridtotext(g));
  w->TabControl1->setCurrentIndex(0);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->image().size(), w->grc->bitmap.size());
}

// Tables by hand from the product-limit rule: n_j = n_(j-1) - d_(j-1) - c_(j-1), S_j = S_(j-1) (n_j -
// d_j)/n_j.
TEST(survival, tableedges) {
  // t and S are the expected table columns, including the starting row 0, 1. An event at time 0
  // therefore gives two rows with t = 0, first with S = 1 and then with 2/3. In the "code 2" case
  // two subjects are still at risk at time 3, so S halves to 0.3333.
  struct Tcase {
    const char* what;
    QStringList times, codes, t, S;
  } cases[] = {
      {"three events",
       {"1", "2", "3"},
       {"1", "1", "1"},
       {"0", "1", "2", "3"},
       {"1", "0.6667", "0.3333", "0"}},
      // Code 2 is neither event nor censored: the subject stays at risk to the end.
      {"code 2", {"1", "2", "3"}, {"1", "2", "1"}, {"0", "1", "3"}, {"1", "0.6667", "0.3333"}},
      // Censored at an event time: still at risk at that event.
      {"censored at an event", {"2", "2", "3"}, {"1", "0", "1"}, {"0", "2", "3"}, {"1", "0.6667", "0"}},
      {"event at time 0",
       {"2", "0", "3"},
       {"1", "1", "1"},
       {"0", "0", "2", "3"},
       {"1", "0.6667", "0.3333", "0"}},
      {"no events", {"6", "4"}, {"0", "0"}, {"0", "0"}, {"1", "1"}},
  };
  for (const Tcase& c : cases) {
    survivalbench bench(survivalcommand);
    bench.sheet(columnsheet({{"T", c.times}, {"C", c.codes}}));
    TsurvivalForm* w = bench.run();
    ASSERT_TRUE(w) << c.what;
    EXPECT_TRUE(bench.messages().messages.empty()) << c.what;
    EXPECT_EQ(tablecolumn(*w->TMSFMXGrid1, 0), c.t) << c.what;
    EXPECT_EQ(tablecolumn(*w->TMSFMXGrid1, 1), c.S) << c.what;
    if (QString(c.what) == "three events") {
      EXPECT_EQ(w->survival_HTMLText->text(), averages("T", "2", "0.5"));  // one group: no tests
    }
    if (QString(c.what) == "no events") {
      // Without events the table repeats its starting row, which adds two more points at (0, 1)
      // before the level piece runs to the largest censored time, 6.
      EXPECT_EQ(curve(*w->grc, 1), (std::vector<std::pair<double, double>>{{0, 1}, {0, 1}, {0, 1}, {6, 1}}));
    }
  }
}

// Groups beyond the second are drawn and tabulated but not tested; tests whose variance sums vanish
// say so.
TEST(survival, threegroupsandfailedtests) {
  // In A and B all four subjects have their event at 5. With n = d = 4 the factor n - d in the
  // variance is 0, so no statistic can be formed. The third group's varied times cannot rescue the
  // tests, because they compare the first two groups only.
  survivalbench bench(survivalcommand);
  bench.sheet(columnsheet({{"A", {"5", "5"}},
                           {"a", {"1", "1"}},
                           {"B", {"5", "5"}},
                           {"b", {"1", "1"}},
                           {"C", {"1", "2", "3"}},
                           {"c", {"1", "1", "1"}}}));
  TsurvivalForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->TMSFMXGrid1->colcount(), 6);
  // Each group takes two columns, t and S, so column 5 is S of the third group.
  EXPECT_EQ(tablecolumn(*w->TMSFMXGrid1, 5), (QStringList{"1", "0.6667", "0.3333", "0"}));
  EXPECT_FALSE(curve(*w->grc, 3).empty());
  // The whole report is compared, which also shows that the third group gets no averages.
  EXPECT_EQ(w->survival_HTMLText->text(), averages("A", "5", "0.2") + averages("B", "5", "0.2") +
                                              "<b>Log rank test failed</b><br><b>Wilcoxon test failed</b><br>"
                                              "<b>Tarone-Ware test failed</b><br>");
}

TEST(survival, refusedinput) {
  // Equal counts are not enough for a pair to be accepted: the codes that start a row lower are
  // three, like the times, but do not stand beside them.
  struct Tcase {
    const char* what;
    QString sheet;
    const char* range;
    const char* message;
  } cases[] = {
      {"three columns", columnsheet({{"T", {"1", "2"}}, {"C", {"1", "1"}}, {"U", {"3", "4"}}}), "all",
       "Even number of columns must be selected"},
      {"one row", columnsheet({{"T", {"1", "2"}}, {"C", {"1", "1"}}}), "A1:B1",
       "More than one value must be given"},
      {"unequal lengths", columnsheet({{"T", {"1", "2", "3"}}, {"C", {"1", "1"}}}), "all",
       "Unequal number of time and censor values"},
      {"codes starting a row lower", columnsheet({{"T", {"1", "2", "3"}}, {"C", {"", "1", "1", "0"}}}), "all",
       "Unequal number of time and censor values"},
      {"negative time", columnsheet({{"T", {"3", "-1", "2"}}, {"C", {"1", "0", "1"}}}), "all",
       "Error in input data for group 1"},
      // The average hazard divides the events by the total time: 0 / 0 and 2 / 0 ended with the bare
      // floating-point message.
      {"times all 0", columnsheet({{"T", {"0", "0", "0"}}, {"C", {"0", "0", "0"}}}), "all",
       "Column \"T\": the times sum to 0; survival times must be greater than 0"},
      {"times all 0, second group",
       columnsheet({{"T", {"1", "2"}}, {"C", {"1", "1"}}, {"U", {"0", "0"}}, {"D", {"1", "1"}}}), "all",
       "Column \"U\": the times sum to 0; survival times must be greater than 0"},
  };
  for (const Tcase& c : cases) {
    survivalbench bench(survivalcommand);
    bench.sheet(c.sheet);
    TsurvivalForm* w = bench.run(c.range);
    // The list must hold exactly this one message. It is checked before the form, so a wrong text
    // is reported even if no form came back.
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{QString("Error: ") + c.message}) << c.what;
    ASSERT_TRUE(w) << c.what;
    // A refused run still returns its form, but the window stays hidden and holds no columns.
    EXPECT_FALSE(w->isVisible()) << c.what;
    EXPECT_FALSE(w->columns) << c.what;
  }
}

}  // namespace test_survival
