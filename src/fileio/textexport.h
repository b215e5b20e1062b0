// The spreadsheet as plain text and as a Rich Text table, for other programs to read.
#pragma once

#include <QString>
#include <stdexcept>

namespace lumo {

class Tgridmodel;

// Grid rows 1 to the last row holding data and columns 1 to the last column holding data, one line
// per row, each column padded with blanks to one more than its longest text; UTF-16 little-endian
// after the byte-order mark, lines ended by CR LF. A TAB, CR or LF in a cell is written as a blank.
// 0 on success; 1 after showing the failure.
int writeText(const QString& filename, const Tgridmodel& grid);

class rtferror : public std::runtime_error {
public:
  explicit rtferror(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Grid rows 2 to the last row holding data and columns 3 to the last column holding data (the column
// names, row names and data) as an RTF table in the Windows-1252 code page. Returns 0; a failure
// throws rtferror, for the application's error handling.
int writeRTF(const QString& filename, const Tgridmodel& grid);

}  // namespace lumo
