// Univariate > "ANOVA etc. (several samples)" > "Two-way repeated measures ANOVA": every subject
// measured once under every combination of two within-subject factors; each effect is tested
// against its own interaction with the subjects, without a sphericity correction.
#pragma once

#include <QString>
#include <QWidget>

#include "analyses/univariate/meansgraph.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QTabWidget;

namespace lumo {

class Tbottompanel;
class Treportview;

struct Trepmeasanova {
  QString error;  // the message of a design that cannot be analysed; empty when it was
  int a = 0, b = 0, n = 0;
  TarrayDD meang;  // [1..a][1..b], the cell means over the subjects
  QString report;
};
// The analysis of the copy's data column by its first two group columns (A and B) with the third
// as the subject; no group cell may be "?".
Trepmeasanova repmeasanova(const Tmyarray& arr);

class TtwowayrepmeasForm : public QWidget {
  Q_OBJECT
public:
  explicit TtwowayrepmeasForm(QWidget* owner);
  ~TtwowayrepmeasForm() override;

  void execute();
  // The report; false, with the message shown and every output as it was, when the design cannot
  // be analysed.
  bool twoanova();
  void columnsplot();

  TmyarrayP arr;
  int M = 0, r = 0, c = 0;
  TarrayDD meang;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Treportview* anova_HTMLText;
  Tmeanspage means;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
