/*
 * Takes a constrained ordination from a sheet selection to a drawn triplot, leaving the
 * decomposition itself to the window that derives from it. The window builds its pages, then the
 * bottom panel, which needs the layout and paint box made by the first step. Each run then goes
 * through takeinput, which fills arr, M, N, P and Nmyst, and, once numaxes is set, through
 * showandcompute. The flag computed links the two halves: option signals are ignored while it is
 * false. Drawing turns score callbacks into arrays of points, which drawtriplot adds to the graph.
 * Arrays and sheet blocks count from 1, name lists and combo items from 0.
 */
#include "analyses/ordination/constrainedparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The value is set here, before connecttriplot attaches anything to the spin box, so making it
// triggers no redraw.
QDoubleSpinBox* amplifierspin(const char* name, double max) {
  auto* spin = withname(new QDoubleSpinBox, name);
  spin->setRange(0.5, max);
  spin->setSingleStep(0.5);
  spin->setDecimals(1);
  spin->setValue(1.0);
  return spin;
}

}  // namespace

bool askleadingcount(const QString& caption, const QString& prompt, int& count) {
  QString answer;
  if (!platform::inputquery(caption, prompt, answer) || answer.isEmpty()) return false;
  return platform::readinteger(answer, count);
}

// Worked example: 12 rows by 10 columns with the answer 3 give M = 3 and P = 7; if the last two
// rows are mystery rows, Nmyst = 2 and N = 10. When replacearray itself fails, the function
// returns before refuse is defined, so it neither hides the window nor frees anything.
bool takeconstrainedinput(QWidget* window, TmyarrayP& arr, const Tconstrainedtexts& texts, int& M, int& N,
                          int& P, int& Nmyst) {
  TmainForm* m = mainForm();
  if (!m->replacearray(arr, false)) return false;
  auto refuse = [&](const QString& message) {
    if (!message.isEmpty()) platform::showerror(message);
    m->freearray(arr);
    window->hide();
    return false;
  };
  int count = 0;
  // The empty message keeps refuse silent: askleadingcount has already dealt with whatever the
  // user should see.
  if (!askleadingcount(texts.caption, texts.prompt, count)) return refuse({});
  M = count;
  N = arr->numrows;
  P = arr->numcolumns - M;
  // M is still unchecked here, which the scan tolerates. An answer of 12 for 10 columns passes it
  // with Nmyst = 0 and is refused below, because P is then -2.
  if (!scanmysteryrows(arr->arr, N, arr->numcolumns, M, Nmyst)) return refuse(texts.mysterymessage);
  // The mystery rows stay in the copy as rows N + 1 to N + Nmyst; only the count of ordinary rows
  // shrinks.
  N -= Nmyst;
  if (N < 2 || M < 2 || P < 2) return refuse(texts.sizemessage);
  return true;
}

// One pass from the top: once a mystery row has been counted, the next ordinary row ends the scan
// with false. With M = 2, a row with one known value among its first two cells is ordinary,
// whatever its other cells hold.
bool scanmysteryrows(const TarrayDD& a, int rows, int columns, int M, int& nmyst) {
  nmyst = 0;
  // With M = 0 the inner loop would test nothing and every row would count as a mystery row; with
  // M above columns it would read past the block.
  if (M < 1 || M > columns) return true;
  for (int i = 1; i <= rows; ++i) {
    bool mystery = true;
    for (int j = 1; j <= M && mystery; ++j)
      mystery = a.at(i, j) == missingvalue;
    if (mystery)
      ++nmyst;
    else if (nmyst > 0)
      return false;
  }
  return true;
}

// Each column is read only down to its first known value. With rows = 0 no column has one, so
// column 1 is returned if there is any.
int firstemptycolumn(const TarrayDD& a, int rows, int columns) {
  for (int j = 1; j <= columns; ++j) {
    bool known = false;
    for (int i = 1; i <= rows && !known; ++i)
      known = a.at(i, j) != missingvalue;
    if (!known) return j;
  }
  return 0;
}

void setaxiscombos(QComboBox* x, QComboBox* y, int numaxes) {
  // Clearing and refilling a combo changes its current index; unblocked, each change would reach
  // the replot handler with the lists half built.
  const QSignalBlocker bx(x), by(y);
  x->clear();
  y->clear();
  for (int k = 1; k <= numaxes; ++k) {
    x->addItem(QStringLiteral("Axis ") + QString::number(k));
    y->addItem(QStringLiteral("Axis ") + QString::number(k));
  }
  x->setCurrentIndex(0);
  // With a single axis both combos show Axis 1.
  y->setCurrentIndex(numaxes > 1 ? 1 : 0);
}

// The panel is created without a parent, so the caller must place it in a window; its layout then
// owns the controls. Without captions.responses, colSpin and fittedCheck stay null and users of
// the options must test for that.
Ttriplotoptions maketriplotoptions(const Ttriplotcaptions& captions) {
  Ttriplotoptions o;
  o.panel = new QWidget;
  auto* layout = new QVBoxLayout(o.panel);
  layout->setContentsMargins(0, 0, 0, 0);
  o.scalingCheck = namedcheckbox("scalingCheck", "Scaling Type 2");
  o.pc1Combo = withname(new QComboBox, "pc1Combo");
  o.pc2Combo = withname(new QComboBox, "pc2Combo");
  o.ellipseCheck = namedcheckbox("ellipseCheck", "95% ellipses");
  o.convexCheck = namedcheckbox("convexCheck", "Convex hulls");
  o.rowCheck = namedcheckbox("rowCheck", "Row (site) dots", true);
  o.triplotCheck = namedcheckbox("triplotCheck", captions.triplot, captions.triploton);
  o.rowlabelsCheck = namedcheckbox("rowlabelsCheck", "Row labels", true);
  o.dotCheck = namedcheckbox("dotCheck", "Column (sp.) dots", true);
  o.labelCheck = namedcheckbox("labelCheck", "Column labels", true);
  o.triplotSpin = amplifierspin("triplotSpin", captions.amplifiermax);
  o.grouplabelsCheck = namedcheckbox("grouplabelsCheck", "Group labels");
  layout->addWidget(o.scalingCheck);
  layout->addWidget(new QLabel(QStringLiteral("X axis:")));
  layout->addWidget(o.pc1Combo);
  layout->addWidget(new QLabel(QStringLiteral("Y axis:")));
  layout->addWidget(o.pc2Combo);
  for (QWidget* w : {o.ellipseCheck, o.convexCheck, o.rowCheck, o.triplotCheck, o.rowlabelsCheck, o.dotCheck,
                     o.labelCheck})
    layout->addWidget(w);
  layout->addWidget(new QLabel(QLatin1String(captions.amplifier)));
  layout->addWidget(o.triplotSpin);
  if (captions.responses) {
    o.colSpin = amplifierspin("colSpin", 10);
    o.fittedCheck = namedcheckbox("fittedCheck", "Fitted site scores");
    layout->addWidget(new QLabel(QStringLiteral("Col amp:")));
    layout->addWidget(o.colSpin);
    layout->addWidget(o.fittedCheck);
  }
  layout->addWidget(o.grouplabelsCheck);
  return o;
}

// The window is the context of every connection, so the handlers are dropped when it is destroyed.
void connecttriplot(const Ttriplotoptions& o, QWidget* window, const std::function<void()>& replot,
                    const std::function<void()>& refill) {
  for (QComboBox* c : {o.pc1Combo, o.pc2Combo})
    QObject::connect(c, &QComboBox::currentIndexChanged, window, replot);
  for (QCheckBox* c : {o.ellipseCheck, o.convexCheck, o.rowCheck, o.triplotCheck, o.rowlabelsCheck,
                       o.dotCheck, o.labelCheck, o.grouplabelsCheck})
    QObject::connect(c, &QCheckBox::toggled, window, replot);
  for (QDoubleSpinBox* s : {o.triplotSpin, o.colSpin})
    if (s) QObject::connect(s, &QDoubleSpinBox::valueChanged, window, replot);
  // These two change the scores as well as the picture, hence the refill after the replot.
  for (QCheckBox* c : {o.scalingCheck, o.fittedCheck})
    if (c)
      QObject::connect(c, &QCheckBox::toggled, window, [replot, refill] {
        replot();
        refill();
      });
}

void drawtriplot(grcontextP grc, const Ttriplotoptions& o, const Tmyarray& arr, int M,
                 const Ttriplotpoints& pts) {
  grc->axes = true;
  grc->centerAx = true;
  grc->frame = false;
  cleargraph(grc);
  setscale(grc);
  // An empty combo reports index -1, which the clamp turns into Axis 1; plottriplot picks its axes
  // in the same way, so captions and points agree.
  grc->xlabeltext = QStringLiteral("Axis ") + QString::number(std::max(0, o.pc1Combo->currentIndex()) + 1);
  grc->ylabeltext = QStringLiteral("Axis ") + QString::number(std::max(0, o.pc2Combo->currentIndex()) + 1);
  if (o.dotCheck->isChecked() || o.labelCheck->isChecked()) {
    if (o.dotCheck->isChecked()) adddots(grc, pts.colx, pts.coly, blue, false);
    // The offset M skips the explanatory variables, whose names lead colnames: with M = 3, point 1
    // takes the fourth name.
    addlabelsoffset(grc, pts.colx, pts.coly, blue, arr.colnames, M, o.labelCheck->isChecked(), false);
  }
  // Ellipses, hulls and group labels belong to the sites, so they appear only while site dots or
  // row labels are on.
  if (o.rowCheck->isChecked() || o.rowlabelsCheck->isChecked()) {
    if (o.rowCheck->isChecked()) {
      addpoints(grc, pts.rowx, pts.rowy, 1, arr.rowsymbols, arr.rownames, arr.rowcolors, false);
      addgroupkey(grc, arr.group1nums, arr.group1names, arr.rowsymbols, arr.rowcolors);
    }
    addlabels(grc, pts.rowx, pts.rowy, black, arr.rownames, o.rowlabelsCheck->isChecked(), false);
    if (o.ellipseCheck->isChecked())
      addgroupellipses(grc, pts.rowx, pts.rowy, arr.group1nums, arr.rowcolors, false);
    if (o.convexCheck->isChecked())
      addgrouphulls(grc, pts.rowx, pts.rowy, arr.group1nums, arr.numgroups1, arr.rowcolors, false);
    if (o.grouplabelsCheck->isChecked())
      addgrouplabels(grc, pts.rowx, pts.rowy, arr.group1nums, arr.group1names, false);
  }
  // Slot 0 of the arrow arrays is unused, while names count from 0, hence j - 1 for arrow j.
  if (o.triplotCheck->isChecked())
    for (int j = 1; j < pts.arrowx.length(); ++j) {
      addline(grc, 0, 0, pts.arrowx[j], pts.arrowy[j], 1, green, Tstrokedash::solid, -1);
      addtext(grc, pts.arrowx[j], pts.arrowy[j], 1, blue, arr.colnames.value(j - 1), true);
    }
  // Scaling comes last, after all points, labels and arrows have been added.
  autoscale(grc, true, true);
}

// The main form can already be gone when the window is destroyed, so it is tested before the copy
// is handed back.
Tconstrainedparts::~Tconstrainedparts() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void Tconstrainedparts::buildpages(QWidget* window, const Ttriplotcaptions& captions, QSize minimum) {
  Layout1 = withname(new QWidget(window), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  // The options must exist before the graph tab, which takes their panel.
  options = maketriplotoptions(captions);
  PaintBox1 = addgraphtab(TabControl1, window, QStringLiteral("PaintBox1"), QStringLiteral("Scatter plot"),
                          {options.panel}, graphsetButton);
  PaintBox1->setMinimumSize(minimum);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Scores"));
  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Eigenvalues"));
}

void Tconstrainedparts::buildpanel(QWidget* window, const QString& helppage, std::function<void()> copy,
                                   std::function<void()> replot, std::function<void()> refill) {
  bottomPanel = new Tbottompanel(window, Layout1, helppage);
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(window, Layout1, bottomPanel);
  bottomPanel->copyhandler = std::move(copy);
  // The graph is obtained from PaintBox1, so buildpages has to run first.
  grc = PaintBox1->graph();

  // Both wrappers read computed when the signal arrives, not when connected, so changes made
  // before a run has finished draw nothing.
  connecttriplot(
      options, window,
      [this, replot] {
        if (computed) replot();
      },
      [this, refill] {
        if (computed) refill();
      });
}

bool Tconstrainedparts::takeinput(QWidget* window, const Tconstrainedtexts& texts) {
  // Leaving before any state is touched keeps the busy run's copy, sizes and flags intact.
  if (processing) return false;
  err = 0;
  // Cleared before the copy is replaced, so an option changed while the question is open cannot
  // draw from the new copy with old scores.
  computed = false;
  return takeconstrainedinput(window, arr, texts, M, N, P, Nmyst);
}

void Tconstrainedparts::showandcompute(QWidget* window, const std::function<void()>& compute) {
  setaxiscombos(options.pc1Combo, options.pc2Combo, numaxes);
  window->show();
  compute();
  // takeinput reset err to 0, so a nonzero value here comes from this run.
  if (err) {
    mainForm()->freearray(arr);
    window->hide();
  }
}

// The callbacks return finished coordinates for a 1-based item and axis; choosing Axis 3 (index 2)
// calls them with k = 3. arr must still hold the copy, since names, symbols and groups are read
// from it.
void Tconstrainedparts::plottriplot(int rows, const std::function<double(int, int)>& column,
                                    const std::function<double(int, int)>& row,
                                    const std::function<double(int, int, double)>& arrow) {
  const int kx = std::max(0, options.pc1Combo->currentIndex()) + 1;
  const int ky = std::max(0, options.pc2Combo->currentIndex()) + 1;
  Ttriplotpoints pts;
  pts.colx = TarrayD(P + 1);
  pts.coly = TarrayD(P + 1);
  for (int j = 1; j <= P; ++j) {
    pts.colx[j] = column(j, kx);
    pts.coly[j] = column(j, ky);
  }
  pts.rowx = TarrayD(rows + 1);
  pts.rowy = TarrayD(rows + 1);
  for (int i = 1; i <= rows; ++i) {
    pts.rowx[i] = row(i, kx);
    pts.rowy[i] = row(i, ky);
  }
  // The amplifier is passed to the arrow callback rather than multiplied in here, so the window
  // decides how it enters the arrow's length.
  const double a = options.triplotSpin->value();
  pts.arrowx = TarrayD(M + 1);
  pts.arrowy = TarrayD(M + 1);
  for (int j = 1; j <= M; ++j) {
    pts.arrowx[j] = arrow(j, kx, a);
    pts.arrowy[j] = arrow(j, ky, a);
  }
  drawtriplot(grc, options, *arr, M, pts);
  PaintBox1->replot();
}

}  // namespace lumo
