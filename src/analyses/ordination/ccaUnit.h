// Multivariate > Ordination > "Canonical correspondence (CCA)": a table of sites by species counts
// constrained by the environmental variables in its first columns: the chi-square standardised
// table regressed with row weights on the variables and the fitted part decomposed into axes, with
// mystery rows placed on the axes afterwards, a permutation test of the eigenvalues and a triplot.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/ordination/constrainedparts.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
struct grcontext;
class Tgraphbox;
class Tresultgrid;

class TccaForm : public QWidget, public Tconstrainedparts {
  Q_OBJECT
public:
  explicit TccaForm(QWidget* owner);

  void execute();
  void compute();
  void permutation();
  void scatplot();
  void fillgrid1();
  void fillgrid2();
  void fillgrid3();

  void permButtonClick() { permutation(); }
  void copyButtonClick();

  TarrayDD Cor, Uhat, Uhatmyst, Vhat, Vhatmyst, U, Qb, Qbmyst, X;
  TarrayD lambda, fi, fj, fimyst, fjmyst, pvec;
  double fpp = 0, fppmyst = 0, trace = 0, tracep = 0, totalinert = 0;

  QPushButton* permButton;
  Tresultgrid* TMSFMXGrid3;
  QLabel *traceLabel, *tracepLabel;
  QLineEdit* permEdit;

private:
  bool computeguarded();
  double speciesscore(int j, int k) const;
  double sitescore(int i, int k) const;  // ordinary rows 1..N, then the mystery rows
};

}  // namespace lumo
