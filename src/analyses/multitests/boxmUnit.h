// Multivariate > Tests > "Box's M for equal var-covar": whether groups of rows share one
// variance-covariance matrix, by Box's M with its F approximation and a Monte Carlo p from
// shuffling the rows' groups.
#pragma once

#include <QWidget>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QProgressBar;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Treportview;

class TboxmForm : public QWidget {
  Q_OBJECT
public:
  explicit TboxmForm(QWidget* owner);
  ~TboxmForm() override;

  void execute();
  // The test and its shuffles as a background task that Stop ends; the report when it is complete.
  void compute();
  // The determinant of a[1..n][1..n], which is overwritten by its LU factors, as the natural log of
  // its magnitude and its sign (0 for a zero determinant), so that many variables neither overflow
  // nor underflow it. A row of zeros sets err (the caller says "Singular covariance matrix").
  static void det(TarrayDD& a, int n, bool& err, double& logabs, double& sign);
  // The upper tail of F with dfn and dfd degrees of freedom; 1 for f <= 0.
  static double cumf(double f, double dfn, double dfd);

  TmyarrayP arr;
  int n = 0, r = 0, g = 0;
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets

  QWidget* Layout1;
  Treportview* TMSFMXHTMLText1;
  QProgressBar* AniIndicator1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
