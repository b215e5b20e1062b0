// What the calibration windows share: the check of the modern and downcore samples of a selection
// (environmental variable in the first column, one taxon per further column, modern rows first),
// the observed-against-estimated plot, the Reconstructions and Cross validation tables, the
// leave-one-out driver of the weighted-averaging windows and Copy by tab.
#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <variant>

#include "app/pooltask.h"
#include "numlib/arrays.h"
#include "platform/dialogs.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

// The analogue window works on proportions and needs downcore samples and at least two modern
// samples; the weighted-averaging windows keep the values as they are and can do without downcore
// samples.
enum class calibvariant { analogue, weighted };

struct Tcalibsizes {
  int ntax = 0, nmod = 0, npal = 0;
};

// Counts the modern and downcore rows of arr and checks them, showing the message of the first
// failed check; false when the window is to close. The analogue variant turns every row into
// proportions of its present taxa in arr, a missing value left as it is; the weighted variant takes
// a selection of modern samples only without a word (its window warns of it, Tcalibcopy).
bool checkcalibinput(Tmyarray& arr, calibvariant variant, Tcalibsizes& sizes);

// Takes a new copy of the selection into arr and checks it. A failed copy returns false with the
// window left as it was; a failed check closes the window, which destroys it with its copy.
bool takecalibinput(QWidget* window, TmyarrayP& arr, calibvariant variant, Tcalibsizes& sizes);

// A copy of the selection that a calibration window and its runs read, never change, and its
// counts.
struct Tcalibcopy {
  std::shared_ptr<const Tmyarray> arr;
  Tcalibsizes sizes;
  // A weighted window's selection of modern samples only, not yet warned of: the warning follows
  // the first fits shown, so that a fit that fails says only what failed.
  bool nodowncore = false;
};
// takecalibinput into such a copy; a failed copy leaves copy as it was.
bool takecalibcopy(QWidget* window, Tcalibcopy& copy, calibvariant variant);
// takecalibinput of the weighted variant into such a copy; a failed copy leaves copy as it was.
bool takeweightedinput(QWidget* window, Tcalibcopy& copy);

// The training samples of one fit: the modern rows 1..nmod of a in order but row crossval (none
// when 0), which is set aside as the test sample. Column 1 of a is the environmental value, columns
// 2..ntax + 1 the taxa.
struct Tcalibtraining {
  int n = 0;
  TarrayDD Y;  // [1..n][1..ntax] abundances
  TarrayD e;   // [1..n] environmental values
  TarrayD R;   // [1..n] row totals
  TarrayD C;   // [1..ntax] column totals over the training samples
  TarrayD y0;  // [1..ntax] the test sample's abundances
};
void calibtraining(const TarrayDD& a, int nmod, int ntax, int crossval, Tcalibtraining& t);

// Root mean square of x[i] - y[i] over i = 1..n, leaving out the pairs with a missing value; 0 when
// no pair is left.
double rms(const TarrayD& x, const TarrayD& y, int n);

// The graph of observed against estimated values and the controls it reads.
struct Tcalibplot {
  Tgraphbox* box = nullptr;
  QCheckBox *labelsCheck = nullptr, *ellipseCheck = nullptr, *convexCheck = nullptr;
  QLabel* r2Label = nullptr;
  bool started = false;  // the axis titles are set once, so that the graph's settings keep later edits
};
// The Plot page: the graph beside "Row labels", "95% ellipses", "Convex hulls", then the window's
// own options and "Graph settings" (handed back in settings). The check boxes redraw through replot.
Tcalibplot addcalibplottab(QTabWidget* tabs, QWidget* owner, QWidget* options, QPushButton*& settings,
                           const std::function<void()>& replot);
// The window's own options of the Plot page, one below the other.
QWidget* optioncolumn(std::initializer_list<QWidget*> controls);
// A caption and the label that shows a result after it, as one row.
QWidget* resultrow(const QString& caption, const QString& name, QLabel*& label);

// The window of a weighted-averaging method: tabs "Plot" (with option, the method's own control,
// and the RMSE, RMSEP and R2 labels), "Optima", "Reconstructions" and "Cross validation", above the
// bottom panel with the manual page helppage and the bar of the run.
struct Tweightedwindow {
  QWidget* Layout1 = nullptr;
  QTabWidget* TabControl1 = nullptr;
  Tcalibplot plot;
  QLabel *rmseLabel = nullptr, *rmsepLabel = nullptr, *r2Label = nullptr;
  QPushButton* graphsetButton1 = nullptr;
  Tresultgrid *TMSFMXGridOptima = nullptr, *TMSFMXGrid1 = nullptr, *TMSFMXGrid2 = nullptr;
  Tbottompanel* bottomPanel = nullptr;
  QProgressBar* ProgressBar1 = nullptr;  // of the run, in the bottom panel
};
Tweightedwindow buildweightedwindow(QWidget* window, const QString& name, const QString& title,
                                    const QString& helppage, QWidget* option,
                                    const std::function<void()>& replot);

// observed[1..n] against estimated[1..n] with the rows' symbols, names and colours and the line of
// equality; the square of their correlation to the R2 label. Observed or estimated values without
// spread show "Zero variance on X" or "on Y" and leave the previous picture in the box.
void plotobservedestimated(Tcalibplot& plot, const Tmyarray& arr, const TarrayD& observed,
                           const TarrayD& estimated, int n);

// The estimates of the downcore samples (rows nmod + 1.. of arr); a missing estimate reads "?".
void fillrecon(Tresultgrid& grid, const Tmyarray& arr, int nmod, int npal, const TarrayD& estimates);
// Observed value, leave-one-out estimate and residual of every modern sample.
void fillcrossval(Tresultgrid& grid, const Tmyarray& arr, int nmod, const TarrayD& observed,
                  const TarrayD& crossval);

// One run of a weighted-averaging window, on its own thread: the copy it fits, the leave-one-out
// estimates [1..nmod] and the errors it makes.
struct Tweightedrun {
  Tcalibcopy data;
  TarrayD crossval;
  double rmse = 0, rmsep = 0;
};

// Told before each part (component) of a fit how many of its parts are done.
using Tfitparts = std::function<void(int done)>;
// fit(0, parts) fits on all modern samples, filling the method's results, among them x and xhat;
// fit(i, parts) returns the estimate of modern sample i by the model fitted without it (missing when
// that cannot be fitted).
using Tweightedfit = std::function<double(int crossval, const Tfitparts& parts)>;

// The leave-one-out driver: the fit on all modern samples, RMSE, then one fit without each modern
// sample, on all cores (fit(i) for i > 0 may run on several threads at once, each writing only what
// belongs to it), RMSEP. control is stepped over the partsperfit parts of each of the nmod + 1 fits,
// so that Stop ends the run within one part.
void leaveoneout(Tweightedrun& run, const TarrayD& x, const TarrayD& xhat, int partsperfit,
                 const Tweightedfit& fit, Ttaskcontrol& control);

// The hand-over of a finished run to its window, under the command guard: the Reconstructions table
// from xpal, the Optima table (filloptima), RMSE, RMSEP and the Cross validation table. False when
// the guard ended it.
bool showweighted(const Tweightedwindow& view, const Tweightedrun& run, const TarrayD& x, const TarrayD& xpal,
                  const std::function<void()>& filloptima);
// The plot of such a window, under the command guard, once there is a fit to show; shown is the
// copy the fit was made from.
void plotweighted(Tweightedwindow& view, const Tcalibcopy& shown, const TarrayD& x, const TarrayD& xhat);

// Starts the run of weighted-averaging window w on its own copy of w->input, replacing a run that
// goes. fitone(data, crossval, parts, fit) is one fit of the method, with the window's options of the
// moment, into fit. At the hand-over of a finished run its results become the window's (shown, fit,
// crossval), which fill the tables and labels and redraw the plot.
template <class Form, class Fit, class Fitone>
void startweighted(Form* w, int partsperfit, Fitone fitone) {
  struct Trun : Tweightedrun {
    Fit fit;
  };
  auto run = std::make_shared<Trun>();
  run->data = w->input;
  w->task_->start(
      {},
      [run, partsperfit, fitone](Ttaskcontrol& control) {
        leaveoneout(
            *run, run->fit.x, run->fit.xhat, partsperfit,
            [&](int i, const Tfitparts& parts) { return fitone(run->data, i, parts, run->fit); }, control);
      },
      [w, run](bool completed) {
        if (!completed) return;
        w->shown = run->data;
        w->fit = std::move(run->fit);
        w->crossval = run->crossval;
        const bool shown = showweighted(w->view, *run, w->fit.x, w->fit.xpal, [w] { w->filloptima(); });
        if (shown && w->input.nodowncore && w->input.arr == run->data.arr) {
          w->input.nodowncore = false;
          platform::showwarning(QStringLiteral("No downcore samples specified"));
        }
        w->plot_x_vs_xhat();
      });
}

// The rest of a weighted-averaging window's set-up: the copy handler, and the pool task that runs
// its fits on view's bar, with a Stop button.
std::unique_ptr<Tpooltask> startweightedtask(QWidget* window, Tweightedwindow& view, bool& processing,
                                             std::function<void()> copy);
// A new selection for window w: its fits started and the window shown.
template <class Form>
void executeweighted(Form* w) {
  if (!takeweightedinput(w, w->input)) return;
  w->compute();
  w->show();
}
// The Optima table: "Species" and one column a heading with its values by taxon; a column that
// holds a value for some taxa only leaves the 0s of the others empty.
struct Toptimacolumn {
  const char* heading;
  const TarrayD* values;
  bool blankzeros = false;
};
void filloptimatable(Tresultgrid& g, const Tcalibcopy& shown, std::initializer_list<Toptimacolumn> columns);

// Copy of the tab in view: a graph's bitmap, or a table's text, by the tab's index.
using Tcopysource = std::variant<Tgraphbox*, Tresultgrid*>;
void copybytab(const QTabWidget* tabs, std::initializer_list<Tcopysource> pages);
// The same for the four tabs of a weighted-averaging window.
void copyweighted(const Tweightedwindow& view);

}  // namespace lumo
