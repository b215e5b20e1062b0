// The Transform commands that rewrite the selected values in place, run from the menu on small sheets.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "app/mainUnit.h"
#include "numlib/numtext.h"
#include "sheet/gridmodel.h"
#include "support/commandbench.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_transforms {

// Drives one sheet through menu commands: sheet() fills it, run() selects a range and executes a
// command, and column() and columns() read the resulting texts back. sheet() has to come before
// run(), or an Undo would have no fixture to return to.
struct sheetbench : workbench {
  // The base class is constructed before these references, so mainform() can already be called
  // here; grid in turn relies on form being declared first.
  TmainForm& form = mainform();
  Tgridmodel& grid = form.grid();

  // The fixture's first line is the type row, its second the names, each row led by its name. It is
  // the state an Undo goes back to.
  void sheet(const QString& fixture) {
    fill(fixture, namecol, typerow);
    form.undosave(false);
  }
  void run(const QString& path, const QString& range = "all") {
    // A failed ASSERT returns from this helper only, so the calling test carries on and its own
    // checks run against a sheet the command may not have touched.
    ASSERT_TRUE(select(range)) << range.toStdString();
    ASSERT_EQ(command(path).status, outcome::ran) << path.toStdString();
    processevents();
  }
  // The data cells of data column j (1 for the first), data rows 1 to n.
  QStringList column(int j, int n) const {
    QStringList out;
    // Column 1 lies just right of the name column, so column(2, 3) reads grid column namecol + 2
    // in rows firstdatarow to firstdatarow + 2.
    for (int r = firstdatarow; r < firstdatarow + n; ++r)
      out << grid.cell(namecol + j, r);
    return out;
  }
  std::vector<QStringList> columns(int m, int n) const {
    std::vector<QStringList> out;
    for (int j = 1; j <= m; ++j)
      out.push_back(column(j, n));
    return out;
  }
};

// Cell texts against the expected ones: the same text, or with tolerance the same number to that
// relative precision.
void expectcells(const std::vector<QStringList>& got, const std::vector<QStringList>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t j = 0; j < want.size(); ++j) {
    ASSERT_EQ(got[j].size(), want[j].size());
    for (qsizetype i = 0; i < want[j].size(); ++i) {
      double g = 0, w = 0;
      // Numbers are compared only when both texts parse; otherwise the texts must match exactly,
      // even with a tolerance. The allowed gap is tol times the expected size but never less than
      // tol: with 1e-12, about 7.2e-11 at 71.86 and 1e-12 at 0.5.
      if (tol > 0 && strictstrtofloat(want[j][i].toStdString(), decimalseparator(), w) &&
          strictstrtofloat(got[j][i].toStdString(), decimalseparator(), g))
        EXPECT_NEAR(g, w, tol * std::max(1.0, std::abs(w))) << "column " << j + 1 << " row " << i + 1;
      else
        EXPECT_EQ(got[j][i], want[j][i]) << "column " << j + 1 << " row " << i + 1;
    }
  }
}

// Each command writes its values, records one undo state and is undone by one Undo.
TEST(transforms, columnandrowtransforms) {
  struct row {
    const char* name;
    QString command;
    QString fixture;
    std::vector<QStringList> expected;  // per data column, from data row 1
    double tol = 0;
  };
  // Worked by hand: the mean of 1, 2 and 3 is 2, leaving -1, 0 and 1; of 5, 3 and 5 the 3 gets
  // rank 1 and the two 5s share ranks 2 and 3 as 2.5; 1 of 1 + 3 is 25 percent, while the row -1,
  // 1 sums to zero and keeps its values; 3 and 4 are divided by the length 5. In the first
  // Bookstein case the baseline of length 2 is scaled to 1, which halves (1, 1) to (0.5, 0.5).
  const row cases[] = {
      {"log 10", "Transform/Log 10", columnsheet({{"a", {"10", "100", "?"}}}), {{"1", "2", "?"}}},
      {"subtract mean", "Transform/Subtract mean", columnsheet({{"a", {"1", "?", "2", "3"}}}),
       {{"-1", "?", "0", "1"}}},
      // R: rank(InsectSprays$count[1:12])
      {"ranks with ties",
       "Transform/Convert to ranks",
       filesheet("insectsprays12.txt", "\t-"),
       {{"2.5", "1", "10.5", "7", "7", "4", "2.5", "12", "9", "10.5", "7", "5"}}},
      {"ranks skip a missing value", "Transform/Convert to ranks", columnsheet({{"a", {"5", "?", "3", "5"}}}),
       {{"2.5", "?", "1", "2.5"}}},
      {"row percentage", "Transform/Row percentage", columnsheet({{"a", {"1", "-1"}}, {"b", {"3", "1"}}}),
       {{"25", "-1"}, {"75", "1"}}},
      // R: prop.table(as.matrix(USArrests[1:2, ]), 1) * 100
      {"row percentage of USArrests",
       "Transform/Row percentage",
       filesheet("usarrests2.txt", "\t-\t-\t-\t-"),
       {{"4.01948842874543", "2.73597811217510"},
        {"71.8635809987820", "71.9562243502052"},
        {"17.6613885505481", "13.1326949384405"},
        {"6.45554202192448", "12.17510259917921"}},
       1e-12},
      {"row normalize length", "Transform/Row normalize length", columnsheet({{"a", {"3"}}, {"b", {"4"}}}),
       {{"0.6"}, {"0.8"}}},
      {"Bookstein leaves a seventh column",
       "Transform/Landmarks/Bookstein fitting (2D)",
       columnsheet({{"x1", {"0"}}, {"y1", {"0"}}, {"x2", {"2"}}, {"y2", {"0"}}, {"x3", {"1"}}, {"y3", {"1"}}, {"odd", {"9"}}}),
       {{"0"}, {"0"}, {"1"}, {"0"}, {"0.5"}, {"0.5"}, {"9"}}},
      // A rotated and scaled baseline: landmark 2 at (0, 2) from landmark 1 at (1, 1); the third at
      // (3, 3) is 2 across and 2 up, which in the baseline's frame is (1, -1).
      {"Bookstein rotates the baseline",
       "Transform/Landmarks/Bookstein fitting (2D)",
       columnsheet({{"x1", {"1"}}, {"y1", {"1"}}, {"x2", {"1"}}, {"y2", {"3"}}, {"x3", {"3"}}, {"y3", {"3"}}}),
       {{"0"}, {"0"}, {"1"}, {"0"}, {"1"}, {"-1"}}},
      // Landmarks 1 and 2 coincide in the first row: no baseline.
      {"Bookstein without a baseline",
       "Transform/Landmarks/Bookstein fitting (2D)",
       columnsheet({{"x1", {"1", "0"}}, {"y1", {"1", "0"}}, {"x2", {"1", "2"}}, {"y2", {"1", "0"}},
                    {"x3", {"4", "1"}}, {"y3", {"5", "1"}}}),
       {{"?", "0"}, {"?", "0"}, {"?", "1"}, {"?", "0"}, {"?", "0.5"}, {"?", "0.5"}}},
  };
  for (const row& k : cases) {
    SCOPED_TRACE(k.name);
    sheetbench bench;
    bench.sheet(k.fixture);
    const int m = static_cast<int>(k.expected.size()), n = static_cast<int>(k.expected[0].size());
    const std::vector<QStringList> before = bench.columns(m, n);
    const int undopt = bench.form.undopt;
    // Cleared so that a true flag after the run can only come from the command.
    bench.form.dirtyflag = false;
    bench.run(k.command);
    // The text at index 0 is read only when the check fails, and then the list has at least one
    // entry.
    EXPECT_TRUE(bench.messages().texts().empty()) << bench.messages().texts()[0].toStdString();
    expectcells(bench.columns(m, n), k.expected, k.tol);
    EXPECT_TRUE(bench.form.dirtyflag);
    EXPECT_TRUE(bench.form.doundo);
    EXPECT_EQ(bench.form.undopt, undopt + 1);
    bench.run("Edit/Undo");
    EXPECT_EQ(bench.columns(m, n), before);
  }
}

TEST(transforms, removetrendwritestheresidualsintotheirownrows) {
  {
    SCOPED_TRACE("one column: x is the position, the line 0.5 + 0.8 x");
    sheetbench bench;
    bench.sheet(columnsheet({{"y", {"1", "3", "2", "4"}}}));
    bench.run("Transform/Remove trend");
    // The line gives 1.3, 2.1, 2.9 and 3.7 at positions 1 to 4, so the first residual is 1 - 1.3 =
    // -0.3 and the second 3 - 2.1 = 0.9. The texts must match exactly, so no binary rounding noise
    // may show in the cells.
    EXPECT_EQ(bench.column(1, 4), QStringList({"-0.3", "0.9", "-0.9", "0.3"}));
  }
  {
    SCOPED_TRACE("women");
    sheetbench bench;
    bench.sheet(filesheet("women.txt", "\t-\t-"));
    const int undopt = bench.form.undopt;
    bench.run("Transform/Remove trend");
    // R: residuals(lm(weight ~ height, women))
    const QStringList residuals = {"2.4166666666667584",  "0.9666666666666268",  "0.5166666666666413",
                                   "0.0666666666666444",  "-0.3833333333333525", "-0.8333333333333484",
                                   "-1.2833333333333448", "-1.7333333333333414", "-1.1833333333333367",
                                   "-1.6333333333333337", "-1.0833333333333288", "-0.5333333333333257",
                                   "0.0166666666666775",  "1.5666666666666806",  "3.1166666666666836"};
    // The first expected column is the sheet's own and only fills the place; the next check looks
    // at the heights.
    expectcells(bench.columns(2, 15), {bench.column(1, 15), residuals}, 1e-9);
    EXPECT_EQ(bench.column(1, 1), QStringList({"58"}));
    EXPECT_EQ(bench.form.undopt, undopt + 1);
    bench.run("Edit/Undo");
    EXPECT_EQ(bench.column(2, 15).first(), "115");
  }
  {
    SCOPED_TRACE("x and y starting in different rows");
    sheetbench bench;
    // Only rows 2 to 5 have both values, giving the pairs (2, 3), (3, 5), (4, 4) and (5, 6). The
    // residuals have to land in those same rows: packed from the top, -0.3 would stand in row 1.
    // Rows 1 and 6 get ?, even row 6 with its y of 9.
    bench.sheet(columnsheet({{"x", {"1", "2", "3", "4", "5", ""}}, {"y", {"", "3", "5", "4", "6", "9"}}}));
    bench.run("Transform/Remove trend");
    // R: residuals(lm(c(3, 5, 4, 6) ~ c(2, 3, 4, 5))); the line's intercept 1.7 is not exact in
    // binary, so the residuals may differ from R's in the 15th digit.
    expectcells({bench.column(2, 6)}, {{"?", "-0.3", "0.9", "-0.9", "0.3", "?"}}, 1e-13);
    EXPECT_EQ(bench.column(1, 6), QStringList({"1", "2", "3", "4", "5", ""}));
  }
  {
    SCOPED_TRACE("a String column takes no part");
    sheetbench bench;
    // With s left out, y is the only column, so x is the position again and the residuals are
    // those of the first case.
    bench.sheet("\tString\t-\nname\ts\ty\n1\tp\t1\n2\tq\t3\n3\tr\t2\n4\tt\t4");
    bench.run("Transform/Remove trend");
    EXPECT_EQ(bench.column(2, 4), QStringList({"-0.3", "0.9", "-0.9", "0.3"}));
    EXPECT_EQ(bench.column(1, 4), QStringList({"p", "q", "r", "t"}));
  }
}

// Refused input leaves the cells and the undo history as they were, and recording on.
TEST(transforms, badinputchangesnothing) {
  struct row {
    const char* name;
    QString command;
    QString fixture;
    QString message;
  };
  // Where column b holds the -1, column a alone could be transformed: a command that wrote 1 and 2
  // there before reaching the -1 would fail the comparison of the cells.
  const row cases[] = {
      {"three columns", "Transform/Remove trend",
       columnsheet({{"a", {"1", "2", "3"}}, {"b", {"2", "3", "5"}}, {"c", {"1", "4", "2"}}}),
       "Must select one or two columns"},
      {"only a group column", "Transform/Remove trend", "\tGroup\nname\tg\n1\ta\n2\tb\n3\ta",
       "Must select one or two columns"},
      {"two rows", "Transform/Remove trend", columnsheet({{"a", {"1", "2"}}, {"b", {"3", "5"}}}),
       "More than two values must be given"},
      {"constant x", "Transform/Remove trend", columnsheet({{"x", {"2", "2", "2"}}, {"y", {"1", "3", "2"}}}),
       "Zero variation on X"},
      {"constant y", "Transform/Remove trend", columnsheet({{"x", {"1", "2", "3"}}, {"y", {"4", "4", "4"}}}),
       "Zero variance on Y"},
      {"five columns for Bookstein", "Transform/Landmarks/Bookstein fitting (2D)",
       columnsheet({{"a", {"0"}}, {"b", {"0"}}, {"c", {"2"}}, {"d", {"0"}}, {"e", {"1"}}}),
       "At least six columns (three landmarks) must be selected"},
      {"log 10 of a negative value in the second column", "Transform/Log 10",
       columnsheet({{"a", {"10", "100"}}, {"b", {"1", "-1"}}}), "Can not log-transform zero or negative values"},
      {"log 10 of zero", "Transform/Log 10", columnsheet({{"a", {"0", "10"}}}),
       "Can not log-transform zero or negative values"},
  };
  for (const row& k : cases) {
    SCOPED_TRACE(k.name);
    sheetbench bench;
    bench.sheet(k.fixture);
    // Six columns are more than any fixture here fills, so a value written beside the data shows
    // up too.
    const std::vector<QStringList> before = bench.columns(6, 3);
    const int undopt = bench.form.undopt;
    bench.form.dirtyflag = false;
    bench.run(k.command);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: " + k.message});
    EXPECT_EQ(bench.columns(6, 3), before);
    EXPECT_EQ(bench.form.undopt, undopt);
    EXPECT_FALSE(bench.form.dirtyflag);
    EXPECT_TRUE(bench.form.doundo);
    // Typing a value has to add one undo state; if the refused command had left recording off,
    // undopt would stay where it was.
    bench.typeincell(firstdatacol, firstdatarow, "42");
    EXPECT_EQ(bench.form.undopt, undopt + 1);
    bench.run("Edit/Undo");
    EXPECT_EQ(bench.columns(6, 3), before);
  }
}

// Without a snapshot of a large sheet only the changed flag keeps Exit from losing the change.
TEST(transforms, largesheetjustopenedaskswhenquit) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.dat");
  {
    workbench writer;
    QString fixture = "\t-\t-\nname\ta\tb";
    // 1200 rows put the sheet past the 1000 checked below. The values run through 1 to 2 and 1 to
    // 3, so no row sums to zero and each of the six pairs occurs 200 times.
    for (int i = 1; i <= 1200; ++i)
      fixture += QString("\n%1\t%2\t%3").arg(i).arg(i % 2 + 1).arg(i % 3 + 1);
    writer.fill(fixture, namecol, typerow);
    ASSERT_EQ(writer.mainform().writeLumo(path), 0);
  }
  for (const QString command : {"Transform/Row percentage", "Edit/Rearrange/Value pairs to matrix"}) {
    SCOPED_TRACE(command.toStdString());
    sheetbench bench;
    bench.open(path);
    ASSERT_GT(bench.grid.rowcount(), 1000);
    // Were the flag already set, Exit could ask without any change by the command, and the
    // question would prove nothing.
    ASSERT_FALSE(bench.form.dirtyflag);
    bench.run(command);
    EXPECT_TRUE(bench.messages().texts().empty());
    // The answer is queued first because Exit asks its question while the command runs.
    bench.messages().queue(false);
    EXPECT_EQ(bench.command("File/Exit").status, workbench::outcome::ran);
    EXPECT_EQ(bench.messages().questions,
              std::vector<QString>{"There are unsaved changes. Do you really want to quit?"});
  }
}

}  // namespace test_transforms
