// TPS landmark files: one specimen per spreadsheet row, its coordinates x1, y1 (z1), x2 ... in the
// data columns; the selection is written back as 2-D landmarks.
#pragma once

#include <QString>

#include "fileio/exchangeread.h"
#include "sheet/gridmodel.h"
#include "sheet/selectioncopy.h"

namespace lumo {

// The next token: blanks, tabs, line ends and "=" separate tokens. Empty at the end of the text.
QString TpsToken(Ttextcursor& f);
// The first token, in capitals, is IMAGE, ID, LM or LM3.
bool isTpsFile(const QString& fname);
// Reads the file into the fresh spreadsheet: 0 on success, 2 on a file it does not read (after its
// message where there is one). A count or number that does not convert throws conversionerror.
int ReadTpsFile(const QString& fname, Tgridmodel& grid);
// Writes every row of the copy as a specimen of numcolumns / 2 landmarks; 0 on success, 1 after
// showing the failure.
int writeTPS(const QString& filename, const Tmyarray& arr);

}  // namespace lumo
