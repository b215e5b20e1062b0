// Univariate > "Single proportion test": an observed proportion of a sample of size N with its
// exact (Clopper-Pearson) and normal 95 % intervals and a z test against a hypothetical proportion,
// from typed numbers.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Treportview;

// The exact 95 % interval of x successes in n trials, through F quantiles.
void clopperpearson(int x, int n, double& lower, double& upper);

// The report for the three typed texts, or the message of the first one that is no valid value.
QString proportionreport(const QString& obs, const QString& n, const QString& hyp);

class TproportionForm : public QWidget {
  Q_OBJECT
public:
  explicit TproportionForm(QWidget* owner);

  // Shows the window with an empty report.
  void execute();
  void tcomputeButtonClick();

  QLineEdit *obsEdit, *nEdit, *hypEdit;
  QPushButton* tcomputeButton;
  Treportview* p_HTMLText;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
