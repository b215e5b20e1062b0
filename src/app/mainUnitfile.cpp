// The main window's data files: the native file with what it keeps beyond the cells, the open
// dispatch and the File commands New, Open, Save and Save as.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>
#include <exception>
#include <new>

#include "analyses/stratigraphy/stratchartUnit.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "fileio/arlequinUnit.h"
#include "fileio/datumUnit.h"
#include "fileio/fastaUnit.h"
#include "fileio/lumofileUnit.h"
#include "fileio/nexusUnit.h"
#include "fileio/ntsysUnit.h"
#include "fileio/rascUnit.h"
#include "fileio/tntUnit.h"
#include "fileio/tpsUnit.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "sheet/undohistory.h"

namespace lumo {

namespace {

const QString untitled = QStringLiteral("Untitled");
const QString deleteallquestion =
    QStringLiteral("There are unsaved changes. Do you really want to delete all?");

const QString openfilter = QStringLiteral(
    "All files (*.*);;LUMO files (*.dat);;Text files (*.txt);;CSV files (*.csv);;Excel files (*.xls)");

// The Save dialog's types, in the order offered, with the extension each appends and its writer. A
// writer of the selection only leaves the changed flag as it was: the rest of the sheet is not saved.
struct Tsavetype {
  const char* filter;
  const char* extension;
  int (TmainForm::*writer)(const QString&);
  bool selectiononly = false;
};
constexpr Tsavetype savetypes[] = {
    {"LUMO (*.dat)", ".dat", &TmainForm::writeLumo},
    {"Text (*.txt)", ".txt", &TmainForm::writeText},
    {"Excel (*.xls)", ".xls", &TmainForm::writeExcel},
    {"Nexus (*.nex)", ".nex", &TmainForm::writeNexus},
    {"TPS (*.tps)", ".tps", &TmainForm::writeTPS, true},
    {"NTSYS (*.nts)", ".nts", &TmainForm::writeNTSYS, true},
    {"FASTA (*.fas)", ".fas", &TmainForm::writeFASTA},
    {"Rich text (*.rtf)", ".rtf", &TmainForm::writeRTF},
    // The writer names its three files itself.
    {"RASC (*.dic)", "", &TmainForm::writeRASC},
};

QString savefilter() {
  QString filter;
  for (const Tsavetype& t : savetypes) {
    if (!filter.isEmpty()) filter += QStringLiteral(";;");
    filter += QLatin1String(t.filter);
  }
  return filter;
}

// What the native file keeps of the main window and the chart window.
class Tmainview : public Tlumoview {
public:
  explicit Tmainview(TmainForm& form) : form_(form) {}

  int decimals() const override { return form_.decimalCombo->currentIndex() - 1; }
  void setdecimals(int decimals) override { form_.decimalCombo->setCurrentIndex(decimals + 1); }
  int colwidth(int c) const override { return form_.MainGrid->colwidth(c); }
  void setcolwidth(int c, int width) override { form_.MainGrid->setcolwidth(c, width); }

  bool chart(Tchartvalues& chart, std::vector<Tpanelvalues>& panels) const override {
    TstratchartForm* s = stratchartForm();
    if (!s) return false;
    chart.height = s->chartheight;
    chart.bottom = s->bottomlevel;
    chart.top = s->toplevel;
    chart.depths = s->depthCheck->isChecked();
    chart.fontname = s->FontNamePicker1->currentText();
    double size = 0;
    chart.fontsize =
        strictstrtofloat(s->FontSizePicker1->currentText().trimmed().toStdString(), decimalseparator(), size)
            ? static_cast<float>(size)
            : 0;
    chart.ticks = s->leveltickSpinBox->value();
    panels.clear();
    for (const Tspanel* g : s->graphs) {
      // The box's text under either separator; one that holds no number gives the range drawn last.
      QString xstart = g->xstartEdit->text();
      double x = g->xstart, v = 0;
      form_.changecommas(xstart);
      if (cellnumber(xstart, v)) x = v;
      panels.push_back({g->widthEdit->value(), g->titleEdit->text(), g->depthCombo->currentIndex(),
                        g->dataCombo->currentIndex(), g->data2combo->currentIndex(),
                        g->typecombo->currentIndex(), g->levelsCheck->isChecked(),
                        g->levelsrCheck->isChecked(), x});
    }
    return !panels.empty();
  }

  void restorechart(const Tchartvalues& chart) override {
    TstratchartForm* s = stratchartForm();
    if (!s) return;
    s->clearpanels();
    s->heightNumber->setvalue(chart.height);
    s->bottomlevelNumber->setvalue(chart.bottom);
    s->toplevelNumber->setvalue(chart.top);
    {
      QSignalBlocker detached(s->depthCheck);
      s->depthCheck->setChecked(chart.depths);
    }
    levelsread_ = true;
    bottom_ = chart.bottom;
    top_ = chart.top;
    s->FontNamePicker1->setCurrentText(chart.fontname);
    s->FontSizePicker1->setCurrentText(QString::fromStdString(formatg(chart.fontsize, 7)));
    s->leveltickSpinBox->setValue(chart.ticks);
    Tgridmodel& grid = form_.grid();
    form_.MainGrid->setfocuscell(1, 1);
    form_.MainGrid->setselection(Tgridselection::cellrange(1, 1, grid.colcount() - 1, grid.rowcount() - 1));
    form_.MainGrid->scrolltotopleft(1, 1);
    s->execute();
  }

  bool chartcolumns() const override {
    TstratchartForm* s = stratchartForm();
    return s && s->columns;
  }

  void restorepanel(const Tpanelvalues& panel) override {
    TstratchartForm* s = stratchartForm();
    if (!s || !s->columns) return;
    s->addgraph();
    Tspanel* g = s->graphs.back();
    g->widthEdit->setvalue(panel.width);
    g->titleEdit->setText(panel.title);
    auto choose = [](QComboBox* combo, int k) {
      if (k >= 0 && k < combo->count()) combo->setCurrentIndex(k);
    };
    choose(g->depthCombo, panel.depth);
    choose(g->dataCombo, panel.data);
    choose(g->data2combo, panel.data2);
    choose(g->typecombo, panel.type);
    // The choices bracket the levels of the data and reset every panel's X range, which would lose
    // the level range and the X starts the file keeps.
    if (levelsread_) {
      s->bottomlevelNumber->setvalue(bottom_);
      s->toplevelNumber->setvalue(top_);
    }
    xstarts_.emplace_back(g, QString::fromStdString(formatg(panel.xstart)));
    for (const auto& [restored, xstart] : xstarts_)
      if (restored) {
        QSignalBlocker detached(restored->xstartEdit);
        restored->xstartEdit->setText(xstart);
      }
    {
      QSignalBlocker left(g->levelsCheck), right(g->levelsrCheck);
      g->levelsCheck->setChecked(panel.levels);
      g->levelsrCheck->setChecked(panel.levelsr);
    }
    s->redrawchart(false);
  }

private:
  TmainForm& form_;
  bool levelsread_ = false;  // a chart line was read, with this level range
  double bottom_ = 0, top_ = 0;
  std::vector<std::pair<QPointer<Tspanel>, QString>> xstarts_;  // of the panels this file restored
};

// What an open changes besides the cells, kept so that a file that is not read leaves the document
// as it was: the sheet's cells go aside whole (no copy), the rest is small.
class Topenbackup {
public:
  explicit Topenbackup(TmainForm& form)
      : form_(form),
        rowattributes_(form.rowAttribCheck->isChecked()),
        colattributes_(form.colAttribCheck->isChecked()),
        decimals_(form.decimalCombo->currentIndex()),
        selection_(form.MainGrid->selection()),
        focus_(form.MainGrid->focuscell()),
        symbitmapnames_(form.symbitmapnames),
        polygons_(form.landmarkpolygons),
        trees_(form.mainForest ? form.mainForest->size() : 0) {
    form.grid().swapcontents(cells_);
    for (int c = 0; c < cells_.colcount(); ++c)
      widths_.push_back(form.MainGrid->colwidth(c));
  }

  // The document as it was before the open.
  void restore() {
    Tgridmodel& grid = form_.grid();
    grid.swapcontents(cells_);
    form_.rowAttribCheck->setChecked(rowattributes_);
    form_.colAttribCheck->setChecked(colattributes_);
    for (int c = 0; c < static_cast<int>(widths_.size()) && c < grid.colcount(); ++c)
      form_.MainGrid->setcolwidth(c, widths_[c]);
    form_.decimalCombo->setCurrentIndex(decimals_);
    form_.MainGrid->setselection(selection_);
    form_.MainGrid->setfocuscell(focus_.x(), focus_.y());
    form_.symbitmapnames = symbitmapnames_;
    form_.landmarkpolygons = polygons_;
    if (Ttreelist* forest = form_.mainForest)
      while (forest->size() > trees_) {
        disposetree(forest->back());
        forest->pop_back();
      }
  }

private:
  TmainForm& form_;
  Tgridmodel cells_;
  bool rowattributes_, colattributes_;
  int decimals_;
  Tgridselection selection_;
  QPoint focus_;
  std::vector<int> widths_;
  std::vector<QString> symbitmapnames_;
  std::vector<std::vector<int>> polygons_;
  std::size_t trees_;
};

}  // namespace

int TmainForm::writeLumo(const QString& filename) {
  Tmainview view(*this);
  Tlumodocument doc{*grid_, symbitmapnames, landmarkpolygons, mainForest, view};
  int result = lumo::writeLumo(filename, doc);
  if (result == 0) dirtyflag = false;
  return result;
}

bool TmainForm::islumofile(const QString& fname) const { return lumo::islumofile(fname); }

int TmainForm::readlumofile(const QString& fname) {
  Trecordingoff off(doundo);
  Tmainview view(*this);
  Tlumodocument doc{*grid_, symbitmapnames, landmarkpolygons, mainForest, view};
  return lumo::readlumofile(fname, doc);
}

bool TmainForm::isoldlumofile(const QString& fname) const { return lumo::isoldlumofile(fname); }

int TmainForm::readoldlumofile(const QString& fname) {
  Trecordingoff off(doundo);
  return lumo::readoldlumofile(fname, *grid_);
}

int TmainForm::writeNTSYS(const QString& filename) {
  TmyarrayP arr;
  if (!getarray(arr, false)) return 1;
  int result = lumo::writeNTSYS(filename, *arr);
  freearray(arr);
  return result;
}

int TmainForm::readntsysfile(const QString& fname) {
  Trecordingoff off(doundo);
  return lumo::readntsysfile(fname, *grid_);
}

int TmainForm::readphylipfile(const QString& fname) {
  Trecordingoff off(doundo);
  return lumo::readphylipfile(fname, *grid_);
}

bool TmainForm::isTpsFile(const QString& fname) const { return lumo::isTpsFile(fname); }

int TmainForm::ReadTpsFile(const QString& fname) {
  Trecordingoff off(doundo);
  return lumo::ReadTpsFile(fname, *grid_);
}

int TmainForm::writeTPS(const QString& filename) {
  TmyarrayP arr;
  if (!getarray(arr, false)) return 1;
  int result = lumo::writeTPS(filename, *arr);
  freearray(arr);
  return result;
}

bool TmainForm::isfastafile(const QString& fname) const { return lumo::isfastafile(fname); }

int TmainForm::readfastafile(const QString& fname) {
  Trecordingoff off(doundo);
  return lumo::readfastafile(fname, *grid_);
}

int TmainForm::writeFASTA(const QString& filename) {
  int result = lumo::writeFASTA(filename, *grid_);
  if (result == 0) dirtyflag = false;
  return result;
}

bool TmainForm::israscFile(const QString& fname) const { return lumo::israscFile(fname); }

int TmainForm::readrascfile(const QString& fname) {
  Trecordingoff off(doundo);
  return lumo::readrascfile(fname, *grid_);
}

int TmainForm::writeRASC(const QString& filename) {
  int result = lumo::writeRASC(filename, *grid_);
  if (result == 0) dirtyflag = false;
  return result;
}

bool TmainForm::isbgdatumFile(const QString& fname) const { return lumo::isbgdatumFile(fname); }

int TmainForm::ReadBgDatumFile(const QString& fname) {
  Trecordingoff off(doundo);
  int result = lumo::ReadBgDatumFile(fname, *grid_);
  if (result != 0) return result;
  datumfile_ = fname;
  readbgdictionary();
  return 0;
}

void TmainForm::readbgdictionary() {
  dictionarynum = lumo::readbgdictionary(datumfile_, dictionarycode, dictionaryname);
}

bool TmainForm::isarlequinFile(const QString& fname) const { return lumo::isarlequinFile(fname); }

int TmainForm::readarlequinFile(const QString& fname) {
  Trecordingoff off(doundo);
  return lumo::readarlequinFile(fname, *grid_);
}

bool TmainForm::istntfile(const QString& fname) const { return lumo::istntfile(fname); }

int TmainForm::readtntfile(const QString& fname) {
  Trecordingoff off(doundo);
  return lumo::readtntfile(fname, *grid_);
}

void TmainForm::openfile(const QString& fname) {
  // Only a regular file: opening a FIFO or device would block the program.
  QFileInfo info(fname);
  QFile probe(fname);
  if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
    platform::showerror(QStringLiteral("Could not open file"));
    return;
  }
  probe.close();
  // An edit in progress counts as a change, and goes into the history before the sheet is emptied.
  MainGrid->finishediting();
  // A sheet too large for the undo history cannot be brought back after the open.
  if (dirtyflag && (grid_->rowcount() > undomaxrows || grid_->colcount() > undomaxcols) &&
      !platform::askquestion(deleteallquestion))
    return;
  // The layout of a workbook is asked before anything changes; Cancel reads it as text.
  const bool excel = fname.endsWith(QLatin1String(".xls"));
  const bool excellayout = excel && askexcelsettings();

  bool read = false, native = false, failed = false;
  {
    Trecordingoff off(doundo);
    // The sheet is kept aside, not lost, until the reader has finished: a file that is not read
    // leaves the sheet, its undo history and its changed flag as they were.
    Topenbackup backup(*this);
    initializeGrid();
    try {
      int result = 1;
      const QString upper = fname.toUpper();
      if (excel) {
        if (excellayout) {
          readexcellaidout(fname);
          result = 0;
        }
      } else if (upper.endsWith(QLatin1String(".NTS"))) {
        result = readntsysfile(fname);
      } else if (upper.endsWith(QLatin1String(".PHY"))) {
        result = readphylipfile(fname);
      } else if (isnexusFile(fname)) {
        result = ReadNexusFile(fname);
      } else if (isTpsFile(fname)) {
        result = ReadTpsFile(fname);
      } else if (isbgdatumFile(fname)) {
        result = ReadBgDatumFile(fname);
      } else if (israscFile(fname)) {
        result = readrascfile(fname);
      } else if (isfastafile(fname)) {
        result = readfastafile(fname);
      } else if (isarlequinFile(fname)) {
        result = readarlequinFile(fname);
      } else if (istntfile(fname)) {
        result = readtntfile(fname);
      } else if (isoldlumofile(fname)) {
        result = readoldlumofile(fname);
      } else if (islumofile(fname)) {
        result = readlumofile(fname);
        native = true;
      }
      read = result == 0;
    } catch (const std::bad_alloc&) {
      failed = true;
      platform::showerror(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
      failed = true;
      platform::showerror(QString::fromStdString(e.what()));
    }
    if (read)
      fixgrid();
    else
      backup.restore();
  }
  if (!read) {
    // A reader that failed has said why; a file no reader takes (or a workbook whose layout was not
    // given) goes to the text import window, whose import replaces the sheet and names the document.
    if (!failed) readtextfile(fname);
    return;
  }
  // The snapshot keeps the caption in force, and Undo brings back the sheet before the open.
  PathName = fname;
  nativefile = native;
  setWindowTitle(info.fileName());
  undosave(false);
  dirtyflag = false;
}

void TmainForm::MenuNewClick() {
  MainGrid->finishediting();
  if (dirtyflag && !platform::askquestion(deleteallquestion)) return;
  initializeGrid();
  PathName = untitled;
  nativefile = false;
  setWindowTitle(untitled);
  undosave(false);
  dirtyflag = false;
}

void TmainForm::MenuOpenClick() {
  QString fname = platform::getopenfilename(QStringLiteral("Open"), openfilter, opendir);
  if (fname.isEmpty()) return;
  opendir = QFileInfo(fname).absolutePath();
  openfile(fname);
}

void TmainForm::MenuSaveClick() {
  // Only a native file this document came from or went to is written over; any other path (another
  // format, or a caption an undo brought back from another document) asks for a name.
  if (windowTitle() == untitled || !nativefile || windowTitle() != QFileInfo(PathName).fileName()) {
    MenuSaveAsClick();
    return;
  }
  if (writeLumo(PathName) == 0) dirtyflag = false;
}

void TmainForm::MenuSaveAsClick() {
  QString initial = PathName;
  if (!savedir.isEmpty() && (initial.isEmpty() || QFileInfo(initial).fileName() == initial))
    initial = savedir + u'/' + initial;
  QString selected = QLatin1String(savetypes[0].filter);
  QString fname = platform::getsavefilename(QStringLiteral("Save"), savefilter(), initial, selected);
  if (fname.isEmpty()) return;
  const Tsavetype* type = &savetypes[0];
  for (const Tsavetype& t : savetypes)
    if (selected == QLatin1String(t.filter)) type = &t;
  QFileInfo chosen(fname);
  PathName = chosen.path() + u'/' + chosen.completeBaseName() + QLatin1String(type->extension);
  nativefile = false;
  if ((this->*type->writer)(PathName) != 0) return;
  nativefile = type->writer == &TmainForm::writeLumo;
  setWindowTitle(QFileInfo(PathName).fileName());
  if (!type->selectiononly) dirtyflag = false;
  savedir = QFileInfo(PathName).absolutePath();
}

}  // namespace lumo
