// Univariate > "Mantel-Cochran-Haenszel test": 2 x 2 tables stacked in two columns, a pair of rows
// per stratum, tested for a common association with the continuity-corrected Mantel-Haenszel
// chi-square and summed up by the Mantel-Haenszel common odds ratio.
#pragma once

#include <QString>
#include <QWidget>

#include "numlib/arrays.h"

namespace lumo {

class Tbottompanel;
class Treportview;

// The report on t[1..2k][1..2]: stratum s is rows 2s - 1 (a, b) and 2s (c, d).
QString mantelcochranreport(const TarrayDD& t, int numrows);

class TmantelcochranForm : public QWidget {
  Q_OBJECT
public:
  explicit TmantelcochranForm(QWidget* owner);

  // Tests the selection; a refused selection leaves the window as it was.
  void execute();

  Treportview* TMSFMXHTMLText1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
