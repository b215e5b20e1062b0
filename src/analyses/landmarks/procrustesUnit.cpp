#include "analyses/landmarks/procrustesUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdint>
#include <memory>

#include "analyses/landmarks/landmarkparts.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "app/transformrun.h"
#include "app/windowparts.h"
#include "numlib/procrustes.h"
#include "platform/dialogs.h"

namespace lumo {

TprocrustesForm::TprocrustesForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("procrustesForm"), QStringLiteral("Procrustes fit"), 280, 250);
  dimGroup = withname(new QGroupBox(QStringLiteral("Dimensionality"), this), "dimGroup");
  Radio2D = withname(new QRadioButton(QStringLiteral("2D"), dimGroup), "Radio2D");
  Radio3D = withname(new QRadioButton(QStringLiteral("3D"), dimGroup), "Radio3D");
  Radio2D->setChecked(true);
  auto* dims = new QHBoxLayout(dimGroup);
  dims->addWidget(Radio2D);
  dims->addWidget(Radio3D);
  majorCheck = namedcheckbox("majorCheck", "Rotate to major axis", true);
  rescaleCheck = namedcheckbox("rescaleCheck", "Keep size (only translate+rotate)");
  addsizeCheck = namedcheckbox("addsizeCheck", "Add size column");
  mirrorCheck = namedcheckbox("mirrorCheck", "Allow mirroring", true);
  computeButton = withname(new QPushButton(QStringLiteral("OK"), this), "computeButton");
  closeButton = withname(new QPushButton(QStringLiteral("Close"), this), "closeButton");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(dimGroup);
  for (QCheckBox* box : {majorCheck, rescaleCheck, addsizeCheck, mirrorCheck})
    layout->addWidget(box);
  layout->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(helpbutton(this, QStringLiteral("procrustes.html")));
  buttons->addStretch(1);
  buttons->addWidget(computeButton);
  buttons->addWidget(closeButton);
  layout->addLayout(buttons);

  connect(Radio3D, &QRadioButton::toggled, this, &TprocrustesForm::Radio3DChange);
  connect(computeButton, &QPushButton::clicked, this, &TprocrustesForm::computeButtonClick);
  connect(closeButton, &QPushButton::clicked, this, &TprocrustesForm::closeButtonClick);
}

TprocrustesForm::~TprocrustesForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TprocrustesForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacearray(arr, false)) return;
  Radio3DChange();
  show();
}

void TprocrustesForm::Radio3DChange() {
  // A fit in 3-D always allows reflections; the 2-D choice comes back as it was left.
  if (Radio3D->isChecked()) mirrorCheck->setChecked(true);
  mirrorCheck->setEnabled(!Radio3D->isChecked());
}

void TprocrustesForm::computeButtonClick() {
  procrustes();
  close();
}

void TprocrustesForm::closeButtonClick() { close(); }

void TprocrustesForm::procrustes() {
  if (!arr) return;
  const int M = arr->numrows, columns = arr->numcolumns, k = Radio3D->isChecked() ? 3 : 2;
  if (M < 2 || columns < 4) {
    platform::showerror(QStringLiteral("At least 2 rows and 4 columns required"));
    return;
  }
  if (columns % k != 0) {
    platform::showerror(QStringLiteral("Wrong number of columns"));
    return;
  }
  // The fit has no rule for a missing coordinate, nor for a configuration of one point, which
  // cannot be brought to unit size: such input is refused before anything is computed.
  for (int i = 1; i <= M; i++)
    for (int j = 1; j <= columns; j++)
      if (ismissing(arr->arr.at(i, j))) {
        platform::showerror(QStringLiteral("Missing values not supported"));
        return;
      }
  {
    TarrayDD centred = arr->arr;
    TarrayD S;
    centreconfigurations(centred, M, columns / k, k, S);
    for (int i = 1; i <= M; i++)
      if (S.at(i) == 0) {
        platform::showerror(QStringLiteral("Zero centroid size in row ") + arr->rownames.value(i - 1));
        return;
      }
  }
  if (k == 3) {
    procrustes3d(M, columns / 3, arr->firstrow, arr->firstcol);
    return;
  }
  fit(2);
}

void TprocrustesForm::procrustes3d(int /*n*/, int /*k*/, int /*rowstart*/, int /*colstart*/) {
  // The write-back finds every cell through the copy's own column numbers.
  fit(3);
}

namespace {

// What a fit reads and makes: its own copy, since the window closes as the run starts.
struct Tprocrustesrun {
  TarrayDD X;
  TarrayD S;
  Tlandmarkblock block;
  Tprocrustesoptions options;
  int M = 0, columns = 0, dim = 2;
  bool addsize = false;
};

// The fit takes most of the bar; the cells of its results the rest.
constexpr double fitshare = 0.8;

void fitplan(Tprocrustesrun& run, Ttransformplan& plan, const Tstepfunction& step) {
  const Tstepfunction fitstep = [&step](double done, double total) {
    if (step) step(fitshare * done / total, 1);
  };
  const int N = run.columns / run.dim;
  if (run.dim == 2) {
    procrustes2d(run.X, run.M, N, run.options, run.S, fitstep);
  } else if (!procrustes3d(run.X, run.M, N, run.options, run.S, fitstep)) {
    // The fit has said why.
    plan.refused = true;
    return;
  }
  landmarkplan(run.block, run.X, run.columns, run.addsize ? &run.S : nullptr, plan,
               [&step](double done, double total) {
                 if (step) step(fitshare + (1 - fitshare) * done / total, 1);
               });
}

}  // namespace

void TprocrustesForm::fit(int dim) {
  TmainForm* m = mainForm();
  if (!m) return;
  auto run = std::make_shared<Tprocrustesrun>();
  run->X = arr->arr;
  run->block = landmarkblock(*arr);
  run->M = arr->numrows;
  run->columns = arr->numcolumns;
  run->dim = dim;
  run->options.majoraxis = majorCheck->isChecked();
  run->options.keepsize = rescaleCheck->isChecked();
  // A fit in 3-D always allows reflections.
  run->options.allowmirror = dim == 3 || mirrorCheck->isChecked();
  run->addsize = addsizeCheck->isChecked();
  const std::int64_t values = static_cast<std::int64_t>(run->M) * run->columns;
  runtransform(*m, values,
               [run](Ttransformplan& plan, const Tstepfunction& step) { fitplan(*run, plan, step); });
}

}  // namespace lumo
