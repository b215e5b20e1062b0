#include "analyses/outlines/efapcaUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/mainUnit.h"
#include "app/optionrows.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

namespace {

// More components than this make the outline list too long to choose from.
constexpr int shownoutlines = 10;

}  // namespace

TefapcaForm::TefapcaForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("efapcaForm"), QStringLiteral("EFA PCA"), 660, 480);
  groupsCombo = withname(new QComboBox, "groupsCombo");
  groupsCombo->addItems(
      {QStringLiteral("Disregard"), QStringLiteral("Within-group"), QStringLiteral("Between-group")});
  bootNumber = withname(new QSpinBox, "bootNumber");
  bootNumber->setRange(0, 100000);
  buildefatabs(this, *this,
               {captionedrow(QStringLiteral("Groups"), groupsCombo),
                captionedrow(QStringLiteral("Bootstrap N:"), bootNumber)},
               {}, 381, 346, QStringLiteral("efapca.html"));
  connect(recomputeButton, &QPushButton::clicked, this, &TefapcaForm::recomputeButtonClick);
  connectefatabs(this, *this,
                 {[this] { columnsplot1(); }, [this] { columnsplot2(); }, [this] { columnsplot3(); },
                  [this] { fillscoretable(); }, [] { return false; }});
}

TefapcaForm::~TefapcaForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TefapcaForm::clearresults() {
  res = Tshapepca();
  kmax = 0;
  clearefatabs(*this);
}

void TefapcaForm::execute() {
  // The computation lets events run: a second start would release the copy it reads.
  if (processing) return;
  TmainForm* m = mainForm();
  if (!m->replacearray(arr, false)) return;
  err = 0;
  M = arr->numrows;
  N = arr->numcolumns;
  N2 = N / 2;
  if (const QString problem = efaselectionproblem(*arr, true); !problem.isEmpty()) {
    showerror(problem);
    m->freearray(arr);
    clearresults();
    hide();
    return;
  }
  // What is shown belongs to the copy just released.
  clearresults();
  groupsCombo->setEnabled(arr->numgroups1 > 1);
  recompute();
  show();
  bringtofront(this);
}

void TefapcaForm::recompute() {
  if (!arr || processing) return;
  err = 0;
  const int k = modesSpin->value();
  const int KM = 4 * k;
  // The coefficients as a selection of their own, with the outlines' groups, for the shape PCA.
  Tmyarray coeffs;
  coeffs.numrows = M;
  coeffs.numcolumns = KM;
  coeffs.colnames = efacoefficientnames(k);
  coeffs.group1nums = arr->group1nums;
  coeffs.group1names = arr->group1names;
  coeffs.numgroups1 = arr->numgroups1;
  ng = arr->numgroups1;
  bootn = bootNumber->value();
  const auto mode = ng > 1 ? static_cast<Tshapegroups>(groupsCombo->currentIndex()) : Tshapegroups::disregard;
  Tshapepca next;
  TarrayDD bootfrom;
  Tefaoutline last;
  bool efafailed = false;
  {
    Tbusyguard busy(this, processing, {recomputeButton, bottomPanel->closeButton}, AniIndicator1);
    letevents();
    TarrayD sizes;
    if (!efacoefficientmatrix(
            *arr, k, rotCheck->isChecked(),
            [](int i) {
              if (i % 100 == 0) letevents();
            },
            coeffs.arr, sizes, last))
      efafailed = true;
    else {
      letevents();
      // A failure shows its message and leaves the shown results and the data behind them as they were.
      shapepcacompute(coeffs, 1, KM, mode, Tshapemissing::mean, next, bootn > 0 ? &bootfrom : nullptr, err);
    }
  }
  if (efafailed) {
    err = 1;  // efacoefficientmatrix said which outline failed
    return;
  }
  if (err) return;
  res = std::move(next);
  kmax = k;
  ea0 = last.A0;
  ec0 = last.C0;
  fillshapelists({pc1Combo, pc2Combo, compoCombo}, res);
  {
    const QSignalBlocker quiet(compoCombo);
    while (compoCombo->count() > shownoutlines)
      compoCombo->removeItem(compoCombo->count() - 1);
  }
  if (bootn > 0 && res.mode != Tshapegroups::disregard) {
    showerror(QStringLiteral("Bootstrapping not yet supported for within- or between-group PCA"));
    bootn = 0;
    const QSignalBlocker quiet(bootNumber);
    bootNumber->setValue(0);
  }
  fillshapesummary(summaryGrid, res, bootn != 0);
  if (bootn > 0) bootstrap(bootfrom);
  columnsplot1();
  columnsplot2();
  columnsplot3();
  fillscoretable();
  filloadtable();
}

void TefapcaForm::bootstrap(const TarrayDD& from) {
  Tbusyguard busy(this, processing, {bottomPanel->closeButton, recomputeButton}, AniIndicator1);
  // Called every 500 replicates; events run at every second call, before each 1000th replicate.
  int calls = 0;
  if (shapebootstrap(from, res, bootn, [&calls](int) {
        if (++calls % 2 == 0) letevents();
      }))
    fillshapebootcolumns(summaryGrid, res);
}

void TefapcaForm::fillscoretable() {
  if (ready()) fillshapescores(TMSFMXGrid1, res, arr->rownames, scaleCheck->isChecked());
}

void TefapcaForm::filloadtable() {
  if (ready()) fillshapeloadings(TMSFMXGrid2, res, efacoefficientnames(kmax));
}

void TefapcaForm::columnsplot1() {
  if (!ready() || pc1Combo->count() == 0) return;
  const Tshapescatter o = shownscatter(*this);
  drawshapescatter(grc1, res, *arr, efacoefficientnames(kmax), o);
  PaintBox1->replot();
}

void TefapcaForm::columnsplot2() {
  if (!ready() || compoCombo->count() == 0) return;
  const int c = std::max(0, compoCombo->currentIndex()) + 1;
  const double score = scoreSpin->value();
  const double e = !eigenvalCheck->isChecked() ? 1 : res.d[c] > 0 ? std::sqrt(res.d[c]) : 0;
  TarrayD direction(4 * kmax + 1);
  for (int j = 1; j <= 4 * kmax; ++j)
    direction[j] = e * res.V[j][c];
  const Tefaoutline shape = efaoutlinealong(res.meanshape, direction, score, kmax, ea0, ec0);
  drawefaoutline(grc2, shape, kmax);
  PaintBox2->replot();
}

void TefapcaForm::columnsplot3() {
  if (!ready()) return;
  drawshapescree(grc3, res, brstickCheck->isChecked());
  PaintBox3->replot();
}

}  // namespace lumo
