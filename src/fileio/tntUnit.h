// TNT character matrices: the "xread" command's taxa as rows and their states as cells.
#pragma once

#include <QString>

#include "fileio/exchangeread.h"
#include "sheet/gridmodel.h"

namespace lumo {

// The next run of characters between blanks, tabs and line ends; "EOF" at the end of the text.
QString TntToken(Ttextcursor& f);
// The first five characters of the first line are "xread".
bool istntfile(const QString& fname);
// Reads the matrix into the fresh spreadsheet: 0 on success, 2 on a file it does not read. A count
// that does not convert throws conversionerror.
int readtntfile(const QString& fname, Tgridmodel& grid);

}  // namespace lumo
