#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>
#include <functional>
#include <tuple>

#include "analyses/multitests/twowayanosimNorepUnit.h"
#include "analyses/multitests/twowayanosimUnit.h"
#include "analyses/multitests/twowaypermanovaUnit.h"
#include "app/bottompanel.h"
#include "app/reportview.h"
#include "numlib/randomgenerators.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_twowaytests {

const char* const anosimcommand = "Multivariate/Tests/Two-way ANOSIM";
const char* const norepcommand = "Multivariate/Tests/Two-way ANOSIM without replication";
const char* const permanovacommand = "Multivariate/Tests/Two-way PERMANOVA";

// The value after the 150-pixel tab stop on the report line of that label, searched from the
// heading of a factor on.
QString factorvalue(const QString& report, const QString& factor, const QString& label) {
  const qsizetype from = report.indexOf(QStringLiteral("<b>Factor ") + factor + QStringLiteral("</b><br>"));
  if (from < 0) return QStringLiteral("<no factor>");
  const QString start = label + QStringLiteral("<ind x=\"150\">");
  const qsizetype at = report.indexOf(start, from);
  if (at < 0) return QStringLiteral("<missing>");
  const qsizetype value = at + start.size();
  return report.mid(value, report.indexOf(QStringLiteral("<br>"), value) - value);
}
QString rof(const QString& report, const QString& factor) {
  return factorvalue(report, factor, QStringLiteral("<b><i>R</i>:</b>"));
}
QString pof(const QString& report, const QString& factor) {
  return factorvalue(report, factor, QStringLiteral("<b><i>p</i> (same):</b>"));
}

// A permutation p of P permutations: (c + 1)/(P + 1) for a whole c.
void expectpermutationp(const QString& text, int P) {
  const double p = cellvalue(text);
  EXPECT_GT(p, 0) << text.toStdString();
  EXPECT_LE(p, 1) << text.toStdString();
  EXPECT_NEAR(p * (P + 1), std::round(p * (P + 1)), 1e-3) << text.toStdString();
}

// The sheet of a fixture's rows as a user-supplied distance matrix with the fixture's two group
// columns: the Euclidean distances of its (x, y) points.
QString distancesheet(const char* fixture) {
  const QStringList lines = datafixture(fixture).split('\n', Qt::SkipEmptyParts);
  struct row {
    double x, y;
    QString a, b;
  };
  std::vector<row> rows;
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QStringList f = lines[i].split('\t');
    rows.push_back({f[1].toDouble(), f[2].toDouble(), f[3], f[4]});
  }
  QString types, names;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    types += QStringLiteral("\t-");
    names += QStringLiteral("\tr%1").arg(j + 1);
  }
  QString s = types + QStringLiteral("\tGroup\tGroup\n") + names + QStringLiteral("\tA\tB");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    s += QStringLiteral("\nr%1").arg(i + 1);
    for (const row& other : rows)
      s += QStringLiteral("\t%1").arg(std::hypot(rows[i].x - other.x, rows[i].y - other.y), 0, 'g', 17);
    s += QStringLiteral("\t") + rows[i].a + QStringLiteral("\t") + rows[i].b;
  }
  return s;
}

struct tworun {
  QString report;
  QStringList messages;
};

// Runs a command on a sheet with P permutations from the seed -2, with an index other than
// Euclidean when given.
template <class Form>
tworun runtwoway(const char* command, const QString& sheet, const QString& P, const QString& index = {}) {
  taskbench<Form> bench(command);
  bench.sheet(sheet);
  Form* w = bench.run();
  EXPECT_TRUE(w);
  if (!w) return {};
  bench.setoption("NEdit", P);
  if (!index.isEmpty()) bench.setoption("corrCombo", index);
  setrandomseed(-2);
  EXPECT_TRUE(bench.click("recomputeButton"));
  return {w->TMSFMXHTMLText1->text(), messagetexts(bench.messages())};
}

// TW12 (R: vegan::anosim(dist(x[B == b, ]), A[B == b]) per level, then the mean): factor A from
// the levels 0.37037 and 0.74074 of B, factor B from 0.92593 and 0.77778. With a thirteenth row
// (4, 4) in cell (2, 1) the levels are unequal (7 and 6 rows) and each R still counts once:
// A from 0.56481 and 0.74074, B from 0.92593 and 0.88889.
TEST(twowayanosim, levelsaveragedwithequalweight) {
  taskbench<TtwowayanosimForm> bench(anosimcommand);
  bench.sheet(datafixture("multitests_tw12.txt"));
  TtwowayanosimForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Two-way ANOSIM");
  EXPECT_EQ(w->NEdit->text(), "9999");
  EXPECT_EQ(w->corrCombo->currentText(), "Euclidean");
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(
      report.startsWith("<b>Two-way ANOSIM</b><br><br><b>Permutation <i>N</i>:</b><ind x=\"150\">9999<br>"
                        "<br><b>Factor A</b><br>"))
      << report.toStdString();
  EXPECT_EQ(rof(report, "A"), "0.55556");
  EXPECT_EQ(rof(report, "B"), "0.85185");
  expectpermutationp(pof(report, "A"), 9999);
  expectpermutationp(pof(report, "B"), 9999);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();

  const tworun unequal = runtwoway<TtwowayanosimForm>(
      anosimcommand, datafixture("multitests_tw12.txt") + "r13\t4\t4\t2\t1\n", "999");
  EXPECT_EQ(rof(unequal.report, "A"), "0.65278");
  EXPECT_EQ(rof(unequal.report, "B"), "0.90741");
  expectpermutationp(pof(unequal.report, "A"), 999);
}

// A user-supplied distance matrix: each level's block keeps the columns of its own rows, so the
// test is the Euclidean one to the last random draw, in both windows.
TEST(twowayanosim, userdistanceblocksstaysquare) {
  const tworun euclid =
      runtwoway<TtwowayanosimForm>(anosimcommand, datafixture("multitests_tw12.txt"), "999");
  const tworun user = runtwoway<TtwowayanosimForm>(anosimcommand, distancesheet("multitests_tw12.txt"), "999",
                                                   "User-supplied distance");
  EXPECT_EQ(rof(user.report, "A"), "0.55556");
  EXPECT_EQ(rof(user.report, "B"), "0.85185");
  EXPECT_EQ(pof(user.report, "A"), pof(euclid.report, "A"));
  EXPECT_EQ(pof(user.report, "B"), pof(euclid.report, "B"));
  EXPECT_TRUE(user.messages.empty()) << user.messages.join("|").toStdString();

  // The permuted matrices without replication reorder the rows and their columns alike.
  const tworun neuclid =
      runtwoway<TtwowayanosimNorepForm>(norepcommand, datafixture("multitests_f6.txt"), "999");
  const tworun nuser = runtwoway<TtwowayanosimNorepForm>(norepcommand, distancesheet("multitests_f6.txt"),
                                                         "999", "User-supplied distance");
  EXPECT_EQ(rof(nuser.report, "A"), "0.66667");
  EXPECT_EQ(pof(nuser.report, "A"), pof(neuclid.report, "A"));
  EXPECT_EQ(pof(nuser.report, "B"), pof(neuclid.report, "B"));
}

// "Mixed" asks for its indices once, on the window's thread, before the run; every level's matrix
// in the run then uses that choice: with the first item for continuous columns it is Gower's
// index, to the last random draw, in both windows.
template <class Form>
void expectmixedasksonce(const char* command, const char* fixture) {
  SCOPED_TRACE(command);
  const tworun gower = runtwoway<Form>(command, datafixture(fixture), "999", "Gower");
  taskbench<Form> bench(command);
  bench.sheet(datafixture(fixture));
  Form* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("NEdit", "999");
  bench.setoption("corrCombo", "Mixed");
  bench.messages().dialogs.clear();
  bench.messages().queue(dialogaction([](QDialog& d) { d.findChild<QPushButton*>("closeButton")->click(); }));
  setrandomseed(-2);
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(bench.messages().dialogs.size(), 1u);
  const QString report = w->TMSFMXHTMLText1->text();
  for (const char* factor : {"A", "B"}) {
    EXPECT_EQ(rof(report, factor), rof(gower.report, factor)) << factor;
    EXPECT_EQ(pof(report, factor), pof(gower.report, factor)) << factor;
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}
TEST(twowayanosim, mixedasksonceforthewholerun) {
  expectmixedasksonce<TtwowayanosimForm>(anosimcommand, "multitests_tw12.txt");
  expectmixedasksonce<TtwowayanosimNorepForm>(norepcommand, "multitests_f6.txt");
}

// F6, one row per cell (an R transcription: the ranks of the three distances of each level,
// 1 - 6S/24, averaged over the three pairs of levels): A 0.66667; B 1, its pattern the same in
// every level of A, so only arrangements that restore it count.
TEST(twowayanosimnorep, rankcorrelationsoflevels) {
  taskbench<TtwowayanosimNorepForm> bench(norepcommand);
  bench.sheet(datafixture("multitests_f6.txt"));
  TtwowayanosimNorepForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Two-way ANOSIM without replication");
  bench.setoption("NEdit", "999");
  EXPECT_TRUE(bench.click("recomputeButton"));
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(report.startsWith("<b>Two-way ANOSIM without replicates</b><br><br>")) << report.toStdString();
  EXPECT_EQ(rof(report, "A"), "0.66667");
  EXPECT_EQ(rof(report, "B"), "1");
  expectpermutationp(pof(report, "A"), 999);
  expectpermutationp(pof(report, "B"), 999);
  EXPECT_TRUE(report.endsWith("<br><br>")) << report.toStdString();
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// F5 (R: adonis2(dist(F5) ~ A * B, by = "terms")); with a ninth row (7, 8) in cell (2, 2)
// adonis2 gives A 52.978 and residual 5.6667 on 5 df; B is B alone (R: adonis2(dist ~ B) 57.778,
// not adonis2's sequential 49.164) and the interaction the remainder, 109.778 - 52.978 - 57.778
// - 5.667.
TEST(twowaypermanova, sumsofsquarestable) {
  taskbench<TtwowaypermanovaForm> bench(permanovacommand);
  bench.sheet(datafixture("multitests_f5.txt"));
  TtwowaypermanovaForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Two-way PERMANOVA");
  bench.setoption("NEdit", "999");
  EXPECT_TRUE(bench.click("recomputeButton"));
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(
      report.startsWith("<b>Two-way PERMANOVA</b><br><br><b>Permutation <i>N</i>:</b><ind x=\"100\">999"
                        "<br><br><b>Source<ind x=\"100\">Sum of sqrs<ind x=\"180\">df<ind x=\"220\">Mean "
                        "square<ind x=\"320\"><i>F</i><ind x=\"400\"><i>p</i></b><br>"))
      << report.toStdString();
  auto row = [](const char* source, const QStringList& cells) {
    QString s = QStringLiteral("<b>") + source + QStringLiteral("</b>");
    const int stops[] = {100, 180, 220, 320, 400};
    for (qsizetype k = 0; k < cells.size(); ++k)
      s += QStringLiteral("<ind x=\"%1\">").arg(stops[k]) + cells[k];
    return s;
  };
  EXPECT_TRUE(report.contains(row("A", {"40.625", "1", "40.625", "29.545"}))) << report.toStdString();
  EXPECT_TRUE(report.contains(row("B", {"46.625", "1", "46.625", "33.909"})));
  EXPECT_TRUE(report.contains(row("Interaction", {"1.625", "1", "1.625", "1.1818"})));
  EXPECT_TRUE(report.contains(row("Residual", {"5.5", "4", "1.375"}) + "<br>"));
  EXPECT_TRUE(report.contains(row("Total", {"94.375", "7"}) + "<br>"));
  // The p values after the F column: multiples of 1/1000.
  for (const char* source : {"A", "B", "Interaction"}) {
    const QString head = row(source, {});
    const qsizetype at = report.indexOf(head + "<ind x=\"100\">");
    ASSERT_GE(at, 0) << source;
    const qsizetype pat = report.indexOf("<ind x=\"400\">", at) + 13;
    expectpermutationp(report.mid(pat, report.indexOf("<br>", pat) - pat), 999);
  }

  const tworun nine = runtwoway<TtwowaypermanovaForm>(
      permanovacommand, datafixture("multitests_f5.txt") + "r9\t7\t8\t2\t2\n", "99");
  EXPECT_TRUE(nine.report.contains(row("A", {"52.9778", "1"}))) << nine.report.toStdString();
  EXPECT_TRUE(nine.report.contains(row("B", {"57.7778", "1"})));
  EXPECT_TRUE(nine.report.contains(row("Interaction", {"-6.64444", "1"})));
  EXPECT_TRUE(nine.report.contains(row("Residual", {"5.66667", "5"})));
  EXPECT_TRUE(nine.report.contains(row("Total", {"109.78", "8"})));
}

// Only the cells that hold rows count in the degrees of freedom (an empty cell used to keep its
// place in df_R = M - nfacA nfacB and in df_AB = (nfacA - 1)(nfacB - 1), which counted a mean that
// no row gives). A 2 x 3 design without rows in cell (2, 3), 12 rows in 5 cells: df_R = 7, df_AB =
// 5 - 2 - 3 + 1 = 1. Expected: the sums of squares of the window's formulas computed by hand in R 4.2
// on the squared Euclidean distances, F over MSR = 9.83333/7; R vegan 2.6 adonis2(dist(x) ~ A * B,
// by = "terms") agrees on the residual (9.8333 on 7 df), the interaction's 1 df and F_A = 45.2331
// (its B and A:B are sequential sums, a different split).
TEST(twowaypermanova, emptycellcountsonlyfilledcells) {
  const QString sheet = QStringLiteral(
      "\t-\t-\tGroup\tGroup\n\tx\ty\tA\tB\n"
      "r1\t1\t2\t1\t1\nr2\t2\t1\t1\t1\nr3\t2\t3\t1\t1\nr4\t5\t6\t1\t2\nr5\t6\t5\t1\t2\n"
      "r6\t9\t1\t1\t3\nr7\t8\t2\t1\t3\nr8\t9\t3\t1\t3\nr9\t3\t7\t2\t1\nr10\t4\t8\t2\t1\n"
      "r11\t6\t9\t2\t2\nr12\t7\t7\t2\t2");
  const tworun r = runtwoway<TtwowaypermanovaForm>(permanovacommand, sheet, "99");
  const QString row = QStringLiteral("<b>%1</b><ind x=\"100\">%2<ind x=\"180\">%3<ind x=\"220\">%4");
  EXPECT_TRUE(r.report.contains(row.arg("A", "63.5417", "1", "63.542") + "<ind x=\"320\">45.233<"))
      << r.report.toStdString();
  EXPECT_TRUE(r.report.contains(row.arg("B", "117.25", "2", "58.625") + "<ind x=\"320\">41.733<"));
  EXPECT_TRUE(
      r.report.contains(row.arg("Interaction", "-15.9583", "1", "-15.958") + "<ind x=\"320\">-11.36<"));
  EXPECT_TRUE(r.report.contains(row.arg("Residual", "9.83333", "7", "1.4048") + "<br>"));
  EXPECT_TRUE(r.report.contains("<b>Total</b><ind x=\"100\">174.67<ind x=\"180\">11<br>"));
  EXPECT_TRUE(r.messages.empty()) << r.messages.join("|").toStdString();
}

// A 2 x 2 design with an empty cell leaves the interaction no degree of freedom: its row has the
// remainder and df 0 but no mean square, F or p. Rows in (1,1) and (2,2) twice each and one in
// (1,2); by hand on x = 0, 1 | 10, 12 | 5: the squared differences sum to 566, SST = 566/5 = 113.2;
// the residual is 1/2 + 4/2 = 2.5 on 5 - 3 = 2 df (it was 1 df, the empty cell counted).
TEST(twowaypermanova, emptycellinatwobytwodesign) {
  const QString sheet = QStringLiteral(
      "\t-\tGroup\tGroup\n\tx\tA\tB\nr1\t0\t1\t1\nr2\t1\t1\t1\nr3\t10\t2\t2\nr4\t12\t2\t2\nr5\t5\t1\t2");
  const tworun r = runtwoway<TtwowaypermanovaForm>(permanovacommand, sheet, "99");
  EXPECT_TRUE(r.report.contains("<b>Residual</b><ind x=\"100\">2.5<ind x=\"180\">2<ind x=\"220\">1.25<br>"))
      << r.report.toStdString();
  const qsizetype at = r.report.indexOf("<b>Interaction</b>");
  ASSERT_GE(at, 0);
  const QString interaction = r.report.mid(at, r.report.indexOf("<br>", at) - at);
  EXPECT_TRUE(interaction.endsWith("<ind x=\"180\">0")) << interaction.toStdString();
  EXPECT_TRUE(r.report.contains("<b>Total</b><ind x=\"100\">113.2<ind x=\"180\">4<br>"));
  EXPECT_TRUE(r.messages.empty()) << r.messages.join("|").toStdString();
}

// Refused selections leave the window hidden with one message.
TEST(twowaytests, refusedselections) {
  struct refusal {
    const char* command;
    QString sheet;
    const char* message;
  };
  const QString f6 = datafixture("multitests_f6.txt");
  QStringList lines = f6.split('\n', Qt::SkipEmptyParts);
  const QString eight = QStringList(lines.mid(0, 10)).join('\n');
  // Row 9 becomes a second (1, 1): (3, 3) is missing.
  QString twice = QStringList(lines.mid(0, 10)).join('\n') + "\nr9\t5\t3\t1\t1";
  const QString onegroup =
      QStringLiteral("\t-\t-\tGroup\n\tx\ty\tA\nr1\t1\t2\t1\nr2\t2\t3\t1\nr3\t3\t1\t2\nr4\t4\t4\t2");
  const QString twolevels = QStringLiteral(
      "\t-"
      "\tGroup\tGroup\n\tx\tA\tB\nr1\t1\t1\t1\nr2\t2\t2\t1\nr3\t3\t1\t2\nr4\t5\t2\t2\nr5\t8\t1\t3\nr6\t9\t2\t"
      "3");
  const QString unknown =
      QStringLiteral("\t-\tGroup\tGroup\n\tx\tA\tB\nr1\t1\t1\t1\nr2\t2\t2\t1\nr3\t3\t1\t?\nr4\t5\t2\t2");
  const std::vector<refusal> refused = {
      {norepcommand, eight, "There must be one row for each group combination"},
      {norepcommand, twice, "There must be one row for each group combination"},
      {norepcommand, twolevels, "At least 3 levels required for each factor"},
      {permanovacommand, f6, "No replication, not supported"},
      {anosimcommand, onegroup, "Two group columns required"},
      {norepcommand, onegroup, "Two group columns required"},
      {permanovacommand, onegroup, "Two group columns required"},
      {anosimcommand, unknown, "Group column can not contain unknown values"},
      {anosimcommand, "\t-\tGroup\tGroup\n\tx\tA\tB\nr1\t1\t1\t1\nr2\t2\t2\t2", "At least two rows required"},
  };
  for (const refusal& r : refused) {
    commandbench<QWidget> bench(r.command);
    bench.sheet(r.sheet);
    bench.run();
    QWidget* w = bench.commandwindow();
    EXPECT_TRUE(!w || !w->isVisible()) << r.message;
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({r.message})) << r.command;
  }
}

// What ends a computation early keeps the report of the run before, and leaves the window free.
TEST(twowaytests, failedcomputationskeepearlierreport) {
  auto idle = [](auto* w) {
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->recomputeButton->isEnabled());
    EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  };
  {
    taskbench<TtwowayanosimForm> bench(anosimcommand);
    bench.sheet(datafixture("multitests_tw12.txt"));
    TtwowayanosimForm* w = bench.run();
    ASSERT_TRUE(w);
    const QString report = w->TMSFMXHTMLText1->text();
    // A level of B with a single row, then a level of B whose rows all belong to one level of A.
    // Each over the first rows of the sheet, which still holds the rest of TW12 below them.
    const std::tuple<QString, const char*, const char*> cases[] = {
        {"\t-\t-\tGroup\tGroup\n\tx\ty\tA\tB\nr1\t1\t0\t1\t1\nr2\t2\t0\t2\t1\nr3\t3\t0\t1\t1\nr4\t5\t0\t2\t2",
         "A1:D4", "Factor B contains level(s) with only one row"},
        {"\t-\t-"
         "\tGroup\tGroup\n\tx\ty\tA\tB\nr1\t1\t0\t1\t1\nr2\t2\t0\t1\t1\nr3\t3\t0\t1\t2\nr4\t5\t0\t2\t2\nr5\t7"
         "\t0\t2\t2",
         "A1:D5", "Insufficient group level combinations"},
        // Level 2 of A has one row: refused before any permutation.
        {"\t-\t-"
         "\tGroup\tGroup\n\tx\ty\tA\tB\nr1\t1\t0\t1\t1\nr2\t2\t0\t2\t1\nr3\t3\t0\t1\t2\nr4\t5\t0\t3\t2\nr5\t7"
         "\t0\t3\t1",
         "A1:D5", "Factor A contains level(s) with only one row"},
    };
    for (const auto& [sheet, range, message] : cases) {
      bench.messages().clear();
      bench.sheet(sheet);
      EXPECT_EQ(bench.run(range), w);
      EXPECT_EQ(messagetexts(bench.messages()), QStringList({message}));
      EXPECT_EQ(w->TMSFMXHTMLText1->text(), report) << message;
      EXPECT_EQ(w->errflag, 1);
      idle(w);
    }
    bench.messages().clear();
    bench.setoption("NEdit", "abc");
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({"'abc' is not a valid integer value"}));
    EXPECT_EQ(w->TMSFMXHTMLText1->text(), report);
    idle(w);
    // A negative count is no permutation: every p is 1.
    bench.messages().clear();
    bench.sheet(datafixture("multitests_tw12.txt"));
    EXPECT_EQ(bench.run(), w);
    bench.setoption("NEdit", "-5");
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_EQ(pof(w->TMSFMXHTMLText1->text(), "A"), "1");
    EXPECT_EQ(pof(w->TMSFMXHTMLText1->text(), "B"), "1");
    QPointer<TtwowayanosimForm> alive(w);
    EXPECT_TRUE(bench.click("closeButton"));
    bench.processevents();
    EXPECT_TRUE(!alive || !alive->isVisible());
  }
  // Rows that differ everywhere have no Jukes-Cantor distance; the routine's own message only.
  auto failedindex = [&](auto& bench, auto* w) {
    const QString report = w->TMSFMXHTMLText1->text();
    bench.messages().clear();
    bench.setoption("corrCombo", "Jukes-Cantor");
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({"Undefined Jukes-Cantor distance (p>0.75)"}));
    EXPECT_EQ(w->TMSFMXHTMLText1->text(), report);
    idle(w);
  };
  {
    taskbench<TtwowaypermanovaForm> bench(permanovacommand);
    bench.sheet(datafixture("multitests_f5.txt"));
    TtwowaypermanovaForm* w = bench.run();
    ASSERT_TRUE(w);
    failedindex(bench, w);
    bench.messages().clear();
    bench.setoption("NEdit", "1.5");
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({"'1.5' is not a valid integer value"}));
    idle(w);
  }
  {
    // Every cell's rows identical: no residual to test against.
    taskbench<TtwowaypermanovaForm> bench(permanovacommand);
    bench.sheet(
        "\t-\tGroup\tGroup\n\tx\tA\tB\nr1\t1\t1\t1\nr2\t1\t1\t1\nr3\t4\t2\t1\nr4\t4\t2\t1\nr5\t2\t1\t2"
        "\nr6\t2\t1\t2\nr7\t9\t2\t2\nr8\t9\t2\t2");
    TtwowaypermanovaForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({"Zero within-group sum of squares"}));
    EXPECT_EQ(w->TMSFMXHTMLText1->text(), "Computing ...");
    idle(w);
  }
  {
    taskbench<TtwowayanosimNorepForm> bench(norepcommand);
    bench.sheet(datafixture("multitests_f6.txt"));
    TtwowayanosimNorepForm* w = bench.run();
    ASSERT_TRUE(w);
    failedindex(bench, w);
  }
}

// While the permutations run each window runs them as a stoppable background task: busy with the
// bar and Stop shown, Recompute and closing left to the user (a new run replaces the old one,
// closing stops it); afterwards all is as before.
TEST(twowaytests, busywhilepermuting) {
  auto watch = [](auto* w, bool& sawbusy, bool& refused, bool stoppable) {
    QObject::connect(w->TMSFMXProgressBar1, &QProgressBar::valueChanged, w,
                     [=, &sawbusy, &refused](int percent) {
                       if (percent == 0 || sawbusy) return;
                       if (stoppable) {
                         sawbusy = w->processing && w->TMSFMXProgressBar1->isVisible() &&
                                   w->template findChild<QPushButton*>("stopButton")->isVisible();
                         return;
                       }
                       sawbusy = w->processing && !w->bottomPanel->closeButton->isEnabled() &&
                                 !w->recomputeButton->isEnabled() && w->TMSFMXProgressBar1->isVisible();
                       refused = !w->close();
                     });
  };
  auto check = [&](auto* w, auto& bench, bool stoppable = false) {
    ASSERT_TRUE(w);
    bool sawbusy = false, refused = false;
    watch(w, sawbusy, refused, stoppable);
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_TRUE(sawbusy);
    EXPECT_EQ(refused, !stoppable);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->recomputeButton->isEnabled());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  };
  {
    taskbench<TtwowayanosimForm> bench(anosimcommand);
    bench.sheet(datafixture("multitests_tw12.txt"));
    check(bench.run(), bench, true);
  }
  {
    taskbench<TtwowayanosimNorepForm> bench(norepcommand);
    bench.sheet(datafixture("multitests_f6.txt"));
    TtwowayanosimNorepForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("NEdit", "2000");
    check(w, bench, true);
  }
  {
    taskbench<TtwowaypermanovaForm> bench(permanovacommand);
    bench.sheet(datafixture("multitests_f5.txt"));
    check(bench.run(), bench, true);
  }
}

}  // namespace test_twowaytests
