// The fit behind Model > "Generalized Linear Model": one response on one predictor, g(mu) = a x + b,
// by iteratively reweighted least squares for a normal, gamma, binomial or Poisson response under an
// identity, reciprocal, log or logit link, with the dispersion, the coefficients' standard errors,
// the deviance and the likelihood-ratio test of a zero slope against the intercept-only model.
#pragma once

#include <string>

#include "numlib/arrays.h"

namespace lumo {

// In the order of the window's lists.
enum class glimdistrib { normal, gamma, binomial, poisson };
enum class glimlink { identity, reciprocal, log, logit };

// The family and link operations. The small replacements keep logarithms and divisions finite at
// mu = 0, mu = 1 and (Poisson) y = 0; trials matter only to the binomial.
struct Tglimfamily {
  glimdistrib distrib = glimdistrib::normal;
  glimlink link = glimlink::identity;

  double linkfun(double mu) const;
  double linkinvfun(double eta) const;
  double linkderivfun(double mu) const;
  double varfun(double mu, int trials) const;
  double devfun(double mu, double y, int trials) const;
  double sqresidfun(double mu, double y, int trials) const;
  double initfun(double y, int trials) const;
};

// Cases 1..N of x, y and, when given (non-empty), the trial counts.
struct Tglimdata {
  int N = 0;
  TarrayD x, y;
  TarrayI trials;
  int trialsof(int i) const { return trials.length() > 0 ? trials[i] : 1; }
};

struct Tglimresult {
  double a = 0, b = 0;      // slope, intercept
  double sea = 0, seb = 0;  // their standard errors
  double phi = 1;           // dispersion
  double deviance = 0, loglik = 0, G = 0, p = 1;
  int iterations = 0;
};

// The response rule of the family and link that the first offending case breaks, or "" when every
// case keeps them.
std::string glimdatacheck(const Tglimfamily& f, const Tglimdata& d);

// Fits d. False when the data break a rule (message holds it), when the iteration stops on a
// value that is not finite or runs out of iterations (the convergence message), or when the
// weighted normal matrix is singular (message empty: the solver has shown its own).
bool glimfit(const Tglimfamily& f, const Tglimdata& d, Tglimresult& r, std::string& message);

// Deviance of the intercept-only model fitted the same way; running out of iterations is not
// reported.
double dev_interceptonly(const Tglimfamily& f, const Tglimdata& d);

}  // namespace lumo
