/*
 * Estimates mixture parameters by working on a table of distinct values and their counts rather
 * than on the raw sample. mixturefit sorts and tabulates the values and starts mixturerun from
 * several random sets of means; each iteration there checks the parameters, lets expectationpass
 * gather sums per group, and turns those sums into new parameters. The log-normal is fitted as a
 * normal on logarithms taken once in mixturefit, so its means and spreads stay in log units.
 * mixturefit does not test its input, so mixtureinputerror has to be asked first.
 */
#include "numlib/mixturefit.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

bool hasspread(Tmixturemodel model) {
  return model == Tmixturemodel::normal || model == Tmixturemodel::lognormal;
}

// The fault of the parameters before an iteration, 0 for none; the first one found is the code.
int checkparameters(Tmixturemodel model, std::int32_t K, double xmin, double xmax, const TarrayD& alpha,
                    const TarrayD& mu, const TarrayD& sigma) {
  const bool spread = hasspread(model);
  for (std::int32_t j = 1; j <= K; ++j) {
    if (alpha[j] > 1 || alpha[j] <= 0) return mixtureweightfault;
    if (mu[j] > xmax || mu[j] < xmin) return mixturerangefault;
    if (spread && sigma[j] <= 0) return mixturespreadfault;
    // The exponential and Poisson terms divide by and take the logarithm of the mean.
    if (!spread && mu[j] <= 0) return mixturespreadfault;
  }
  // Only exactly equal means count. Two groups that coincide in mean and spread get the same terms
  // from every value, so no later iteration could separate them.
  if (spread)
    for (std::int32_t j = 1; j < K; ++j)
      for (std::int32_t l = j + 1; l <= K; ++l)
        if (mu[j] == mu[l]) return sigma[j] == sigma[l] ? mixtureidenticalfault : mixtureequalfault;
  return 0;
}

// Expectation and the sums of the maximisation in one pass over the distinct values: each value's
// terms, its mixture density g and the log likelihood (returned); then its share w = f c / g of each
// group into W, X and Q, the spread taken about the mean before this step's update.
template <Tmixturemodel model>
double expectationpass(const TarrayD& x, const TarrayD& c, std::int32_t M, std::int32_t K, const TarrayD& alpha,
                       const TarrayD& mu, const std::vector<double>& lnmu, const std::vector<double>& inv,
                       std::vector<double>& f, std::vector<double>& W, std::vector<double>& X,
                       std::vector<double>& Q) {
  constexpr bool spread = model == Tmixturemodel::normal;
  double ll = 0;
  for (std::int32_t i = 1; i <= M; ++i) {
    const double xi = x[i];
    double g = 0;
    for (std::int32_t j = 1; j <= K; ++j) {
      double t;
      if constexpr (model == Tmixturemodel::exponential) {
        t = std::exp(-xi * inv[j]) * inv[j];
      } else if constexpr (model == Tmixturemodel::poisson) {
        // mu^x e^-mu for every value: the factorial is a constant of the likelihood.
        t = std::exp(xi * lnmu[j] - mu[j]);
      } else {
        const double z = (xi - mu[j]) * inv[j];
        t = std::exp(-z * z / 2) * inv[j];
      }
      f[j] = t;
      g += alpha[j] * t;
    }
    ll += c[i] * std::log(g);
    const double share = c[i] / g;
    for (std::int32_t j = 1; j <= K; ++j) {
      // The group's weight alpha is left out of w. It cancels in X / W and Q / W, and mixturerun
      // multiplies it in when it renews the weight.
      const double w = f[j] * share;
      W[j] += w;
      X[j] += w * xi;
      if constexpr (spread) Q[j] += w * (xi - mu[j]) * (xi - mu[j]);
    }
  }
  return ll;
}

}  // namespace

std::int32_t frequencytable(const TarrayD& sorted, std::int32_t n, TarrayD& x, TarrayD& c) {
  x.setlength(n + 1);
  c.setlength(n + 1);
  std::int32_t M = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    // Only the last stored value is compared, so equal values must be adjacent: 2, 2, 5, 7, 7
    // gives x = 2, 5, 7 with c = 2, 1, 2 and M = 3.
    if (M > 0 && sorted[i] == x[M]) {
      c[M] += 1;
    } else {
      ++M;
      x[M] = sorted[i];
      c[M] = 1;
    }
  }
  return M;
}

// x must ascend and hold at least one value, because its ends serve as the permitted range of the
// means. samplesize must equal the sum of c, or the new weights are scaled wrongly.
int mixturerun(Tmixturemodel model, const TarrayD& x, const TarrayD& c, std::int32_t M, std::int32_t K,
               std::int32_t samplesize, double tol, TarrayD& alpha, TarrayD& mu, TarrayD& sigma, double& logl,
               std::int32_t& counter, bool& capped, std::int32_t maxiterations, const Tmixturestep& onstep) {
  const bool spread = hasspread(model);
  const double xmin = x[1], xmax = x[M];
  const auto k = static_cast<std::size_t>(K) + 1;
  // Per group: what the terms need of its parameters, and the sums of the maximisation.
  std::vector<double> lnmu(k), inv(k), f(k), W(k), X(k), Q(k);
  int ifault = 0;
  counter = 0;
  logl = -std::numeric_limits<double>::infinity();
  double previous = 0;
  bool again = true;
  capped = false;
  while (again && ifault == 0) {
    // Tested before counting, so a run that settles on its last permitted iteration is not marked
    // as capped.
    if (counter == maxiterations) {
      capped = true;
      break;
    }
    ++counter;
    if (onstep) onstep(counter);
    ifault = checkparameters(model, K, xmin, xmax, alpha, mu, sigma);
    if (ifault != 0) break;

    for (std::int32_t j = 1; j <= K; ++j) {
      // Only the Poisson pass reads lnmu; a normal mean may be negative, and its logarithm is then
      // NaN but unused.
      lnmu[j] = std::log(mu[j]);
      inv[j] = 1 / (spread ? sigma[j] : mu[j]);
      W[j] = X[j] = Q[j] = 0;
    }
    switch (model) {
    case Tmixturemodel::exponential:
      logl = expectationpass<Tmixturemodel::exponential>(x, c, M, K, alpha, mu, lnmu, inv, f, W, X, Q);
      break;
    case Tmixturemodel::poisson:
      logl = expectationpass<Tmixturemodel::poisson>(x, c, M, K, alpha, mu, lnmu, inv, f, W, X, Q);
      break;
    default:  // the log-normal's values are logarithms already
      logl = expectationpass<Tmixturemodel::normal>(x, c, M, K, alpha, mu, lnmu, inv, f, W, X, Q);
    }

    // Maximisation: the last weight makes the weights sum to 1.
    again = false;
    double sum = 0;
    for (std::int32_t j = 1; j <= K; ++j) {
      double newalpha;
      if (j < K) {
        // With 10 values, K = 2, alpha[1] = 0.5 and W[1] = 8, the new weight is 0.5 * 8 / 10 =
        // 0.4, which leaves 0.6 for the last group.
        newalpha = alpha[j] * W[j] / samplesize;
        sum += newalpha;
      } else {
        newalpha = 1 - sum;
      }
      // Only j = 1 can set again, since previous equals logl from then on. logl belongs to the
      // parameters before this update, so the returned ones are one step further on.
      if (std::fabs(previous - logl) > tol) again = true;
      previous = logl;
      alpha[j] = newalpha;
      mu[j] = X[j] / W[j];
      if (spread) sigma[j] = std::sqrt(Q[j] / W[j]);
    }
  }
  return ifault;
}

std::string mixtureinputerror(Tmixturemodel model, const TarrayD& values, std::int32_t n) {
  for (std::int32_t i = 1; i <= n; ++i) {
    if (model == Tmixturemodel::lognormal && values[i] <= 0)
      return "Values must be greater than 0 for the Lognormal model";
    if ((model == Tmixturemodel::exponential || model == Tmixturemodel::poisson) && values[i] < 0)
      return "Values must not be negative for this model";
  }
  return {};
}

void mixturefit(Tmixturemodel model, std::int32_t K, TarrayD& vec, std::int32_t n, Tmixturefit& fit,
                const Tmixturefitstep& onstep, std::int32_t maxiterations) {
  fit.failed = true;
  fit.capped = false;
  fit.pk.setlength(K + 1, 0.0);
  fit.mk.setlength(K + 1, 0.0);
  fit.sk.setlength(K + 1, 0.0);
  sortvector(n, vec);
  TarrayD x, c;
  const std::int32_t M = frequencytable(vec, n, x, c);
  // Taken after tabulating, so each distinct value needs one logarithm; the order is kept, and vec
  // itself stays in its original units.
  if (model == Tmixturemodel::lognormal)
    for (std::int32_t i = 1; i <= M; ++i)
      x[i] = std::log(x[i]);
  double xmin = 2147483647.0, xmax = -2147483647.0;
  for (std::int32_t i = 1; i <= M; ++i) {
    xmin = std::min(xmin, x[i]);
    xmax = std::max(xmax, x[i]);
  }
  // The spread of the distinct values, not weighted by their counts.
  x.setlength(M + 1);
  const double s = stdev(x);

  TarrayD alpha(K + 1), mu(K + 1), sigma(K + 1);
  double best = -2147483647.0;
  for (int start = 1; start <= 10; ++start) {
    // mixturerun changes the parameters in place, so each start sets them afresh. Only the means
    // differ between starts: with xmin = 2 and xmax = 10, a draw of 0.25 gives 4.
    for (std::int32_t j = 1; j <= K; ++j) {
      alpha[j] = 1.0 / K;
      mu[j] = xmin + secondrandom() * (xmax - xmin);
      sigma[j] = s / K;
    }
    double logl;
    std::int32_t counter;
    bool capped;
    Tmixturestep iteration;
    if (onstep) iteration = [&onstep, start](std::int32_t i) { onstep(start, i); };
    const int ifault =
        mixturerun(model, x, c, M, K, n, 1e-5, alpha, mu, sigma, logl, counter, capped, maxiterations, iteration);
    // A run stopped by another fault still competes with the log likelihood of its last
    // expectation step; one stopped before its first has -infinity and cannot win. For the
    // exponential and Poisson, sk merely receives the starting s / K, as their runs leave sigma
    // alone.
    if (ifault != mixturespreadfault && logl > best) {
      fit.capped = capped;
      for (std::int32_t j = 1; j <= K; ++j) {
        fit.pk[j] = alpha[j];
        fit.mk[j] = mu[j];
        fit.sk[j] = sigma[j];
      }
      fit.failed = false;
      best = logl;
    }
  }
  // Stays at the initial -2147483647 when no start was accepted, so failed has to be read first.
  fit.logl = best;
}

std::int32_t mixtureparamcount(Tmixturemodel model, std::int32_t K) {
  // The weights sum to 1, so only K - 1 of them are free: K = 3 gives 8 parameters with spreads
  // and 5 without.
  return hasspread(model) ? 3 * K - 1 : 2 * K - 1;
}

double mixtureaicc(double logl, std::int32_t k, std::int32_t n) {
  const std::int32_t d = n - k - 1;
  if (d == 0) return std::numeric_limits<double>::quiet_NaN();
  // For logl = -50, k = 5 and n = 20 this is 10 + 100 + 60 / 14, about 114.29.
  return 2.0 * k - 2 * logl + 2.0 * k * (k + 1) / d;
}

double mixtureweighteddensity(Tmixturemodel model, double p, double m, double s, double v) {
  switch (model) {
  case Tmixturemodel::exponential:
    return p * (1 / m) * std::exp(-v / m);
  case Tmixturemodel::poisson:
    // Summing logarithms before the exponential keeps m^v and the factorial of v from overflowing
    // on large counts.
    return p * std::exp(v * std::log(m) - m - loggammalanczos(v + 1));
  case Tmixturemodel::lognormal:
    v = std::log(v);
    [[fallthrough]];
  case Tmixturemodel::normal:
  default:
    // Written as a negation so that a NaN spread, or one whose square underflows to 0, also gives
    // 0 instead of a division by zero.
    if (!(s * s > 0)) return 0;
    return p * std::exp(-(v - m) * (v - m) / (2 * s * s)) / std::sqrt(2 * std::numbers::pi * s * s);
  }
}

}  // namespace lumo
