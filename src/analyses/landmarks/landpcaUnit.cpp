/*
 * Runs a principal component analysis of 2-D landmarks and draws the mean shape deformed along one
 * component. execute replaces the selection and recompute keeps it; both go through start, where
 * startshapes does the work and its completion handler fills the graphs and tables. columnsplot2
 * derives the deformed shape from res and the controls each time it is called, so a change of
 * option needs no new analysis. The flag first marks the first deformation drawn after a run,
 * which starts from the undeformed mean.
 */
#include "analyses/landmarks/landpcaUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cmath>

#include "analyses/common/cacparts.h"
#include "app/mainUnit.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grscale.h"

namespace lumo {

TlandpcaForm::TlandpcaForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("landpcaForm"), QStringLiteral("Landmarks PCA"), 640, 470);
  bootNumber = withname(new QSpinBox, "bootNumber");
  bootNumber->setRange(0, 100000);
  buildfronttabs(this, bootNumber);

  compoCombo = withname(new QComboBox, "compoCombo");
  scoreSpin = withname(new QDoubleSpinBox, "scoreSpin");
  scoreSpin->setRange(-10, 10);
  scoreSpin->setSingleStep(0.1);
  scoreSpin->setDecimals(2);
  // Each keystroke that gives a valid score redraws the deformation at once.
  scoreSpin->setKeyboardTracking(true);
  splineCheck = namedcheckbox("splineCheck", "Grid (relative warp)", true);
  eigenvalCheck = namedcheckbox("eigenvalCheck", "Eigenvalue scale");
  jacobiCheck = namedcheckbox("jacobiCheck", "Expansion factors");
  linkCheck = namedcheckbox("linkCheck", "Links", true);
  vectorCheck = namedcheckbox("vectorCheck", "Vectors", true);
  gridlinesSpin = withname(new QSpinBox, "gridlinesSpin");
  gridlinesSpin->setRange(4, 50);
  gridlinesSpin->setValue(20);
  gridlinesSpin->setKeyboardTracking(true);
  PaintBox2 = addgraphtab(
      TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Deformations"),
      {captionabove("Component", compoCombo), captionabove("Score", scoreSpin), splineCheck, eigenvalCheck,
       jacobiCheck, linkCheck, vectorCheck, captionabove("Grid lines", gridlinesSpin)},
      graphsetButton2);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));

  PaintBox2->setMinimumSize(381, 346);
  buildbacktabs(this, QStringLiteral("landpca.html"), [this] { copyButtonClick(); });

  grc2 = PaintBox2->graph();
  grc2->axes = false;
  grc2->frame = false;
  grc2->colorscheme = 0;
  // The graph redraws itself through the same method as the controls, so both show the current
  // settings.
  grc2->plotcallback = [this] { columnsplot2(); };

  connect(recomputeButton, &QPushButton::clicked, this, &TlandpcaForm::recomputeButtonClick);
  connectplotoptions(this, nullptr);
  // This handler has no flag to wait for: columnsplot2 itself returns while there are no results
  // or the component list is empty.
  connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot2(); });
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, [this] { columnsplot2(); });
  connect(gridlinesSpin, &QSpinBox::valueChanged, this, [this] { columnsplot2(); });
  for (QCheckBox* c : {splineCheck, eigenvalCheck, jacobiCheck, linkCheck, vectorCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot2(); });
}

void TlandpcaForm::execute() {
  err = 0;
  if (!takeselection(this, 2, "At least two rows and two columns must be selected")) return;
  // What is shown belongs to the copy just released: nothing is drawn from it any more, and a run
  // under way is replaced.
  res = Tshapepca();
  TabControl1->setCurrentIndex(0);
  show();
  // A failure here drops the new selection, as its earlier results have already been cleared.
  start([this] { dropselection(this, nullptr); });
}

void TlandpcaForm::recompute() {
  if (!orgarr) return;
  // A failed run leaves the earlier results, tables and graphs as they were.
  start([] {});
}

void TlandpcaForm::start(std::function<void()> failed) {
  err = 0;
  bootn = bootNumber->value();
  startshapes(
      nullptr,
      [this] {
        // The count is put back to 0 without its change signal.
        const QSignalBlocker quiet(bootNumber);
        bootNumber->setValue(0);
      },
      [this] {
        // Must be set before columnsplot2, which then puts the score back to 0 for the new
        // results.
        first = true;
        columnsplot1();
        columnsplot2();
        columnsplot3();
        fillscoretable();
        filloadtable();
      },
      std::move(failed));
}

void TlandpcaForm::columnsplot2() {
  if (!ready() || compoCombo->count() == 0) return;
  if (first) {
    // The spin box's change signal calls columnsplot2; unblocked, this reset could enter the
    // method again while first is still true.
    const QSignalBlocker quiet(scoreSpin);
    scoreSpin->setValue(0);
  }
  const double t = scoreSpin->value();
  // List item 0 is component 1, and an index of -1 is raised to 0 first.
  const int c = std::max(0, compoCombo->currentIndex()) + 1;
  // With scaling, an eigenvalue of 0.04 gives a factor of 0.2, so a score of 2 adds 0.4 times the
  // component's column of V. Zero or negative eigenvalues give 0, which keeps the square root
  // defined.
  const double e = !eigenvalCheck->isChecked() ? 1 : res.d[c] > 0 ? std::sqrt(res.d[c]) : 0;
  jacobiCheck->setEnabled(splineCheck->isChecked());
  gridlinesSpin->setEnabled(splineCheck->isChecked());
  // An odd last column is no landmark.
  const int L = N / 2;
  TarrayD mx(L + 1), my(L + 1), tx(L + 1), ty(L + 1);
  for (int l = 1; l <= L; ++l) {
    // x and y alternate from 1: landmark 2 takes coordinates 3 and 4. With N = 7, L is 3 and
    // coordinate 7 is not read.
    mx[l] = res.meanshape[2 * l - 1];
    my[l] = res.meanshape[2 * l];
    tx[l] = mx[l] + t * e * res.V[2 * l - 1][c];
    ty[l] = my[l] + t * e * res.V[2 * l][c];
  }
  Tdeformview view;
  view.links = linkCheck->isChecked();
  view.grid = splineCheck->isChecked();
  // At score 0 the target equals the mean shape, so there is no expansion to show.
  view.expansion = jacobiCheck->isChecked() && t != 0;
  view.vectors = vectorCheck->isChecked();
  view.gridlines = gridlinesSpin->value();
  // The limits are passed in and read back, and so carry over from one drawing to the next.
  double extent[4] = {xstart, xend, ystart, yend};
  drawdeformation2d(grc2, mx, my, tx, ty, L, mainForm()->landmarkpolygons, view, first, extent);
  xstart = extent[0];
  xend = extent[1];
  ystart = extent[2];
  yend = extent[3];
  PaintBox2->replot();
  // Cleared only after a completed drawing; from now on the score set by the user is kept.
  first = false;
}

void TlandpcaForm::copyButtonClick() { copyshownresult(Layout1, {PaintBox1, PaintBox2, PaintBox3}); }

}  // namespace lumo
