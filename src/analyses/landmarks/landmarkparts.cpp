#include "analyses/landmarks/landmarkparts.h"

#include <QString>
#include <vector>

#include "app/mainUnit.h"
#include "numlib/numtext.h"
#include "sheet/gridmodel.h"

namespace lumo {

void writelandmarks(const Tmyarray& arr, const TarrayDD& values, int ncols, const TarrayD* sizes) {
  TmainForm* main = mainForm();
  if (!main) return;
  const char separator = decimalseparator();
  auto text = [separator](double x) { return QString::fromStdString(formatgeneral(x, 7, 2, separator)); };
  // Values that do not cover the copy's block leave the sheet as it was (this runs as the commit
  // step of a guarded computation, after the guard). The texts are made as they are written, not
  // all held at once.
  const int M = arr.numrows;
  if (values.length() <= M || values.width() <= ncols || arr.datacolnums.length() <= ncols ||
      (sizes && sizes->length() <= M))
    return;
  const int shift = sizes ? 1 : 0;
  std::vector<int> columns(static_cast<std::size_t>(ncols));
  for (int j = 1; j <= ncols; j++)
    columns[j - 1] = arr.datacolnums[j] + shift;

  Tgridmodel& grid = main->grid();
  {
    Tgridupdate bracket(grid);
    if (sizes) {
      grid.insertcolumn(firstdatacol);
      setcellwithrules(grid, firstdatacol, typerow, QStringLiteral("-"));
      grid.setcell(firstdatacol, namerow, QStringLiteral("Size"));
    }
    for (int i = 1; i <= M; i++) {
      const int r = arr.firstrow + i - 1;
      if (sizes) grid.setcell(firstdatacol, r, text((*sizes)[i]));
      for (int j = 1; j <= ncols; j++)
        grid.setcell(columns[j - 1], r, text(values[i][j]));
    }
  }
  main->dirtyflag = true;
  main->undosave(true);
}

}  // namespace lumo
