/*
 * Smooths the y values of a two-column selection over x by local regression and shows the curve,
 * the points and a table of fitted values and residuals, with bootstrap limits on request. execute
 * keeps the data twice: vec1org and vec2org by table row with missing values, vec1 and vec2 as the
 * nomiss complete pairs sorted by x. compute fits the sorted pairs with the factor from
 * smoothEdit, then calls columnsplot and fillgrid. fitted_ and banded_ say whether there is a
 * curve and a band to draw. optimButtonClick searches for a factor in a task and then has compute
 * run with it.
 */
#include "analyses/curvefit/loessUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/common/plotframe.h"
#include "analyses/curvefit/smootherparts.h"
#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grband.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/lowess.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString g15(double v) { return QString::fromStdString(formatg(v, 15, 2)); }

}  // namespace

TloessForm::TloessForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = maketabbedplotframe(this, QStringLiteral("loessForm"), QStringLiteral("LOESS smoothing"),
                                     600, 400, QStringLiteral("Plot"), QStringLiteral("loess.html"));
  TabControl1 = f.tabs;
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  QWidget* panel = f.optionPanel;

  f.options->addWidget(withname(new QLabel(QStringLiteral("Smoothing factor:"), panel), "Label4"));
  smoothEdit = withname(new QLineEdit(panel), "smoothEdit");
  f.options->addWidget(smoothEdit);
  computeButton = withname(new QPushButton(QStringLiteral("Compute"), panel), "computeButton");
  f.options->addWidget(computeButton);
  optimButton = withname(new QPushButton(QStringLiteral("Optimize smoothing"), panel), "optimButton");
  f.options->addWidget(optimButton);
  bootCheck = addoptioncheck(panel, f.options, "bootCheck", "Bootstrap", false);
  const Tsmootherchecks shown = addsmootherchecks(panel, f.options);
  labelsCheck = shown.labels;
  pointsCheck = shown.points;
  flipCheck = shown.flip;
  reverseCheck = shown.reverse;
  graphsetButton = f.graphsetButton;
  f.options->addWidget(graphsetButton);
  finishoptions(f);

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  TMSFMXGrid1->setsize(4, 1);
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setfixedcols(1);
  TMSFMXGrid1->setdefaultcolwidth(100);
  TabControl1->setCurrentIndex(0);
  task_ = startsmoother(this, bottomPanel, processing, PaintBox1, TMSFMXProgressBar1, [this] { redraw(); });

  connect(computeButton, &QPushButton::clicked, this, &TloessForm::compute);
  // The band has to be calculated, so this box starts a whole new fit; the four boxes below only
  // change the drawing.
  connect(bootCheck, &QCheckBox::toggled, this, &TloessForm::compute);
  connect(optimButton, &QPushButton::clicked, this, &TloessForm::optimButtonClick);
  for (QCheckBox* box : {labelsCheck, pointsCheck, flipCheck, reverseCheck})
    connect(box, &QCheckBox::toggled, this, &TloessForm::redraw);
}

TloessForm::~TloessForm() {
  PaintBox1->graph()->plotcallback = nullptr;
  // The table is given back through the main form, which may already be gone when this window is
  // destroyed.
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TloessForm::execute() {
  if (processing) return;
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP copy;
  if (!m->getarray(copy, false)) return;
  // A refused selection also drops the table shown before: with N and nomiss at 0 and both flags
  // false, compute and redraw return at once. copy is captured by reference, so refuse may only be
  // called before copy is moved into arr.
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freearray(copy);
    m->freearray(arr);
    N = nomiss = 0;
    fitted_ = banded_ = false;
    hide();
  };
  if (copy->numcolumns != 2) return refuse("Two columns must be selected");
  const std::int32_t n = copy->numrows;
  TarrayD c1(n + 1), c2(n + 1);
  std::int32_t complete = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    c1[i] = copy->arr[i][1];
    c2[i] = copy->arr[i][2];
    if (!ismissing(c1[i]) && !ismissing(c2[i])) ++complete;
  }
  if (complete < 2) return refuse("At least two value pairs must be given");

  m->freearray(arr);
  arr = std::move(copy);
  N = n;
  vec1org = std::move(c1);
  vec2org = std::move(c2);
  nomiss = complete;
  vec1 = TarrayD(nomiss + 1);
  vec2 = TarrayD(nomiss + 1);
  orgpos = TarrayD(nomiss + 1);
  for (std::int32_t i = 1, k = 0; i <= N; ++i)
    if (!ismissing(vec1org[i]) && !ismissing(vec2org[i])) {
      ++k;
      vec1[k] = vec1org[i];
      // The table row travels with x through the sort, stored as a double.
      orgpos[k] = i;
    }
  // The heap sort decides the order among tied x, and the table follows it.
  sortpair(nomiss, vec1, orgpos);
  // y is fetched by row after the sort, so each pair stays together. With x = 5, NA, 2 and y = 10,
  // 20, 30, the sort leaves vec1 = 2, 5 and orgpos = 3, 1, which makes vec2 = 30, 10.
  for (std::int32_t k = 1; k <= nomiss; ++k)
    vec2[k] = vec2org[static_cast<std::int32_t>(orgpos[k])];
  ys = TarrayD(nomiss + 1);
  res = TarrayD(nomiss + 1);
  // Cleared before compute, so that if the fit fails, redraw does not draw the freshly allocated
  // ys as a curve.
  fitted_ = banded_ = false;
  // Set in both places because compute reads the text field again and falls back on smoothfact.
  smoothfact = 0.3;
  smoothEdit->setText(QString::fromStdString(formatg(0.3)));
  compute();
  show();
  bringtofront(this);
}

void TloessForm::compute() {
  if (processing || !arr || nomiss < 2) return;
  double f;
  // Text that is not a number leaves smoothfact as it was, and the fit goes on with the last
  // usable factor.
  if (strictstrtofloat(smoothEdit->text().toStdString(), decimalseparator(), f)) smoothfact = f;
  runguarded(
      [this] {
        // The call needs rw, but nothing reads it afterwards; ys and res are the results that are
        // kept.
        TarrayD rw(nomiss + 1);
        lowess2(vec1, vec2, nomiss, smoothfact, ys, rw, res);
        fitted_ = true;
        // The old band belongs to the previous curve. Clearing the flag before the bootstrap means
        // that, should the bootstrap fail, later redraws show the new curve without a band.
        banded_ = false;
        if (bootCheck->isChecked()) {
          // The guard lives only in this block, so the busy state covers the bootstrap and has
          // ended before the plot and the table are made.
          Tbusyguard busy(this, processing, {bottomPanel->closeButton, computeButton}, TMSFMXProgressBar1);
          loessbootstrap(vec1, vec2, nomiss, smoothfact, ys, res, bootlo, boothi,
                         [&busy](int p) { busy.progress(p); });
          banded_ = true;
        }
        columnsplot();
        fillgrid();
      },
      {}, fpcheck::off);
}

void TloessForm::optimButtonClick() {
  if (processing || !arr) return;
  if (nomiss < 5) {
    platform::showerror(QStringLiteral("At least 5 value pairs are needed to optimize"));
    return;
  }
  // The search runs as a task on copies of the sorted pairs; its fold order is drawn there.
  struct Trun {
    TarrayD x, y;
    double f = 0;
  };
  auto run = std::make_shared<Trun>();
  run->x = vec1;
  run->y = vec2;
  const std::int32_t n = nomiss;
  task_->start(
      {bottomPanel->closeButton, computeButton, optimButton},
      [run, n](Ttaskcontrol& control) {
        run->f = loesscrossvalidate(run->x, run->y, n,
                                    [&](double done, double total) { control.step(done, total); });
      },
      [this, run](bool completed) {
        if (!completed) return;
        // The factor reaches compute through the text field, which is why it is written there and
        // not to smoothfact.
        smoothEdit->setText(g15(run->f));
        // compute refuses while the task's busy state lasts, so it runs once that has ended.
        QMetaObject::invokeMethod(
            this, [this] { compute(); }, Qt::QueuedConnection);
      });
}

void TloessForm::redraw() {
  if (!fitted_) return;
  runguarded([this] { columnsplot(); }, {}, fpcheck::off);
}

void TloessForm::columnsplot() {
  if (!fitted_) return;
  const bool flip = flipCheck->isChecked();
  grcontextP grc = startsmootherplot(PaintBox1, flip, reverseCheck->isChecked(), arr->colnames.value(0),
                                     arr->colnames.value(1));

  // The box alone is not enough: it can be checked while no band exists, for instance after a
  // bootstrap that failed.
  if (bootCheck->isChecked() && banded_) {
    addsmootherband(grc, vec1, bootlo, boothi, nomiss, 2, flip);
  }
  addpolyline(grc, vec1, ys, 2, red, Tstrokedash::solid, flip, -1);

  TarrayI rows(N + 1);
  for (std::int32_t i = 1; i <= N; ++i)
    rows[i] = i;
  QStringList symbols, names;
  // Rows beyond the end of rowcolors stay black. The colors count from 1 and the two lists from 0:
  // a rowcolors of length 4 covers rows 1 to 3.
  TarrayCol colors(N + 1, opaqueblack);
  for (std::int32_t i = 1; i <= N; ++i) {
    symbols << arr->rowsymbols.value(i - 1);
    names << arr->rownames.value(i - 1);
    if (i < arr->rowcolors.length()) colors[i] = arr->rowcolors[i];
  }
  // Points and labels use the unsorted columns with all N rows, because symbols, names and colors
  // are indexed by table row. The curve and band above use the sorted pairs.
  if (pointsCheck->isChecked()) addpoints(grc, vec1org, vec2org, 1, symbols, names, colors, flip);
  addlabels(grc, vec1org, vec2org, blue, names, labelsCheck->isChecked(), flip);
  autoscale(grc, flip, !flip);
  PaintBox1->replot();
}

void TloessForm::fillgrid() {
  Tresultgrid& grid = *TMSFMXGrid1;
  const bool boot = bootCheck->isChecked() && banded_;
  grid.beginupdate();
  grid.clearcells();
  // Five columns are the row name, x, y, the fit and the residual; the band adds two. There is
  // room for all N rows but only nomiss are filled, so with 10 rows and 8 complete pairs the last
  // two stay blank.
  grid.setsize(boot ? 7 : 5, N + 1);
  QStringList heads = {arr->colnames.value(0), arr->colnames.value(1), "LOESS", "Residual"};
  if (boot)
    heads << "2.5 percentile"
          << "97.5 percentile";
  for (int c = 0; c < heads.size(); ++c)
    grid.setcell(c + 1, 0, heads[c]);
  for (std::int32_t k = 1; k <= nomiss; ++k) {
    // The table follows the sorted x, so the name is looked up through orgpos; names count from 0,
    // hence the - 1.
    grid.setcell(0, k, arr->rownames.value(static_cast<int>(orgpos[k]) - 1));
    grid.setcell(1, k, g15(vec1[k]));
    grid.setcell(2, k, g15(vec2[k]));
    grid.setcell(3, k, g15(ys[k]));
    grid.setcell(4, k, g15(res[k]));
    if (boot) {
      grid.setcell(5, k, g15(bootlo[k]));
      grid.setcell(6, k, g15(boothi[k]));
    }
  }
  grid.endupdate();
}

}  // namespace lumo
