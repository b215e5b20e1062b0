// Geometry > Directional analysis > "Circular correlation": the circular correlation coefficient of
// two paired samples of angles in degrees and its large-sample test of no correlation.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;

namespace lumo {

class Tbottompanel;
class Treportview;

class TcirccorrForm : public QWidget {
  Q_OBJECT
public:
  explicit TcirccorrForm(QWidget* owner);
  ~TcirccorrForm() override;

  // Takes the selection: two columns of equal length, the rows with both angles known as the pairs.
  void execute();
  // The coefficient and its test from the pairs, into the report.
  void compute();
  void orientationsCheckChange();

  TcolumnsP columns;
  TarrayD vec1, vec2;  // the pairs, in row order
  int N = 0;

  QWidget* Layout1;
  Treportview* circcorr_HTMLText;
  QCheckBox* orientationsCheck;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
