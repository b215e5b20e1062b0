/*
 * Searches for points whose neighbours within a radius lie along one axis, and lists and draws the
 * axes found. execute takes the points, shows them and starts a first search with a default radius
 * and alpha; the button starts later ones from the edits. compute packs the input into a
 * Tpointalignrun, pointaligncompute works on that alone in a background task, and the completion
 * handler moves the results into the window and refreshes table and plot. Entries 1 to numlines of
 * thetavec and alignindex belong together, with the R they were found with.
 */
#include "analyses/spatial/pointalignUnit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/common/plotframe.h"
#include "analyses/common/columnpairs.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "numlib/pointtree.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Small samples: from each Rbar threshold on, p is taken as 0.07, 0.03 and 0 (rows n = 2 .. 7).
constexpr double thresholds[6][3] = {{0.988, 0.997, 0.9992}, {0.885, 0.941, 0.97}, {0.768, 0.847, 0.905},
                                     {0.677, 0.754, 0.816},  {0.618, 0.69, 0.753}, {0.572, 0.642, 0.702}};

QLineEdit* edit(QWidget* parent, QVBoxLayout* layout, const char* caption, const char* name) {
  layout->addWidget(new QLabel(QLatin1String(caption), parent));
  auto* e = new QLineEdit(QStringLiteral("0"), parent);
  e->setObjectName(QLatin1String(name));
  layout->addWidget(e);
  return e;
}

bool readnumber(const QLineEdit* e, double& v) {
  return strictstrtofloat(e->text().trimmed().toStdString(), decimalseparator(), v);
}

}  // namespace

TpointalignForm::TpointalignForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f =
      maketabbedplotframe(this, QStringLiteral("pointalignForm"), QStringLiteral("Point alignments"), 540,
                          470, QStringLiteral("Plot"), QStringLiteral("pointalign.html"));
  Layout1 = findChild<QWidget*>(QStringLiteral("Layout1"));
  TabControl1 = f.tabs;
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));

  alphaEdit = edit(f.optionPanel, f.options, "Alpha:", "alphaEdit");
  radiusEdit = edit(f.optionPanel, f.options, "Radius:", "radiusEdit");
  computeButton = new QPushButton(QStringLiteral("Compute"), f.optionPanel);
  computeButton->setObjectName(QStringLiteral("computeButton"));
  f.options->addWidget(computeButton);
  // Read on "Compute" only.
  dispersionCheck = addoptioncheck(f.optionPanel, f.options, "dispersionCheck", "Dispersion filter", false);
  finishoptions(f);

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  TMSFMXGrid1->setsize(3, 1);
  TabItemPlot = TabControl1->widget(0);
  TabItemPlot->setObjectName(QStringLiteral("TabItemPlot"));
  TabItemNumbers = TabControl1->widget(1);
  TabItemNumbers->setObjectName(QStringLiteral("TabItemNumbers"));
  TabControl1->setCurrentIndex(0);

  grcontextP grc = PaintBox1->graph();
  grc->xlabeltext = QStringLiteral("Distance");
  grc->plotcallback = [this] { columnsplot(); };
  connect(computeButton, &QPushButton::clicked, this, &TpointalignForm::computeButtonClick);
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();
}

TpointalignForm::~TpointalignForm() {
  // The handlers given to the task capture this window, so the task goes first, while all the
  // members still exist.
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TpointalignForm::execute() {
  TarrayD x, y;
  if (!takepointcolumns(columns, x, y, this)) return;
  vec1 = std::move(x);
  vec2 = std::move(y);
  NP = static_cast<int>(vec1.length() - 1);
  thetavec = TarrayD(NP + 1);
  alignindex = TarrayI(NP + 1);
  // No axes yet: the plot drawn below shows the bare points until the search hands its results
  // over.
  numlines = 0;
  // A new tree, not a change to the old one, which a running search may still hold through its own
  // shared pointer.
  tree_ = std::make_shared<const Tpointtree>(vec1, vec2);
  xmin = *std::min_element(vec1.begin() + 1, vec1.end());
  xmax = *std::max_element(vec1.begin() + 1, vec1.end());
  ymin = *std::min_element(vec2.begin() + 1, vec2.end());
  ymax = *std::max_element(vec2.begin() + 1, vec2.end());
  // Points on one vertical or horizontal line leave no area to search (the radius is a tenth of the
  // x range) and no plot to draw them in.
  if (xmax == xmin || ymax == ymin) {
    platform::showerror(QStringLiteral("Zero variance in column"));
    mainForm()->freecolumns(columns);
    NP = 0;
    hide();
    return;
  }
  // Holds during this one call of compute, which then sets the radius to a tenth of the x range
  // instead of reading it: x from 0 to 50 gives 5. Later calls read the edit.
  autoradius = true;
  alpha = 0.1;
  alphaEdit->setText(QString::fromStdString(formatg(alpha)));
  compute();
  columnsplot();
  autoradius = false;
  show();
  bringtofront(this);
}

void TpointalignForm::computeButtonClick() { compute(); }

double TpointalignForm::dist(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

bool Tpointalignrun::insideboundary(int ind, double r) const {
  // Near an edge neighbours are missing on one side, which alone could look like an axis. With x
  // from 0 to 50 and r = 5, x may be 5 to 45, both ends included; if either extent is below 2r no
  // point passes.
  const double x = vec1.at(ind), y = vec2.at(ind);
  return xmin + r <= x && x <= xmax - r && ymin + r <= y && y <= ymax - r;
}

void Tpointalignrun::insidecircle(int ind, double r, double& Rbar, double& thetabar, double& p,
                                  double& mean) const {
  mean = 0;
  double C = 0, S = 0;
  std::vector<std::int32_t> near;
  tree->within(ind, r, near);
  const double x = vec1.at(ind), y = vec2.at(ind);
  for (const std::int32_t j : near) {
    mean += TpointalignForm::dist(x, y, vec1[j], vec2[j]);
    double a = std::atan2(vec2[j] - y, vec1[j] - x);
    if (a < 0) a += twopi;
    // Axes: the doubled angle, once round the circle at most.
    a *= 2;
    // Opposite neighbours mark the same axis: 30 and 210 degrees double to 60 and 420, and both
    // end as 60.
    if (a >= twopi) a -= twopi;
    C += std::cos(a);
    S += std::sin(a);
  }
  const int n = static_cast<int>(near.size());
  // A single direction would give Rbar = 1 by itself, and thresholds has no row for it. With p = 1
  // such a point fails for every alpha up to 1.
  if (n < 2) {
    Rbar = 0;
    p = 1;
    return;
  }
  // Neighbours spread evenly over the circle average about two thirds of r.
  mean /= n * r;
  Rbar = std::sqrt(C * C + S * S) / n;
  thetabar = std::atan2(S, C) / 2;
  const double Sstar = (2.0 * n - 1) * Rbar * Rbar + n * std::pow(Rbar, 4) / 2;
  // For n = 10 and Rbar = 0.6 Sstar is 7.488 and p about 0.024.
  p = GAMMQ(1, Sstar / 2);
  if (n <= 7) {
    // Only a threshold that is reached replaces p. With n = 5 the row is 0.677, 0.754, 0.816: Rbar
    // = 0.78 gives 0.03, while 0.6 keeps the p computed above.
    const double* t = thresholds[n - 2];
    if (Rbar >= t[2])
      p = 0;
    else if (Rbar >= t[1])
      p = 0.03;
    else if (Rbar >= t[0])
      p = 0.07;
  }
}

void TpointalignForm::compute() {
  if (!columns || NP < 2) return;
  // The radius and alpha become the window's at the hand-over: until then it draws what it showed.
  double r;
  if (autoradius) {
    r = (xmax - xmin) / 10;
    radiusEdit->setText(QString::fromStdString(formatg(r)));
  } else if (!readnumber(radiusEdit, r)) {
    platform::showerror(QStringLiteral("Invalid value for radius"));
    return;
  }
  double a;
  // Both edits are read before a task starts, so wrong input leaves the present results and any
  // running search alone.
  if (!readnumber(alphaEdit, a)) {
    platform::showerror(QStringLiteral("Invalid value for alpha"));
    return;
  }
  // The task works on its own copy of the points, so that a new selection taken meanwhile frees
  // nothing it reads.
  auto run = std::make_shared<Tpointalignrun>();
  run->vec1 = vec1;
  run->vec2 = vec2;
  run->tree = tree_;
  run->xmin = xmin;
  run->xmax = xmax;
  run->ymin = ymin;
  run->ymax = ymax;
  run->R = r;
  run->alpha = a;
  // Read here because widgets belong to the window's thread and the task runs outside it.
  run->filter = dispersionCheck->isChecked();
  // Compute stays on: pressed again it replaces the search that runs.
  task_->start(
      {},
      [run](Ttaskcontrol& control) {
        pointaligncompute(*run, [&](double done, double total) { control.step(done, total); });
      },
      [this, run](bool completed) {
        if (!completed) return;
        runguarded(
            [&] {
              // Taken over together and before the two calls below, which draw segments of length
              // 2R: the radius searched with, not what the edit may say by now.
              numlines = run->numlines;
              thetavec = std::move(run->thetavec);
              alignindex = std::move(run->alignindex);
              R = run->R;
              alpha = run->alpha;
              filltable();
              columnsplot();
            },
            {}, fpcheck::off);
      });
}

void pointaligncompute(Tpointalignrun& run, const std::function<void(double done, double total)>& progress) {
  const int NP = static_cast<int>(run.vec1.length() - 1);
  run.numlines = 0;
  run.thetavec = TarrayD(NP + 1);
  run.alignindex = TarrayI(NP + 1);
  double Rbar = 0, thetabar = 0, p = 1, mean = 0;
  for (int ind = 1; ind <= NP; ++ind) {
    progress(ind - 1, NP);
    if (!run.insideboundary(ind, run.R)) continue;
    run.insidecircle(ind, run.R, Rbar, thetabar, p, mean);
    // Without the filter any spread of the neighbours along the radius passes.
    if (!run.filter) mean = 0.666;
    // Both tests are strict: p equal to alpha fails. With the filter on, neighbours crowded near
    // the centre (mean 0.5) or the rim (0.8) are refused; the 0.666 set without it lies inside the
    // limits.
    if (p < run.alpha && 0.6 < mean && mean < 0.74) {
      ++run.numlines;
      run.thetavec.at(run.numlines) = thetabar;
      run.alignindex.at(run.numlines) = ind;
    }
  }
}

void TpointalignForm::filltable() {
  Tresultupdate update(*TMSFMXGrid1);
  TMSFMXGrid1->setsize(3, numlines + 1);
  TMSFMXGrid1->setcell(0, 0, QStringLiteral("x"));
  TMSFMXGrid1->setcell(1, 0, QStringLiteral("y"));
  TMSFMXGrid1->setcell(2, 0, QStringLiteral("Angle"));
  for (int k = 1; k <= numlines; ++k) {
    const int i = alignindex.at(k);
    double angle = thetavec.at(k) * 180 / pi;
    // Halved angles lie between -90 and 90 degrees. An axis points both ways, so -30 is listed as
    // 150.
    if (angle < 0) angle += 180;
    TMSFMXGrid1->setcell(0, k, formatnumber(vec1.at(i), 5));
    TMSFMXGrid1->setcell(1, k, formatnumber(vec2.at(i), 5));
    TMSFMXGrid1->setcell(2, k, formatnumber(angle, 5));
  }
}

void TpointalignForm::columnsplot() {
  if (!columns || NP < 2) return;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  setscale(grc);
  for (int k = 1; k <= numlines; ++k) {
    const int i = alignindex.at(k);
    const double x = vec1.at(i), y = vec2.at(i), theta = thetavec.at(k);
    // The segment is a diameter of the searched circle: for a point at (10, 10), R = 5 and theta =
    // 0 it runs from (5, 10) to (15, 10).
    addline(grc, x - R * std::cos(theta), y - R * std::sin(theta), x + R * std::cos(theta),
            y + R * std::sin(theta), 0, 0xFF0000FF, Tstrokedash::solid, -1);
  }
  adddots(grc, vec1, vec2, 0xFF000000, false);
  autoscale(grc, false, false);
  PaintBox1->replot();
}

}  // namespace lumo
