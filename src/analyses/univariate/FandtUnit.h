// Univariate > Two-sample tests > "F and t tests from parameters": two samples known by their mean,
// variance and size, compared by the F test of equal variances and the pooled and unequal-variance
// t tests. Reads nothing from the spreadsheet.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Treportview;

// The report for the six typed texts, or the line of the first one that is no valid value.
QString fandtreport(const QString& mean1, const QString& var1, const QString& N1, const QString& mean2,
                    const QString& var2, const QString& N2);

class TFandtForm : public QWidget {
  Q_OBJECT
public:
  explicit TFandtForm(QWidget* owner);

  // Shows the window; what was typed before stays.
  void execute();
  void computeButtonClick();

  QWidget* Layout1;
  QLineEdit *mean1Edit, *var1Edit, *N1Edit, *mean2Edit, *var2Edit, *N2Edit;
  QPushButton* computeButton;
  Treportview* p_HTMLText;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
