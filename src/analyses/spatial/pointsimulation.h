// What the point pattern windows that compute on a pool thread share: their frame (a "Plot" tab of
// the graph beside its options, a "Numbers" tab, the progress bar), and for the tests against
// complete spatial randomness the study rectangle the random patterns are drawn in, the drawing
// itself, and the envelope of the simulated values at each distance.
#pragma once

#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

struct Tpointframe {
  QWidget* Layout1 = nullptr;
  QTabWidget* TabControl1 = nullptr;
  QWidget *TabItemPlot = nullptr, *TabItemNumbers = nullptr;
  QWidget* optionPanel = nullptr;
  QVBoxLayout* options = nullptr;  // the window adds its controls here, in order, then finishpointframe
  QPushButton* graphsetButton = nullptr;
  Tgraphbox* PaintBox1 = nullptr;  // its bitmap 360 x 380 at first
  Tresultgrid* TMSFMXGrid1 = nullptr;
  QProgressBar* TMSFMXProgressBar1 = nullptr;
  Tbottompanel* bottomPanel = nullptr;
};
Tpointframe makepointframe(QWidget* window, const QString& name, const QString& caption,
                           const QString& helppage);
void finishpointframe(const Tpointframe& frame);

// Option controls added to the frame's column: a bold caption, a combo box below it, an edit box
// below its caption, a button.
void addoptioncaption(const Tpointframe& frame, const char* text);
QComboBox* addoptioncombo(const Tpointframe& frame, const char* caption, const char* name,
                          const QStringList& items, int selected);
QLineEdit* addoptionedit(const Tpointframe& frame, const char* caption, const char* name);
QPushButton* addoptionbutton(const Tpointframe& frame, const char* caption, const char* name);
// The text of edit as a number of the program's format; false when it is none.
bool readoptionnumber(const QLineEdit* edit, double& value);

// The bounding rectangle of the points, widened about its centre by 0.1 % on each axis so that no
// point lies on its edge; rangex and rangey are the unwidened width and height, A the area.
struct Tstudyrect {
  double minx = 0, maxx = 0, miny = 0, maxy = 0;
  double rangex = 0, rangey = 0, A = 0;
};
Tstudyrect studyrectangle(const TarrayD& x, const TarrayD& y, std::int32_t N);

// The selected x/y pairs of a simulation window, their count and study rectangle. False when the
// selection is refused, or when the points span no area: then "Zero area" is shown, the copy freed
// and the window hidden.
bool takestudypoints(TcolumnsP& columns, TarrayD& x, TarrayD& y, std::int32_t& n, Tstudyrect& rect,
                     QWidget* window);

// N points uniform in the rectangle into x, y[1..N]: for each point x before y, from successive
// draws of the shared generator.
void randompoints(const Tstudyrect& rect, std::int32_t N, TarrayD& x, TarrayD& y);

// The random patterns s = 1..nsim of N points in rect, drawn one after the other from the shared
// generator as a loop of randompoints would draw them, and evaluate(s, x, y) for each on all cores,
// each core drawing its next pattern while the others evaluate theirs. Before each pattern, on the
// core that takes it, and once at the end progress(done) hears how many patterns have been
// evaluated (nsim at the end); it may end the run by throwing. evaluate writes only what belongs to
// its pattern.
void simulatepatterns(std::int32_t nsim, const Tstudyrect& rect, std::int32_t N,
                      const std::function<void(std::int32_t s, const TarrayD& x, const TarrayD& y)>& evaluate,
                      const std::function<void(std::int32_t done)>& progress);

// For each column k = 1..bins of the simulations (rows 1..nsim) sorted ascending: the lo-th and hi-th
// smallest value into low[k] and high[k], and, when given, the mean into mean[k]. The rows are
// reordered.
void simulationenvelope(TarrayDD& sims, std::int32_t nsim, std::int32_t bins, std::int32_t lo,
                        std::int32_t hi, TarrayD& low, TarrayD& high, TarrayD* mean = nullptr);

// What Ripley's K and the distance pattern windows share: the frame of makepointframe, the points
// of the selection with their rectangle, and the task that simulates patterns.
class Tpointwindow {
public:
  // Runs on the pool thread before the simulations; empty in the program. Tests hold a run on it or
  // make it fail.
  std::function<void()> taskhook;

  TcolumnsP columns;
  std::int32_t N = 0, BINS = 0;
  TarrayD vec1, vec2;  // the points, in row order
  Tstudyrect rect;
  bool processing = false;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QWidget *TabItemPlot, *TabItemNumbers;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

protected:
  ~Tpointwindow();
  // The frame of window, its parts kept here, and the task on its bar.
  Tpointframe buildpointwindow(QWidget* window, const QString& name, const QString& caption,
                               const QString& helppage);
  // The points of a new selection in vec1, vec2, N and rect (not while a run is busy); false where
  // takestudypoints refuses it.
  bool takepoints(QWidget* window);

  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets; the window resets it first
};

}  // namespace lumo
