/*
 * Runs a command window that centres, turns and flips a selection of 2-D landmarks held as x, y
 * column pairs, one configuration per row. execute takes the selection into arr and fills its
 * gaps; the edit box handler keeps rotval up to date as the user types. OK checks the copy, lets
 * transform work on a second copy while the radio buttons can still be read, and hands the result
 * to a run that writes it back. After that the window closes.
 */
#include "analyses/landmarks/landtransUnit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "analyses/landmarks/landmarkparts.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "app/transformrun.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

TlandtransForm::TlandtransForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("landtransForm"), QStringLiteral("Transform landmarks"), 300, 240);
  rotGroup = withname(new QGroupBox(QStringLiteral("Rotation (degrees)"), this), "rotGroup");
  rot0Radio = withname(new QRadioButton(QStringLiteral("0"), rotGroup), "rot0Radio");
  rotm90Radio = withname(new QRadioButton(QStringLiteral("-90"), rotGroup), "rotm90Radio");
  rot90Radio = withname(new QRadioButton(QStringLiteral("90"), rotGroup), "rot90Radio");
  rot180Radio = withname(new QRadioButton(QStringLiteral("180"), rotGroup), "rot180Radio");
  rotarbRadio = withname(new QRadioButton(QStringLiteral("Arbitrary"), rotGroup), "rotarbRadio");
  rotEdit = withname(new QLineEdit(QStringLiteral("0"), rotGroup), "rotEdit");
  // Radio buttons exclude each other within one parent, so the rotation and flip groups each keep
  // a choice of their own. rotarbRadio's toggled signal comes only on a change, so the edit box is
  // disabled by hand to match the initial 0.
  rot0Radio->setChecked(true);
  rotEdit->setEnabled(false);
  auto* rl = new QVBoxLayout(rotGroup);
  for (QRadioButton* b : {rot0Radio, rotm90Radio, rot90Radio, rot180Radio})
    rl->addWidget(b);
  auto* arbitrary = new QHBoxLayout;
  arbitrary->addWidget(rotarbRadio);
  arbitrary->addWidget(rotEdit);
  rl->addLayout(arbitrary);

  flipGroup = withname(new QGroupBox(QStringLiteral("Flip"), this), "flipGroup");
  flipnoneRadio = withname(new QRadioButton(QStringLiteral("None"), flipGroup), "flipnoneRadio");
  fliptopRadio = withname(new QRadioButton(QStringLiteral("Top-bottom"), flipGroup), "fliptopRadio");
  flipleftRadio = withname(new QRadioButton(QStringLiteral("Left-right"), flipGroup), "flipleftRadio");
  flipnoneRadio->setChecked(true);
  auto* fl = new QVBoxLayout(flipGroup);
  for (QRadioButton* b : {flipnoneRadio, fliptopRadio, flipleftRadio})
    fl->addWidget(b);
  fl->addStretch(1);

  computeButton = withname(new QPushButton(QStringLiteral("OK"), this), "computeButton");
  closeButton = withname(new QPushButton(QStringLiteral("Close"), this), "closeButton");
  auto* groups = new QHBoxLayout;
  groups->addWidget(rotGroup);
  groups->addWidget(flipGroup);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(helpbutton(this, QStringLiteral("landtrans.html")));
  buttons->addStretch(1);
  buttons->addWidget(computeButton);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups, 1);
  layout->addLayout(buttons);

  connect(rotarbRadio, &QRadioButton::toggled, this, &TlandtransForm::rotRadioChange);
  connect(rotEdit, &QLineEdit::textChanged, this, &TlandtransForm::rotEditChange);
  connect(computeButton, &QPushButton::clicked, this, &TlandtransForm::computeButtonClick);
  connect(closeButton, &QPushButton::clicked, this, &TlandtransForm::closeButtonClick);
}

TlandtransForm::~TlandtransForm() {
  // The main form can be gone by the time this window is destroyed; the copy is given back only
  // while it exists.
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TlandtransForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacearray(arr, false)) return;
  // The means go into the copy itself, so cells that were missing enter the centroid and the turn
  // as ordinary values.
  meansubstitute(arr->arr);
  show();
}

void TlandtransForm::rotRadioChange() { rotEdit->setEnabled(rotarbRadio->isChecked()); }

// Read as the user types, so that "" and a lone "-" on the way to a number count as 0 and a text
// that is no number keeps the angle typed before.
void TlandtransForm::rotEditChange() {
  const QString text = rotEdit->text();
  if (text.isEmpty() || text == QLatin1String("-")) {
    rotval = 0;
    return;
  }
  double v = 0;
  if (strictstrtofloat(text.toStdString(), decimalseparator(), v))
    rotval = v;
  else
    platform::showerror(QStringLiteral("Invalid numerical value"));
}

// One centroid is taken over all M rows and L landmarks, so the configurations keep their places
// relative to each other. It is subtracted and not added back: the points (1, 2) and (3, 6) have
// the centroid (2, 4) and become (-1, -2) and (1, 2), even with no turn or flip chosen. M and L
// must be at least 1, as both divide the sums.
void TlandtransForm::transform(TarrayDD& X, int M, int L) const {
  double cx = 0, cy = 0;
  for (int i = 1; i <= M; i++)
    for (int l = 1; l <= L; l++) {
      cx += X.at(i, 2 * l - 1);
      cy += X.at(i, 2 * l);
    }
  // The cast comes first, so that M times L is a floating-point product and cannot overflow an
  // int.
  cx /= static_cast<double>(M) * L;
  cy /= static_cast<double>(M) * L;
  const double a = rotval * std::numbers::pi / 180;
  const double ca = std::cos(a), sa = std::sin(a);
  for (int i = 1; i <= M; i++)
    for (int l = 1; l <= L; l++) {
      const double x = X.at(i, 2 * l - 1) - cx, y = X.at(i, 2 * l) - cy;
      // Both new coordinates are made from the old x and y, hence the separate xr and yr. The
      // fixed angles only swap and negate, which is exact; cosine and sine serve the typed angle
      // alone.
      double xr = x, yr = y;
      if (rotm90Radio->isChecked()) {
        xr = -y;
        yr = x;
      } else if (rot90Radio->isChecked()) {
        xr = y;
        yr = -x;
      } else if (rot180Radio->isChecked()) {
        xr = -x;
        yr = -y;
      } else if (rotarbRadio->isChecked()) {
        xr = x * ca - y * sa;
        yr = x * sa + y * ca;
      }
      // The flip follows the turn and so mirrors the already turned shape; in the other order a
      // quarter turn would exchange top-bottom and left-right.
      if (fliptopRadio->isChecked()) yr = -yr;
      if (flipleftRadio->isChecked()) xr = -xr;
      X.at(i, 2 * l - 1) = xr;
      X.at(i, 2 * l) = yr;
    }
}

void TlandtransForm::computeButtonClick() {
  // Without a whole landmark (a single cell, one column) there is nothing to turn.
  if (arr && arr->numcolumns >= 2) {
    // Integer division drops an unpaired last column: 5 columns give L = 2, and the fifth takes no
    // part in the check or the turn.
    const int M = arr->numrows, L = arr->numcolumns / 2;
    bool complete = true;
    for (int i = 1; i <= M; i++)
      for (int j = 1; j <= 2 * L; j++)
        if (ismissing(arr->arr.at(i, j))) complete = false;
    // A column of "?" alone has no mean to stand in for its cells.
    if (!complete) {
      platform::showerror(QStringLiteral("Missing values not supported"));
    } else {
      // The window closes as the run starts, so the run holds what it writes.
      auto X = std::make_shared<TarrayDD>(arr->arr);
      // Done before the run starts, because transform reads the radio buttons and rotval of this
      // window.
      transform(*X, M, L);
      if (TmainForm* m = mainForm())
        runtransform(*m, static_cast<std::int64_t>(M) * 2 * L,
                     [X, block = landmarkblock(*arr), L](Ttransformplan& plan, const Tstepfunction& step) {
                       landmarkplan(block, *X, 2 * L, nullptr, plan, step);
                     });
    }
  }
  // Reached on each path, so the window also closes after a refusal or when there was no landmark
  // to turn.
  close();
}

void TlandtransForm::closeButtonClick() { close(); }

}  // namespace lumo
