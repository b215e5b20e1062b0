// Mixtures of K groups of one distribution family (normal, exponential, Poisson, log-normal) fitted
// to one sample by maximum likelihood: expectation maximisation over the distinct values with their
// counts, run from ten random starts of the second generator, the best start kept. The log
// likelihood leaves out every term that does not depend on the parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "numlib/arrays.h"

namespace lumo {

enum class Tmixturemodel : int { normal = 1, exponential = 2, poisson = 3, lognormal = 4 };

// Fault codes of a run, checked before every iteration.
enum : int {
  mixtureweightfault = 2,   // a weight above 1 or at most 0
  mixturerangefault = 3,    // a mean outside the distinct values
  mixturespreadfault = 4,   // a standard deviation at most 0, or a mean at most 0 where the model needs one above
  mixtureequalfault = 8,    // two groups with equal means and different standard deviations
  mixtureidenticalfault = 9 // two groups with equal means and standard deviations
};

// The distinct values of sorted[1..n] (ascending) into x[1..M] with their counts into c[1..M]; M.
std::int32_t frequencytable(const TarrayD& sorted, std::int32_t n, TarrayD& x, TarrayD& c);

// The most iterations of one run. Heavily overlapping groups on many values can creep towards their
// optimum for many thousands of iterations; a run that reaches this many ends there, as not converged.
constexpr std::int32_t mixturemaxiterations = 1000;

// Called before each iteration with its number from 1: the point where a caller shows how far the
// fit has come, or ends it by throwing.
using Tmixturestep = std::function<void(std::int32_t iteration)>;

// One expectation-maximisation run over the M distinct values x (logarithms for the log-normal)
// with counts c, samplesize values in all, from the K weights alpha, means mu and standard
// deviations sigma, which it updates in place. It goes on while the log likelihood moves by more
// than tol, for at most maxiterations iterations. logl receives the log likelihood of the last
// expectation step (-infinity when a fault stopped the run before the first), counter the
// iterations, capped whether the run ended at maxiterations unsettled; returns the fault code, 0
// for none.
int mixturerun(Tmixturemodel model, const TarrayD& x, const TarrayD& c, std::int32_t M, std::int32_t K,
               std::int32_t samplesize, double tol, TarrayD& alpha, TarrayD& mu, TarrayD& sigma, double& logl,
               std::int32_t& counter, bool& capped, std::int32_t maxiterations = mixturemaxiterations,
               const Tmixturestep& onstep = {});

struct Tmixturefit {
  bool failed = true;   // no start was accepted
  bool capped = false;  // the accepted start ended at the iteration cap, not converged
  double logl = 0;      // the best start's log likelihood
  TarrayD pk, mk, sk;   // weights, means, standard deviations of the best start, 1..K
};

// Called before each iteration of each start (1 to 10) of a fit.
using Tmixturefitstep = std::function<void(int start, std::int32_t iteration)>;

// Why the values do not suit the model, for the user; empty when they do.
std::string mixtureinputerror(Tmixturemodel model, const TarrayD& values, std::int32_t n);

// Sorts vec[1..n] in place and fits K groups from ten starts of at most maxiterations iterations
// each. pk, mk and sk are resized to K, entries kept, and overwritten only by an accepted start.
void mixturefit(Tmixturemodel model, std::int32_t K, TarrayD& vec, std::int32_t n, Tmixturefit& fit,
                const Tmixturefitstep& onstep = {}, std::int32_t maxiterations = mixturemaxiterations);

// Number of parameters of K groups: 3K - 1 with a spread per group, else 2K - 1.
std::int32_t mixtureparamcount(Tmixturemodel model, std::int32_t K);

// The corrected Akaike criterion 2k - 2 logl + 2k(k + 1)/(n - k - 1); NaN when n - k - 1 = 0.
double mixtureaicc(double logl, std::int32_t k, std::int32_t n);

// The weight p times the density of the model with mean m and standard deviation s at v, with its
// constants: for the log-normal the normal density of ln v (no factor 1/v); 0 for a normal or
// log-normal group of s = 0.
double mixtureweighteddensity(Tmixturemodel model, double p, double m, double s, double v);

}  // namespace lumo
