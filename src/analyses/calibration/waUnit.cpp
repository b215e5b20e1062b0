#include "analyses/calibration/waUnit.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "app/bottompanel.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"

namespace lumo {

namespace waunit {

constexpr double inf = std::numeric_limits<double>::infinity();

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

// The tolerance whose 1 / t^2 weighs each taxon with an optimum (known[k]): its own, or for a taxon
// met at a single environmental value (tolerance 0) the narrowest that was measured, so that it
// weighs most without an infinite weight; 0 where no tolerance was measured at all.
TarrayD weighingtolerances(const TarrayD& tol, const std::vector<char>& known, int ntax) {
  double tmin = 0;
  for (int k = 1; k <= ntax; ++k)
    if (known[static_cast<std::size_t>(k)] && tol[k] > 0 && (tmin == 0 || tol[k] < tmin)) tmin = tol[k];
  TarrayD t(ntax + 1, 0.0);
  for (int k = 1; k <= ntax; ++k)
    if (known[static_cast<std::size_t>(k)]) t[k] = tol[k] > 0 ? tol[k] : tmin;
  return t;
}

// The weights of the taxa with an optimum: 1, or with tolweighted 1 / t^2 of their weighing
// tolerance t (1 where none was measured); 0 for the others.
TarrayD taxonweights(const TarrayD& tol, const std::vector<char>& known, int ntax, bool tolweighted) {
  const TarrayD t = weighingtolerances(tol, known, ntax);
  TarrayD w(ntax + 1, 0.0);
  for (int k = 1; k <= ntax; ++k)
    if (known[static_cast<std::size_t>(k)]) w[k] = tolweighted && t[k] > 0 ? 1 / (t[k] * t[k]) : 1;
  return w;
}

// The line that takes the first estimates z of the training samples to their observed values e:
// the estimates are deshrunk to the mean and spread of e; estimates without spread, or observed
// values without spread, are left as they are.
struct Tdeshrink {
  double b0 = 0, b1 = 1;
  Tdeshrink(const TarrayD& z, const TarrayD& e) {
    const double sz = stdev(z), se = stdev(e);
    if (sz != 0 && se != 0) {
      b1 = sz / se;
      b0 = mean(z) - b1 * mean(e);
    }
  }
  double operator()(double v) const { return ismissing(v) ? v : (v - b0) / b1; }
};

}  // namespace waunit

double computewa(const TarrayDD& a, int nmod, int npal, int ntax, int crossval, bool tolweighted,
                 Twafit& fit) {
  if (crossval > 0) return Twaleaveout(a, nmod, ntax).estimate(crossval, tolweighted);
  Tcalibtraining t;
  calibtraining(a, nmod, ntax, 0, t);
  const int n = t.n;

  // A taxon absent from every training sample has no optimum. One met at a single environmental
  // value has tolerance 0, exactly: its squared deviations from its optimum are rounding only.
  TarrayD u(ntax + 1, missingvalue), tol(ntax + 1, 0.0);
  std::vector<char> known(static_cast<std::size_t>(ntax) + 1, 0);
  for (int k = 1; k <= ntax; ++k) {
    if (t.C[k] == 0) continue;
    known[static_cast<std::size_t>(k)] = 1;
    double s = 0, lo = waunit::inf, hi = -waunit::inf;
    for (int j = 1; j <= n; ++j) {
      s += t.Y[j][k] * t.e[j];
      if (t.Y[j][k] != 0) {
        lo = std::min(lo, t.e[j]);
        hi = std::max(hi, t.e[j]);
      }
    }
    u[k] = s / t.C[k];
    if (lo == hi) continue;
    double v = 0;
    for (int j = 1; j <= n; ++j)
      v += t.Y[j][k] * (t.e[j] - u[k]) * (t.e[j] - u[k]);
    tol[k] = std::sqrt(v / t.C[k]);
  }
  const TarrayD w = waunit::taxonweights(tol, known, ntax, tolweighted);

  TarrayD z(n + 1);
  for (int j = 1; j <= n; ++j)
    z[j] = waunit::waestimate(t.Y[j], u, w, ntax);
  const waunit::Tdeshrink deshrunk(z, t.e);
  fit.x = t.e;
  fit.xhat = TarrayD(n + 1);
  for (int j = 1; j <= n; ++j)
    fit.xhat[j] = deshrunk(z[j]);
  fit.uhat = u;
  fit.that = tol;
  // The window says which taxa weigh by another's tolerance.
  fit.standin = TarrayD(ntax + 1, 0.0);
  if (tolweighted) {
    const TarrayD weighing = waunit::weighingtolerances(tol, known, ntax);
    for (int k = 1; k <= ntax; ++k)
      if (tol[k] == 0) fit.standin[k] = weighing[k];
  }
  fit.xpal = TarrayD(npal + 1);
  for (int j = 1; j <= npal; ++j)
    fit.xpal[j] = deshrunk(waunit::waestimate(a[nmod + j] + 1, u, w, ntax));
  return 0;
}

Twaleaveout::Twaleaveout(const TarrayDD& a, int nmod, int ntax)
    : a_(&a),
      nmod_(nmod),
      ntax_(ntax),
      C_(ntax + 1, 0.0),
      S_(ntax + 1, 0.0),
      Q_(ntax + 1, 0.0),
      lo_(ntax + 1, waunit::inf),
      lonext_(ntax + 1, waunit::inf),
      hi_(ntax + 1, -waunit::inf),
      hinext_(ntax + 1, -waunit::inf),
      met_(static_cast<std::size_t>(ntax) + 1, 0),
      loat_(static_cast<std::size_t>(ntax) + 1, 0),
      hiat_(static_cast<std::size_t>(ntax) + 1, 0),
      total_(nmod + 1, 0.0) {
  for (int i = 1; i <= nmod; ++i)
    centre_ += a[i][1];
  if (nmod > 0) centre_ /= nmod;
  for (int i = 1; i <= nmod; ++i) {
    const double* row = a[i];
    const double e = row[1], d = e - centre_;
    double total = 0;
    for (int k = 1; k <= ntax; ++k) {
      const double y = row[k + 1];
      total += y;
      if (y == 0) continue;
      const auto K = static_cast<std::size_t>(k);
      C_[k] += y;
      S_[k] += y * d;
      Q_[k] += y * d * d;
      ++met_[K];
      if (e < lo_[k]) {
        lonext_[k] = lo_[k];
        lo_[k] = e;
        loat_[K] = i;
      } else if (e < lonext_[k]) {
        lonext_[k] = e;
      }
      if (e > hi_[k]) {
        hinext_[k] = hi_[k];
        hi_[k] = e;
        hiat_[K] = i;
      } else if (e > hinext_[k]) {
        hinext_[k] = e;
      }
    }
    total_[i] = total;
    if (total == 0) ++emptyrows_;
  }
}

double Twaleaveout::estimate(int i, bool tolweighted) const {
  const TarrayDD& a = *a_;
  const int ntax = ntax_;
  // A training sample without taxa cannot be estimated, so neither can the fit be made.
  if (emptyrows_ - (total_[i] == 0 ? 1 : 0) > 0) return missingvalue;
  const double* left = a[i] + 1;
  const double d = a[i][1] - centre_;
  TarrayD u(ntax + 1, missingvalue), tol(ntax + 1, 0.0);
  std::vector<char> known(static_cast<std::size_t>(ntax) + 1, 0);
  for (int k = 1; k <= ntax; ++k) {
    const auto K = static_cast<std::size_t>(k);
    const double y = left[k];
    // A taxon met only in the sample left out has no optimum.
    if (met_[K] - (y != 0 ? 1 : 0) == 0) continue;
    known[K] = 1;
    const double C = C_[k] - y, S = S_[k] - y * d, Q = Q_[k] - y * d * d;
    u[k] = centre_ + S / C;
    const double lo = loat_[K] == i ? lonext_[k] : lo_[k], hi = hiat_[K] == i ? hinext_[k] : hi_[k];
    if (lo != hi) tol[k] = std::sqrt(std::max(0.0, Q - S * S / C) / C);
  }
  const TarrayD w = waunit::taxonweights(tol, known, ntax, tolweighted);
  const int n = nmod_ - 1;
  TarrayD z(n + 1), e(n + 1);
  for (int j = 1, r = 1; r <= nmod_; ++r) {
    if (r == i) continue;
    z[j] = waunit::waestimate(a[r] + 1, u, w, ntax);
    e[j++] = a[r][1];
  }
  return waunit::Tdeshrink(z, e)(waunit::waestimate(left, u, w, ntax));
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
  // The sums of the full fit, made with it, give every leave-one-out fit.
  auto sums = std::make_shared<std::unique_ptr<Twaleaveout>>();
  startweighted<TwaForm, Twafit>(
      this, 1, [tolweighted, sums](const Tcalibcopy& data, int i, const Tfitparts&, Twafit& fit) {
        const Tcalibsizes& s = data.sizes;
        if (i > 0) return (*sums)->estimate(i, tolweighted);
        *sums = std::make_unique<Twaleaveout>(data.arr->arr, s.nmod, s.ntax);
        return computewa(data.arr->arr, s.nmod, s.npal, s.ntax, 0, tolweighted, fit);
      });
}

void TwaForm::filloptima() {
  Tresultgrid& g = *view.TMSFMXGridOptima;
  const int ntax = shown.sizes.ntax;
  bool standsin = false;
  for (int k = 1; k <= ntax && k < fit.standin.length(); ++k)
    standsin = standsin || fit.standin[k] > 0;
  if (standsin)
    filloptimatable(g, shown,
                    {{"Optimum", &fit.uhat}, {"Tolerance", &fit.that}, {"Weighted as", &fit.standin, true}});
  else
    filloptimatable(g, shown, {{"Optimum", &fit.uhat}, {"Tolerance", &fit.that}});
}

void TwaForm::plot_x_vs_xhat() { plotweighted(view, shown, fit.x, fit.xhat); }

void TwaForm::tolwCheckChange() { compute(); }

void TwaForm::copyButtonClick() { copyweighted(view); }

}  // namespace lumo
