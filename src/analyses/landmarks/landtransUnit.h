// Transform > Landmarks > "Transform (2D)": moves the selected 2-D landmark configurations together
// to the common centroid of their landmarks, turns them by a fixed or typed angle, optionally flips
// them, and writes them back in place.
#pragma once

#include <QWidget>

#include "sheet/selectioncopy.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumo {

class TlandtransForm : public QWidget {
  Q_OBJECT
public:
  explicit TlandtransForm(QWidget* owner = nullptr);
  ~TlandtransForm() override;

  void execute();
  void rotRadioChange();
  void rotEditChange();
  void computeButtonClick();
  void closeButtonClick();

  TmyarrayP arr;  // missing cells filled with their column means
  double rotval = 0;

  QGroupBox *rotGroup, *flipGroup;
  QRadioButton *rot0Radio, *rotm90Radio, *rot90Radio, *rot180Radio, *rotarbRadio;
  QLineEdit* rotEdit;
  QRadioButton *flipnoneRadio, *fliptopRadio, *flipleftRadio;
  QPushButton *computeButton, *closeButton;

private:
  void transform(TarrayDD& X, int M, int L) const;
};

}  // namespace lumo
