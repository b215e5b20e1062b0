#include "analyses/outlines/eigenshapesUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <cmath>
#include <numbers>
#include <vector>

#include "analyses/outlines/efaparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/optionrows.h"
#include "app/pooltask.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/outline.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

namespace {

namespace eigenshapesunit {
// More components than this make the outline list too long to choose from.
constexpr int shownoutlines = 10;
}  // namespace eigenshapesunit

double foldangle(double t) {
  while (t < -std::numbers::pi)
    t += 2 * std::numbers::pi;
  while (t > std::numbers::pi)
    t -= 2 * std::numbers::pi;
  return t;
}

// Row m of the copy as an outline of N2 points.
void rowoutline(const Tmyarray& copy, int m, int N2, TarrayDD& o) {
  for (int k = 1; k <= N2; ++k) {
    o[k][1] = copy.arr[m][2 * k - 1];
    o[k][2] = copy.arr[m][2 * k];
  }
}

}  // namespace

TeigenshapesForm::TeigenshapesForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("eigenshapesForm"), QStringLiteral("Eigenshapes"), 660, 480);
  closedCheck = namedcheckbox("closedCheck", "Closed outline");
  groupsCombo = withname(new QComboBox, "groupsCombo");
  groupsCombo->addItems(
      {QStringLiteral("Disregard"), QStringLiteral("Within-group"), QStringLiteral("Between-group")});
  pointNLabel = withname(new QLabel, "pointNLabel");
  buildefatabs(this, *this,
               {closedCheck, captionedrow(QStringLiteral("Groups"), groupsCombo),
                captionedrow(QStringLiteral("Interpolated points:"), pointNLabel)},
               {}, 381, 346, QStringLiteral("eigenshapes.html"), false);
  scoreSpin->setSingleStep(0.1);
  connect(recomputeButton, &QPushButton::clicked, this, &TeigenshapesForm::recomputeButtonClick);
  connectefatabs(this, *this,
                 {[this] { columnsplot1(); }, [this] { columnsplot2(); }, [this] { columnsplot3(); },
                  [this] { fillscoretable(); }, [] { return false; }});
  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  task_->addstopbutton();
}

TeigenshapesForm::~TeigenshapesForm() {
  task_.reset();
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TeigenshapesForm::clearresults() {
  res = Tshapepca();
  P = 0;
  pointNLabel->clear();
  clearefatabs(*this);
}

void TeigenshapesForm::execute() {
  // A run under way reads its own copy; the run this one starts replaces it.
  TmainForm* m = mainForm();
  auto fail = [&](const QString& problem) {
    if (!problem.isEmpty()) showerror(problem);
    if (arr) m->freearray(arr);
    clearresults();
    hide();
  };
  if (!m->replacearray(arr, false)) return fail(QString());
  err = 0;
  M = arr->numrows;
  N = arr->numcolumns;
  N2 = N / 2;
  if (const QString problem = efaselectionproblem(*arr, true); !problem.isEmpty()) return fail(problem);
  // Resampling divides by the outline's length.
  TarrayDD o(N2 + 1, 3);
  for (int i = 1; i <= M; ++i) {
    rowoutline(*arr, i, N2, o);
    if (outlinelength(o, N2) == 0)
      return fail(QStringLiteral("Zero length outline in row ") + outlinerowname(*arr, i));
  }
  // What is shown belongs to the copy just released: nothing is drawn from it any more, while the
  // tables keep showing it until the new run has ended (a stopped run leaves them, a failed one
  // clears them).
  res = Tshapepca();
  groupsCombo->setEnabled(arr->numgroups1 > 1);
  fresh_ = true;
  recompute();
  fresh_ = false;
  show();
  bringtofront(this);
}

void TeigenshapesForm::recompute() {
  // A run under way is replaced by this one.
  if (!arr) return;
  err = 0;
  bootn = 0;
  ng = arr->numgroups1;
  const bool closed = closedCheck->isChecked();
  const auto mode = ng > 1 ? static_cast<Tshapegroups>(groupsCombo->currentIndex()) : Tshapegroups::disregard;
  struct Trun {
    Tmyarray outlines;  // the work's own: a new selection replaces the window's
    Tshapepca next;
    int points = 0, angles = 0;
    std::int32_t err = 0;
    bool computed = false;
  };
  auto run = std::make_shared<Trun>();
  run->outlines = *arr;
  const int rows = M, pairs = N2;
  task_->start(
      {},
      [run, rows, pairs, closed, mode](Ttaskcontrol& control) {
        // The search for the points, the profiles and the decomposition, each about a third.
        control.step(0, 3);
        const Tmyarray& a = run->outlines;
        const int points =
            eigenshapepoints(a.arr, rows, pairs, [&control, rows](int m) { control.step(m, 3.0 * rows); });
        const int angles = closed ? points : points - 2;
        run->points = points;
        run->angles = angles;
        // The profiles as a selection of their own, with the outlines' groups, for the shape PCA.
        Tmyarray profiles;
        profiles.numrows = rows;
        profiles.numcolumns = angles;
        for (int k = 1; k <= angles; ++k)
          profiles.colnames << QString::number(k);
        profiles.group1nums = a.group1nums;
        profiles.group1names = a.group1names;
        profiles.numgroups1 = a.numgroups1;
        profiles.arr = TarrayDD(rows + 1, angles + 1);
        TarrayDD in(pairs + 1, 3), out(points + 1, 3);
        for (int i = 1; i <= rows; ++i) {
          control.step(rows + i - 1, 3.0 * rows);
          rowoutline(a, i, pairs, in);
          makeinterp(in, out, pairs, points, outlinelength(in, pairs));
          computephi(out, profiles.arr, points, i, angles);
        }
        // A failure shows its message and leaves the shown results as they were.
        control.guarded([&] {
          run->computed =
              shapepcacompute(profiles, 1, angles, mode, Tshapemissing::mean, run->next, nullptr, run->err,
                              [&control](double done, double total) { control.step(1 + done / total, 2); });
        });
      },
      [this, run, fresh = fresh_](bool completed) {
        if (!completed) return;
        err = run->err;
        if (err || !run->computed) {
          if (fresh) clearresults();
          return;
        }
        res = std::move(run->next);
        P = run->points;
        Nang = run->angles;
        numcomp = res.numcomp;
        fillshapelists({pc1Combo, pc2Combo, shapeCombo}, res);
        {
          const QSignalBlocker quiet(shapeCombo);
          while (shapeCombo->count() > eigenshapesunit::shownoutlines)
            shapeCombo->removeItem(shapeCombo->count() - 1);
        }
        fillshapesummary(summaryGrid, res, false);
        columnsplot1();
        columnsplot3();
        fillscoretable();
        columnsplot2();
        pointNLabel->setText(QString::number(P));
      });
}

void TeigenshapesForm::fillscoretable() {
  if (ready()) fillshapescores(TMSFMXGrid1, res, arr->rownames, scaleCheck->isChecked());
}

void TeigenshapesForm::columnsplot1() {
  if (!ready() || pc1Combo->count() == 0) return;
  const Tshapescatter o = shownscatter(*this);
  QStringList names;
  for (int k = 1; k <= Nang; ++k)
    names << QString::number(k);
  drawshapescatter(grc1, res, *arr, names, o);
  PaintBox1->replot();
}

void TeigenshapesForm::columnsplot2() {
  if (!ready() || shapeCombo->count() == 0) return;
  const int c = std::max(0, shapeCombo->currentIndex()) + 1;
  const double t = scoreSpin->value();
  const double e = !eigenvalCheck->isChecked() ? 1 : res.d[c] > 0 ? std::sqrt(res.d[c]) : 0;
  // Unit steps from the origin along the x axis, each turning by the profile's angle.
  std::vector<double> x(Nang + 1), y(Nang + 1);
  double px = 0, py = 0, h = 0;
  for (int k = 1; k <= Nang; ++k) {
    x[k - 1] = px;
    y[k - 1] = py;
    px += std::cos(h);
    py += std::sin(h);
    h += foldangle(res.meanshape[k] + t * e * res.V[k][c]);
  }
  x[Nang] = 0;
  y[Nang] = 0;
  drawoutlinepolygon(grc2, std::move(x), std::move(y));
  PaintBox2->replot();
}

void TeigenshapesForm::columnsplot3() {
  if (!ready()) return;
  drawshapescree(grc3, res, brstickCheck->isChecked());
  PaintBox3->replot();
}

}  // namespace lumo
