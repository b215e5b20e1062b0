/*
 * Runs a principal component analysis of 3-D landmarks and shows the mean shape moved along one
 * component in a rotatable view. execute takes a new selection and recompute reuses the current
 * one; both go through start, which reads the bootstrap count and hands the work to startshapes.
 * When results arrive, the plots, scene and tables are filled from res. Later changes of
 * component, score or scaling go through setsticksize, which refills lambdascaled and moves the
 * existing scene instead of building it again.
 */
#include "analyses/landmarks/landpca3dUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

#include "analyses/common/cacparts.h"
#include "analyses/landmarks/landviewport.h"
#include "app/mainUnit.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/view3d.h"
#include "platform/dialogs.h"

namespace lumo {

Tlandpca3dForm::Tlandpca3dForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("landpca3dForm"), QStringLiteral("3D landmarks PCA"), 575, 460);
  bootEdit = withname(new QLineEdit(QStringLiteral("0")), "bootEdit");
  bootEdit->setAlignment(Qt::AlignRight);
  buildfronttabs(this, bootEdit);

  viewport = new Tlandviewport;
  compoCombo = withname(new QComboBox, "compoCombo");
  eigenvalCheck = namedcheckbox("eigenvalCheck", "Eigenvalue scale");
  scoreSpin = withname(new QDoubleSpinBox, "scoreSpin");
  scoreSpin->setRange(-10, 10);
  scoreSpin->setSingleStep(0.1);
  scoreSpin->setDecimals(2);
  scoreSpin->setValue(0.1);
  // With keyboard tracking on, the shape follows the score while it is being typed.
  scoreSpin->setKeyboardTracking(true);
  viewport->controls->addWidget(captionabove("Component", compoCombo));
  viewport->controls->addWidget(eigenvalCheck);
  viewport->controls->addWidget(captionabove("Score", scoreSpin));
  // The viewport asks for landmark positions through this callback, so it needs to know nothing of
  // components or scores.
  viewport->shown = [this](int k) { return shownposition(k); };
  TabControl1->addTab(viewport, QStringLiteral("Deformations"));

  buildbacktabs(this, QStringLiteral("landpca3d.html"), [this] { copyButtonClick(); });

  connect(recomputeButton, &QPushButton::clicked, this, &Tlandpca3dForm::recomputeButtonClick);
  // recompute empties and refills the lists: their handlers wait for it.
  connectplotoptions(this, &computing);
  connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (!computing) setsticksize();
  });
  connect(eigenvalCheck, &QCheckBox::toggled, this, &Tlandpca3dForm::setsticksize);
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, &Tlandpca3dForm::setsticksize);
}

void Tlandpca3dForm::execute() {
  // The current run has to end first; a second request is ignored rather than queued.
  if (computing) return;
  err = 0;
  if (!takeselection(this, 3, "At least 2 rows and 3 columns required")) return;
  // A new selection is a new first computation: a failure leaves nothing to show.
  res = Tshapepca();
  TabControl1->setCurrentIndex(0);
  show();
  // For a new selection a failure drops the selection, whereas recompute passes an empty handler
  // and so keeps the copy.
  start([this] { dropselection(this, nullptr); });
}

void Tlandpca3dForm::recompute() {
  if (!orgarr || computing) return;
  start([] {});
}

void Tlandpca3dForm::start(std::function<void()> failed) {
  int count = 0;
  // The conversion error is shown by the reader.
  if (!platform::readinteger(bootEdit->text(), count)) {
    // Text that is no integer ends the run before any computation, through the caller's failure
    // handler.
    err = 1;
    failed();
    return;
  }
  // Every replicate keeps a share per component: more than the 2-D box allows would not fit.
  if (count > maxboot) {
    count = maxboot;
    bootEdit->setText(QString::number(maxboot));
  }
  err = 0;
  // A negative count is taken as 0, that is, no bootstrap.
  bootn = std::max(count, 0);
  startshapes(
      &computing, [this] { bootEdit->setText(QStringLiteral("0")); },
      [this, failed] {
        // A run can end without results that can be shown; it is then treated like a failed one,
        // before any drawing reads res.
        if (!ready()) return failed();
        columnsplot1();
        plotpoints();
        columnsplot3();
        fillscoretable();
        filloadtable();
      },
      failed);
}

void Tlandpca3dForm::filllambdascaled() {
  const bool scaled = eigenvalCheck->isChecked();
  // As wide as V: the thin decomposition has no more components, and N x N would not fit at
  // 10,000 columns.
  const int columns = static_cast<int>(res.V.width()) - 1;
  lambdascaled = TarrayDD(N + 1, columns + 1);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= columns; ++j) {
      // With scaling, an eigenvalue of 4 gives a factor of 2, so a score of 0.5 moves the shape by
      // exactly one column of V. A zero eigenvalue gives 0 and the shape stays at the mean.
      const double e = !scaled ? 1 : res.d[j] != 0 ? std::sqrt(res.d[j]) : 0;
      lambdascaled[i][j] = res.V[i][j] * e;
    }
}

Tvec3 Tlandpca3dForm::shownposition(int k) const {
  // List item 0 is component 1. An empty list has index -1, which is also taken as component 1.
  const int c = std::max(0, compoCombo->currentIndex()) + 1;
  const double s = scoreSpin->value();
  const TarrayD& m = res.meanshape;
  // Landmark k occupies coordinates 3k - 2 to 3k: landmark 2 is read from 4, 5 and 6.
  return {m[3 * k - 2] + s * lambdascaled[3 * k - 2][c], m[3 * k - 1] + s * lambdascaled[3 * k - 1][c],
          m[3 * k] + s * lambdascaled[3 * k][c]};
}

void Tlandpca3dForm::plotpoints() {
  if (!ready()) return;
  // shownposition reads lambdascaled, so it is refilled before the viewport is given the new
  // scene.
  filllambdascaled();
  viewport->plotpoints(res.meanshape, N, mainForm()->landmarkpolygons);
  viewport->Viewport3D1->repaint3d();
}

void Tlandpca3dForm::setsticksize() {
  // While the component list is empty there is no component to move along, and the scene is left
  // as it is.
  if (!ready() || compoCombo->count() == 0) return;
  filllambdascaled();
  viewport->setsticksize();
  viewport->Viewport3D1->repaint3d();
}

void Tlandpca3dForm::copyButtonClick() {
  if (TabControl1->currentWidget() == viewport)
    viewport->Viewport3D1->copytoclipboard();
  else
    copyshownresult(Layout1, {PaintBox1, PaintBox3});
}

}  // namespace lumo
