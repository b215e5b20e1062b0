/*
 * Applies a log-ratio transform to the rows of the selected cells and puts the results in the same
 * cells. execute() loads the selection into arr, refuses missing or negative values, notes in
 * haszero whether a zero occurs, then shows the window. The compute button hands runtransform the
 * method, haszero and zeroval as they stand at the click, with a copy of arr. In that work
 * replacezeros must come before logratios, which takes logarithms and lists the cells to write; an
 * error from either goes into plan.error.
 */
#include "analyses/sheet/compositionalUnit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdint>
#include <memory>

#include "analyses/sheet/transformparts.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/transformrun.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "sheet/transforms.h"

namespace lumo {

TcompositionalForm::TcompositionalForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("compositionalForm"), QStringLiteral("Compositional data"), 280,
                     190);
  auto* content = new QWidget(this);
  transformGroup = withname(new QGroupBox(QStringLiteral("Transform"), content), "transformGroup");
  alrRadio =
      withname(new QRadioButton(QStringLiteral("Additive logratio (ALR)"), transformGroup), "alrRadio");
  clrRadio = withname(new QRadioButton(QStringLiteral("Center logratio (CLR)"), transformGroup), "clrRadio");
  ilrRadio =
      withname(new QRadioButton(QStringLiteral("Isometric logratio (ILR)"), transformGroup), "ilrRadio");
  // Radio buttons with the same parent exclude each other, so from here on exactly one is checked
  // and computeButtonClick may treat "neither ALR nor CLR" as ILR.
  alrRadio->setChecked(true);
  auto* radios = new QVBoxLayout(transformGroup);
  for (QRadioButton* b : {alrRadio, clrRadio, ilrRadio})
    radios->addWidget(b);
  zeroEdit = withname(new QLineEdit(content), "zeroEdit");
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(transformGroup);
  auto* zero = new QHBoxLayout;
  zero->addWidget(new QLabel(QStringLiteral("Zero threshold"), content));
  zero->addWidget(zeroEdit);
  layout->addLayout(zero);
  layout->addStretch(1);

  Tbottompanel* panel = placetransformpanel(this, content, QStringLiteral("compositional.html"),
                                            QStringLiteral("Transform"), &computeButton);
  closeButton = panel->closeButton;
  helpButton = panel->helpButton;

  // The textChanged connection is made further down, so this text does not reach zeroEditChange
  // and zeroval is set by hand to match.
  zeroEdit->setText(QString::fromStdString(formatg(0.01)));
  zeroval = 0.01;
  connect(zeroEdit, &QLineEdit::textChanged, this, &TcompositionalForm::zeroEditChange);
  connect(computeButton, &QPushButton::clicked, this, &TcompositionalForm::computeButtonClick);
}

void TcompositionalForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacearray(arr, false)) return;
  haszero = false;
  for (int i = 1; i <= arr->numrows; i++)
    for (int j = 1; j <= arr->numcolumns; j++) {
      // The missing test precedes the sign test, so a missing value gets its own message whatever
      // the sign of its code.
      const double x = arr->arr[i][j];
      QString error;
      if (ismissing(x))
        error = QStringLiteral("Missing values not supported");
      else if (x < 0)
        error = QStringLiteral("Negative values not allowed for compositional data");
      if (!error.isEmpty()) {
        platform::showerror(error);
        // Dropping arr makes computeButtonClick return at once until a later execute() loads
        // acceptable data.
        arr.reset();
        hide();
        return;
      }
      if (x == 0) haszero = true;
    }
  show();
}

// An empty field or a lone "-" counts as an unfinished entry and quietly restores 0.01. A refused
// text leaves zeroval at the last accepted value: after 0.05, typing 0.05x still computes with
// 0.05.
void TcompositionalForm::zeroEditChange() {
  const QString text = zeroEdit->text();
  if (text.isEmpty() || text == QLatin1String("-")) {
    zeroval = 0.01;
    return;
  }
  double v = 0;
  if (!strictstrtofloat(text.toStdString(), decimalseparator(), v))
    platform::showerror(QStringLiteral("Invalid numerical value"));
  else if (v <= 0)
    platform::showerror(QStringLiteral("Zero threshold must be positive"));
  else
    zeroval = v;
}

namespace {

enum class Tlogratio { alr, clr, ilr };

// Multiplicative replacement of the zeros keeps each row's sum; a threshold that would take the
// whole sum (or more) leaves no positive parts to take the logarithm of, so such a row refuses the
// transform: false then, with the message in error.
bool replacezeros(Tmyarray& copy, double zeroval, QString& error) {
  TarrayDD& y = copy.arr;
  for (int i = 1; i <= copy.numrows; i++) {
    double S = 0;
    int a = 0;
    for (int j = 1; j <= copy.numcolumns; j++) {
      S += y[i][j];
      if (y[i][j] == 0) a++;
    }
    if (a == 0) continue;
    // A row of zeros has S = 0 and is refused here too, so the division by S below is not reached
    // with 0.
    if (a * zeroval >= S) {
      error = QStringLiteral("Zero threshold too large for row ") + copy.rownames[i - 1];
      return false;
    }
    // The row 0, 2, 8 with threshold 0.01 has S = 10 and a = 1: the zero becomes 0.01, the others
    // are scaled by 0.999 to 1.998 and 7.992, and the sum stays 10.
    for (int j = 1; j <= copy.numcolumns; j++)
      y[i][j] = y[i][j] == 0 ? zeroval : (1 - a * zeroval / S) * y[i][j];
  }
  return true;
}

// The transform of the copy's rows in place, and the cells of the results; steps of the whole work
// run from 0 to 2 M.
void logratios(Tmyarray& copy, Tlogratio method, Tcellwrites& writes, const Tstepfunction& step) {
  const int M = copy.numrows, N = copy.numcolumns;
  TarrayDD& y = copy.arr;
  TarrayD row(N + 1, 0.0), c(N + 1, 0.0);
  for (int i = 1; i <= M; i++) {
    if (step && i % 1024 == 1) step(i - 1, 2.0 * M);
    if (method == Tlogratio::alr) {
      // The divisor y[i][N] is overwritten last, so j must ascend. The row 1, 2, 4 gives ln 0.25,
      // ln 0.5 and 0.
      for (int j = 1; j <= N; j++)
        y[i][j] = std::log(y[i][j] / y[i][N]);
      continue;
    }
    for (int j = 1; j <= N; j++)
      row[j] = y[i][j];
    const double g = geomean(row);
    // For 1, 2, 4 the geometric mean is 2, so c is -0.693, 0, 0.693; these centred values add up
    // to 0.
    for (int j = 1; j <= N; j++)
      c[j] = std::log(y[i][j] / g);
    if (method == Tlogratio::clr) {
      for (int j = 1; j <= N; j++)
        y[i][j] = c[j];
      continue;
    }
    // Basis row k: -1 for each of the first k parts, then k, scaled to unit length.
    double head = 0;
    for (int k = 1; k < N; k++) {
      head += c[k];
      // With c = -0.693, 0, 0.693, k = 1 gives 0.693 / sqrt(2) = 0.490 and k = 2 gives (1.386 +
      // 0.693) / sqrt(6) = 0.849. The cast keeps k * k out of int arithmetic.
      y[i][k] = (k * c[k + 1] - head) / std::sqrt(k + double(k) * k);
    }
    // N parts have N - 1 isometric coordinates, so the last column is filled with 0.
    y[i][N] = 0;
  }
  writes.reserve(static_cast<std::size_t>(M) * static_cast<std::size_t>(N));
  for (int i = 1; i <= M; i++) {
    if (step && i % 1024 == 1) step(M + i - 1, 2.0 * M);
    for (int j = 1; j <= N; j++)
      writes.number(copy.datacolnums[j], copy.firstrow + i - 1, y[i][j]);
  }
}

}  // namespace

void TcompositionalForm::computeButtonClick() {
  TmainForm* m = mainForm();
  if (!m || !arr) return;
  const Tlogratio method = alrRadio->isChecked()   ? Tlogratio::alr
                           : clrRadio->isChecked() ? Tlogratio::clr
                                                   : Tlogratio::ilr;
  const bool zeros = haszero;
  const double threshold = zeroval;
  // The work transforms a copy of its own: the window keeps its data, and may close while it runs.
  auto copy = std::make_shared<Tmyarray>(*arr);
  QPointer<TcompositionalForm> self(this);
  // Widened before the multiplication, so a large selection does not overflow int.
  const std::int64_t values = static_cast<std::int64_t>(arr->numrows) * arr->numcolumns;
  runtransform(
      *m, values,
      [copy, method, zeros, threshold](Ttransformplan& plan, const Tstepfunction& step) {
        // Returning here leaves plan.writes empty, with the reason in plan.error.
        if (zeros && !replacezeros(*copy, threshold, plan.error)) return;
        plan.error = fpguarded([&] { logratios(*copy, method, plan.writes, step); });
      },
      [self](bool written) {
        // The window stays open when nothing was written, so another threshold or method can be
        // tried; self is null if the window was destroyed meanwhile.
        if (written && self) self->close();
      });
}

void TcompositionalForm::closeButtonClick() { close(); }

}  // namespace lumo
