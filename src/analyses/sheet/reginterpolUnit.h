// Transform > "Regular interpolation": the first selected column holds positions (times, depths),
// the others series measured there; the series are resampled at a new number of evenly spaced
// points, or at a new spacing, and written over the selected block.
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

class TreginterpolForm : public QWidget {
  Q_OBJECT
public:
  explicit TreginterpolForm(QWidget* owner = nullptr);
  void execute();

  void nButtonClick();
  void dtButtonClick();
  void compute();
  void closeButtonClick();

  TmyarrayP arr;  // missing cells hold their column's mean
  int M = 0, N = 0;
  TarrayD xvals, index;
  double meandt = 0;
  int newM = 0;
  double newdt = 0;

  QLabel *nLabel, *dtLabel;
  QGroupBox* methodGroup;
  QRadioButton *nearestRadio, *linearRadio, *quadRadio, *sincRadio;
  QLineEdit *nEdit, *dtEdit;
  QPushButton *nButton, *dtButton, *closeButton;

private:
  bool quadraticwithoutpoints();
  // Shows the refusal and returns true when the sheet cannot grow to hold that many points.
  bool sheettoosmall(int points) const;
};

}  // namespace lumo
