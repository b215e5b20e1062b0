// Geometry > Outlines (2D) > "Eigenshapes": every outline resampled to points equally spaced along
// it and turned into its profile of turning angles; the principal components of the profiles, with
// the scores, the scree plot and the outline rebuilt along one component.
#pragma once

#include <memory>

#include <QWidget>
#include <cstdint>

#include "analyses/common/shapepca.h"
#include "analyses/outlines/efatabs.h"

class QLabel;

namespace lumo {

class Tpooltask;

class TeigenshapesForm : public QWidget, public Tefacontrols {
  Q_OBJECT
public:
  explicit TeigenshapesForm(QWidget* owner);
  ~TeigenshapesForm() override;

  void execute();
  void recompute();
  void fillscoretable();
  // The scores scatter plot, the outline along a component and the scree plot.
  void columnsplot1();
  void columnsplot2();
  void columnsplot3();
  void recomputeButtonClick() { recompute(); }

  TmyarrayP arr;
  std::int32_t err = 0;
  int M = 0, N = 0, N2 = 0, Nang = 0, ng = 0, numcomp = 0, bootn = 0;
  int P = 0;  // resampled points of the shown results
  Tshapepca res;
  bool processing = false;
  QCheckBox* closedCheck;
  QComboBox* groupsCombo;
  QLabel* pointNLabel;
  // The deformation tab's component list, as this window names it.
  QComboBox*& shapeCombo = compoCombo;

private:
  bool fresh_ = false;               // the run starts on a new selection
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  bool ready() const { return arr && res.listed > 0; }
  void clearresults();
};

}  // namespace lumo
