/*
 * Splits the variation of elliptic Fourier coefficients into a component that follows log outline
 * size and residual principal components, and shows them in three graphs and in tables. execute
 * takes the selection and empties the window; recompute works on a background task with a copy of
 * the outlines, then stores res, numcomp and kmax together and redraws. The fill and plot methods
 * read these stored results and return at once unless ready() holds, so they may be called at any
 * time.
 */
#include "analyses/outlines/efacacUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cmath>

#include "analyses/common/cacparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/optionrows.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

TefacacForm::TefacacForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("efacacForm"), QStringLiteral("EFA Common Allometric Component"),
                     660, 480);
  // No computation reads the count: the common component has no bootstrap.
  bootEdit = withname(new QLineEdit(QStringLiteral("0")), "bootEdit");
  QWidget* bootrow = captionedrow(QStringLiteral("Bootstrap N:"), bootEdit);
  bootrow->setEnabled(false);
  grouplabelsCheck = namedcheckbox("grouplabelsCheck", "Group labels");
  biplotCheck = namedcheckbox("biplotCheck", "Biplot");
  biplotCheck->setEnabled(false);
  buildefatabs(this, *this, {bootrow}, {grouplabelsCheck, biplotCheck}, 394, 345,
               QStringLiteral("efacac.html"));
  connect(recomputeButton, &QPushButton::clicked, this, &TefacacForm::recomputeButtonClick);
  connect(grouplabelsCheck, &QCheckBox::toggled, this, [this] { columnsplot1(); });
  connectefatabs(this, *this,
                 {[this] { columnsplot1(); }, [this] { columnsplot2(); }, [this] { columnsplot3(); },
                  [this] { fillscoretable(); }, [this] { return computing; }});
  // Before the first computation there is no graph worth setting.
  for (auto [button, box] : {std::pair{graphsetButton, PaintBox1}, std::pair{graphsetButton2, PaintBox2},
                             std::pair{graphsetButton3, PaintBox3}}) {
    // Drops the button's earlier connections to its graph, so that a click goes through ready()
    // and does nothing while there are no results.
    disconnect(button, nullptr, box, nullptr);
    connect(button, &QPushButton::clicked, this, [this, box] {
      if (ready()) box->graphsettingsButtonClick();
    });
  }
  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  task_->addstopbutton();
}

TefacacForm::~TefacacForm() {
  // Comes first, because the task's completion step uses this window and its arr.
  task_.reset();
  if (arr && mainForm()) mainForm()->freearray(arr);
}

// numcomp = 0 makes ready() false, so redraws arriving before the next computation do nothing.
void TefacacForm::clearresults() {
  res = Tcommonallometry();
  numcomp = 0;
  kmax = 0;
  clearefatabs(*this);
}

void TefacacForm::execute() {
  // A run under way reads its own copy of the outlines, and belongs to the selection before.
  if (computing) return;
  task_->stop();
  TmainForm* m = mainForm();
  if (!m->replacearray(arr, true)) return;
  err = 0;
  M = arr->numrows;
  N = arr->numcolumns;
  N2 = N / 2;
  // What is shown belongs to the copy just released.
  clearresults();
  if (const QString problem = efaselectionproblem(*arr, false); !problem.isEmpty()) {
    showerror(problem);
    m->freearray(arr);
    hide();
    return;
  }
  show();
  bringtofront(this);
}

void TefacacForm::recompute() {
  if (!arr || computing) return;
  // The eigenvalues divide by M - 1.
  if (M < 2) {
    showerror(QStringLiteral("At least two rows required"));
    return;
  }
  err = 0;
  // Four coefficients to a harmonic: 5 modes give KM = 20 columns.
  const int k = modesSpin->value(), KM = 4 * k;
  // Shared by the work, which fills it, and the completion step, which reads it; res and numcomp
  // stay untouched until the run has succeeded.
  struct Trun {
    Tmyarray outlines;  // the work's own: a new selection releases the window's
    Tefaoutline last;
    Tcommonallometry next;
    Tallometrystatus status = Tallometrystatus::ok;
    bool efafailed = false;
  };
  auto run = std::make_shared<Trun>();
  run->outlines = *arr;
  const bool rotinv = rotCheck->isChecked();
  const int rows = M;
  task_->start(
      {},
      [run, k, KM, rotinv, rows](Ttaskcontrol& control) {
        // The outlines first, the decomposition about as long again.
        control.step(0, 2);
        TarrayDD coeffs;
        TarrayD sizes;
        control.guarded([&] {
          // The first half of the bar: with 10 rows, outline 5 reports 5 of 20, a quarter.
          run->efafailed = !efacoefficientmatrix(
              run->outlines, k, rotinv, [&control, rows](int i) { control.step(i, 2.0 * rows); }, coeffs,
              sizes, run->last);
        });
        // coeffs and sizes may be incomplete after a failure, so nothing is computed from them.
        if (run->efafailed) return;
        TarrayD sv(rows + 1);
        for (int i = 1; i <= rows; ++i)
          sv[i] = std::log(sizes[i]);
        // Without a group column the outlines are one group.
        TarrayI groups = run->outlines.group1nums;
        int ng = run->outlines.numgroups1;
        if (ng < 1) {
          ng = 1;
          groups = TarrayI(rows + 1);
          for (int i = 1; i <= rows; ++i)
            groups[i] = 1;
        }
        // Every coefficient may carry a component: no landmark degrees of freedom are lost to
        // superimposition.
        control.guarded([&] {
          // The second half of the bar: halfway through the decomposition this reports 1.5 of 2.
          run->status = commonallometry(
              coeffs, 1, rows, KM, sv, groups, ng, KM,
              [&control](double done, double total) { control.step(1 + done / total, 2); }, run->next);
        });
      },
      [this, run, k](bool completed) {
        if (!completed) return;
        if (run->efafailed) {
          err = 1;  // efacoefficientmatrix said which outline failed
          return;
        }
        if (run->status == Tallometrystatus::sizeconstant) {
          err = 1;
          showerror(QStringLiteral("Size does not vary within groups"));
          return;
        }
        if (run->status == Tallometrystatus::failed) {
          err = 1;
          return;
        }
        Tcommonallometry& next = run->next;
        const int nc = next.numcomp;
        {
          // Filling the lists changes their current entries while res still holds the earlier
          // results; computing lets the handlers given to connectefatabs tell this from a choice
          // made by the user. The guard resets it on leaving the block, even by an exception.
          computing = true;
          const auto done = qScopeGuard([this] { computing = false; });
          fillcaclists(pc1Combo, pc2Combo, compoCombo, next);
        }
        if (run->status == Tallometrystatus::zerovariance) {
          err = 1;
          showerror(QStringLiteral("Total variance is zero"));
          return;
        }
        // ready() reads res and numcomp, so they change together. kmax keeps the harmonics of this
        // run, because modesSpin may be moved afterwards.
        res = std::move(next);
        numcomp = nc;
        kmax = k;
        ea0 = run->last.A0;
        ec0 = run->last.C0;
        // Makes columnsplot2 put the score back to 0, the mean shape.
        first = true;

        fillcacsummary(summaryGrid, res);
        columnsplot1();
        columnsplot2();
        columnsplot3();
        fillscoretable();
        filloadtable();
      });
}

void TefacacForm::fillscoretable() {
  if (!ready()) return;
  fillcacscores(TMSFMXGrid1, res, arr->rownames, scaleCheck->isChecked());
}

void TefacacForm::filloadtable() {
  if (!ready()) return;
  // The names follow kmax and not the spin box, to match the coefficients in res.
  fillcacloadings(TMSFMXGrid2, res, efacoefficientnames(kmax));
}

void TefacacForm::columnsplot1() {
  if (!ready() || pc1Combo->currentIndex() < 0) return;
  Tshapescatter o;
  // Entry 0 is component 1, the common one. With nothing chosen in the second list the index is
  // -1, which is raised to 0 and so also means component 1; numcomp caps both.
  o.cx = std::min(pc1Combo->currentIndex() + 1, numcomp);
  o.cy = std::min(std::max(0, pc2Combo->currentIndex()) + 1, numcomp);
  o.rowlabels = labelsCheck->isChecked();
  o.hulls = convexCheck->isChecked();
  o.ellipses = ellipseCheck->isChecked();
  o.tree = mstCheck->isChecked();
  o.grouplabels = grouplabelsCheck->isChecked();
  o.scaled = scaleCheck->isChecked();
  drawcacscatter(grc1, res, *arr, efacoefficientnames(kmax), o);
  PaintBox1->replot();
}

void TefacacForm::columnsplot2() {
  if (!ready() || compoCombo->currentIndex() < 0) return;
  if (first) {
    // Without the blocker setValue could start another drawing from within this one.
    const QSignalBlocker quiet(scoreSpin);
    scoreSpin->setValue(0);
  }
  const double score = scoreSpin->value();
  const int c = std::min(compoCombo->currentIndex() + 1, numcomp);
  const int KM = 4 * kmax;
  TarrayD direction(KM + 1);
  // The common component is never scaled.
  const double e = c == 1 || !eigenvalCheck->isChecked() ? 1 : res.d[c - 1] > 0 ? std::sqrt(res.d[c - 1]) : 0;
  // Residual component c is column c - 1 of res.v, so c = 3 reads d[2]; if that is 0.04, scaling
  // multiplies the direction by 0.2. Under scaling an eigenvalue of zero or below gives e = 0, and
  // the direction vanishes instead of becoming NaN.
  for (int j = 1; j <= KM; ++j)
    direction[j] = c == 1 ? res.a[j] : e * res.v[j][c - 1];
  drawefaoutline(grc2, efaoutlinealong(res.meanshape, direction, score, kmax, ea0, ec0), kmax);
  PaintBox2->replot();
  first = false;
}

void TefacacForm::columnsplot3() {
  if (!ready()) return;
  drawcacscree(grc3, res, brstickCheck->isChecked());
  PaintBox3->replot();
}

}  // namespace lumo
