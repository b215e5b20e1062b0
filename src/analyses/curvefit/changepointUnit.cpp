/*
 * Finds the positions where all selected columns shift level together and shows the result as a
 * graph and a table. execute takes a copy of the selection, fills its gaps and drops earlier
 * results; compute then runs the sampler in the background and, when that ends, moves its output
 * into res, sets computed and calls columnsplot and filltable. Both of these read arr, res and the
 * radio buttons, and do nothing while computed is false. The plot options therefore redraw from
 * kept results and never start a new sampling run.
 */
#include "analyses/curvefit/changepointUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/common/plotframe.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr Talphacolor teal = 0xFF008080;

// The range is set before the value because a new spin box stops at 99: a start value of 100000
// would be cut to that if the order were turned round.
QSpinBox* numberbox(QWidget* parent, const char* name, int min, int max, int value) {
  auto* box = withname(new QSpinBox(parent), name);
  box->setRange(min, max);
  box->setValue(value);
  return box;
}

void addcaptioned(QWidget* parent, QVBoxLayout* layout, const char* caption, QWidget* control) {
  layout->addWidget(new QLabel(QLatin1String(caption), parent));
  layout->addWidget(control);
}

}  // namespace

TchangepointForm::TchangepointForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f =
      maketabbedplotframe(this, QStringLiteral("changepointForm"), QStringLiteral("Change-point model"), 640,
                          500, QStringLiteral("Plot"), QStringLiteral("changepoint.html"));
  TabControl1 = f.tabs;
  PaintBox1 = f.PaintBox1;
  PaintBox1->setMinimumSize(440, 406);
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  QWidget* panel = f.optionPanel;

  npointsNumber = numberbox(panel, "npointsNumber", 1, 100, 10);
  nsimNumber = numberbox(panel, "nsimNumber", 50000, 1000000, 100000);
  nsimNumber->setSingleStep(10000);
  addcaptioned(panel, f.options, "Max chpoints:", npointsNumber);
  addcaptioned(panel, f.options, "Simulations:", nsimNumber);
  computeButton = withname(new QPushButton(QStringLiteral("Compute"), panel), "computeButton");
  computeButton->setAutoDefault(false);
  f.options->addWidget(computeButton);

  auto* group = withname(new QGroupBox(QStringLiteral("Plot"), panel), "GroupBox1");
  auto* gl = new QVBoxLayout(group);
  cpRadio = withname(new QRadioButton(QStringLiteral("Change points"), group), "cpRadio");
  modelRadio = withname(new QRadioButton(QStringLiteral("Av. model"), group), "modelRadio");
  historyRadio = withname(new QRadioButton(QStringLiteral("History"), group), "historyRadio");
  for (QRadioButton* b : {cpRadio, modelRadio, historyRadio})
    gl->addWidget(b);
  // Checked before the signals are connected below, so building the window draws nothing.
  cpRadio->setChecked(true);
  f.options->addWidget(group);

  varComboBox = withname(new QComboBox(panel), "varComboBox");
  addcaptioned(panel, f.options, "Model plot", varComboBox);
  flipCheck = addoptioncheck(panel, f.options, "flipCheck", "Flip axes", false);
  auto* avrow = new QHBoxLayout;
  avrow->addWidget(new QLabel(QStringLiteral("Av. # chpoints:"), panel));
  nLabel = withname(new QLabel(QStringLiteral("-"), panel), "nLabel");
  avrow->addWidget(nLabel, 1);
  f.options->addLayout(avrow);
  finishoptions(f);

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  TMSFMXGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  TMSFMXProgressBar1->setTextVisible(false);
  // Made after the progress bar, which it is given together with the processing flag that it sets.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();

  PaintBox1->graph()->plotcallback = [this] { columnsplot(); };
  connect(computeButton, &QPushButton::clicked, this, &TchangepointForm::compute);
  for (QRadioButton* b : {cpRadio, modelRadio, historyRadio})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      // A switch between two radio buttons toggles both; acting only on the one turned on gives
      // one redraw instead of two.
      if (!on) return;
      columnsplot();
      if (computed) filltable();
    });
  // The variable and the flip change the graph alone: the table lists all variables at once and
  // has no axes.
  connect(varComboBox, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
  connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
}

// The task goes first, since its end callback writes res and this window's widgets. The graph's
// callback is cleared before the block is freed, so that a late redraw can't reach a
// half-destroyed form.
TchangepointForm::~TchangepointForm() {
  task_.reset();
  PaintBox1->graph()->plotcallback = nullptr;
  if (arr && mainForm()) mainForm()->freearray(arr);
}

// Clears computed before anything can fail, so even a refused selection leaves no old curves for
// the controls to redraw. The new block replaces arr only once its gaps have been filled.
void TchangepointForm::execute() {
  computed = false;
  // A run on the old selection shows nothing once the new one is taken.
  task_->stop();
  TmainForm* m = mainForm();
  TmyarrayP copy;
  if (!m->getarray(copy, false)) return;
  // A column without any value gives nothing to fill from, so the selection is refused and the
  // earlier block is released as well.
  if (!interimpute(copy->arr, copy->numrows, copy->numcolumns)) {
    platform::showerror(QStringLiteral("Every column needs at least one value"));
    m->freearray(copy);
    m->freearray(arr);
    return;
  }
  m->freearray(arr);
  arr = std::move(copy);
  R = arr->numrows;
  C = arr->numcolumns;
  {
    // Refilling the box changes its index, which would otherwise call columnsplot halfway through
    // the change.
    const QSignalBlocker quiet(varComboBox);
    varComboBox->clear();
    varComboBox->addItems(arr->colnames.mid(0, C));
    varComboBox->setCurrentIndex(0);
  }
  show();
  bringtofront(this);
}

// Checks the simulation count, then hands the sampler its options by value, so that changes to the
// controls during a run don't reach it. The sampler writes to next, and res is replaced only when
// the run completes.
void TchangepointForm::compute() {
  if (!arr) return;
  // The box's text as typed: below the box's minimum it is refused here.
  bool ok = false;
  const double typed = nsimNumber->cleanText().trimmed().toDouble(&ok);
  // Text that is no number falls back to the box's value. 30000 is refused below, and 2000000 is
  // cut to the box's maximum of 1000000.
  const long long nsims = ok ? static_cast<long long>(std::trunc(typed)) : nsimNumber->value();
  if (nsims < 50000) {
    platform::showerror(QStringLiteral("Number of simulations must be at least 50000"));
    return;
  }
  const int iterations = static_cast<int>(std::min<long long>(nsims, nsimNumber->maximum()));
  // The sampler runs as the task on its own copy of the block, which a new selection replaces;
  // a compute meanwhile starts a run in place of the current one.
  auto next = std::make_shared<Tchangepoints>();
  task_->start(
      {},
      [next, block = arr->arr, R = R, C = C, maxchp = npointsNumber->value(),
       iterations](Ttaskcontrol& control) {
        computechangepoint(block, R, C, maxchp, iterations, *next,
                           [&control, iterations](int t) { control.step(t, iterations); });
      },
      [this, next](bool completed) {
        // A run that was stopped leaves res, computed and the label as they were.
        if (!completed) return;
        res = std::move(*next);
        computed = true;
        nLabel->setText(formatnumber(res.avchp, 3));
        columnsplot();
        filltable();
      });
}

void TchangepointForm::columnsplot() {
  if (!computed || !arr) return;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  setscale(grc);
  const bool flip = flipCheck->isChecked();
  // Variables count from 1 in arr and res, entries of the box from 0. An empty box has index -1,
  // which ends up as variable 1.
  const int v = std::max(0, varComboBox->currentIndex()) + 1;
  if (historyRadio->isChecked()) {
    grc->xlabeltext = QStringLiteral("Iteration");
    grc->ylabeltext = QStringLiteral("Log likelihood");
    const int n = res.nhistory;
    TarrayD x(n + 1), y(n + 1);
    // lo and hi become the ends of the burn-in line: a trace of -50, -20, -30 gives a line from
    // -50 to -20, while an all-positive trace gives one that starts at 0.
    double lo = 0, hi = n > 0 ? res.history[1] : 0;
    for (int k = 1; k <= n; ++k) {
      // The trace is thinned: with a thinning of 10, entries 1, 2 and 3 stand for iterations 1, 11
      // and 21.
      x[k] = static_cast<double>(k - 1) * res.thinning + 1;
      y[k] = res.history[k];
      lo = std::min(lo, y[k]);
      hi = std::max(hi, y[k]);
    }
    addpolyline(grc, x, y, 2, red, Tstrokedash::solid, false, -1);
    addline(grc, res.burnin, lo, res.burnin, hi, 1, blue, Tstrokedash::solid, -1);
    autoscale(grc, false, true);
  } else {
    const QString position = QStringLiteral("Position");
    const QString value =
        cpRadio->isChecked() ? QStringLiteral("Change points (%)") : varComboBox->currentText();
    grc->xlabeltext = flip ? value : position;
    grc->ylabeltext = flip ? position : value;
    if (cpRadio->isChecked()) {
      for (int i = 1; i <= R; ++i) {
        // A count of 2500 with nupdated at 50000 gives 5%. Each bar reaches half a position to
        // both sides, so neighbouring bars touch.
        const double p = 100.0 * res.histogram[i] / res.nupdated;
        if (flip)
          addrect(grc, 0, i - 0.5, p, i + 0.5, 1, teal, false, false);
        else
          addrect(grc, i - 0.5, 0, i + 0.5, p, 1, teal, false, false);
      }
    } else {
      TarrayD x(R + 1), y(R + 1), model(R + 1);
      for (int i = 1; i <= R; ++i) {
        x[i] = i;
        y[i] = arr->arr[i][v];
        // The averaged model is on a standardised scale and is brought back to the column's own
        // units: 0.5 with a mean of 10 and a deviation of 4 is drawn at 0.5 * 4 + 10 = 12.
        model[i] = res.meanmodel[v][i] * res.colstd[v] + res.colmeans[v];
      }
      addpoints(grc, x, y, 1, arr->rowsymbols, arr->rownames, arr->rowcolors, flip);
      addlineseries(grc, model, 1, red, Tstrokedash::solid, flip);
    }
    autoscale(grc, flip, !flip);
  }
  PaintBox1->replot();
}

// Follows the radio buttons as the graph does, with headings in row 0 and data from row 1. Cells
// takes the column first, then the row.
void TchangepointForm::filltable() {
  if (!computed || !arr) return;
  Tresultgrid* t = TMSFMXGrid1;
  t->beginupdate();
  t->clearcells();
  if (historyRadio->isChecked()) {
    t->setsize(2, res.nhistory + 1);
    t->Cells(0, 0) = QStringLiteral("Iteration");
    t->Cells(1, 0) = QStringLiteral("Log likel.");
    for (int i = 1; i <= res.nhistory; ++i) {
      t->Cells(0, i) = formatnumber(static_cast<double>(i - 1) * res.thinning + 1, 5);
      t->Cells(1, i) = formatnumber(res.history[i], 5);
    }
  } else if (cpRadio->isChecked()) {
    t->setsize(2, R + 1);
    t->Cells(0, 0) = QStringLiteral("Position");
    t->Cells(1, 0) = QStringLiteral(" % change points");
    for (int i = 1; i <= R; ++i) {
      // Positions count from 1 and the names from 0; value gives an empty text where a name is
      // lacking.
      t->Cells(0, i) = arr->rownames.value(i - 1);
      t->Cells(1, i) = formatnumber(100.0 * res.histogram[i] / res.nupdated, 4);
    }
  } else {
    t->setsize(C + 1, R + 1);
    t->Cells(0, 0) = QStringLiteral("Position");
    for (int c = 1; c <= C; ++c)
      t->Cells(c, 0) = arr->colnames.value(c - 1);
    for (int i = 1; i <= R; ++i) {
      t->Cells(0, i) = arr->rownames.value(i - 1);
      for (int c = 1; c <= C; ++c)
        t->Cells(c, i) = formatnumber(res.meanmodel[c][i] * res.colstd[c] + res.colmeans[c], 5);
    }
  }
  t->setfixedrows(1);
  t->endupdate();
}

}  // namespace lumo
