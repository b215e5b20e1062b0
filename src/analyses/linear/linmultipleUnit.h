// Model > Linear > "Multiple regression (1 dependent, n independent)": the first selected column
// fitted by least squares on a constant and the other columns, with the overall F test and a table
// of the coefficients with their t tests and the r squared of each variable alone.
#pragma once

#include <QWidget>

#include "sheet/selectioncopy.h"

class QTabWidget;

namespace lumo {

class Tbottompanel;
class Treportview;
class Tresultgrid;

class TlinmultipleForm : public QWidget {
  Q_OBJECT
public:
  explicit TlinmultipleForm(QWidget* owner);
  ~TlinmultipleForm() override;

  void execute();
  // The fit of data (missing values already replaced), its report and its table; error is 1, and
  // the window's results are as they were, when the fit fails.
  void compute(const Tmyarray& data);

  TmyarrayP arr;
  int n = 0;
  int p = 0;
  int error = 0;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Treportview* stat_HTMLText;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
