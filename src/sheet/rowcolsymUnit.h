// The row colours and symbols window: sets the plot colour and symbol of the selected rows group by
// group (the groups of the selection's first group column), gives the groups automatic colours or
// symbols, colours rows by the values of the first data column, and loads the eight image symbols.
// Every change goes into the spreadsheet's colour and symbol columns at once.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace lumo {

struct grcontext;

class TrowcolsymForm : public QWidget {
  Q_OBJECT
public:
  explicit TrowcolsymForm(QWidget* owner);
  ~TrowcolsymForm() override;

  // Copies the selection and fills the group table from it; a failed copy has shown its message and
  // closes the window.
  void execute();
  // Writes the group table into the spreadsheet's rows.
  void updategrid();
  // Loads image symbol num (1 to 8) from fname; a file that is no image clears the slot's file name.
  void openimage(const QString& fname, int num);
  // The colour of val on the gradient colorCombo names, between minval and maxval.
  Talphacolor color_map(double val, double minval, double maxval);

  // What edits a cell of the group table: group labels have the text editor, colours the colour
  // list or the colour dialog, symbols the list of plot symbols.
  enum class Teditor { text, colorlist, colordialog, symbollist };
  Teditor symGridGetCellEditorType(int col, int row) const;
  void symGridCellEditDone(int col, int row);
  // The colour of group g as the table holds it, and setting it (text form and background).
  Talphacolor groupcolor(int g) const;
  void setgroupcolor(int g, Talphacolor color);

  void autocolorButtonClick();
  void autosymbolButtonClick();
  void colscaleButtonClick();
  // The handler of every image button, by its number (1 to 8).
  void imageButtonClick(int num);
  void keepcolCheckChange();
  void keepsymCheckChange();
  void closeButtonClick();

  const TmyarrayP& copy() const { return arr; }

  QLabel* Label2;
  QTableWidget* symGrid;
  QLabel* Label1;
  QPushButton *imageButton1, *imageButton2, *imageButton3, *imageButton4;
  QPushButton *imageButton5, *imageButton6, *imageButton7, *imageButton8;
  QCheckBox* colorCheck;
  QCheckBox* keepcolCheck;
  QCheckBox* keepsymCheck;
  QPushButton* autocolorButton;
  QComboBox* schemeCombo;
  QPushButton* colscaleButton;
  QComboBox* colorCombo;
  QPushButton* autosymbolButton;
  QPushButton* closeButton;

private:
  QPushButton* imagebutton(int num) const;
  int groupcount() const;
  void showimage(int num);
  void enableautobuttons();
  // Ends a change of the spreadsheet: the document is changed and the history takes the used block.
  void recordchange();

  TmyarrayP arr;
  std::unique_ptr<grcontext> gradient_;  // carries the gradient and range color_map reads
};

}  // namespace lumo
