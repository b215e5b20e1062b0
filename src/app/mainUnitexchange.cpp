// The main window's exchange with other programs: Excel workbooks, plain text, Rich Text, and the
// text import window for files no reader takes.
#include <QFileInfo>

#include "app/getform.h"
#include "app/mainUnit.h"
#include "fileio/excelUnit.h"
#include "fileio/importfileUnit.h"
#include "fileio/importsettingsUnit.h"
#include "fileio/textexport.h"
#include "sheet/gridmodel.h"

namespace lumo {

bool TmainForm::askexcelsettings() { return getform<TimportsettingsForm>(this)->ask(); }

int TmainForm::readexcel(const QString& fname) {
  if (!askexcelsettings()) return 1;
  readexcellaidout(fname);
  return 0;
}

void TmainForm::readexcellaidout(const QString& fname) {
  TimportsettingsForm* settings = getform<TimportsettingsForm>(this);
  const int startcol = settings->layout.firstgridcolumn(), startrow = settings->layout.firstgridrow();
  readexcelsheet(fname, *grid_, startcol, startrow);
  // The next export writes the sheet back as it came.
  excelstartcol = startcol;
  excelstartrow = startrow;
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
  host.prepare = [this] { initializeGrid(); };
  // Only the import names the document after the file: a window closed without it leaves the
  // document as it was.
  host.imported = [this] {
    auto* window = findChild<TimportfileForm*>();
    if (window) {
      PathName = window->filename;
      setWindowTitle(QFileInfo(PathName).fileName());
    }
    nativefile = false;
    doundo = true;
    undosave(false);
    dirtyflag = false;
  };
  getformwhere<TimportfileForm>([](TimportfileForm*) { return true; },
                                [this, &host] { return new TimportfileForm(this, host); })
      ->execute(fname);
}

}  // namespace lumo
