// Timeseries > "Mann-Kendall trend test": Kendall's S of one column against its row order, with
// exact two-sided small-sample probabilities up to 10 values and the normal approximation with the tie
// correction above, and a verdict.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "numlib/arrays.h"

namespace lumo {

class Tbottompanel;
class Treportview;

// The exact upper-tail probability P(S >= |S|) of n = 4..10 untied values in random order; a tied
// |S| between two attainable values reads the larger one's. The test's p is twice this, at most 1.
double mannkendallexact(std::int32_t n, std::int64_t absS);
// The report on x[1..n], n >= 4.
QString mannkendallreport(const TarrayD& x);

class TmannkendallForm : public QWidget {
  Q_OBJECT
public:
  explicit TmannkendallForm(QWidget* owner);

  // Takes the selection (one column, at least 4 values), reports, hands the copy back and shows
  // the window.
  void execute();

  QWidget* Layout1;
  Treportview* mannkendall_HTMLText;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
