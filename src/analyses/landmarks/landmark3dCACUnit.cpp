#include "analyses/landmarks/landmark3dCACUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/common/cacparts.h"
#include "analyses/landmarks/landviewport.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/view3d.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

Tlandmark3dCACForm::Tlandmark3dCACForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("landmark3dCACForm"),
                     QStringLiteral("Landmark Common Allometric Component"), 640, 470);
  buildfronttabs(this, QStringLiteral("Scatter plot"));

  viewport = new Tlandviewport;
  compoCombo = withname(new QComboBox, "compoCombo");
  scoreSpin = withname(new QDoubleSpinBox, "scoreSpin");
  scoreSpin->setRange(-10, 10);
  scoreSpin->setSingleStep(0.1);
  scoreSpin->setDecimals(2);
  scoreSpin->setValue(0.1);
  scoreSpin->setKeyboardTracking(false);
  eigenvalCheck = namedcheckbox("eigenvalCheck", "Eigenvalue scale");
  viewport->controls->addWidget(captionabove("Component", compoCombo));
  viewport->controls->addWidget(captionabove("Score", scoreSpin));
  viewport->controls->addWidget(eigenvalCheck);
  viewport->shown = [this](int k) { return shownposition(k); };
  TabControl1->addTab(viewport, QStringLiteral("Deformations"));

  // There is no measure of the decomposition's progress: the bar stays hidden.
  TMSFMXProgressBar1 = buildbacktabs(
      this, {}, QSize(381, 346), QStringLiteral("land3dcac.html"), QStringLiteral("TMSFMXProgressBar1"),
      [this] { copyButtonClick(); }, [this] { columnsplot1(); }, [this] { columnsplot3(); });

  connect(recomputeButton, &QPushButton::clicked, this, &Tlandmark3dCACForm::recomputeButtonClick);
  // recompute empties and refills the lists: their handlers wait for it.
  connectplotoptions(
      this, &computing, [this] { columnsplot1(); }, [this] { columnsplot3(); }, [this] { fillscoretable(); });
  connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (!computing) setsticksize();
  });
  connect(eigenvalCheck, &QCheckBox::toggled, this, &Tlandmark3dCACForm::setsticksize);
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, &Tlandmark3dCACForm::setsticksize);
}

void Tlandmark3dCACForm::clearresults() {
  res = Tcommonallometry();
  lambdascaled = TarrayDD();
  for (QComboBox* c : {pc1Combo, pc2Combo, compoCombo}) {
    const QSignalBlocker quiet(c);
    c->clear();
  }
  for (Tresultgrid* g : {summaryGrid, TMSFMXGrid1, TMSFMXGrid2})
    g->setsize(0, 0);
  R2Label->setText(QStringLiteral("-"));
  // The scene's landmarks belong to the results just dropped: "Links" or "Vectors" would move them.
  viewport->Viewport3D1->scene.clear();
  viewport->n = 0;
  viewport->Viewport3D1->repaint3d();
}

void Tlandmark3dCACForm::execute() {
  // A run under way reads its own copy; the run this one starts replaces it.
  if (computing) return;
  err = 0;
  TmainForm* m = mainForm();
  // Whatever is shown belongs to the copy this run replaces.
  auto fail = [&](const char* message) {
    if (message) showerror(QLatin1String(message));
    m->freearray(orgarr);
    clearresults();
    hide();
  };
  if (!m->replacearray(orgarr, false)) return fail(nullptr);
  if (const char* fault = checkselection(3)) return fail(fault);
  // Results of an earlier selection do not fit this one: nothing is drawn from them any more, while
  // the tables keep showing them until the new run has ended (a stopped run leaves them).
  res = Tcommonallometry();
  lambdascaled = TarrayDD();
  viewport->Viewport3D1->scene.clear();
  viewport->n = 0;
  viewport->Viewport3D1->repaint3d();
  show();
  bringtofront(this);
  // A decomposition that failed leaves nothing of this selection to show.
  start([this] {
    mainForm()->freearray(orgarr);
    clearresults();
    hide();
  });
}

void Tlandmark3dCACForm::recompute() {
  if (!orgarr || computing) return;
  start([] {});
}

void Tlandmark3dCACForm::start(std::function<void()> failed) {
  err = 0;
  // Superimposition in 3-D takes five degrees of freedom beyond the component's own.
  startdecompose(
      N - 5,
      [this](Tallometrystatus status) {
        {
          computing = true;
          const auto done = qScopeGuard([this] { computing = false; });
          fillcaclists(pc1Combo, pc2Combo, compoCombo, res);
        }
        if (!showsummary(status)) return;
        columnsplot1();
        plotpoints();
        columnsplot3();
        fillscoretable();
        filloadtable();
      },
      std::move(failed));
}

void Tlandmark3dCACForm::fillscoretable() {
  if (ready()) fillcacscores(TMSFMXGrid1, res, orgarr->rownames, scaleCheck->isChecked());
}

void Tlandmark3dCACForm::filloadtable() {
  if (ready()) fillcacloadings(TMSFMXGrid2, res, orgarr->colnames.mid(1));
}

void Tlandmark3dCACForm::columnsplot1() {
  if (!ready() || pc1Combo->currentIndex() < 0) return;
  drawcacscatter(grc1, res, *orgarr, orgarr->colnames, cacscatteroptions(*this));
  PaintBox1->replot();
}

void Tlandmark3dCACForm::columnsplot3() {
  if (!ready()) return;
  drawcacscree(grc3, res, brstickCheck->isChecked());
  PaintBox3->replot();
}

void Tlandmark3dCACForm::filllambdascaled() {
  const bool scaled = eigenvalCheck->isChecked();
  // Only the residual components the list can name: N x N would not fit at 10,000 columns.
  const int columns = res.numcomp - 1;
  lambdascaled = TarrayDD(N + 1, columns + 1);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= columns; ++j) {
      const double e = !scaled ? 1 : res.d[j] != 0 ? std::sqrt(res.d[j]) : 0;
      lambdascaled[i][j] = res.v[i][j] * e;
    }
}

Tvec3 Tlandmark3dCACForm::shownposition(int k) const {
  // Item 0 is the common component, never scaled; item c the residual component c.
  const int c = std::max(0, compoCombo->currentIndex());
  const double s = scoreSpin->value();
  const TarrayD& m = res.meanshape;
  auto along = [&](int j) { return c == 0 ? res.a[j] : lambdascaled[j][c]; };
  return {m[3 * k - 2] + s * along(3 * k - 2), m[3 * k - 1] + s * along(3 * k - 1),
          m[3 * k] + s * along(3 * k)};
}

void Tlandmark3dCACForm::plotpoints() {
  if (!ready()) return;
  filllambdascaled();
  viewport->plotpoints(res.meanshape, N, mainForm()->landmarkpolygons);
  viewport->Viewport3D1->repaint3d();
}

void Tlandmark3dCACForm::setsticksize() {
  if (!ready() || compoCombo->count() == 0) return;
  filllambdascaled();
  viewport->setsticksize();
  viewport->Viewport3D1->repaint3d();
}

void Tlandmark3dCACForm::copyButtonClick() {
  if (TabControl1->currentWidget() == viewport)
    viewport->Viewport3D1->copytoclipboard();
  else
    copyshownresult(Layout1, {PaintBox1, PaintBox3});
}

}  // namespace lumo
