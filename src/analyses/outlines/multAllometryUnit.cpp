/*
 * Computes how each measurement scales with overall size from the logged selection, and shows the
 * coefficients with their bootstrap intervals. execute checks and logs a copy of the selection,
 * compute passes it to coefficientsandlimits on a pool thread, and the hand-over stores the
 * results before it draws the plot and fills the table. Both views read the stored results and
 * column names rather than the selection, so they stay consistent with each other while a new run
 * is under way.
 */
#include "analyses/outlines/multAllometryUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/allometry.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString g4(double x) { return QString::fromStdString(formatg(x, 4)); }

}  // namespace

TmultAllometryForm::TmultAllometryForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("multAllometryForm"), QStringLiteral("Multivariate allometry"), 540,
                     420);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  auto* varrow = new QWidget;
  auto* vl = new QHBoxLayout(varrow);
  vl->setContentsMargins(0, 0, 0, 0);
  vl->addWidget(withname(new QLabel(QStringLiteral("Var. % on PC1:")), "Label4"));
  varLabel = withname(new QLabel, "varLabel");
  vl->addWidget(varLabel, 1);
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"), {varrow},
                          graphsetButton);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));
  PaintBox1->setMinimumSize(381, 345);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  TMSFMXGrid1->setdefaultcolwidth(100);
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("multAllometry.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  TMSFMXProgressBar1->hide();
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  // The graph is taken once and kept; columnsplot empties and refills it, and the callback lets
  // the graph ask for that again.
  grc = PaintBox1->graph();
  grc->axes = true;
  grc->plotcallback = [this] { columnsplot(); };

  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
}

// The task ends before the members its hand-over writes to are destroyed.
TmultAllometryForm::~TmultAllometryForm() {
  task_.reset();
  if (arr && mainForm()) mainForm()->freearray(arr);
}

// The copy is replaced in place, unlike the results, which stay until the new run hands over its
// own. A selection that fails a check clears them and hides the window.
void TmultAllometryForm::execute() {
  TmainForm* m = mainForm();
  // A new selection ends the run on the last one.
  task_->stop();
  if (!m->replacearray(arr, false)) {
    hide();
    return;
  }
  M = arr->numrows;
  N = arr->numcolumns;
  // Dropping the logged values makes compute return at once, and empty coefficients do the same
  // for the plot and the table, so a late redraw finds nothing to read.
  auto fail = [&](const char* message) {
    if (message) platform::showerror(QLatin1String(message));
    m->freearray(arr);
    logged.reset();
    coeffs = perc5 = perc95 = TarrayD();
    hide();
  };
  // A single row has no variance to decompose, and a single column has nothing to be compared
  // with.
  if (M < 2 || N < 2) return fail("At least two rows and columns must be selected");
  auto values = std::make_shared<TarrayDD>(M + 1, N + 1);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      // Checked before the logarithm is taken, which is undefined for negative values and minus
      // infinity at 0. A value of 1 is fine and gives 0.
      const double v = arr->arr[i][j];
      // The missing-value code is positive: logged it would pass for a huge measurement.
      if (ismissing(v)) return fail("Missing values not supported");
      if (v <= 0) return fail("Zero or negative values not allowed");
      (*values)[i][j] = std::log(v);
    }
  // From here the values are constant and shared. A run still holding the previous block keeps it
  // alive and reads it unchanged.
  logged = std::move(values);
  show();
  bringtofront(this);
  compute();
}

// Works in two stages, the coefficients with the variance share first and the bootstrap limits
// second, and stops at the first failure. It touches no window member and returns its message as
// text, since Qt dialogs must be opened on the main thread.
bool TmultAllometryForm::coefficientsandlimits(const TarrayDD& logged, int M, int N, Tresult& result,
                                               QString& message, const Tstepfunction& step) {
  // The decomposition of the whole block takes seconds at 10^5 rows: Stop is looked for within it.
  const auto checkpoint = [&step] {
    // Reports 0 of the replicates each time, so the progress stays at the start while step still
    // gets its chance to end the run.
    if (step) step(0, replicates);
  };
  // Each coefficient is a loading divided by the mean loading, so they average 1: loadings 0.6 and
  // 0.8 have mean 0.7 and give 0.857 and 1.143. Loadings of 0.7 and -0.7 have mean 0 and no
  // coefficients, which is the zeromean case.
  switch (allometrycoefficients(logged, M, N, result.coeffs, result.percent, true, checkpoint)) {
  case Tcoefficientstatus::failed:
    message = QStringLiteral("SVD did not converge");
    return false;
  case Tcoefficientstatus::zeromean:
    message = QStringLiteral("Mean loading on PC1 is zero");
    return false;
  case Tcoefficientstatus::ok:
    break;
  }
  if (!allometrybootstrap(logged, M, N, replicates, result.perc5, result.perc95, true, step)) {
    message = QStringLiteral("SVD did not converge");
    return false;
  }
  return true;
}

void TmultAllometryForm::compute() {
  if (!logged) return;
  struct Trun {
    Tresult result;
    QString message;
    bool ok = false;
  };
  // Shared by the worker, which fills it, and the hand-over, which empties it. The worker gets its
  // own copies of the pointer, the sizes and the hook, and the column names are taken now, because
  // the selection may be replaced before the run ends.
  auto run = std::make_shared<Trun>();
  task_->start(
      {},
      [run, data = logged, M = M, N = N, hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        control.step(0, replicates);
        run->ok = coefficientsandlimits(*data, M, N, run->result, run->message,
                                        [&control](double done, double total) { control.step(done, total); });
      },
      [this, run, names = arr->colnames.mid(0, N)](bool completed) {
        if (!completed) return;
        if (!run->ok) {
          platform::showerror(run->message);
          // A first run that fails leaves nothing to show.
          if (coeffs.length() == 0) hide();
          return;
        }
        // Results and names are replaced together, as the plot and the table pair them by
        // position.
        coeffs = std::move(run->result.coeffs);
        perc5 = std::move(run->result.perc5);
        perc95 = std::move(run->result.perc95);
        shownnames = names;
        varLabel->setText(g4(run->result.percent));
        columnsplot();
        filltable();
      });
}

void TmultAllometryForm::columnsplot() {
  const int N = static_cast<int>(shownnames.size());
  // The coefficients are counted from 1, so N names need a length of at least N + 1. Before the
  // first result the length is 0 and nothing is drawn.
  if (coeffs.length() <= N || N < 1) return;
  cleargraph(grc);
  grc->xlabels = true;
  grc->M = N;
  if (!grc->xlabelstringlist) grc->xlabelstringlist = std::make_unique<QStringList>();
  *grc->xlabelstringlist = shownnames;
  grc->ylabeltext = QStringLiteral("Allometric coefficient");
  setscale(grc);
  for (int j = 1; j <= N; ++j) {
    // The basic interval: the percentiles reflected about the estimate.
    const double lo = 2 * coeffs[j] - perc95[j], hi = 2 * coeffs[j] - perc5[j];
    // The percentiles cross over: with a coefficient of 1.10 and percentiles 0.95 and 1.20, lo is
    // 2.20 - 1.20 = 1.00 and hi is 2.20 - 0.95 = 1.25. The bar joins them at x = j, with caps 0.2
    // wide.
    addline(grc, j, lo, j, hi, 1, blue, Tstrokedash::solid, -1);
    addline(grc, j - 0.1, lo, j + 0.1, lo, 1, blue, Tstrokedash::solid, -1);
    addline(grc, j - 0.1, hi, j + 0.1, hi, 1, blue, Tstrokedash::solid, -1);
    adddot(grc, j, coeffs[j], 1, blue);
  }
  autoscale(grc, true, true);
  // Set after autoscale, which would otherwise fit x to the bars. The margin of one unit on each
  // side keeps the first and last bars off the frame: three columns give an axis from 0 to 4.
  // setscale then applies the limits.
  grc->xscalestart = 0;
  grc->xscaleend = N + 1;
  setscale(grc);
  PaintBox1->replot();
}

void TmultAllometryForm::filltable() {
  const int N = static_cast<int>(shownnames.size());
  if (coeffs.length() <= N) return;
  Tresultgrid& g = *TMSFMXGrid1;
  Tresultupdate bracket(g);
  g.clearcells();
  g.setsize(4, N + 1);
  g.setfixedrows(1);
  g.setfixedcols(1);
  g.Cells(1, 0) = QStringLiteral("Coeff.");
  g.Cells(2, 0) = QStringLiteral("Lo");
  g.Cells(3, 0) = QStringLiteral("Hi");
  for (int i = 1; i <= N; ++i) {
    g.Cells(0, i) = shownnames.value(i - 1);
    g.Cells(1, i) = g4(coeffs[i]);
    // The same reflection as in columnsplot, computed again here. A change to one must be made in
    // the other, or the table and the bars disagree.
    g.Cells(2, i) = g4(2 * coeffs[i] - perc95[i]);
    g.Cells(3, i) = g4(2 * coeffs[i] - perc5[i]);
  }
}

}  // namespace lumo
