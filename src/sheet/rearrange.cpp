#include "sheet/rearrange.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "numlib/numtext.h"
#include "sheet/gridmodel.h"
#include "sheet/selectioncopy.h"

namespace lumo {

namespace {

QString celltext(const Tgridmodel& grid, int c, int r) {
  return c < grid.colcount() && r < grid.rowcount() ? grid.cell(c, r) : QString();
}

// A data row's colour and symbol as a new row has them, with the background rules.
void defaultrowlook(Tgridmodel& grid, int r) {
  setcellwithrules(grid, colorcol, r, QStringLiteral("Black"));
  grid.setcell(symbolcol, r, QStringLiteral("Dot"));
  grid.setbackground(symbolcol, r, antiquewhite);
  grid.setbackground(namecol, r, antiquewhite);
}

// A numeric column without the icon of the type it had.
void numericcolumn(Tgridmodel& grid, int c) {
  setcellwithrules(grid, c, typerow, QStringLiteral("-"));
  grid.setbackground(c, typerow, antiquewhite);
  grid.setbackground(c, namerow, antiquewhite);
}

// Columns and rows the grid gains are named by their column number and their data-row number.
void growcolumns(Tgridmodel& grid, int cols) {
  const int old = grid.colcount();
  if (cols <= old) return;
  grid.setcolcount(cols);
  for (int c = std::max(old, firstdatacol); c < cols; ++c) {
    numericcolumn(grid, c);
    grid.setcell(c, namerow, QString::number(c));
  }
}

// Makes room for a result of cols x rows grid cells. The rows and columns the sheet has beyond them
// stay while the sheet holds them all; when it would not, the surplus, emptied by the reshaping
// anyway, goes, so that the sheet is sized from what is written. Empty on success, else the refusal
// of a result the sheet cannot hold, with nothing changed.
QString makeroom(Tgridmodel& grid, qint64 cols, qint64 rows) {
  if (QString error = sheetsizeerror(rows, cols); !error.isEmpty()) return error;
  const qint64 keepcols = std::max<qint64>(cols, grid.colcount()),
               keeprows = std::max<qint64>(rows, grid.rowcount());
  if (sheetsizeerror(keeprows, keepcols).isEmpty()) {
    growcolumns(grid, static_cast<int>(keepcols));
    growrows(grid, static_cast<int>(keeprows));
    return QString();
  }
  // Shrinking first, so that the grid never passes through a size beyond the limit.
  grid.setsize(std::min(grid.colcount(), static_cast<int>(cols)),
               std::min(grid.rowcount(), static_cast<int>(rows)));
  growcolumns(grid, static_cast<int>(cols));
  growrows(grid, static_cast<int>(rows));
  return QString();
}

void emptydata(Tgridmodel& grid) {
  for (int r = firstdatarow; r < grid.rowcount(); ++r)
    for (int c = firstdatacol; c < grid.colcount(); ++c)
      if (!grid.cell(c, r).isEmpty()) grid.setcell(c, r, QString());
}

// The data cells of the used area, row by row, and its size.
struct Tusedblock {
  int rows = 0, cols = 0;
  std::vector<QString> texts;
  const QString& at(int r, int c) const { return texts[static_cast<std::size_t>(r - 1) * cols + (c - 1)]; }
};

bool readusedblock(const Tgridmodel& grid, Tusedblock& block) {
  int maxrow = 0, maxcol = 0;
  grid.boundgrid(maxrow, maxcol);
  if (maxrow < firstdatarow || maxcol < firstdatacol) return false;
  block.rows = maxrow - namerow;
  block.cols = maxcol - namecol;
  block.texts.reserve(static_cast<std::size_t>(block.rows) * block.cols);
  for (int r = firstdatarow; r <= maxrow; ++r)
    for (int c = firstdatacol; c <= maxcol; ++c)
      block.texts.push_back(grid.cell(c, r));
  return true;
}

// The distinct texts in order of first appearance, compared exactly; an empty text is one of them.
struct Tcategories {
  QStringList names;
  QHash<QString, int> index;
  int add(const QString& s) {
    auto it = index.constFind(s);
    if (it != index.constEnd()) return *it;
    names << s;
    return index[s] = static_cast<int>(names.size()) - 1;
  }
};

// The categories of the first two data columns of the used rows and each row's pair; the sheet is
// laid out as the table of them, every cell holding fill.
struct Tpairs {
  Tcategories rows, cols;
  std::vector<std::pair<int, int>> pairs;
  std::vector<QString> values;  // the third column's text of each row
};

Tpairs readpairs(const Tgridmodel& grid) {
  Tpairs p;
  int maxrow = 0, maxcol = 0;
  grid.boundgrid(maxrow, maxcol);
  for (int r = firstdatarow; r <= maxrow; ++r) {
    p.pairs.emplace_back(p.rows.add(celltext(grid, firstdatacol, r)),
                         p.cols.add(celltext(grid, firstdatacol + 1, r)));
    p.values.push_back(celltext(grid, firstdatacol + 2, r));
  }
  return p;
}

void laytable(Tgridmodel& grid, const Tpairs& p, const QString& fill) {
  const int nrows = static_cast<int>(p.rows.names.size()), ncols = static_cast<int>(p.cols.names.size());
  grid.setsize(ncols + firstdatacol, nrows + firstdatarow);
  for (int j = 0; j < ncols; ++j) {
    numericcolumn(grid, firstdatacol + j);
    grid.setcell(firstdatacol + j, namerow, p.cols.names[j]);
  }
  for (int i = 0; i < nrows; ++i) {
    defaultrowlook(grid, firstdatarow + i);
    grid.setcell(namecol, firstdatarow + i, p.rows.names[i]);
    for (int j = 0; j < ncols; ++j)
      grid.setcell(firstdatacol + j, firstdatarow + i, fill);
  }
}

}  // namespace

void growrows(Tgridmodel& grid, int rows) {
  const int old = grid.rowcount();
  if (rows <= old) return;
  grid.setrowcount(rows);
  for (int r = std::max(old, firstdatarow); r < rows; ++r) {
    defaultrowlook(grid, r);
    grid.setcell(namecol, r, QString::number(r - 2));
  }
}

bool hasusedarea(const Tgridmodel& grid) {
  int maxrow = 0, maxcol = 0;
  grid.boundgrid(maxrow, maxcol);
  return maxrow >= firstdatarow && maxcol >= firstdatacol;
}

bool transposesheet(Tgridmodel& grid) {
  int maxrow = 0, maxcol = 0;
  grid.boundgrid(maxrow, maxcol);
  if (maxrow < firstdatarow || maxcol < firstdatacol) return false;
  // The names row, the row-name column and the data.
  const int h = maxrow - namerow + 1, w = maxcol - namecol + 1;
  std::vector<QString> t;
  t.reserve(static_cast<std::size_t>(h) * w);
  for (int r = namerow; r <= maxrow; ++r)
    for (int c = namecol; c <= maxcol; ++c)
      t.push_back(grid.cell(c, r));

  Tgridupdate bracket(grid);
  grid.setsize(maxrow + 3, maxcol + 1);
  // Cell (c, r) goes to (r + 1, c - 1): column names become row names and back, the corner stays.
  for (int r = namerow; r <= maxrow; ++r)
    for (int c = namecol; c <= maxcol; ++c)
      grid.setcell(r + 1, c - 1, t[static_cast<std::size_t>(r - namerow) * w + (c - namecol)]);
  const int lastrow = grid.rowcount() - 1, lastcol = grid.colcount() - 1;
  for (int c = firstdatacol; c <= lastcol; ++c) {
    numericcolumn(grid, c);
    grid.setcell(c, lastrow, QString());
  }
  for (int r = firstdatarow; r <= lastrow; ++r) {
    defaultrowlook(grid, r);
    grid.setcell(lastcol, r, QString());
  }
  grid.setcell(namecol, lastrow, QString::number(lastrow - namerow));
  return true;
}

bool groupcolumnstomultivar(Tgridmodel& grid, int k, QString& error) {
  Tusedblock old;
  if (k < 1 || !readusedblock(grid, old)) return false;
  const int groups = old.cols / k;
  Tgridupdate bracket(grid);
  // Without a whole group nothing is written, so nothing needs room (a huge k would ask for a huge grid).
  // The result has a row per group and the old rows side by side.
  if (groups > 0) {
    error = makeroom(grid, static_cast<qint64>(old.rows) * k + firstdatacol, groups + firstdatarow);
    if (!error.isEmpty()) return false;
  }
  emptydata(grid);
  for (int g = 1; g <= groups; ++g)
    for (int r = 1; r <= old.rows; ++r)
      for (int p = 1; p <= k; ++p)
        grid.setcell(namecol + (r - 1) * k + p, namerow + g, old.at(r, (g - 1) * k + p));
  return true;
}

bool grouprowstomultivar(Tgridmodel& grid, int k, QString& error) {
  Tusedblock old;
  if (k < 1 || !readusedblock(grid, old)) return false;
  const int groups = old.rows / k;
  Tgridupdate bracket(grid);
  if (groups > 0) {
    error = makeroom(grid, static_cast<qint64>(k) * old.cols + firstdatacol, groups + firstdatarow);
    if (!error.isEmpty()) return false;
  }
  emptydata(grid);
  for (int g = 1; g <= groups; ++g)
    for (int j = 1; j <= k; ++j)
      for (int c = 1; c <= old.cols; ++c)
        grid.setcell(namecol + (j - 1) * old.cols + c, namerow + g, old.at((g - 1) * k + j, c));
  return true;
}

void observationstotable(Tgridmodel& grid) {
  const Tpairs p = readpairs(grid);
  Tgridupdate bracket(grid);
  laytable(grid, p, QStringLiteral("?"));
  // A later row with the same pair overwrites an earlier one.
  for (std::size_t k = 0; k < p.pairs.size(); ++k)
    grid.setcell(firstdatacol + p.pairs[k].second, firstdatarow + p.pairs[k].first, p.values[k]);
}

void valuepairstomatrix(Tgridmodel& grid) {
  const Tpairs p = readpairs(grid);
  const std::size_t ncols = p.cols.names.size();
  std::vector<int> counts(p.rows.names.size() * ncols, 0);
  for (const auto& [i, j] : p.pairs)
    ++counts[i * ncols + j];
  Tgridupdate bracket(grid);
  laytable(grid, p, QString());
  for (std::size_t k = 0; k < counts.size(); ++k)
    grid.setcell(firstdatacol + static_cast<int>(k % ncols), firstdatarow + static_cast<int>(k / ncols),
                 QString::number(counts[k]));
}

bool stackgroupedrows(Tgridmodel& grid, const Tmyarray& arr, QString& error) {
  const int groups = arr.numgroups1, n = arr.numcolumns;
  // The longest group sets the rows written.
  std::vector<int> sizes(static_cast<std::size_t>(std::max(groups, 0)) + 1, 0);
  int longest = 0;
  for (int i = 1; i <= arr.numrows; ++i)
    if (const std::int32_t g = arr.group1nums[i]; g >= 1 && g <= groups)
      longest = std::max(longest, ++sizes[g]);
  Tgridupdate bracket(grid);
  error = makeroom(grid, static_cast<qint64>(groups) * n + firstdatacol, longest + firstdatarow);
  if (!error.isEmpty()) return false;
  for (int c = firstdatacol; c < grid.colcount(); ++c)
    numericcolumn(grid, c);
  for (int g = 1; g <= groups; ++g)
    for (int c = 1; c <= n; ++c)
      grid.setcell(namecol + (g - 1) * n + c, namerow, arr.colnames.value(c - 1));
  emptydata(grid);
  std::vector<int> filled(static_cast<std::size_t>(std::max(groups, 0)) + 1, 0);
  for (int i = 1; i <= arr.numrows; ++i) {
    const std::int32_t g = arr.group1nums[i];
    if (g < 1 || g > groups) continue;  // a row whose group cell is "?"
    const int j = ++filled[g];
    for (int c = 1; c <= n; ++c) {
      const double v = arr.arr[i][c];
      grid.setcell(namecol + (g - 1) * n + c, namerow + j,
                   ismissing(v) ? QStringLiteral("?") : QString::fromStdString(formatg(v)));
    }
  }
  return true;
}

}  // namespace lumo
