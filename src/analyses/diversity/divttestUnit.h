// Diversity > "Diversity t test": the Shannon indices and Simpson dominances of two samples of counts
// compared by t tests with the multinomial variances and Welch-Satterthwaite degrees of freedom.
#pragma once

#include <QString>
#include <QWidget>

#include "numlib/arrays.h"

namespace lumo {

class Tbottompanel;
class Treportview;

// The report on two samples x1[1..k1], x2[1..k2] of known counts, headed by their names.
QString diversityttests(const QString& name1, const TarrayD& x1, const QString& name2, const TarrayD& x2);

class TdivttestForm : public QWidget {
  Q_OBJECT
public:
  explicit TdivttestForm(QWidget* owner);

  // Tests the two selected columns; a refused selection leaves the window hidden.
  void execute();

  Treportview* TMSFMXHTMLText1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
