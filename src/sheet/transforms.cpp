#include "sheet/transforms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "sheet/gridmodel.h"
#include "sheet/selectioncopy.h"

namespace lumo {

namespace {

namespace transforms {
const QString stringtype = QStringLiteral("String");

// Numbers to write, made into cells on all cores (a number's text is the costly part) and then put
// into the grid one by one in the order given, as single writes would put them: the grid, its change
// bracket and the result are those of the serial run.
class Tnumberwrites {
public:
  explicit Tnumberwrites(Tgridmodel& grid) : grid_(grid) {}
  Tnumberwrites(const Tnumberwrites&) = delete;
  Tnumberwrites& operator=(const Tnumberwrites&) = delete;
  void add(int c, int r, double x) {
    writes_.push_back({c, r, x});
    if (writes_.size() >= batchwrites) flush();
  }
  // Writes what is left; true when a cell changed since the start.
  bool flush();

private:
  // A batch bounds the memory the made cells take; a block is one core's share of the work.
  static constexpr std::size_t batchwrites = 1 << 18;
  static constexpr std::int64_t blockwrites = 4096;
  struct Twrite {
    int c, r;
    double x;
  };
  Tgridmodel& grid_;
  std::vector<Twrite> writes_;
  bool changed_ = false;
};

bool Tnumberwrites::flush() {
  const auto n = static_cast<std::int64_t>(writes_.size());
  std::vector<Tsheetcell> made(writes_.size());
  std::vector<char> held(writes_.size(), 0);
  // Under another separator the written text is no held number's: each cell keeps it as a text.
  if (decimalseparator() == '.')
    parallelfor((n + blockwrites - 1) / blockwrites, [&](std::int64_t b) {
      for (std::int64_t i = b * blockwrites; i < std::min(n, (b + 1) * blockwrites); ++i)
        held[i] = made[i].setnumber(writes_[i].x);
    });
  for (std::int64_t i = 0; i < n; ++i) {
    const Twrite& w = writes_[i];
    changed_ |=
        held[i] ? grid_.setheldcell(w.c, w.r, std::move(made[i])) : grid_.setcellnumber(w.c, w.r, w.x);
  }
  writes_.clear();
  return changed_;
}

}  // namespace transforms
const QString missingtext = QStringLiteral("?");

// True when the text changed, so that commands can tell a change from a rewrite of the same text.
bool writecell(Tgridmodel& grid, int c, int r, const QString& text) {
  if (grid.cell(c, r) == text) return false;
  grid.setcell(c, r, text);
  return true;
}

// Value k of a column stands in grid row firstrow + k - 1.
template <class F>
void forknownvalues(const Tcolumn& col, F&& visit) {
  for (int k = 1; k <= col.nall; ++k)
    if (!ismissing(col.vec[k])) visit(col.firstrow + k - 1, col.vec[k]);
}

// The value a column holds in grid row r; rows outside its span are missing.
double valueinrow(const Tcolumn& col, int r) {
  const int k = r - col.firstrow + 1;
  return k >= 1 && k <= col.nall ? col.vec[k] : missingvalue;
}

// Every known value v of a row becomes v * times / d, d the row's divisor; a row whose divisor is 0
// stays. Cell (i, j) of the matrix copy stands in grid row firstrow + i - 1, column datacolnums[j].
template <class F>
bool rewriterows(Tgridmodel& grid, const Tmyarray& arr, double times, F&& divisor) {
  transforms::Tnumberwrites writes(grid);
  for (int i = 1; i <= arr.numrows; ++i) {
    const double* row = arr.arr[i];
    const double d = divisor(row);
    if (d == 0) continue;
    for (int j = 1; j <= arr.numcolumns; ++j)
      if (!ismissing(row[j])) writes.add(arr.datacolnums[j], arr.firstrow + i - 1, row[j] * times / d);
  }
  return writes.flush();
}

}  // namespace

bool log10columns(Tgridmodel& grid, const Tcolumns& columns) {
  for (const TcolumnP& col : columns.columnlist) {
    if (col->datatype == transforms::stringtype) continue;
    bool positive = true;
    forknownvalues(*col, [&](int, double v) { positive = positive && v > 0; });
    if (!positive) return false;
  }
  transforms::Tnumberwrites writes(grid);
  for (const TcolumnP& col : columns.columnlist) {
    if (col->datatype == transforms::stringtype) continue;
    forknownvalues(*col, [&](int r, double v) { writes.add(col->colnum, r, std::log10(v)); });
  }
  writes.flush();
  return true;
}

void subtractmeancolumns(Tgridmodel& grid, const Tcolumns& columns) {
  transforms::Tnumberwrites writes(grid);
  for (const TcolumnP& col : columns.columnlist) {
    if (col->datatype == transforms::stringtype || col->n == 0) continue;
    const double m = mean(col->vec);
    forknownvalues(*col, [&](int r, double v) { writes.add(col->colnum, r, v - m); });
  }
  writes.flush();
}

void rankcolumns(Tgridmodel& grid, const Tcolumns& columns) {
  transforms::Tnumberwrites writes(grid);
  for (const TcolumnP& col : columns.columnlist) {
    if (col->datatype == transforms::stringtype) continue;
    TarrayD values(col->nall + 1, 0.0), rows(col->nall + 1, 0.0);
    int k = 0;
    forknownvalues(*col, [&](int r, double v) {
      ++k;
      values[k] = v;
      rows[k] = r;
    });
    // The heap sort leaves equal values in any order; rankties gives them all the same mean rank.
    sortpair(k, values, rows);
    double ties = 0;
    rankties(k, values, ties);
    for (int i = 1; i <= k; ++i)
      writes.add(col->colnum, static_cast<int>(rows[i]), values[i]);
  }
  writes.flush();
}

Ttrendresult removetrend(Tgridmodel& grid, const Tcolumns& columns, QString& error) {
  std::vector<const Tcolumn*> data;
  for (const TcolumnP& col : columns.columnlist)
    if (col->datatype != transforms::stringtype) data.push_back(col.get());
  if (data.empty() || data.size() > 2) {
    error = QStringLiteral("Must select one or two columns");
    return Ttrendresult::refused;
  }
  const int n = columns.numrows;
  if (n < 3) {
    error = QStringLiteral("More than two values must be given");
    return Ttrendresult::refused;
  }
  const Tcolumn& ycol = *data.back();
  TarrayD x(n + 1, 0.0), y(n + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    const int r = columns.firstrow + i - 1;
    x[i] = data.size() == 1 ? i : valueinrow(*data.front(), r);
    y[i] = valueinrow(ycol, r);
  }
  if (stdev(x) == 0) {
    error = QStringLiteral("Zero variation on X");
    return Ttrendresult::refused;
  }
  if (stdev(y) == 0) {
    error = QStringLiteral("Zero variance on Y");
    return Ttrendresult::refused;
  }
  TarrayD sig(n + 1, 1.0);
  double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
  bool err = false;
  linefit(x, y, n, sig, 0, a, b, siga, sigb, chi2, q, false, err);
  if (err) return Ttrendresult::nofit;
  for (int i = 1; i <= n; ++i) {
    const bool known = !ismissing(x[i]) && !ismissing(y[i]);
    const int r = columns.firstrow + i - 1;
    if (known)
      grid.setcellnumber(ycol.colnum, r, y[i] - (b * x[i] + a));
    else
      writecell(grid, ycol.colnum, r, missingtext);
  }
  return Ttrendresult::written;
}

bool rowpercentage(Tgridmodel& grid, const Tmyarray& arr) {
  return rewriterows(grid, arr, 100, [&](const double* row) {
    double sum = 0;
    for (int j = 1; j <= arr.numcolumns; ++j)
      if (!ismissing(row[j])) sum += row[j];
    return sum;
  });
}

bool rownormalize(Tgridmodel& grid, const Tmyarray& arr) {
  return rewriterows(grid, arr, 1, [&](const double* row) {
    double sumsq = 0;
    for (int j = 1; j <= arr.numcolumns; ++j)
      if (!ismissing(row[j])) sumsq += row[j] * row[j];
    return std::sqrt(sumsq);
  });
}

bool bookstein(Tgridmodel& grid, Tmyarray& arr, QString& error) {
  if (arr.numcolumns < 6) {
    error = QStringLiteral("At least six columns (three landmarks) must be selected");
    return false;
  }
  meansubstitute(arr.arr);
  const int landmarks = arr.numcolumns / 2;
  for (int i = 1; i <= arr.numrows; ++i) {
    const double* p = arr.arr[i];
    const int r = arr.firstrow + i - 1;
    const double x1 = p[1], y1 = p[2], dx = p[3] - x1, dy = p[4] - y1, D = dx * dx + dy * dy;
    const bool baseline = !ismissing(x1) && !ismissing(y1) && !ismissing(p[3]) && !ismissing(p[4]) && D != 0;
    for (int k = 1; k <= landmarks; ++k) {
      const double X = p[2 * k - 1], Y = p[2 * k];
      const bool known = baseline && !ismissing(X) && !ismissing(Y);
      if (known) {
        grid.setcellnumber(arr.datacolnums[2 * k - 1], r, (dx * (X - x1) + dy * (Y - y1)) / D);
        grid.setcellnumber(arr.datacolnums[2 * k], r, (dx * (Y - y1) - dy * (X - x1)) / D);
      } else {
        writecell(grid, arr.datacolnums[2 * k - 1], r, missingtext);
        writecell(grid, arr.datacolnums[2 * k], r, missingtext);
      }
    }
  }
  return true;
}

}  // namespace lumo
