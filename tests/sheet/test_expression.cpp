#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <cmath>

#include "analyses/sheet/expressionUnit.h"
#include "app/mainUnit.h"
#include "numlib/arrays.h"
#include "numlib/randomgenerators.h"
#include "sheet/gridmodel.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_expression {

// The parser alone: x is 4, every other name unknown; the messages it reports are collected.
struct parsed {
  bool error;
  bool matherror;
  double value;
  QStringList messages;
};

parsed parse(const QString& text) {
  QStringList messages;
  Tmathparser p(
      [](const QString& name, double& value) {
        if (name != u"X") return false;
        value = 4;
        return true;
      },
      [&](const QString& m) { messages << m; });
  p.FInput = text;
  p.Parse();
  return {p.ParseError, p.MathError, p.ParseValue, messages};
}

QString nested(const QString& open, const QString& middle, const QString& close, int times) {
  QString s = middle;
  for (int i = 0; i < times; ++i)
    s = open + s + close;
  return s;
}

TEST(mathparser, operatorsandfunctions) {
  struct row {
    const char* text;
    double value;
  };
  // By hand, from the grammar: unary minus binds tighter than "^", "^" is right-associative, MOD
  // rounds halves to even and keeps the sign of the rounded left operand.
  const row rows[] = {{"-2^2", 4},        {"2^3^2", 512},       {"2^-1", 0.5},
                      {"2 * -3", -6},     {"8/2/2", 2},         {"2-3-4", -5},
                      {"7 mod 3 * 2", 2}, {"7.5 mod 2", 0},     {"-7 mod 3", -1},
                      {"3 mod -2", 1},    {"2 * (7 mod 3)", 2}, {"x + 7 mod 3", 5},
                      {"round(2.5)", 2},  {"round(3.5)", 4},    {"trunc(-2.7)", -2},
                      {"gtzer(0)", 0},    {"gtzer(0.1)", 1},    {".5 * 2", 1},
                      {"2e3", 2000},      {"1.5E-2", 0.015},    {"sqrt(x)", 2},
                      {"SQRT(X)", 2},     {"sqr(x)", 16},       {"abs(-x)", 4},
                      {"0^0", 1},         {"(-2)^3", -8},       {"1 + 2 * 3", 7},
                      {"(1 + 2) * 3", 9}, {"ln(exp(1))", 1},    {"2147483647 + 1", missingvalue}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const parsed p = parse(r.text);
    EXPECT_FALSE(p.error);
    EXPECT_DOUBLE_EQ(p.value, r.value);
    EXPECT_TRUE(p.messages.isEmpty());
  }
}

TEST(mathparser, parseerrors) {
  struct row {
    const char* text;
    const char* message;
  };
  const row rows[] = {{"2 * 7 mod 3", "Expected operator"},
                      {"(2 * 7 mod 3)", "Expected operator or closing parenthesis."},
                      {"1.2.3", "Expected operator"},
                      {"x x", "Expected operator"},
                      {"x * .", "Expected expression"},
                      {"abs ()", "Expected expression"},
                      {"", "Expected expression"},
                      {"--2", "Expected expression"},
                      {"sqrtx", "Expected expression"},
                      {"sin x", "Expected opening parenthesis"},
                      {"(x", "Expected operator or closing parenthesis."},
                      {"x )", "Expected operator"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const parsed p = parse(r.text);
    EXPECT_TRUE(p.error);
    EXPECT_FALSE(p.matherror);
    EXPECT_EQ(p.value, 0);
    EXPECT_EQ(p.messages, QStringList{QString(r.message) + " - aborting"});
  }
}

TEST(mathparser, stacklimits) {
  const QString overflow = "Parser stack overflow - aborting";
  parsed p = parse(nested("(", "x", ")", 12));
  EXPECT_FALSE(p.error);
  EXPECT_EQ(p.value, 4);
  p = parse(nested("(", "x", ")", 13));
  EXPECT_TRUE(p.error);
  EXPECT_EQ(p.messages, QStringList{overflow});
  // Six "^" take seven operands: 1^1^...^1.
  p = parse("1" + QString("^1").repeated(6));
  EXPECT_FALSE(p.error);
  EXPECT_EQ(p.value, 1);
  p = parse("1" + QString("^1").repeated(7));
  EXPECT_EQ(p.messages, QStringList{overflow});
  // A long flat expression never deepens the stack, and its length is no limit.
  p = parse("1" + QString("+1").repeated(40000));
  EXPECT_FALSE(p.error);
  EXPECT_EQ(p.value, 40001);
}

TEST(mathparser, matherrors) {
  for (const char* text : {"ln(0)", "1/0", "sqrt(-1)", "asin(2)", "exp(11357)", "x mod 0.4", "round(2e9)",
                           "trunc(-2e9)", "sin(1e19)", "(-8)^0.5", "0^-1", "!"}) {
    SCOPED_TRACE(text);
    const parsed p = parse(text);
    EXPECT_TRUE(p.matherror);
    EXPECT_TRUE(p.error);
    EXPECT_TRUE(p.messages.isEmpty());
  }
  // The missing value passes through every function without a fault.
  for (const char* text : {"ln(2147483647 * 0)", "sqrt(-1 * 2147483647)", "2147483647 / 0"}) {
    SCOPED_TRACE(text);
    const parsed p = parse(text);
    EXPECT_FALSE(p.matherror);
    EXPECT_EQ(p.value, missingvalue);
  }
  // A malformed number: a message with no text of its own, and a math error.
  const parsed p = parse("2E");
  EXPECT_TRUE(p.matherror);
  EXPECT_EQ(p.messages, QStringList{" - aborting"});
}

// The steps of one parse, run for a cell, give what parsing the text for that cell gives: the value,
// the errors, the message, and the draws from both generators in their order (the next draw after
// the cell shows where each generator stands).
TEST(mathparser, compiledstepsgivewhattheparsegives) {
  struct outcome {
    bool error, matherror;
    double value;
    QStringList messages;
    double nextuniform, nextnormal;
    bool operator==(const outcome&) const = default;
  };
  auto seed = [] {
    setrandomseed(-2);
    resetnormalcache(0);
    secondrandomseed(159);
  };
  auto finish = [](const Tmathparser& p, const QStringList& messages) {
    return outcome{p.ParseError, p.MathError, p.ParseValue, messages, secondrandom(), normalrandom()};
  };
  const char* texts[] = {"-2^2",        "2^3^-1",         "7 mod 3 * 2", "x + 7 mod 3",   "-x mod 3",
                         "sqrt(x) * 2", "round(x / 8)",   "2147483647 + x", "ln(x - 4)", "1 / (x - 4)",
                         "!",           "1 + !",          "random !",    "! random",      "2E",
                         "random + 2E", "x x",            "random x",    "x random",      "2 * 7 mod 3",
                         "(x",          "sin x",          "",            "random * x + normal",
                         "normal - normal * random",      "exp(800 * x)", "random ^ 2 ^ random",
                         "(((random + 1) * 2) - normal)", "abs(-random) + trunc(normal * 10)"};
  std::vector<QString> all(std::begin(texts), std::end(texts));
  all.push_back(nested("(", "random", ")", 12));
  all.push_back(nested("(", "random", ")", 13));
  for (const QString& text : all) {
    SCOPED_TRACE(text.toStdString());
    QStringList parsedmessages, runmessages;
    seed();
    Tmathparser parser(
        [](const QString& name, double& value) {
          if (name == u"X") value = 4;
          else if (name == u"RANDOM") value = secondrandom();
          else if (name == u"NORMAL") value = normalrandom();
          else return false;
          return true;
        },
        [&](const QString& m) { parsedmessages << m; });
    parser.FInput = text;
    parser.Parse();
    const outcome parsed = finish(parser, parsedmessages);

    Tmathparser compiler({}, [](const QString&) { ADD_FAILURE() << "compiling reports nothing"; });
    compiler.FInput = text;
    const Tmathprogram program = compiler.compile([](const QString& name) {
      return name == u"X" ? 0 : name == u"RANDOM" ? 1 : name == u"NORMAL" ? 2 : -1;
    });
    seed();
    Tmathparser runner({}, [&](const QString& m) { runmessages << m; });
    runner.Run(program, [](int id, bool&) { return id == 0 ? 4 : id == 1 ? secondrandom() : normalrandom(); });
    EXPECT_EQ(runner.TokenError, parser.TokenError);
    EXPECT_TRUE(finish(runner, runmessages) == parsed);
  }
}

struct expression : testing::Test {
  workbench bench;
  TmainForm& form = bench.mainform();
  Tgridmodel& grid = form.grid();
  const QString type = grid.cell(firstdatacol, typerow);

  // Empties the data cells and names for the next case of a table.
  void reset() {
    for (int c = firstdatacol; c < grid.colcount(); ++c) {
      grid.setcell(c, typerow, type);
      for (int r = namerow; r < grid.rowcount(); ++r)
        grid.setcell(c, r, "");
    }
  }
  // Column names in the name row, then the cells from the first data row, lines by "\n", cells by "\t".
  void sheet(const QString& text) { bench.fill(text, firstdatacol, namerow); }
  // Opens the window on the selection, types the expression and presses Compute.
  void compute(const QString& range, const QString& text) {
    ASSERT_TRUE(bench.select(range));
    ASSERT_EQ(bench.command("Transform/Evaluate expression").status, workbench::outcome::ran);
    ASSERT_TRUE(bench.set("Edit1", text));
    ASSERT_TRUE(bench.click("computeButton"));
  }
  QStringList column(int j, int rows, int from = 1) {
    QStringList out;
    for (int r = 0; r < rows; ++r)
      out << grid.cell(firstdatacol + j - 1, firstdatarow + from - 1 + r);
    return out;
  }
  TexpressionForm* window() { return form.findChild<TexpressionForm*>(); }
};

TEST_F(expression, windowandlists) {
  sheet("A\tB\n1\t2");
  ASSERT_TRUE(bench.select("A1"));
  ASSERT_EQ(bench.command("Transform/Evaluate expression").status, workbench::outcome::ran);
  TexpressionForm* w = window();
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Evaluate expression");
  EXPECT_EQ(w->colListBox->count(), grid.colcount() - firstdatacol);
  EXPECT_EQ(w->colListBox->item(0)->text(), "%A");
  EXPECT_EQ(w->valListBox->count(), 19);
  EXPECT_EQ(w->funListBox->count(), 13);
  EXPECT_EQ(w->opsListBox->item(5)->text(), "mod");
  // Clicking builds the expression: a value without its explanation, a function with its parentheses.
  w->valListBoxItemClick(w->valListBox->item(8));
  w->opsListBoxItemClick(w->opsListBox->item(0));
  w->funListBoxItemClick(w->funListBox->item(0));
  w->colListBoxItemClick(w->colListBox->item(1));
  w->valListBoxItemClick(w->valListBox->item(18));
  EXPECT_EQ(w->Edit1->text(), "mean+abs ()%Bpi");
  EXPECT_EQ(w->Edit1->cursorPosition(), w->Edit1->text().size());
  ASSERT_TRUE(bench.click("closeButton"));
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(window(), w);  // only hidden
}

TEST_F(expression, cellvariablesandcolumnstatistics) {
  struct row {
    const char* cells;  // one column, cells by "\n"
    const char* text;
    std::vector<QString> expected;
  };
  // By hand; iqr on [1, 2, 3, 4] is 3.75 - 1.25 at positions (n + 1) p.
  const row rows[] = {{"1\n?\n3", "x * 2", {"2", "?", "6"}},
                      {"1\n2\n3", "u", {"0", "1", "2"}},
                      {"1\n2\n3", "d", {"2", "3", "0"}},
                      {"1\n2\n3", "integral", {"1", "3", "6"}},
                      {"1\n2\n3", "i", {"1", "2", "3"}},
                      {"1\n2\n3", "j + l + r", {"1", "1", "1"}},
                      {"5\n?\n1\n3", "median", {"3", "?", "3", "3"}},
                      {"1\n2\n3\n4", "iqr", {"2.5", "2.5", "2.5", "2.5"}},
                      {"1\n?\n3", "n", {"2", "?", "2"}},
                      {"1\n?\n3", "sum", {"4", "?", "4"}},
                      {"1\n?\n3", "min + max", {"4", "?", "4"}},
                      {"1\n2", "2147483647 * x", {"?", "?"}},
                      {"1\n2", "random * 0 + gtzer(normal + 100)", {"1", "1"}}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    reset();
    sheet(QString("A\n") + r.cells);
    compute("A1:A" + QString::number(r.expected.size()), r.text);
    EXPECT_EQ(column(1, static_cast<int>(r.expected.size())),
              QStringList(r.expected.begin(), r.expected.end()));
    EXPECT_TRUE(bench.messages().messages.empty());
  }
}

// Each column's figures are its own, whichever columns the selection holds. By hand: A's known values
// 5, 1, 3 have median 3, iqr 5 - 1 (positions 1 and 3 of the sorted three), min 1, max 5, n 3; B's
// 1 to 4 median 2.5, iqr 3.75 - 1.25; C's 10 to 40 median 25, iqr 37.5 - 12.5.
TEST_F(expression, columnstatisticsofeachcolumn) {
  sheet("A\tB\tC\n5\t1\t10\n?\t2\t20\n1\t3\t30\n3\t4\t40");
  compute("A1:C4", "median + 10 * iqr + 100 * min + 1000 * max + 10000 * n");
  EXPECT_EQ(column(1, 4), (QStringList{"35143", "?", "35143", "35143"}));
  EXPECT_EQ(column(2, 4), (QStringList{"44127.5", "44127.5", "44127.5", "44127.5"}));
  EXPECT_EQ(column(3, 4), (QStringList{"81275", "81275", "81275", "81275"}));
}

TEST_F(expression, neighboursandrows) {
  // l on the first column and r on the last are 0; between them the neighbours' cells of the same row.
  sheet("A\tB\tC\n1\t10\t100\n2\t20\t200");
  compute("A1:C2", "l * 1000 + r");
  EXPECT_EQ(column(1, 2), (QStringList{"10", "20"}));
  EXPECT_EQ(column(2, 2), (QStringList{"1100", "2200"}));
  EXPECT_EQ(column(3, 2), (QStringList{"10000", "20000"}));

  // Cells are read as they stand, so B sees A's new values; an unknown column name reads 0.
  reset();
  sheet("A\tB\n1\t10\n2\t20");
  compute("A1:B2", "%A + 1 + %Z");
  EXPECT_EQ(column(1, 2), (QStringList{"2", "3"}));
  EXPECT_EQ(column(2, 2), (QStringList{"3", "4"}));

  // A selection that starts lower reads the named column in the cell's own row.
  reset();
  sheet("A\tB\n1\t10\n2\t20\n3\t30\n4\t40\n5\t50");
  compute("A3:A5", "x + %b");
  EXPECT_EQ(column(1, 5), (QStringList{"1", "2", "33", "44", "55"}));
  EXPECT_EQ(column(2, 5), (QStringList{"10", "20", "30", "40", "50"}));

  // A in rows 1-3, B in rows 2-3: B's first value has A's row-2 value on its left.
  reset();
  sheet("A\tB\n1\t\n2\t7\n3\t8");
  compute("A1:B3", "l");
  EXPECT_EQ(column(2, 3), (QStringList{"", "2", "3"}));
  EXPECT_EQ(column(1, 3), (QStringList{"0", "0", "0"}));

  // A String column is left as it is but counts as a column; next to it a number column sees 0, and
  // a reference to one of its words is a math error of the cell.
  reset();
  sheet("S\tA\nx\t1\ny\t2");
  grid.setcell(firstdatacol, typerow, "String");
  compute("A1:B2", "l + j");
  EXPECT_EQ(column(1, 2), (QStringList{"x", "y"}));
  EXPECT_EQ(column(2, 2), (QStringList{"2", "2"}));
  compute("B1:B2", "%S");
  EXPECT_EQ(column(2, 2), (QStringList{"Error", "Error"}));
}

TEST_F(expression, decimalcommaandnumbers) {
  sheet("A\n1\n2");
  for (auto [text, first] : {std::pair{"2,5 * x", "2.5"}, std::pair{"x * 1e1", "25"}}) {
    compute("A1:A1", text);
    EXPECT_EQ(grid.cell(firstdatacol, firstdatarow), first);
  }
}

TEST_F(expression, parseerrorschangenothing) {
  for (const char* text : {"2 * 7 mod 3", "1.2.3", "x x", "x * .", "abs ()", "", "sin x", "(x", "1/0 + )"}) {
    SCOPED_TRACE(text);
    reset();
    sheet("A\n1\n2");
    form.dirtyflag = false;
    const int undos = static_cast<int>(form.undostatelist.count());
    bench.messages().clear();
    compute("A1:A2", text);
    EXPECT_EQ(column(1, 2), (QStringList{"1", "2"}));
    EXPECT_FALSE(form.dirtyflag);
    EXPECT_EQ(static_cast<int>(form.undostatelist.count()), undos);
    ASSERT_EQ(bench.messages().messages.size(), 1u);
    EXPECT_EQ(bench.messages().texts()[0].right(11), " - aborting");
    EXPECT_EQ(bench.messages().messages[0].kind, platform::msgkind::error);
  }
  EXPECT_TRUE(window()->history.isEmpty());
}

TEST_F(expression, matherrorsmarkcells) {
  const QString warning = "Warning: There were math errors, cells marked with \"Error\"";
  for (const char* text :
       {"ln(x - 1)", "1/(x - 1)", "sqrt(-x)", "asin(x + 1)", "exp(11357)", "exp(800 * x)", "0^-x", "!"}) {
    SCOPED_TRACE(text);
    reset();
    sheet("A\n1\n2");
    bench.messages().clear();
    compute("A1:A2", text);
    EXPECT_EQ(grid.cell(firstdatacol, firstdatarow), "Error");
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{warning});
    EXPECT_TRUE(form.dirtyflag);
  }
  // Only the cell that fails is marked.
  reset();
  sheet("A\n1\n2");
  compute("A1:A2", "ln(x - 1)");
  EXPECT_EQ(column(1, 2), (QStringList{"Error", "0"}));

  // A malformed number shows its bare message once (it was shown for every cell), then marks them.
  reset();
  sheet("A\n1\n2");
  form.undosave(true);  // the fixture as the state an Undo goes back to
  bench.messages().clear();
  compute("A1:A2", "2E");
  EXPECT_EQ(column(1, 2), (QStringList{"Error", "Error"}));
  EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{"Error:  - aborting", warning}));

  // The run is one step of the undo history.
  bench.messages().clear();
  ASSERT_EQ(bench.command("Edit/Undo").status, workbench::outcome::ran);
  EXPECT_EQ(column(1, 2), (QStringList{"1", "2"}));
}

TEST_F(expression, treesgirth) {
  QFile file(QString(LUMO_TEST_DATA) + "/trees.txt");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString trees = QString::fromUtf8(file.readAll()).trimmed();
  sheet(trees);
  // R: scale(trees$Girth)[c(1, 31)]
  compute("A1:A31", "(x - mean) / stdev");
  EXPECT_NEAR(grid.cell(firstdatacol, firstdatarow).toDouble(), -1.5768542123097871, 1e-12);
  EXPECT_NEAR(grid.cell(firstdatacol, firstdatarow + 30).toDouble(), 2.3426667208957017, 1e-12);
  // R: median(x); quantile(x, 0.75, type = 6) - quantile(x, 0.25, type = 6); length(x); sum(x)
  struct row {
    const char* text;
    double value;
  } rows[] = {{"median", 12.9}, {"iqr", 5}, {"n", 31}, {"sum", 410.7}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    sheet(trees);
    compute("A1:A31", r.text);
    EXPECT_NEAR(grid.cell(firstdatacol, firstdatarow).toDouble(), r.value, 1e-9);
    EXPECT_NEAR(grid.cell(firstdatacol, firstdatarow + 30).toDouble(), r.value, 1e-9);
  }
}

TEST_F(expression, history) {
  sheet("A\n1");
  compute("A1", "x*2");
  compute("A1", "x+1");
  TexpressionForm* w = window();
  EXPECT_EQ(w->history, (QStringList{"x*2", "x+1"}));
  auto key = [&](int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w->Edit1, &press);
  };
  key(Qt::Key_Up);
  EXPECT_EQ(w->Edit1->text(), "x*2");
  key(Qt::Key_Up);
  EXPECT_EQ(w->Edit1->text(), "x*2");
  key(Qt::Key_Down);
  EXPECT_EQ(w->Edit1->text(), "x+1");
  key(Qt::Key_Down);
  EXPECT_EQ(w->Edit1->text(), "");
  EXPECT_EQ(grid.cell(firstdatacol, firstdatarow), "3");
}

}  // namespace test_expression
