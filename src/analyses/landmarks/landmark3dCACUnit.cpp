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
#include "app/busyguard.h"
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
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  addcactabs(this, TabControl1, *this, QStringLiteral("Scatter plot"));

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

  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Loadings"));
  TMSFMXGrid2->setdefaultcolwidth(80);

  brstickCheck = namedcheckbox("brstickCheck", "Broken stick");
  PaintBox3 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox3"), QStringLiteral("Scree plot"),
                          {brstickCheck}, graphsetButton3);
  graphsetButton3->setObjectName(QStringLiteral("graphsetButton3"));
  for (Tgraphbox* box : {PaintBox1, PaintBox3})
    box->setMinimumSize(381, 346);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("land3dcac.html"));
  // There is no measure of the decomposition's progress: the bar stays hidden.
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, Layout1, bottomPanel);

  grc1 = PaintBox1->graph();
  grc1->axes = true;
  grc1->centerAx = true;
  grc3 = PaintBox3->graph();
  grc3->axes = true;
  grc3->xlabeltext = QStringLiteral("Component");
  grc3->ylabeltext = QStringLiteral("Eigenvalue %");
  grc1->plotcallback = [this] { columnsplot1(); };
  grc3->plotcallback = [this] { columnsplot3(); };

  connect(recomputeButton, &QPushButton::clicked, this, &Tlandmark3dCACForm::recomputeButtonClick);
  // recompute empties and refills the lists: their handlers wait for it.
  for (QComboBox* c : {pc1Combo, pc2Combo})
    connect(c, &QComboBox::currentIndexChanged, this, [this] {
      if (!computing) columnsplot1();
    });
  for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot1(); });
  connect(scaleCheck, &QCheckBox::toggled, this, [this] {
    columnsplot1();
    fillscoretable();
  });
  connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (!computing) setsticksize();
  });
  connect(eigenvalCheck, &QCheckBox::toggled, this, &Tlandmark3dCACForm::setsticksize);
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, &Tlandmark3dCACForm::setsticksize);
  connect(brstickCheck, &QCheckBox::toggled, this, [this] { columnsplot3(); });
}

Tlandmark3dCACForm::~Tlandmark3dCACForm() {
  if (orgarr && mainForm()) mainForm()->freearray(orgarr);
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
  // The decomposition lets events run: a start from the menu then would release the copy in use.
  if (processing || computing) return;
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
  M = orgarr->numrows;
  N = orgarr->numcolumns - 1;
  N2 = N / 3;
  if (M < 2 || N < 6) return fail("At least 2 rows and 7 columns required");
  if (N % 3 != 0) return fail("Incorrect number of columns (require size plus x-y-z landmarks)");
  if (N > 10000) return fail("PCA handles maximum 10,000 columns");
  for (int i = 1; i <= M; ++i)
    if (orgarr->arr[i][1] <= 0) return fail("Size values (column 1) must be non-zero, positive");
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N + 1; ++j)
      if (ismissing(orgarr->arr[i][j])) return fail("Missing values not supported");
  clearresults();
  show();
  bringtofront(this);
  recompute();
  // A decomposition that failed leaves nothing of this selection to show.
  if (err == 2) fail(nullptr);
}

void Tlandmark3dCACForm::recompute() {
  if (!orgarr || processing || computing) return;
  err = 0;
  computing = true;
  const auto done = qScopeGuard([this] { computing = false; });
  TarrayD sizevec(M + 1);
  const bool logs = logCheck->isChecked();
  for (int i = 1; i <= M; ++i)
    sizevec[i] = logs ? std::log(orgarr->arr[i][1]) : orgarr->arr[i][1];
  Tcommonallometry next;
  Tallometrystatus status;
  {
    Tbusyguard busy(this, processing, {recomputeButton, bottomPanel->closeButton});
    // Superimposition in 3-D takes five degrees of freedom beyond the component's own.
    status = commonallometry(orgarr->arr, 2, M, N, sizevec, orgarr->group1nums, orgarr->numgroups1, N - 5,
                             true, next);
  }
  if (status == Tallometrystatus::sizeconstant) {
    showerror(QStringLiteral("Size does not vary within groups"));
    err = 1;
    return;
  }
  if (status == Tallometrystatus::failed) {
    err = 2;
    return;
  }
  res = std::move(next);
  fillcaclists(pc1Combo, pc2Combo, compoCombo, res);
  if (status == Tallometrystatus::zerovariance) {
    showerror(QStringLiteral("Total variance is zero"));
    err = 1;
    return;
  }
  fillcacsummary(summaryGrid, res);
  R2Label->setText(QString::fromStdString(formatg(res.R2, 6)));
  columnsplot1();
  plotpoints();
  columnsplot3();
  fillscoretable();
  filloadtable();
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
  return {m[3 * k - 2] + s * along(3 * k - 2), m[3 * k - 1] + s * along(3 * k - 1), m[3 * k] + s * along(3 * k)};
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
