// Univariate > "Ratios of counts CI": three counts a, b, c and the ratio (a + c)/(b + c) with a
// parametric, a simple bootstrap and a percentile bootstrap 95 % interval, by simulation on the
// shared generator.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Treportview;

// The report for the three typed counts, or the message of the first that is not valid.
QString countratioreport(const QString& a, const QString& b, const QString& c);

class TcountratioForm : public QWidget {
  Q_OBJECT
public:
  explicit TcountratioForm(QWidget* owner);

  // Shows the window; the report keeps its text.
  void execute();
  void computeButtonClick();
  void compute();

  QLineEdit *aEdit, *bEdit, *cEdit;
  QPushButton* computeButton;
  Treportview* p_HTMLText;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
