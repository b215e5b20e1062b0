/*
 * Relates a table of counts to environmental variables by canonical correspondence analysis and
 * shows the axes as a triplot and grids. The selection holds M environmental columns followed by P
 * count columns, and N fitted rows followed by Nmyst rows that are projected onto the axes without
 * shaping them. execute() takes the input and leads to compute(), which fills the plot and grids
 * once computeguarded() has succeeded. The permutation test is a separate step that reuses X, Qb,
 * lambda and the row totals left by that computation. Indices are 1-based in the arrays and
 * 0-based in the name lists.
 */
#include "analyses/ordination/ccaUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/constrained.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The rows of a, from..from + count - 1, columns first..first + width - 1, as a block of its own.
TarrayDD block(const TarrayDD& a, int from, int count, int first, int width) {
  // The extra row and column are the unused index 0, so a count of zero gives a block without data
  // rows. The result is renumbered from 1: with M = 3, source column 4 becomes column 1 of the
  // count block.
  TarrayDD b(count + 1, width + 1);
  for (int i = 1; i <= count; ++i)
    for (int j = 1; j <= width; ++j)
      b[i][j] = a.at(from + i - 1, first + j - 1);
  return b;
}

}  // namespace

// The shared pages come first because the permutation page is added to their tab control. The
// panel follows, and the button is connected once it exists.
TccaForm::TccaForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("ccaForm"), QStringLiteral("Canonical Correspondence"), 600, 470);
  buildpages(this, {"Triplot", false, "Triplot amp:", 9.5, false}, QSize(410, 374));

  auto* permtab = new QWidget;
  auto* pl = new QVBoxLayout(permtab);
  TMSFMXGrid3 = withname(new Tresultgrid(permtab), "TMSFMXGrid3");
  TMSFMXGrid3->setSelectionMode(QAbstractItemView::NoSelection);
  // Just the header row until a permutation test has been run.
  TMSFMXGrid3->setsize(3, 1);
  TMSFMXGrid3->setfixedrows(1);
  pl->addWidget(TMSFMXGrid3, 1);
  auto* controls = new QGridLayout;
  traceLabel = withname(new QLabel(QStringLiteral("-")), "traceLabel");
  tracepLabel = withname(new QLabel(QStringLiteral("-")), "tracepLabel");
  permButton = withname(new QPushButton(QStringLiteral("Compute")), "permButton");
  permEdit = withname(new QLineEdit(QStringLiteral("999")), "permEdit");
  controls->addWidget(new QLabel(QStringLiteral("Trace:")), 0, 0);
  controls->addWidget(traceLabel, 0, 1);
  controls->addWidget(new QLabel(QStringLiteral("Trace p:")), 1, 0);
  controls->addWidget(tracepLabel, 1, 1);
  controls->addWidget(permButton, 0, 2);
  controls->addWidget(new QLabel(QStringLiteral("N:")), 1, 2);
  controls->addWidget(permEdit, 1, 3);
  pl->addLayout(controls);
  TabControl1->addTab(permtab, QStringLiteral("Permutation"));

  buildpanel(
      this, QStringLiteral("cca.html"), [this] { copyButtonClick(); }, [this] { scatplot(); },
      [this] { fillgrid1(); });
  connect(permButton, &QPushButton::clicked, this, &TccaForm::permButtonClick);
}

void TccaForm::execute() {
  if (!takeinput(this, {QStringLiteral("Canonical correspondence"), QStringLiteral("No. of environ. vars:"),
                        QStringLiteral("Mystery rows (all ? for environmental variables) must be at the "
                                       "bottom of the matrix"),
                        QStringLiteral("At least 2 rows, 2 envir. and 2 count data columns required")}))
    return;
  // The weighted centring takes one dimension from the rows and one from the count columns, and M
  // variables span at most M axes. With P = 10, M = 4 and N = 20 there are 4 axes.
  numaxes = std::min({P - 1, M, N - 1});
  showandcompute(this, [this] { compute(); });
}

void TccaForm::compute() {
  // Marked as failed until the whole computation has gone through, so every early exit leaves the
  // error set and the plot and grids unfilled.
  err = 1;
  if (computeguarded()) {
    err = 0;
    computed = true;
    scatplot();
    fillgrid1();
    fillgrid2();
  }
}

// Does the whole analysis and returns true only if its last step was reached; ok is set there, so
// each refusal returns false after its message.
bool TccaForm::computeguarded() {
  bool ok = false;
  runguarded(
      [&] {
        Tbusyguard busy(this, processing, {bottomPanel->closeButton, permButton}, TMSFMXProgressBar1);
        const TarrayDD& a = arr->arr;
        // X is a member because permutation() needs it again, while the counts live on just
        // through the totals and residuals.
        X = block(a, 1, N, 1, M);
        TarrayDD Y = block(a, 1, N, M + 1, P), Ym = block(a, N + 1, Nmyst, M + 1, P);
        // The blocks are substituted one by one, so values in the projected rows have no part in
        // filling the fitted ones.
        meansubstitute(X);
        meansubstitute(Y);
        if (Nmyst > 0) meansubstitute(Ym);
        auto stop = [](const QString& message) { platform::showerror(message); };

        fi = TarrayD(N + 1);
        fpp = 0;
        // A zero row total would be a divisor in the residuals and the site scores below, so it is
        // refused here with the row's name.
        for (int i = 1; i <= N; ++i) {
          for (int j = 1; j <= P; ++j)
            fi[i] += Y[i][j];
          if (fi[i] == 0) return stop(QStringLiteral("Zero row total for row ") + arr->rownames.value(i - 1));
          fpp += fi[i];
        }
        // The projected rows get a grand total of their own, which starts from the fitted one. fpp
        // stays as it is, since the axes must depend on the fitted rows alone.
        fppmyst = fpp;
        fimyst = TarrayD(Nmyst + 1);
        for (int i = 1; i <= Nmyst; ++i) {
          for (int j = 1; j <= P; ++j)
            fimyst[i] += Ym[i][j];
          if (fimyst[i] == 0)
            return stop(QStringLiteral("Zero row total for row ") + arr->rownames.value(N + i - 1));
          fppmyst += fimyst[i];
        }
        busy.progress(5);
        auto zerocolumn = [this, &stop](int j) {
          stop(QStringLiteral("Zero column total for column \"") + arr->colnames.value(M + j - 1) +
               QStringLiteral("\""));
        };
        fj = TarrayD(P + 1);
        for (int j = 1; j <= P; ++j) {
          for (int i = 1; i <= N; ++i)
            fj[j] += Y[i][j];
          if (fj[j] == 0) return zerocolumn(j);
        }
        Qb = TarrayDD(N + 1, P + 1);
        totalinert = 0;
        for (int i = 1; i <= N; ++i)
          for (int j = 1; j <= P; ++j) {
            // The chi-square residual of a cell, (p - r * c) / sqrt(r * c) in proportions. For
            // rows 3, 1 and 1, 3 the total is 8 and each margin 4, so the first cell gives (24 -
            // 16) / (8 * 4) = 0.25, and the four squares sum to an inertia of 0.25.
            Qb[i][j] = (Y[i][j] * fpp - fi[i] * fj[j]) / (fpp * std::sqrt(fi[i] * fj[j]));
            totalinert += Qb[i][j] * Qb[i][j];
          }
        fjmyst = TarrayD(P + 1);
        Qbmyst = TarrayDD(Nmyst + 1, P + 1);
        if (Nmyst >= 1) {
          for (int j = 1; j <= P; ++j) {
            // Column totals here cover fitted and projected rows together, to match fppmyst.
            fjmyst[j] = fj[j];
            for (int i = 1; i <= Nmyst; ++i)
              fjmyst[j] += Ym[i][j];
            if (fjmyst[j] == 0) return zerocolumn(j);
          }
          for (int i = 1; i <= Nmyst; ++i)
            for (int j = 1; j <= P; ++j)
              Qbmyst[i][j] =
                  (Ym[i][j] * fppmyst - fimyst[i] * fjmyst[j]) / (fppmyst * std::sqrt(fimyst[i] * fjmyst[j]));
        }
        busy.progress(10);

        // Row weights, which sum to 1 over the fitted rows.
        TarrayD w(N + 1);
        for (int i = 1; i <= N; ++i)
          w[i] = fi[i] / fpp;
        TarrayDD Xs;
        // Returns 0 on success and otherwise the number of the variable that cannot be
        // standardized.
        if (const int j = ccastandardize(X, w, N, M, Xs))
          return stop(QStringLiteral("Zero standard deviation in envir. variable ") + QString::number(j));
        busy.progress(15);
        if (!ccaaxes(Xs, w, Qb, N, M, P, lambda, &U, [&busy](int p) { busy.progress(p); }))
          return stop(QStringLiteral("SVD failed"));

        // Only the axes with an eigenvalue have scores; the others stay 0.
        const int r = std::min(M, P);
        // Columns run to P, but just the first min(M, P) are filled. numaxes is never above that,
        // so the scores and grids stay within the filled part.
        Uhat = TarrayDD(N + 1, P + 1);
        Uhatmyst = TarrayDD(Nmyst + 1, P + 1);
        // Multiplies the residuals by the axes in U. It adds into out, which must therefore start
        // at zero.
        auto project = [this, r](const TarrayDD& q, int rows, TarrayDD& out) {
          for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= P; ++j) {
              const double v = q[i][j];
              for (int k = 1; k <= r; ++k)
                out[i][k] += v * U[j][k];
            }
        };
        project(Qb, N, Uhat);
        project(Qbmyst, Nmyst, Uhatmyst);
        busy.progress(75);
        Vhat = TarrayDD(N + 1, P + 1);
        Vhatmyst = TarrayDD(Nmyst + 1, P + 1);
        for (int k = 1; k <= r; ++k) {
          // The steps below divide by the root of the eigenvalue, so an axis without a positive
          // one is left at 0.
          if (lambda[k] <= 0) continue;
          const double s = std::sqrt(lambda[k]);
          for (int i = 1; i <= N; ++i)
            Vhat[i][k] = Uhat[i][k] / std::sqrt(fi[i] / fpp) / s;
          // Projected rows use their own weight but the same eigenvalue, which puts them on the
          // scale of the fitted sites.
          for (int i = 1; i <= Nmyst; ++i)
            Vhatmyst[i][k] = Uhatmyst[i][k] / std::sqrt(fimyst[i] / fppmyst) / s;
        }
        busy.progress(80);
        busy.progress(85);
        // Taken over the N fitted rows alone, so projected rows do not influence the arrows.
        Cor = TarrayDD(M + 1, numaxes + 1);
        for (int j = 1; j <= M; ++j)
          for (int k = 1; k <= numaxes; ++k)
            Cor[j][k] = columncorrelation(Xs, j, Vhat, k, N);
        busy.progress(100);
        ok = true;
      },
      {}, fpcheck::off);
  return ok;
}

// Exactly one of the two sets of scores carries the root of the eigenvalue: species when the box
// is checked, sites otherwise. With an eigenvalue of 0.25 that set is halved. This must stay
// opposite to sitescore().
double TccaForm::speciesscore(int j, int k) const {
  const double s = U[j][k] / std::sqrt(fj[j] / fpp);
  return options.scalingCheck->isChecked() ? s * std::sqrt(lambda[k]) : s;
}

// Rows are numbered through both groups: with N = 10, row 12 is the second projected row.
double TccaForm::sitescore(int i, int k) const {
  const double v = i <= N ? Vhat[i][k] : Vhatmyst[i - N][k];
  return options.scalingCheck->isChecked() ? v : v * std::sqrt(lambda[k]);
}

// The scores are handed over as functions, so the plot follows the scaling box without a new
// computation.
void TccaForm::scatplot() {
  plottriplot(
      N + Nmyst, [this](int j, int k) { return speciesscore(j, k); },
      [this](int i, int k) { return sitescore(i, k); },
      [this](int j, int k, double a) { return Cor[j][k] * a; });
}

// Stacks three sections under one header: count columns, sites, environmental variables. With P =
// 5, N = 10, Nmyst = 2 and M = 3 they take rows 1 to 5, 6 to 17 and 18 to 20. The row counter runs
// on across the loops, so their order must match the total set here.
void TccaForm::fillgrid1() {
  Tresultgrid* g = TMSFMXGrid1;
  g->beginupdate();
  g->clearcells();
  g->setsize(numaxes + 1, P + N + Nmyst + M + 1);
  g->setfixedrows(1);
  g->setfixedcols(1);
  for (int k = 1; k <= numaxes; ++k)
    g->Cells(k, 0) = QStringLiteral("Axis ") + QString::number(k);
  int row = 1;
  for (int j = 1; j <= P; ++j, ++row) {
    g->Cells(0, row) = arr->colnames.value(M + j - 1);
    for (int k = 1; k <= numaxes; ++k)
      g->Cells(k, row) = formatnumber(speciesscore(j, k), 6);
  }
  for (int i = 1; i <= N + Nmyst; ++i, ++row) {
    g->Cells(0, row) = arr->rownames.value(i - 1);
    for (int k = 1; k <= numaxes; ++k)
      g->Cells(k, row) = formatnumber(sitescore(i, k), 6);
  }
  for (int j = 1; j <= M; ++j, ++row) {
    g->Cells(0, row) = arr->colnames.value(j - 1);
    for (int k = 1; k <= numaxes; ++k)
      g->Cells(k, row) = formatnumber(Cor[j][k], 6);
  }
  g->endupdate();
}

// Gives each eigenvalue against two totals: the sum over the shown axes and the inertia of the
// whole table. Eigenvalues 0.3 and 0.1 with a total inertia of 0.8 give 75 % and 25 % of the
// first, 37.5 % and 12.5 % of the second.
void TccaForm::fillgrid2() {
  Tresultgrid* g = TMSFMXGrid2;
  g->beginupdate();
  g->clearcells();
  g->setsize(4, numaxes + 1);
  g->setfixedrows(1);
  g->Cells(0, 0) = QStringLiteral("Axis");
  g->Cells(1, 0) = QStringLiteral("Eigenvalue");
  g->Cells(2, 0) = QStringLiteral("% of constr. in.");
  g->Cells(3, 0) = QStringLiteral("% of total inertia");
  double sum = 0;
  for (int k = 1; k <= numaxes; ++k)
    sum += lambda[k];
  for (int k = 1; k <= numaxes; ++k) {
    g->Cells(0, k) = QString::number(k);
    g->Cells(1, k) = formatnumber(lambda[k], 5);
    g->Cells(2, k) = formatnumber(100 * shareof(lambda[k], sum), 4);
    g->Cells(3, k) = formatnumber(100 * shareof(lambda[k], totalinert), 4);
  }
  g->endupdate();
}

// Tests the axes and the trace by permutation, on the arrays of the last computation. A count
// outside 2 to 99999 is refused with a message, while a request during a run or before any result
// is ignored silently.
void TccaForm::permutation() {
  const QString text = permEdit->text();
  int n = 0;
  if (!platform::readinteger(text, n)) return;
  if (n < 2 || n > 99999) return platform::showerror(QStringLiteral("Illegal permutation N value"));
  if (processing || !computed) return;
  bool ok = false;
  TarrayD p;
  double t = 0, tp = 0;
  runguarded(
      [&] {
        Tbusyguard busy(this, processing, {bottomPanel->closeButton, permButton}, TMSFMXProgressBar1);
        TarrayD w(N + 1);
        for (int i = 1; i <= N; ++i)
          w[i] = fi[i] / fpp;
        ok = ccapermutation(X, w, Qb, N, M, P, numaxes, lambda, n, p, t, tp,
                            [&busy](int percent) { busy.progress(percent); });
        if (!ok) platform::showerror(QStringLiteral("SVD failed"));
      },
      {}, fpcheck::off);
  if (!ok) return;
  // The results are held in locals until the test has succeeded, so a failed one leaves the
  // earlier p values and the grid as they were.
  pvec = std::move(p);
  trace = t;
  tracep = tp;
  fillgrid3();
}

// Reads one p value per axis from pvec, so it may be called only after permutation() has stored
// them.
void TccaForm::fillgrid3() {
  Tresultgrid* g = TMSFMXGrid3;
  g->beginupdate();
  g->clearcells();
  g->setsize(3, numaxes + 1);
  g->setfixedrows(1);
  g->Cells(0, 0) = QStringLiteral("Axis");
  g->Cells(1, 0) = QStringLiteral("Eigenval");
  g->Cells(2, 0) = QStringLiteral("p");
  for (int k = 1; k <= numaxes; ++k) {
    g->Cells(0, k) = QString::number(k);
    g->Cells(1, k) = formatnumber(lambda[k], 4);
    g->Cells(2, k) = formatnumber(pvec[k], 4);
  }
  g->endupdate();
  traceLabel->setText(formatnumber(trace, 4));
  tracepLabel->setText(formatnumber(tracep, 4));
}

void TccaForm::copyButtonClick() { copyshownresult(Layout1, {PaintBox1}); }

}  // namespace lumo
