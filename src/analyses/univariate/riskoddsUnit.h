// Univariate > "Risk/odds": one 2 x 2 table, rows the two groups and columns the two outcomes, with
// the risk difference, the risk ratio and the odds ratio, each with its 95 % interval and z test.
#pragma once

#include <QString>
#include <QWidget>

namespace lumo {

class Tbottompanel;
class Treportview;

// The report on the table a b / c d.
QString riskoddsreport(double a, double b, double c, double d);

class TriskoddsForm : public QWidget {
  Q_OBJECT
public:
  explicit TriskoddsForm(QWidget* owner);

  void execute();

  Treportview* TMSFMXHTMLText1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
