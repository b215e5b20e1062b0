#include "sheet/transforms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <type_traits>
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
// A block is one core's share of making the cells.
constexpr std::int64_t blockwrites = 1 << 16;
// Rows of a row-wise command between two steps.
constexpr int steprows = 1024;

void step(const Tstepfunction& f, double done, double total) {
  if (f) f(done, total);
}

// The steps of a later part of the work, from share from to share to of the whole.
Tstepfunction part(const Tstepfunction& f, double from, double to) {
  if (!f) return {};
  return [f, from, to](double done, double total) { f(from + (to - from) * done / total, 1); };
}
}  // namespace transforms
const QString missingtext = QStringLiteral("?");

// Value k of a column stands in grid row firstrow + k - 1.
template <class F>
void forknownvalues(const Tcolumn& col, F&& visit) {
  for (int k = 1; k <= col.nall; ++k)
    if (!ismissing(col.vec[k])) visit(col.firstrow + k - 1, col.vec[k]);
}

// The number writes of rows 0 to rows - 1 in row order, made on all cores: count(i) tells how many
// row i writes, write(i, at) gives them from index at on and returns the index after its last.
// step as for Tcellwrites::make; the floating-point faults of the rows reach the caller.
template <class Count, class Write>
void inrowblocks(Tcellwrites& writes, int rows, const Tstepfunction& step, Count&& count, Write&& write) {
  if (rows <= 0) return;
  const std::int64_t blocks = (rows + transforms::steprows - 1) / transforms::steprows;
  std::vector<std::size_t> start(static_cast<std::size_t>(blocks) + 1, 0);
  parallelblocks(rows, transforms::steprows, [&](std::int64_t from, std::int64_t to) {
    std::size_t n = 0;
    for (auto i = static_cast<int>(from); i < to; ++i)
      n += count(i);
    start[static_cast<std::size_t>(from / transforms::steprows) + 1] = n;
  });
  std::partial_sum(start.begin(), start.end(), start.begin());
  const std::size_t first = writes.addnumbers(start.back());
  parallelblocks(
      rows, transforms::steprows,
      [&](std::int64_t from, std::int64_t to) {
        std::size_t at = first + start[static_cast<std::size_t>(from / transforms::steprows)];
        for (auto i = static_cast<int>(from); i < to; ++i)
          at = write(i, at);
      },
      step);
}

// value(j, v) or value(j, v, k) for each known value v, value k of each column j that admits,
// written grid row by grid row: the hand-over then fills the grid's rows one after another, not a
// column's cells across all of them.
template <class Admit, class Value>
void writebyrow(const Tcolumns& columns, Tcellwrites& writes, const Tstepfunction& step, Admit&& admit,
                Value&& value) {
  std::vector<std::size_t> used;
  int first = 0, last = -1;
  for (std::size_t j = 0; j < columns.columnlist.size(); ++j) {
    const Tcolumn& col = *columns.columnlist[j];
    if (!admit(col) || col.nall == 0) continue;
    first = used.empty() ? col.firstrow : std::min(first, col.firstrow);
    last = used.empty() ? col.firstrow + col.nall - 1 : std::max(last, col.firstrow + col.nall - 1);
    used.push_back(j);
  }
  if (used.empty()) return;
  auto known = [](const Tcolumn& col, int r, int& k) {
    k = r - col.firstrow + 1;
    return k >= 1 && k <= col.nall && !ismissing(col.vec[k]);
  };
  // Each block of rows counts its writes, then makes them at their places, on all cores: the list is
  // the one the rows give one after another.
  inrowblocks(
      writes, last - first + 1, step,
      [&](int i) {
        std::size_t n = 0;
        for (std::size_t j : used)
          if (int k; known(*columns.columnlist[j], first + i, k)) ++n;
        return n;
      },
      [&](int i, std::size_t at) {
        const int r = first + i;
        for (std::size_t j : used) {
          const Tcolumn& col = *columns.columnlist[j];
          int k;
          if (!known(col, r, k)) continue;
          if constexpr (std::is_invocable_v<Value&, std::size_t, double, int>)
            writes.setnumber(at++, col.colnum, r, value(j, col.vec[k], k));
          else
            writes.setnumber(at++, col.colnum, r, value(j, col.vec[k]));
        }
        return at;
      });
}

// The value a column holds in grid row r; rows outside its span are missing.
double valueinrow(const Tcolumn& col, int r) {
  const int k = r - col.firstrow + 1;
  return k >= 1 && k <= col.nall ? col.vec[k] : missingvalue;
}

// Every known value v of a row becomes v * times / d, d the row's divisor; a row whose divisor is 0
// stays. Cell (i, j) of the matrix copy stands in grid row firstrow + i - 1, column datacolnums[j].
template <class F>
void rewriterows(const Tmyarray& arr, Tcellwrites& writes, const Tstepfunction& step, double times, F&& divisor) {
  std::vector<double> divisors(static_cast<std::size_t>(std::max(arr.numrows, 0)));
  inrowblocks(
      writes, arr.numrows, step,
      [&](int i) {
        const double* row = arr.arr[i + 1];
        const double d = divisors[static_cast<std::size_t>(i)] = divisor(row);
        std::size_t n = 0;
        if (d != 0)
          for (int j = 1; j <= arr.numcolumns; ++j)
            n += !ismissing(row[j]);
        return n;
      },
      [&](int i, std::size_t at) {
        const double* row = arr.arr[i + 1];
        const double d = divisors[static_cast<std::size_t>(i)];
        if (d == 0) return at;
        for (int j = 1; j <= arr.numcolumns; ++j)
          if (!ismissing(row[j]))
            writes.setnumber(at++, arr.datacolnums[j], arr.firstrow + i, row[j] * times / d);
        return at;
      });
}

// The grid form of a command: its writes made and put into the grid at once.
template <class Plan>
bool writeplanned(Tgridmodel& grid, Plan&& plan) {
  Tcellwrites writes;
  plan(writes);
  writes.make();
  return writes.apply(grid);
}

}  // namespace

std::size_t Tcellwrites::addnumbers(std::size_t n) {
  const std::size_t first = writes_.size();
  writes_.resize(first + n);
  kinds_.resize(first + n, number_);
  return first;
}

void Tcellwrites::make(const Tstepfunction& step) {
  // Under another separator the written text is no held number's: each cell keeps it as a text.
  madeall_ = true;
  if (decimalseparator() != '.') return;
  const auto n = static_cast<std::int64_t>(writes_.size());
  const std::int64_t blocks = (n + transforms::blockwrites - 1) / transforms::blockwrites;
  // Steps between rounds of two blocks per core keep a stop prompt on a long run, also where the
  // program has fewer cores than the machine.
  const std::int64_t round = std::max<std::int64_t>(1, parallelworkers()) * 2;
  for (std::int64_t first = 0; first < blocks; first += round) {
    transforms::step(step, static_cast<double>(first), static_cast<double>(blocks));
    parallelfor(std::min(round, blocks - first), [&](std::int64_t k) {
      const std::int64_t b = first + k;
      for (std::int64_t i = b * transforms::blockwrites; i < std::min(n, (b + 1) * transforms::blockwrites); ++i)
        if (double held; kinds_[i] == number_ && Tsheetcell::heldnumber(writes_[i].held, held)) {
          writes_[i].held = held;
          kinds_[i] = held_;
        }
    });
  }
}

bool Tcellwrites::apply(Tgridmodel& grid) {
  if (!madeall_) make();
  bool changed = false;
  for (std::size_t i = 0; i < writes_.size(); ++i) {
    const Twrite& w = writes_[i];
    switch (kinds_[i]) {
      case held_: {
        // A run of held numbers goes in at once.
        std::size_t end = i + 1;
        while (end < writes_.size() && kinds_[end] == held_)
          ++end;
        changed |= grid.setheldnumbers(&writes_[i], end - i);
        i = end - 1;
        break;
      }
      case number_:
        changed |= grid.setcellnumber(w.c, w.r, w.held);
        break;
      default: {
        // True when the text changed, so that commands can tell a change from a rewrite of the same text.
        const QString& text = kinds_[i] == text_ ? texts_[static_cast<std::size_t>(w.held)] : missingtext;
        if (grid.cell(w.c, w.r) != text) {
          grid.setcell(w.c, w.r, text);
          changed = true;
        }
      }
    }
  }
  writes_ = {};
  kinds_ = {};
  texts_.clear();
  madeall_ = false;
  return changed;
}

void rewriteknownvalues(const Tcolumns& columns, Tcellwrites& writes, const Tstepfunction& step,
                        const std::function<bool(const Tcolumn&)>& admit,
                        const std::function<double(std::size_t j, double v)>& value) {
  writebyrow(columns, writes, step, admit, value);
}

bool log10columns(Tgridmodel& grid, const Tcolumns& columns) {
  bool positive = true;
  writeplanned(grid, [&](Tcellwrites& w) { positive = log10columns(columns, w); });
  return positive;
}

bool log10columns(const Tcolumns& columns, Tcellwrites& writes, const Tstepfunction& step) {
  const double total = static_cast<double>(columns.columnlist.size());
  double done = 0;
  for (const TcolumnP& col : columns.columnlist) {
    transforms::step(step, done++, 2 * total);
    if (col->datatype == transforms::stringtype) continue;
    bool positive = true;
    forknownvalues(*col, [&](int, double v) { positive = positive && v > 0; });
    if (!positive) return false;
  }
  writebyrow(
      columns, writes, transforms::part(step, 0.5, 1), [&](const Tcolumn& col) { return col.datatype != transforms::stringtype; },
      [](std::size_t, double v) { return std::log10(v); });
  return true;
}

void subtractmeancolumns(Tgridmodel& grid, const Tcolumns& columns) {
  writeplanned(grid, [&](Tcellwrites& w) { subtractmeancolumns(columns, w); });
}

void subtractmeancolumns(const Tcolumns& columns, Tcellwrites& writes, const Tstepfunction& step) {
  std::vector<double> means;
  for (const TcolumnP& col : columns.columnlist)
    means.push_back(col->datatype == transforms::stringtype || col->n == 0 ? 0 : mean(col->vec));
  writebyrow(
      columns, writes, step,
      [&](const Tcolumn& col) { return col.datatype != transforms::stringtype && col.n != 0; },
      [&](std::size_t j, double v) { return v - means[j]; });
}

void rankcolumns(Tgridmodel& grid, const Tcolumns& columns) {
  writeplanned(grid, [&](Tcellwrites& w) { rankcolumns(columns, w); });
}

void rankcolumns(const Tcolumns& columns, Tcellwrites& writes, const Tstepfunction& step) {
  // Each column's ranks by its values' places, then written row by row as the values stand.
  // The columns are ranked on all cores, one a piece.
  std::vector<std::vector<double>> ranks(columns.columnlist.size());
  parallelblocks(
      static_cast<std::int64_t>(columns.columnlist.size()), 1,
      [&](std::int64_t j, std::int64_t) {
        const Tcolumn& col = *columns.columnlist[static_cast<std::size_t>(j)];
        if (col.datatype == transforms::stringtype) return;
        TarrayD values(col.nall + 1, 0.0), places(col.nall + 1, 0.0);
        int k = 0;
        for (int i = 1; i <= col.nall; ++i)
          if (!ismissing(col.vec[i])) {
            ++k;
            values[k] = col.vec[i];
            places[k] = i;
          }
        // The heap sort leaves equal values in any order; rankties gives them all the same mean rank.
        sortpair(k, values, places);
        double ties = 0;
        rankties(k, values, ties);
        std::vector<double>& rank = ranks[static_cast<std::size_t>(j)];
        rank.assign(col.nall + 1, 0.0);
        for (int i = 1; i <= k; ++i)
          rank[static_cast<std::size_t>(places[i])] = values[i];
      },
      transforms::part(step, 0, 0.5));
  writebyrow(
      columns, writes, transforms::part(step, 0.5, 1), [&](const Tcolumn& col) { return col.datatype != transforms::stringtype; },
      [&](std::size_t j, double, int k) { return ranks[j][k]; });
}

Ttrendresult removetrend(Tgridmodel& grid, const Tcolumns& columns, QString& error) {
  Ttrendresult result = Ttrendresult::refused;
  writeplanned(grid, [&](Tcellwrites& w) { result = removetrend(columns, w, error); });
  return result;
}

Ttrendresult removetrend(const Tcolumns& columns, Tcellwrites& writes, QString& error) {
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
      writes.number(ycol.colnum, r, y[i] - (b * x[i] + a));
    else
      writes.missing(ycol.colnum, r);
  }
  return Ttrendresult::written;
}

bool rowpercentage(Tgridmodel& grid, const Tmyarray& arr) {
  return writeplanned(grid, [&](Tcellwrites& w) { rowpercentage(arr, w); });
}

void rowpercentage(const Tmyarray& arr, Tcellwrites& writes, const Tstepfunction& step) {
  rewriterows(arr, writes, step, 100, [&](const double* row) {
    double sum = 0;
    for (int j = 1; j <= arr.numcolumns; ++j)
      if (!ismissing(row[j])) sum += row[j];
    return sum;
  });
}

bool rownormalize(Tgridmodel& grid, const Tmyarray& arr) {
  return writeplanned(grid, [&](Tcellwrites& w) { rownormalize(arr, w); });
}

void rownormalize(const Tmyarray& arr, Tcellwrites& writes, const Tstepfunction& step) {
  rewriterows(arr, writes, step, 1, [&](const double* row) {
    double sumsq = 0;
    for (int j = 1; j <= arr.numcolumns; ++j)
      if (!ismissing(row[j])) sumsq += row[j] * row[j];
    return std::sqrt(sumsq);
  });
}

bool bookstein(Tgridmodel& grid, Tmyarray& arr, QString& error) {
  bool done = false;
  writeplanned(grid, [&](Tcellwrites& w) { done = bookstein(arr, w, error); });
  return done;
}

bool bookstein(Tmyarray& arr, Tcellwrites& writes, QString& error, const Tstepfunction& step) {
  if (arr.numcolumns < 6) {
    error = QStringLiteral("At least six columns (three landmarks) must be selected");
    return false;
  }
  meansubstitute(arr.arr);
  writes.reserve(static_cast<std::size_t>(arr.numrows) * static_cast<std::size_t>(arr.numcolumns));
  const int landmarks = arr.numcolumns / 2;
  for (int i = 1; i <= arr.numrows; ++i) {
    if (i % transforms::steprows == 1) transforms::step(step, i - 1, arr.numrows);
    const double* p = arr.arr[i];
    const int r = arr.firstrow + i - 1;
    const double x1 = p[1], y1 = p[2], dx = p[3] - x1, dy = p[4] - y1, D = dx * dx + dy * dy;
    const bool baseline = !ismissing(x1) && !ismissing(y1) && !ismissing(p[3]) && !ismissing(p[4]) && D != 0;
    for (int k = 1; k <= landmarks; ++k) {
      const double X = p[2 * k - 1], Y = p[2 * k];
      const bool known = baseline && !ismissing(X) && !ismissing(Y);
      if (known) {
        writes.number(arr.datacolnums[2 * k - 1], r, (dx * (X - x1) + dy * (Y - y1)) / D);
        writes.number(arr.datacolnums[2 * k], r, (dx * (Y - y1) - dy * (X - x1)) / D);
      } else {
        writes.missing(arr.datacolnums[2 * k - 1], r);
        writes.missing(arr.datacolnums[2 * k], r);
      }
    }
  }
  return true;
}

}  // namespace lumo
