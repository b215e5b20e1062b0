/*
 * Moves a sheet of event depths to and from a triplet of text files with one base name. Writing
 * checks the used block first, then builds the three texts side by side in memory and saves them
 * in turn. Reading takes the columns from the dictionary, walks the well file once for the rows,
 * gathers depths by well name, and walks the well file again to join codes with depths. Both
 * directions rest on one link: a well's n-th positive code belongs to its n-th depth, and a
 * negative code shares the level before it.
 */
#include "fileio/rascUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "fileio/exchangeread.h"
#include "fileio/filetext.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Codes take four characters with their sign, and -999 ends a well's list.
constexpr int maxevents = 998;
// Depths take seven characters with two decimals.
constexpr double depthlimit = 9999.995;
// A full code line is 20 * 4 = 80 characters. A full decimal line is nine fields of seven and
// eight commas, 9 * 7 + 8 = 71, the length readrascfile tests for; an integer line is 13 steps of
// six, 78.
constexpr int codesperline = 20, depthsperline = 9;
constexpr int decimalfield = 7, decimalline = 71;
constexpr int integerfield = 5, integerstep = 6, integerline = 78, integerfields = 13;

const QString endmark = QStringLiteral("LAST");
const QString crlf = QStringLiteral("\r\n");

QString withblanks(QString s) { return s.replace(u'_', u' '); }
QString withunderscores(QString s) { return s.replace(u' ', u'_'); }

// Pads with zeros on the left to seven characters: 12.5 gives "12.50" and then "0012.50". The
// reader cuts fields by position, so the width must hold.
QString depthfield(double depth) {
  const QString fixed = QString::fromStdString(formatfixed(depth, 2, '.'));
  return QString(std::max<qsizetype>(0, decimalfield - fixed.size()), u'0') + fixed;
}

// Cuts the event codes of one well from its lines, starting at line `next`, up to "-999".
std::vector<QString> wellcodes(const std::vector<QString>& lines, std::size_t& next) {
  std::vector<QString> codes;
  while (next < lines.size()) {
    const QString& line = lines[next++];
    for (int k = 0; k < codesperline && 4 * k < line.size(); ++k) {
      const QString field = line.mid(4 * k, 4);
      // `next` has already moved on, so whatever follows -999 on the line is dropped and the next
      // well's name comes next.
      if (field.trimmed() == QLatin1String("-999")) return codes;
      codes.push_back(field);
    }
  }
  return codes;
}

// Well names of the well file: the line after each well's codes, up to "LAST".
bool atend(const std::vector<QString>& lines, std::size_t next) {
  return next >= lines.size() || trimblanksright(lines[next]) == endmark;
}

bool readlines(const QString& fname, std::vector<QString>& lines) {
  QString text;
  if (!loadtext(fname, text)) return false;
  lines = textlines(text);
  return true;
}

// The file of the triplet with that extension in place of the well file's.
QString sibling(const QString& fname, const char* extension) {
  const QFileInfo info(fname);
  return info.path() + u'/' + info.completeBaseName() + QLatin1String(extension);
}

}  // namespace

bool israscFile(const QString& fname) {
  QFile file(fname);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  const qint64 tail = std::min<qint64>(size, 16);
  if (!file.seek(size - tail)) return false;
  QByteArray end = file.read(tail);
  if (end.endsWith('\n')) end.chop(1);
  if (end.endsWith('\r')) end.chop(1);
  if (!end.endsWith("LAST")) return false;
  const qsizetype before = end.size() - 4;
  // The mark must fill its line: "BLAST" fails because a B precedes it. With nothing before it in
  // the bytes read, it passes if those bytes are the whole file.
  return before > 0 ? end[before - 1] == '\n' || end[before - 1] == '\r' : size - tail + before == 0;
}

int writeRASC(const QString& filename, const Tgridmodel& grid) {
  int maxrow = 0, maxcol = 0;
  grid.boundgrid(maxrow, maxcol);
  const int events = maxcol >= firstdatacol ? maxcol - 3 : 0;
  if (events > maxevents) {
    platform::showerror(QStringLiteral("At most 998 events can be written to RASC files"));
    return 1;
  }
  // Every cell is checked before any file is made, so a sheet the files cannot hold changes none.
  const int wells = maxrow >= firstdatarow ? maxrow - 2 : 0;
  std::vector<double> depths(static_cast<std::size_t>(wells) * events);
  try {
    for (int w = 1; w <= wells; ++w)
      for (int e = 1; e <= events; ++e) {
        const double depth = filefloat(grid.cell(e + 3, w + 2));
        // Zero means the event was not found and is left out of the files. The limit is 9999.995
        // because two decimals would round from there to 10000.00, eight characters.
        if (depth != 0 && (depth < 0 || depth >= depthlimit)) {
          platform::showerror(QStringLiteral("Depths must lie between 0 and 9999.99 for RASC files"));
          return 1;
        }
        depths[static_cast<std::size_t>(w - 1) * events + e - 1] = depth;
      }
  } catch (const conversionerror& e) {
    platform::showerror(QString::fromStdString(e.what()));
    return 1;
  }

  QString dic, dat, dep = QStringLiteral("DECIMAL DEPTH FILE") + crlf;
  for (int e = 1; e <= events; ++e)
    dic += withblanks(grid.cell(e + 3, namerow)) + crlf;
  dic += endmark + crlf;
  for (int w = 1; w <= wells; ++w) {
    const QString name = withblanks(grid.cell(namecol, w + 2));
    dat += name + crlf;
    dep += name + crlf + QStringLiteral("M000.000000.0") + crlf + QStringLiteral("AUTHOR none") + crlf;
    TarrayD depth(events + 1), event(events + 1);
    int n = 0;
    for (int e = 1; e <= events; ++e) {
      const double d = depths[static_cast<std::size_t>(w - 1) * events + e - 1];
      if (d == 0) continue;
      ++n;
      depth[n] = d;
      event[n] = e;
    }
    // Equal depths must end up side by side, as the loop below finds a shared level by comparing
    // neighbours; event numbers travel with their depths.
    if (n >= 2) sortpair(n, depth, event);
    int fields = 0;
    auto code = [&](int value) {
      dat += QStringLiteral("%1").arg(value, 4);
      if (++fields % codesperline == 0) dat += crlf;
    };
    int levels = 0;
    for (int k = 1; k <= n; ++k) {
      // Sorted pairs of event 2 at 10, event 5 at 10 and event 1 at 25 give the codes 2, -5, 1 and
      // the depths 0010.00,0025.00. The comparison is exact, before rounding to two decimals.
      const bool samelevel = k > 1 && depth[k] == depth[k - 1];
      code(samelevel ? -static_cast<int>(event[k]) : static_cast<int>(event[k]));
      if (samelevel) continue;
      if (levels % depthsperline != 0) dep += u',';
      dep += depthfield(depth[k]);
      if (++levels % depthsperline == 0) dep += crlf;
    }
    code(-999);
    // When -999 is itself the twentieth field, code() has already ended the line.
    if (fields % codesperline != 0) dat += crlf;
    // A full line of nine ends without a comma, a shorter last line with one; the reader tells
    // depth lines from well names by these two forms.
    if (levels % depthsperline != 0) dep += u',' + crlf;
  }
  dat += endmark + crlf;
  dep += endmark + crlf;
  if (savetextfile(filename + QStringLiteral(".dic"), dic) != 0) return 1;
  if (savetextfile(filename + QStringLiteral(".dat"), dat) != 0) return 1;
  return savetextfile(filename + QStringLiteral(".dep"), dep);
}

int readrascfile(const QString& fname, Tgridmodel& grid) {
  std::vector<QString> dep, dic, dat;
  if (!readlines(sibling(fname, ".dep"), dep) || !readlines(sibling(fname, ".dic"), dic) ||
      !readlines(fname, dat))
    return 2;

  Tgridupdate bracket(grid);
  Tcolumngrowth growth(grid);
  int events = 0;
  for (const QString& line : dic) {
    if (trimblanksright(line) == endmark) break;
    ++events;
    growth.widen(events + 4, false);
    setdatacolumn(grid, events + 3, withunderscores(trimblanksright(line.left(40))));
  }

  // First pass: the wells, each a name line and its code lines.
  QHash<QString, int> wellrow;
  int wells = 0;
  for (std::size_t next = 0; !atend(dat, next);) {
    const QString name = withunderscores(trimblanksright(dat[next++]));
    ++wells;
    if (!countsfit(wells, events, 0, 0)) return 2;
    const int row = wells + 2;
    if (grid.rowcount() <= row) setgridrows(grid, row + 1);
    setdatarow(grid, row, name);
    if (!wellrow.contains(name)) wellrow.insert(name, row);
    wellcodes(dat, next);
  }
  for (int w = 1; w <= wells; ++w)
    for (int e = 1; e <= events; ++e)
      grid.setcell(e + 3, w + 2, QStringLiteral("0"));

  // The depths of each well's levels.
  std::vector<std::vector<double>> levels(static_cast<std::size_t>(wells) + 1);
  std::size_t next = 0;
  // Names and marks are compared without their end blanks; integer depth lines are cut as they
  // stand, blanks turned into "_".
  auto nextline = [&]() { return next < dep.size() ? dep[next++] : endmark; };
  auto asname = [](const QString& line) { return withunderscores(trimblanksright(line)); };
  QString name = asname(nextline());
  // Without this heading the first line is already a well's name and the depths are in the integer
  // form.
  const bool decimal = name == QLatin1String("DECIMAL_DEPTH_FILE");
  if (decimal) name = asname(nextline());
  const QChar separator = QLatin1Char(decimalseparator());
  while (name != endmark) {
    auto found = wellrow.constFind(name);
    if (found == wellrow.constEnd()) {
      platform::showerror(QStringLiteral("Could not find well %1 in depth file").arg(name));
      return 2;
    }
    std::vector<double>& depths = levels[static_cast<std::size_t>(found.value() - 2)];
    // Passes the lines between name and depths: two in the decimal form, as writeRASC makes them,
    // one in the integer form.
    next += decimal ? 2 : 1;
    for (;;) {
      const QString raw = nextline();
      const QString line = asname(raw);
      if (decimal && (line.size() == decimalline || line.endsWith(u','))) {
        // Each field takes eight characters with its comma, so 16 characters hold two depths; a
        // full line may lack the last comma and is taken as nine.
        const int fields = line.endsWith(u',') ? static_cast<int>(line.size() / 8) : depthsperline;
        for (int i = 0; i < fields; ++i)
          depths.push_back(filefloat(line.mid(8 * i, decimalfield).replace(u'.', separator)));
      } else if (!decimal && raw.size() == integerline) {
        for (int i = 0; i < integerfields; ++i) {
          const QString field = withunderscores(raw.mid(integerstep * i, integerfield));
          // Fields of five zeros take no level number; counting them would shift the levels after
          // them.
          if (field != QLatin1String("00000")) depths.push_back(filefloat(field));
        }
      } else {
        name = line;
        break;
      }
    }
  }

  // Second pass: each code puts its level's depth into the event's column.
  std::size_t at = 0;
  for (int w = 1; w <= wells; ++w) {
    ++at;  // the well's name
    const std::vector<double>& depths = levels[static_cast<std::size_t>(w)];
    std::size_t level = 0;
    for (const QString& field : wellcodes(dat, at)) {
      int code = fileinteger(field);
      // With depths 10 and 25, the codes 2, -5, 1 put 10 in events 2 and 5 and 25 in event 1.
      if (code >= 1)
        ++level;
      else
        code = -code;
      // Refuses code 0, an event the dictionary lacks, a well that starts with a negative code,
      // and more levels than depths; surplus depths are ignored.
      if (code == 0 || code > events || level < 1 || level > depths.size()) return 2;
      grid.setcell(code + 3, w + 2, QString::fromStdString(formatg(depths[level - 1])));
    }
  }
  return 0;
}

}  // namespace lumo
