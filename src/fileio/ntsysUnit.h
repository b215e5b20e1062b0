// NTSYS matrix files, written from the selection and read into the spreadsheet, and sequential
// PHYLIP character files, read only.
#pragma once

#include <QString>

#include "sheet/gridmodel.h"
#include "sheet/selectioncopy.h"

namespace lumo {

// Writes the copy as a rectangular matrix with row and column labels; 0 on success, 1 after showing
// the failure.
int writeNTSYS(const QString& filename, const Tmyarray& arr);
// Read into the fresh spreadsheet: 0 on success, 1 on a file they do not read. A count or number
// field that does not convert throws conversionerror.
int readntsysfile(const QString& fname, Tgridmodel& grid);
int readphylipfile(const QString& fname, Tgridmodel& grid);

}  // namespace lumo
