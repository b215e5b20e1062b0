// Multivariate > Ordination > "Nonlinear ordination (ISOMAP)": the rows placed in two dimensions by
// classical scaling of their geodesic distances, the shortest paths through the graph of each row's
// nearest neighbours. Computes only when "Compute" is pressed.
#pragma once

#include <QWidget>
#include <cstdint>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TisomapForm : public QWidget {
  Q_OBJECT
public:
  explicit TisomapForm(QWidget* owner);
  ~TisomapForm() override;

  void execute();
  void recompute();
  void columnsplot();

  void recomputeButtonClick() { recompute(); }
  void copyButtonClick();

  TmyarrayP arr;
  std::int32_t n = 0, dims = 0;
  std::int32_t err = 0;
  std::int32_t N_LOW_DIMS = 2;
  TarrayDD dist;     // the distances of the last computation, not squared
  TarrayD d;         // the eigenvalues of the double-centred geodesic matrix, descending
  TarrayDD ordvecs;  // the unit eigenvectors of the two largest, one column each
  bool computed = false, processing = false;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  QComboBox* corrCombo;
  QLineEdit* embednEdit;
  QPushButton* recomputeButton;
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *grouplabelsCheck;
  Tgraphbox* PaintBox1;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
