// The main window's exchange with other programs: Excel workbooks, plain text, Rich Text, and the
// text import window for files no reader takes.
#include "app/getform.h"
#include "app/mainUnit.h"
#include "fileio/excelUnit.h"
#include "fileio/importfileUnit.h"
#include "fileio/importsettingsUnit.h"
#include "fileio/textexport.h"
#include "sheet/gridmodel.h"

namespace lumo {

int TmainForm::readexcel(const QString& fname) {
  TimportsettingsForm* settings = getform<TimportsettingsForm>(this);
  if (!settings->ask()) return 1;
  const int startcol = settings->layout.firstgridcolumn(), startrow = settings->layout.firstgridrow();
  readexcelsheet(fname, *grid_, startcol, startrow);
  // The next export writes the sheet back as it came.
  excelstartcol = startcol;
  excelstartrow = startrow;
  return 0;
}

int TmainForm::writeExcel(const QString& filename) {
  int result = lumo::writeExcel(filename, *grid_, excelstartcol, excelstartrow);
  if (result == 0) dirtyflag = false;
  return result;
}

int TmainForm::writeText(const QString& filename) {
  int result = lumo::writeText(filename, *grid_);
  if (result == 0) dirtyflag = false;
  return result;
}

int TmainForm::writeRTF(const QString& filename) {
  lumo::writeRTF(filename, *grid_);
  dirtyflag = false;
  return 0;
}

void TmainForm::readtextfile(const QString& fname) {
  Ttextimporthost host;
  host.grid = grid_;
  host.imported = [this] {
    doundo = true;
    undosave(false);
    dirtyflag = false;
  };
  // Recording was off while the file was opened; it must not stay off when the import is given up.
  host.abandoned = [this] { doundo = true; };
  getformwhere<TimportfileForm>([](TimportfileForm*) { return true; },
                                [this, &host] { return new TimportfileForm(this, host); })
      ->execute(fname);
}

}  // namespace lumo
