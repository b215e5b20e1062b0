// Univariate > "Intraclass correlation": a block of cases (rows) scored by raters (columns), its
// two-way analysis of variance and the six intraclass correlations of the one-way random, two-way
// random and two-way mixed models, each with its 95 % confidence interval.
#pragma once

#include <QString>
#include <QWidget>

#include "numlib/arrays.h"

namespace lumo {

class Tbottompanel;
class Treportview;

// The report for the scores x[1..n][1..k] (no missing values); empty, with the message in error,
// when the residual sum of squares leaves nothing to test against.
QString intraclassreport(const TarrayDD& x, int n, int k, QString& error);

class TintraclassForm : public QWidget {
  Q_OBJECT
public:
  explicit TintraclassForm(QWidget* owner);

  // Copies the selection, computes the report and shows it; the copy is not kept.
  void execute();

  Treportview* anova_HTMLText;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
