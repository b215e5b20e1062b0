// Geometry > Outlines (2D) > Elliptic Fourier > "EFA PCA": principal components of the normalised
// elliptic Fourier coefficients of the outlines, with scores, loadings, the scree plot and the
// outline rebuilt along one component.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "analyses/common/shapepca.h"
#include "analyses/outlines/efaparts.h"
#include "analyses/outlines/efatabs.h"

class QSpinBox;

namespace lumo {

class Tpooltask;

class TefapcaForm : public QWidget, public Tefacontrols {
  Q_OBJECT
public:
  explicit TefapcaForm(QWidget* owner);
  ~TefapcaForm() override;

  void execute();
  void recompute();
  void fillscoretable();
  void filloadtable();
  // The scores scatter plot, the outline along a component and the scree plot.
  void columnsplot1();
  void columnsplot2();
  void columnsplot3();
  void recomputeButtonClick() { recompute(); }

  TmyarrayP arr;
  std::int32_t err = 0;
  int M = 0, N = 0, N2 = 0, ng = 0, bootn = 0;
  int kmax = 0;  // harmonics of the shown results
  Tshapepca res;
  // The constant terms of the outline computed last: every rebuilt outline starts from them.
  double ea0 = 0, ec0 = 0;
  bool processing = false;
  QComboBox* groupsCombo;
  QSpinBox* bootNumber;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  bool ready() const { return arr && res.listed > 0; }
  // Tables, lists and plots emptied, with the results they showed.
  void clearresults();
};

}  // namespace lumo
