// Diversity > "Diversity profiles": for every sample column of abundances (taxa in rows) the
// diversity of order alpha as a Hill number, for alpha = 0, 0.04 .. 3.96, with 95 % bootstrap
// limits on demand, as curves and as a table.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;
struct grcontext;

class TdivfamilyForm : public QWidget {
  Q_OBJECT
public:
  explicit TdivfamilyForm(QWidget* owner);
  ~TdivfamilyForm() override;

  // Takes a copy of the selection with missing cells at their column means; a refused selection
  // leaves the window hidden.
  void execute();
  void compute();
  // The limits of every sample at every order, then the table.
  void bootdivfamily();
  // Draws the profiles, computing the limits first when they are asked for and not there.
  void columnsplot();
  void fillgrid();
  void bootCheckChange();

  TmyarrayP arr;
  int m = 0, n = 0;
  TarrayD avec;                  // [order 1..100]
  TarrayDD dxy, bootlo, boothi;  // [order][sample]
  bool computed = false, haveboot = false;
  grcontext* grc = nullptr;  // owned by PaintBox1

  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QCheckBox* bootCheck;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
