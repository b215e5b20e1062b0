// Multivariate > Phylogenetic > "PGLS": the second selected column regressed on the first by
// generalized least squares, the error covariance of the taxa (the rows) taken from one tree of the
// collection with Pagel's lambda scaling the shared part; the scatter with the line, a report, and
// the likelihood profiles of lambda.
#pragma once

#include <QWidget>
#include <cstdint>

#include "numlib/arrays.h"
#include "numlib/pgls.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Treportview;
struct grcontext;

class TPGLSForm : public QWidget {
  Q_OBJECT
public:
  explicit TPGLSForm(QWidget* owner);
  ~TPGLSForm() override;

  // Takes the selection and the rows with x and y; a refused one (or an empty collection) leaves
  // the window, its report and plots as they were.
  void execute();
  // The fit under the chosen lambda on the tree the spin names and, while the tree has none yet, the
  // lambda profile; a failure keeps the report and plots.
  void compute();
  void treeSpinChange();
  void lambdaRadioChange(bool selected);
  void columnsplot();
  void lambdaplot();

  TmyarrayP arr;
  std::int32_t nred = 0;
  TarrayD vecx, vecy;
  TarrayI index, invindex;
  // The phylogenetic matrix at lambda 1 of the last computation and the nfit rows it fits: the rows
  // of vecx, vecy less those whose taxon lies at the root of the tree, named in atroot.
  TarrayDD Cphyl;
  std::int32_t nfit = 0;
  TarrayD fitx, fity;
  QStringList atroot;
  double slope = 0, intercept = 0, slopestd = 0, interceptstd = 0;
  bool haslambda = false;
  double optimlambda = 0;
  double lambdamax1 = -1, lambdamax2 = -1, lambdamaxboth = -1, lambdamaxresid = -1;
  TarrayD xprofile, yprofile, bothprofile, residprofile;
  std::int32_t ntax = 0;
  grcontext *grc = nullptr, *grc2 = nullptr;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tgraphbox *PaintBox1, *PaintBox2;
  QPushButton *graphsetButton, *graphsetButton2;
  QCheckBox* labelsCheck;
  QLabel *slopeLabel, *intLabel;
  QGroupBox *methodGroup, *lambdaGroup;
  QRadioButton *PGLSButton, *RMAButton;
  QSpinBox* treeSpin;
  QRadioButton *lambdazeroRadio, *lambdaoneRadio, *lambdaoptimRadio;
  Treportview* stat_HTMLText;
  QCheckBox *xCheck, *yCheck, *bothCheck, *residCheck;
  Tbottompanel* bottomPanel;

private:
  void computetree(const treeT& tree);
  // Shows the profile's messages, each once; false when V(lambda) failed.
  bool profile();
  QString report(double lambda) const;
  // The lambda choice made by the program, not the user: no computation of its own.
  void selectlambdaone();
};

}  // namespace lumo
