// Transform > "Box-Cox": the maximum-likelihood estimate of the Box-Cox power lambda of the selected
// values, pooled over the columns, with its log likelihood; the user may type another lambda, and
// "Transform" writes the transformed values back in place of the old ones.
#pragma once

#include <QWidget>
#include <cmath>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lumo {

class Tpooltask;

class TboxcoxForm : public QWidget {
  Q_OBJECT
public:
  explicit TboxcoxForm(QWidget* owner = nullptr);
  ~TboxcoxForm() override;
  void execute();

  // Minus the profile log likelihood of lambda (1e100 outside the open interval -4 to 4).
  double func(double lambda);
  void mnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc);
  double brent(double ax, double bx, double cx, double tol, double& xmin);
  double optimizelambda(TarrayD& vec);

  void lambdaEditChange();
  void computeButtonClick();
  void closeButtonClick();

  TcolumnsP columns;
  int cols = 0;
  int N = 0;
  double minval = missingvalue;
  TarrayD vec, tvec;
  double lambdaval = 0;

  // x moved so that the smallest value least becomes 1, where least is zero or negative.
  static double shift(double x, double least) { return least <= 0 ? x - least + 1 : x; }
  static double transformed(double x, double lambda) {
    return lambda == 0 ? std::log(x) : (std::pow(x, lambda) - 1) / lambda;
  }

  QLineEdit* lambdaEdit;
  QLabel* loglikeLabel;
  QPushButton *closeButton, *helpButton, *computeButton;
  QProgressBar* ProgressBar1;  // of the estimate of a large selection, in the bottom panel
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets

private:
  void estimateinbackground();
  void showestimate(double estimate);
  void refuse();  // the copy dropped, the window hidden
  double shifted(double x) const { return shift(x, minval); }
};

}  // namespace lumo
