// Multivariate > Tests > "MANOVA": whether the mean vectors of groups of rows are equal, by Wilks'
// lambda and Pillai's trace with their F approximations, and Hotelling's two-sample test of every
// pair of groups on the pooled within-group covariance matrix.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Treportview;
class Tresultgrid;

class TmanovaForm : public QWidget {
  Q_OBJECT
public:
  explicit TmanovaForm(QWidget* owner);
  ~TmanovaForm() override;

  void execute();
  void compute_p();
  void hotelling(int g1, int g2, const TarrayDD& invCov, int ma, int mb, int n, double& d2, double& t2) const;
  double hotelling_p(int ma, int mb, int nn, double d2) const;
  void fillstringgrid();

  TmyarrayP arr;
  int m = 0, n = 0;
  TarrayD eval;
  TarrayDD evec, Gmeans, covWbak;
  bool covinverted = false;  // whether Gauss inverted the pooled covariance matrix
  TarrayI groupsize;
  TarrayDD hotparr, d2arr, t2arr;  // -1: the pair could not be tested
  Tarray2<bool> seqbonfsig;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Treportview* TMSFMXHTMLText1;
  QSpinBox* constraintSpin;
  QComboBox* pairwiseCombo;
  Tresultgrid* pairGrid;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
