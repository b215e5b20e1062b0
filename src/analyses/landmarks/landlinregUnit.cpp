/*
 * Regresses 2-D landmark coordinates on the first selected column and draws the shape predicted at
 * a chosen value as a deformation of a reference shape. execute passes a size check and compute to
 * takeselection, which fits in the background and calls compute when the fit succeeds. compute
 * first has landregstart set the score, its range and meanshape, since the drawings and tables
 * depend on them. After that the option controls and the graph's own callback lead back to
 * columnsplot2, which reads the stored fit and needs no new regression.
 */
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

TlandlinregForm::TlandlinregForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("landlinregForm"), QStringLiteral("Landmarks linear regression"),
                     570, 445);
  // Has to come before the rows below: it creates TabControl1 as well as indvarLabel and
  // scoreSpin, which are placed beside the deformation graph.
  buildpages(this);

  splineCheck = namedcheckbox("splineCheck", "Grid (relative warp)", true);
  jacobiCheck = namedcheckbox("jacobiCheck", "Expansion factors");
  linkCheck = namedcheckbox("linkCheck", "Links", true);
  vectorCheck = namedcheckbox("vectorCheck", "Vectors", true);
  gridlinesSpin = withname(new QSpinBox, "gridlinesSpin");
  gridlinesSpin->setRange(4, 50);
  gridlinesSpin->setValue(20);
  // Without keyboard tracking a typed number is reported once editing ends, so typing 25 does not
  // first redraw the grid with an intermediate value.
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
  PaintBox2->setMinimumSize(381, 346);
  TabControl1->setCurrentIndex(0);

  buildpanel(this, QStringLiteral("landlinreg.html"), [this] {
    copyshownresult(Layout1, {PaintBox1, PaintBox2});
  });

  grc2 = PaintBox2->graph();
  grc2->axes = false;
  grc2->frame = false;
  grc2->colorscheme = 0;
  grc2->plotcallback = [this] { columnsplot2(); };

  auto redraw2 = [this] {
    // Until compute has ended, computed is false and a changed option draws nothing.
    if (computed) runguarded([this] { columnsplot2(); }, {}, fpcheck::off);
  };
  connectpages(this);
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, redraw2);
  connect(gridlinesSpin, &QSpinBox::valueChanged, this, redraw2);
  for (QCheckBox* c : {splineCheck, jacobiCheck, linkCheck, vectorCheck})
    connect(c, &QCheckBox::toggled, this, redraw2);
}

void TlandlinregForm::execute() {
  // A run under way fits its own copy; the run this one starts replaces it.
  auto check = [](int rows, int cols) -> const char* {
    // Column 1 is the independent variable and the rest are x, y pairs: 7 columns make 3
    // landmarks, while 6 would leave an x without its y.
    if (rows < 3 || cols < 3) return "At least 3 rows and 3 columns required";
    if (cols % 2 == 0) return "Odd number of columns required (1 indep. + xy pairs)";
    return nullptr;
  };
  // The result of runguarded goes back to takeselection, which hides the window if compute failed.
  takeselection(this, check, [this] { return runguarded([this] { compute(); }, {}, fpcheck::off); });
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
  // Set last, so that the option handlers stay idle while the pages are being filled.
  computed = true;
}

void TlandlinregForm::columnsplot2() {
  // meanshape holds N elements, index 0 unused, once landregstart has run for N - 1 coordinates; a
  // shorter one means there is no reference shape yet.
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
    // Coordinates are numbered without the independent variable: landmark 2 is coordinates 3 and
    // 4, which are data columns 4 and 5.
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
  // The extent goes in and is read back below, so the limits one drawing leaves are handed to the
  // next.
  double extent[4] = {xstart, xend, ystart, yend};
  drawdeformation2d(grc2, mx, my, tx, ty, L, mainForm()->landmarkpolygons, view, first && grid, extent);
  xstart = extent[0];
  xend = extent[1];
  ystart = extent[2];
  yend = extent[3];
  PaintBox2->replot();
  // From here on the score comes from the spin box: a middle of 1.23456 is used exactly once, then
  // read back as 1.235.
  first = false;
}

}  // namespace lumo
