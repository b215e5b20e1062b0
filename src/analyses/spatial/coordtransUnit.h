// Geometry > "Map coordinate transformation": the positions of the selected rows converted from one
// of eight coordinate formats (degrees in three notations, UTM on four datums, the Swedish RT90
// grid) to another, through latitude and longitude, into the window's own table. The spreadsheet is
// not changed.
#pragma once

#include <QWidget>

#include "sheet/selectioncopy.h"

class QListWidget;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tresultgrid;

class TcoordtransForm : public QWidget {
  Q_OBJECT
public:
  explicit TcoordtransForm(QWidget* owner);
  ~TcoordtransForm() override;

  void execute();
  void goButtonClick();

  TmyarrayP arr;
  int M = 0;        // selected rows
  int numcols = 0;  // selected columns

  QWidget* Layout1;
  Tresultgrid* outGrid;
  QListWidget *fromListBox, *toListBox;
  QPushButton* goButton;
  Tbottompanel* bottomPanel;

private:
  void convert(int source, int target);
};

}  // namespace lumo
