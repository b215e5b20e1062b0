// Geometry > Landmarks (2D) > "2D Common Allometric Component": the size-related direction of shape
// change pooled within groups, each specimen's score on it, and the principal components of the shape
// variation it leaves, with their scatter, deformation and scree plots.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/common/shapepca.h"
#include "analyses/common/cacparts.h"
#include "numlib/allometry.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class Tland2dCACForm : public QWidget, public Tcaccontrols {
  Q_OBJECT
public:
  explicit Tland2dCACForm(QWidget* owner);
  ~Tland2dCACForm() override;

  void execute();
  void recompute();
  void fillscoretable();
  void filloadtable();
  void columnsplot1();
  void columnsplot2();
  void columnsplot3();
  void recomputeButtonClick() { recompute(); }

  TmyarrayP orgarr;
  int M = 0, N = 0, N2 = 0;
  Tcommonallometry res;
  std::int32_t err = 0;
  bool processing = false, callplot1 = true, first = false;
  double xstart = 0, xend = 1, ystart = 0, yend = 1;
  grcontext *grc1 = nullptr, *grc2 = nullptr, *grc3 = nullptr;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tresultgrid* TMSFMXGrid2;
  QComboBox* compoCombo;
  QDoubleSpinBox* scoreSpin;
  QSpinBox* gridlinesSpin;
  QCheckBox *splineCheck, *eigenvalCheck, *jacobiCheck, *linkCheck, *vectorCheck, *brstickCheck;
  Tgraphbox *PaintBox2, *PaintBox3;
  QPushButton *graphsetButton2, *graphsetButton3;
  QProgressBar* AniIndicator1;
  Tbottompanel* bottomPanel;

private:
  bool ready() const { return orgarr && pc1Combo->count() > 0; }
};

}  // namespace lumo
