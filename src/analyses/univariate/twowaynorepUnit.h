// Univariate > "ANOVA etc. (several samples)" > "Two-way ANOVA without replication": a table of one
// observation per level combination, rows the levels of one factor and columns those of the other,
// tested for both main effects against the interaction.
#pragma once

#include <QString>
#include <QWidget>

#include "numlib/arrays.h"

namespace lumo {

class Tbottompanel;
class Treportview;

// The report on t[1..R][1..C]; false, with the message in report, when the table cannot be tested.
bool twowaynorepreport(const TarrayDD& t, int R, int C, QString& report);

class TtwowaynorepForm : public QWidget {
  Q_OBJECT
public:
  explicit TtwowaynorepForm(QWidget* owner);

  // Tests the selection and shows the report; a refused selection hides the window.
  void execute();

  QWidget* Layout1;
  Treportview* anova_HTMLText;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
