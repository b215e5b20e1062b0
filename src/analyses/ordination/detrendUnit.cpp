/*
 * Takes the selected table through detrended correspondence analysis, or plain reciprocal
 * averaging, in a background run and shows the outcome as eigenvalue labels, two score grids and a
 * scatter plot. execute checks and turns the selection, compute hands that table to a pool task,
 * and the task's hand-over passes through showrun to fillgrid and then columnsplot. Detrending and
 * the segment count alter the analysis, so they start a new run; the other options only redraw
 * scores already held. The flag computed guards the drawing: it is cleared when a new selection is
 * accepted and set again once a run has delivered scores.
 */
#include "analyses/ordination/detrendUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/bottompanel.h"
#include "app/pooltask.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/groverlays.h"
#include "graph/grscale.h"
#include "numlib/dca.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {


}  // namespace

// Signals are connected last, so giving the controls their starting values fires none of the
// slots. Controls made earlier must exist by then, as the slots read them all.
TdetrendForm::TdetrendForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("detrendForm"), QStringLiteral("Detrended correspondence analysis"),
                     620, 480);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  ellipseCheck = namedcheckbox("ellipseCheck", "95% ellipses (rows)");
  convexCheck = namedcheckbox("convexCheck", "Convex hulls (rows)");
  labelsCheck = namedcheckbox("labelsCheck", "Labels", true);
  rowsCheck = namedcheckbox("rowsCheck", "Plot rows", true);
  columnsCheck = namedcheckbox("columnsCheck", "Plot columns", true);
  detrendCheck = namedcheckbox("detrendCheck", "Detrending", true);
  auto* segments = new QWidget;
  auto* sl = new QHBoxLayout(segments);
  sl->setContentsMargins(0, 0, 0, 0);
  MKSpin = withname(new QSpinBox(segments), "MKSpin");
  MKSpin->setRange(2, 99);
  MKSpin->setValue(26);
  Label1 = withname(new QLabel(QStringLiteral("Segments"), segments), "Label1");
  sl->addWidget(MKSpin);
  sl->addWidget(Label1);
  axisCheck = namedcheckbox("axisCheck", "Axes 2+3");
  auto* eigentable = new QWidget;
  auto* el = new QGridLayout(eigentable);
  el->setContentsMargins(0, 0, 0, 0);
  el->addWidget(new QLabel(QStringLiteral("Axis"), eigentable), 0, 0);
  el->addWidget(new QLabel(QStringLiteral("Eigenvalue"), eigentable), 0, 1);
  // Pointers to the members let one loop create the labels and store each in its own field: k = 0
  // fills e1Label and puts it in grid row 1, below the headings.
  QLabel** labels[] = {&e1Label, &e2Label, &e3Label, &e4Label};
  for (int k = 0; k < 4; ++k) {
    el->addWidget(new QLabel(QString::number(k + 1), eigentable), k + 1, 0);
    *labels[k] = new QLabel(eigentable);
    (*labels[k])->setObjectName(QStringLiteral("e%1Label").arg(k + 1));
    el->addWidget(*labels[k], k + 1, 1);
  }
  grouplabelsCheck = namedcheckbox("grouplabelsCheck", "Group labels");
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Scatter plot"),
                          {ellipseCheck, convexCheck, labelsCheck, rowsCheck, columnsCheck, detrendCheck,
                           segments, axisCheck, eigentable, grouplabelsCheck},
                          graphsetButton);

  auto* rowtab = new QWidget;
  ScrollBox1 = withname(new QScrollArea(rowtab), "ScrollBox1");
  ScrollBox1->setWidgetResizable(true);
  TMSFMXGrid1 = withname(new Tresultgrid, "TMSFMXGrid1");
  TMSFMXGrid1->setSelectionMode(QAbstractItemView::NoSelection);
  ScrollBox1->setWidget(TMSFMXGrid1);
  (new QVBoxLayout(rowtab))->addWidget(ScrollBox1);
  TabControl1->addTab(rowtab, QStringLiteral("Row scores"));
  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Column scores"));

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("dca.html"));
  AniIndicator1 = bottomPanel->progressbar(QStringLiteral("AniIndicator1"));
  // In Qt a range of 0 to 0 turns the bar into a busy indicator without a percentage.
  AniIndicator1->setRange(0, 0);
  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  task_->addstopbutton();
  placecontent(this, Layout1, bottomPanel);
  bottomPanel->copyhandler = [this] { copyButtonClick(); };

  grc = PaintBox1->graph();
  grc->axes = true;

  // These two change the numbers themselves and need a new run. The boxes below choose only what
  // is drawn, so they go straight to columnsplot.
  connect(detrendCheck, &QCheckBox::toggled, this, &TdetrendForm::optionChange);
  connect(MKSpin, &QSpinBox::valueChanged, this, &TdetrendForm::optionChange);
  for (QCheckBox* c :
       {ellipseCheck, convexCheck, labelsCheck, rowsCheck, columnsCheck, axisCheck, grouplabelsCheck})
    connect(c, &QCheckBox::toggled, this, [this] {
      if (computed) columnsplot();
    });
}

TdetrendForm::~TdetrendForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TdetrendForm::execute() {
  if (!mainForm()->replacearray(arr, false)) return;
  // The tables are rebuilt from here on with events running; nothing may redraw from them meanwhile.
  computed = false;
  // This must precede the copy made below, because the run reads that copy and not arr.
  meansubstitute(arr->arr);
  const int rows = arr->numrows, cols = arr->numcolumns;
  if (!(rows > 3 && cols > 1)) {
    platform::showerror(QStringLiteral("At least 4 rows and 2 coumns required"));
    mainForm()->freearray(arr);
    hide();
    return;
  }
  show();
  // Both indexes count from 1, hence the extra element each way: 5 rows of 3 columns give a 4 by 6
  // array in which [3][5] is column 3 of row 5.
  auto table = std::make_shared<TarrayDD>(cols + 1, rows + 1);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j)
      (*table)[j][i] = arr->arr.at(i, j);
  dcarr = std::move(table);
  // dcaM and dcaN describe dcarr and have to change together with it, since compute reads the
  // three as one set.
  dcaM = cols;
  dcaN = rows;
  err = 0;
  compute();
}

namespace {

// One run: the table it reads, kept alive for it, and the analysis with its results.
struct Tdcarun {
  // Declared before dca, so it is destroyed after the analysis that was built on it.
  std::shared_ptr<const TarrayDD> table;
  std::unique_ptr<Tdetrendcomputation> dca;
  // Stays false when the run is stopped before the analysis returns, as well as when the analysis
  // itself reports failure.
  bool ran = false;
};

}  // namespace

// Reads the options from the controls each time, so a caller only has to make sure that dcarr,
// dcaM and dcaN are set.
void TdetrendForm::compute() {
  if (!arr || !dcarr) return;
  const bool detrend = detrendCheck->isChecked();
  ira = detrend ? 0 : 1;
  Label1->setEnabled(detrend);
  mk = MKSpin->value();

  auto run = std::make_shared<Tdcarun>();
  run->table = dcarr;
  // The segment count passed on is the spin box value plus 4, held within 14 to 50. The default 26
  // becomes 30; every setting from 2 to 10 gives 14 and every setting from 46 up gives 50, so
  // changes within those two stretches repeat the same analysis.
  run->dca = std::make_unique<Tdetrendcomputation>(*run->table, dcaM, dcaN, ira, std::clamp(mk + 4, 14, 50));
  // The run's table and size are its own: a new selection while it runs replaces it with a run of its own.
  const std::int32_t rows = dcaN, cols = dcaM;
  // The work function holds the run and not the window, so it touches no widget or member that may
  // change meanwhile. Widgets and scores are written only in the second function, the hand-over.
  task_->start(
      {detrendCheck, MKSpin},
      [run](Ttaskcontrol& control) {
        run->dca->step = [&control](double done, double total) { control.step(done, total); };
        run->ran = run->dca->run();
      },
      [this, run, rows, cols](bool completed) {
        if (!completed || !run->ran) {
          // A table that could not be condensed has no scores: nothing of it, or of an earlier table,
          // is read.
          err = 1;
          axes = 0;
          for (int k = 1; k <= 3; ++k)
            rowscores[k] = colscores[k] = TarrayD();
          // After a new selection computed is still false, so a failure closes the window. After a
          // mere change of option it is true from the earlier run, and the graph is redrawn
          // without scores.
          if (!computed) {
            hide();
            return;
          }
          columnsplot();
          return;
        }
        err = 0;
        showrun(*run->dca, rows, cols);
        // Has to be set before columnsplot, which returns at once without it.
        computed = true;
        columnsplot();
      });
}

// Copies out of the analysis what the window needs, so that nothing shown depends on the run
// staying alive. The sizes come from the run and not from the members, which they overwrite.
void TdetrendForm::showrun(const Tdetrendcomputation& dca, std::int32_t rows, std::int32_t cols) {
  dcaN = rows;
  dcaM = cols;
  axes = dca.axes;
  QLabel* labels[] = {e1Label, e2Label, e3Label, e4Label};
  for (int k = 1; k <= 4; ++k)
    labels[k - 1]->setText(k <= axes ? QString::fromStdString(formatg(dca.eig[k], 4)) : QString());
  for (int k = 1; k <= 3; ++k) {
    // Each array starts out full of the missing value and only the kept rows and columns are
    // written over it. The analysis numbers those compactly: if samplerow[2] is 3, its second
    // sample lands in table row 3, and a row that no sample points to stays missing.
    rowscores[k] = TarrayD(dcaN + 1, missingvalue);
    colscores[k] = TarrayD(dcaM + 1, missingvalue);
    if (k > axes) continue;
    for (int s = 1; s <= dca.MI; ++s)
      rowscores[k].at(dca.samplerow[s]) = dca.sampscores[k][s];
    for (int s = 1; s <= dca.keptspecies; ++s)
      colscores[k].at(dca.speciescol[s]) = dca.specscores[k][s];
  }
  fillgrid();
}

void TdetrendForm::fillgrid() {
  // A cell's text is made when it is shown or copied, so that 10^5 rows cost no texts up front. The
  // grid holds its own copy of the names and scores: a later run that fails leaves it as it was.
  auto fill = [](Tresultgrid* g, int n, const QStringList& names, const std::array<TarrayD, 4>& scores) {
    g->beginupdate();
    g->clearcells();
    g->setsize(4, n + 1);
    g->setfixedrows(1);
    g->setfixedcols(1);
    g->setcellsource(4, n + 1, [names, scores](int c, int r) -> QString {
      if (r == 0) return c == 0 ? QString() : QStringLiteral("Axis ") + QString::number(c);
      // Grid row 0 is the header and the name list counts from 0, so grid row 1 takes name 0. A
      // name beyond the list comes out empty, as QStringList::value gives a default there.
      if (c == 0) return names.value(r - 1);
      const double v = scores[c].at(r);
      return v == missingvalue ? QString() : QString::fromStdString(formatg(v, 5));
    });
    g->endupdate();
  };
  fill(TMSFMXGrid1, dcaN, arr->rownames, rowscores);
  fill(TMSFMXGrid2, dcaM, arr->colnames, colscores);
}

void TdetrendForm::columnsplot() {
  if (!computed) return;
  cleargraph(grc);
  setscale(grc);
  const bool later = axisCheck->isChecked();
  // The pairs are 1 with 2, or 2 with 3, so the index never passes the three axes for which scores
  // are kept.
  const int a = later ? 2 : 1, b = later ? 3 : 2;
  grc->xlabeltext = QStringLiteral("Axis ") + QString::number(a);
  grc->ylabeltext = QStringLiteral("Axis ") + QString::number(b);
  // Rows and columns without a score hold the missing value, which the builders pass over.
  if (columnsCheck->isChecked()) {
    adddots(grc, colscores[a], colscores[b], blue, false);
    addlabelsoffset(grc, colscores[a], colscores[b], blue, arr->colnames, 0, labelsCheck->isChecked(), false);
  }
  if (rowsCheck->isChecked()) {
    const TarrayD &x = rowscores[a], &y = rowscores[b];
    addpoints(grc, x, y, 1, arr->rowsymbols, arr->rownames, arr->rowcolors, false);
    addgroupkey(grc, arr->group1nums, arr->group1names, arr->rowsymbols, arr->rowcolors);
    addlabels(grc, x, y, black, arr->rownames, labelsCheck->isChecked(), false);
    if (ellipseCheck->isChecked()) addgroupellipses(grc, x, y, arr->group1nums, arr->rowcolors, false);
    if (convexCheck->isChecked())
      addgrouphulls(grc, x, y, arr->group1nums, arr->numgroups1, arr->rowcolors, false);
    if (grouplabelsCheck->isChecked()) addgrouplabels(grc, x, y, arr->group1nums, arr->group1names, false);
  }
  // Comes after everything has been added, so that the axes are fitted to the whole content of the
  // graph.
  autoscale(grc, true, true);
  PaintBox1->replot();
}

// Also reached when the controls are touched without a table, in which case there is nothing to
// analyse.
void TdetrendForm::optionChange() {
  if (!arr) return;
  compute();
}

void TdetrendForm::copyButtonClick() { copyshownresult(Layout1, {PaintBox1}); }

}  // namespace lumo
