#include "analyses/sheet/boxcoxUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <cmath>
#include <memory>

#include "analyses/sheet/transformparts.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/transformrun.h"
#include "app/windowparts.h"
#include "numlib/brentminimum.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "sheet/transforms.h"

namespace lumo {

namespace {

QString sixdigits(double x) { return QString::fromStdString(formatg(x, 6, 2)); }

}  // namespace

TboxcoxForm::TboxcoxForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("boxcoxForm"), QStringLiteral("Box-Cox transformation"), 260, 130);
  auto* content = new QWidget(this);
  lambdaEdit = withname(new QLineEdit(content), "lambdaEdit");
  loglikeLabel = withname(new QLabel(content), "loglikeLabel");
  auto* grid = new QGridLayout(content);
  grid->addWidget(new QLabel(QStringLiteral("Lambda:"), content), 0, 0);
  grid->addWidget(lambdaEdit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Log likelihood:"), content), 1, 0);
  grid->addWidget(loglikeLabel, 1, 1);
  grid->setRowStretch(2, 1);

  Tbottompanel* panel = placetransformpanel(this, content, QStringLiteral("boxcox.html"),
                                            QStringLiteral("Transform"), &computeButton);
  closeButton = panel->closeButton;
  helpButton = panel->helpButton;

  // Every change of the text counts, also the estimate execute writes there, so that lambda is
  // always what the box shows.
  connect(lambdaEdit, &QLineEdit::textChanged, this, &TboxcoxForm::lambdaEditChange);
  connect(computeButton, &QPushButton::clicked, this, &TboxcoxForm::computeButtonClick);
}

void TboxcoxForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacecolumns(columns)) return;
  cols = static_cast<int>(columns->columnlist.size());
  N = 0;
  minval = missingvalue;
  double maxval = -missingvalue;
  for (const TcolumnP& c : columns->columnlist) {
    if (c->vec.length() == 0) continue;  // a String column
    for (int k = 1; k <= c->nall; k++) {
      const double x = c->vec[k];
      if (ismissing(x)) continue;
      N++;
      minval = std::min(minval, x);
      maxval = std::max(maxval, x);
    }
  }
  // Without two different values the likelihood has no maximum.
  if (N < 2 || minval == maxval) {
    platform::showerror(QStringLiteral("Box-Cox needs at least two different values"));
    columns.reset();
    N = 0;
    hide();
    return;
  }
  if (minval <= 0)
    platform::showwarning(QStringLiteral("Adding ") + QString::fromStdString(formatg(1 - minval)) +
                          QStringLiteral(" to avoid zero or negative input values"));
  vec.setlength(N + 1, 0.0);
  int i = 0;
  for (const TcolumnP& c : columns->columnlist) {
    if (c->vec.length() == 0) continue;
    for (int k = 1; k <= c->nall; k++)
      if (!ismissing(c->vec[k])) vec[++i] = shifted(c->vec[k]);
  }
  double estimate = 0;
  if (!runguarded([&] { estimate = optimizelambda(vec); })) {
    columns.reset();
    N = 0;
    hide();
    return;
  }
  lambdaval = estimate;
  const QString text = sixdigits(estimate);
  // The same text again raises no change, and lambda must still become what the box shows.
  if (lambdaEdit->text() == text)
    lambdaEditChange();
  else
    lambdaEdit->setText(text);
  show();
}

double TboxcoxForm::func(double lambda) {
  if (lambda <= -4 || lambda >= 4) return 1e100;
  double sum = 0, S = 0;
  for (int i = 1; i <= N; i++) {
    const double t = transformed(vec[i], lambda);
    tvec[i] = t;
    sum += t;
    S += std::log(vec[i]);
  }
  const double m = sum / N;
  double ss = 0;
  for (int i = 1; i <= N; i++)
    ss += (tvec[i] - m) * (tvec[i] - m);
  const double s2 = ss / (N - 1);
  return -(-(N / 2.0) * std::log(s2) + (lambda - 1) * S);
}

void TboxcoxForm::mnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc) {
  lumo::mnbrak(ax, bx, cx, fa, fb, fc, [this](double l) { return func(l); });
}

double TboxcoxForm::brent(double ax, double bx, double cx, double tol, double& xmin) {
  return lumo::brent(ax, bx, cx, tol, xmin, [this](double l) { return func(l); });
}

double TboxcoxForm::optimizelambda(TarrayD& values) {
  tvec.setlength(values.length(), 0.0);
  double ax = -4, bx = 0, cx = 0, fa = 0, fb = 0, fc = 0;
  mnbrak(ax, bx, cx, fa, fb, fc);
  double xmin = 0;
  const double fmin = brent(ax, bx, cx, 1e-6, xmin);
  loglikeLabel->setText(sixdigits(-fmin));
  return xmin;
}

void TboxcoxForm::lambdaEditChange() {
  const QString text = lambdaEdit->text();
  if (text.isEmpty() || text == QLatin1String("-")) {
    lambdaval = 0;
    return;
  }
  double v = 0;
  if (!strictstrtofloat(text.toStdString(), decimalseparator(), v)) {
    platform::showerror(QStringLiteral("Invalid numerical value"));
    return;
  }
  if (v < -4 || v > 4) {
    platform::showerror(QStringLiteral("Lambda must be between -4 and 4"));
    return;
  }
  lambdaval = v;
  if (N < 2) return;
  double loglike = 0;
  if (runguarded([&] { loglike = -func(v); })) loglikeLabel->setText(sixdigits(loglike));
}

void TboxcoxForm::computeButtonClick() {
  TmainForm* m = mainForm();
  if (!m || !columns || N < 2) return;
  const double lambda = lambdaval, least = minval;
  // The work has a copy of its own of the numeric columns: the window may close while it runs.
  auto copy = std::make_shared<Tcolumns>();
  for (const TcolumnP& col : columns->columnlist)
    if (col->vec.length() > 0) copy->columnlist.push_back(std::make_unique<Tcolumn>(*col));
  QPointer<TboxcoxForm> self(this);
  runtransform(
      *m, N,
      [copy, lambda, least](Ttransformplan& plan, const Tstepfunction& step) {
        plan.error = fpguarded([&] {
          rewriteknownvalues(
              *copy, plan.writes, step, [](const Tcolumn&) { return true; },
              [lambda, least](std::size_t, double v) {
                return transformed(shift(v, least), lambda);
              });
        });
      },
      [self](bool written) {
        if (written && self) self->close();
      });
}

void TboxcoxForm::closeButtonClick() { close(); }

}  // namespace lumo
