#include "analyses/landmarks/landlinreg3dUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/landmarks/landlinregUnit.h"
#include "analyses/landmarks/landviewport.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/view3d.h"

namespace lumo {

Tlandlinreg3dForm::Tlandlinreg3dForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("landlinreg3dForm"), QStringLiteral("Landmarks linear regression"),
                     570, 445);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  const Tregressionpages pages = addregressionpages(
      TabControl1, this, {"slopeLabel", "intLabel", "erraLabel", "errbLabel", "rLabel", "pLabel"});
  PaintBox1 = pages.PaintBox1;
  PaintBox1->setMinimumSize(381, 346);
  varCombo = pages.varCombo;
  labelsCheck = pages.labelsCheck;
  graphsetButton = pages.graphsetButton;
  QLabel** values[] = {&slopeLabel, &intLabel, &erraLabel, &errbLabel, &rLabel, &pLabel};
  for (int k = 0; k < 6; ++k)
    *values[k] = pages.values[k];
  stat_HTMLText = pages.stat_HTMLText;
  gridCombo = pages.gridCombo;
  TMSFMXGrid1 = pages.TMSFMXGrid1;

  viewport = new Tlandviewport;
  indvarLabel = withname(new QLabel, "indvarLabel");
  scoreSpin = withname(new QDoubleSpinBox, "scoreSpin");
  scoreSpin->setDecimals(3);
  scoreSpin->setRange(-10, 10);
  scoreSpin->setSingleStep(0.1);
  scoreSpin->setValue(0.1);
  scoreSpin->setKeyboardTracking(false);
  viewport->controls->addWidget(indvarLabel);
  viewport->controls->addWidget(scoreSpin);
  viewport->shown = [this](int k) { return shownposition(k); };
  TabControl1->addTab(viewport, QStringLiteral("Deformations"));
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("landlinreg3d.html"));
  busyBar = bottomPanel->progressbar(QStringLiteral("busyBar"));
  busyBar->setRange(0, 0);  // no measure of the progress: a running bar only
  bottomPanel->copyhandler = [this] {
    if (TabControl1->currentWidget() == viewport)
      viewport->Viewport3D1->copytoclipboard();
    else
      copyshownresult(Layout1, {PaintBox1});
  };
  placecontent(this, Layout1, bottomPanel);

  auto redraw = [this] {
    if (computed) runguarded([this] { columnsplot(); }, {}, fpcheck::off);
  };
  connect(varCombo, &QComboBox::currentIndexChanged, this, redraw);
  connect(labelsCheck, &QCheckBox::toggled, this, redraw);
  connect(gridCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (computed) filltable();
  });
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, [this] {
    score = scoreSpin->value();
    setsticksize();
  });
}

Tlandlinreg3dForm::~Tlandlinreg3dForm() {
  if (orgarr && mainForm()) mainForm()->freearray(orgarr);
}

void Tlandlinreg3dForm::execute() {
  // The computation lets events run: a second start would replace the data it reads.
  if (processing) return;
  Tlandregdata data;
  auto check = [](int rows, int cols) -> const char* {
    return rows < 3 || cols < 4 ? "At least 3 rows and 4 columns required" : nullptr;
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
  if (error) hide();
}

void Tlandlinreg3dForm::compute() {
  error = 0;
  // The first scene shows s0 itself, not its rounding in the box: every vector is of length 0.
  landregstart(scoreSpin, arr, M, fit, N - 1, minsco, maxsco, score, meanshape);
  columnsplot();
  plotpoints();
  filltable();
  stat_HTMLText->settext(fit.report);
  TabControl1->update();
  computed = true;
}

void Tlandlinreg3dForm::filltable() {
  fillregressiontable(*TMSFMXGrid1, gridCombo->currentIndex(), arr, M, fit, orgarr->colnames,
                      [this](int r) { return orgarr && ismissing(orgarr->arr[r][1]); });
}

void Tlandlinreg3dForm::columnsplot() {
  const int j = varCombo->currentIndex() + 1;
  if (!orgarr || j < 1 || j > N - 1) return;
  if (!grc) grc = PaintBox1->renewgraph();
  TarrayI rows(M + 1);
  for (int i = 1; i <= M; ++i)
    rows[i] = i;
  showregressionlabels({slopeLabel, intLabel, erraLabel, errbLabel, rLabel, pLabel}, fit, j);
  drawregressionscatter(grc, arr, rows, M, j, *orgarr, fit, labelsCheck->isChecked());
  PaintBox1->replot();
}

Tvec3 Tlandlinreg3dForm::shownposition(int k) const {
  const TarrayD &a = fit.intercepts, &b = fit.slopes;
  return {a[3 * k - 2] + score * b[3 * k - 2], a[3 * k - 1] + score * b[3 * k - 1],
          a[3 * k] + score * b[3 * k]};
}

void Tlandlinreg3dForm::plotpoints() {
  if (!orgarr || meanshape.length() < N) return;
  viewport->plotpoints(meanshape, N - 1, mainForm()->landmarkpolygons, true);
  viewport->Viewport3D1->repaint3d();
}

void Tlandlinreg3dForm::setsticksize() {
  if (!computed) return;
  viewport->setsticksize();
  viewport->Viewport3D1->repaint3d();
}

}  // namespace lumo
