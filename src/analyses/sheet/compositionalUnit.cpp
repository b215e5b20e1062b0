#include "analyses/sheet/compositionalUnit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "analyses/sheet/transformparts.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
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
      const double x = arr->arr[i][j];
      QString error;
      if (ismissing(x))
        error = QStringLiteral("Missing values not supported");
      else if (x < 0)
        error = QStringLiteral("Negative values not allowed for compositional data");
      if (!error.isEmpty()) {
        platform::showerror(error);
        arr.reset();
        hide();
        return;
      }
      if (x == 0) haszero = true;
    }
  show();
}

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

void TcompositionalForm::computeButtonClick() {
  TmainForm* m = mainForm();
  if (!m || !arr) return;
  const int M = arr->numrows, N = arr->numcolumns;
  TarrayDD y = arr->arr;

  // Multiplicative replacement keeps each row's sum; a threshold that would take the whole sum (or
  // more) leaves no positive parts to take the logarithm of, so such a row refuses the transform.
  if (haszero) {
    for (int i = 1; i <= M; i++) {
      double S = 0;
      int a = 0;
      for (int j = 1; j <= N; j++) {
        S += y[i][j];
        if (y[i][j] == 0) a++;
      }
      if (a == 0) continue;
      if (a * zeroval >= S) {
        platform::showerror(QStringLiteral("Zero threshold too large for row ") + arr->rownames[i - 1]);
        return;
      }
      for (int j = 1; j <= N; j++)
        y[i][j] = y[i][j] == 0 ? zeroval : (1 - a * zeroval / S) * y[i][j];
    }
  }

  auto transform = [&] {
    TarrayD row(N + 1, 0.0), c(N + 1, 0.0);
    for (int i = 1; i <= M; i++) {
      if (alrRadio->isChecked()) {
        for (int j = 1; j <= N; j++)
          y[i][j] = std::log(y[i][j] / y[i][N]);
        continue;
      }
      for (int j = 1; j <= N; j++)
        row[j] = y[i][j];
      const double g = geomean(row);
      for (int j = 1; j <= N; j++)
        c[j] = std::log(y[i][j] / g);
      if (clrRadio->isChecked()) {
        for (int j = 1; j <= N; j++)
          y[i][j] = c[j];
        continue;
      }
      // Basis row k: -1 for each of the first k parts, then k, scaled to unit length.
      double head = 0;
      for (int k = 1; k < N; k++) {
        head += c[k];
        y[i][k] = (k * c[k + 1] - head) / std::sqrt(k + double(k) * k);
      }
      y[i][N] = 0;
    }
  };
  auto commit = [&] {
    writesheet(*m, [&](Tgridmodel& grid) {
      Tcellwrites writes;
      writes.reserve(static_cast<std::size_t>(M) * static_cast<std::size_t>(N));
      for (int i = 1; i <= M; i++)
        for (int j = 1; j <= N; j++)
          writes.number(arr->datacolnums[j], arr->firstrow + i - 1, y[i][j]);
      writes.apply(grid);
    });
  };
  if (runguarded(transform, commit)) close();
}

void TcompositionalForm::closeButtonClick() { close(); }

}  // namespace lumo
