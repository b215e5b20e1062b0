// Timeseries > "Point events": one column of event times tested for a trend in event density
// (Laplace test) and for a Poisson process against clustered or regular waiting times (the M
// statistic of the exponential test), each with a normal approximation and a Monte Carlo p.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

namespace lumo {

class Tbottompanel;
class Treportview;

// The report on the sorted times x[1..N] (N >= 2, a non-zero span). The 9999 Monte Carlo replicates
// draw N deviates each from the shared generator.
QString pointeventsreport(const TarrayD& x, std::int32_t N);

class TpointeventsForm : public QWidget {
  Q_OBJECT
public:
  explicit TpointeventsForm(QWidget* owner);
  ~TpointeventsForm() override;

  void execute();
  void compute();

  TcolumnsP columns;
  TarrayD vec;  // the times present, ascending, [1..N]
  std::int32_t N = 0;

  QWidget* Layout1;
  Treportview* pointevents_HTMLText;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
