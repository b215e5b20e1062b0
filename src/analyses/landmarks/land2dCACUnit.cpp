/*
 * Runs the common allometric component decomposition of 2D landmark data in the background and
 * shows it as scores, loadings, a scatter plot, a deformation plot and a scree plot. execute takes
 * and checks a selection, recompute repeats the run on the one already kept, and both go through
 * start. When the run ends, start's callback refills the component lists and then the plots and
 * tables. ready() holds drawing back until res matches the current selection, and callplot1 holds
 * it back while the lists are being filled.
 */
#include "analyses/landmarks/land2dCACUnit.h"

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
#include <cmath>

#include "analyses/common/cacparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

Tland2dCACForm::Tland2dCACForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("land2dCACForm"),
                     QStringLiteral("Landmark Common Allometric Component"), 640, 470);
  buildfronttabs(this, QStringLiteral("Scatter"));

  compoCombo = withname(new QComboBox, "compoCombo");
  scoreSpin = withname(new QDoubleSpinBox, "scoreSpin");
  scoreSpin->setRange(-10, 10);
  scoreSpin->setSingleStep(0.1);
  scoreSpin->setDecimals(2);
  scoreSpin->setValue(0.1);
  // Without keyboard tracking the value is reported once typing is finished, so half-typed numbers
  // do not each redraw the deformation.
  scoreSpin->setKeyboardTracking(false);
  splineCheck = namedcheckbox("splineCheck", "Grid (relative warp)", true);
  eigenvalCheck = namedcheckbox("eigenvalCheck", "Eigenvalue scale");
  jacobiCheck = namedcheckbox("jacobiCheck", "Expansion factors");
  linkCheck = namedcheckbox("linkCheck", "Links", true);
  vectorCheck = namedcheckbox("vectorCheck", "Vectors", true);
  gridlinesSpin = withname(new QSpinBox, "gridlinesSpin");
  gridlinesSpin->setRange(4, 50);
  gridlinesSpin->setValue(20);
  gridlinesSpin->setKeyboardTracking(false);
  PaintBox2 = addgraphtab(
      TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Deformations"),
      {captionabove("Component", compoCombo), captionabove("Score", scoreSpin), splineCheck, eigenvalCheck,
       jacobiCheck, linkCheck, vectorCheck, captionabove("Grid lines", gridlinesSpin)},
      graphsetButton2);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));

  AniIndicator1 = buildbacktabs(
      this, {PaintBox2}, QSize(394, 345), QStringLiteral("land2dcac.html"), QStringLiteral("AniIndicator1"),
      [this] {
        copyshownresult(Layout1, {PaintBox1, PaintBox2, PaintBox3});
      },
      [this] { columnsplot1(); }, [this] { columnsplot3(); });
  // A range of 0 to 0 makes Qt show a busy indicator instead of a percentage.
  AniIndicator1->setRange(0, 0);

  grc2 = PaintBox2->graph();
  grc2->axes = false;
  grc2->frame = false;
  grc2->colorscheme = 0;
  grc2->plotcallback = [this] { columnsplot2(); };

  connect(recomputeButton, &QPushButton::clicked, this, &Tland2dCACForm::recomputeButtonClick);
  connectplotoptions(
      this, nullptr, [this] { columnsplot1(); }, [this] { columnsplot3(); }, [this] { fillscoretable(); });
  connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot2(); });
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, [this] { columnsplot2(); });
  connect(gridlinesSpin, &QSpinBox::valueChanged, this, [this] { columnsplot2(); });
  for (QCheckBox* c : {splineCheck, eigenvalCheck, jacobiCheck, linkCheck, vectorCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot2(); });
}

void Tland2dCACForm::execute() {
  // A run under way reads its own copy; the run this one starts replaces it.
  err = 0;
  callplot1 = true;
  TmainForm* m = mainForm();
  if (!m->replacearray(orgarr, false)) {
    hide();
    return;
  }
  auto fail = [&](const char* message) {
    if (message) showerror(QLatin1String(message));
    m->freearray(orgarr);
    hide();
  };
  // checkselection returns the message to show, or null if the selection can be used.
  if (const char* fault = checkselection(2)) return fail(fault);
  // Results of an earlier selection do not fit this one: nothing is drawn from them any more, while
  // the tables keep showing them until the new run has ended (a stopped run leaves them).
  res = Tcommonallometry();
  // The window opens before the run has ended.
  show();
  bringtofront(this);
  // A decomposition that failed leaves nothing of this selection to show.
  start([this] {
    mainForm()->freearray(orgarr);
    hide();
  });
}

// Unlike execute, this neither clears res nor hides the window, and the empty failure action means
// a failed run does not free the selection.
void Tland2dCACForm::recompute() {
  if (!orgarr) return;
  start([] {});
}

void Tland2dCACForm::start(std::function<void()> failed) {
  err = 0;
  startdecompose(
      N - 3,
      [this](Tallometrystatus status) {
        // Makes the next deformation plot start from a score of 0, and lets it know that its grid
        // extent belongs to an earlier run.
        first = true;
        // Filling the lists changes their current index, and the connected handlers would then
        // draw from lists that are only partly filled. Drawing is blocked until all of them are
        // done.
        callplot1 = false;
        fillcaclists(pc1Combo, pc2Combo, compoCombo, res);
        callplot1 = true;
        // A false return ends the update here, with the plots and tables not refreshed.
        if (!showsummary(status)) return;
        columnsplot1();
        columnsplot2();
        columnsplot3();
        fillscoretable();
        filloadtable();
      },
      std::move(failed));
}

void Tland2dCACForm::fillscoretable() {
  // Without components or with a total of 0 there are no scores to list, and the table keeps its
  // contents.
  if (!ready() || res.numcomp < 1 || res.total == 0) return;
  fillcacscores(TMSFMXGrid1, res, orgarr->rownames, scaleCheck->isChecked());
}

void Tland2dCACForm::filloadtable() {
  if (!ready() || res.numcomp < 1 || res.total == 0) return;
  // The first column's name is skipped, so the loadings are labelled from the second column on.
  fillcacloadings(TMSFMXGrid2, res, orgarr->colnames.mid(1));
}

void Tland2dCACForm::columnsplot1() {
  // The index is -1 while the list is empty.
  if (!callplot1 || !ready() || pc1Combo->currentIndex() < 0) return;
  drawcacscatter(grc1, res, *orgarr, orgarr->colnames, cacscatteroptions(*this));
  PaintBox1->replot();
}

void Tland2dCACForm::columnsplot2() {
  if (!callplot1 || !ready() || compoCombo->currentIndex() < 0) return;
  // The first plot after a run shows the undeformed mean, since a score of 0 removes both
  // displacement terms. The blocker keeps setValue from calling this method again through
  // valueChanged.
  if (first) {
    const QSignalBlocker quiet(scoreSpin);
    scoreSpin->setValue(0);
  }
  const double s = scoreSpin->value();
  // Entry 1 is the common component, taken from a; entry c above 1 is residual component c - 1,
  // taken from v and d. With the third entry chosen, c is 3 and column 2 of v is used. On the
  // eigenvalue scale an eigenvalue of 0.04 multiplies the score by 0.2, and one that is not
  // positive gives 0 instead of the root of a negative number.
  const int c = compoCombo->currentIndex() + 1;
  jacobiCheck->setEnabled(splineCheck->isChecked());
  gridlinesSpin->setEnabled(splineCheck->isChecked());
  // The common component is never scaled.
  const double e = c == 1 || !eigenvalCheck->isChecked() ? 1 : res.d[c - 1] > 0 ? std::sqrt(res.d[c - 1]) : 0;
  TarrayD mx(N2 + 1), my(N2 + 1), tx(N2 + 1), ty(N2 + 1);
  // Coordinates are interleaved, x before y: landmark 3 uses elements 5 and 6.
  for (int l = 1; l <= N2; ++l) {
    mx[l] = res.meanshape[2 * l - 1];
    my[l] = res.meanshape[2 * l];
    const double dx = c == 1 ? res.a[2 * l - 1] : res.v[2 * l - 1][c - 1];
    const double dy = c == 1 ? res.a[2 * l] : res.v[2 * l][c - 1];
    tx[l] = mx[l] + s * e * dx;
    ty[l] = my[l] + s * e * dy;
  }
  Tdeformview view;
  view.links = linkCheck->isChecked();
  view.grid = splineCheck->isChecked();
  // At score 0 source and target coincide, so there is no expansion to show.
  view.expansion = jacobiCheck->isChecked() && s != 0;
  view.vectors = vectorCheck->isChecked();
  view.gridlines = gridlinesSpin->value();
  view.vectorwidth = -1;
  // The extent is passed in and read back, so what one draw leaves in it is what the next one
  // starts from.
  double extent[4] = {xstart, xend, ystart, yend};
  drawdeformation2d(grc2, mx, my, tx, ty, N2, mainForm()->landmarkpolygons, view, first && view.grid, extent);
  xstart = extent[0];
  xend = extent[1];
  ystart = extent[2];
  yend = extent[3];
  PaintBox2->replot();
  // Cleared only at the end of a draw. A call that returned early leaves it set for the next one.
  first = false;
}

void Tland2dCACForm::columnsplot3() {
  if (!callplot1 || !ready() || res.total == 0) return;
  drawcacscree(grc3, res, brstickCheck->isChecked());
  PaintBox3->replot();
}

}  // namespace lumo
