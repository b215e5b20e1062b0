// Transform > "Compositional data transforms": the additive (against the last part), centred or
// isometric log-ratio transform of compositions, one per row with a part per selected column, after
// zeros are replaced by a small threshold; the result is written in place.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumo {

class TcompositionalForm : public QWidget {
  Q_OBJECT
public:
  explicit TcompositionalForm(QWidget* owner = nullptr);
  void execute();

  void zeroEditChange();
  void computeButtonClick();
  void closeButtonClick();

  TmyarrayP arr;
  double zeroval = 0.01;
  bool haszero = false;

  QGroupBox* transformGroup;
  QRadioButton *alrRadio, *clrRadio, *ilrRadio;
  QLineEdit* zeroEdit;
  QPushButton *closeButton, *helpButton, *computeButton;
};

}  // namespace lumo
