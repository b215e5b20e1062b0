// RASC files: the dictionary of events (.dic), the events of each well (.dat) and the depths of the
// wells' levels (.dep). A well is a spreadsheet row, an event a data column, a cell the depth at
// which the event was found in the well (0 where it was not).
#pragma once

#include <QString>

#include "sheet/gridmodel.h"

namespace lumo {

// The file's last line is "LAST"; only the end of the file is read.
bool israscFile(const QString& fname);
// Reads the triplet of the well file fname into the fresh spreadsheet: 0 on success, 2 on files it
// does not read (after its message where there is one). A code or depth that does not convert
// throws conversionerror.
int readrascfile(const QString& fname, Tgridmodel& grid);
// Writes the used block as filename + ".dic", ".dat" and ".dep". 0 on success; 1 after showing the
// failure, and a sheet the files cannot hold leaves all three files untouched.
int writeRASC(const QString& filename, const Tgridmodel& grid);

}  // namespace lumo
