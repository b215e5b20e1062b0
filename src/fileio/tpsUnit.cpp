/*
 * Reads landmark text in two passes over one cursor and writes a selection back as 2-D landmarks.
 * The first pass counts specimens and coordinates, so the sheet is untouched until its size is
 * known and accepted; the second starts again at the beginning and stores cells. Both passes must
 * consume the same tokens for each tag, or the second would read values the first had not checked.
 * An ID before the first landmark tag switches the whole file to IDs that precede their specimens.
 */
#include "fileio/tpsUnit.h"

#include <algorithm>

#include "fileio/filetext.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

bool istpsseparator(QChar c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u'='; }
bool islandmarktag(const QString& u) { return u == QLatin1String("LM") || u == QLatin1String("LM3"); }

// Coordinates are stored as written, with the program's decimal separator.
QString ascoordinate(QString t) {
  if (decimalseparator() == ',') t.replace(u'.', u',');
  return t;
}

QString coordinatename(int i, int dims) {
  // Coordinates 1, 2, 3 are X1, Y1, X2 in two dimensions; in three, 3 is Z1 (3 % 3 = 0, 5 / 3 = 1)
  // and 4 is X2.
  if (dims == 2) return (i % 2 == 1 ? QStringLiteral("X%1") : QStringLiteral("Y%1")).arg((i + 1) / 2);
  static const char* axes[] = {"Z", "X", "Y"};
  return QLatin1String(axes[i % 3]) + QString::number((i + 2) / 3);
}

// The first tag of the file after its optional IMAGE line and ID tags; empty when there is none.
QString firsttag(Ttextcursor& f, bool& idfirst, QString& firstid) {
  for (bool first = true;; first = false) {
    const QString t = TpsToken(f);
    if (t.isEmpty()) return {};
    const QString u = t.toUpper();
    if (islandmarktag(u)) return u;
    if (u == QLatin1String("ID")) {
      firstid = TpsToken(f).toUpper();
      idfirst = true;
    } else if (first && u == QLatin1String("IMAGE")) {
      f.skipline();
    }
  }
}

enum class tpscount { done, refused, notread };

// The counting pass: how many specimens, and the most coordinates one of them has.
tpscount countspecimens(Ttextcursor& f, QString tag, int& specimens, qint64& maxcoords) {
  qint64 total = 0;
  auto skipcoordinates = [&](qint64 count, int dims) {
    if (count < 0 || count * dims > maxsheetcells) return false;
    total += count * dims;
    // n tokens need at least 2n - 1 characters, one each and a separator between, so a count
    // larger than the text could hold is refused before the loop.
    if (2 * total - 1 > f.text.size()) return false;
    for (qint64 i = 0; i < count * dims; ++i)
      if (TpsToken(f).isEmpty()) return false;
    return true;
  };
  while (islandmarktag(tag)) {
    const int dims = tag == QLatin1String("LM3") ? 3 : 2;
    qint64 points = fileinteger(TpsToken(f));
    if (!skipcoordinates(points, dims)) return tpscount::notread;
    tag.clear();
    for (;;) {
      const QString t = TpsToken(f);
      if (t.isEmpty()) break;
      const QString u = t.toUpper();
      if (islandmarktag(u)) {
        tag = u;
        break;
      }
      if (u == QLatin1String("IMAGE") || u == QLatin1String("COMMENT")) {
        f.skipline();
      } else if (u == QLatin1String("ID") || u == QLatin1String("SCALE")) {
        // The value is taken with its tag, so a specimen named LM does not start a new one.
        TpsToken(f);
      } else if (u == QLatin1String("OUTLINES") || u == QLatin1String("CURVES")) {
        // A curve is accepted where the specimen has no landmarks (LM=0). Its point count then
        // takes the place of points, so another curve tag after a curve with points is refused
        // here too.
        if (points > 0) {
          platform::showerror(
              QStringLiteral("No support for combination of landmarks/curves/outlines in one specimen"));
          return tpscount::refused;
        }
        if (fileinteger(TpsToken(f)) > 1) {
          platform::showerror(QStringLiteral("No support for multiple curves/outlines in one specimen"));
          return tpscount::refused;
        }
        TpsToken(f);
        points = fileinteger(TpsToken(f));
        if (!skipcoordinates(points, dims)) return tpscount::notread;
      }
    }
    ++specimens;
    maxcoords = std::max(maxcoords, points * dims);
  }
  return tpscount::done;
}

}  // namespace

// Leaves the cursor on the separator after the token, which lets readsastps look for "=" and
// skipline start on the tag's own line.
QString TpsToken(Ttextcursor& f) {
  while (!f.ended() && istpsseparator(f.ch()))
    ++f.pos;
  const qsizetype start = f.pos;
  while (!f.ended() && !istpsseparator(f.ch()))
    ++f.pos;
  return f.text.mid(start, f.pos - start);
}

namespace {
// A TPS file begins with one of its tags followed by "=" (LM=, LM3=, ID=, IMAGE=): a table whose
// first header cell is ID is no TPS file.
bool readsastps(const QString& text) {
  Ttextcursor head{text};
  const QString u = TpsToken(head).toUpper();
  if (u != QLatin1String("IMAGE") && u != QLatin1String("ID") && !islandmarktag(u)) return false;
  // Line ends are not passed here: the "=" must stand on the tag's line.
  while (!head.ended() && (head.ch() == u' ' || head.ch() == u'\t'))
    ++head.pos;
  return !head.ended() && head.ch() == u'=';
}
}  // namespace

bool isTpsFile(const QString& fname) {
  // The head of the file is enough to tell, whatever its size.
  QString text;
  return loadtexthead(fname, text) && readsastps(text);
}

int ReadTpsFile(const QString& fname, Tgridmodel& grid) {
  Ttextcursor f;
  if (!loadtext(fname, f.text)) return 2;
  if (!readsastps(f.text)) return 2;
  bool idfirst = false;
  QString firstid;
  QString tag = firsttag(f, idfirst, firstid);
  if (tag.isEmpty()) {
    platform::showerror(QStringLiteral("No LM tags found in TPS file"));
    return 2;
  }
  int specimens = 0;
  qint64 maxcoords = 0;
  switch (countspecimens(f, tag, specimens, maxcoords)) {
  case tpscount::done:
    break;
  case tpscount::refused:
  case tpscount::notread:
    return 2;
  }
  if (!countsfit(specimens, maxcoords, 0, 0)) return 2;

  Tgridupdate bracket(grid);
  setgridrows(grid, specimens + 3);
  if (maxcoords + 4 > grid.colcount()) setgridcols(grid, static_cast<int>(maxcoords) + 4);
  f.pos = 0;
  bool unused = false;
  QString skipped;
  tag = firsttag(f, unused, skipped);
  QString pending = idfirst ? firstid : QString();
  QString scale;
  // Column names are written again with each specimen, so the last one to reach a column names it.
  auto store = [&](int row, qint64 count, int dims) {
    for (int i = 1; i <= count; ++i) {
      grid.setcell(i + 3, row, ascoordinate(TpsToken(f)));
      grid.setcell(i + 3, namerow, coordinatename(i, dims));
    }
  };
  for (int k = 1; islandmarktag(tag); ++k) {
    const int row = k + 2, dims = tag == QLatin1String("LM3") ? 3 : 2;
    // Cleared once used, so a specimen without an ID does not take the one before.
    if (idfirst && !pending.isNull()) {
      grid.setcell(namecol, row, pending);
      pending = QString();
    }
    qint64 coords = static_cast<qint64>(fileinteger(TpsToken(f))) * dims;
    store(row, coords, dims);
    tag.clear();
    for (;;) {
      const QString t = TpsToken(f);
      if (t.isEmpty()) break;
      const QString u = t.toUpper();
      if (islandmarktag(u)) {
        tag = u;
        break;
      }
      if (u == QLatin1String("IMAGE") || u == QLatin1String("COMMENT")) {
        f.skipline();
      } else if (u == QLatin1String("ID")) {
        const QString id = TpsToken(f);
        // With IDs ahead of their specimens, the one read here belongs to the next row.
        if (idfirst)
          pending = id;
        else
          grid.setcell(namecol, row, id);
      } else if (u == QLatin1String("SCALE")) {
        scale = ascoordinate(TpsToken(f));
      } else if (u == QLatin1String("OUTLINES") || u == QLatin1String("CURVES")) {
        TpsToken(f);
        TpsToken(f);
        coords = static_cast<qint64>(fileinteger(TpsToken(f))) * dims;
        // Starts again at the first data column, which is free because the counting pass lets a
        // curve through only where no points came before it.
        store(row, coords, dims);
      }
    }
    // A scale holds for the specimens after it until the next SCALE tag.
    if (scale.isEmpty()) continue;
    // Applied after the whole specimen is read, so a SCALE behind the coordinates covers them too:
    // 2.5 with scale 0.5 becomes 1.25. At factor 1 the text stays as written.
    const double factor = filefloat(scale);
    if (factor == 1) continue;
    for (int i = 1; i <= coords; ++i) {
      const QString& value = grid.cell(i + 3, row);
      if (!value.isEmpty())
        grid.setcell(i + 3, row, QString::fromStdString(formatg(filefloat(value) * factor)));
    }
  }
  return 0;
}

int writeTPS(const QString& filename, const Tmyarray& arr) {
  // An odd last column is left out: five columns give two landmarks.
  const int n = arr.numcolumns / 2;
  QString out;
  auto fmt = [](double x) { return QString::fromStdString(formatg(x)); };
  for (int i = 1; i <= arr.numrows; ++i) {
    out += QStringLiteral("LM=%1\r\n").arg(n);
    for (int k = 1; k <= n; ++k)
      out += fmt(arr.arr[i][2 * k - 1]) + u' ' + fmt(arr.arr[i][2 * k]) + QStringLiteral("\r\n");
    // Written after the coordinates, so ReadTpsFile gives the ID to this row; rownames counts from
    // 0, arr from 1.
    out += QStringLiteral("ID=") + arr.rownames[i - 1] + QStringLiteral("\r\n");
  }
  return savetextfile(filename, out);
}

}  // namespace lumo
