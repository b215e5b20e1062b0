// Model > Linear > "Multivariate regression (1 independent, n dependent)": every further selected
// column (a variate) regressed on the first by least squares, each correlation tested, and all
// slopes tested at once by Wilks' lambda; the scatter plot and line of one variate, the overall
// report, and the table of coefficients, residuals or predictions.
#pragma once

#include <QWidget>

#include "analyses/common/multivarregression.h"
#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Treportview;
class Tresultgrid;

class TlinmultivarForm : public QWidget {
  Q_OBJECT
public:
  explicit TlinmultivarForm(QWidget* owner);
  ~TlinmultivarForm() override;

  void execute();
  // The fits, the report, the plot and the table of the kept data.
  void compute();
  // The plot and the six value labels of the variate chosen in varCombo.
  void columnsplot();
  // The table chosen in gridCombo.
  void filltable();

  void varComboChange();
  void labelsCheckChange();
  void gridComboChange();

  TmyarrayP orgarr;
  TarrayDD arr;  // the variates' missing values replaced by their column means
  int M = 0, N = 0, Mnonmiss = 0;
  Tmultivarregression fit;
  int error = 0;
  bool computed = false;
  grcontextP grc = nullptr;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QComboBox* varCombo;
  QCheckBox* labelsCheck;
  QPushButton* graphsetButton;
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
  QLabel *slopeLabel, *interceptLabel, *errslopeLabel, *errinterceptLabel, *rLabel, *pLabel;
  Treportview* stat_HTMLText;
  QComboBox* gridCombo;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;

private:
  // The block rows whose x is present, in order.
  TarrayI presentrows() const;
};

}  // namespace lumo
