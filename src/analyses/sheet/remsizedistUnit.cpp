#include "analyses/sheet/remsizedistUnit.h"

#include <QGroupBox>
#include <QHBoxLayout>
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
#include "numlib/eigen.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "sheet/transforms.h"

namespace lumo {

TremsizedistForm::TremsizedistForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("remsizedistForm"), QStringLiteral("Remove size from distances"),
                     260, 170);
  auto* content = new QWidget(this);
  methodGroup = withname(new QGroupBox(QStringLiteral("Method"), content), "methodGroup");
  RadioIsoBurnaby =
      withname(new QRadioButton(QStringLiteral("Isometric Burnaby"), methodGroup), "RadioIsoBurnaby");
  RadioAlloBurnaby =
      withname(new QRadioButton(QStringLiteral("Allometric Burnaby"), methodGroup), "RadioAlloBurnaby");
  RadioAlloStandard =
      withname(new QRadioButton(QStringLiteral("Allometric vs. standard"), methodGroup), "RadioAlloStandard");
  RadioIsoBurnaby->setChecked(true);
  auto* methods = new QVBoxLayout(methodGroup);
  for (QRadioButton* b : {RadioIsoBurnaby, RadioAlloBurnaby, RadioAlloStandard})
    methods->addWidget(b);
  (new QVBoxLayout(content))->addWidget(methodGroup);

  closeButton = placetransformpanel(this, content, QStringLiteral("remsizedist.html"), QStringLiteral("OK"),
                                    &computeButton)
                    ->closeButton;
  connect(computeButton, &QPushButton::clicked, this, &TremsizedistForm::computeButtonClick);
}

void TremsizedistForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacearray(arr, false)) return;
  // One specimen has no covariance, and the allometric fit no slope.
  QString error =
      arr->numrows < 2 ? QStringLiteral("Remove size needs at least two rows") : emptycolumnerror(*arr);
  if (!error.isEmpty()) {
    platform::showerror(error);
    arr.reset();
    hide();
    return;
  }
  meansubstitute(arr->arr);
  show();
}

void TremsizedistForm::computeButtonClick() {
  if (arr) burnaby();
  close();
}

void TremsizedistForm::closeButtonClick() { close(); }

namespace {

// The sample covariance matrix (divisor M - 1) of the N columns of x over its M rows; step(rows
// done, M) now and then.
void covariance(const TarrayDD& x, TarrayDD& carr, int M, int N, const Tstepfunction& step = {}) {
  TarrayD means(N + 1, 0.0);
  for (int i = 1; i <= M; i++)
    for (int j = 1; j <= N; j++)
      means[j] += x[i][j];
  for (int j = 1; j <= N; j++)
    means[j] /= M;
  carr.setlength(N + 1, N + 1, 0.0);
  TarrayD d(N + 1, 0.0);
  for (int i = 1; i <= M; i++) {
    if (step && i % 1024 == 1) step(i - 1, M);
    for (int j = 1; j <= N; j++)
      d[j] = x[i][j] - means[j];
    for (int j = 1; j <= N; j++)
      for (int l = j; l <= N; l++)
        carr[j][l] += d[j] * d[l];
  }
  for (int j = 1; j <= N; j++)
    for (int l = j; l <= N; l++)
      carr[l][j] = carr[j][l] /= (M - 1);
}

enum class Tsizemethod { isometric, allometric, standard };

// Every column against the first as the size standard, which is left unchanged, so that every column
// (the standard itself too, with slope 1) is fitted against it.
void againststandard(const TarrayDD& x, TarrayDD& y, int M, int N, const Tstepfunction& step) {
  double sbar = 0;
  for (int i = 1; i <= M; i++)
    sbar += x[i][1];
  sbar /= M;
  TarrayD u(M + 1, 0.0), w(M + 1, 0.0), sig(M + 1, 1.0);
  for (int i = 1; i <= M; i++)
    u[i] = std::log(x[i][1]);
  for (int k = 1; k <= N; k++) {
    if (step) step(k - 1, N);
    for (int i = 1; i <= M; i++)
      w[i] = std::log(x[i][k]);
    double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
    bool err = false;
    linefit(u, w, M, sig, 0, a, b, siga, sigb, chi2, q, false, err);
    for (int i = 1; i <= M; i++)
      y[i][k] = x[i][k] * std::pow(sbar / x[i][1], b);
  }
}

// The rows projected onto the space orthogonal to the size axis, on log10 values for the allometric
// form (in x).
void projection(TarrayDD& x, TarrayDD& y, int M, int N, bool logs, const Tstepfunction& step) {
  if (logs)
    for (int i = 1; i <= M; i++) {
      if (step && i % 1024 == 1) step(0, 2);
      for (int j = 1; j <= N; j++)
        x[i][j] = std::log10(x[i][j]);
    }
  TarrayDD c, v(N + 1, N + 1, 0.0);
  TarrayD d;
  // The covariance takes the first half of the bar's share, the rows' projection the second.
  covariance(x, c, M, N, [&step](double done, double total) {
    if (step) step(done / total, 2);
  });
  std::int32_t iter = 0;
  eigensymmetric(c, N, d, v, iter, false);
  sorteigen(d, v, N);
  double vtv = 0;
  for (int l = 1; l <= N; l++)
    vtv += v[l][1] * v[l][1];
  // The rows go onto the space orthogonal to the size axis without being centred first.
  TarrayDD P(N + 1, N + 1, 0.0);
  for (int l = 1; l <= N; l++)
    for (int j = 1; j <= N; j++)
      P[l][j] = (l == j ? 1.0 : 0.0) - v[l][1] * v[j][1] / vtv;
  for (int i = 1; i <= M; i++) {
    if (step && i % 1024 == 1) step(1 + (i - 1.0) / M, 2);
    for (int j = 1; j <= N; j++) {
      double s = 0;
      for (int l = 1; l <= N; l++)
        s += x[i][l] * P[l][j];
      y[i][j] = s;
    }
  }
}

// The whole computation on the copy, and the cells of its results.
void removesize(Tmyarray& copy, Tsizemethod method, Ttransformplan& plan, const Tstepfunction& step) {
  const int M = copy.numrows, N = copy.numcolumns;
  TarrayDD& x = copy.arr;
  // Every value is checked before anything is written, so a refused block leaves the sheet as it was.
  if (method != Tsizemethod::isometric)
    for (int i = 1; i <= M; i++)
      for (int j = 1; j <= N; j++)
        if (x[i][j] <= 0) {
          plan.error = QStringLiteral("Can not log-transform zero or negative values");
          return;
        }
  // Computing takes the first half of the bar, listing the cells the second.
  const Tstepfunction half = [&step](double done, double total) {
    if (step) step(done / total, 2);
  };
  TarrayDD y(M + 1, N + 1, 0.0);
  plan.error = fpguarded([&] {
    if (method == Tsizemethod::standard)
      againststandard(x, y, M, N, half);
    else
      projection(x, y, M, N, method == Tsizemethod::allometric, half);
  });
  if (!plan.error.isEmpty()) return;
  plan.writes.reserve(static_cast<std::size_t>(M) * static_cast<std::size_t>(N));
  // Adding 0 writes the -0 of a projected zero as 0.
  for (int i = 1; i <= M; i++) {
    if (step && i % 1024 == 1) step(M + i - 1, 2.0 * M);
    for (int j = 1; j <= N; j++)
      plan.writes.number(copy.datacolnums[j], copy.firstrow + i - 1, y[i][j] + 0.0);
  }
}

}  // namespace

void TremsizedistForm::covar(TarrayDD& carr, int M, int N) const { covariance(arr->arr, carr, M, N); }

// The window closes when the work starts, so the work owns the copy.
void TremsizedistForm::burnaby() {
  TmainForm* m = mainForm();
  if (!m) return;
  const Tsizemethod method = RadioIsoBurnaby->isChecked()    ? Tsizemethod::isometric
                             : RadioAlloBurnaby->isChecked() ? Tsizemethod::allometric
                                                             : Tsizemethod::standard;
  const std::int64_t values = static_cast<std::int64_t>(arr->numrows) * arr->numcolumns;
  std::shared_ptr<Tmyarray> copy(std::move(arr));
  runtransform(*m, values, [copy, method](Ttransformplan& plan, const Tstepfunction& step) {
    removesize(*copy, method, plan, step);
  });
}

}  // namespace lumo
