// Stratigraphy > "Range confidence interval": confidence intervals on the ends of one taxon's
// stratigraphic range from a few typed numbers, by the method from the number of fossiliferous
// horizons (one end and the total range) and by the one from the two outermost occurrences at
// each end.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Treportview;

class TrangeconfForm : public QWidget {
  Q_OBJECT
public:
  explicit TrangeconfForm(QWidget* owner);

  void execute();
  void computeButtonClick();
  void computeButton2Click();

  // The equation of the total-range interval, 0 at the alpha whose confidence is C for H horizons,
  // and its root by bisection between x1 and x2.
  static double fx(double alpha, double H, double C);
  static double rtbis(double x1, double x2, double xacc, double H, double C);

  QTabWidget* TabControl1;
  QLineEdit *NEdit, *x1Edit, *x2Edit;
  QLineEdit *sx1Edit, *sx2Edit, *sxnm1Edit, *sxnEdit;
  QPushButton *computeButton, *computeButton2;
  Treportview *p_HTMLText, *p_HTMLText2;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
