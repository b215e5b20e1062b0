// The sheet's cells hold a number's general format as the number: every text reads back as typed,
// and every reader gets from a held number exactly what the text gave it before.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "sheet/gridmodel.h"
#include "sheet/gridselection.h"
#include "sheet/selectioncopy.h"
#include "sheet/transforms.h"

using namespace lumo;

namespace test_sheetcell {

// The digits of the general format as they were made before: through printf's %.*e.
std::string printfgeneral(double x, int precision, char separator) {
  if (!std::isfinite(x)) return std::isnan(x) ? "NAN" : (x > 0 ? "INF" : "-INF");
  if (x == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, x);
  std::string digits;
  bool negative = buf[0] == '-';
  const char* p = buf + (negative ? 1 : 0);
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
  std::string s = negative ? "-" : "";
  const int n = static_cast<int>(digits.size());
  if (exponent < -5 || exponent + 1 > precision) {
    s += digits[0];
    if (n > 1) s += separator + digits.substr(1);
    return s + "E" + std::to_string(exponent);
  }
  if (exponent >= 0) {
    if (n <= exponent + 1) return s + digits + std::string(exponent + 1 - n, '0');
    return s + digits.substr(0, exponent + 1) + separator + digits.substr(exponent + 1);
  }
  return s + "0" + separator + std::string(-exponent - 1, '0') + digits;
}

// Doubles over the whole range: plain decimals, wide magnitudes, integers, subnormals and the ends.
std::vector<double> manydoubles() {
  std::mt19937_64 gen(160);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> power(-320, 308);
  std::vector<double> xs = {0.0,     -0.0,
                            1.0,     -1.0,
                            0.1,     1e-5,
                            1e-6,    123456789012345.0,
                            1e15,    1234567890123456.0,
                            DBL_MAX, -DBL_MAX,
                            DBL_MIN, DBL_TRUE_MIN,
                            4e-320,  0.1 + 0.2};
  for (int i = 0; i < 20000; ++i) {
    xs.push_back(unit(gen) * std::pow(10.0, power(gen)));
    xs.push_back(std::round(unit(gen) * 1e6) / 1e3);
    std::uint64_t bits = gen();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) xs.push_back(x);
  }
  return xs;
}

TEST(sheetcell, generalformatasbefore) {
  for (double x : manydoubles())
    for (int precision : {1, 6, 15, 17})
      ASSERT_EQ(formatgeneral(x, precision, 0, '.'), printfgeneral(x, precision, '.'))
          << x << " " << precision;
  EXPECT_EQ(formatgeneral(1.5, 15, 0, ','), "1,5");
}

// The text a cell gives is the text it was given, held as a number only when it is one's general
// format.
TEST(sheetcell, textsreadbackastyped) {
  struct {
    const char* text;
    bool held;
  } const cases[] = {
      {"1.5", true},
      {"0", true},
      {"-2", true},
      {"0.00001", true},
      {"1E-6", true},
      {"1E20", true},
      {"123456789012345", true},
      {"1.23456789012346E15", true},
      {"-7.5E-300", true},
      {"007", false},
      {"1E3", false},
      {"1e20", false},
      {"1E+20", false},
      {"-0", false},
      {"1.50", false},
      {".5", false},
      {"+1", false},
      {"1.", false},
      {"?", false},
      {"", false},
      {" ", false},
      {" 1", false},
      {"1,5", false},
      {"NA", false},
      {"nan", false},
      {"INF", false},
      {"1E400", false},
      {"1234567890123456", false},
      {"4.9E-324", false},
      {"A", false},
      {"Black", false},
      {"1-2", false},
      {"--1", false},
      {"1E", false},
      {"E5", false},
      {"-", false},
      {"\u00bd", false},
  };
  Tgridmodel grid;
  grid.setsize(3, 3);
  for (const auto& k : cases) {
    const QString text = QString::fromUtf8(k.text);
    grid.setcell(1, 1, text);
    EXPECT_EQ(grid.cell(1, 1), text) << k.text;
    double x = 0;
    EXPECT_EQ(grid.storednumber(1, 1, x), k.held) << k.text;
    EXPECT_EQ(grid.cellempty(1, 1), text.isEmpty()) << k.text;
    // A copy of the cell, and the compare that decides whether a write changes anything.
    grid.setcell(2, 2, text);
    grid.setsize(3, 3);
    EXPECT_EQ(grid.cell(2, 2), text);
  }
}

// The old readers' path: changecommas, then the strict test with the program's separator.
bool oldread(const QString& text, double& x) {
  QString t = text;
  changecommas(t);
  return cellnumber(t, x);
}

// setcellnumber leaves the text formatg writes, and a held number is exactly what that text reads as,
// under either separator.
TEST(sheetcell, numberswrittenasformatgwrites) {
  const char saved = decimalseparator();
  const std::vector<double> xs = manydoubles();
  for (char sep : {'.', ','}) {
    setdecimalseparator(sep);
    Tgridmodel grid;
    grid.setsize(2, static_cast<int>(xs.size()));
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const int r = static_cast<int>(i);
      grid.setcellnumber(1, r, xs[i]);
      const QString want = QString::fromStdString(formatg(xs[i]));
      ASSERT_EQ(grid.cell(1, r), want) << xs[i];
      EXPECT_FALSE(grid.setcellnumber(1, r, xs[i]));  // the same text again changes nothing
      // Fifteen digits of the largest doubles read back beyond the range: those stay texts.
      double held = 0, old = 0;
      const bool readable = oldread(want, old);
      if (grid.storednumber(1, r, held)) {
        EXPECT_FALSE(want.contains(u','));  // a comma's text stays a text
        EXPECT_TRUE(readable) << xs[i];
        EXPECT_EQ(std::memcmp(&held, &old, sizeof held), 0) << xs[i];
      }
    }
  }
  setdecimalseparator(saved);
}

// The copies of a selection give the same values as reading every cell's text, under each separator,
// for a sheet of held numbers and texts that stay texts.
TEST(sheetcell, selectioncopiesreadasthetexts) {
  const char saved = decimalseparator();
  const QStringList texts = {"1.5",   "007", "1E3",   "-0",   "1.50",  "?", "",  " 2 ", "1,5",
                             "1.5e2", "0.1", "-3.25", "1E-6", "12345", "t", "c", "  ",  "1E400"};
  std::mt19937 gen(7);
  for (char sep : {'.', ','}) {
    setdecimalseparator(sep);
    const int rows = 300, cols = 5;
    Tgridmodel grid;
    grid.initializeGrid();
    grid.setsize(firstdatacol + cols, firstdatarow + rows);
    for (int r = firstdatarow; r < grid.rowcount(); ++r)
      for (int c = firstdatacol; c < grid.colcount(); ++c) {
        const int k = static_cast<int>(gen() % (texts.size() + 4));
        if (k < texts.size())
          grid.setcell(c, r, texts[k]);
        else
          grid.setcellnumber(c, r, std::ldexp(static_cast<double>(gen()), -16) - 30000);
      }
    // Column firstdatacol + 4 only numbers and "?", so that the whole block is readable.
    for (int r = firstdatarow; r < grid.rowcount(); ++r)
      if (r % 7 == 0)
        grid.setcell(firstdatacol + 4, r, "?");
      else
        grid.setcellnumber(firstdatacol + 4, r, r * 0.37);
    for (int c = firstdatacol; c < grid.colcount(); ++c) {
      SCOPED_TRACE(testing::Message() << sep << " column " << c);
      TcolumnsP columns;
      const Tgridselection one = Tgridselection::cellrange(c, firstdatarow, c, grid.rowcount() - 1);
      ASSERT_TRUE(getcolumns(grid, one, true, columns));
      const Tcolumn& col = *columns->columnlist[0];
      for (int k = 1; k <= col.nall; ++k) {
        const QString text = grid.cell(c, col.firstrow + k - 1);
        double want = missingvalue;
        QString t = text;
        changecommas(t);
        if (!(t.isEmpty() || t == "?") && !oldread(text, want)) want = missingvalue;
        EXPECT_EQ(std::memcmp(&col.vec[k], &want, sizeof want), 0) << text.toStdString();
      }
    }
    TmyarrayP arr;
    const int c = firstdatacol + 4;
    ASSERT_TRUE(
        getarray(grid, Tgridselection::cellrange(c, firstdatarow, c, grid.rowcount() - 1), arr, false));
    for (int i = 1; i <= arr->numrows; ++i) {
      const QString text = grid.cell(c, arr->firstrow + i - 1);
      double want = missingvalue;
      if (text != "?") {
        ASSERT_TRUE(oldread(text, want));
      }
      EXPECT_EQ(arr->arr[i][1], want) << text.toStdString();
    }
  }
  setdecimalseparator(saved);
}

// The commands as they were: every value written as the text formatg makes, one cell after another.
void oldwrite(Tgridmodel& grid, int c, int r, double x) {
  grid.setcell(c, r, QString::fromStdString(formatg(x)));
}

void oldlog10(Tgridmodel& grid, const Tcolumns& columns) {
  for (const TcolumnP& col : columns.columnlist)
    for (int k = 1; k <= col->nall; ++k)
      if (!ismissing(col->vec[k]))
        oldwrite(grid, col->colnum, col->firstrow + k - 1, std::log10(col->vec[k]));
}

void oldsubtractmean(Tgridmodel& grid, const Tcolumns& columns) {
  for (const TcolumnP& col : columns.columnlist) {
    const double m = mean(col->vec);
    for (int k = 1; k <= col->nall; ++k)
      if (!ismissing(col->vec[k])) oldwrite(grid, col->colnum, col->firstrow + k - 1, col->vec[k] - m);
  }
}

void oldrowpercentage(Tgridmodel& grid, const Tmyarray& arr) {
  for (int i = 1; i <= arr.numrows; ++i) {
    double sum = 0;
    for (int j = 1; j <= arr.numcolumns; ++j)
      if (!ismissing(arr.arr[i][j])) sum += arr.arr[i][j];
    if (sum == 0) continue;
    for (int j = 1; j <= arr.numcolumns; ++j)
      if (!ismissing(arr.arr[i][j]))
        oldwrite(grid, arr.datacolnums[j], arr.firstrow + i - 1, arr.arr[i][j] * 100 / sum);
  }
}

// Transforms on all cores write the texts the serial text-based routines wrote, cell for cell, on a
// table of more cells than one batch of writes and under each separator.
TEST(sheetcell, transformswriteasthetextroutines) {
  const char saved = decimalseparator();
  const int rows = 100003, cols = 3;
  std::mt19937_64 gen(11);
  std::lognormal_distribution<double> value(1, 2);
  std::vector<QString> texts(static_cast<std::size_t>(rows) * cols);
  for (QString& t : texts) {
    const auto k = gen() % 100;
    t = k == 0   ? QStringLiteral("?")
        : k == 1 ? QStringLiteral("007")
        : k == 2 ? QStringLiteral("1,5")
        : k == 3 ? QStringLiteral("1.50")
                 : QString::fromStdString(formatgeneral(value(gen), 1 + k % 15, 0, '.'));
  }
  for (char sep : {'.', ','}) {
    setdecimalseparator(sep);
    auto filled = [&] {
      auto grid = std::make_unique<Tgridmodel>();
      grid->initializeGrid();
      grid->setsize(firstdatacol + cols, firstdatarow + rows);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
          grid->setcell(firstdatacol + c, firstdatarow + r, texts[static_cast<std::size_t>(r) * cols + c]);
      return grid;
    };
    auto same = [&](const Tgridmodel& a, const Tgridmodel& b) {
      for (int r = firstdatarow; r < a.rowcount(); ++r)
        for (int c = firstdatacol; c < a.colcount(); ++c)
          if (a.cell(c, r) != b.cell(c, r)) {
            ADD_FAILURE() << sep << " cell " << c << "," << r << ": " << a.cell(c, r).toStdString() << " "
                          << b.cell(c, r).toStdString();
            return;
          }
    };
    auto grid = filled(), reference = filled();
    const Tgridselection all = Tgridselection::cellrange(firstdatacol, firstdatarow, firstdatacol + cols - 1,
                                                         firstdatarow + rows - 1);
    TcolumnsP columns;
    ASSERT_TRUE(getcolumns(*grid, all, true, columns));
    ASSERT_TRUE(log10columns(*grid, *columns));
    oldlog10(*reference, *columns);
    same(*grid, *reference);
    ASSERT_TRUE(getcolumns(*grid, all, true, columns));
    subtractmeancolumns(*grid, *columns);
    oldsubtractmean(*reference, *columns);
    same(*grid, *reference);
    grid = filled();
    reference = filled();
    TmyarrayP arr;
    ASSERT_TRUE(getarray(*grid, all, arr, false));
    EXPECT_TRUE(rowpercentage(*grid, *arr));
    oldrowpercentage(*reference, *arr);
    same(*grid, *reference);
  }
  setdecimalseparator(saved);
}

// Ranks as they were written by hand: each known value's place in the sorted column, tied values
// the mean of their places, each written as formatg's text.
void oldranks(Tgridmodel& grid, const Tcolumns& columns) {
  for (const TcolumnP& col : columns.columnlist) {
    std::vector<std::pair<double, int>> known;
    for (int k = 1; k <= col->nall; ++k)
      if (!ismissing(col->vec[k])) known.push_back({col->vec[k], k});
    std::sort(known.begin(), known.end());
    for (std::size_t i = 0; i < known.size();) {
      std::size_t j = i;
      while (j < known.size() && known[j].first == known[i].first)
        ++j;
      const double rank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
      for (; i < j; ++i)
        oldwrite(grid, col->colnum, col->firstrow + known[i].second - 1, rank);
    }
  }
}

// What the views are told: every range of changed cells and headers, in order.
struct Tchangelog {
  std::vector<std::array<int, 5>> told;
  explicit Tchangelog(Tgridmodel& grid) {
    QObject::connect(&grid, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& a, const QModelIndex& b) {
                       told.push_back({0, a.row(), a.column(), b.row(), b.column()});
                     });
    QObject::connect(&grid, &QAbstractItemModel::headerDataChanged, [this](Qt::Orientation o, int a, int b) {
      told.push_back({o == Qt::Horizontal ? 1 : 2, a, b, 0, 0});
    });
    QObject::connect(&grid, &QAbstractItemModel::modelReset, [this] { told.push_back({3, 0, 0, 0, 0}); });
  }
};

// Inside one update bracket, as the menu runs them, the commands on all cores leave the cells and tell
// the views the changes that writing each cell's text one after another did: on a table of more rows
// than a block of rows and more cells than a block of writes, with texts that are no numbers, empty
// cells, ties for the ranks, and a row that sums to zero.
TEST(sheetcell, commandsinabracketwriteasthetextroutines) {
  const int rows = 70001, cols = 3;
  std::mt19937_64 gen(160);
  std::lognormal_distribution<double> value(0, 3);
  std::vector<QString> texts(static_cast<std::size_t>(rows) * cols);
  for (QString& t : texts) {
    const auto k = gen() % 200;
    t = k == 0   ? QStringLiteral("?")
        : k == 1 ? QString()
        : k == 2 ? QStringLiteral("007")
        : k == 3 ? QStringLiteral("name")
        : k < 40 ? QString::number(1 + k % 7)  // ties
                 : QString::fromStdString(formatgeneral(value(gen), 1 + k % 15, 0, '.'));
  }
  // For the row percentage the names are missing values (a matrix holds numbers only), and a row
  // of values summing to zero keeps its cells.
  auto filled = [&](bool matrix = false) {
    auto grid = std::make_unique<Tgridmodel>();
    grid->initializeGrid();
    grid->setsize(firstdatacol + cols, firstdatarow + rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const QString& t = texts[static_cast<std::size_t>(r) * cols + c];
        grid->setcell(firstdatacol + c, firstdatarow + r, matrix && t == "name" ? QStringLiteral("?") : t);
      }
    if (matrix)
      for (int c = 0; c < cols; ++c)
        grid->setcell(firstdatacol + c, firstdatarow + 5000, c == 0 ? "2" : c == 1 ? "-2" : "?");
    return grid;
  };
  const Tgridselection all =
      Tgridselection::cellrange(firstdatacol, firstdatarow, firstdatacol + cols - 1, firstdatarow + rows - 1);
  using Tcolumnsplan = void (*)(const Tcolumns&, Tcellwrites&, const Tstepfunction&);
  struct {
    const char* name;
    Tcolumnsplan plan;
    void (*old)(Tgridmodel&, const Tcolumns&);
  } const columncommands[] = {
      {"ranks", rankcolumns, oldranks},
      {"subtract mean", subtractmeancolumns, oldsubtractmean},
      {"log 10", [](const Tcolumns& c, Tcellwrites& w, const Tstepfunction& s) { log10columns(c, w, s); },
       oldlog10},
  };
  auto same = [&](const Tgridmodel& a, const Tgridmodel& b) {
    for (int r = 0; r < a.rowcount(); ++r)
      for (int c = 0; c < a.colcount(); ++c)
        if (a.cell(c, r) != b.cell(c, r)) {
          ADD_FAILURE() << "cell " << c << "," << r << ": " << a.cell(c, r).toStdString() << " against "
                        << b.cell(c, r).toStdString();
          return;
        }
  };
  for (int workers : {1, 3, 8}) {
    Tparallelworkers run(workers);
    for (const auto& k : columncommands) {
      SCOPED_TRACE(testing::Message() << k.name << " on " << workers << " workers");
      auto grid = filled(), reference = filled();
      TcolumnsP columns;
      ASSERT_TRUE(getcolumns(*grid, all, true, columns));
      Tchangelog log(*grid), want(*reference);
      bool changed = false;
      {
        Tgridupdate bracket(*grid);
        Tcellwrites writes;
        k.plan(*columns, writes, {});
        writes.make();
        changed = writes.apply(*grid);
      }
      {
        Tgridupdate bracket(*reference);
        k.old(*reference, *columns);
      }
      EXPECT_TRUE(changed);
      same(*grid, *reference);
      EXPECT_EQ(log.told, want.told);
    }
    SCOPED_TRACE(testing::Message() << "row percentage on " << workers << " workers");
    auto grid = filled(true), reference = filled(true);
    TmyarrayP arr;
    ASSERT_TRUE(getarray(*grid, all, arr, false));
    Tchangelog log(*grid), want(*reference);
    {
      Tgridupdate bracket(*grid);
      Tcellwrites writes;
      rowpercentage(*arr, writes);
      EXPECT_TRUE(writes.apply(*grid));
    }
    {
      Tgridupdate bracket(*reference);
      oldrowpercentage(*reference, *arr);
    }
    same(*grid, *reference);
    EXPECT_EQ(log.told, want.told);
    EXPECT_EQ(grid->cell(firstdatacol, firstdatarow + 5000), "2");
  }
}

// Writes of numbers in any order, into the header and attribute cells too, leave the cells and the
// change marks that writing them one at a time leaves: in row order (put in on all cores), out of
// order, and with a cell written twice (the last write stays).
TEST(sheetcell, numberwritesmarkwhatsinglewritesmark) {
  struct Tcell {
    int c, r;
  };
  const int rows = 80000;
  std::vector<Tcell> inorder;
  for (int r = 0; r < rows; r += r < 4 ? 1 : 1 + r % 3)
    for (int c : {0, colorcol, namecol, firstdatacol, firstdatacol + 2})
      if (r % 5 || c >= firstdatacol) inorder.push_back({c, r});
  std::vector<Tcell> shuffled = inorder, twice = inorder;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  twice.insert(twice.begin() + 5, inorder[rows / 2]);
  twice.push_back(inorder[7]);
  const struct {
    const char* name;
    const std::vector<Tcell>& cells;
  } cases[] = {{"in row order", inorder}, {"shuffled", shuffled}, {"a cell twice", twice}};
  for (const auto& k : cases)
    for (bool bracketed : {true, false}) {
      SCOPED_TRACE(testing::Message() << k.name << (bracketed ? " in a bracket" : " alone"));
      Tgridmodel grid, reference;
      for (Tgridmodel* g : {&grid, &reference}) {
        g->initializeGrid();
        g->setsize(firstdatacol + 3, rows);
        // Some cells hold already what is written, so that they stay unchanged.
        for (std::size_t i = 0; i < k.cells.size(); i += 4)
          g->setcellnumber(k.cells[i].c, k.cells[i].r, (i % 17) * 0.25);
      }
      Tchangelog log(grid), want(reference);
      bool changed = false, wanted = false;
      {
        std::unique_ptr<Tgridupdate> bracket(bracketed ? new Tgridupdate(grid) : nullptr);
        Tcellwrites writes;
        for (std::size_t i = 0; i < k.cells.size(); ++i)
          writes.number(k.cells[i].c, k.cells[i].r, (i % 17) * 0.25);
        changed = writes.apply(grid);
      }
      {
        std::unique_ptr<Tgridupdate> bracket(bracketed ? new Tgridupdate(reference) : nullptr);
        for (std::size_t i = 0; i < k.cells.size(); ++i)
          wanted |= reference.setcellnumber(k.cells[i].c, k.cells[i].r, (i % 17) * 0.25);
      }
      EXPECT_EQ(changed, wanted);
      EXPECT_EQ(log.told, want.told);
      for (const Tcell& p : k.cells)
        ASSERT_EQ(grid.cell(p.c, p.r), reference.cell(p.c, p.r)) << p.c << "," << p.r;
    }
}

}  // namespace test_sheetcell
