// The main window: the tool bar, the spreadsheet and the state the program keeps for the whole run.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>
#include <vector>

#include "numlib/trees.h"
#include "sheet/selectioncopy.h"
#include "sheet/undohistory.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace lumo {

class Tgridmodel;
class Tmaingrid;
struct Tsheetarea;
namespace platform {
class Tfinddialog;
class Treplacedialog;
}  // namespace platform

class TmainForm : public QMainWindow {
  Q_OBJECT
public:
  explicit TmainForm(QWidget* parent = nullptr);
  ~TmainForm() override;

  // The spreadsheet.
  Tgridmodel& grid() const { return *grid_; }
  void initializeGrid();
  void fixgrid();
  void boundgrid(int& maxrow, int& maxcol) const;
  QString validsymbol(const QString& s) const;

  // The copies of the current selection that the commands read; each shows its own error and leaves
  // the pointer empty when it fails, and releases what the pointer held before.
  bool getarray(TmyarrayP& arr, bool acceptempty);
  void freearray(TmyarrayP& arr);
  int boundselected(int& toprow, int& botrow, int& leftcol, int& rightcol) const;
  void changecommas(QString& s) const;
  bool getcolumns(TcolumnsP& columns);
  void getgroups_ascolumns(const TcolumnsP& srcols, TcolumnsP& destcols);
  void freecolumns(TcolumnsP& columns);
  // A new copy of the selection in place of the one a window holds; what it held goes only when the
  // new copy was taken, so a refused selection leaves the window's data as it was.
  bool replacearray(TmyarrayP& held, bool acceptempty);
  bool replacecolumns(TcolumnsP& held);

  // NEXUS files: a malformed file throws the reading error, leaving what was read before it.
  bool isnexusFile(const QString& fname) const;
  int ReadNexusFile(const QString& fname);
  int writeNexus(const QString& filename);

  // Exchange with other programs. The Excel import asks for the sheet's layout first and returns 1
  // when that is cancelled; a file that is no workbook throws the reading error, as writeRTF throws
  // its failure. writeText and writeExcel return 1 after showing theirs. The open asks for the
  // layout (askexcelsettings, false when cancelled) before the sheet is touched, then reads the
  // workbook as laid out there.
  int readexcel(const QString& fname);
  bool askexcelsettings();
  void readexcellaidout(const QString& fname);
  int writeExcel(const QString& filename);
  int writeText(const QString& filename);
  int writeRTF(const QString& filename);
  // Opens the text import window on the file.
  void readtextfile(const QString& fname);

  // Native data files: the spreadsheet with the image symbols, decimals, chart, polygons, column
  // widths and trees. The readers throw the reading error, leaving what was read before it.
  int writeLumo(const QString& filename);
  bool islumofile(const QString& fname) const;
  int readlumofile(const QString& fname);
  bool isoldlumofile(const QString& fname) const;
  int readoldlumofile(const QString& fname);

  // Exchange formats of other programs. The readers return 0 when they have read the file, else the
  // format's code for a file they do not read (the text import then opens on it); a count or number
  // that does not convert throws the conversion error, leaving what was read before it. The writers
  // return 0 on success and 1 after showing the failure; NTSYS and TPS write only the selection and
  // so leave the changed flag as it was.
  int writeNTSYS(const QString& filename);
  int readntsysfile(const QString& fname);
  int readphylipfile(const QString& fname);
  bool isTpsFile(const QString& fname) const;
  int ReadTpsFile(const QString& fname);
  int writeTPS(const QString& filename);
  bool isfastafile(const QString& fname) const;
  int readfastafile(const QString& fname);
  int writeFASTA(const QString& filename);
  // RASC files: the well file read with its dictionary and depth files beside it; the writer makes
  // the three files filename + ".dic", ".dat" and ".dep".
  bool israscFile(const QString& fname) const;
  int readrascfile(const QString& fname);
  int writeRASC(const QString& filename);
  // Stratigraphic datum files, with the dictionary beside them read into the dictionary fields.
  bool isbgdatumFile(const QString& fname) const;
  int ReadBgDatumFile(const QString& fname);
  void readbgdictionary();
  bool isarlequinFile(const QString& fname) const;
  int readarlequinFile(const QString& fname);
  bool istntfile(const QString& fname) const;
  int readtntfile(const QString& fname);

  // Opens a data file into the document by the reader its name or content picks (File > Open, a file
  // dropped on the spreadsheet, the file named on the command line).
  void openfile(const QString& fname);
  void MenuNewClick();
  void MenuOpenClick();
  void MenuSaveClick();
  void MenuSaveAsClick();

  void FormCreate();
  void FormCloseQuery(bool& CanClose);
  void recoverButtonClick();
  // Prints a picture of a window's content (the layout holding all of it) after the print dialog.
  void printform(QWidget* layout);

  // The undo history. A snapshot after a command changed the sheet (of the used block with bound);
  // the document is marked changed even when the sheet is too large for a snapshot.
  void undosave(bool bound);
  // A record of cell (c, r), which the user finished editing.
  void undocell(int c, int r);
  void undo();
  void redo();
  void MenuItemUndoClick() { undo(); }
  void MenuItemRedoClick() { redo(); }

  // The spreadsheet's events.
  void MainGridCellEditDone(int c, int r);
  void MainGridCellsChanged();
  void MainGridCellClick(int c, int r);
  void MainGridFixedCellClick(int c, int r);
  void MainGridFixedCellDblClick(int c, int r);
  static bool MainGridCanDragColumn(int c) { return c >= 4; }
  static bool MainGridCanDragRow(int r) { return r >= 3; }
  static bool MainGridCanInsertRow(int r) { return r >= 3; }
  static bool MainGridCanDeleteRow(int r) { return r >= 3; }
  // A column dragged from source onto target: the main window moves it, the grid moves nothing.
  void MainGridBeforeColumnDrop(int source, int target);
  void MainGridRowDrop(int source, int target);

  // The tool bar.
  void rowAttribCheckChange();
  void colAttribCheckChange();
  void selectRadioChange();
  void dragRadioChange();
  void bandCheckChange();
  void squareCheckChange();
  void decimalComboChange();

  // The menu handlers that do more than get a command's window and run it (the menu table has them).
  void MenuExitClick();
  void MenuItemBasketClick();
  void MenuItemStratchartClick();
  void MenuItemScript2Click();
  void MenuItemExprClick();
  void MenuItemHelp2Click();  // Help > "Open Help": the manual in a new help window

  // The Edit menu and the tool bar's "Edit" group (a menu item and its button do the same).
  void MenuItemCutClick();
  void MenuItemCopyClick();
  void MenuItemPasteClick();
  void MenuItemSelallClick();
  void cutButtonClick() { MenuItemCutClick(); }
  void copyButtonClick() { MenuItemCopyClick(); }
  void pasteButtonClick() { MenuItemPasteClick(); }
  void selectallButtonClick() { MenuItemSelallClick(); }
  void MenuItemInsertrowsClick();
  void MenuItemInsertcolsClick();
  void MenuItemRemoveClick();
  void MenuItemFillClick();
  void sortascMenuItemClick();
  void MenuItemSortdescClick();
  // Find and replace: the dialogs' buttons run the searches, which share findstartcol and findstartrow.
  void MenuItemFindClick();
  void MenuItemReplaceClick();
  void TMSFMXFindDialog1Find();
  void TMSFMXFindDialog1FindPrevious();
  void TMSFMXReplaceDialog1Replace();
  platform::Tfinddialog* FindDialog1;
  // Edit > Rearrange: the sheet reshaped in place.
  void MenuItemTransposeClick();
  void MenuItemGroupcolMultiClick();
  void MenuItemGrouprowMultivarClick();
  void MenuItemNomtoContingClick();
  void MenuItemStackGroupsClick();
  void MenuItemValuePairsClick();
  // The Transform menu's commands that rewrite the selected values in place.
  void MenuItemLogtransClick();
  void MenuItemSubtractmeanClick();
  void MenuItemRemovetrendClick();
  void MenuItemRankClick();
  void MenuItemRowpercClick();
  void MenuItemRownormalizeClick();
  void MenuItemBooksteinClick();
  platform::Treplacedialog* ReplaceDialog1;

  QString PathName;  // the current data file
  QString opendir, savedir;
  bool first = true;  // the next undo snapshot is the first and leaves the document unchanged
  bool pasting = false;
  Tundolist undostatelist;
  int undopt = 0;  // the entry that describes the present spreadsheet
  int findstartcol = 4, findstartrow = 3;
  std::vector<QString> translatenames;  // 0..9999: taxon numbers of a trees block
  // The taxon dictionary read with the last datum file: entry k in element k - 1.
  int dictionarynum = 0;
  std::vector<QString> dictionarycode, dictionaryname;  // 0..3000
  bool dirtyflag = false;                               // the spreadsheet has unsaved changes
  bool doundo = true;
  // Where an Excel sheet's first cell goes to and comes from: set by the last Excel import.
  int excelstartcol = 1, excelstartrow = 1;
  // PathName holds the native file this document was read from or last written to, so Save may
  // write it again.
  bool nativefile = false;
  bool getcolumns_silent = false;       // the column copy reads invalid cells as missing
  std::vector<QString> symbitmapnames;  // 1..8: the file each image symbol came from
  std::vector<std::vector<int>> landmarkpolygons;
  Ttreelist* mainForest = nullptr;  // the tree collection, owned

  Tmaingrid* MainGrid;
  QGroupBox *showGroup, *clickmodeGroup, *editGroup, *viewGroup;
  QCheckBox *rowAttribCheck, *colAttribCheck;
  QRadioButton *selectRadio, *dragRadio;
  QToolButton *cutButton, *copyButton, *pasteButton, *selectallButton;
  QCheckBox *bandCheck, *squareCheck;
  QLabel* decimalLabel;
  QComboBox* decimalCombo;
  QPushButton* recoverButton;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* buildtoolbar();
  Tundoplace undoplace() const;
  void restoreplace(const undostateT& entry);
  Tsheetarea sheetarea() const;
  void sortrows(bool descending);
  void findnext(bool forward);
  Tgridmodel* grid_;
  std::unique_ptr<QPrinter> printer_;
  QString datumfile_;  // the datum file being read, whose dictionary readbgdictionary reads  // made at the
                       // first print; keeps the user's choices
};

// The one main window of the program, or null before it exists.
TmainForm* mainForm();

}  // namespace lumo
