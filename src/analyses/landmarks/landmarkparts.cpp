/*
 * Turns transformed landmark coordinates into cell writes for the spreadsheet block they were
 * copied from. landmarkblock records the origin of the copy, and landmarkplan later uses that
 * record alone to address the cells, adding to the plan without touching the sheet itself.
 */
#include "analyses/landmarks/landmarkparts.h"

#include <QString>
#include <cstddef>

#include "numlib/numtext.h"
#include "sheet/gridmodel.h"
#include "sheet/sheetcell.h"

namespace lumo {

Tlandmarkblock landmarkblock(const Tmyarray& arr) {
  Tlandmarkblock block;
  block.firstrow = arr.firstrow;
  block.numrows = arr.numrows;
  // Element 0 is unused, as data columns count from 1; a column without an entry in datacolnums
  // keeps 0.
  block.columns.assign(static_cast<std::size_t>(arr.numcolumns) + 1, 0);
  for (int j = 1; j <= arr.numcolumns && j < arr.datacolnums.length(); j++)
    block.columns[static_cast<std::size_t>(j)] = arr.datacolnums[j];
  return block;
}

void landmarkplan(const Tlandmarkblock& block, const TarrayDD& values, int ncols, const TarrayD* sizes,
                  Ttransformplan& plan, const Tstepfunction& step) {
  const int M = block.numrows;
  if (values.length() <= M || values.width() <= ncols || static_cast<int>(block.columns.size()) <= ncols ||
      (sizes && sizes->length() <= M))
    return;
  const char separator = decimalseparator();
  // The writes are numbered as after the insertion made by reshape: with sizes, data from column 4
  // goes to column 5. The insertion must therefore come before the writes.
  const int shift = sizes ? 1 : 0;
  if (sizes)
    plan.reshape = [](Tgridmodel& grid) {
      grid.insertcolumn(firstdatacol);
      setcellwithrules(grid, firstdatacol, typerow, QStringLiteral("-"));
      grid.setcell(firstdatacol, namerow, QStringLiteral("Size"));
    };
  plan.writes.reserve(static_cast<std::size_t>(M) * static_cast<std::size_t>(ncols + shift));
  // A text that is the general format of its number is held as that number, which the cells are
  // then made of on all cores; any other (an exponent, another separator) goes in as typed.
  auto write = [&](int c, int r, double x) {
    const QString text = QString::fromStdString(formatgeneral(x, 7, 2, separator));
    double held = 0;
    if (Tsheetcell::canonicalnumber(text, held))
      plan.writes.number(c, r, held);
    else
      plan.writes.text(c, r, text);
  };
  for (int i = 1; i <= M; i++) {
    // Reports at rows 1, 257, 513 and so on, with the number of rows already finished.
    if (step && i % 256 == 1) step(i - 1, M);
    const int r = block.firstrow + i - 1;
    if (sizes) write(firstdatacol, r, (*sizes)[i]);
    for (int j = 1; j <= ncols; j++)
      write(block.columns[static_cast<std::size_t>(j)] + shift, r, values[i][j]);
  }
}

}  // namespace lumo
