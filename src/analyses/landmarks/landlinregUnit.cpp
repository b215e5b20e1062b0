#include "analyses/landmarks/landlinregUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "analyses/common/shapepca.h"
#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/descriptivestats.h"
#include "platform/dialogs.h"

namespace lumo {

double landregstep(double w) {
  const std::pair<double, double> ladder[] = {{10000, 500}, {5000, 100}, {1000, 50},   {500, 10},
                                              {100, 5},     {50, 1},     {10, 0.5},    {1, 0.1},
                                              {0.5, 0.05},  {0.1, 0.01}, {0.05, 0.005}};
  for (auto [above, step] : ladder)
    if (w > above) return step;
  return 0.001;
}

TlandlinregForm::TlandlinregForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("landlinregForm"), QStringLiteral("Landmarks linear regression"),
                     570, 445);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  const Tregressionpages pages = addregressionpages(
      TabControl1, this, {"slopeLabel", "intLabel", "erraLabel", "errbLabel", "rLabel", "pLabel"});
  PaintBox1 = pages.PaintBox1;
  varCombo = pages.varCombo;
  labelsCheck = pages.labelsCheck;
  graphsetButton = pages.graphsetButton;
  QLabel** values[] = {&slopeLabel, &intLabel, &erraLabel, &errbLabel, &rLabel, &pLabel};
  for (int k = 0; k < 6; ++k)
    *values[k] = pages.values[k];
  stat_HTMLText = pages.stat_HTMLText;
  gridCombo = pages.gridCombo;
  TMSFMXGrid1 = pages.TMSFMXGrid1;

  splineCheck = namedcheckbox("splineCheck", "Grid (relative warp)", true);
  jacobiCheck = namedcheckbox("jacobiCheck", "Expansion factors");
  linkCheck = namedcheckbox("linkCheck", "Links", true);
  vectorCheck = namedcheckbox("vectorCheck", "Vectors", true);
  indvarLabel = withname(new QLabel, "indvarLabel");
  scoreSpin = withname(new QDoubleSpinBox, "scoreSpin");
  scoreSpin->setDecimals(3);
  scoreSpin->setRange(-10, 10);
  scoreSpin->setSingleStep(0.1);
  scoreSpin->setValue(0.1);
  scoreSpin->setKeyboardTracking(false);
  gridlinesSpin = withname(new QSpinBox, "gridlinesSpin");
  gridlinesSpin->setRange(4, 50);
  gridlinesSpin->setValue(20);
  gridlinesSpin->setKeyboardTracking(false);
  auto* scorerow = new QWidget;
  auto* sl = new QVBoxLayout(scorerow);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->addWidget(indvarLabel);
  sl->addWidget(scoreSpin);
  auto* linesrow = new QWidget;
  auto* ll = new QVBoxLayout(linesrow);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->addWidget(new QLabel(QStringLiteral("Grid lines")));
  ll->addWidget(gridlinesSpin);
  PaintBox2 =
      addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Deformations"),
                  {splineCheck, jacobiCheck, linkCheck, vectorCheck, scorerow, linesrow}, graphsetButton2);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));
  for (Tgraphbox* box : {PaintBox1, PaintBox2})
    box->setMinimumSize(381, 346);
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("landlinreg.html"));
  busyBar = bottomPanel->progressbar(QStringLiteral("busyBar"));
  busyBar->setRange(0, 0);  // no measure of the progress: a running bar only
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1, PaintBox2}); };
  placecontent(this, Layout1, bottomPanel);

  grc2 = PaintBox2->graph();
  grc2->axes = false;
  grc2->frame = false;
  grc2->colorscheme = 0;
  grc2->plotcallback = [this] { columnsplot2(); };

  auto redraw = [this] {
    if (computed) runguarded([this] { columnsplot(); }, {}, fpcheck::off);
  };
  auto redraw2 = [this] {
    if (computed) runguarded([this] { columnsplot2(); }, {}, fpcheck::off);
  };
  connect(varCombo, &QComboBox::currentIndexChanged, this, redraw);
  connect(labelsCheck, &QCheckBox::toggled, this, redraw);
  connect(gridCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (computed) filltable();
  });
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, redraw2);
  connect(gridlinesSpin, &QSpinBox::valueChanged, this, redraw2);
  for (QCheckBox* c : {splineCheck, jacobiCheck, linkCheck, vectorCheck})
    connect(c, &QCheckBox::toggled, this, redraw2);
}

TlandlinregForm::~TlandlinregForm() {
  if (orgarr && mainForm()) mainForm()->freearray(orgarr);
}

TarrayI TlandlinregForm::allrows() const {
  TarrayI rows(M + 1);
  for (int i = 1; i <= M; ++i)
    rows[i] = i;
  return rows;
}

bool landregtake(QWidget* window, bool& processing, QWidget* closebutton, QProgressBar* bar,
                 const char* (*check)(int rows, int columns), Tlandregdata& out) {
  TmainForm* m = mainForm();
  if (!m) return false;
  TmyarrayP copy;
  if (!m->getarray(copy, false)) {
    window->hide();
    return false;
  }
  // A refused selection leaves the kept data and results as they were, the window hidden.
  auto refuse = [&](const char* message) {
    if (message) platform::showerror(QLatin1String(message));
    m->freearray(copy);
    window->hide();
    return false;
  };
  const int rows = copy->numrows, cols = copy->numcolumns;
  if (const char* message = check(rows, cols)) return refuse(message);
  TarrayDD work = copy->arr;
  meansubstitute(work);
  TarrayI all(rows + 1);
  for (int i = 1; i <= rows; ++i)
    all[i] = i;
  Tmultivarregression next;
  {
    Tbusyguard busy(window, processing, {closebutton}, bar);
    busy.progress(0);
    bool done = false;
    runguarded([&] { done = multivarregression(work, all, rows, cols - 1, next); }, {}, fpcheck::off);
    if (!done) return refuse(nullptr);
  }
  out.copy = std::move(copy);
  out.arr = std::move(work);
  out.fit = std::move(next);
  return true;
}

void landregstart(QDoubleSpinBox* spin, const TarrayDD& arr, int M, const Tmultivarregression& fit, int p,
                  double& minsco, double& maxsco, double& score, TarrayD& meanshape) {
  minsco = maxsco = arr[1][1];
  for (int i = 2; i <= M; ++i) {
    minsco = std::min(minsco, arr[i][1]);
    maxsco = std::max(maxsco, arr[i][1]);
  }
  score = (minsco + maxsco) / 2;
  {
    const QSignalBlocker quiet(spin);
    spin->setRange(score - 4 * (score - minsco), score + 4 * (score - minsco));
    spin->setSingleStep(landregstep(4 * (maxsco - minsco)));
    spin->setValue(score);
  }
  meanshape = TarrayD(p + 1);
  for (int j = 1; j <= p; ++j)
    meanshape[j] = fit.intercepts[j] + fit.slopes[j] * score;
}

void TlandlinregForm::execute() {
  // The computation lets events run: a second start would replace the data it reads.
  if (processing) return;
  Tlandregdata data;
  auto check = [](int rows, int cols) -> const char* {
    if (rows < 3 || cols < 3) return "At least 3 rows and 3 columns required";
    if (cols % 2 == 0) return "Odd number of columns required (1 indep. + xy pairs)";
    return nullptr;
  };
  if (!landregtake(this, processing, bottomPanel->closeButton, busyBar, check, data)) return;
  computed = false;
  TMSFMXGrid1->setsize(0, 0);  // its cells may be made from the data replaced here
  mainForm()->freearray(orgarr);
  orgarr = std::move(data.copy);
  arr = std::move(data.arr);
  M = orgarr->numrows;
  N = orgarr->numcolumns;
  fit = std::move(data.fit);
  fillregressionlist(varCombo, *orgarr);
  indvarLabel->setText(orgarr->colnames.value(0));
  show();
  bringtofront(this);
  runguarded([this] { compute(); }, {}, fpcheck::off);
}

void fillregressionlist(QComboBox* varCombo, const Tmyarray& copy) {
  const QSignalBlocker quiet(varCombo);
  varCombo->clear();
  for (int j = 2; j <= copy.numcolumns; ++j)
    varCombo->addItem(copy.colnames.value(j - 1));
  varCombo->setCurrentIndex(0);
}

void TlandlinregForm::compute() {
  error = 0;
  landregstart(scoreSpin, arr, M, fit, N - 1, minsco, maxsco, score, meanshape);
  first = true;
  columnsplot();
  columnsplot2();
  filltable();
  stat_HTMLText->settext(fit.report);
  TabControl1->update();
  computed = true;
}

void TlandlinregForm::filltable() {
  fillregressiontable(*TMSFMXGrid1, gridCombo->currentIndex(), arr, M, fit, orgarr->colnames,
                      [this](int r) { return orgarr && ismissing(orgarr->arr[r][1]); });
}

void TlandlinregForm::columnsplot() {
  const int j = varCombo->currentIndex() + 1;
  if (!orgarr || j < 1 || j > N - 1) return;
  if (!grc) grc = PaintBox1->renewgraph();
  showregressionlabels({slopeLabel, intLabel, erraLabel, errbLabel, rLabel, pLabel}, fit, j);
  drawregressionscatter(grc, arr, allrows(), M, j, *orgarr, fit, labelsCheck->isChecked());
  PaintBox1->replot();
}

void TlandlinregForm::columnsplot2() {
  if (!orgarr || meanshape.length() < N) return;
  // The box shows s0 rounded to its decimals: the first drawing uses s0 itself, so that the
  // prediction equals the reference exactly.
  if (!first) score = scoreSpin->value();
  const bool grid = splineCheck->isChecked();
  jacobiCheck->setEnabled(grid);
  gridlinesSpin->setEnabled(grid);
  const int L = (N - 1) / 2;
  TarrayD mx(L + 1), my(L + 1), tx(L + 1), ty(L + 1);
  for (int l = 1; l <= L; ++l) {
    mx[l] = meanshape[2 * l - 1];
    my[l] = meanshape[2 * l];
    tx[l] = fit.intercepts[2 * l - 1] + score * fit.slopes[2 * l - 1];
    ty[l] = fit.intercepts[2 * l] + score * fit.slopes[2 * l];
  }
  Tdeformview view;
  view.links = linkCheck->isChecked();
  view.grid = grid;
  view.expansion = jacobiCheck->isChecked();
  view.vectors = vectorCheck->isChecked();
  view.gridlines = gridlinesSpin->value();
  view.vectorwidth = 3;
  view.vectorcolor = 0xFF808080;
  double extent[4] = {xstart, xend, ystart, yend};
  drawdeformation2d(grc2, mx, my, tx, ty, L, mainForm()->landmarkpolygons, view, first && grid, extent);
  xstart = extent[0];
  xend = extent[1];
  ystart = extent[2];
  yend = extent[3];
  PaintBox2->replot();
  first = false;
}

}  // namespace lumo
