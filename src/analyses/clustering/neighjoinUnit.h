// Multivariate > Clustering > "Neighbour  joining": the selected rows as taxa joined by neighbour
// joining on one distance index, rooted on the final branch or an outgroup row, with bootstrap
// supports of the rooted clades; the tree drawn, saved as a NEXUS tree file and copied into the
// tree collection.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/neighjoin.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QResizeEvent;
class QScrollArea;

namespace lumo {

class Tbottompanel;
class Tnumberbox;
class Tpooltask;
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
  // The tree from the kept copy and the options as they stand ("Compute"), joined and bootstrapped
  // as a background task; the shown tree stays until the run has ended.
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
  bool processing = false;
  grcontext* grc = nullptr;

  QComboBox *corrCombo, *rootCombo;
  Tnumberbox* bootEdit;
  QPushButton* recomputeButton;
  QCheckBox* flipCheck;
  QPushButton *saveButton, *addcollectionButton, *graphsetButton;
  QScrollArea* ScrollBox1;
  Tzoomgraphbox* PaintBox1;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  bool bootrefused();
  void plot_tree(nodetypeP node);
  bool graphmade_ = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
