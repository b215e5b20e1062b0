// Geometry > Outlines (2D) > Elliptic Fourier > "EFA Common Allom. Component": the direction in which
// the normalised elliptic Fourier coefficients change with log size, pooled within groups, each
// outline's score on it, and the principal components of the shape variation it leaves.
#pragma once

#include <memory>

#include <QWidget>
#include <cstdint>

#include "analyses/common/shapepca.h"
#include "analyses/outlines/efaparts.h"
#include "analyses/outlines/efatabs.h"
#include "numlib/allometry.h"

class QLineEdit;

namespace lumo {

class Tpooltask;

class TefacacForm : public QWidget, public Tefacontrols {
  Q_OBJECT
public:
  explicit TefacacForm(QWidget* owner);
  ~TefacacForm() override;

  void execute();
  void recompute();
  void fillscoretable();
  void filloadtable();
  void columnsplot1();
  void columnsplot2();
  void columnsplot3();
  void recomputeButtonClick() { recompute(); }

  TmyarrayP arr;
  std::int32_t err = 0;
  int M = 0, N = 0, N2 = 0;
  int kmax = 0;     // harmonics of the shown results
  int numcomp = 0;  // the common component and numcomp - 1 residual components
  Tcommonallometry res;
  double ea0 = 0, ec0 = 0;  // constant terms of the outline computed last
  bool processing = false, computing = false, first = false;
  QLineEdit* bootEdit;
  QCheckBox *grouplabelsCheck, *biplotCheck;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  bool ready() const { return arr && numcomp > 0 && res.total > 0; }
  void clearresults();
};

}  // namespace lumo
