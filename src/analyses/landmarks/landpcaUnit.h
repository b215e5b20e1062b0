// Geometry > Landmarks (2D) > "2D PCA (relative warps)": principal components of 2-D landmark
// configurations, with the scores, loadings and scree plot, and the shape along one component drawn
// as a thin-plate-spline deformation of the mean shape.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/common/shapepca.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TlandpcaForm : public QWidget {
  Q_OBJECT
public:
  explicit TlandpcaForm(QWidget* owner);
  ~TlandpcaForm() override;

  void execute();
  void recompute();
  void bootstrap(const TarrayDD& from);
  void fillscoretable();
  void filloadtable();
  // The scores scatter plot, the deformation plot and the scree plot.
  void columnsplot1();
  void columnsplot2();
  void columnsplot3();
  void recomputeButtonClick() { recompute(); }
  void copyButtonClick();

  TmyarrayP orgarr;
  std::int32_t err = 0;
  int M = 0, N = 0, nmiss = 0, bootn = 0, ng = 0;
  Tshapepca res;
  bool processing = false;
  bool first = false;
  double xstart = 0, xend = 1, ystart = 0, yend = 1;
  grcontext *grc1 = nullptr, *grc2 = nullptr, *grc3 = nullptr;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tresultgrid *summaryGrid, *TMSFMXGrid1, *TMSFMXGrid2;
  QComboBox *groupsCombo, *missingCombo, *pc1Combo, *pc2Combo, *compoCombo;
  QSpinBox *bootNumber, *gridlinesSpin;
  QDoubleSpinBox* scoreSpin;
  QPushButton* recomputeButton;
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *biplotCheck, *scaleCheck,
      *grouplabelsCheck;
  QCheckBox *splineCheck, *eigenvalCheck, *jacobiCheck, *linkCheck, *vectorCheck, *brstickCheck;
  Tgraphbox *PaintBox1, *PaintBox2, *PaintBox3;
  QPushButton *graphsetButton, *graphsetButton2, *graphsetButton3;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  bool ready() const { return orgarr && res.listed > 0; }
};

}  // namespace lumo
