// Transform > Landmarks > "Procrustes (2D+3D)": superimposes the selected landmark configurations,
// one per row, by generalized Procrustes analysis and writes the fitted coordinates back over the
// selection, optionally with a column of centroid sizes in front of the data.
#pragma once

#include <QWidget>

#include "sheet/selectioncopy.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace lumo {

class TprocrustesForm : public QWidget {
  Q_OBJECT
public:
  explicit TprocrustesForm(QWidget* owner = nullptr);
  ~TprocrustesForm() override;

  void execute();
  void Radio3DChange();
  void computeButtonClick();
  void closeButtonClick();
  // Checks the selection, fits and writes back.
  void procrustes();
  // The 3-D fit of n configurations of k landmarks and its write-back.
  void procrustes3d(int n, int k, int rowstart, int colstart);

  TmyarrayP arr;

  QGroupBox* dimGroup;
  QRadioButton *Radio2D, *Radio3D;
  QCheckBox *majorCheck, *rescaleCheck, *addsizeCheck, *mirrorCheck;
  QPushButton *computeButton, *closeButton;

private:
  // The fit in dim dimensions with the options set and its write-back, as a Transform run: in the
  // background with its bar and Stop on a large selection.
  void fit(int dim);
};

}  // namespace lumo
