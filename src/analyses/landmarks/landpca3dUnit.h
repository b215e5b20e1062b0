// Geometry > Landmarks (3D) > "3D PCA (relative warps)": principal components of 3-D landmark
// configurations, with the scores, loadings and scree plot, and the shape along one component shown
// as a rotatable 3-D deformation of the mean shape.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/common/shapepca.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tlandviewport;
class Tresultgrid;
struct Tvec3;

class Tlandpca3dForm : public QWidget {
  Q_OBJECT
public:
  explicit Tlandpca3dForm(QWidget* owner);
  ~Tlandpca3dForm() override;

  // The most replicates "Bootstrap N:" runs.
  static constexpr int maxboot = 100000;

  void execute();
  void recompute();
  void bootstrap(const TarrayDD& from);
  void fillscoretable();
  void filloadtable();
  void columnsplot1();
  void columnsplot3();
  // The scene built afresh, and moved for the current component, score and scaling.
  void plotpoints();
  void setsticksize();
  void recomputeButtonClick() { recompute(); }
  void copyButtonClick();

  TmyarrayP orgarr;
  std::int32_t err = 0;
  int M = 0, N = 0, nmiss = 0, bootn = 0, ng = 0;
  Tshapepca res;
  TarrayDD lambdascaled;  // V, times sqrt(d) by column under "Eigenvalue scale"
  bool processing = false, computing = false;
  grcontext *grc1 = nullptr, *grc3 = nullptr;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tresultgrid *summaryGrid, *TMSFMXGrid1, *TMSFMXGrid2;
  QComboBox *groupsCombo, *missingCombo, *pc1Combo, *pc2Combo, *compoCombo;
  QLineEdit* bootEdit;
  QDoubleSpinBox* scoreSpin;
  QPushButton* recomputeButton;
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *biplotCheck, *scaleCheck,
      *grouplabelsCheck, *eigenvalCheck, *brstickCheck;
  Tlandviewport* viewport;
  Tgraphbox *PaintBox1, *PaintBox3;
  QPushButton *graphsetButton, *graphsetButton3;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  bool ready() const { return orgarr && res.listed > 0; }
  void filllambdascaled();
  Tvec3 shownposition(int k) const;
};

}  // namespace lumo
