/*
 * Reads an Arlequin project file into the sheet. Settings are gathered up to the [Data] line; then
 * each sample of a [[Samples]] block adds one row per entry, with its name, its group number and
 * its alleles from column 5 on. Both phases advance one shared index through the trimmed,
 * non-empty lines, and split cuts each line into key and value. The result is 0 on success and 2
 * for a file that can't be loaded, lacks [Data] or states a sample size that does not fit.
 */
#include "fileio/arlequinUnit.h"

#include <QFile>

#include "fileio/exchangeread.h"
#include "fileio/filetext.h"
#include "sheet/typeicons.h"

namespace lumo {

namespace {

constexpr int groupcol = 4, firstallelecol = 5;

struct Tarlsettings {
  QString datatype;
  int genotypic = 0;
  QString separator = QStringLiteral("WHITESPACE");
  QChar missing = u'?';
};

struct Tarlline {
  QString key, value;
};

Tarlline split(const QString& line) {
  int next = 0;
  Tarlline l;
  l.key = arltoken(line, next);
  l.value = endline(line, next);
  return l;
}

// The lines as the reader sees them: trimmed, the empty ones left out.
std::vector<QString> arlequinlines(const QString& text) {
  std::vector<QString> lines;
  for (const QString& line : textlines(text)) {
    QString t = trimcontrols(line);
    if (!t.isEmpty()) lines.push_back(std::move(t));
  }
  return lines;
}

}  // namespace

// next receives the 1-based position of the delimiter, as endline expects: "DataType=DNA" gives
// "DataType" and 9. Without a delimiter it lies one past the end, for which endline returns an
// empty value.
QString arltoken(const QString& s, int& next) {
  qsizetype i = 0;
  while (i < s.size() && s[i] != u' ' && s[i] != u'=' && s[i] != u'\t')
    ++i;
  next = static_cast<int>(i) + 1;
  return s.left(i);
}

// n counts from 1. From "DataType=DNA # x" with n = 9 the comment is cut first, then one leading
// equals sign, leaving "DNA". A # inside quotes also starts a comment.
QString endline(const QString& s, int n) {
  if (n < 1 || n > s.size()) return {};
  QString value = s.mid(n - 1);
  const qsizetype comment = value.indexOf(u'#');
  if (comment >= 0) value.truncate(comment);
  value = value.trimmed();
  if (value.startsWith(u'=')) value = value.mid(1).trimmed();
  return value;
}

bool isarlequinFile(const QString& fname) { return filehead(fname, 9) == "[Profile]"; }

int readarlequinFile(const QString& fname, Tgridmodel& grid) {
  QString text;
  if (!loadtext(fname, text)) return 2;
  const std::vector<QString> lines = arlequinlines(text);
  if (lines.empty()) return 2;

  Tarlsettings set;
  // The first line, the [Profile] heading, holds no setting and is skipped.
  std::size_t next = 1;
  bool data = false;
  while (next < lines.size() && !data) {
    // Keys must match in exact case. MissingData takes the second character of its value, the one
    // after an opening quote; a shorter value keeps the default.
    const Tarlline l = split(lines[next++]);
    if (l.key == QLatin1String("[Data]"))
      data = true;
    else if (l.key == QLatin1String("DataType"))
      set.datatype = l.value;
    else if (l.key == QLatin1String("GenotypicData"))
      set.genotypic = fileinteger(l.value);
    else if (l.key == QLatin1String("LocusSeparator"))
      set.separator = l.value;
    else if (l.key == QLatin1String("MissingData") && l.value.size() >= 2)
      set.missing = l.value[1];
  }
  if (!data) return 2;
  const bool frequency = set.datatype == QLatin1String("FREQUENCY");
  const bool adjacent = set.separator == QLatin1String("NONE");
  const bool genotypic = set.genotypic == 1;

  Tgridupdate bracket(grid);
  Tcolumngrowth growth(grid);
  for (int c = firstdatacol; c < growth.count(); ++c)
    setdatacolumn(grid, c, QString::number(c));
  grid.setcell(groupcol, typerow, QStringLiteral("Group"));
  grid.setheadericon(groupcol, typeiconname(QStringLiteral("Group")));

  // Allele p of a string: side by side, or every other character with a separator between.
  auto alleles = [&](int row, const QString& s, int m, int offset) {
    // Allele 3 is character 2 of "ACG" but character 4 of "A C G". With offset 0, allele 1 goes to
    // column 5. A string that ends early leaves the remaining cells unwritten.
    for (int p = 1; p <= m; ++p) {
      const qsizetype at = adjacent ? p - 1 : 2 * p - 2;
      if (at >= s.size()) break;
      const QChar a = s[at];
      grid.setcell(offset + p + 4, row, a == set.missing ? QStringLiteral("?") : QString(a));
    }
  };
  int entry = 0;
  while (next < lines.size()) {
    if (split(lines[next++]).key != QLatin1String("[[Samples]]")) continue;
    int sample = 0, size = 0;
    while (next < lines.size()) {
      const Tarlline l = split(lines[next++]);
      if (l.key.startsWith(QLatin1String("[["))) break;
      if (l.key == QLatin1String("SampleSize")) {
        size = fileinteger(l.value);
        // A genotypic entry takes two lines. Checking the stated size against the lines left, in
        // 64 bits, keeps an absurd number from growing the sheet.
        const qint64 needed = static_cast<qint64>(size) * (genotypic ? 2 : 1);
        if (size < 0 || needed > static_cast<qint64>(lines.size() - next) ||
            !countsfit(static_cast<qint64>(entry) + size, growth.count(), 0, 0))
          return 2;
      } else if (l.key == QLatin1String("SampleData")) {
        for (int k = 0; k < size && next < lines.size(); ++k) {
          // entry runs on across samples, so later ones continue below; the first entry goes to
          // row 3.
          const int row = ++entry + 2;
          if (grid.rowcount() <= row) setgridrows(grid, row + 1);
          const Tarlline e = split(lines[next++]);
          grid.setcell(namecol, row, e.key);
          grid.setcell(groupcol, row, QString::number(sample));
          if (frequency) {
            grid.setcell(firstallelecol, row, e.value);
            continue;
          }
          // The value begins with the entry's count; the alleles follow it.
          qsizetype end = 0;
          // For "1 ACGT" this stops at the space, and "ACGT" remains as the alleles.
          while (end < e.value.size() && e.value[end] != u' ' && e.value[end] != u'\t')
            ++end;
          const QString first = e.value.mid(end).trimmed().toUpper();
          // Separated alleles fill 2m - 1 characters: "A C G" has 5, giving 3.
          const int m = static_cast<int>(adjacent ? first.size() : (first.size() + 1) / 2);
          growth.widen(m + 5);
          alleles(row, first, m, 0);
          if (genotypic && next < lines.size()) {
            // The second line of a genotype has no name or count, so it is read from position 1.
            // It uses the first line's m and fills the m columns after it.
            const QString second = endline(lines[next++], 1).toUpper();
            growth.widen(2 * m + 5);
            alleles(row, second, m, m);
          }
        }
        ++next;  // the block's closing brace
        ++sample;
      }
    }
  }
  return 0;
}

}  // namespace lumo
