// What the landmark windows share: the write-back of transformed coordinates into the spreadsheet
// cells they were copied from.
#pragma once

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

namespace lumo {

// Writes values[i][j] (block rows 1..numrows of the copy, data columns 1..ncols) over the cells the
// copy took them from, each as text in the general format with 7 digits. With sizes, a column "Size"
// is first inserted at the first data column holding sizes[i] in block row i, the data one column
// further right. All writes are one update of the grid; then the document is marked changed and
// one undo state recorded. Values that do not cover the copy's block write nothing.
void writelandmarks(const Tmyarray& arr, const TarrayDD& values, int ncols, const TarrayD* sizes = nullptr);

}  // namespace lumo
