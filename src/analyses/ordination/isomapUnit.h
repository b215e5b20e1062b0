// Multivariate > Ordination > "Nonlinear ordination (ISOMAP)": the rows placed in two dimensions by
// classical scaling of their geodesic distances, the shortest paths through the graph of each row's
// nearest neighbours. Computes only when "Compute" is pressed.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/ordination/embeddingparts.h"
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

// The refusal of a neighbour graph in pieces, whose pairs across a gap have no geodesic distance.
inline constexpr const char* isomapdisconnected =
    "The neighbourhood graph is not connected: raise \"Embed neighbors:\" until it is";

class TisomapForm : public QWidget, public Tembeddingparts {
  Q_OBJECT
public:
  explicit TisomapForm(QWidget* owner);

  void execute();
  void recompute();
  void columnsplot();

  void recomputeButtonClick() { recompute(); }

  TarrayD d;         // the eigenvalues of the double-centred geodesic matrix, descending
  TarrayDD ordvecs;  // the unit eigenvectors of the two largest, one column each

  QLineEdit* embednEdit;
};

}  // namespace lumo
