// The result tables of a unitary associations run: the range chart of the associations with its SVG
// file, the correlation of the samples, the reproducibility and distribution tables, the maximal
// cliques, the taxon tables (co-occurrences, frequency, diachronism, virtual edges) and the clique
// tables (statistics, contradictions, real arcs, the longest path and the cliques off it).
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <algorithm>
#include <limits>

#include "analyses/stratigraphy/stratchartwriter.h"
#include "analyses/stratigraphy/unitaryUnit.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "fileio/filetext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString whole(std::int64_t v) { return QString::number(v); }

// Groups are numbered from 1 while group1names is 0-based, so group 1 reads entry 0. A number of 0
// or past the list gives "?"; fillcorrtable relies on this for levels without a group.
QString groupname(const Tmyarray& a, std::int32_t g) {
  return g >= 1 && g <= a.group1names.size() ? a.group1names[g - 1] : QStringLiteral("?");
}

// The cell less a margin of one pixel, as every painted table fills it.
QRect inset(const QRect& cell) {
  return {cell.left() + 1, cell.top() + 1, cell.width() - 2, cell.height() - 2};
}

void fillcell(QPainter& canvas, const QRect& cell, QRgb color) {
  canvas.fillRect(inset(cell), QColor::fromRgba(color));
}

// The members 1..N of a taxon set, ascending.
std::vector<std::int32_t> members(const setofbyte16& s, std::int32_t N) {
  std::vector<std::int32_t> v;
  for (std::int32_t t = 1; t <= N; ++t)
    if (inset16(t, s)) v.push_back(t);
  return v;
}

// Starts a table of the run's size: no cell, colour or merge of an earlier run stays.
void resettable(Tresultgrid& grid, int cols, int rows, int fixedrows) {
  grid.setsize(cols, rows);
  grid.setfixedrows(fixedrows);
  grid.clearcells();
}

// The headers go into row 0 from column 0 on, so the table must already have its size when this
// runs. A column that needs no header, or one that stands apart, is set by the caller.
void setheaders(Tresultgrid& grid, std::initializer_list<const char*> headers) {
  int c = 0;
  for (const char* h : headers)
    grid.setcell(c++, 0, QLatin1String(h));
}

}  // namespace

// Builds the whole chart in memory from its arguments alone; uasaveButtonClick writes it to disk.
// The array is 1-based and must reach [U][N]. A name missing from the headers is drawn as empty
// text, since QStringList::value returns an empty string past the end.
QByteArray uachartsvg(const TarrayII& uaarray, std::int32_t U, std::int32_t N, const QStringList& headers,
                      bool discontinuities) {
  // C and R are the column and row counts of the table on screen, with its three leading columns
  // and its header row. With N = 10 and U = 5 they are 13 and 6, so the horizontal lines end at x
  // = 310, just past the last taxon line at 300, and the vertical ones at y = 200, just past the
  // last row at 190.
  const std::int32_t C = N + 3, R = U + 1;
  QByteArray out;
  auto put = [&out](const std::string& line) {
    out += QByteArray::fromStdString(line);
    out += "\r\n";
  };
  // Returns the number already in quotes, ready to stand as an attribute value. Numbers inside a
  // transform or a text element go through std::to_string instead, as quotes would break them.
  auto n = [](std::int64_t v) { return '"' + std::to_string(v) + '"'; };
  put(svghead(20 * C + 50, 20 * R + 80));
  for (std::int32_t i = 1; i <= C - 3; ++i) {
    put("<line x1=" + n(20 * i + 100) + " x2=" + n(20 * i + 100) + " y1=\"100\" y2=" + n(20 * R + 80) +
        " stroke-width=\"0.5\" stroke=\"black\" />");
    put("<text transform=\"translate(" + std::to_string(20 * i + 97) +
        ",96),rotate(90)\" font-size=\"12\" fill=\"black\" font-family=\"Arial\" text-anchor=\"end\">" +
        svgtext(headers.value(i - 1)) + "</text>");
  }
  // Row 1 is the top of the chart and shows association U, so the label and the array index are
  // both U - i + 1. With U = 5, row 1 is association 5 and row 5 is association 1.
  for (std::int32_t i = 1; i <= R - 1; ++i) {
    put("<line x1=\"110\" y1=" + n(20 * i + 90) + " y2=" + n(20 * i + 90) + " x2=" + n(20 * C + 50) +
        " stroke-width=\"0.5\" stroke=\"black\" />");
    put("<text x=\"85\" y=" + n(20 * i + 95) + " font-size=\"16\" fill=\"black\" font-family=\"Arial\">" +
        std::to_string(U - i + 1) + "</text>");
    for (std::int32_t j = 1; j <= C - 3; ++j) {
      const std::int32_t v = uaarray[U - i + 1][j];
      // The top left corner of a 16 unit square centred on the crossing of the two lines. For j =
      // 1 the square runs from 112 to 128 around the taxon line at 120, and for i = 1 from 102 to
      // 118 around the row line at 110.
      const std::string x = n(20 * j + 92), y = n(20 * i + 82);
      // A code 3 is filled like a 2 unless discontinuities are asked for, so the last branch below
      // sees a 3 only when they are. Code 0 draws nothing and leaves the crossing of the lines
      // visible.
      if (v == 2 || (v == 3 && !discontinuities))
        put("<rect x=" + x + " y=" + y + " width=\"16\" height=\"16\" fill=\"black\" stroke=\"none\" />");
      else if (v == 1)
        put("<rect x=" + x + " y=" + y + " width=\"16\" height=\"16\" fill=\"gray\" stroke=\"none\" />");
      else if (v == 3) {
        // The two diagonals of the same 16 unit square, which together make a cross.
        put("<line x1=" + x + " y1=" + y + " x2=" + n(20 * j + 108) + " y2=" + n(20 * i + 98) +
            " stroke-width=\"1\" stroke=\"black\" />");
        put("<line x1=" + n(20 * j + 108) + " y1=" + y + " x2=" + x + " y2=" + n(20 * i + 98) +
            " stroke-width=\"1\" stroke=\"black\" />");
      }
    }
  }
  put("</svg>");
  return out;
}

// Searches the dictionary from the start, so the first entry wins when a code occurs twice.
// Without a main form or a matching entry the code itself comes back; filldistributiongrid
// compares the result with its input to tell whether a name was found.
QString TunitaryForm::finddict(const QString& code) const {
  const TmainForm* m = mainForm();
  if (!m) return code;
  // The count and the two lists are separate fields, so the search stops at the shortest of the
  // three. A negative count is taken as 0 before the cast, which would otherwise turn it into a
  // huge unsigned number.
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(m->dictionarynum, 0)),
                                       std::min(m->dictionarycode.size(), m->dictionaryname.size()));
  for (std::size_t k = 0; k < n; ++k)
    if (m->dictionarycode[k] == code) return m->dictionaryname[k];
  return code;
}

// Sets what does not depend on a run: default sizes and the paint callbacks. The callbacks capture
// this and look up the form's data at each paint, so they need no renewal after a run. The fill
// methods later override the widths of single columns.
void TunitaryForm::setuptablegrids() {
  uaGrid->setdefaultcolwidth(20);
  uaGrid->setdefaultrowheight(20);
  uaGrid->setheaderrotation(90, 80);
  uaGrid->setcellafterdraw(
      [this](QPainter& canvas, const QRect& cell, int c, int r) { uaGridCellAfterDraw(canvas, cell, c, r); });
  corrGrid->setdefaultcolwidth(100);
  reproGrid->setdefaultcolwidth(32);
  reproGrid->setdefaultrowheight(20);
  reproGrid->setcellafterdraw([this](QPainter& canvas, const QRect& cell, int c, int r) {
    reproGridCellAfterDraw(canvas, cell, c, r);
  });
  distributionGrid->setdefaultcolwidth(32);
  distributionGrid->setdefaultrowheight(20);
  distributionGrid->setcellafterdraw([this](QPainter& canvas, const QRect& cell, int c, int r) {
    distributionGridCellAfterDraw(canvas, cell, c, r);
  });
  maxcliqGrid->setdefaultcolwidth(20);
  maxcliqGrid->setdefaultrowheight(20);
  maxcliqGrid->setheaderrotation(90, 80);
  maxcliqGrid->setcellafterdraw([this](QPainter& canvas, const QRect& cell, int c, int r) {
    maxcliqGridCellAfterDraw(canvas, cell, c, r);
  });
  cooccurGrid->setdefaultcolwidth(90);
  taxfreqGrid->setdefaultcolwidth(120);
  diachronGrid->setdefaultcolwidth(50);
  virtualedgesGrid->setdefaultcolwidth(150);
  statsGrid->setdefaultcolwidth(67);
  realarcsGrid->setdefaultcolwidth(120);
}

// Works out the code of each taxon in each association and keeps it in uar2, in the original taxon
// order. Code 2 is a taxon of the association, 3 the same but not observed there, 1 a taxon of no
// association placed by its cliques, and 0 absent. drawUAtable needs this done first and works on
// a copy in uaarray.
void TunitaryForm::prepareUA(const Tlevellist& ualist, const Tlevellist& cliqlist, const Tlevellist& levelist,
                             std::int32_t N) {
  const TmainForm* m = mainForm();
  const bool dictionary = m && m->dictionarynum != 0;
  {
    // The table is drawn once the values are ready, not by this change of the box.
    QSignalBlocker quiet(dictCheck);
    if (!dictionary) dictCheck->setChecked(false);
    dictCheck->setEnabled(dictionary);
  }
  const auto U = static_cast<std::int32_t>(ualist.size());
  uaM = U;
  uaN = N;
  // Both arrays are emptied before they get their new size, so the codes of an earlier run are
  // gone first. uaarray holds only zeros until drawUAtable copies uar2 into it.
  uaarray.setlength(0, 0);
  uar2.setlength(0, 0);
  // Associations and taxa are numbered from 1, so row 0 and column 0 exist but stay unused.
  uaarray.setlength(U + 1, N + 1, 0);
  uar2.setlength(U + 1, N + 1, 0);
  setofbyte16 inany{};
  for (std::int32_t i = 1; i <= U; ++i) {
    const setofbyte16& taxa = ualist[static_cast<std::size_t>(i - 1)]->taxa;
    addtoset(inany, taxa);
    for (std::int32_t t = 1; t <= N; ++t)
      if (inset16(t, taxa)) uar2[i][t] = 2;
  }
  // A taxon found in no association takes its range from the unmerged cliques that hold it, from
  // the smallest ua1 to the largest ua2. Cliques at 3 to 4 and 6 to 7 give code 1 from 3 to 7,
  // association 5 included.
  for (std::int32_t t = 1; t <= N; ++t) {
    if (inset16(t, inany)) continue;
    std::int32_t lo = std::numeric_limits<std::int32_t>::max(), hi = std::numeric_limits<std::int32_t>::min();
    for (const auto& c : cliqlist)
      if (c->notmerged && inset16(t, c->taxa)) {
        lo = std::min(lo, c->ua1);
        hi = std::max(hi, c->ua2);
      }
    // If no clique held the taxon, lo is still the largest and hi the smallest integer, so hi >=
    // lo fails and nothing is marked. The limits 1 and U keep the index inside the array whatever
    // the cliques carry.
    for (std::int32_t u = std::max(lo, 1); hi >= lo && u <= std::min(hi, U); ++u)
      uar2[u][t] = 1;
  }
  // What the samples correlated with one association alone show of it.
  std::vector<setofbyte16> seen(static_cast<std::size_t>(U) + 1, setofbyte16{});
  for (const auto& l : levelist)
    if (l->ua1 == l->ua2 && l->ua1 >= 1 && l->ua1 <= U)
      addtoset(seen[static_cast<std::size_t>(l->ua1)], l->origtaxa);
  // This pass comes last and touches only code 2, so the range marks of 1 stay. In an association
  // with no sample correlated to it alone the observed set is empty, and each 2 there becomes a 3.
  for (std::int32_t i = 1; i <= U; ++i)
    for (std::int32_t t = 1; t <= N; ++t)
      if (uar2[i][t] == 2 && !inset16(t, seen[static_cast<std::size_t>(i)])) uar2[i][t] = 3;
}

// Orders the taxon columns by first and then last association, moving the codes in uaarray and the
// names in the header row together. drawUAtable must have filled both beforehand, and must write
// the rows afterwards, because only row 0 of the grid is permuted here.
void TunitaryForm::uasort() {
  const std::int32_t U = uaM, N = uaN;
  // With a single column the heapsort below would lower ir from 1 to 0, miss its test for 1 and
  // never stop properly, so this return is required and not just a shortcut.
  if (N < 2) return;
  // Each column's first and last association where the taxon is present (2 or 3).
  std::vector<std::int32_t> first(static_cast<std::size_t>(N) + 1, std::numeric_limits<std::int32_t>::max()),
      last(static_cast<std::size_t>(N) + 1, -1);
  // Codes 0 and 1 do not count. A taxon that has nothing else keeps the largest integer as its
  // first association and so sorts behind the others.
  for (std::int32_t t = 1; t <= N; ++t)
    for (std::int32_t u = 1; u <= U; ++u)
      if (uaarray[u][t] > 1) {
        first[static_cast<std::size_t>(t)] = std::min(first[static_cast<std::size_t>(t)], u);
        last[static_cast<std::size_t>(t)] = u;
      }
  // Equal keys count as before each other because of the <=. The heapsort below copes with that,
  // but it is not the strict ordering that std::sort demands, so this comparison must not be
  // passed to it.
  auto before = [&](std::int32_t x, std::int32_t y) {
    const auto a = static_cast<std::size_t>(x), b = static_cast<std::size_t>(y);
    return first[a] < first[b] || (first[a] == first[b] && last[a] <= last[b]);
  };
  // A heapsort of the column numbers: ra[p] is the column now at position p.
  std::vector<std::int32_t> ra(static_cast<std::size_t>(N) + 1);
  for (std::int32_t p = 1; p <= N; ++p)
    ra[static_cast<std::size_t>(p)] = p;
  auto at = [&ra](std::int32_t p) -> std::int32_t& { return ra[static_cast<std::size_t>(p)]; };
  // While l is above 1 the loop builds the heap; after that, each round moves the root, the last
  // column in order, to position ir and shrinks the heap. With N = 5, l starts at 3, so positions
  // 2 and 1 are sifted down before the first root is taken off.
  std::int32_t l = N / 2 + 1, ir = N;
  for (;;) {
    std::int32_t rra;
    if (l > 1) {
      rra = at(--l);
    } else {
      rra = at(ir);
      at(ir) = at(1);
      if (--ir == 1) {
        at(1) = rra;
        break;
      }
    }
    // Sifts rra down from position i: the later of the two children, at 2i and 2i + 1, moves up
    // until rra belongs above them. The test j < ir keeps the second child inside the heap.
    std::int32_t i = l, j = l + l;
    while (j <= ir) {
      if (j < ir && before(at(j), at(j + 1))) ++j;
      if (!before(rra, at(j))) break;
      at(i) = at(j);
      i = j;
      j += j;
    }
    at(i) = rra;
  }
  // The columns are gathered in a new array, as writing them back in place would overwrite columns
  // still to be read. The names are copied out of the grid for the same reason.
  TarrayII sorted;
  sorted.setlength(U + 1, N + 1, 0);
  QStringList headers;
  for (std::int32_t t = 1; t <= N; ++t)
    headers << uaGrid->cell(t + 2, 0);
  for (std::int32_t p = 1; p <= N; ++p) {
    const std::int32_t from = at(p);
    for (std::int32_t u = 1; u <= U; ++u)
      sorted[u][p] = uaarray[u][from];
    uaGrid->setcell(p + 2, 0, headers[from - 1]);
  }
  uaarray = std::move(sorted);
}

// Redraws from uar2 each time, so a change of the sort or dictionary box needs no new run. The
// length test stops it when prepareUA has not yet supplied a table of the present size.
void TunitaryForm::drawUAtable() {
  if (!arr || uar2.length() <= uaM || uaM < 1) return;
  const std::int32_t U = uaM, N = uaN;
  Tresultupdate update(*uaGrid);
  // A new header row first, when its height changes: it starts with the default widths.
  const int headerheight = dictCheck->isChecked() ? 128 : 80;
  if (uaGrid->horizontalHeader()->height() != headerheight) uaGrid->setheaderrotation(90, headerheight);
  resettable(*uaGrid, N + 3, U + 1, 1);
  uaGrid->setcolwidth(0, 32);
  uaGrid->setcolwidth(1, 32);
  uaGrid->setcolwidth(2, 40);
  setheaders(*uaGrid, {"UA", "N", "D"});
  // A fresh copy undoes the ordering of an earlier draw, so clearing the sort box brings back the
  // original taxon order.
  uaarray = uar2;
  for (std::int32_t t = 1; t <= N; ++t) {
    const QString name = arr->colnames.value(t - 1);
    uaGrid->setcell(t + 2, 0, dictCheck->isChecked() ? finddict(name) : name);
  }
  // Must stand between the header names, which it reads and moves, and the rows, which are written
  // from the sorted array.
  if (sortCheck->isChecked()) uasort();
  // Counts the taxa with code 2 or 3, the taxa that belong to association j itself. A code 1 is
  // left out of the N column and of the denominators of D.
  auto present = [this, N](std::int32_t j) {
    std::int32_t n = 0;
    for (std::int32_t t = 1; t <= N; ++t)
      if (uaarray[j][t] >= 2) ++n;
    return n;
  };
  for (std::int32_t j = 1; j <= U; ++j) {
    // Association 1 goes to the bottom row U and association U to row 1, as in the SVG chart. The
    // paint method turns the row back with the same formula.
    const std::int32_t r = U - j + 1, nj = present(j);
    uaGrid->setcell(0, r, whole(j));
    uaGrid->setcell(1, r, whole(nj));
    // D compares an association with the one below it, so the row of association 1 keeps an empty
    // cell there.
    if (j >= 2) {
      // Taxa coded 1 in either association are counted as neither present nor absent.
      std::int32_t c = 0, d = 0;
      for (std::int32_t t = 1; t <= N; ++t) {
        if (uaarray[j][t] >= 2 && uaarray[j - 1][t] == 0) ++c;
        if (uaarray[j - 1][t] >= 2 && uaarray[j][t] == 0) ++d;
      }
      const std::int32_t nprev = present(j - 1);
      // The share of new taxa in this association plus the share of lost taxa in the one below.
      // With 4 new among 10 and 2 lost among 8, D is 0.4 + 0.25 = 0.65. A positive c or d means
      // that its own association has at least one taxon, so neither division meets a zero.
      const double D = (c > 0 ? double(c) / nj : 0.0) + (d > 0 ? double(d) / nprev : 0.0);
      uaGrid->setcell(2, r, formatnumber(D, 4));
    }
    // The text tells only present from absent, so code 1 reads "0" and code 3 reads "1". The finer
    // difference is painted from uaarray, not from this text.
    for (std::int32_t t = 1; t <= N; ++t)
      uaGrid->setcell(t + 2, r, uaarray[j][t] >= 2 ? QStringLiteral("1") : QStringLiteral("0"));
  }
}

// Paints over the cell text with the code from uaarray. Column 3 is taxon 1, hence ACol - 2. The
// length and width tests matter because a paint may come when the arrays do not match the table.
void TunitaryForm::uaGridCellAfterDraw(QPainter& canvas, const QRect& cell, int ACol, int ARow) const {
  const std::int32_t U = uaM, N = uaN;
  if (ARow < 1 || ARow > U || ACol < 3 || ACol > N + 2 || uaarray.length() <= U || uaarray.width() <= N)
    return;
  const std::int32_t v = uaarray[U - ARow + 1][ACol - 2];
  // Unobserved taxa get a cross only while observedCheck is ticked; otherwise a 3 falls to the
  // other branch and is filled black like a 2.
  if (v == 3 && observedCheck->isChecked()) {
    const QRect box = inset(cell);
    fillcell(canvas, cell, white);
    canvas.setPen(QPen(QColor::fromRgba(black), 1));
    canvas.drawLine(box.topLeft(), box.bottomRight());
    canvas.drawLine(box.topRight(), box.bottomLeft());
  } else {
    fillcell(canvas, cell, v >= 2 ? black : v == 1 ? grey : white);
  }
}

void TunitaryForm::uasaveButtonClick() {
  // The names are read back from the grid, so its column count must fit the present run; a table
  // not yet drawn for it is not saved.
  if (uaarray.length() <= uaM || uaM < 1 || uaGrid->colcount() != uaN + 3) return;
  QString name = platform::getsavefilename(QStringLiteral("Save as SVG"), QStringLiteral("SVG (*.svg)"));
  if (name.isEmpty()) return;
  if (!name.contains(QLatin1Char('.'))) name += QStringLiteral(".svg");
  // Taken from the header row and not from arr, so the names follow the sorting and the dictionary
  // choice that uaarray and the screen show.
  QStringList headers;
  for (std::int32_t t = 1; t <= uaN; ++t)
    headers << uaGrid->cell(t + 2, 0);
  const QByteArray bytes = uachartsvg(uaarray, uaM, uaN, headers, observedCheck->isChecked());
  if (const QString error = savefilebytes(name, bytes); !error.isEmpty()) platform::showerror(error);
}

void TunitaryForm::fillcorrtable() {
  if (!BGA) return;
  Tresultupdate update(*corrGrid);
  resettable(*corrGrid, 4, static_cast<int>(BGA->size()) + 1, 1);
  setheaders(*corrGrid, {"Section", "Level", "First UA", "Last UA"});
  int r = 0;
  for (const auto& l : *BGA) {
    ++r;
    // Finds the section by the level's row in the input grid. A row outside group1nums gives group
    // 0, which groupname shows as "?".
    const std::int32_t g =
        l->gridrow >= 1 && l->gridrow < arr->group1nums.length() ? arr->group1nums[l->gridrow] : 0;
    corrGrid->setcell(0, r, groupname(*arr, g));
    corrGrid->setcell(1, r, l->levelabel);
    // A missing first association is marked by noua but a missing last one by 0, so the two
    // columns need different tests.
    corrGrid->setcell(2, r, l->ua1 == noua ? QStringLiteral("?") : whole(l->ua1));
    corrGrid->setcell(3, r, l->ua2 == 0 ? QStringLiteral("?") : whole(l->ua2));
  }
}

// Column c stands for the section at position c - 1 of seclist, and the header shows the number
// stored there. BGL is indexed by the position and not by that number, as reproGridCellAfterDraw
// does too.
void TunitaryForm::uareprofillgrid() {
  if (!BGI) return;
  const std::int32_t U = uaM, S = numsections;
  Tresultupdate update(*reproGrid);
  resettable(*reproGrid, S + 1, U + 1, 1);
  reproGrid->setcolwidth(0, 32);
  for (std::int32_t c = 1; c <= S; ++c)
    reproGrid->setcell(c, 0, whole(seclist.at(c - 1)));
  for (std::int32_t u = 1; u <= U; ++u) {
    const std::int32_t r = U - u + 1;
    reproGrid->setcell(0, r, whole(u));
    for (std::int32_t c = 1; c <= S; ++c) {
      const std::int32_t code = BGL.at(u, c);
      reproGrid->setcell(c, r,
                         code == 2   ? QStringLiteral("2")
                         : code == 1 ? QStringLiteral("1")
                                     : QStringLiteral("0"));
    }
  }
}

void TunitaryForm::reproGridCellAfterDraw(QPainter& canvas, const QRect& cell, int ACol, int ARow) const {
  const std::int32_t U = uaM;
  if (!BGI || ACol < 1 || ACol > numsections || ARow < 1 || ARow > U || BGL.length() <= U ||
      BGL.width() <= ACol)
    return;
  const std::int32_t code = BGL[U - ARow + 1][ACol];
  fillcell(canvas, cell, code == 2 ? black : code == 1 ? grey : white);
}

// Sets up only the frame of the table and the taxon choice. The codes come from
// filldistributiongrid, which does nothing unless the grid has exactly this size.
void TunitaryForm::setupdistribution() {
  if (!BGI) return;
  const std::int32_t U = uaM, S = numsections;
  {
    Tresultupdate update(*distributionGrid);
    resettable(*distributionGrid, S + 1, U + 1, 1);
    distributionGrid->setcolwidth(0, 60);
    for (std::int32_t r = 1; r <= U; ++r)
      distributionGrid->setcell(0, r, whole(U - r + 1));
    for (std::int32_t c = 1; c <= S; ++c)
      distributionGrid->setcell(c, 0, whole(seclist.at(c - 1)));
  }
  // The grid update has ended with the block above before the spin box is touched, since changing
  // the box can emit a signal. The maximum stays at 1 or more even without taxa;
  // filldistributiongrid turns down a number above numspecies itself.
  taxdistribSpin->setMaximum(std::max(numspecies, 1));
  taxdistribSpin->setValue(1);
}

// Shows one taxon by association and section. A cell is 2 when the association holds the taxon and
// a level of the section with that taxon is correlated to it alone, 1 when the section has the
// taxon only in other levels, and 0 otherwise.
void TunitaryForm::filldistributiongrid() {
  if (!BGI || !BGA || !arr) return;
  const std::int32_t a = taxdistribSpin->value(), U = uaM, S = numsections;
  if (a < 1 || a > numspecies || distributionGrid->rowcount() != U + 1 ||
      distributionGrid->colcount() != S + 1)
    return;
  const QString name = arr->colnames.value(a - 1);
  taxLabel2->setText(name);
  const QString dict = finddict(name);
  // finddict returns the name unchanged when it has no entry, so an equal result clears the label
  // instead of showing the name twice.
  taxLabel3->setText(dict != name ? dict : QString());
  // By section: whether a level holds the taxon, and the associations such a level lies in alone.
  std::vector<bool> holds(static_cast<std::size_t>(S) + 1, false);
  std::vector<std::vector<std::int32_t>> alone(static_cast<std::size_t>(S) + 1);
  for (const auto& l : *BGA)
    if (l->section >= 1 && l->section <= S && inset16(a, l->taxa)) {
      holds[static_cast<std::size_t>(l->section)] = true;
      if (l->ua1 == l->ua2) alone[static_cast<std::size_t>(l->section)].push_back(l->ua1);
    }
  Tresultupdate update(*distributionGrid);
  for (std::int32_t i = 1; i <= U; ++i) {
    const bool inua = inset16(a, (*BGI)[static_cast<std::size_t>(i - 1)]->taxa);
    for (std::int32_t c = 1; c <= S; ++c) {
      const auto& v = alone[static_cast<std::size_t>(c)];
      QString code = QStringLiteral("0");
      // The test for 2 must come first, since a section that passes it also passes the test for 1.
      // If the section's only level with the taxon spans associations 4 to 5, both rows get 1; if
      // it lies in 4 alone, row 4 gets 2.
      if (inua && std::find(v.begin(), v.end(), i) != v.end())
        code = QStringLiteral("2");
      else if (inua && holds[static_cast<std::size_t>(c)])
        code = QStringLiteral("1");
      distributionGrid->setcell(c, U - i + 1, code);
    }
  }
}

void TunitaryForm::distributionGridCellAfterDraw(QPainter& canvas, const QRect& cell, int ACol,
                                                 int ARow) const {
  if (!BGI || ACol < 1 || ACol > numsections || ARow < 1 || ARow > uaM ||
      ACol >= distributionGrid->colcount() || ARow >= distributionGrid->rowcount())
    return;
  // The codes of this table are kept nowhere but in its cells, so the colour is read from the
  // text.
  const QString text = distributionGrid->cell(ACol, ARow);
  fillcell(canvas, cell, text == QLatin1String("2") ? black : text == QLatin1String("1") ? grey : white);
}

void TunitaryForm::maxcliqfillgrid(std::int32_t N) {
  {
    // Dictionary names are not offered here: the header row keeps the plain taxon names.
    QSignalBlocker quiet(maxcliq_dictCheck);
    maxcliq_dictCheck->setChecked(false);
    maxcliq_dictCheck->setEnabled(false);
  }
  if (!BGE || !arr) return;
  const auto M = static_cast<std::int32_t>(BGE->size());
  Tresultupdate update(*maxcliqGrid);
  // Two leading columns, number and label, so taxon t stands in column t + 1. This is one column
  // less than in the associations table, and the paint method subtracts 1 accordingly.
  resettable(*maxcliqGrid, N + 2, M + 1, 1);
  maxcliqGrid->setcolwidth(0, 32);
  maxcliqGrid->setcolwidth(1, 96);
  for (std::int32_t i = 1; i <= M; ++i) {
    const levelT& q = *(*BGE)[static_cast<std::size_t>(i - 1)];
    const int r = M - i + 1;
    maxcliqGrid->setcell(0, r, whole(i));
    maxcliqGrid->setcell(1, r, q.levelabel);
    for (std::int32_t t = 1; t <= N; ++t)
      maxcliqGrid->setcell(t + 1, r, inset16(t, q.taxa) ? QStringLiteral("1") : QStringLiteral("0"));
  }
  for (std::int32_t t = 1; t <= N; ++t)
    maxcliqGrid->setcell(t + 1, 0, arr->colnames.value(t - 1));
}

void TunitaryForm::maxcliqGridCellAfterDraw(QPainter& canvas, const QRect& cell, int ACol, int ARow) const {
  if (!BGE) return;
  const auto M = static_cast<std::int32_t>(BGE->size());
  if (ACol < 2 || ACol > numspecies + 1 || ARow < 1 || ARow > M) return;
  // Row ARow shows clique M - ARow + 1, whose place in the 0-based list is M - ARow. With M = 10,
  // row 1 is clique 10 at index 9.
  const bool in = inset16(ACol - 1, (*BGE)[static_cast<std::size_t>(M - ARow)]->taxa);
  fillcell(canvas, cell, in ? black : white);
}

// Condenses each taxon to one span of positions per section, then compares the spans of each pair
// of taxa. This relies on the horizons of a section standing together in BGB, as a section that
// came back later would count as a new run.
void TunitaryForm::cooccurfillgrid() {
  if (!BGB || !arr) return;
  const std::int32_t N = numspecies;
  const Tlevellist& B = *BGB;
  // Each taxon's highest and lowest horizon in each section (a run of equal section in the list),
  // in section order: a pair is compared only where both occur, so no position is too far down.
  struct Tspan {
    std::int32_t run, min, max;
  };
  std::vector<std::vector<Tspan>> spans(static_cast<std::size_t>(N) + 1);
  std::int32_t run = -1;
  for (std::size_t p = 0; p < B.size(); ++p) {
    // run starts at -1 so that the first horizon makes it 0. It numbers the stretches of equal
    // section and rises along the list, which keeps each taxon's spans in ascending order.
    if (p == 0 || B[p]->section != B[p - 1]->section) ++run;
    const auto pos = static_cast<std::int32_t>(p);
    for (std::int32_t t = 1; t <= N; ++t)
      if (inset16(t, B[p]->taxa)) {
        auto& v = spans[static_cast<std::size_t>(t)];
        // Positions only rise, so the first find in a run fixes min and each later one just moves
        // max.
        if (v.empty() || v.back().run != run)
          v.push_back({run, pos, pos});
        else
          v.back().max = pos;
      }
  }
  struct Trow {
    std::int32_t i, k, A, B, P;
  };
  std::vector<Trow> rows;
  for (std::int32_t i = 1; i <= N; ++i) {
    const auto& si = spans[static_cast<std::size_t>(i)];
    if (si.empty()) continue;
    for (std::int32_t k = 1; k < i; ++k) {
      const auto& sk = spans[static_cast<std::size_t>(k)];
      std::int32_t A = 0, Bc = 0, P = 0;
      // Steps through both sorted span lists at once, always advancing the one that is behind, so
      // only sections holding both taxa are compared.
      for (std::size_t x = 0, y = 0; x < si.size() && y < sk.size();) {
        if (si[x].run < sk[y].run) {
          ++x;
        } else if (sk[y].run < si[x].run) {
          ++y;
        } else {
          const Tspan &I = si[x], &K = sk[y];
          // Two spans overlap when each begins no later than the other ends. Positions 3 to 7 and
          // 5 to 9 overlap, so A rises and P becomes 7, the last position of taxon i. This counts
          // overlapping ranges and does not ask for a horizon that holds both taxa.
          if (I.min <= K.max && K.min <= I.max) {
            ++A;
            P = I.max;
          }
          if (K.min <= I.min || K.max <= I.max) ++Bc;
          ++x, ++y;
        }
      }
      // Pairs without any overlap are dropped, so the ratio below never divides by 0.
      if (A >= 1) rows.push_back({i, k, A, Bc, P});
    }
  }
  Tresultupdate update(*cooccurGrid);
  resettable(*cooccurGrid, 6, static_cast<int>(rows.size()) + 1, 1);
  setheaders(*cooccurGrid,
             {"Taxon 1", "Taxon 2", "Cooccurrences", "Superpositions", "Ratio", "FAD tax 1 (sol)"});
  int r = 0;
  for (const Trow& w : rows) {
    ++r;
    cooccurGrid->setcell(0, r, arr->colnames.value(w.i - 1));
    cooccurGrid->setcell(1, r, arr->colnames.value(w.k - 1));
    cooccurGrid->setcell(2, r, whole(w.A));
    // P holds the value of the last overlapping section, so it names a definite level only when
    // there was exactly one.
    if (w.A == 1) cooccurGrid->setcell(5, r, B[static_cast<std::size_t>(w.P)]->levelabel);
    // Where BGDOrig is 0 for the pair, the superposition and ratio cells stay empty instead of
    // showing a number.
    if (BGDOrig.at(w.i, w.k) != 0) {
      cooccurGrid->setcell(3, r, whole(w.B));
      cooccurGrid->setcell(4, r, formatnumber(double(w.B) / w.A, 4));
    }
  }
}

void TunitaryForm::filltaxfreqgrid() {
  if (!BGA || !arr) return;
  const std::int32_t N = numspecies;
  const TmainForm* m = mainForm();
  const bool dictionary = m && m->dictionarynum >= 1;
  // Section numbers below 1 are skipped, so the starting value 0 cannot be mistaken for a section
  // already counted.
  std::vector<std::int32_t> freq(static_cast<std::size_t>(N) + 1, 0), lastsection(freq.size(), 0);
  for (const auto& l : *BGA) {
    if (l->section < 1 || l->section > numsections) continue;
    // Counts a section once for a taxon by remembering the last one counted. Finds in sections 1,
    // 1 and 3 give 2. This needs the levels of a section to stand together in BGA; a section that
    // came back after another would count again.
    for (std::int32_t t = 1; t <= N; ++t)
      if (inset16(t, l->taxa) && lastsection[static_cast<std::size_t>(t)] != l->section) {
        lastsection[static_cast<std::size_t>(t)] = l->section;
        ++freq[static_cast<std::size_t>(t)];
      }
  }
  Tresultupdate update(*taxfreqGrid);
  // The dictionary adds a middle column, which moves the counts from column 1 to column 2; the
  // header and the rows below choose the column in the same way.
  resettable(*taxfreqGrid, dictionary ? 3 : 2, N + 1, 1);
  taxfreqGrid->setcolwidth(1, dictionary ? 145 : 80);
  taxfreqGrid->setcell(0, 0, QStringLiteral("Taxon"));
  taxfreqGrid->setcell(dictionary ? 2 : 1, 0, QStringLiteral("Localities"));
  for (std::int32_t t = 1; t <= N; ++t) {
    const QString name = arr->colnames.value(t - 1);
    taxfreqGrid->setcell(0, t, name);
    if (dictionary) taxfreqGrid->setcell(1, t, finddict(name));
    taxfreqGrid->setcell(dictionary ? 2 : 1, t, whole(freq[static_cast<std::size_t>(t)]));
  }
}

// Finds each taxon's first and last appearance in each section, then the extremes of these over
// all sections. Da and Dd are the gaps between the extremes that the correlation cannot explain
// away, and Dt is their sum.
void TunitaryForm::filldiachrongrid() {
  if (!BGA || !arr) return;
  const std::int32_t N = numspecies;
  struct Trange {
    std::int32_t ua1, ua2, section;
  };
  struct Tbest {
    // The minima start high and the maxima at 0, so that real association numbers replace them. A
    // fadmin.ua1 still at 99999 later tells that the taxon has no range to show.
    Trange fadmin{99999, 99999, 0}, fadmax{0, 0, 0}, ladmin{99999, 0, 0}, ladmax{0, 0, 0};
  };
  std::vector<Tbest> best(static_cast<std::size_t>(N) + 1);
  // The section being walked: each taxon's FAD level (largest level) and LAD level (smallest).
  struct Tends {
    std::int32_t fadlevel = -1, ladlevel = 0;
    Trange fad{}, lad{};
  };
  std::vector<Tends> ends(static_cast<std::size_t>(N) + 1);
  // Lists the taxa met in the current section, so that closing it handles and resets only these
  // and not all N.
  std::vector<std::int32_t> touched;
  // Merges the finished section into the extremes. The minimum prefers the smallest ua1 and then
  // the smaller ua2, the maximum the largest ua2 and then the larger ua1. Between 2 to 5 and 2 to
  // 3, the minimum becomes 2 to 3.
  auto endsection = [&] {
    for (const std::int32_t t : touched) {
      Tends& e = ends[static_cast<std::size_t>(t)];
      Tbest& b = best[static_cast<std::size_t>(t)];
      const Trange& f = e.fad;
      const Trange& l = e.lad;
      if (f.ua1 < b.fadmin.ua1 || (f.ua1 == b.fadmin.ua1 && f.ua2 < b.fadmin.ua2)) b.fadmin = f;
      if (f.ua2 > b.fadmax.ua2 || (f.ua2 == b.fadmax.ua2 && f.ua1 > b.fadmax.ua1)) b.fadmax = f;
      if (l.ua1 < b.ladmin.ua1 || (l.ua1 == b.ladmin.ua1 && l.ua2 < b.ladmin.ua2)) b.ladmin = l;
      if (l.ua2 > b.ladmax.ua2 || (l.ua2 == b.ladmax.ua2 && l.ua1 > b.ladmax.ua1)) b.ladmax = l;
      // Puts fadlevel back to -1, the mark by which the next section recognises a taxon it has not
      // met yet.
      e = Tends{};
    }
    touched.clear();
  };
  const Tlevellist& A = *BGA;
  for (std::size_t p = 0; p < A.size(); ++p) {
    const levelT& v = *A[p];
    if (p > 0 && v.section != A[p - 1]->section) endsection();
    for (std::int32_t t = 1; t <= N; ++t) {
      if (!inset16(t, v.taxa)) continue;
      Tends& e = ends[static_cast<std::size_t>(t)];
      const Trange here{v.ua1, v.ua2, v.section};
      // The first find in a section serves as both ends. Without this a taxon seen in a single
      // level would lack one of them.
      if (e.fadlevel < 0) {
        touched.push_back(t);
        e.fadlevel = e.ladlevel = v.level;
        e.fad = e.lad = here;
        continue;
      }
      // The comparisons are strict, so of two entries with the same level the one earlier in the
      // list is kept.
      if (v.level > e.fadlevel) e.fadlevel = v.level, e.fad = here;
      if (v.level < e.ladlevel) e.ladlevel = v.level, e.lad = here;
    }
  }
  // The loop closes a section only when the next one begins, so the last section has to be closed
  // here. With an empty list no taxon was touched and the call does nothing.
  endsection();

  Tresultupdate update(*diachronGrid);
  resettable(*diachronGrid, 17, N + 1, 1);
  diachronGrid->setcolwidth(1, 96);
  // Each range takes three columns: both association numbers and the section. The header stands
  // over the first number, which is why columns 1, 3, 6, 10 and 13 have none.
  const std::pair<int, const char*> headers[] = {
      {0, "Taxon"},  {2, "FADmin"},   {4, "Section"}, {5, "FADmax"},   {7, "Section"}, {8, "Da"},
      {9, "LADmin"}, {11, "Section"}, {12, "LADmax"}, {14, "Section"}, {15, "Dd"},     {16, "Dt"}};
  for (const auto& [c, h] : headers)
    diachronGrid->setcell(c, 0, QLatin1String(h));
  for (std::int32_t t = 1; t <= N; ++t) {
    diachronGrid->setcell(0, t, whole(t));
    diachronGrid->setcell(1, t, arr->colnames.value(t - 1));
    const Tbest& b = best[static_cast<std::size_t>(t)];
    // Such a taxon keeps its row with number and name, so row t is taxon t throughout the table.
    if (b.fadmin.ua1 == 99999) continue;
    auto put = [&](int c, const Trange& r) {
      diachronGrid->setcell(c, t, whole(r.ua1));
      diachronGrid->setcell(c + 1, t, whole(r.ua2));
      diachronGrid->setcell(c + 2, t, whole(r.section));
    };
    // The gap between the end of the earliest range and the start of the latest one. A fadmin of 2
    // to 3 and a fadmax of 6 to 8 give 6 - 3 = 3; ranges that overlap would give a negative number
    // and count as 0.
    const std::int64_t Da = std::max<std::int64_t>(0, std::int64_t{b.fadmax.ua1} - b.fadmin.ua2);
    put(2, b.fadmin);
    put(5, b.fadmax);
    diachronGrid->setcell(8, t, whole(Da));
    std::int64_t Dd = 0;
    // A taxon whose last appearances lie in no correlated level has no LAD columns.
    if (b.ladmin.ua1 != 99999) {
      Dd = std::max<std::int64_t>(0, std::int64_t{b.ladmax.ua1} - b.ladmin.ua2);
      put(9, b.ladmin);
      put(12, b.ladmax);
      diachronGrid->setcell(15, t, whole(Dd));
    }
    diachronGrid->setcell(16, t, whole(Da + Dd));
  }
}

// Lists the pairs with a positive count in BGDOrig that are also flagged in revers. Only l < j is
// visited, so a pair appears once. The pairs are collected first because the table needs its row
// count before it is filled.
void TunitaryForm::fillvirtualedges() {
  if (!arr) return;
  const std::int32_t N = numspecies;
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  for (std::int32_t j = 1; j <= N; ++j)
    for (std::int32_t l = 1; l < j; ++l)
      if (BGDOrig.at(j, l) > 0 && revers.at(j, l)) pairs.emplace_back(j, l);
  Tresultupdate update(*virtualedgesGrid);
  resettable(*virtualedgesGrid, 3, static_cast<int>(pairs.size()) + 1, 1);
  setheaders(*virtualedgesGrid, {"Taxon 1", "Taxon 2", "Frequency"});
  int r = 0;
  for (const auto& [j, l] : pairs) {
    ++r;
    virtualedgesGrid->setcell(0, r, arr->colnames.value(j - 1));
    virtualedgesGrid->setcell(1, r, arr->colnames.value(l - 1));
    virtualedgesGrid->setcell(2, r, whole(BGDOrig.at(j, l)));
  }
}

// Weighs a contradiction by how balanced and how frequent it is: the smaller count over the
// larger, times the smaller. Counts of 2 and 8 give 0.25 * 2 = 0.5, while 5 and 5 give 5. The
// order of the arguments does not matter, and a relation seen one way only weighs 0.
double contradictionweight(std::int32_t ibelowj, std::int32_t jbelowi) {
  if (ibelowj <= 0 || jbelowi <= 0) return 0;
  double r = double(ibelowj) / jbelowi;
  if (r > 1) r = 1 / r;
  return r * std::min(ibelowj, jbelowi);
}

// The smaller count over the larger, so 3 and 6 give 0.5 in either order. A zero on either side
// gives 1, not 0 as in contradictionweight, and this also avoids the division by zero;
// fillcontrasgrid therefore lists such rows at the top.
double contradictionratio(std::int32_t ibelowj, std::int32_t jbelowi) {
  if (ibelowj == 0 || jbelowi == 0) return 1;
  const double r = double(ibelowj) / jbelowi;
  return r > 1 ? 1 / r : r;
}

// Computes the sums that fillstatsgrid shows, so it must run before it and again whenever the taxa
// or cliques change. Three of them are kept by taxon, to be added up over the taxa of a clique,
// and statC is kept by clique.
void Tuastate::cliquestats() {
  if (!BGE || !BGA || !BGI) return;
  const std::int32_t N = numspecies;
  const auto M = static_cast<std::int32_t>(BGE->size());
  statZ.assign(static_cast<std::size_t>(N) + 1, 0);
  statD = statV = statZ;
  std::vector<std::int64_t>&Z = statZ, &D = statD, &V = statV;
  {
    // The co-occurrence lists live only for the count.
    std::vector<std::vector<std::int32_t>> L(static_cast<std::size_t>(N) + 1);
    for (std::int32_t i = 1; i <= N; ++i)
      for (std::int32_t k = 1; k <= N; ++k)
        if (BGD[i][k] == -1) L[static_cast<std::size_t>(i)].push_back(k);
    // Finds rings of four taxa i, a, b, c in which neighbours are linked by -1 in BGD but neither
    // i with b nor a with c is. Each of the four taxa gets one count for the ring.
    for (std::int32_t i = 1; i <= N; ++i)
      for (const std::int32_t a : L[static_cast<std::size_t>(i)]) {
        stepped(static_cast<double>(i - 1) / N);
        if (a <= i) continue;
        for (const std::int32_t b : L[static_cast<std::size_t>(a)]) {
          // Keeps i the smallest taxon of the ring and drops the ring when the diagonal from i to
          // b is itself linked.
          if (b <= i || b == a || BGD[i][b] < 0) continue;
          for (const std::int32_t c : L[static_cast<std::size_t>(b)]) {
            // Asking for c > a fixes the direction of travel, so a ring is not counted again the
            // other way round. The ring 1, 2, 5, 3 is counted, its mirror 1, 3, 5, 2 is not.
            if (c <= i || c <= a || c == b) continue;
            if ((BGD[c][i] == -1 || BGD[i][c] == -1) && BGD[a][c] >= 0) {
              for (const std::int32_t x : {i, a, b, c})
                ++Z[static_cast<std::size_t>(x)];
            }
          }
        }
      }
  }
  const auto U = static_cast<std::int32_t>(BGI->size());
  std::vector<setofbyte16> seen(static_cast<std::size_t>(U) + 1, setofbyte16{});
  for (const auto& l : *BGA)
    if (l->ua1 == l->ua2 && l->ua1 >= 1 && l->ua1 <= U)
      addtoset(seen[static_cast<std::size_t>(l->ua1)], l->taxa);
  // Adds 1 to a taxon for each association that holds it while no level correlated to that
  // association alone shows it. The observed sets come from taxa here, whereas prepareUA builds
  // its own from origtaxa, so the two need not agree.
  for (std::int32_t u = 1; u <= U; ++u)
    for (std::int32_t t = 1; t <= N; ++t)
      if (inset16(t, (*BGI)[static_cast<std::size_t>(u - 1)]->taxa) &&
          !inset16(t, seen[static_cast<std::size_t>(u)]))
        ++D[static_cast<std::size_t>(t)];
  // Uses the same test as fillvirtualedges, so the two must change together. Both taxa of the pair
  // are credited.
  for (std::int32_t j = 1; j <= N; ++j)
    for (std::int32_t l = 1; l < j; ++l)
      if (BGDOrig.at(j, l) > 0 && revers.at(j, l))
        ++V[static_cast<std::size_t>(j)], ++V[static_cast<std::size_t>(l)];
  statC.assign(static_cast<std::size_t>(M) + 1, 0.0);
  std::vector<double>& C = statC;
  // The full weight of a contradiction goes to both cliques involved. Numbers outside 1 to M are
  // passed over, as they have no entry in statC.
  if (contralist)
    for (const contraT& c : *contralist) {
      const double r = contradictionweight(c.ibelowj, c.jbelowi);
      for (const std::int32_t q : {c.cliq1, c.cliq2})
        if (q >= 1 && q <= M) C[static_cast<std::size_t>(q)] += r;
    }
}

void TunitaryForm::fillstatsgrid() {
  if (!BGE || !BGA || !BGI) return;
  const std::int32_t N = numspecies;
  const auto M = static_cast<std::int32_t>(BGE->size());
  // The sums must have been made for the present number of taxa and cliques. Otherwise the table
  // is left as it is, since the indexes below could run past the vectors.
  if (statZ.size() != static_cast<std::size_t>(N) + 1 || statC.size() != static_cast<std::size_t>(M) + 1) return;
  const std::vector<std::int64_t>&Z = statZ, &D = statD, &V = statV;
  const std::vector<double>& C = statC;
  Tresultupdate update(*statsGrid);
  resettable(*statsGrid, 9, M + 1, 1);
  statsGrid->setcolwidth(0, 90);
  setheaders(*statsGrid, {"Clique", "Z", "Zfrac", "D", "Dfrac", "V", "Vfrac", "C", "Cfrac"});
  for (std::int32_t q = 1; q <= M; ++q) {
    const levelT& clique = *(*BGE)[static_cast<std::size_t>(q - 1)];
    const int r = M - q + 1;
    std::int64_t z = 0, d = 0, v = 0;
    const std::vector<std::int32_t> taxa = members(clique.taxa, N);
    for (const std::int32_t t : taxa) {
      z += Z[static_cast<std::size_t>(t)];
      d += D[static_cast<std::size_t>(t)];
      v += V[static_cast<std::size_t>(t)];
    }
    // An empty clique divides by 1, which gives plain zeros for the taxon sums instead of an
    // undefined value. A clique of 4 taxa whose Z sums to 6 shows 1.5 as its fraction.
    const double n = taxa.empty() ? 1.0 : double(taxa.size());
    statsGrid->setcell(0, r, clique.levelabel);
    statsGrid->setcell(1, r, whole(z));
    statsGrid->setcell(2, r, formatnumber(z / n, 5));
    statsGrid->setcell(3, r, whole(d));
    statsGrid->setcell(4, r, formatnumber(d / n, 5));
    statsGrid->setcell(5, r, whole(v));
    statsGrid->setcell(6, r, formatnumber(v / n, 5));
    statsGrid->setcell(7, r, formatnumber(C[static_cast<std::size_t>(q)], 4));
    statsGrid->setcell(8, r, formatnumber(C[static_cast<std::size_t>(q)] / n, 4));
  }
}

// Stores the ratio in each entry and reorders contralist itself, not a copy, so that row n of the
// table remains entry n - 1 of the list.
void TunitaryForm::fillcontrasgrid() {
  if (!contralist) return;
  std::vector<contraT>& list = *contralist;
  for (contraT& c : list)
    c.ratio = contradictionratio(c.ibelowj, c.jbelowi);
  // The stable sort keeps contradictions of equal ratio in the order they had, so filling the
  // table again does not shuffle them.
  std::stable_sort(list.begin(), list.end(),
                   [](const contraT& a, const contraT& b) { return a.ratio > b.ratio; });
  Tresultupdate update(*contrasGrid);
  resettable(*contrasGrid, 6, static_cast<int>(list.size()) + 1, 1);
  contrasGrid->setcolwidth(0, 96);
  contrasGrid->setcolwidth(1, 96);
  setheaders(*contrasGrid, {"Clique i", "Clique j", "i below j", "j below i", "Ratio", "Details"});
  int n = 0;
  for (const contraT& c : list) {
    ++n;
    contrasGrid->setcell(0, n, whole(c.cliq1) + QStringLiteral(": ") + c.levelabel1);
    contrasGrid->setcell(1, n, whole(c.cliq2) + QStringLiteral(": ") + c.levelabel2);
    contrasGrid->setcell(2, n, whole(c.ibelowj));
    contrasGrid->setcell(3, n, whole(c.jbelowi));
    contrasGrid->setcell(4, n, formatnumber(c.ratio, 4));
    // The link carries the row number n, which is also the 1-based place of the contradiction in
    // the list as just sorted.
    contrasGrid->setcell(5, n, QStringLiteral("<a href=\"%1\">Click</a>").arg(n));
  }
}

// For each pair of neighbouring associations, counts the taxon pairs with one taxon ending below,
// one starting above and a positive entry in BGD for them. Taxa present in both associations take
// no part.
void TunitaryForm::fillrealarcsgrid() {
  if (!BGI) return;
  const std::int32_t N = numspecies;
  const auto U = static_cast<std::int32_t>(BGI->size());
  Tresultupdate update(*realarcsGrid);
  // U associations have U - 1 neighbouring pairs, so with the header the table has U rows. Without
  // any association the header row still needs one.
  resettable(*realarcsGrid, 3, std::max(U, 1), 1);
  setheaders(*realarcsGrid, {"UA above", "UA below", "Frequency"});
  for (std::int32_t i = 1; i < U; ++i) {
    const setofbyte16& lower = (*BGI)[static_cast<std::size_t>(i - 1)]->taxa;
    const setofbyte16& upper = (*BGI)[static_cast<std::size_t>(i)]->taxa;
    setofbyte16 ending, starting;
    subtractsets(ending, lower, upper);
    subtractsets(starting, upper, lower);
    const std::vector<std::int32_t> as = members(ending, N), bs = members(starting, N);
    std::int64_t count = 0;
    for (const std::int32_t a : as)
      for (const std::int32_t b : bs)
        if (BGD[a][b] > 0) ++count;
    // Pair i goes to row U - i, which puts the lowest pair at the bottom. With U = 5, associations
    // 2 and 1 stand in row 4 and associations 5 and 4 in row 1.
    realarcsGrid->setcell(0, U - i, whole(i + 1));
    realarcsGrid->setcell(1, U - i, whole(i));
    realarcsGrid->setcell(2, U - i, whole(count));
  }
}

namespace {

// A list of cliques by number and label, from row 0, without a header; one empty row when there is
// none.
void cliquelist(Tresultgrid& grid, const Tlevellist& cliques, const std::vector<std::int32_t>& numbers) {
  Tresultupdate update(grid);
  resettable(grid, 2, std::max<int>(static_cast<int>(numbers.size()), 1), 0);
  grid.setcolwidth(0, 40);
  grid.setcolwidth(1, 185);
  int r = 0;
  for (const std::int32_t q : numbers) {
    grid.setcell(0, r, whole(q));
    // The numbers count from 1 and the list from 0. A number outside the list makes at() throw
    // instead of reading past the end.
    grid.setcell(1, r, cliques.at(static_cast<std::size_t>(q - 1))->levelabel);
    ++r;
  }
}

// The member pointer chooses which flag of the level is tested, so one loop serves both the cherry
// and the unmerged table. The results count from 1, as cliquelist expects.
std::vector<std::int32_t> flagged(const Tlevellist& cliques, bool levelT::*flag) {
  std::vector<std::int32_t> v;
  for (std::size_t q = 0; q < cliques.size(); ++q)
    if ((*cliques[q]).*flag) v.push_back(static_cast<std::int32_t>(q) + 1);
  return v;
}

}  // namespace

void TunitaryForm::longestfillgrid() {
  if (!BGE) return;
  // The oldest clique of the path goes to the bottom row.
  std::vector<std::int32_t> path = pathmax ? *pathmax : std::vector<std::int32_t>{};
  // Only the local copy is reversed, so pathmax keeps its own order for other users. Without a
  // path the copy is empty and cliquelist shows its one empty row.
  std::reverse(path.begin(), path.end());
  cliquelist(*longestGrid, *BGE, path);
}

// Without cliques the grid is left untouched; with cliques but none flagged, cliquelist still
// clears it, so no row of an earlier run stays.
void TunitaryForm::fillcherrygrid() {
  if (BGE) cliquelist(*cherryGrid, *BGE, flagged(*BGE, &levelT::cherry));
}

void TunitaryForm::fillunmergedgrid() {
  if (BGE) cliquelist(*unmergedGrid, *BGE, flagged(*BGE, &levelT::notmerged));
}

}  // namespace lumo
