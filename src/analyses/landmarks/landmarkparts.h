// What the landmark windows share: the write-back of transformed coordinates into the spreadsheet
// cells they were copied from, as the cells of a Transform run.
#pragma once

#include <vector>

#include "app/transformrun.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

namespace lumo {

// Where a copy's values came from: the spreadsheet column of each data column (from 1) and the
// spreadsheet row of each block row, so that a run may outlive the window and its copy.
struct Tlandmarkblock {
  std::vector<int> columns;
  int firstrow = 0, numrows = 0;
};
Tlandmarkblock landmarkblock(const Tmyarray& arr);

// The cells of values[i][j] (block rows 1..numrows, data columns 1..ncols) over the cells the copy
// took them from, each the text in the general format with 7 digits. With sizes, a column "Size" is
// first inserted at the first data column holding sizes[i] in block row i, the data one column
// further right. Values that do not cover the block write nothing. step(done, total) now and then.
void landmarkplan(const Tlandmarkblock& block, const TarrayDD& values, int ncols, const TarrayD* sizes,
                  Ttransformplan& plan, const Tstepfunction& step = {});

}  // namespace lumo
