/*
 * Holds what landmark regression windows share: their pages and panel, the background fit, and the
 * scatter plot and coefficient table. A window calls buildpages, then buildpanel, then
 * connectpages, as each uses controls made before it. takeselection copies and checks the data,
 * fits it in a pool task, and moves the outcome into the members only when the fit has succeeded;
 * the window's own fitted function then draws. The flag computed keeps option handlers from
 * drawing while those members are being replaced.
 */
#include "analyses/landmarks/landregform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/descriptivestats.h"
#include "platform/dialogs.h"

namespace lumo {

// The ladder runs downwards and the first bound below w decides: 250 gives 5. The bounds are
// exclusive, so exactly 100 falls through to the next rung and gives 1. Widths of 0.05 or less,
// zero included, give 0.001.
double landregstep(double w) {
  const std::pair<double, double> ladder[] = {{10000, 500}, {5000, 100}, {1000, 50},   {500, 10},
                                              {100, 5},     {50, 1},     {10, 0.5},    {1, 0.1},
                                              {0.5, 0.05},  {0.1, 0.01}, {0.05, 0.005}};
  for (auto [above, step] : ladder)
    if (w > above) return step;
  return 0.001;
}

// The list leaves out data column 1, the independent variable, so item 0 is column 2, the first
// dependent coordinate. Signals are blocked because clearing and filling would otherwise start
// redraws from a half-filled list.
void fillregressionlist(QComboBox* varCombo, const Tmyarray& copy) {
  const QSignalBlocker quiet(varCombo);
  varCombo->clear();
  for (int j = 2; j <= copy.numcolumns; ++j)
    varCombo->addItem(copy.colnames.value(j - 1));
  varCombo->setCurrentIndex(0);
}

// On success the copy is handed over to out, whose owner must release it. On refusal it is freed
// here, the window is hidden and out stays unchanged. The check runs before anything is derived
// from the copy.
bool landregtake(QWidget* window, const char* (*check)(int rows, int columns), Tlandregdata& out) {
  TmainForm* m = mainForm();
  if (!m) return false;
  TmyarrayP copy;
  if (!m->getarray(copy, false)) {
    window->hide();
    return false;
  }
  const int rows = copy->numrows, cols = copy->numcolumns;
  if (const char* message = check(rows, cols)) {
    platform::showerror(QLatin1String(message));
    m->freearray(copy);
    window->hide();
    return false;
  }
  out.arr = copy->arr;
  // Missing values are replaced in out.arr, the array that is fitted; filltable still looks for
  // missing values in the copy.
  meansubstitute(out.arr);
  out.copy = std::move(copy);
  return true;
}

// Needs at least one row, as the search starts from row 1. For values from 2 to 10 the score
// becomes 6, the range -10 to 22 (four times the half-width to each side) and the step 0.5, from
// landregstep(32). If all values are equal, the range shrinks to that single value.
void landregstart(QDoubleSpinBox* spin, const TarrayDD& arr, int M, const Tmultivarregression& fit, int p,
                  double& minsco, double& maxsco, double& score, TarrayD& meanshape) {
  minsco = maxsco = arr[1][1];
  for (int i = 2; i <= M; ++i) {
    minsco = std::min(minsco, arr[i][1]);
    maxsco = std::max(maxsco, arr[i][1]);
  }
  score = (minsco + maxsco) / 2;
  {
    // A change signal here could draw the new score against a meanshape that is not yet computed.
    const QSignalBlocker quiet(spin);
    spin->setRange(score - 4 * (score - minsco), score + 4 * (score - minsco));
    spin->setSingleStep(landregstep(4 * (maxsco - minsco)));
    spin->setValue(score);
  }
  // Despite its name this is no average of the shapes but the prediction at the middle of the
  // range, the reference from which deformations are drawn.
  meanshape = TarrayD(p + 1);
  for (int j = 1; j <= p; ++j)
    meanshape[j] = fit.intercepts[j] + fit.slopes[j] * score;
}

Tlandregparts::~Tlandregparts() {
  // The task goes before the copy is released, because its completion handler works on orgarr and
  // the other members.
  task.reset();
  if (orgarr && mainForm()) mainForm()->freearray(orgarr);
}

void Tlandregparts::buildpages(QWidget* window) {
  Layout1 = withname(new QWidget(window), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  const Tregressionpages pages = addregressionpages(
      TabControl1, window, {"slopeLabel", "intLabel", "erraLabel", "errbLabel", "rLabel", "pLabel"});
  PaintBox1 = pages.PaintBox1;
  PaintBox1->setMinimumSize(381, 346);
  varCombo = pages.varCombo;
  labelsCheck = pages.labelsCheck;
  graphsetButton = pages.graphsetButton;
  // The order must match the names passed to addregressionpages, since the labels are assigned by
  // position.
  QLabel** values[] = {&slopeLabel, &intLabel, &erraLabel, &errbLabel, &rLabel, &pLabel};
  for (int k = 0; k < 6; ++k)
    *values[k] = pages.values[k];
  stat_HTMLText = pages.stat_HTMLText;
  gridCombo = pages.gridCombo;
  TMSFMXGrid1 = pages.TMSFMXGrid1;

  indvarLabel = withname(new QLabel, "indvarLabel");
  scoreSpin = withname(new QDoubleSpinBox, "scoreSpin");
  scoreSpin->setDecimals(3);
  scoreSpin->setRange(-10, 10);
  scoreSpin->setSingleStep(0.1);
  scoreSpin->setValue(0.1);
  scoreSpin->setKeyboardTracking(false);
}

void Tlandregparts::buildpanel(QWidget* window, const QString& helppage, std::function<void()> copy) {
  bottomPanel = new Tbottompanel(window, Layout1, helppage);
  busyBar = bottomPanel->progressbar(QStringLiteral("busyBar"));
  busyBar->setRange(0, 0);  // no measure of the progress: a running bar only
  bottomPanel->copyhandler = std::move(copy);
  placecontent(window, Layout1, bottomPanel);
  // The task takes the busy bar, so the panel and its bar have to exist by now.
  task = std::make_unique<Tpooltask>(window, processing, busyBar);
  task->addstopbutton();
}

void Tlandregparts::connectpages(QWidget* window) {
  auto redraw = [this] {
    // A changed option draws nothing until a window has completed its first results.
    if (computed) runguarded([this] { columnsplot(); }, {}, fpcheck::off);
  };
  QObject::connect(varCombo, &QComboBox::currentIndexChanged, window, redraw);
  QObject::connect(labelsCheck, &QCheckBox::toggled, window, redraw);
  QObject::connect(gridCombo, &QComboBox::currentIndexChanged, window, [this] {
    if (computed) filltable();
  });
}

void Tlandregparts::takeselection(QWidget* window, const char* (*check)(int rows, int columns),
                                  std::function<bool()> fitted) {
  // The run under way belongs to the selection this one replaces, refused or not.
  task->stop();
  // Shared by the background job and the completion handler, so the data lives until both are done
  // with it. The members keep the earlier results meanwhile, and their options go on working.
  auto data = std::make_shared<Tlandregdata>();
  if (!landregtake(window, check, *data)) return;
  auto done = std::make_shared<bool>(false);
  const int rows = data->copy->numrows, cols = data->copy->numcolumns;
  window->show();
  bringtofront(window);
  task->start(
      {},
      [data, done, rows, cols](Ttaskcontrol& control) {
        control.step(0, 1);
        // The fit takes a list of row numbers counted from 1; here it names every row.
        TarrayI all(rows + 1);
        for (int i = 1; i <= rows; ++i)
          all[i] = i;
        control.guarded([&] {
          *done = multivarregression(data->arr, all, rows, cols - 1, data->fit,
                                     [&control](double at, double total) { control.step(at, total); });
        });
      },
      [this, window, data, done, fitted = std::move(fitted)](bool completed) {
        // A stopped run changes no member: the earlier results stay in place.
        if (!completed) return;
        // A fit that failed leaves the window hidden with the earlier results.
        if (!*done) {
          window->hide();
          return;
        }
        // From here until fitted succeeds the members are a mixture of old and new, so the option
        // handlers must not draw.
        computed = false;
        TMSFMXGrid1->setsize(0, 0);  // its cells may be made from the data replaced here
        // The old copy is released before the pointer is overwritten; afterwards this object owns
        // the new one.
        mainForm()->freearray(orgarr);
        orgarr = std::move(data->copy);
        arr = std::move(data->arr);
        M = orgarr->numrows;
        N = orgarr->numcolumns;
        fit = std::move(data->fit);
        fillregressionlist(varCombo, *orgarr);
        indvarLabel->setText(orgarr->colnames.value(0));
        // The window's own step sets computed to true when it succeeds.
        if (fitted()) return;
        // Results that failed end as a fit that failed does: the window hidden, its options idle
        // (they would redraw from the selection that failed), not open with empty pages and a
        // score box of the value that overflowed.
        computed = false;
        window->hide();
      });
}

void Tlandregparts::filltable() {
  // A row counts as missing by its independent value in the copy, because arr already holds the
  // substituted mean there.
  fillregressiontable(*TMSFMXGrid1, gridCombo->currentIndex(), arr, M, fit, orgarr->colnames,
                      [this](int r) { return orgarr && ismissing(orgarr->arr[r][1]); });
}

void Tlandregparts::columnsplot() {
  // Item 0 is dependent coordinate 1. With nothing selected the index is -1, j becomes 0 and the
  // method returns.
  const int j = varCombo->currentIndex() + 1;
  if (!orgarr || j < 1 || j > N - 1) return;
  // The graph is created at the first drawing and reused afterwards.
  if (!grc) grc = PaintBox1->renewgraph();
  TarrayI rows(M + 1);
  for (int i = 1; i <= M; ++i)
    rows[i] = i;
  showregressionlabels({slopeLabel, intLabel, erraLabel, errbLabel, rLabel, pLabel}, fit, j);
  drawregressionscatter(grc, arr, rows, M, j, *orgarr, fit, labelsCheck->isChecked());
  PaintBox1->replot();
}

}  // namespace lumo
