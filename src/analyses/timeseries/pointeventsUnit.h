// Timeseries > "Point events": one column of event times tested for a trend in event density
// (Laplace test) and for a Poisson process against clustered or regular waiting times (the M
// statistic of the exponential test), each with a normal approximation and a Monte Carlo p.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"
#include "sheet/selectioncopy.h"

namespace lumo {

class Tbottompanel;
class Treporttask;
class Treportview;

// The report on the sorted times x[1..N] (N >= 2, a non-zero span). The 9999 Monte Carlo replicates
// draw N deviates each from the shared generator, in turn; step (when given) is called before each
// is drawn and, from other threads, before each is tested.
QString pointeventsreport(const TarrayD& x, std::int32_t N, const Tstepfunction& step = {});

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
  bool processing = false;

  QWidget* Layout1;
  Treportview* pointevents_HTMLText;
  Tbottompanel* bottomPanel;

private:
  std::unique_ptr<Treporttask> task_;  // after processing, which it sets
};

}  // namespace lumo
