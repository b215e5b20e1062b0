// Timeseries > "Runs test": the runs test on the signs of one column taken in row order, the signs
// of the values themselves, of their deviations from the mean or of their successive differences,
// with a normal approximation and a Monte Carlo probability.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"
#include "sheet/selectioncopy.h"

class QRadioButton;

namespace lumo {

class Tbottompanel;
class Treporttask;
class Treportview;

// The report on the sequence x[1..n] (n >= 2): x <= 0 is the lower state. The Monte Carlo
// replicates draw n deviates each from the shared generator, step (when given) called before each.
QString runsreport(const TarrayD& x, const Tstepfunction& step = {});

class TrunsForm : public QWidget {
  Q_OBJECT
public:
  explicit TrunsForm(QWidget* owner);
  ~TrunsForm() override;

  void execute();
  // The test for the checked preprocessing option, written to the report.
  void compute();
  void noneRadioChange(bool checked);
  void meanRadioChange(bool checked);
  void diffRadioChange(bool checked);

  TcolumnsP columns;
  TarrayD vec;  // the column's values present, vec[1..N]
  std::int32_t N = 0;

  QWidget* Layout1;
  QRadioButton *noneRadio, *meanRadio, *diffRadio;
  Treportview* runs_HTMLText;
  Tbottompanel* bottomPanel;
  bool processing = false;

private:
  std::unique_ptr<Treporttask> task_;  // after processing, which it sets
};

}  // namespace lumo
