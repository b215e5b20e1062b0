// FASTA sequence files: one record per spreadsheet row, one site per data cell.
#pragma once

#include <QString>

#include "sheet/gridmodel.h"

namespace lumo {

// The file's first character is ">".
bool isfastafile(const QString& fname);
// Reads the file into the fresh spreadsheet: 0 on success, 2 when its first line is no header.
int readfastafile(const QString& fname, Tgridmodel& grid);
// Writes every row of the used block, its cells joined; 0 on success, 1 after showing the failure.
int writeFASTA(const QString& filename, const Tgridmodel& grid);

}  // namespace lumo
