// Transform > "Remove size from distances": takes size out of a block of measured distances (a row
// per specimen, a column per distance) by Burnaby's projection, on the raw or on log10 values, or by
// an allometric correction of every column against the first, and writes the result in place.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace lumo {

class TremsizedistForm : public QWidget {
  Q_OBJECT
public:
  explicit TremsizedistForm(QWidget* owner = nullptr);
  void execute();

  void computeButtonClick();
  void closeButtonClick();
  void burnaby();
  // The sample covariance matrix (divisor M - 1) of the copy's N columns over its M rows.
  void covar(TarrayDD& carr, int M, int N) const;

  TmyarrayP arr;  // missing cells hold their column's mean

  QGroupBox* methodGroup;
  QRadioButton *RadioIsoBurnaby, *RadioAlloBurnaby, *RadioAlloStandard;
  QPushButton *closeButton, *computeButton;
};

}  // namespace lumo
