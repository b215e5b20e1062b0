// Excel 97 workbooks (.xls): the first sheet read into the spreadsheet with libfreexl, and the
// spreadsheet written as a workbook of one sheet by a writer of our own.
#pragma once

#include <QString>
#include <stdexcept>

namespace lumo {

class Tgridmodel;

// A workbook that cannot be read: the import stops and the message is shown as the application's error.
class excelerror : public std::runtime_error {
public:
  explicit excelerror(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The first sheet of the workbook into the grid, its first cell at grid cell (startcol, startrow).
// Numbers become texts in the general format with 15 significant digits, dates and times the texts
// libfreexl gives them. The grid grows to hold the sheet; cells outside it are kept. A file that is
// no workbook throws excelerror and leaves the grid as it was.
void readexcelsheet(const QString& fname, Tgridmodel& grid, int startcol, int startrow);

// Grid rows from startrow and columns from startcol to the last row and column holding data, as a
// sheet whose first cell is grid cell (startcol, startrow). A cell whose text is a number (the strict
// test with the program's separator) is written as a number, unless it is a data cell of a Group or
// String column; every other non-empty cell as a text.
// An existing file is replaced once the new one is complete. 0 on success; 1 after showing the failure.
int writeExcel(const QString& filename, const Tgridmodel& grid, int startcol, int startrow);

}  // namespace lumo
