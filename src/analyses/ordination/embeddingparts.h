// What the two nonlinear ordination windows share: the neighbour count they preset from the number
// of rows, the table of the two coordinates, the scatter plot of the rows with its overlays, and
// the window around them (Tembeddingparts).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Ttaskcontrol;
class Tgraphbox;
class Tresultgrid;

// "Embed neighbors:" for n rows: half of a small selection, 50 up to 200 rows, a tenth beyond.
std::int32_t embedneighbours(std::int32_t n);

// A new copy of the selection in place of arr, its size in n and dims. False when it is refused:
// fewer than 2 rows or columns, or more than 10000 rows (toomany), the message shown, the copy freed
// and the window hidden.
bool takeembeddinginput(QWidget* window, TmyarrayP& arr, const QString& toomany, std::int32_t& n,
                        std::int32_t& dims);

// The overlay switches of the scatter plot.
struct Tembedchecks {
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *grouplabelsCheck;
};
// The five, named and off, each redrawing through redraw when toggled.
Tembedchecks newembedchecks(QWidget* window, const std::function<void()>& redraw);

// The scores table: the row names and "Coord 1", "Coord 2" over coords[r][1..2], r = 1..n.
void fillembedding(Tresultgrid* grid, const Tmyarray& arr, const TarrayDD& coords, std::int32_t n);

// The rows at (x[i], y[i]) with their labels, the overlays of the first group column that checks
// ask for and the spanning tree of dist; with drawn false only the axes' captions are set and
// nothing is rendered.
void plotembedding(Tgraphbox* box, const Tmyarray* arr, bool drawn, const TarrayD& x, const TarrayD& y,
                   std::int32_t n, const TarrayDD& dist, const Tembedchecks& checks);

// The selection, its distances and the window of an ordination: the index list, "Compute" and the
// overlays above the window's own options, the scatter plot and the scores.
class Tembeddingparts {
public:
  void copyButtonClick();

  TmyarrayP arr;
  std::int32_t n = 0, dims = 0;
  std::int32_t err = 0;
  std::int32_t N_LOW_DIMS = 2;
  TarrayDD dist;  // the distances of the last computation as the layout left them
  bool computed = false, processing = false;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  QComboBox* corrCombo;
  QPushButton* recomputeButton;
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *grouplabelsCheck;
  Tgraphbox* PaintBox1;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

protected:
  ~Tembeddingparts();

  // The content, the tab control, the index list with its caption (handed back), "Compute" and the
  // overlay switches, which redraw through redraw. The window then adds the scatter tab.
  QLabel* buildoptions(QWidget* window, const std::function<void()>& redraw);
  // After the scatter tab: "Scores", the bottom panel with the window's help page, and "Compute"
  // running recompute.
  void buildpages(QWidget* window, const QString& helppage, std::function<void()> recompute);
  // A new selection (not while a run is busy); false where there is none to compute.
  bool takeinput(QWidget* window, const QString& toomany);
  // One run as a background task that Stop ends: the distances by the chosen index (the bar's first
  // distshare), then layout on them (which may change them) on the task's thread; a refusal of the
  // layout is an exception whose text is shown. When both are complete dist is replaced and show
  // runs on the window's thread; a failed or stopped run leaves everything as it was.
  void runembedding(QWidget* window, double distshare,
                    std::function<void(TarrayDD& distances, Ttaskcontrol& control)> layout,
                    std::function<void()> show);

  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
