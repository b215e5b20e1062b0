// What the windows of constrained ordination share: the question for the number of leading
// variables, the scan for mystery rows, the axis combos, and the triplot with its option column.
#pragma once

#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

// Asks for the number of variables that lead the selection. False, with nothing shown, on Cancel or
// an empty answer; false with the conversion message for an answer that is no integer.
bool askleadingcount(const QString& caption, const QString& prompt, int& count);

// Counts the rows at the bottom of the block (rows 1..rows) whose first M values are all missing.
// False when such a row stands above an ordinary one. With M above the block's width nothing is
// scanned.
bool scanmysteryrows(const TarrayDD& a, int rows, int columns, int M, int& nmyst);

// The first of columns 1..columns without a known value in rows 1..rows, 0 when every column has
// one: such a column has no mean for its empty cells to take.
int firstemptycolumn(const TarrayDD& a, int rows, int columns);

// x / total, and 0 when total is 0: a table without inertia, or responses without variance, have
// axes of no share rather than NaN cells and arrows.
inline double shareof(double x, double total) { return total == 0 ? 0 : x / total; }

// What both windows read before they compute: a new copy of the selection in place of arr, the
// number M of leading (explanatory) variables asked with caption and prompt, the mystery rows at the
// bottom (Nmyst) and the sizes N (rows less the mystery rows) and P (columns after the first M).
// False when the selection is refused, the question cancelled, a mystery row stands above an
// ordinary one (mysterymessage) or N, M or P is below 2 (sizemessage): the message shown, the copy
// freed and window hidden.
struct Tconstrainedtexts {
  QString caption, prompt, mysterymessage, sizemessage;
};
bool takeconstrainedinput(QWidget* window, TmyarrayP& arr, const Tconstrainedtexts& texts, int& M, int& N,
                          int& P, int& Nmyst);

// "Axis 1" .. "Axis " + numaxes in both combos, the first and the second (or only) item chosen.
void setaxiscombos(QComboBox* x, QComboBox* y, int numaxes);

// The option column of a triplot. colSpin and fittedCheck exist only where the window asks.
struct Ttriplotoptions {
  QCheckBox *scalingCheck = nullptr, *ellipseCheck = nullptr, *convexCheck = nullptr, *rowCheck = nullptr,
            *triplotCheck = nullptr, *rowlabelsCheck = nullptr, *dotCheck = nullptr, *labelCheck = nullptr,
            *fittedCheck = nullptr, *grouplabelsCheck = nullptr;
  QComboBox *pc1Combo = nullptr, *pc2Combo = nullptr;
  QDoubleSpinBox *triplotSpin = nullptr, *colSpin = nullptr;
  QWidget* panel = nullptr;  // all of them, in their order
};
struct Ttriplotcaptions {
  const char* triplot;  // the arrows' check box
  bool triploton;
  const char* amplifier;  // the arrows' spin box
  double amplifiermax;
  bool responses;  // "Col amp:" and "Fitted site scores"
};
Ttriplotoptions maketriplotoptions(const Ttriplotcaptions& captions);
// Every option redraws through replot; the two that change the scores table also run refill.
void connecttriplot(const Ttriplotoptions& o, QWidget* window, const std::function<void()>& replot,
                    const std::function<void()>& refill);

// The points of a triplot on the chosen axes, scaled by the window.
struct Ttriplotpoints {
  TarrayD colx, coly;      // one per response or species (column M + j of the copy)
  TarrayD rowx, rowy;      // the sites, copy row i for point i
  TarrayD arrowx, arrowy;  // one per explanatory variable (column j)
};
// Draws it into grc (axes through the origin, no frame) as the options ask: columns blue, sites
// in their rows' symbols, colours and names with their groups, arrows green with blue names.
void drawtriplot(grcontextP grc, const Ttriplotoptions& o, const Tmyarray& arr, int M,
                 const Ttriplotpoints& pts);

// What the CCA and RDA windows have alike: the selection with its sizes, the triplot, scores and
// eigenvalue tabs, the bottom panel, the run from a new selection and the triplot's points.
class Tconstrainedparts {
public:
  grcontext* grc = nullptr;
  TmyarrayP arr;
  bool processing = false, computed = false;
  std::int32_t err = 0;
  int M = 0, N = 0, Nmyst = 0, P = 0, numaxes = 0;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  Ttriplotoptions options;
  QPushButton* graphsetButton;
  Tresultgrid *TMSFMXGrid1, *TMSFMXGrid2;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

protected:
  ~Tconstrainedparts();

  // The content, the tab control, the triplot tab (its graph at least minimum), "Scores" and
  // "Eigenvalues".
  void buildpages(QWidget* window, const Ttriplotcaptions& captions, QSize minimum);
  // The bottom panel with the window's help page, its bar and copy handler, and the triplot's options,
  // which once computed redraw through replot and refill the scores through refill.
  void buildpanel(QWidget* window, const QString& helppage, std::function<void()> copy,
                  std::function<void()> replot, std::function<void()> refill);
  // A new selection read as texts ask (not while a run is busy); false where there is none to compute.
  bool takeinput(QWidget* window, const Tconstrainedtexts& texts);
  // After takeinput and numaxes: the axis lists, the window shown and compute run; a failed run (err)
  // frees the copy and hides the window.
  void showandcompute(QWidget* window, const std::function<void()>& compute);
  // The triplot on the chosen axes: columns 1..P by column (j, k), sites 1..rows by row (i, k) and
  // arrows 1..M by arrow (j, k, amplifier).
  void plottriplot(int rows, const std::function<double(int, int)>& column,
                   const std::function<double(int, int)>& row,
                   const std::function<double(int, int, double)>& arrow);
};

}  // namespace lumo
