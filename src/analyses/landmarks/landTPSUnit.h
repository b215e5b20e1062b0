// Geometry > Landmarks (2D) > "Thin-plate splines": the deformation from a From shape (the mean shape
// or a specimen) onto a To specimen as a deformed grid with area factors, principal strains,
// displacement vectors and landmark links; the affine part or one partial warp of it, amplified; and
// the warp scores of every specimen.
#pragma once

#include <QWidget>
#include <cstdint>

#include "numlib/arrays.h"
#include "numlib/tpsspline.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QTabWidget;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;
struct grcontext;

class TlandTPSForm : public QWidget {
  Q_OBJECT
public:
  explicit TlandTPSForm(QWidget* owner);
  ~TlandTPSForm() override;

  void execute();
  // The deformation plot, the partial-warp plot and the score table, in the order they depend on
  // each other: the second needs the spline of the first, the third the warps of the second.
  void columnsplot();
  void columnsplot2();
  void warpscores();
  void copyButtonClick();

  TmyarrayP arr;
  int M = 0, k = 0;
  std::int32_t error = 0;
  int shapenum = 1;
  TarrayD fx, fy;
  // The From-to-To spline of the last deformation redraw (its W, c, A and Be), valid while fitted.
  Ttpsspline spline;
  bool fitted = false;
  TarrayD lambdaprin;
  TarrayDD gammaprin;
  double xstart = 0, ystart = 0, xend = 1, yend = 1;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  QComboBox *fromCombo, *toCombo, *compoCombo;
  QCheckBox *vectorCheck, *splineCheck, *jacobiCheck, *linkCheck, *strainCheck, *extendxCheck, *extendyCheck;
  QCheckBox *vectorCheck2, *splineCheck2, *jacobiCheck2, *linkCheck2;
  QSpinBox *gridlinesSpin, *gridlinesSpin2;
  QDoubleSpinBox* scoreSpin;
  Tgraphbox *PaintBox1, *PaintBox2;
  QPushButton *graphsetButton, *GraphSetButton2;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
  grcontext *grc = nullptr, *grc2 = nullptr;

private:
  // The landmarks of row i (1..M) of the copy.
  void rowshape(int i, TarrayD& x, TarrayD& y) const;
  // The principal warps belong to the From shape whose spline last filled them: kept while it stays.
  int warpsfrom = -1;
};

}  // namespace lumo
