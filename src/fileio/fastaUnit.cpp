/*
 * Moves sequences between FASTA records and grid rows, with the name in namecol and one site per
 * column from column 4 on. Reading goes through the lines once and widens the grid as longer
 * records turn up; writing builds the whole text in memory before it is saved.
 */
#include "fileio/fastaUnit.h"

#include "fileio/exchangeread.h"
#include "fileio/filetext.h"

namespace lumo {

bool isfastafile(const QString& fname) { return filehead(fname, 1) == ">"; }

int readfastafile(const QString& fname, Tgridmodel& grid) {
  QString text;
  if (!loadtext(fname, text)) return 2;
  const std::vector<QString> lines = textlines(text);
  if (lines.empty() || !lines[0].startsWith(u'>')) return 2;

  Tgridupdate bracket(grid);
  // Declared after the bracket and so destroyed before it: surplus columns are cut while the
  // update is still open.
  Tcolumngrowth growth(grid);
  // widen names only the columns it adds, so those already there are numbered here.
  for (int c = firstdatacol; c < growth.count(); ++c)
    setdatacolumn(grid, c, QString::number(c));
  QString header = lines[0];
  std::size_t next = 1;
  // The header that ends one record waits for the next pass, so a header on the file's last line
  // still gets its row.
  for (int k = 1; next < lines.size() || !header.isNull(); ++k) {
    const int row = k + 2;
    if (grid.rowcount() < row + 1) setgridrows(grid, row + 1);
    setdatarow(grid, row, header.isNull() ? QString() : trimcontrols(header.mid(1)));
    header = QString();
    qsizetype width = 0;  // the characters of the record's lines so far
    int site = 0;
    while (next < lines.size()) {
      const QString& line = lines[next++];
      if (line.isEmpty()) break;
      if (line.startsWith(u'>')) {
        header = line;
        break;
      }
      const QString sites = trimcontrols(line).toUpper();
      // A line of blanks only holds no sites.
      if (sites.isEmpty()) continue;
      width += line.size();
      growth.widen(static_cast<int>(std::min<qsizetype>(width + 4, maxsheetcells)));
      for (QChar ch : sites) {
        ++site;
        // Upper case can be longer than the line counted in width (ß becomes SS), so the column is
        // checked again.
        if (site + 3 >= growth.count()) growth.widen(site + 4);
        grid.setcell(site + 3, row, ch == u'-' || ch == u'N' ? QStringLiteral("?") : QString(ch));
      }
    }
  }
  return 0;
}

// Cells go out as they stand: a "?" that was read from "-" or N stays "?".
int writeFASTA(const QString& filename, const Tgridmodel& grid) {
  int maxrow = 0, maxcol = 0;
  grid.boundgrid(maxrow, maxcol);
  QString out;
  for (int r = firstdatarow; r <= maxrow; ++r) {
    out += u'>' + grid.cell(namecol, r) + QStringLiteral("\r\n");
    for (int c = firstdatacol; c <= maxcol; ++c)
      out += grid.cell(c, r);
    out += QStringLiteral("\r\n");
  }
  // Sequence tools read FASTA as UTF-8 and take a byte-order mark for part of the first name.
  return savetextfile(filename, out, false);
}

}  // namespace lumo
