// Geometry > Point pattern analysis (2D) > "Quadrat counts": one column of the numbers of
// individuals counted in quadrats, with Morisita's index of dispersion and its F and permutation
// tests, the uniform and clumped indices and the standardized Morisita index.
#pragma once

#include <QString>
#include <QWidget>

#include "numlib/arrays.h"

namespace lumo {

class Tbottompanel;
class Treportview;

// The report on the counts x[1..n] (n >= 3, no missing value); the permutation rounds draw from the
// second generator.
QString quadratcountreport(const TarrayD& x);

class TquadratcountForm : public QWidget {
  Q_OBJECT
public:
  explicit TquadratcountForm(QWidget* owner);

  // Takes the selection (one column of at least three counts), reports and shows the window; the
  // copy of the selection is not kept.
  void execute();

  QWidget* Layout1;
  Treportview* quadcount_HTMLText;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
