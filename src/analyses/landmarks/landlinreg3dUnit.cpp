/*
 * Fits landmark coordinates by linear regression and shows in 3D the shape predicted at a chosen
 * score. An accepted selection leads to compute, which fills fit, score and meanshape first, since
 * the plots, table and report all draw on them. Later changes of the spin box only store the new
 * score and redraw the deformation from the same fit.
 */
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
  buildpages(this);

  viewport = new Tlandviewport;
  viewport->controls->addWidget(indvarLabel);
  viewport->controls->addWidget(scoreSpin);
  // The viewport asks back for positions through this function, so it gets them at the score
  // current at the time of the call.
  viewport->shown = [this](int k) { return shownposition(k); };
  TabControl1->addTab(viewport, QStringLiteral("Deformations"));
  TabControl1->setCurrentIndex(0);

  buildpanel(this, QStringLiteral("landlinreg3d.html"), [this] {
    if (TabControl1->currentWidget() == viewport)
      viewport->Viewport3D1->copytoclipboard();
    else
      copyshownresult(Layout1, {PaintBox1});
  });

  connectpages(this);
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, [this] {
    score = scoreSpin->value();
    setsticksize();
  });
}

void Tlandlinreg3dForm::execute() {
  // A run under way fits its own copy; the run this one starts replaces it.
  auto check = [](int rows, int cols) -> const char* {
    return rows < 3 || cols < 4 ? "At least 3 rows and 4 columns required" : nullptr;
  };
  takeselection(this, check, [this] {
    const bool ran = runguarded([this] { compute(); }, {}, fpcheck::off);
    if (error) hide();
    return ran;
  });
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
  // Set last, because setsticksize ignores score changes while it is false.
  computed = true;
}

Tvec3 Tlandlinreg3dForm::shownposition(int k) const {
  const TarrayD &a = fit.intercepts, &b = fit.slopes;
  // Coordinates are stored from index 1 as x, y, z triples, so landmark 2 uses elements 4, 5 and
  // 6. An intercept of 1.5 with slope 0.2 at score 10 gives 3.5.
  return {a[3 * k - 2] + score * b[3 * k - 2], a[3 * k - 1] + score * b[3 * k - 1],
          a[3 * k] + score * b[3 * k]};
}

void Tlandlinreg3dForm::plotpoints() {
  // The N - 1 coordinates start at index 1, so the array needs N elements.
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
