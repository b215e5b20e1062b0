// Geometry > Landmarks (3D) > "Common Allometric Component": the size-related direction of 3-D
// shape change pooled within groups, each specimen's score on it, and the principal components of
// the shape variation it leaves, with the scatter and scree plots and the shape along one component
// shown as a rotatable 3-D deformation of the mean shape.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/common/cacparts.h"
#include "numlib/allometry.h"
#include "sheet/selectioncopy.h"
#include "graph/grcontext.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tlandviewport;
class Tresultgrid;
struct Tvec3;

class Tlandmark3dCACForm : public QWidget, public Tcaccontrols {
  Q_OBJECT
public:
  explicit Tlandmark3dCACForm(QWidget* owner);
  ~Tlandmark3dCACForm() override;

  void execute();
  void recompute();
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
  int M = 0, N = 0, N2 = 0;
  Tcommonallometry res;
  // Column c: the residual component c, times sqrt of its eigenvalue under "Eigenvalue scale".
  TarrayDD lambdascaled;
  std::int32_t err = 0;  // 1: nothing new to show; 2: the decomposition failed
  bool processing = false, computing = false;
  grcontext *grc1 = nullptr, *grc3 = nullptr;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tresultgrid* TMSFMXGrid2;
  QComboBox* compoCombo;
  QCheckBox *eigenvalCheck, *brstickCheck;
  QDoubleSpinBox* scoreSpin;
  Tlandviewport* viewport;
  Tgraphbox* PaintBox3;
  QPushButton* graphsetButton3;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  bool ready() const { return orgarr && res.total > 0 && pc1Combo->count() > 0; }
  void clearresults();
  void filllambdascaled();
  Tvec3 shownposition(int k) const;
};

}  // namespace lumo
