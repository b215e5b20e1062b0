// Multivariate > Clustering > "DBSCAN": density-based clusters of the selected rows on the distances
// of any of the distance indices, with noise rows, and the sorted k-distance graph that helps
// to choose epsilon. The window proposes MinPts and epsilon and clusters only on "Compute".
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tnumberbox;
class Tpooltask;
class Tresultgrid;

class TdbscanForm : public QWidget {
  Q_OBJECT
public:
  explicit TdbscanForm(QWidget* owner);
  ~TdbscanForm() override;

  // Takes a new copy of the selection (a refused one leaves the window as it was), proposes MinPts
  // and epsilon and shows the window; nothing is clustered.
  void execute();
  // The largest distance of the chosen index (rows 1..m against rows 1..m - 1); 0 when the index
  // could not be computed.
  double maxdist();
  // Distances, clusters, the table, the k-distances and their graph; the earlier results stay when
  // the distances fail or the run is stopped. The clustering and the k-distances run as a
  // background task ("Mixed" asks for its indices, and the indices without a row-by-row form make
  // their matrix, on the window's thread first).
  void compute();
  void fillgrid(const TarrayI& labels);
  void columnsplot();

  void corrComboChange();
  void computeButtonClick() { compute(); }

  TmyarrayP arr;
  std::int32_t m = 0, n = 0;
  std::int32_t minPts = 0;
  std::int32_t c = 0;
  TarrayDD cmat;  // the distance matrix, held only for an index that has no row-by-row form
  TarrayD kdistvec;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tresultgrid* dbscanGrid;
  QSpinBox* minptsNumber;
  Tnumberbox* epsilonNumberBox;
  QComboBox* corrCombo;
  QPushButton *computeButton, *graphsetButton;
  QLabel *clustersLabel, *noiseLabel;
  Tgraphbox* PaintBox1;
  Tbottompanel* bottomPanel;
  QProgressBar* TMSFMXProgressBar1;
  bool processing = false;

private:
  bool graphmade_ = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
