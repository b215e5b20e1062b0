/*
 * Computes the components in a task and shows them on the shared outline tabs. execute takes and
 * checks a new selection, then calls recompute, which copies the selection and the control
 * settings into a run record; the work fills that record, and the completion step moves it into
 * res, kmax, ea0 and ec0. The table and plot methods read these members, so a changed display
 * option redraws without a new analysis. They do nothing while ready() is false.
 */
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
#include "app/mainUnit.h"
#include "app/optionrows.h"
#include "app/pooltask.h"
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
  // recompute casts the chosen index straight to Tshapegroups, so these texts must stay in the
  // order of that enum.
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
  // Has to follow buildefatabs, which creates the AniIndicator1 passed here.
  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  task_->addstopbutton();
}

// The task goes first, before the selection and the widgets that its completion step uses.
TefapcaForm::~TefapcaForm() {
  task_.reset();
  if (arr && mainForm()) mainForm()->freearray(arr);
}

// Leaves arr alone: execute calls this both after releasing a rejected selection and while keeping
// a good one.
void TefapcaForm::clearresults() {
  res = Tshapepca();
  kmax = 0;
  clearefatabs(*this);
}

void TefapcaForm::execute() {
  // A run under way reads its own copy of the outlines; the run this one starts replaces it.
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
  // With fewer than two groups the choice has no effect, as recompute then uses disregard whatever
  // the list shows.
  groupsCombo->setEnabled(arr->numgroups1 > 1);
  recompute();
  show();
  bringtofront(this);
}

void TefapcaForm::recompute() {
  if (!arr) return;
  err = 0;
  const int k = modesSpin->value();
  const int KM = 4 * k;
  // The coefficients as a selection of their own, with the outlines' groups, for the shape PCA.
  Tmyarray coeffs;
  // Only the frame is set here; the cells, arr, are filled by efacoefficientmatrix inside the
  // work. With 20 modes there are 80 columns.
  coeffs.numrows = M;
  coeffs.numcolumns = KM;
  coeffs.colnames = efacoefficientnames(k);
  coeffs.group1nums = arr->group1nums;
  coeffs.group1names = arr->group1names;
  coeffs.numgroups1 = arr->numgroups1;
  ng = arr->numgroups1;
  bootn = bootNumber->value();
  const auto mode = ng > 1 ? static_cast<Tshapegroups>(groupsCombo->currentIndex()) : Tshapegroups::disregard;
  struct Trun {
    Tmyarray outlines;  // the work's own: a new selection releases the window's
    Tmyarray coeffs;
    Tshapepca next;
    TarrayDD bootfrom;
    Tefaoutline last;
    std::int32_t err = 0;
    bool efafailed = false, computed = false, booted = false;
  };
  auto run = std::make_shared<Trun>();
  run->outlines = *arr;
  run->coeffs = std::move(coeffs);
  // The settings are read into locals before the start, so the work itself reads no control and
  // later changes to them do not affect the run.
  const bool rotinv = rotCheck->isChecked();
  const int B = bootn, rows = M;
  task_->start(
      {},
      [run, k, KM, rotinv, mode, B, rows](Ttaskcontrol& control) {
        // The outlines and the replicates, each about one decomposition's work.
        const double total = rows + std::max(B, 0);
        control.step(0, total);
        TarrayD sizes;
        control.guarded([&] {
          run->efafailed = !efacoefficientmatrix(
              run->outlines, k, rotinv, [&control, total](int i) { control.step(i, total); }, run->coeffs.arr,
              sizes, run->last);
        });
        // After a failed outline the coefficient matrix was never handed over, so there is nothing
        // to decompose.
        if (run->efafailed) return;
        // A failure shows its message and leaves the shown results and the data behind them as they were.
        control.guarded([&] {
          run->computed = shapepcacompute(run->coeffs, 1, KM, mode, Tshapemissing::mean, run->next,
                                          B > 0 ? &run->bootfrom : nullptr, run->err);
        });
        // The mode is taken from the result, not from the request; the completion step tests the
        // same field before it reports that grouped results have no bootstrap.
        if (!run->computed || B <= 0 || run->next.mode != Tshapegroups::disregard) return;
        control.guarded([&] {
          run->booted = shapebootstrap(
              run->bootfrom, run->next, B,
              [&control, rows, total](double done, double) { control.step(rows + done, total); });
        });
      },
      [this, run, k](bool completed) {
        if (!completed) return;
        if (run->efafailed) {
          err = 1;  // efacoefficientmatrix said which outline failed
          return;
        }
        err = run->err;
        if (!run->computed) return;
        res = std::move(run->next);
        // kmax must change together with res: the plots and the loadings take 4 * kmax entries
        // from it, while modesSpin may already show another number.
        kmax = k;
        ea0 = run->last.A0;
        ec0 = run->last.C0;
        fillshapelists({pc1Combo, pc2Combo, compoCombo}, res);
        {
          // Removing items can change the current index, which would redraw the outline in the
          // middle of the update. Cutting from the end keeps item 0 as component 1, item 1 as
          // component 2 and so on.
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
        // A bootstrap that did not succeed costs only its columns; the components themselves are
        // still shown.
        if (bootn > 0 && run->booted) fillshapebootcolumns(summaryGrid, res);
        columnsplot1();
        columnsplot2();
        columnsplot3();
        fillscoretable();
        filloadtable();
      });
}

void TefapcaForm::fillscoretable() {
  // The row names come from arr, not from res, so both must belong to the same selection; execute
  // clears res for that reason.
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
  // The score is a plain multiple of the component, or a multiple of its standard deviation when
  // scaled: an eigenvalue of 0.04 gives e = 0.2, so a score of 0.1 moves the mean shape by 0.02 of
  // the component. An eigenvalue of zero or below gives e = 0, which keeps sqrt away from negative
  // input and draws the mean shape.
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
