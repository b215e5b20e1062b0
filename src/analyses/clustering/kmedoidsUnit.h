// Multivariate > Clustering > "K-medoids": partitioning of the selected rows around k medoids on the
// distance matrix of any of the distance indices, with the total deviation and the silhouettes.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/clustering/silhouette.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QLabel;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tresultgrid;

class TkmedoidsForm : public QWidget {
  Q_OBJECT
public:
  explicit TkmedoidsForm(QWidget* owner);
  ~TkmedoidsForm() override;

  // Takes a new copy of the selection; a refused one leaves the window and its results as they were.
  void execute();
  void fillgrid();

  void groupSpinChange();

  TmyarrayP arr;
  std::int32_t m = 0, n = 0, nc = 0;
  TarrayDD cmat;
  TarrayI mm;          // row of the medoid of each slot
  TarrayI buildmm;     // the medoids the build phase chose
  TarrayI clustering;  // slot of each row
  std::int32_t swaps = 0;

  Tpartitionframe frame;
  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tresultgrid* kmedoidsGrid;
  QSpinBox* groupSpin;
  QLabel *wgssLabel, *silLabel;
  QComboBox* corrCombo;
  Tsilhouette* silhouette;
  Tbottompanel* bottomPanel;

private:
  // The distance matrix, the medoids, the assignment and the silhouette as a background task that
  // Stop ends; when complete the table, the labels and the silhouette plot. A run that fails leaves
  // the results of the previous one in place, and hides the window when it is the first.
  void recompute(bool first);
};

}  // namespace lumo
