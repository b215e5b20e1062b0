// Geometry > Directional analysis > "Circular, two samples": two samples of angles in degrees, one
// per column, compared by the Watson-Williams test for equal mean directions and the
// Mardia-Watson-Wheeler test for equal distributions.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;

namespace lumo {

class Tbottompanel;
class Treportview;

class TcirctwoForm : public QWidget {
  Q_OBJECT
public:
  explicit TcirctwoForm(QWidget* owner);
  ~TcirctwoForm() override;

  // Takes the selection: two columns, each sample its own known values.
  void execute();
  // Both tests from vec1 and vec2, into the report.
  void compute();
  void orientationsCheckChange();

  TcolumnsP columns;
  TarrayD vec1, vec2;
  int n1 = 0, n2 = 0;

  QWidget* Layout1;
  Treportview* circtwo_HTMLText;
  QCheckBox* orientationsCheck;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
