// Model > Linear > "Multivariate multiple (m indep., n dep.)": several dependent columns fitted at
// once on several independent ones, with Wilks' tests of the whole regression and of each
// independent variable, F tests of each dependent and t tests of each coefficient. The window
// computes once and keeps only its results.
#pragma once

#include <QWidget>

#include "sheet/selectioncopy.h"

class QGroupBox;
class QLabel;

namespace lumo {

class Tbottompanel;
class Tresultgrid;

class TlinmultimultiForm : public QWidget {
  Q_OBJECT
public:
  explicit TlinmultimultiForm(QWidget* owner);
  ~TlinmultimultiForm() override;

  void execute();
  // The labels and the table from arr, depn, n and p; arr is released at its end. err is 1 when the
  // normal matrix cannot be inverted, and nothing is shown then.
  void compute();

  TmyarrayP arr;
  int depn = 0;
  int n = 0;
  int p = 0;
  int err = 0;

  QWidget* Layout1;
  QGroupBox* Panel1;
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
  QLabel *lambdaLabel, *FLabel, *df1Label, *df2Label, *pregLabel;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;

private:
  void release();
};

}  // namespace lumo
