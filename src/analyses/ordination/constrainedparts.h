// What the windows of constrained ordination share: the question for the number of leading
// variables, the scan for mystery rows, the axis combos, and the triplot with its option column.
#pragma once

#include <QString>
#include <functional>

#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QWidget;

namespace lumo {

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

}  // namespace lumo
