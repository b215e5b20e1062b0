// Multivariate > Clustering > "Classical clustering": agglomerative clustering of the selected rows
// (and in two-way mode of the columns too) by paired group, single or complete linkage on one of the
// similarity indices, or by Ward's method, with stratigraphic or group constraints.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/linkage.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QResizeEvent;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Tzoomgraphbox;
class Tnumberbox;
struct grcontext;
struct Tclusterrun;

// The bitmap's size by the mode, the numbers of rows M and columns N, the widest row and column names
// (px) and the scroll box's size; each side at most 8100 px, where a large two-way plot is laid out.
// fontsize: the graph's font size, smaller above 800 rows, else the one given.
struct clusterbitmap {
  int width = 0, height = 0;
  double fontsize = 0;
};
clusterbitmap clusterbitmapsize(bool twoway, bool rotated, bool bigdata, int M, int N, double maxqlabelwidth,
                                double maxrlabelwidth, int boxwidth, int boxheight, double fontsize);

// The row tree as a NEXUS tree text: each branch its level less its parent's (the root's 0), the
// supports after ")" when bootn is at least 1. Leaves are written as numbers, their names appended to
// names in the same order, for the file's translate table.
std::string clustertreetext(const linkage::nodetype* root, int bootn, std::vector<std::string>& names);

class TclusterForm : public QWidget {
  Q_OBJECT
public:
  using nodetype = linkage::nodetype;
  using nodetypeP = linkage::nodetypeP;

  explicit TclusterForm(QWidget* owner);
  ~TclusterForm() override;

  // Takes a new copy of the selection; a refused one leaves the window and its results as they were.
  void execute();
  // The mean of the known values of each column; 0 for a column without any.
  void varmeans(const Tmyarray& a);
  // The whole computation from the window's copy and options: the options are read here, the
  // similarities, the joining and the bootstrap run as a background task, and the window shows the
  // new tree when it ends (a stopped run leaves it as it was).
  void dendroplot();

  void recomputeButtonClick();
  void algoComboChange();
  void groupRadioChange();
  void plusButtonClick();
  void minusButtonClick();
  void copyButtonClick();
  // Redraws the one-way dendrogram turned or upright; nothing is recomputed.
  void flipCheckChange();

  // The one-way dendrogram of root, read from the options as they stand when it runs.
  void plotpage();
  // Leaves at 1..M from left to right; an inner node's leftx / rightx: its two stems.
  static void set_tree_xpos(nodetypeP node);
  static double find_leftmost(nodetypeP node);
  static double find_rightmost(nodetypeP node);

  // The two-way plot: the row tree below, the column tree right, the reordered matrix between.
  void plotpagetwoway(const TarrayDD& arr);
  static void minmax_xpos(nodetypeP node, double& minx, double& maxx);
  static void scale_xpos(nodetypeP node, double bias, double factor);
  // Sizes the bitmap and the paint box, scales and renders.
  void FormResize();
  void saveButtonClick();
  void savematButtonClick();

  TmyarrayP data;
  int M = 0, N = 0;
  std::vector<double> colmeans;  // element j for column j
  nodetypeP root = nullptr, root2 = nullptr;
  double leaflevel = 0;
  std::int32_t errflag = 0;
  int bootn = 0;
  double mincolscale = 0, maxcolscale = 0;
  double zoom = 1;
  std::vector<std::int32_t> qpermut;              // row numbers in drawing order, element 0 unused
  std::vector<std::int32_t> rpermut;              // column numbers from the bottom of the two-way plot
  double maxqlabelwidth = 0, maxrlabelwidth = 0;  // widest row and column names, px
  bool bigdata = false;
  bool processing = false;
  grcontext* grc = nullptr;  // PaintBox1's graph

  QComboBox *algoCombo, *corrCombo;
  QCheckBox* twowayCheck;
  QGroupBox* constraintBox;
  QRadioButton *noneRadio, *stratRadio, *groupRadio;
  QCheckBox* collapseCheck;
  Tnumberbox* bootNumber;
  QPushButton* recomputeButton;
  QCheckBox* flipCheck;
  QPushButton *plusButton, *minusButton;
  QLabel *cophLabel1, *cophLabel2;
  QPushButton *saveButton, *savematButton, *graphsetButton;
  QScrollArea* ScrollBox1;
  Tzoomgraphbox* PaintBox1;
  QProgressBar* ProgressBar1;
  Tbottompanel* bottomPanel;

protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void compute();
  bool optionsrefused();
  // The results of a run that ended, moved into the window and drawn; level: the leaves' level.
  void showrun(Tclusterrun& run, double level);
  // Leaves of the row pass (qr 0) or of the column pass (qr 1); named false leaves the names out.
  std::vector<nodetypeP> makeleaves(int qr, bool named = true) const;
  void applyzoom();
  void plotree(nodetypeP node);
  void plotnames(nodetypeP node);
  void plotnames_q(nodetypeP node);
  void plotnames_r(nodetypeP node, bool plotit);
  void plotree_q(nodetypeP node);
  void plotree_r(nodetypeP node);
  void plotmatrix(const TarrayDD& arr);
  double textwidth(const QString& text) const;
  bool graphmade_ = false;
  // The rows' Euclidean similarities of the current copy. Never written once made: a run reads them
  // through a reference of its own, so that a new copy or a stopped run frees nothing under it.
  std::shared_ptr<const TarrayDD> keptrows_;
  bool twowaydrawn = false;          // the last drawing was the two-way plot
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
