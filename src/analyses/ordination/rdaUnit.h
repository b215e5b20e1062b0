// Multivariate > Ordination > "Redundancy Analysis (RDA)": the responses regressed on the
// explanatory variables in the first columns, the fitted and the residual tables each decomposed
// into axes, with the overall test (R squared, adjusted R squared, F and a permutation p), mystery
// rows placed on the canonical axes, and a triplot.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/ordination/constrainedparts.h"
#include "numlib/arrays.h"
#include "numlib/constrained.h"
#include "sheet/selectioncopy.h"

class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
struct grcontext;
class Tgraphbox;
class Treportview;
class Tresultgrid;

class TrdaForm : public QWidget, public Tconstrainedparts {
  Q_OBJECT
public:
  explicit TrdaForm(QWidget* owner);

  void execute();
  void compute();
  void scatplot();
  void fillgrid1();
  void fillgrid2();

  void copyButtonClick();

  TarrayDD X, Y, Ymyst;
  Trdaresult res;  // axes, scores, correlations and the overall test
  int numnon = 0;

  Treportview* TMSFMXHTMLText1;

private:
  bool scaling() const;
  bool fitted() const;
};

}  // namespace lumo
