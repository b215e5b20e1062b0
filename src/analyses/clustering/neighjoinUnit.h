// Multivariate > Clustering > "Neighbour  joining": the selected rows as taxa joined by neighbour
// joining on one distance index, rooted on the final branch or an outgroup row, with bootstrap
// supports of the rooted clades; the tree drawn, saved as a NEXUS tree file and copied into the
// tree collection.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/neighjoin.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QResizeEvent;
class QScrollArea;

namespace lumo {

class Tbottompanel;
class Tnumberbox;
class Tzoomgraphbox;
struct grcontext;

// The tree as the NEXUS file's tree text, from the root, whose own length is 0: leaves as numbers
// with their names appended to names (the file's translate table), the lengths of the tree file,
// no supports.
std::string neighjointreetext(const nj::nodetype* root, std::vector<std::string>& names);

class TneighjoinForm : public QWidget {
  Q_OBJECT
public:
  using nodetype = nj::nodetype;
  using nodetypeP = nj::nodetypeP;

  explicit TneighjoinForm(QWidget* owner);
  ~TneighjoinForm() override;

  // Takes a new copy of the selection; a refused one leaves the window, its tree and its root list
  // as they were.
  void execute();
  // The tree from the kept copy and the options as they stand ("Compute").
  void rerun();
  // The drawing of the tree; the tree itself is not recomputed.
  void replot();
  void FormResize();
  void flipCheckChange();
  void saveButtonClick();
  void addcollectionButtonClick();
  void graphsetButtonClick();
  void copyButtonClick();

  TmyarrayP data;
  int M = 0, N = 0;
  std::int32_t errflag = 0;
  int bootn = 0;
  int index = 0;  // leaf counter of the drawing
  nodetypeP root = nullptr;
  bool bigdata = false;
  grcontext* grc = nullptr;

  QComboBox *corrCombo, *rootCombo;
  Tnumberbox* bootEdit;
  QPushButton* recomputeButton;
  QCheckBox* flipCheck;
  QPushButton *saveButton, *addcollectionButton, *graphsetButton;
  QScrollArea* ScrollBox1;
  Tzoomgraphbox* PaintBox1;
  Tbottompanel* bottomPanel;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void compute();
  bool bootrefused();
  // The M x M distances of the chosen index on items; false when its routine could not form them.
  bool distances(const TarrayDD& items, TarrayDD& d);
  void plot_tree(nodetypeP node);
  bool graphmade_ = false;
};

}  // namespace lumo
