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

#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/mainUnit.h"
#include "app/optionrows.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

namespace {

QString componentname(int c) {
  return c == 1 ? QStringLiteral("CAC") : QStringLiteral("RSC ") + QString::number(c - 1);
}

QString num(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

}  // namespace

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
  buildefatabs(this, *this, {bootrow}, {grouplabelsCheck, biplotCheck}, 394, 345);
  connect(recomputeButton, &QPushButton::clicked, this, &TefacacForm::recomputeButtonClick);
  connect(grouplabelsCheck, &QCheckBox::toggled, this, [this] { columnsplot1(); });
  connectefatabs(this, *this,
                 {[this] { columnsplot1(); }, [this] { columnsplot2(); }, [this] { columnsplot3(); },
                  [this] { fillscoretable(); }, [this] { return computing; }});
  // Before the first computation there is no graph worth setting.
  for (auto [button, box] : {std::pair{graphsetButton, PaintBox1}, std::pair{graphsetButton2, PaintBox2},
                             std::pair{graphsetButton3, PaintBox3}}) {
    disconnect(button, nullptr, box, nullptr);
    connect(button, &QPushButton::clicked, this, [this, box] {
      if (ready()) box->graphsettingsButtonClick();
    });
  }
}

TefacacForm::~TefacacForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TefacacForm::clearresults() {
  res = Tcommonallometry();
  numcomp = 0;
  kmax = 0;
  clearefatabs(*this);
}

void TefacacForm::execute() {
  // The computation lets events run: a second start would release the copy it reads.
  if (processing || computing) return;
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
  computing = true;
  const auto done = qScopeGuard([this] { computing = false; });
  const int k = modesSpin->value(), KM = 4 * k;
  TarrayDD coeffs;
  TarrayD sizes;
  Tefaoutline last;
  Tcommonallometry next;
  Tallometrystatus status = Tallometrystatus::ok;
  bool efafailed = false;
  {
    Tbusyguard busy(this, processing, {recomputeButton, bottomPanel->closeButton}, AniIndicator1);
    if (!efacoefficientmatrix(
            *arr, k, rotCheck->isChecked(),
            [](int i) {
              if (i % 10 == 0) letevents();
            },
            coeffs, sizes, last))
      efafailed = true;
    else {
      letevents();
      TarrayD sv(M + 1);
      for (int i = 1; i <= M; ++i)
        sv[i] = std::log(sizes[i]);
      // Without a group column the outlines are one group.
      TarrayI groups = arr->group1nums;
      int ng = arr->numgroups1;
      if (ng < 1) {
        ng = 1;
        groups = TarrayI(M + 1);
        for (int i = 1; i <= M; ++i)
          groups[i] = 1;
      }
      status = commonallometry(coeffs, 1, M, KM, sv, groups, ng, true, next);
    }
  }
  letevents();
  if (efafailed) {
    err = 1;
    showerror(QStringLiteral("Error in EFA"));
    return;
  }
  if (status == Tallometrystatus::sizeconstant) {
    err = 1;
    showerror(QStringLiteral("Size does not vary within groups"));
    return;
  }
  if (status == Tallometrystatus::failed) {
    err = 1;
    return;
  }
  // Every coefficient may carry a component: no landmark degrees of freedom are lost to superimposition.
  const int nc = std::min(KM, M - 1);
  double total = 0;
  for (int j = 1; j <= nc - 1; ++j)
    total += std::fabs(next.d[j]);
  next.numcomp = nc;
  next.total = total;
  for (int c = 1; c <= KM; ++c) {
    double s = 0;
    for (int j = 1; j <= KM; ++j)
      s += next.v[j][c];
    if (s < 0)
      for (int j = 1; j <= KM; ++j)
        next.v[j][c] = -next.v[j][c];
  }
  for (QComboBox* list : {pc1Combo, pc2Combo, compoCombo}) {
    const QSignalBlocker quiet(list);
    list->clear();
    for (int c = 1; c <= nc; ++c) {
      if (c > 1 && next.d[c - 1] < 1e-30) break;
      list->addItem(componentname(c));
    }
    list->setCurrentIndex(list == pc2Combo && list->count() > 1 ? 1 : 0);
  }
  if (total == 0) {
    err = 1;
    showerror(QStringLiteral("Total variance is zero"));
    return;
  }
  res = std::move(next);
  numcomp = nc;
  kmax = k;
  ea0 = last.A0;
  ec0 = last.C0;
  first = true;

  summaryGrid->beginupdate();
  summaryGrid->clearcells();
  summaryGrid->setsize(3, numcomp);
  summaryGrid->setfixedrows(1);
  summaryGrid->Cells(0, 0) = QStringLiteral("RSC");
  summaryGrid->Cells(1, 0) = QStringLiteral("Eigenvalue");
  summaryGrid->Cells(2, 0) = QStringLiteral("% variance");
  for (int c = 1; c <= numcomp - 1; ++c) {
    summaryGrid->Cells(0, c) = QString::number(c);
    summaryGrid->Cells(1, c) = num(res.d[c], 6);
    summaryGrid->Cells(2, c) = num(100 * res.d[c] / res.total, 5);
  }
  summaryGrid->endupdate();
  computing = false;
  columnsplot1();
  columnsplot2();
  columnsplot3();
  fillscoretable();
  filloadtable();
}

Tshapepca TefacacForm::asshapes(bool scaled) const {
  const int KM = 4 * kmax;
  Tshapepca s;
  s.M = M;
  s.N = KM;
  s.arr = res.landcenter;
  s.meanshape = res.meanshape;
  s.numcomp = s.listed = numcomp;
  s.V = TarrayDD(KM + 1, numcomp + 1);
  s.d = TarrayD(numcomp + 1);
  for (int j = 1; j <= KM; ++j)
    s.V[j][1] = res.a[j];
  for (int c = 2; c <= numcomp; ++c) {
    s.d[c] = res.d[c - 1];
    const double f = !scaled ? 1 : s.d[c] > 0 ? 1 / std::sqrt(s.d[c]) : 0;
    for (int j = 1; j <= KM; ++j)
      s.V[j][c] = f * res.v[j][c - 1];
  }
  return s;
}

void TefacacForm::fillscoretable() {
  if (!ready()) return;
  fillshapescores(TMSFMXGrid1, asshapes(scaleCheck->isChecked()), arr->rownames, false);
  for (int c = 1; c <= numcomp; ++c)
    TMSFMXGrid1->Cells(c, 0) = componentname(c);
}

void TefacacForm::filloadtable() {
  if (!ready()) return;
  fillshapeloadings(TMSFMXGrid2, asshapes(false), efacoefficientnames(kmax));
  for (int c = 1; c <= numcomp; ++c)
    TMSFMXGrid2->Cells(c, 0) = componentname(c);
}

void TefacacForm::columnsplot1() {
  if (!ready() || pc1Combo->currentIndex() < 0) return;
  Tshapescatter o;
  o.cx = std::min(pc1Combo->currentIndex() + 1, numcomp);
  o.cy = std::min(std::max(0, pc2Combo->currentIndex()) + 1, numcomp);
  o.rowlabels = labelsCheck->isChecked();
  o.hulls = convexCheck->isChecked();
  o.ellipses = ellipseCheck->isChecked();
  o.tree = mstCheck->isChecked();
  o.treeinplane = true;
  o.grouplabels = grouplabelsCheck->isChecked();
  Tshapepca s = asshapes(scaleCheck->isChecked());
  drawshapescatter(grc1, s, *arr, efacoefficientnames(kmax), o);
  auto axistext = [](int c) {
    return c == 1 ? QStringLiteral("Commmon Allometric Component")
                  : QStringLiteral("Residual Shape Component ") + QString::number(c - 1);
  };
  grc1->xlabeltext = axistext(o.cx);
  grc1->ylabeltext = axistext(o.cy);
  PaintBox1->replot();
}

void TefacacForm::columnsplot2() {
  if (!ready() || compoCombo->currentIndex() < 0) return;
  if (first) {
    const QSignalBlocker quiet(scoreSpin);
    scoreSpin->setValue(0);
  }
  const double score = scoreSpin->value();
  const int c = std::min(compoCombo->currentIndex() + 1, numcomp);
  const int KM = 4 * kmax;
  TarrayD direction(KM + 1);
  // The common component is never scaled.
  const double e = c == 1 || !eigenvalCheck->isChecked() ? 1 : res.d[c - 1] > 0 ? std::sqrt(res.d[c - 1]) : 0;
  for (int j = 1; j <= KM; ++j)
    direction[j] = c == 1 ? res.a[j] : e * res.v[j][c - 1];
  drawefaoutline(grc2, efaoutlinealong(res.meanshape, direction, score, kmax, ea0, ec0), kmax);
  PaintBox2->replot();
  first = false;
}

void TefacacForm::columnsplot3() {
  if (!ready()) return;
  Tshapepca s;
  s.numcomp = numcomp - 1;
  s.d = res.d;
  s.total = res.total;
  drawshapescree(grc3, s, brstickCheck->isChecked());
  PaintBox3->replot();
}

}  // namespace lumo
