#include "sheet/selectioncopy.h"

#include <QHash>
#include <algorithm>
#include <climits>
#include <mutex>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "numlib/colornames.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "platform/dialogs.h"
#include "sheet/gridmodel.h"
#include "sheet/gridselection.h"

namespace lumo {

namespace {

// A longer normalised text is never taken for a number.
constexpr qsizetype maxnumberlength = 200;

const QString grouptype = QStringLiteral("Group"), stringtype = QStringLiteral("String");
const QString questionmark = QStringLiteral("?"), alllabel = QStringLiteral("All");

// Blanks and control characters, everything up to U+0020, removed at both ends.
QStringView trimmedview(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 0x20)
    ++b;
  while (e > b && s[e - 1].unicode() <= 0x20)
    --e;
  return s.sliced(b, e - b);
}
QString trimmedtext(const QString& s) {
  const QStringView view = trimmedview(s);
  return view.size() == s.size() ? s : view.toString();
}

enum class cellkind { missing, number, invalid };

// What changecommas turns into what: "." into "," under a comma separator, else "," into ".".
struct Tseparatorchange {
  char16_t from, to;
};
Tseparatorchange separatorchange(char separator) {
  return separator == ',' ? Tseparatorchange{u'.', u','} : Tseparatorchange{u',', u'.'};
}

// A lone nucleotide letter (upper case) reads as the code the sequence distances use; 0 for none.
char16_t nucleotidecode(char16_t letter) {
  switch (letter) {
  case u'A':
    return u'1';
  case u'T':
    return u'2';
  case u'C':
    return u'3';
  case u'G':
    return u'4';
  case u'U':
    return u'2';
  default:
    return 0;
  }
}

// A character as changecommas leaves it: an ASCII letter upper-cased, the separator the program
// does not use turned into the one it uses.
char16_t normalchar(char16_t ch, char16_t from, char16_t to) {
  if (ch >= u'a' && ch <= u'z') return static_cast<char16_t>(ch - u'a' + u'A');
  return ch == from ? to : ch;
}

// What changecommas and then the number test make of a cell's text, read in place: the trimmed
// text normalised into a small buffer, no string made. Without nucleotides a lone letter stays a text.
cellkind readcelltext(QStringView text, char separator, double& value, bool nucleotides = true) {
  const QStringView s = trimmedview(text);
  const qsizetype n = s.size();
  if (n == 0) return cellkind::missing;
  if (n > maxnumberlength) return cellkind::invalid;
  const auto [from, to] = separatorchange(separator);
  char buf[maxnumberlength];
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t ch = normalchar(s[i].unicode(), from, to);
    if (ch > 0x7F) return cellkind::invalid;  // no number has it, and no normalised "?" either
    buf[i] = static_cast<char>(ch);
  }
  if (n == 1) {
    if (buf[0] == '?') return cellkind::missing;
    if (const char16_t code = nucleotidecode(static_cast<char16_t>(buf[0]))) {
      if (!nucleotides) return cellkind::invalid;
      buf[0] = static_cast<char>(code);
    }
  }
  return strictstrtofloat(std::string_view(buf, static_cast<std::size_t>(n)), separator, value)
             ? cellkind::number
             : cellkind::invalid;
}

// A held number reads as its text would (the text is already what changecommas leaves, and the strict
// test reads it as the held value), so its text is not made.
cellkind readheldcell(const Tsheetcell& cell, char separator, double& value) {
  if (cell.isnumber()) {
    value = cell.number();
    return cellkind::number;
  }
  return readcelltext(cell.textview(), separator, value);
}

// The cell's text as changecommas leaves it, for the message that names it.
QString normalisedtext(const Tgridmodel& grid, int c, int r) {
  QString text = grid.cell(c, r);
  changecommas(text);
  return text;
}

// A large copy is read on all cores in blocks of rows: body(k, first, last) reads block k, rows first
// to last - 1 counted from 0, and writes only what belongs to them, so the copy is the same however
// the blocks are run. A small copy is one block; inside work that already runs on all cores the
// blocks run on the calling thread.
template <class Body>
void forrowblocks(int numrows, std::int64_t cells, Body&& body) {
  const std::int64_t blocks = cells < parallelcopycells ? 1 : (numrows + copyblockrows - 1) / copyblockrows;
  const int size = blocks == 1 ? numrows : copyblockrows;
  auto run = [&](std::int64_t k) {
    const int first = static_cast<int>(k) * size;
    body(k, first, std::min(numrows, first + size));
  };
  if (inparallelfor())
    for (std::int64_t k = 0; k < blocks; ++k)
      run(k);
  else
    parallelfor(blocks, run);
}

// Whether the count texts text(0) .. text(count - 1), cells of a column typed String, are all
// numbers, one at least, missing cells aside. A lone nucleotide letter is a text here: a column of
// bases is text by intent.
template <class Text>
bool allnumbers(int count, Text text) {
  const char separator = decimalseparator();
  bool anynumber = false;
  for (int k = 0; k < count; ++k) {
    double value = 0;
    switch (readcelltext(text(k), separator, value, false)) {
    case cellkind::missing:
      break;
    case cellkind::number:
      anynumber = true;
      break;
    case cellkind::invalid:
      return false;
    }
  }
  return anynumber;
}

void showinvalid(const QString& text, const QString& rowname, const QString& colname) {
  platform::showerror(QStringLiteral("Invalid value \"") + text + QStringLiteral("\" in row ") + rowname +
                      QStringLiteral(" column ") + colname);
}

// Row names, symbols and colours of the numrows grid rows from firstrow on.
void readrowattributes(const Tgridmodel& grid, int firstrow, int numrows, QStringList& names,
                       QStringList& symbols, TarrayCol& colors) {
  names.resize(numrows);
  symbols.resize(numrows);
  QString* name = names.data();
  QString* symbol = symbols.data();
  forrowblocks(numrows, 3 * static_cast<std::int64_t>(numrows), [&](std::int64_t, int first, int last) {
    // Rows mostly repeat the colour of the row above; the name lookup is done once per change.
    QString lastcolortext;
    Talphacolor lastcolor = opaqueblack;
    for (int i = first; i < last; ++i) {
      const int r = firstrow + i;
      name[i] = grid.cell(namecol, r);
      symbol[i] = validsymbol(grid.cell(symbolcol, r));
      const QString colortext = grid.cell(colorcol, r);
      if (colortext != lastcolortext) {
        lastcolortext = colortext;
        lastcolor =
            colortext.isEmpty() ? opaqueblack : colorfromtext(colortext.toStdString()).value_or(opaqueblack);
      }
      colors[i + 1] = lastcolor;
    }
  });
}

// The copies made from the spreadsheet that are still alive. A copy can be released on a worker
// thread when its task ends, hence the lock.
struct Tlivecopies {
  std::mutex lock;
  std::unordered_set<Tmyarray*> arrays;
  std::unordered_set<Tcolumns*> columns;
};
Tlivecopies& livecopies() {
  static Tlivecopies copies;
  return copies;
}

template <class T>
void remember(std::unordered_set<T*>& set, T* copy) {
  const std::lock_guard guard(livecopies().lock);
  set.insert(copy);
}

// The attributes of the copy's rows read afresh; true when one differs from what it held.
template <class T>
bool refreshcopy(const Tgridmodel& grid, T& copy) {
  if (copy.firstrow < firstdatarow || copy.numrows <= 0 || copy.firstrow + copy.numrows > grid.rowcount())
    return false;
  if (copy.rowcolors.length() != copy.numrows + 1) return false;
  QStringList names, symbols;
  TarrayCol colors(copy.numrows + 1, 0);
  readrowattributes(grid, copy.firstrow, copy.numrows, names, symbols, colors);
  bool same = names == copy.rownames && symbols == copy.rowsymbols;
  for (int i = 1; same && i <= copy.numrows; ++i)
    same = colors[i] == copy.rowcolors[i];
  if (same) return false;
  copy.rownames = names;
  copy.rowsymbols = symbols;
  copy.rowcolors = colors;
  return true;
}

// The group labels of grid column c over the block rows. A cell of exactly "?" is the missing group;
// any other text, trimmed, is a label compared without regard to case, named by its first spelling.
void readgroupcolumn(const Tgridmodel& grid, int c, int firstrow, int numrows, QStringList& names,
                     TarrayI& nums, int& count) {
  QHash<QString, std::int32_t> position;  // case-folded label -> group number
  for (int i = 1; i <= numrows; ++i) {
    const QString& text = grid.cell(c, firstrow + i - 1);
    if (text == questionmark) {
      nums[i] = missinggroup;
      continue;
    }
    QString label = trimmedtext(text);
    QString key = label.toCaseFolded();
    auto it = position.constFind(key);
    if (it == position.constEnd()) {
      names.append(label);
      it = position.insert(key, static_cast<std::int32_t>(names.size()));
    }
    nums[i] = *it;
  }
  count = static_cast<int>(names.size());
}

void allgroup(QStringList& names, TarrayI& nums, int& count) {
  names = QStringList{alllabel};
  nums.fill(1);
  count = 1;
}

// The grid rows and columns a selection can reach, clipped to the data cells of the grid.
struct Tscanrange {
  int c0, c1, r0, r1;
};

Tscanrange scanrange(const Tgridmodel& grid, const Tgridselection& selection) {
  return {std::max(firstdatacol, selection.left()), std::min(grid.colcount() - 1, selection.right()),
          std::max(firstdatarow, selection.top()), std::min(grid.rowcount() - 1, selection.bottom())};
}

// The first and last non-empty cell of column c between rows r0 and r1; false when there is none.
bool filledrows(const Tgridmodel& grid, int c, int r0, int r1, int& first, int& last) {
  int r = r0;
  while (r <= r1 && grid.cellempty(c, r))
    ++r;
  if (r > r1) return false;
  first = r;
  r = r1;
  while (grid.cellempty(c, r))
    --r;
  last = r;
  return true;
}

QStringList Tmyarray::*const groupnamesof[6] = {&Tmyarray::group1names, &Tmyarray::group2names,
                                                &Tmyarray::group3names, &Tmyarray::group4names,
                                                &Tmyarray::group5names, &Tmyarray::group6names};
TarrayI Tmyarray::*const groupnumsof[6] = {&Tmyarray::group1nums, &Tmyarray::group2nums,
                                           &Tmyarray::group3nums, &Tmyarray::group4nums,
                                           &Tmyarray::group5nums, &Tmyarray::group6nums};
int Tmyarray::*const numgroupsof[6] = {&Tmyarray::numgroups1, &Tmyarray::numgroups2, &Tmyarray::numgroups3,
                                       &Tmyarray::numgroups4, &Tmyarray::numgroups5, &Tmyarray::numgroups6};
QString Tmyarray::*const groupnameof[6] = {&Tmyarray::group1name, &Tmyarray::group2name,
                                           &Tmyarray::group3name, &Tmyarray::group4name,
                                           &Tmyarray::group5name, &Tmyarray::group6name};

}  // namespace

void changecommas(QString& s) {
  s = trimmedtext(s);
  const auto [from, to] = separatorchange(decimalseparator());
  // Most cells need no change: reading through a const view keeps them shared with the grid.
  const QString& view = s;
  for (qsizetype i = 0; i < view.size(); ++i) {
    const char16_t ch = view[i].unicode(), normal = normalchar(ch, from, to);
    if (normal != ch) s[i] = QChar(normal);
  }
  if (s.size() == 1)
    if (const char16_t code = nucleotidecode(view[0].unicode())) s = QString(QChar(code));
}

bool cellnumber(const QString& s, double& value) {
  if (s.isEmpty() || s.size() > maxnumberlength) return false;
  // A number is ASCII throughout, so any other character ends the test early.
  char buf[maxnumberlength];
  for (qsizetype i = 0; i < s.size(); ++i) {
    char16_t ch = s[i].unicode();
    if (ch > 0x7F) return false;
    buf[i] = static_cast<char>(ch);
  }
  return strictstrtofloat(std::string_view(buf, static_cast<std::size_t>(s.size())), decimalseparator(),
                          value);
}

// Only the cells inside the selection's range are visited: every other cell lies outside the range and
// could not count.
bool getarray(const Tgridmodel& grid, const Tgridselection& selection, TmyarrayP& arr, bool acceptempty) {
  arr.reset();

  // Which columns are taken, and the block: in column mode the non-empty cells of unmarked columns
  // inside the range still widen the block's rows and its first column.
  const Tscanrange range = scanrange(grid, selection);
  const bool columnmode = selection.mode() == Tselectmode::columns;
  int top = INT_MAX, bottom = -1, left = INT_MAX;
  std::vector<int> taken;
  for (int c = range.c0; c <= range.c1; ++c) {
    int first, last;
    if (!filledrows(grid, c, range.r0, range.r1, first, last)) continue;
    top = std::min(top, first);
    bottom = std::max(bottom, last);
    left = std::min(left, c);
    if (!columnmode || selection.iscolumnselected(c)) taken.push_back(c);
  }
  if (taken.empty()) {
    platform::showerror(QStringLiteral("No data selected"));
    return false;
  }

  auto a = std::make_unique<Tmyarray>();
  remember(livecopies().arrays, a.get());
  a->firstrow = top;
  a->firstcol = left;
  a->numrows = bottom - top + 1;
  const int numrows = a->numrows;
  for (int k = 0; k < 6; ++k)
    ((*a).*groupnumsof[k]).setlength(numrows + 1, 0);
  a->rowcolors.setlength(numrows + 1, 0);
  readrowattributes(grid, top, numrows, a->rownames, a->rowsymbols, a->rowcolors);

  std::vector<int> datacols, groupcols;
  for (int c : taken) {
    const QString& type = grid.cell(c, typerow);
    if (type == grouptype)
      groupcols.push_back(c);
    else if (type != stringtype)
      datacols.push_back(c);
    else if (!acceptempty && numberstypedastext(grid, c, top, bottom)) {
      // The copy leaves a text column out: one of numbers would silently be no part of the result.
      platform::showerror(typedastextmessage(grid.cell(c, namerow), c));
      return false;
    }
  }

  // Every data cell is checked, column by column from the top, before anything else can fail.
  const int numcolumns = static_cast<int>(datacols.size());
  a->numcolumns = numcolumns;
  a->datacolnums.setlength(numcolumns + 1, 0);
  a->arr.setlength(numrows + 1, numcolumns + 1, 0.0);
  for (int j = 1; j <= numcolumns; ++j) {
    const int c = datacols[j - 1];
    a->colnames.append(grid.cell(c, namerow));
    a->datatypes.append(grid.cell(c, typerow));
    a->datacolnums[j] = c;
  }
  // Each block notes the leftmost column with a cell that is no number, and that column's first such
  // row: the least of these over the blocks is the cell a check column by column from the top meets
  // first.
  struct Tblockscan {
    int badcol = INT_MAX, badrow = 0;
    bool anynumber = false;
  };
  std::vector<Tblockscan> scans(static_cast<std::size_t>(numrows / copyblockrows + 1));
  const char separator = decimalseparator();
  forrowblocks(numrows, static_cast<std::int64_t>(numrows) * numcolumns,
               [&](std::int64_t k, int first, int last) {
                 Tblockscan& scan = scans[static_cast<std::size_t>(k)];
                 for (int i = first + 1; i <= last; ++i) {
                   double* row = a->arr[i];
                   const int r = top + i - 1;
                   for (int j = 1; j <= numcolumns; ++j) {
                     double value = missingvalue;
                     switch (readheldcell(grid.heldcell(datacols[j - 1], r), separator, value)) {
                     case cellkind::missing:
                       row[j] = missingvalue;
                       break;
                     case cellkind::number:
                       row[j] = value;
                       scan.anynumber = true;
                       break;
                     case cellkind::invalid:
                       row[j] = missingvalue;
                       if (j < scan.badcol) {
                         scan.badcol = j;
                         scan.badrow = i;
                       }
                       break;
                     }
                   }
                 }
               });
  bool anynumber = false;
  const Tblockscan* bad = nullptr;
  for (const Tblockscan& scan : scans) {
    anynumber = anynumber || scan.anynumber;
    if (scan.badcol != INT_MAX && (!bad || scan.badcol < bad->badcol)) bad = &scan;
  }
  if (bad) {
    showinvalid(normalisedtext(grid, datacols[bad->badcol - 1], top + bad->badrow - 1),
                a->rownames[bad->badrow - 1], a->colnames[bad->badcol - 1]);
    return false;
  }
  if (!anynumber && !acceptempty) {
    platform::showerror(QStringLiteral("No valid data in array"));
    return false;
  }

  if (groupcols.size() > 6) {
    platform::showerror(QStringLiteral("Maximum six group columns allowed"));
    return false;
  }
  for (std::size_t k = 0; k < groupcols.size(); ++k) {
    const int c = groupcols[k];
    (*a).*groupnameof[k] = grid.cell(c, namerow);
    readgroupcolumn(grid, c, top, numrows, (*a).*groupnamesof[k], (*a).*groupnumsof[k], (*a).*numgroupsof[k]);
  }
  a->numgroups = static_cast<int>(groupcols.size());
  if (a->numgroups < 1) allgroup(a->group1names, a->group1nums, a->numgroups1);
  if (a->numgroups < 2) allgroup(a->group2names, a->group2nums, a->numgroups2);
  arr = std::move(a);
  return true;
}

void freearray(TmyarrayP& arr) { arr.reset(); }

bool numberstypedastext(const Tgridmodel& grid, int c, int top, int bottom) {
  if (grid.cell(c, typerow).trimmed().compare(stringtype, Qt::CaseInsensitive) != 0) return false;
  return allnumbers(bottom - top + 1, [&](int k) { return grid.cell(c, top + k); });
}

bool numberstypedastext(const Tcolumn& column) {
  if (column.datatype.trimmed().compare(stringtype, Qt::CaseInsensitive) != 0) return false;
  return allnumbers(static_cast<int>(column.strings.size()), [&](int k) { return column.strings[k]; });
}

QString typedastextmessage(const QString& name, int c) {
  const QString shown = name.trimmed().isEmpty() ? QString::number(c - firstdatacol + 1) : name.trimmed();
  return QStringLiteral(
             "Column \"%1\" holds text (String): its numbers are read only when its type is not String (or "
             "select the other columns to leave it out)")
      .arg(shown);
}

bool droptextcolumns(Tcolumns& columns) {
  for (const TcolumnP& col : columns.columnlist)
    if (numberstypedastext(*col)) {
      platform::showerror(typedastextmessage(col->name, col->colnum));
      return false;
    }
  std::erase_if(columns.columnlist, [](const TcolumnP& col) { return col->datatype == stringtype; });
  columns.numcolumns = static_cast<int>(columns.columnlist.size());
  return true;
}

int boundselected(const Tgridmodel& grid, const Tgridselection& selection, int& toprow, int& botrow,
                  int& leftcol, int& rightcol) {
  toprow = leftcol = 2147483647;
  botrow = rightcol = -2147483647;
  const Tscanrange range = scanrange(grid, selection);
  int count = 0;
  for (int c = range.c0; c <= range.c1; ++c) {
    int first, last;
    if (!selection.iscolumnselected(c) || !filledrows(grid, c, range.r0, range.r1, first, last)) continue;
    ++count;
    toprow = std::min(toprow, first);
    botrow = std::max(botrow, last);
    leftcol = std::min(leftcol, c);
    rightcol = std::max(rightcol, c);
  }
  return count;
}

bool getcolumns(const Tgridmodel& grid, const Tgridselection& selection, bool silent, TcolumnsP& columns) {
  columns.reset();
  int top, bottom, left, right;
  if (boundselected(grid, selection, top, bottom, left, right) == 0) {
    platform::showerror(QStringLiteral("No data columns selected"));
    return false;
  }

  auto set = std::make_unique<Tcolumns>();
  remember(livecopies().columns, set.get());
  set->firstrow = top;
  set->firstcol = left;
  set->numrows = bottom - top + 1;
  const int numrows = set->numrows;
  set->group1nums.setlength(numrows + 1, 0);
  set->group2nums.setlength(numrows + 1, 0);
  set->rowcolors.setlength(numrows + 1, 0);
  readrowattributes(grid, top, numrows, set->rownames, set->rowsymbols, set->rowcolors);

  // Every counted cell lies inside the bounds, so the bounds are all a column's cells can reach.
  std::vector<int> groupcols;
  std::vector<TcolumnP> made;
  for (int c = left; c <= right; ++c) {
    int first, last;
    if (!selection.iscolumnselected(c) || !filledrows(grid, c, top, bottom, first, last)) continue;
    const QString& type = grid.cell(c, typerow);
    if (type == grouptype) {
      groupcols.push_back(c);
      continue;
    }
    auto col = std::make_unique<Tcolumn>();
    col->name = grid.cell(c, namerow);
    col->datatype = type;
    col->colnum = c;
    col->firstrow = first;
    col->nall = last - first + 1;
    if (type == stringtype) {
      col->strings.reserve(col->nall);
      for (int r = first; r <= last; ++r)
        col->strings.append(grid.cell(c, r));
      col->n = col->nall;
    } else {
      col->vec.setlength(col->nall + 1, 0.0);
    }
    made.push_back(std::move(col));
  }

  // The numeric columns read in blocks of the block's rows; each block counts the numbers of every
  // column in its rows and notes each column's first row holding no number.
  std::vector<Tcolumn*> numeric;
  std::int64_t cells = 0;
  for (const TcolumnP& col : made)
    if (col->datatype != stringtype) {
      numeric.push_back(col.get());
      cells += col->nall;
    }
  const std::size_t width = numeric.size();
  const std::size_t blocks = static_cast<std::size_t>(numrows / copyblockrows + 1);
  std::vector<int> counts(blocks * width, 0), badrows(blocks * width, INT_MAX);
  const char separator = decimalseparator();
  forrowblocks(numrows, cells, [&](std::int64_t k, int first, int last) {
    int* count = counts.data() + static_cast<std::size_t>(k) * width;
    int* badrow = badrows.data() + static_cast<std::size_t>(k) * width;
    for (int r = top + first; r < top + last; ++r)
      for (std::size_t q = 0; q < width; ++q) {
        Tcolumn& col = *numeric[q];
        const int v = r - col.firstrow + 1;
        if (v < 1 || v > col.nall) continue;
        double value = missingvalue;
        switch (readheldcell(grid.heldcell(col.colnum, r), separator, value)) {
        case cellkind::number:
          col.vec[v] = value;
          ++count[q];
          break;
        case cellkind::invalid:
          badrow[q] = std::min(badrow[q], r);
          [[fallthrough]];
        case cellkind::missing:
          col.vec[v] = missingvalue;
          break;
        }
      }
  });

  std::vector<int> firstbad(width, INT_MAX);
  for (std::size_t q = 0; q < width; ++q) {
    numeric[q]->n = 0;
    for (std::size_t k = 0; k < blocks; ++k) {
      numeric[q]->n += counts[k * width + q];
      firstbad[q] = std::min(firstbad[q], badrows[k * width + q]);
    }
  }

  // The failures in the order of a check column by column: a value that is no number, then a
  // column without one.
  std::size_t q = 0;
  for (TcolumnP& col : made) {
    if (col->datatype != stringtype) {
      const int bad = firstbad[q++];
      if (bad != INT_MAX && !silent) {
        showinvalid(normalisedtext(grid, col->colnum, bad), grid.cell(namecol, bad), col->name);
        return false;
      }
    }
    if (col->n == 0) {
      platform::showerror(QStringLiteral("No valid data in column ") + col->name);
      return false;
    }
    set->columnlist.push_back(std::move(col));
  }
  set->numcolumns = static_cast<int>(set->columnlist.size());

  if (groupcols.size() > 2) {
    platform::showerror(QStringLiteral("Maximum two group columns allowed"));
    return false;
  }
  if (groupcols.size() > 0)
    readgroupcolumn(grid, groupcols[0], top, numrows, set->group1names, set->group1nums, set->numgroups1);
  if (groupcols.size() > 1)
    readgroupcolumn(grid, groupcols[1], top, numrows, set->group2names, set->group2nums, set->numgroups2);
  set->numgroups = static_cast<int>(groupcols.size());
  if (set->numgroups < 1) allgroup(set->group1names, set->group1nums, set->numgroups1);
  if (set->numgroups < 2) allgroup(set->group2names, set->group2nums, set->numgroups2);
  columns = std::move(set);
  return true;
}

// Each value of the first column is paired with the groups of its own block row, also when the column
// starts below the block's first row. Given one pointer for both sets, the split replaces its source
// instead of reading a released one.
void getgroups_ascolumns(const TcolumnsP& srcols, TcolumnsP& destcols) {
  if (&srcols != &destcols) destcols.reset();
  auto set = std::make_unique<Tcolumns>();
  remember(livecopies().columns, set.get());
  if (!srcols) {
    destcols = std::move(set);
    return;
  }
  const Tcolumns& src = *srcols;
  set->firstrow = src.firstrow;
  set->firstcol = src.firstcol;
  set->numrows = src.numrows;
  set->rowcolors.setlength(std::max(src.numrows, 0) + 1, 0);
  if (src.columnlist.empty() || src.columnlist[0]->datatype == stringtype) {
    destcols = std::move(set);
    return;
  }

  const Tcolumn& d = *src.columnlist[0];
  const int g1 = src.numgroups1, g2 = src.numgroups2;
  std::vector<std::vector<double>> pairs(static_cast<std::size_t>(std::max(g1, 0)) * std::max(g2, 0));
  const int offset = d.firstrow - src.firstrow;
  const int nall = std::min<int>(d.nall, static_cast<int>(d.vec.high()));
  for (int k = 1; k <= nall; ++k) {
    const int row = offset + k;
    if (row < 1 || row >= src.group1nums.length() || row >= src.group2nums.length()) continue;
    const std::int32_t i = src.group1nums[row], j = src.group2nums[row];
    if (i < 1 || i > g1 || j < 1 || j > g2) continue;  // the missing group, among others
    pairs[static_cast<std::size_t>(i - 1) * g2 + (j - 1)].push_back(d.vec[k]);
  }

  for (int i = 1; i <= g1; ++i)
    for (int j = 1; j <= g2; ++j) {
      const std::vector<double>& values = pairs[static_cast<std::size_t>(i - 1) * g2 + (j - 1)];
      auto col = std::make_unique<Tcolumn>();
      col->name = src.group1names.value(i - 1);
      col->name2 = src.group2names.value(j - 1);
      col->groupnum1 = i;
      col->groupnum2 = j;
      col->datatype = QStringLiteral("-");
      col->colnum = i;
      col->firstrow = set->firstrow;
      col->nall = static_cast<int>(values.size());
      col->vec.setlength(col->nall + 1, 0.0);
      std::copy(values.begin(), values.end(), col->vec.begin() + 1);
      col->n = static_cast<int>(
          std::count_if(values.begin(), values.end(), [](double x) { return !ismissing(x); }));
      set->columnlist.push_back(std::move(col));
    }
  set->numcolumns = static_cast<int>(set->columnlist.size());
  destcols = std::move(set);
}

Tmyarray::~Tmyarray() {
  auto& live = livecopies();
  const std::lock_guard guard(live.lock);
  live.arrays.erase(this);
}

Tcolumns::~Tcolumns() {
  auto& live = livecopies();
  const std::lock_guard guard(live.lock);
  live.columns.erase(this);
}

bool refreshrowattributes(const Tgridmodel& grid) {
  auto& live = livecopies();
  const std::lock_guard guard(live.lock);
  bool changed = false;
  for (Tmyarray* a : live.arrays)
    changed = refreshcopy(grid, *a) || changed;
  for (Tcolumns* c : live.columns)
    changed = refreshcopy(grid, *c) || changed;
  return changed;
}

void freecolumns(TcolumnsP& columns) { columns.reset(); }

}  // namespace lumo
