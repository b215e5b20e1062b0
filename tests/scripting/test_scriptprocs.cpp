// The script routines on the spreadsheet, on arrays, for statistics and for the menu, as a user meets
// them: a sheet typed in, a script typed into the editor, Run pressed, the results read from the
// output window's text.
#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <cmath>
#include <set>

#include "analyses/ordination/isomapUnit.h"
#include "analyses/ordination/pcaUnit.h"
#include "analyses/ordination/umapUnit.h"
#include "analyses/univariate/unisummaryUnit.h"
#include "app/mainUnit.h"
#include "app/menutable.h"
#include "app/placeholderUnit.h"
#include "app/transformrun.h"
#include "numlib/numtext.h"
#include "scripting/scriptUnit.h"
#include "scripting/scripteditor.h"
#include "scripting/scriptmenu.h"
#include "scripting/scriptoutputUnit.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_scriptprocs {

struct procbench {
  workbench bench;
  TscriptForm* form = nullptr;
  TscriptoutputForm* out = nullptr;

  procbench() {
    EXPECT_EQ(bench.command("Script/Open scripting").status, workbench::outcome::ran);
    form = bench.mainform().findChild<TscriptForm*>();
    out = bench.mainform().findChild<TscriptoutputForm*>();
  }
  // Runs the script on an empty output text and gives the lines it wrote.
  QStringList run(const QString& text) {
    bench.messages().clear();
    out->Memo1->clear();
    form->TMSFMXMemo1->setPlainText(text);
    bench.click("runSpeedButton");
    const QString written = out->Memo1->toPlainText();
    return written.isEmpty() ? QStringList() : written.split(QLatin1Char('\n'));
  }
  std::vector<QString> messages() { return bench.messages().texts(); }
  Tgridmodel& grid() { return bench.mainform().grid(); }
};

struct separator {
  char saved = decimalseparator();
  explicit separator(char s) { setdecimalseparator(s); }
  ~separator() { setdecimalseparator(saved); }
};

// The sheet of the first checks: "x", a group column "g" and "y" with one missing value; x to y selected.
void groupsheet(procbench& s) {
  s.bench.fill(QStringLiteral("\t\t\t-\tGroup\t-\n"
                              "\t\t\tx\tg\ty\n"
                              "\tDot\tr1\t1\ta\t4\n"
                              "\tSquare\tr2\t2\tb\t?\n"
                              "\tStar\tr3\t3\ta\t6"),
               1, 1);
  s.bench.selectcells(firstdatacol, firstdatarow, firstdatacol + 2, firstdatarow + 2);
}

// Script text that sets name to the vector of values.
QString vec(const char* name, std::initializer_list<double> values) {
  QString text = QStringLiteral("%1 := vector(%2); ").arg(QLatin1String(name)).arg(values.size());
  int i = 1;
  for (double v : values)
    text += QStringLiteral("%1[%2] := %3; ").arg(QLatin1String(name)).arg(i++).arg(v, 0, 'g', 17);
  return text;
}

// Script text that sets name to the matrix of rows.
QString mat(const char* name, std::initializer_list<std::initializer_list<double>> rows) {
  QString text = QStringLiteral("%1 := array(%2, %3); ")
                     .arg(QLatin1String(name))
                     .arg(rows.size())
                     .arg(rows.begin()->size());
  int i = 1;
  for (const auto& row : rows) {
    int j = 1;
    for (double v : row)
      text +=
          QStringLiteral("%1[%2, %3] := %4; ").arg(QLatin1String(name)).arg(i).arg(j++).arg(v, 0, 'g', 17);
    ++i;
  }
  return text;
}

// The numbers of one line textout wrote for a matrix row.
std::vector<double> rowvalues(const QString& line) {
  std::vector<double> values;
  for (const QString& cell : line.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
    values.push_back(cell.toDouble());
  return values;
}

TEST(ScriptSheet, SelectionRoutinesShareOneCopy) {
  procbench s;
  groupsheet(s);
  const QStringList lines = s.run(
      "a := spreadsheet_array; textout(nrows(a)); textout(ncols(a)); textout(a);"
      "textout(spreadsheet_groups(1)); g := spreadsheet_groups(2); textout(VarIsArray(g)); textout(g);"
      "textout(spreadsheet_symbols); r := spreadsheet_rowlabels; for i := 1 to nrows(r) do textout(r[i]);"
      "c := spreadsheet_columnlabels; for i := 1 to nrows(c) do textout(c[i])");
  EXPECT_EQ(lines, QStringList({"3", "2", "1\t4\t", "2\t2147483647\t", "3\t6\t", "1", "2", "1", "False", "0",
                                "0", "2", "10", "r1", "r2", "r3", "x", "y"}));
  EXPECT_TRUE(s.messages().empty());
  // The copy is the run's: none is left behind.
  EXPECT_FALSE(s.form->selectedarr);
}

TEST(ScriptSheet, GroupNumbersByGroupColumn) {
  procbench s;
  // "x" with five group columns: group columns 5 and 6 read as zeros; 0 and below too.
  s.bench.fill(QStringLiteral("-\tGroup\tGroup\tGroup\tGroup\tGroup\n"
                              "x\tg1\tg2\tg3\tg4\tg5\n"
                              "1\ta\tp\tu\tk\te\n"
                              "2\tb\tp\tv\tk\tf\n"
                              "3\ta\tq\tu\tl\te"),
               firstdatacol, 1);
  s.bench.selectcells(firstdatacol, firstdatarow, firstdatacol + 5, firstdatarow + 2);
  EXPECT_EQ(
      s.run("textout(spreadsheet_groups(5)); textout(spreadsheet_groups(0)); textout(spreadsheet_groups(3));"
            "textout(spreadsheet_groups(6))"),
      QStringList({"0", "0", "0", "0", "0", "0", "1", "2", "1", "0"}));
  // Without a group column the first grouping is not offered, although every row is in group 1.
  s.bench.selectcells(firstdatacol, firstdatarow, firstdatacol, firstdatarow + 2);
  EXPECT_EQ(s.run("g := spreadsheet_groups(1); textout(VarIsArray(g)); textout(g)"),
            QStringList({"False", "0"}));
}

TEST(ScriptSheet, WholeColumnReadsTheGrid) {
  procbench s;
  separator dot('.');
  // Data rows 1..8 of column 1: row 3 empty, row 5 no number, row 8 with a decimal comma. Column 2
  // has only its name. Nothing needs to be selected.
  s.bench.fill(QStringLiteral("a\tb\n1\n2\n\n4\nx\n6\n7\n1,5"), firstdatacol, namerow);
  s.grid().setsize(s.grid().colcount(), std::max(s.grid().rowcount(), 40));
  EXPECT_EQ(
      s.run("textout(spreadsheet_column(1)); c := spreadsheet_column(2); textout(VarIsArray(c)); textout(c);"
            "textout(spreadsheet_column(100000))"),
      QStringList({"1", "2", "2147483647", "4", "2147483647", "6", "7", "1.5", "False", "0", "0"}));
  EXPECT_TRUE(s.messages().empty());
}

TEST(ScriptSheet, SetWritesTheGridNotTheRunsCopy) {
  procbench s;
  groupsheet(s);
  TmainForm& main = s.bench.mainform();
  main.dirtyflag = false;
  const int undoentries = main.undostatelist.count(), undoat = main.undopt;
  EXPECT_EQ(
      s.run("a := spreadsheet_array; spreadsheet_set(1, 1, '99'); b := spreadsheet_array; textout(b[1, 1]);"
            "c := spreadsheet_column(1); textout(c[1])"),
      QStringList({"1", "99"}));
  EXPECT_EQ(s.run("a := spreadsheet_array; textout(a[1, 1])"), QStringList({"99"}));
  // The change is the document's, so closing asks; no undo state stands for it.
  EXPECT_TRUE(main.dirtyflag);
  EXPECT_EQ(main.undostatelist.count(), undoentries);
  EXPECT_EQ(main.undopt, undoat);

  // Row 0 is the name row, row -1 the type row; columns 0, -1 and -2 the row's name, symbol, colour.
  s.run(
      "spreadsheet_set(0, 1, 'z'); spreadsheet_set(-1, 3, 'Ordinal'); spreadsheet_set(2, 0, 'second');"
      "spreadsheet_set(2, -1, 'Star'); spreadsheet_set(2, -2, 'Red')");
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(s.grid().cell(firstdatacol, namerow), "z");
  EXPECT_EQ(s.grid().cell(firstdatacol + 2, typerow), "Ordinal");
  EXPECT_EQ(s.grid().cell(namecol, firstdatarow + 1), "second");
  EXPECT_EQ(s.grid().cell(symbolcol, firstdatarow + 1), "Star");
  EXPECT_EQ(s.grid().cell(colorcol, firstdatarow + 1), "Red");
}

TEST(ScriptSheet, SetOutsideTheGridEndsTheRun) {
  procbench s;
  groupsheet(s);
  const int cols = s.grid().colcount(), rows = s.grid().rowcount();
  const char* outside[] = {"spreadsheet_set(1, 100000, 'q')", "spreadsheet_set(100000, 1, 'q')",
                           "spreadsheet_set(-2, 1, 'q')", "spreadsheet_set(1, -3, 'q')"};
  for (const char* call : outside) {
    SCOPED_TRACE(call);
    s.bench.mainform().dirtyflag = false;
    EXPECT_TRUE(s.run(QString::fromLatin1(call) + "; textout('after')").isEmpty());
    ASSERT_EQ(s.messages().size(), 1u);
    EXPECT_TRUE(s.messages()[0].startsWith("Error: Cell outside the spreadsheet; Line 1"))
        << s.messages()[0].toStdString();
    EXPECT_EQ(s.grid().colcount(), cols);
    EXPECT_EQ(s.grid().rowcount(), rows);
    EXPECT_FALSE(s.bench.mainform().dirtyflag);
  }
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      EXPECT_NE(s.grid().cell(c, r), "q");
}

TEST(ScriptSheet, NoSelectionShowsTheMessageForEachTry) {
  procbench s;
  groupsheet(s);
  s.bench.selectcells(firstdatacol + 10, firstdatarow + 10, firstdatacol + 10, firstdatarow + 10);
  EXPECT_EQ(s.run("textout(spreadsheet_array); textout(spreadsheet_rowlabels)"), QStringList({"0", "0"}));
  EXPECT_EQ(s.messages(), std::vector<QString>({"Error: No data selected", "Error: No data selected"}));
}

TEST(ScriptArrays, MakingAndTakingApart) {
  procbench s;
  const QString a = mat("a", {{1, 2}, {3, 4}, {5, 6}});
  struct arraycase {
    QString script;
    QStringList lines;
  };
  const arraycase cases[] = {
      {"textout(vector(2)); textout(array(1, 2))", {"0", "0", "0\t0\t"}},
      {a + "textout(nrows(a)); textout(ncols(a))", {"3", "2"}},
      {a + "textout(row(a, 2)); textout(row(a, 4))", {"3", "4", "0", "0"}},
      {a + "textout(column(a, 2)); textout(column(a, 3))", {"2", "4", "6", "0", "0", "0"}},
      {"textout(arrsqrt(16)); textout(arrabs(-2.5)); textout(arrexp(0))", {"4", "2.5", "1"}},
      {mat("b", {{4, 9}, {16, 0.25}}) + "textout(arrsqrt(b))", {"2\t3\t", "4\t0.5\t"}},
      {vec("v", {-1, 2}) + "textout(arrabs(v)); textout(arrcos(vector(1))); textout(arrsin(vector(1)))",
       {"1", "2", "1", "0"}},
      // Missing values are numbers like any other here.
      {vec("v", {2147483647}) + "textout(arrabs(v))", {"2147483647"}},
  };
  for (const arraycase& c : cases) {
    SCOPED_TRACE(c.script.toStdString());
    EXPECT_EQ(s.run(c.script), c.lines);
    EXPECT_TRUE(s.messages().empty());
  }
}

TEST(ScriptArrays, WrongShapesAndDomainErrorsEndTheRun) {
  procbench s;
  struct errorcase {
    QString script;
    const char* message;
  };
  const errorcase cases[] = {
      {"textout(arrln(-1))", "Invalid floating point operation"},
      {vec("v", {4, -1}) + "textout(arrsqrt(v))", "Invalid floating point operation"},
      {"textout(arrln(0))", "Floating point overflow"},
      {"textout(ncols(vector(3)))", "Array dimension out of range"},
      {"textout(nrows(5))", "Variant is not an array"},
      {mat("a", {{1, 2}, {3, 4}}) + "textout(row(a, 0))", "Array index out of bounds"},
      {mat("a", {{1, 2, 3}, {4, 5, 6}}) + "textout(eig(a))", "Matrix must be square"},
      // B's rows are read over A's columns.
      {mat("a", {{1, 2, 3}}) + mat("b", {{1}, {2}}) + "textout(arrmult(a, b))", "Array index out of bounds"},
  };
  for (const errorcase& c : cases) {
    SCOPED_TRACE(c.script.toStdString());
    EXPECT_TRUE(s.run(c.script + "; textout('after')").isEmpty());
    ASSERT_EQ(s.messages().size(), 1u);
    EXPECT_TRUE(s.messages()[0].startsWith(QLatin1String("Error: ") + QLatin1String(c.message)))
        << s.messages()[0].toStdString();
  }
}

TEST(ScriptArrays, MatrixAlgebra) {
  procbench s;
  // R: svd(matrix(c(1, 3, 5, 7, 2, 4, 6, 8), 4)) gives $d and $v (columns up to sign).
  QStringList lines = s.run(mat("a", {{1, 2}, {3, 4}, {5, 6}, {7, 8}}) + "textout(svd(a))");
  ASSERT_EQ(lines.size(), 2);
  const std::vector<double> r1 = rowvalues(lines[0]), r2 = rowvalues(lines[1]);
  ASSERT_EQ(r1.size(), 3u);
  ASSERT_EQ(r2.size(), 3u);
  EXPECT_NEAR(r1[2], 14.2690954993, 1e-9);
  EXPECT_NEAR(r2[2], 0.6268282324, 1e-9);
  const double s1 = r1[0] > 0 ? 1 : -1, s2 = r1[1] > 0 ? 1 : -1;
  EXPECT_NEAR(s1 * r1[0], 0.6414230280, 1e-9);
  EXPECT_NEAR(s1 * r2[0], 0.7671873951, 1e-9);
  EXPECT_NEAR(s2 * r1[1], 0.7671873951, 1e-9);
  EXPECT_NEAR(s2 * r2[1], -0.6414230280, 1e-9);

  // Eigenvalues by hand: the identity's are 1 and 1, those of [2 1; 1 2] 3 and 1, largest first.
  lines = s.run(mat("i", {{1, 0}, {0, 1}}) + "textout(eig(i))" + "; " + mat("b", {{2, 1}, {1, 2}}) +
                "textout(eig(b))");
  ASSERT_EQ(lines.size(), 4);
  EXPECT_NEAR(rowvalues(lines[0])[2], 1, 1e-12);
  EXPECT_NEAR(rowvalues(lines[1])[2], 1, 1e-12);
  EXPECT_NEAR(rowvalues(lines[2])[2], 3, 1e-12);
  EXPECT_NEAR(rowvalues(lines[3])[2], 1, 1e-12);
  // The eigenvector of 3 is (1, 1) / sqrt(2), up to sign.
  EXPECT_NEAR(std::fabs(rowvalues(lines[2])[0]), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(rowvalues(lines[2])[0], rowvalues(lines[3])[0], 1e-12);

  // R: solve(matrix(c(2, 1, 1, 3), 2)).
  lines = s.run(mat("c", {{2, 1}, {1, 3}}) + "textout(inv(c))");
  ASSERT_EQ(lines.size(), 2);
  const std::vector<double> i1 = rowvalues(lines[0]), i2 = rowvalues(lines[1]);
  EXPECT_NEAR(i1[0], 0.6, 1e-14);
  EXPECT_NEAR(i1[1], -0.2, 1e-14);
  EXPECT_NEAR(i2[0], -0.2, 1e-14);
  EXPECT_NEAR(i2[1], 0.4, 1e-14);

  // By hand: [1 2 3; 4 5 6] [7 8; 9 10; 11 12].
  EXPECT_EQ(s.run(mat("a", {{1, 2, 3}, {4, 5, 6}}) + mat("b", {{7, 8}, {9, 10}, {11, 12}}) +
                  "textout(arrmult(a, b))"),
            QStringList({"58\t64\t", "139\t154\t"}));
  EXPECT_TRUE(s.messages().empty());
}

TEST(ScriptArrays, FailuresOfTheDecompositions) {
  procbench s;
  // A singular matrix: the library's message, and the run goes on with what the elimination left.
  EXPECT_EQ(s.run(mat("a", {{1, 2}, {2, 4}}) + "b := inv(a); textout(nrows(b)); textout('after')"),
            QStringList({"2", "after"}));
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_TRUE(s.messages()[0].endsWith("Error in Gauss - singular matrix") ||
              s.messages()[0].endsWith("Error in Gauss - ill conditioned matrix"))
      << s.messages()[0].toStdString();
  // What is not a matrix leaves the result unassigned.
  EXPECT_EQ(s.run("v := inv(vector(2)); textout(VarIsEmpty(v)); w := svd(3); textout(VarIsEmpty(w));"
                  "x := arrmult(vector(2), 1); textout(VarIsEmpty(x)); y := cov(1); textout(VarIsEmpty(y))"),
            QStringList({"True", "True", "True", "True"}));
  EXPECT_TRUE(s.messages().empty());
}

TEST(ScriptStatistics, ValuesAgainstReferences) {
  procbench s;
  const QString x = vec("x", {1, 2, 3, 4}), y = vec("y", {2, 4, 5, 8});
  struct statcase {
    QString script;  // writes one number
    double expected, tolerance;
  };
  const statcase cases[] = {
      // Hand calculation: the missing value is left out.
      {vec("m", {1, 2147483647, 3}) + "textout(mean(m))", 2, 0},
      {vec("m", {1, 2147483647, 3}) + "textout(median(m))", 2, 0},
      {vec("m", {2147483647}) + "textout(mean(m))", 2147483647, 0},
      {vec("m", {2147483647}) + "textout(median(m))", 2147483647, 0},
      // R: cor(c(1, 2, 3, 4), c(2, 4, 5, 8)).
      {x + y + "textout(pearsonr(x, y))", 0.981155781039, 1e-9},
      {vec("a", {1, 2, 3}) + x + "textout(pearsonr(a, x))", 2147483647, 0},
      {vec("a", {1, 2, 2147483647, 4}) + vec("b", {1, 2147483647, 3, 4}) + "textout(pearsonr(a, b))",
       2147483647, 0},
      // R: cor(1:5, c(2, 1, 4, 3, 5), method = "spearman").
      {vec("a", {1, 2, 3, 4, 5}) + vec("b", {2, 1, 4, 3, 5}) + "textout(spearmanrs(a, b))", 0.8, 1e-12},
      {vec("a", {1, 2, 3}) + x + "textout(spearmanrs(a, x))", 2147483647, 0},
      // scipy.stats.skew and kurtosis of (1, 2, 3, 4, 10) with bias=False.
      {vec("k", {1, 2, 3, 4, 10}) + "textout(skew(k))", 1.697056274847714, 1e-9},
      {vec("k", {1, 2, 3, 4, 10}) + "textout(kurtosis(k))", 3.152, 1e-9},
      // R: pnorm(0).
      {"textout(cumulnorm(0, 1))", 0.5, 1e-7},
      // R: 2 * pt(-2, 10); the t of 0 by hand.
      {"textout(studentp(0, 5))", 1, 1e-12},
      {"textout(studentp(2, 10))", 0.0733880347707, 1e-8},
      // R: qchisq(0.05, 2, lower.tail = FALSE), within the bisection's tolerance.
      {"textout(invchi2(0.05, 2))", 5.99146454711, 0.01},
      // R: qnorm(0.975).
      {"textout(invnorm(0.975))", 1.95996398454, 5e-4},
      {"textout(invnorm(1))", 2147483647, 0},
      {"textout(invnorm(-0.1))", 2147483647, 0},
      // R: atan2(1, -1); tan by hand.
      {"textout(arctan2(1, -1))", 2.35619449019, 1e-10},
      {"textout(tan(pi / 4))", 1, 1e-12},
  };
  for (const statcase& c : cases) {
    SCOPED_TRACE(c.script.toStdString());
    const QStringList lines = s.run(c.script);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_NEAR(lines[0].toDouble(), c.expected, c.tolerance);
    EXPECT_TRUE(s.messages().empty());
  }
}

TEST(ScriptStatistics, VectorResults) {
  procbench s;
  // R: summary(lm(c(2, 4, 5, 8) ~ c(1, 2, 3, 4)))$coef: slope, intercept and their standard errors.
  QStringList lines = s.run(vec("x", {1, 2, 3, 4}) + vec("y", {2, 4, 5, 8}) + "textout(linfit(x, y))");
  ASSERT_EQ(lines.size(), 4);
  EXPECT_NEAR(lines[0].toDouble(), 1.9, 1e-12);
  EXPECT_NEAR(lines[1].toDouble(), 0, 1e-12);
  EXPECT_NEAR(lines[2].toDouble(), 0.264575131106, 1e-9);
  EXPECT_NEAR(lines[3].toDouble(), 0.724568837309, 1e-9);

  // scipy.special.fresnel(1) gives (S, C).
  lines = s.run("textout(fresnel(1))");
  ASSERT_EQ(lines.size(), 2);
  EXPECT_NEAR(lines[0].toDouble(), 0.4382591473903547, 1e-7);
  EXPECT_NEAR(lines[1].toDouble(), 0.779893400376823, 1e-7);

  // By hand: column 1 (1, ?, 4, 5, 6) has mean 4 over its four values, column 2 (2, 4, 7, ?, 9) mean
  // 5.5; the pairs of rows 1, 3 and 5 give 17.5 / 2. R's pairwise cov gives 9 (centring on the pairs).
  lines = s.run(mat("a", {{1, 2}, {2147483647, 4}, {4, 7}, {5, 2147483647}, {6, 9}}) + "textout(cov(a))");
  ASSERT_EQ(lines.size(), 2);
  const std::vector<double> c1 = rowvalues(lines[0]), c2 = rowvalues(lines[1]);
  EXPECT_NEAR(c1[0], 14.0 / 3, 1e-12);
  EXPECT_NEAR(c1[1], 8.75, 1e-12);
  EXPECT_NEAR(c2[0], 8.75, 1e-12);
  // Column 2: 12.25 + 2.25 + 2.25 + 12.25 over 3.
  EXPECT_NEAR(c2[1], 29.0 / 3, 1e-12);
  // A column pair with one usable row has no covariance.
  EXPECT_EQ(s.run(mat("b", {{1, 2147483647}, {2, 5}}) + "textout(cov(b))"),
            QStringList({"0.5\t2147483647\t", "2147483647\t2147483647\t"}));
  EXPECT_TRUE(s.messages().empty());
}

TEST(ScriptStatistics, RandomNumbersRepeatFromProgramStart) {
  const QString script = "textout(normal(0, 1)); textout(normal(0, 1)); textout(gamma(3))";
  QStringList first, second;
  {
    procbench s;
    first = s.run(script);
  }
  {
    procbench s;
    second = s.run(script);
    EXPECT_EQ(s.run("textout(normal(5, 0)); textout(gamma(0)); textout(gamma(-2))"),
              QStringList({"5", "0", "0"}));
  }
  ASSERT_EQ(first.size(), 3);
  EXPECT_EQ(first, second);
  EXPECT_NE(first[0], first[1]);
  EXPECT_GT(first[2].toDouble(), 0);
}

TEST(ScriptMenu, ClickmenuRunsTheCommandOfItsCaption) {
  procbench s;
  groupsheet(s);
  s.bench.fill(QStringLiteral("-\nw\n7\n8\n9\n10"), firstdatacol + 3, typerow);
  // The window copies the selection of the moment, not the run's copy made before.
  s.run("a := spreadsheet_array; clickmenu('select all'); clickmenu('SUMMARY STATISTICS')");
  EXPECT_TRUE(s.messages().empty());
  auto* summary = s.bench.mainform().findChild<TunisummaryForm*>();
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(summary->isVisible());
  ASSERT_TRUE(summary->columns);
  // x, y and w: the group column is no data column.
  ASSERT_EQ(summary->columns->numcolumns, 3);
  EXPECT_EQ(summary->columns->columnlist[2]->name, "w");
  EXPECT_EQ(summary->columns->columnlist[2]->nall, 4);

  // Nothing happens for a caption that is not one exactly.
  s.bench.selectcells(firstdatacol, firstdatarow, firstdatacol, firstdatarow);
  const Tgridselection before = s.bench.mainform().MainGrid->selection();
  EXPECT_TRUE(
      s.run("clickmenu('PRINCIPAL COMPONENTS (PCA)'); clickmenu(' SELECT ALL'); clickmenu('SELECT ALL ');"
            "clickmenu('UNITARY ASSOCIATIONS'); clickmenu('OPEN SCRIPTING'); clickmenu('WEIGHTED AVERAGE');"
            "textout('after')") == QStringList({"after"}));
  EXPECT_TRUE(s.messages().empty());
  EXPECT_TRUE(s.bench.mainform().MainGrid->selection() == before);
  EXPECT_EQ(s.bench.mainform().findChild<TpcaForm*>(), nullptr);
}

// A Transform command on a selection large enough for the background has written the sheet when
// clickmenu returns, so the script reads the ranks and not the values.
TEST(ScriptMenu, ClickmenuOfATransformWaitsForItsCells) {
  procbench s;
  const int n = static_cast<int>(foregroundtransformvalues) + 1000;
  QString column = QStringLiteral("-\nv");
  for (int k = 1; k <= n; ++k)
    column += QStringLiteral("\n%1").arg(10 * k);
  s.bench.fill(column, firstdatacol, typerow);
  // The values 10, 20, ... rise with the row: their ranks are the row numbers.
  EXPECT_EQ(s.run(QStringLiteral("clickmenu('select all'); clickmenu('CONVERT TO RANKS');"
                                 "c := spreadsheet_column(1); textout(c[1]); textout(c[%1])")
                      .arg(n)),
            QStringList({"1", QString::number(n)}));
  EXPECT_TRUE(s.messages().empty());
}

TEST(ScriptMenu, CaptionsReachTheirItems) {
  procbench s;
  groupsheet(s);
  s.bench.useplaceholders();
  struct reached {
    const char* caption;
    const char* windowclass;
  };
  // "mixture analysis" in small letters: captions are matched whatever their case.
  const reached cases[] = {{"LOGARITHMIC SPIRAL", "TlogspiralForm"}, {"mixture analysis", "TmixtureForm"}};
  for (const reached& c : cases) {
    SCOPED_TRACE(c.caption);
    s.run(QStringLiteral("clickmenu('%1')").arg(QLatin1String(c.caption)));
    Tplaceholderform* window = nullptr;
    for (auto* w : s.bench.mainform().findChildren<Tplaceholderform*>())
      if (w->classname() == QLatin1String(c.windowclass)) window = w;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->calls().size(), 1u);
  }
  // The irregular caption reaches UMAP, not its ISOMAP neighbour.
  s.run(QStringLiteral("clickmenu('NONLINEAR ORDINATION')"));
  EXPECT_EQ(s.bench.mainform().findChildren<TumapForm*>().size(), 1u);
  EXPECT_TRUE(s.bench.mainform().findChildren<TisomapForm*>().isEmpty());
}

TEST(ScriptMenu, ExitClosesTheProgramAndEndsTheScript) {
  procbench s;
  s.bench.mainform().show();
  s.bench.mainform().dirtyflag = false;
  EXPECT_TRUE(s.run("clickmenu('EXIT'); textout('after')").isEmpty());
  EXPECT_TRUE(s.messages().empty());
  EXPECT_FALSE(s.bench.mainform().isVisible());
}

TEST(ScriptMenu, CaptionTable) {
  // The items no caption reaches: the whole of the Stratigraphy menu and these.
  const std::set<QString> unreachable = {
      "Edit/Undo",
      "Edit/Redo",
      "Edit/Insert more rows ...",
      "Edit/Insert more columns ...",
      "Edit/Remove",
      "Edit/Remove uninformative rows/columns ...",
      "Edit/Row colors/symbols ...",
      "Edit/Find ...",
      "Edit/Replace ...",
      "Edit/Fill ...",
      "Edit/Counter ...",
      "Edit/Rearrange/Grouped columns to multivar ...",
      "Edit/Rearrange/Grouped rows to multivar ...",
      "Edit/Rearrange/Observations to contingency table",
      "Edit/Rearrange/Stack grouped rows into columns",
      "Edit/Rearrange/Value pairs to matrix",
      "Plot/Vector plot",
      "Multivariate/Ordination/Nonlinear ordination (ISOMAP)",
      "Multivariate/Clustering/K-medoids",
      "Multivariate/Clustering/DBSCAN",
      "Multivariate/Classifiers/K-nearest neighbors",
      "Multivariate/Classifiers/Naive Bayes",
      "Multivariate/Calibration/Weighted average (WA)",
      "Multivariate/Phylogenetic/View tree collection",
      "Multivariate/Phylogenetic/PGLS",
      "Geometry/Landmarks (3D)/Common Allometric Component",
      "Geometry/Landmarks (3D)/Edit landmark lines/polygons",
      "Geometry/Outlines (2D)/Elliptic Fourier/EFA coefficients",
      "Geometry/Outlines (2D)/Elliptic Fourier/EFA PCA",
      "Geometry/Outlines (2D)/Elliptic Fourier/EFA Common Allom. Component",
      "Geometry/Outlines (2D)/Hangle Fourier/Hangle coefficients",
      "Geometry/Outlines (2D)/Eigenshapes",
      "Geometry/Multivariate allometry",
      "Geometry/Measure on image",
      "Script/Open scripting",
      "Help/Open Help",
      "Help/About Lumo",
  };
  // The captions that are not the item's text in capitals without " ..." or a closing remark.
  const std::set<QString> irregular = {
      "LOG",   "LANDMARKS TRANSFORM", "XY GRAPH WITH ERROR BARS", "NEIGHBOUR JOINING",
      "BOX M", "RIPLEYS K",           "NONLINEAR ORDINATION"};
  std::set<QString> captions, items;
  for (const Tscriptcaption& c : scriptcaptions()) {
    const QString caption = QString::fromLatin1(c.caption);
    SCOPED_TRACE(caption.toStdString());
    captions.insert(caption);
    const Tmenuitem* item = menuitembyname(QString::fromLatin1(c.itemname));
    ASSERT_NE(item, nullptr);
    items.insert(QString::fromLatin1(c.itemname));
    EXPECT_STRNE(item->menu, "Stratigraphy");
    EXPECT_EQ(unreachable.count(item->path()), 0u);
    QString text = QString::fromUtf8(item->caption);
    if (text.endsWith(" ...")) text.chop(4);
    text.remove(QRegularExpression(QStringLiteral(" \\([^()]*\\)$")));
    if (!irregular.count(caption)) {
      EXPECT_EQ(text.toUpper(), caption);
    }
  }
  EXPECT_EQ(captions.size(), 174u);
  EXPECT_EQ(items.size(), 174u);
  EXPECT_EQ(scriptcaptions().size(), 174u);
  for (const QString& path : unreachable)
    EXPECT_NE(findmenuitem(path), nullptr) << path.toStdString();
}

// The scripts page of the manual lists the program's routines, each with an example of its call: every
// routine it names is one the scripts can call, none is listed twice, and every example compiles as
// written (with its variables declared), so a user who copies one gets no compile error.
TEST(ScriptManual, EveryRoutineOfThePageExistsAndItsExampleCompiles) {
  QFile page(QStringLiteral(":/manual/scripts.html"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(page.readAll());
  procbench s;
  script::engine& engine = *s.form->Scripter;
  static const QRegularExpression row(
      QStringLiteral("<tr><td><code>(\\w+)</code></td>.*?<td><code>(.*?)</code></td></tr>"));
  static const QRegularExpression word(QStringLiteral("\\b[A-Za-z_]\\w*\\b"));
  static const QRegularExpression quoted(QStringLiteral("'[^']*'"));
  const std::set<std::string> keywords = {"true", "false", "nil", "div", "mod", "and",
                                          "or",   "not",   "xor", "shl", "shr"};
  std::set<std::string> listed;
  for (const QRegularExpressionMatch& m : row.globalMatch(html)) {
    const std::string name = m.captured(1).toLower().toStdString();
    SCOPED_TRACE(name);
    EXPECT_TRUE(listed.insert(name).second) << "listed twice";
    EXPECT_NE(engine.findroutine(name), nullptr) << "no such routine";
    QString example = m.captured(2);
    example.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    example.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // Every name that is neither a routine nor a constant is one of the example's variables.
    QString code = example;
    code.remove(quoted);
    std::set<QString> variables;
    for (const QRegularExpressionMatch& w : word.globalMatch(code)) {
      const std::string lower = w.captured(0).toLower().toStdString();
      if (!keywords.count(lower) && !engine.findroutine(lower) && !engine.findconstant(lower))
        variables.insert(w.captured(0));
    }
    QString text;
    if (!variables.empty())
      text = QStringLiteral("var ") + QStringList(variables.begin(), variables.end()).join(", ") +
             QStringLiteral(": variant;\n");
    text += QStringLiteral("begin\n") + example + QStringLiteral("\nend.");
    s.bench.messages().clear();
    engine.setsource(text.toStdString());
    EXPECT_TRUE(engine.compile()) << text.toStdString();
    EXPECT_TRUE(s.messages().empty()) << text.toStdString();
  }
  EXPECT_EQ(listed.size(), 64u);  // the program registers 64 routines
}

}  // namespace test_scriptprocs
