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
  // Every text is made before the sheet is touched, so a fault leaves it as it was.
  const int M = arr.numrows;
  std::vector<QString> cells(static_cast<std::size_t>(M) * ncols), sizetexts;
  std::vector<int> columns(static_cast<std::size_t>(ncols));
  const int shift = sizes ? 1 : 0;
  for (int j = 1; j <= ncols; j++)
    columns[j - 1] = arr.datacolnums.at(j) + shift;
  for (int i = 1; i <= M; i++) {
    for (int j = 1; j <= ncols; j++)
      cells[static_cast<std::size_t>(i - 1) * ncols + j - 1] = text(values.at(i, j));
    if (sizes) sizetexts.push_back(text(sizes->at(i)));
  }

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
      if (sizes) grid.setcell(firstdatacol, r, sizetexts[i - 1]);
      for (int j = 1; j <= ncols; j++)
        grid.setcell(columns[j - 1], r, cells[static_cast<std::size_t>(i - 1) * ncols + j - 1]);
    }
  }
  main->dirtyflag = true;
  main->undosave(true);
}

}  // namespace lumo
