/*
 * Fits y on one predictor by iteratively reweighted least squares. glimfit checks the data, takes
 * starting means from initfun and then repeats a weighted straight-line regression on the link
 * scale until the deviance settles. The Tglimfamily functions supply what depends on distribution
 * and link. dev_interceptonly runs the same scheme without a slope, and the difference in deviance
 * gives the test of the slope. Arrays are used from index 1.
 */
#include "analyses/linear/glimfit.h"

#include <cmath>
#include <limits>

#include "numlib/linearsystems.h"
#include "numlib/mathfunctions.h"

namespace lumo {

namespace {

// tiny and nearone replace 0 and 1 where a logarithm or a division would otherwise give infinity.
constexpr double tiny = 1e-9;
constexpr double nearone = 0.999999999;
// Compared with the change in deviance itself, not with a relative change.
constexpr double tolerance = 1e-6;
constexpr int maxiterations = 100;
constexpr double infinity = std::numeric_limits<double>::infinity();
const char* const notconverged = "IRLS did not converge within maximum number of iterations";

double nonzero(double mu) { return mu == 0 ? tiny : mu; }

}  // namespace

double Tglimfamily::linkfun(double mu) const {
  switch (link) {
  case glimlink::identity:
    return mu;
  case glimlink::reciprocal:
    return 1 / mu;
  case glimlink::log:
    return std::log(nonzero(mu));
  case glimlink::logit:
    // The limits keep the logit finite: mu = 0 gives about -20.7 and mu = 1 about 20.7.
    if (mu <= 0) mu = tiny;
    if (mu >= 1) mu = nearone;
    return std::log(mu / (1 - mu));
  }
  return mu;
}

double Tglimfamily::linkinvfun(double eta) const {
  switch (link) {
  case glimlink::identity:
    return eta;
  case glimlink::reciprocal:
    return 1 / eta;
  case glimlink::log:
    return std::exp(eta);
  case glimlink::logit:
    // e^eta / (e^eta + 1) would be inf / inf above eta = 709.8; this form is the same value wherever
    // that one is finite.
    if (eta > 1000) return 1;
    return 1 / (1 + std::exp(-eta));
  }
  return eta;
}

// The derivative of the link with respect to mu. It carries a residual over to the link scale and
// enters the weights squared; for logit at mu = 0.5 it is 4.
double Tglimfamily::linkderivfun(double mu) const {
  mu = nonzero(mu);
  switch (link) {
  case glimlink::identity:
    return 1;
  case glimlink::reciprocal:
    return -1 / (mu * mu);
  case glimlink::log:
    return 1 / mu;
  case glimlink::logit:
    if (mu == 1) mu = nearone;
    return 1 / (mu * (1 - mu));
  }
  return 1;
}

double Tglimfamily::varfun(double mu, int trials) const {
  double v = 1;
  switch (distrib) {
  case glimdistrib::normal:
    v = 1;
    break;
  case glimdistrib::gamma:
    v = mu * mu;
    break;
  case glimdistrib::binomial:
    // y is a proportion, so its variance shrinks with the number of trials: mu = 0.5 with 10
    // trials gives 0.025.
    v = mu * (1 - mu) / trials;
    break;
  case glimdistrib::poisson:
    v = mu;
    break;
  }
  // The weights divide by this value, so it must not be zero.
  return v == 0 ? tiny : v;
}

double Tglimfamily::devfun(double mu, double y, int trials) const {
  switch (distrib) {
  case glimdistrib::normal:
    return (y - mu) * (y - mu);
  case glimdistrib::gamma:
    mu = nonzero(mu);
    return 2 * ((y - mu) / mu - std::log(y / mu));
  case glimdistrib::binomial: {
    mu = nonzero(mu);
    if (mu == 1) mu = nearone;
    const double n = trials;
    // For y = 0 or y = 1 one of the terms has factor 0, and adding 1 inside its logarithm keeps it
    // from becoming 0 times infinity. With y = 0, mu = 0.5 and 10 trials, only the second term is
    // left: 20 * log(2), about 13.9.
    return 2 * n *
           (y * std::log((y + (y == 0 ? 1 : 0)) / mu) +
            (1 - y) * std::log((1 - y + (y == 1 ? 1 : 0)) / (1 - mu)));
  }
  case glimdistrib::poisson:
    if (mu <= 0) mu = tiny;
    // With a count of 0 the logarithmic term all but vanishes and about 2 * mu remains.
    if (y <= 0) y = tiny;
    return 2 * (y * std::log(y / mu) - (y - mu));
  }
  return 0;
}

// The squared residual divided by the variance, the case's share of the chi-square from which
// glimfit estimates phi.
double Tglimfamily::sqresidfun(double mu, double y, int trials) const {
  switch (distrib) {
  case glimdistrib::normal:
    return (y - mu) * (y - mu);
  case glimdistrib::gamma: {
    mu = nonzero(mu);
    const double r = (y - mu) / mu;
    return r * r;
  }
  case glimdistrib::binomial:
    mu = nonzero(mu);
    if (mu == 1) mu = nearone;
    return (y - mu) * (y - mu) / (mu * (1 - mu) / trials);
  case glimdistrib::poisson:
    if (mu <= 0) mu = tiny;
    return (y - mu) * (y - mu) / mu;
  }
  return 0;
}

double Tglimfamily::initfun(double y, int trials) const {
  // Pulls proportions of 0 and 1 inwards so that their logit is finite: with 10 trials, 0 starts
  // at 0.5/11, about 0.045, and 1 at 10.5/11, about 0.955.
  if (distrib == glimdistrib::binomial) return (trials * y + 0.5) / (trials + 1);
  return y;
}

// Returns an empty text when the data suit the family, otherwise the message for the first case
// that does not.
std::string glimdatacheck(const Tglimfamily& f, const Tglimdata& d) {
  for (int i = 1; i <= d.N; ++i) {
    const double y = d.y[i];
    if (f.distrib == glimdistrib::gamma && y <= 0)
      return "Gamma distribution requires positive, non-zero y values";
    if (f.distrib == glimdistrib::binomial && (y < 0 || y > 1))
      return "Binomial distribution requires values between 0 and 1 inclusive";
    if (f.link == glimlink::reciprocal && y == 0) return "Reciprocal link requires non-zero values";
  }
  return {};
}

double dev_interceptonly(const Tglimfamily& f, const Tglimdata& d) {
  const int N = d.N;
  TarrayD mu(N + 1), eta(N + 1);
  for (int i = 1; i <= N; ++i) {
    mu[i] = f.initfun(d.y[i], d.trialsof(i));
    eta[i] = f.linkfun(mu[i]);
  }
  auto deviance = [&] {
    double D = 0;
    for (int i = 1; i <= N; ++i)
      D += f.devfun(mu[i], d.y[i], d.trialsof(i));
    return D;
  };
  // Starting from an infinite deviance, the first step can never pass for convergence.
  double previous = infinity, change = infinity;
  for (int iter = 0; std::fabs(change) > tolerance && iter < maxiterations; ++iter) {
    double sw = 0, swz = 0;
    for (int i = 1; i <= N; ++i) {
      const double deriv = f.linkderivfun(mu[i]);
      const double w = 1 / (deriv * deriv * f.varfun(mu[i], d.trialsof(i)));
      sw += w;
      swz += w * ((d.y[i] - mu[i]) * deriv + eta[i]);
    }
    // Without a slope, the regression is just a weighted mean. Under normal and identity with y =
    // 1, 2 and 6 the first step gives 3 and a deviance of 14, the second changes nothing and the
    // loop ends.
    const double b0 = swz / sw;
    const double m0 = f.linkinvfun(b0);
    for (int i = 1; i <= N; ++i) {
      eta[i] = b0;
      mu[i] = m0;
    }
    const double D = deviance();
    change = D - previous;
    previous = D;
  }
  return deviance();
}

// r is written only on success. After a failure the message is empty if it was Gauss that gave up.
bool glimfit(const Tglimfamily& f, const Tglimdata& d, Tglimresult& r, std::string& message) {
  message = glimdatacheck(f, d);
  if (!message.empty()) return false;
  const int N = d.N;
  TarrayD mu(N + 1), eta(N + 1), w(N + 1), z(N + 1);
  auto finite = [](double v) { return std::isfinite(v); };
  bool ok = true;
  for (int i = 1; i <= N; ++i) {
    mu[i] = f.initfun(d.y[i], d.trialsof(i));
    eta[i] = f.linkfun(mu[i]);
    ok = ok && finite(mu[i]) && finite(eta[i]);
  }
  TarrayDD xwx(3, 3), coef(3, 2);
  double previous = infinity, change = infinity;
  int iter = 0;
  // A value that is no longer finite ends the fit as not converged: carried on, it would make the
  // change NaN and end the loop as if it had converged.
  while (ok && std::fabs(change) > tolerance && iter < maxiterations) {
    double s0 = 0, s1 = 0, s2 = 0, t0 = 0, t1 = 0;
    for (int i = 1; i <= N; ++i) {
      const double deriv = f.linkderivfun(mu[i]);
      w[i] = 1 / (deriv * deriv * f.varfun(mu[i], d.trialsof(i)));
      // The working response: the current line plus the residual, converted to the link scale by
      // the derivative.
      z[i] = (d.y[i] - mu[i]) * deriv + eta[i];
      const double x = d.x[i];
      s0 += w[i];
      s1 += w[i] * x;
      s2 += w[i] * x * x;
      t0 += w[i] * z[i];
      t1 += w[i] * x * z[i];
    }
    if (!(finite(s0) && finite(s1) && finite(s2) && finite(t0) && finite(t1))) {
      ok = false;
      break;
    }
    // The weighted normal equations, with the intercept in row 1 and the slope in row 2.
    xwx[1][1] = s0;
    xwx[1][2] = s1;
    xwx[2][1] = s1;
    xwx[2][2] = s2;
    coef[1][1] = t0;
    coef[2][1] = t1;
    std::int32_t err = 0;
    // Solves in place: coef receives the coefficients, and xwx its inverse, which the standard
    // errors below use. Both are therefore filled anew in each step.
    Gauss(xwx, 2, coef, 1, err, false);
    // The same matrix would fail again at every further step, each time with its message.
    if (err != 0) return false;
    if (!finite(coef[1][1]) || !finite(coef[2][1])) {
      ok = false;
      break;
    }
    double D = 0;
    for (int i = 1; i <= N; ++i) {
      eta[i] = coef[1][1] + coef[2][1] * d.x[i];
      mu[i] = f.linkinvfun(eta[i]);
      ok = ok && finite(eta[i]) && finite(mu[i]);
      D += f.devfun(mu[i], d.y[i], d.trialsof(i));
    }
    ok = ok && finite(D);
    change = D - previous;
    previous = D;
    ++iter;
  }
  if (!ok || iter >= maxiterations) {
    message = notconverged;
    return false;
  }

  double chi2 = 0, D = 0;
  for (int i = 1; i <= N; ++i) {
    chi2 += f.sqresidfun(mu[i], d.y[i], d.trialsof(i));
    D += f.devfun(mu[i], d.y[i], d.trialsof(i));
  }
  const bool assumed = f.distrib == glimdistrib::binomial || f.distrib == glimdistrib::poisson;
  // Two fitted parameters leave N - 2 degrees of freedom.
  r.phi = assumed ? 1 : chi2 / (N - 2);
  r.b = coef[1][1];
  r.a = coef[2][1];
  r.sea = std::sqrt(xwx[2][2] * r.phi);
  r.seb = std::sqrt(xwx[1][1] * r.phi);
  r.deviance = D;
  r.loglik = -D / (2 * r.phi);
  r.G = (dev_interceptonly(f, d) - D) / r.phi;
  // Rounding can leave the difference just below zero, and the incomplete gamma function needs an
  // argument of at least 0.
  if (r.G < 0) r.G = 0;
  // The upper tail of chi-square with one degree of freedom, for the one extra parameter: G = 3.84
  // gives p of about 0.05.
  r.p = GAMMQ(0.5, r.G / 2);
  r.iterations = iter;
  return true;
}

}  // namespace lumo
