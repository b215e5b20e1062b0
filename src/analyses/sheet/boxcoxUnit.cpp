#include "analyses/sheet/boxcoxUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "analyses/sheet/transformparts.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/transformrun.h"
#include "app/windowparts.h"
#include "numlib/brentminimum.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "platform/dialogs.h"
#include "sheet/transforms.h"

namespace lumo {

namespace {

QString sixdigits(double x) { return QString::fromStdString(formatg(x, 6, 2)); }

// Values of one block of the likelihood's sums.
constexpr std::int64_t likelihoodblock = 1 << 15;

// Runs body(lo, hi) over values lo..hi of 1..n, block by block on all cores, step(blocks done,
// blocks) between rounds of two blocks a core, the blocks' floating-point faults raised on the
// calling thread too, where the guard looks for them.
template <class Body, class Step>
void overblocks(int n, Body&& body, Step&& step) {
  parallelblocks(
      n, likelihoodblock,
      [&](std::int64_t from, std::int64_t to) { body(static_cast<int>(from + 1), static_cast<int>(to)); },
      [&](double done, double total) { step(done, total); });
}

// The sum of term(i) over 1..n, each block's sum made on its own and the blocks' sums added in
// order, so that it is the same on any number of cores.
template <class Term, class Step>
double blocksum(int n, Term&& term, Step&& step) {
  std::vector<double> sums(static_cast<std::size_t>((n + likelihoodblock - 1) / likelihoodblock), 0.0);
  overblocks(
      n,
      [&](int lo, int hi) {
        double sum = 0;
        for (int i = lo; i <= hi; i++)
          sum += term(i);
        sums[static_cast<std::size_t>((lo - 1) / likelihoodblock)] = sum;
      },
      step);
  double total = 0;
  for (double sum : sums)
    total += sum;
  return total;
}

// Minus the profile log likelihood of lambda over values 1..n of vec (1e100 outside the open
// interval -4 to 4), tvec holding the transformed values; step(share) now and then with the share
// of the work done. The search takes some 30 to 40 values of the likelihood: at 10^7 values a
// quarter of a second's work each on one core.
template <class Step>
double objective(const TarrayD& vec, TarrayD& tvec, int n, double lambda, Step&& step) {
  if (lambda <= -4 || lambda >= 4) return 1e100;
  const std::size_t blocks = static_cast<std::size_t>((n + likelihoodblock - 1) / likelihoodblock);
  std::vector<double> sums(blocks, 0.0), logs(blocks, 0.0);
  overblocks(
      n,
      [&](int lo, int hi) {
        double sum = 0, S = 0;
        for (int i = lo; i <= hi; i++) {
          const double t = TboxcoxForm::transformed(vec[i], lambda);
          tvec[i] = t;
          sum += t;
          S += std::log(vec[i]);
        }
        sums[static_cast<std::size_t>((lo - 1) / likelihoodblock)] = sum;
        logs[static_cast<std::size_t>((lo - 1) / likelihoodblock)] = S;
      },
      [&](double done, double all) { step(0.5 * done / all); });
  double sum = 0, S = 0;
  for (std::size_t b = 0; b < blocks; b++) {
    sum += sums[b];
    S += logs[b];
  }
  const double m = sum / n;
  const double ss = blocksum(
      n, [&](int i) { return (tvec[i] - m) * (tvec[i] - m); },
      [&](double done, double blocks) { step(0.5 + 0.5 * done / blocks); });
  const double s2 = ss / (n - 1);
  return -(-(n / 2.0) * std::log(s2) + (lambda - 1) * S);
}

// The bracket from -4 and 0, then Brent's search in it: the lambda of the least f, fmin its value.
template <class F>
double estimatelambda(const F& f, double& fmin) {
  double ax = -4, bx = 0, cx = 0, fa = 0, fb = 0, fc = 0;
  mnbrak(ax, bx, cx, fa, fb, fc, f);
  double xmin = 0;
  fmin = brent(ax, bx, cx, 1e-6, xmin, f);
  return xmin;
}

// The estimate of a large selection, made off the UI thread from a copy of the values.
struct Tlambdarun {
  TarrayD vec, tvec;
  int N = 0;
  double lambda = 0, fmin = 0;
  QString error;
};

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
  ProgressBar1 = panel->progressbar(QStringLiteral("ProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();

  // Every change of the text counts, also the estimate execute writes there, so that lambda is
  // always what the box shows.
  connect(lambdaEdit, &QLineEdit::textChanged, this, &TboxcoxForm::lambdaEditChange);
  connect(computeButton, &QPushButton::clicked, this, &TboxcoxForm::computeButtonClick);
}

void TboxcoxForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  // An estimate still running is of the selection before.
  task_->stop();
  if (!m->replacecolumns(columns)) return;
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
    refuse();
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
  // A lambda typed is weighed with tvec as well, also while or after a background estimate.
  tvec.setlength(N + 1, 0.0);
  if (N > foregroundtransformvalues) {
    estimateinbackground();
    return;
  }
  double estimate = 0;
  if (!runguarded([&] { estimate = optimizelambda(vec); })) {
    refuse();
    return;
  }
  showestimate(estimate);
}

void TboxcoxForm::refuse() {
  columns.reset();
  N = 0;
  hide();
}

void TboxcoxForm::showestimate(double estimate) {
  lambdaval = estimate;
  const QString text = sixdigits(estimate);
  // The same text again raises no change, and lambda must still become what the box shows.
  if (lambdaEdit->text() == text)
    lambdaEditChange();
  else
    lambdaEdit->setText(text);
  show();
}

// The window shows at once with its bar; Stop leaves lambda and the log likelihood as they were,
// and the new values ready for a lambda typed.
void TboxcoxForm::estimateinbackground() {
  auto run = std::make_shared<Tlambdarun>();
  run->vec = vec;
  run->N = N;
  show();
  task_->start(
      {lambdaEdit, computeButton},
      [run](Ttaskcontrol& ctl) {
        run->tvec.setlength(run->vec.length(), 0.0);
        // The search takes some 30 to 40 values of the likelihood; the bar counts them.
        int evaluations = 0;
        auto f = [&](double lambda) {
          const double value = objective(run->vec, run->tvec, run->N, lambda, [&](double share) {
            ctl.step(evaluations + share, std::max(40.0, evaluations + 5.0));
          });
          ++evaluations;
          return value;
        };
        run->error = fpguarded([&] { run->lambda = estimatelambda(f, run->fmin); });
      },
      [this, run](bool completed) {
        if (!completed) return;
        if (!run->error.isEmpty()) {
          platform::showerror(run->error);
          refuse();
          return;
        }
        loglikeLabel->setText(sixdigits(-run->fmin));
        showestimate(run->lambda);
      });
}

TboxcoxForm::~TboxcoxForm() { task_.reset(); }

double TboxcoxForm::func(double lambda) {
  return objective(vec, tvec, N, lambda, [](double) {});
}

void TboxcoxForm::mnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc) {
  lumo::mnbrak(ax, bx, cx, fa, fb, fc, [this](double l) { return func(l); });
}

double TboxcoxForm::brent(double ax, double bx, double cx, double tol, double& xmin) {
  return lumo::brent(ax, bx, cx, tol, xmin, [this](double l) { return func(l); });
}

double TboxcoxForm::optimizelambda(TarrayD& values) {
  tvec.setlength(values.length(), 0.0);
  double fmin = 0;
  const double xmin = estimatelambda([this](double l) { return func(l); }, fmin);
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
              [lambda, least](std::size_t, double v) { return transformed(shift(v, least), lambda); });
        });
      },
      [self](bool written) {
        if (written && self) self->close();
      });
}

void TboxcoxForm::closeButtonClick() { close(); }

}  // namespace lumo
