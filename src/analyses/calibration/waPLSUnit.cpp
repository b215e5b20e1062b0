#include "analyses/calibration/waPLSUnit.h"

#include <QLabel>
#include <QSpinBox>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/bottompanel.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "numlib/linearsystems.h"
#include "numlib/numtext.h"

namespace lumo {

namespace waplsunit {

// The training samples of one fit: rows of a (taxa from [1]) with their observed values and
// totals, the taxon totals over them, the sum of the totals and of the observed values times them.
struct Ttraining {
  std::vector<const double*> Y;  // [1..n]
  TarrayD e, R, C;
  double T = 0, eR = 0;
  int n = 0;
};

// The fit of ncomp components on t; with y0 (the abundances of a sample left out) its estimate,
// else the fit on all of nmod modern rows of a into fit.
double fitpls(const Ttraining& t, const TarrayDD& a, int nmod, int npal, int ntax, const double* y0,
              int ncomp, Twaplsfit& fit, const std::function<void(int done)>& oncomponent);

}  // namespace waplsunit

Twaplsleaveout::Twaplsleaveout(const TarrayDD& a, int nmod, int ntax)
    : a_(&a), nmod_(nmod), ntax_(ntax), R_(nmod + 1, 0.0), C_(ntax + 1, 0.0) {
  for (int i = 1; i <= nmod; ++i) {
    const double* row = a[i];
    double total = 0;
    for (int k = 1; k <= ntax; ++k) {
      total += row[k + 1];
      C_[k] += row[k + 1];
    }
    R_[i] = total;
    if (total == 0) ++emptyrows_;
    T_ += total;
    eR_ += row[1] * total;
  }
}

double Twaplsleaveout::estimate(int i, int ncomp, const std::function<void(int done)>& oncomponent) const {
  const TarrayDD& a = *a_;
  // A training sample without taxa has no weighted average.
  if (emptyrows_ - (R_[i] == 0 ? 1 : 0) > 0) return missingvalue;
  waplsunit::Ttraining t;
  t.n = nmod_ - 1;
  t.Y.assign(static_cast<std::size_t>(t.n) + 1, nullptr);
  t.e = TarrayD(t.n + 1);
  t.R = TarrayD(t.n + 1);
  for (int j = 1, r = 1; r <= nmod_; ++r) {
    if (r == i) continue;
    t.Y[static_cast<std::size_t>(j)] = a[r] + 1;
    t.e[j] = a[r][1];
    t.R[j++] = R_[r];
  }
  // The sums over all samples less the share of the one left out.
  const double* left = a[i] + 1;
  t.C = TarrayD(ntax_ + 1);
  for (int k = 1; k <= ntax_; ++k)
    t.C[k] = C_[k] - left[k];
  t.T = T_ - R_[i];
  t.eR = eR_ - a[i][1] * R_[i];
  Twaplsfit unused;
  return waplsunit::fitpls(t, a, nmod_, 0, ntax_, left, ncomp, unused, oncomponent);
}

double computepls(const TarrayDD& a, int nmod, int npal, int ntax, int crossval, int ncomp, Twaplsfit& fit,
                  const std::function<void(int done)>& oncomponent) {
  if (crossval > 0) return Twaplsleaveout(a, nmod, ntax).estimate(crossval, ncomp, oncomponent);
  waplsunit::Ttraining t;
  t.n = nmod;
  t.Y.assign(static_cast<std::size_t>(nmod) + 1, nullptr);
  t.e = TarrayD(nmod + 1);
  t.R = TarrayD(nmod + 1);
  t.C = TarrayD(ntax + 1);
  for (int j = 1; j <= nmod; ++j) {
    const double* y = a[j] + 1;
    t.Y[static_cast<std::size_t>(j)] = y;
    t.e[j] = a[j][1];
    double total = 0;
    for (int k = 1; k <= ntax; ++k) {
      total += y[k];
      t.C[k] += y[k];
    }
    t.R[j] = total;
  }
  for (int j = 1; j <= nmod; ++j) {
    t.T += t.R[j];
    t.eR += t.e[j] * t.R[j];
  }
  return waplsunit::fitpls(t, a, nmod, npal, ntax, nullptr, ncomp, fit, oncomponent);
}

double waplsunit::fitpls(const Ttraining& t, const TarrayDD& a, int nmod, int npal, int ntax,
                         const double* y0, int ncomp, Twaplsfit& fit,
                         const std::function<void(int done)>& oncomponent) {
  const int n = t.n;
  const bool crossval = y0 != nullptr;
  const double T = t.T;
  if (crossval && T == 0) return missingvalue;
  const double m = T != 0 ? t.eR / T : 0;
  TarrayD e(n + 1), r(n + 1);
  for (int j = 1; j <= n; ++j)
    e[j] = r[j] = t.e[j] - m;

  const int cmax = std::max(1, ncomp);
  TarrayDD allu(cmax + 1, ntax + 1), allr(cmax + 1, n + 1);
  TarrayD beta, fitted(n + 1);
  int done = 0;
  for (int c = 1; c <= cmax; ++c) {
    if (oncomponent) oncomponent(c - 1);
    // Taxon scores: the abundance-weighted means of the sample scores; a taxon absent from every
    // training sample (only in the one left out) keeps 0 and is left out of the estimate below.
    double* u = allu[c];
    for (int j = 1; j <= n; ++j) {
      const double* y = t.Y[static_cast<std::size_t>(j)];
      for (int k = 1; k <= ntax; ++k)
        u[k] += y[k] * r[j];
    }
    for (int k = 1; k <= ntax; ++k)
      u[k] = t.C[k] != 0 ? u[k] / t.C[k] : 0;
    for (int j = 1; j <= n; ++j) {
      const double* y = t.Y[static_cast<std::size_t>(j)];
      double s = 0;
      for (int k = 1; k <= ntax; ++k)
        s += y[k] * u[k];
      r[j] = s / t.R[j];
    }
    // The new sample scores are made uncorrelated with the earlier ones, each earlier component as
    // stored; the taxon scores stay the weighted averages of the step above.
    for (int h = 1; h < c; ++h) {
      const double* rh = allr[h];
      double f = 0;
      for (int j = 1; j <= n; ++j)
        f += t.R[j] * r[j] * rh[j];
      f /= T;
      for (int j = 1; j <= n; ++j)
        r[j] -= f * rh[j];
    }
    for (int j = 1; j <= n; ++j)
      allr[c][j] = r[j];

    // Weighted least squares of e on an intercept and the c components, the weights R_j / T.
    const int p = c + 1;
    TarrayDD A(p + 1, p + 1), b(p + 1, 2);
    TarrayD X(p + 1);
    for (int j = 1; j <= n; ++j) {
      X[1] = 1;
      for (int h = 1; h <= c; ++h)
        X[h + 1] = allr[h][j];
      const double w = t.R[j] / T;
      for (int q = 1; q <= p; ++q) {
        for (int s = 1; s <= p; ++s)
          A[q][s] += X[q] * w * X[s];
        b[q][1] += X[q] * w * e[j];
      }
    }
    std::int32_t err = 0;
    Gauss(A, p, b, 1, err, true);
    if (err) break;
    beta = TarrayD(p + 1);
    for (int q = 1; q <= p; ++q)
      beta[q] = b[q][1];
    for (int j = 1; j <= n; ++j) {
      double yhat = beta[1];
      for (int h = 1; h <= c; ++h)
        yhat += beta[h + 1] * allr[h][j];
      fitted[j] = yhat;
      r[j] = e[j] - yhat;
    }
    done = c;
  }
  if (crossval && done < cmax) return missingvalue;

  TarrayD uhat(ntax + 1, missingvalue);
  if (done > 0)
    for (int k = 1; k <= ntax; ++k) {
      double s = beta[1];
      for (int h = 1; h <= done; ++h)
        s += beta[h + 1] * allu[h][k];
      uhat[k] = s;
    }
  // The abundance-weighted mean of the coefficients of a sample's taxa, m added back.
  auto estimate = [&](const double* y) {
    if (done == 0) return missingvalue;
    double s = 0, sy = 0;
    for (int k = 1; k <= ntax; ++k)
      if (t.C[k] != 0) {
        s += y[k] * uhat[k];
        sy += y[k];
      }
    return sy != 0 ? s / sy + m : missingvalue;
  };
  if (crossval) return estimate(y0);

  fit.x = t.e;
  fit.xhat = TarrayD(n + 1, missingvalue);
  if (done > 0)
    for (int j = 1; j <= n; ++j)
      fit.xhat[j] = fitted[j] + m;
  fit.xpal = TarrayD(npal + 1);
  for (int j = 1; j <= npal; ++j)
    fit.xpal[j] = estimate(a[nmod + j] + 1);
  if (done > 0)
    for (int k = 1; k <= ntax; ++k)
      uhat[k] += m;
  fit.uhat = std::move(uhat);
  fit.allu = std::move(allu);
  fit.allr = std::move(allr);
  fit.beta = std::move(beta);
  fit.temp_bias = m;
  fit.components = done;
  return 0;
}

TwaPLSForm::TwaPLSForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  // "Components:" beside its box, as one option.
  ncompSpin = new QSpinBox;
  ncompSpin->setObjectName(QStringLiteral("ncompSpin"));
  ncompSpin->setRange(1, 20);
  ncompSpin->setValue(1);
  auto* row = optioncolumn({new QLabel(QStringLiteral("Components:")), ncompSpin});
  view = buildweightedwindow(this, QStringLiteral("waPLSForm"), QStringLiteral("WA-PLS"),
                             QStringLiteral("wapls.html"), row, [this] { plot_x_vs_xhat(); });
  connect(ncompSpin, &QSpinBox::valueChanged, this, &TwaPLSForm::ncompSpinChange);
  task_ = startweightedtask(this, view, processing, [this] { copyButtonClick(); });
}

TwaPLSForm::~TwaPLSForm() { task_.reset(); }

void TwaPLSForm::execute() { executeweighted(this); }

void TwaPLSForm::compute() {
  if (!input.arr) return;
  // A new number of components while the fits run replaces them. The bar counts the components of
  // all the fits.
  const int ncomp = ncompSpin->value();
  // The totals over all samples, made with the full fit, give those of every leave-one-out fit.
  auto sums = std::make_shared<std::unique_ptr<Twaplsleaveout>>();
  startweighted<TwaPLSForm, Twaplsfit>(
      this, std::max(1, ncomp),
      [ncomp, sums](const Tcalibcopy& data, int i, const Tfitparts& parts, Twaplsfit& fit) {
        const Tcalibsizes& s = data.sizes;
        if (i > 0) return (*sums)->estimate(i, ncomp, parts);
        *sums = std::make_unique<Twaplsleaveout>(data.arr->arr, s.nmod, s.ntax);
        return computepls(data.arr->arr, s.nmod, s.npal, s.ntax, 0, ncomp, fit, parts);
      });
}

void TwaPLSForm::filloptima() { filloptimatable(*view.TMSFMXGridOptima, shown, {{"u hat", &fit.uhat}}); }

void TwaPLSForm::plot_x_vs_xhat() { plotweighted(view, shown, fit.x, fit.xhat); }

void TwaPLSForm::ncompSpinChange() { compute(); }

void TwaPLSForm::copyButtonClick() { copyweighted(view); }

}  // namespace lumo
