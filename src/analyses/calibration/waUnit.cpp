#include "analyses/calibration/waUnit.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <cmath>

#include "app/bottompanel.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

// A sample's first estimate: the mean of the optima of its taxa weighted by abundance times the
// taxon weight w; taxa of weight 0 take no part. Missing when nothing is left to weigh.
double waestimate(const double* y, const TarrayD& u, const TarrayD& w, int ntax) {
  double s = 0, sw = 0;
  for (int k = 1; k <= ntax; ++k)
    if (w[k] > 0) {
      s += y[k] * w[k] * u[k];
      sw += y[k] * w[k];
    }
  return sw != 0 ? s / sw : missingvalue;
}

}  // namespace

double computewa(const TarrayDD& a, int nmod, int npal, int ntax, int crossval, bool tolweighted,
                 Twafit& fit) {
  Tcalibtraining t;
  calibtraining(a, nmod, ntax, crossval, t);
  const int n = t.n;
  if (crossval > 0)
    for (int j = 1; j <= n; ++j)
      if (t.R[j] == 0) return missingvalue;

  // A taxon absent from every training sample (only in the one left out) has no optimum.
  TarrayD u(ntax + 1, missingvalue), tol(ntax + 1, 0.0);
  for (int k = 1; k <= ntax; ++k) {
    if (t.C[k] == 0) continue;
    double s = 0;
    for (int j = 1; j <= n; ++j)
      s += t.Y[j][k] * t.e[j];
    u[k] = s / t.C[k];
    double v = 0;
    for (int j = 1; j <= n; ++j)
      v += t.Y[j][k] * (t.e[j] - u[k]) * (t.e[j] - u[k]);
    tol[k] = std::sqrt(v / t.C[k]);
  }
  // A taxon met at a single environmental value has tolerance 0; in the weights it counts as the
  // narrowest tolerance that was measured, so that it weighs most without an infinite weight.
  double tmin = 0;
  for (int k = 1; k <= ntax; ++k)
    if (t.C[k] > 0 && tol[k] > 0 && (tmin == 0 || tol[k] < tmin)) tmin = tol[k];
  TarrayD w(ntax + 1, 0.0);
  for (int k = 1; k <= ntax; ++k) {
    if (t.C[k] == 0) continue;
    const double tk = tol[k] > 0 ? tol[k] : tmin;
    w[k] = tolweighted && tk > 0 ? 1 / (tk * tk) : 1;
  }

  TarrayD z(n + 1);
  for (int j = 1; j <= n; ++j)
    z[j] = waestimate(t.Y[j], u, w, ntax);
  // Estimates without spread, or observed values without spread, are left as they are.
  double b0 = 0, b1 = 1;
  const double sz = stdev(z), se = stdev(t.e);
  if (sz != 0 && se != 0) {
    b1 = sz / se;
    b0 = mean(z) - b1 * mean(t.e);
  }
  auto deshrunk = [b0, b1](double v) { return ismissing(v) ? v : (v - b0) / b1; };

  if (crossval > 0) return deshrunk(waestimate(t.y0.data(), u, w, ntax));
  fit.x = t.e;
  fit.xhat = TarrayD(n + 1);
  for (int j = 1; j <= n; ++j)
    fit.xhat[j] = deshrunk(z[j]);
  fit.uhat = u;
  fit.that = tol;
  fit.xpal = TarrayD(npal + 1);
  for (int j = 1; j <= npal; ++j)
    fit.xpal[j] = deshrunk(waestimate(a[nmod + j] + 1, u, w, ntax));
  return 0;
}

TwaForm::TwaForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  tolwCheck = new QCheckBox(QStringLiteral("Tol. weighted"));
  tolwCheck->setObjectName(QStringLiteral("tolwCheck"));
  tolwCheck->setChecked(true);
  view = buildweightedwindow(this, QStringLiteral("waForm"), QStringLiteral("Weighted average (WA)"),
                             QStringLiteral("wa.html"), tolwCheck, [this] { plot_x_vs_xhat(); });
  connect(tolwCheck, &QCheckBox::toggled, this, &TwaForm::tolwCheckChange);
  task_ = startweightedtask(this, view, processing, [this] { copyButtonClick(); });
}

TwaForm::~TwaForm() { task_.reset(); }

void TwaForm::execute() { executeweighted(this); }

void TwaForm::compute() {
  if (!input.arr) return;
  // A change of the weighting while the fits run replaces them.
  const bool tolweighted = tolwCheck->isChecked();
  startweighted<TwaForm, Twafit>(
      this, 1, [tolweighted](const Tcalibcopy& data, int i, const Tfitparts&, Twafit& fit) {
        const Tcalibsizes& s = data.sizes;
        return computewa(data.arr->arr, s.nmod, s.npal, s.ntax, i, tolweighted, fit);
      });
}

void TwaForm::filloptima() {
  filloptimatable(*view.TMSFMXGridOptima, shown, {{"Optimum", &fit.uhat}, {"Tolerance", &fit.that}});
}

void TwaForm::plot_x_vs_xhat() { plotweighted(view, shown, fit.x, fit.xhat); }

void TwaForm::tolwCheckChange() { compute(); }

void TwaForm::copyButtonClick() { copyweighted(view); }

}  // namespace lumo
