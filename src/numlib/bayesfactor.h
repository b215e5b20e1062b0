// The JZS Bayes factor of a t statistic (a Cauchy prior of scale r on the standardized effect,
// written as a mixture over g) and the extended midpoint rule that integrates it.
//
// The likelihood terms of the factor underflow together for large samples with a tight spread
// (t near 1e8 with a thousand degrees of freedom), and their quotient would be 0/0. So the
// integrand is taken over the denominator already and handled in logarithms, and each stage of the
// rule is summed in logarithms scaled by its largest term: the factor is the same wherever its
// terms are representable, infinite only when it exceeds the range of a double, and never NaN.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lumo {

// ln(e^x + e^y) without overflow; -inf when both are.
inline double logsum(double x, double y) {
  if (x < y) std::swap(x, y);
  if (y == -std::numeric_limits<double>::infinity()) return x;
  return x + std::log1p(std::exp(y - x));
}

// Stage n (1, 2, 3 ... in turn for one integral) of the extended midpoint rule for the integral of
// exp(logf) over [a, b]. midinfs, the caller's own, holds the natural logarithm of the running value:
// stage 1 sets it to ln((b - a) f((a + b)/2)); stage n >= 2 evaluates 2m new points, m = 3^(n-2),
// from a + delta/2 on with steps alternating 2 delta and delta (delta = (b - a)/(3m)), and with
// their sum s makes the value (value + (b - a) s/m)/3. Returns the new midinfs.
template <class F>
double midpnt(double a, double b, std::int32_t n, const F& logf, double& midinfs) {
  const double ninf = -std::numeric_limits<double>::infinity();
  if (n == 1) {
    midinfs = std::log(b - a) + logf(0.5 * (a + b));
    return midinfs;
  }
  double m = 1;
  for (std::int32_t j = 2; j < n; ++j)
    m *= 3;
  const double del = (b - a) / (3 * m), ddel = del + del;
  double x = a + 0.5 * del;
  double largest = ninf, scaled = 0;  // the sum is e^largest * scaled
  auto add = [&](double v) {
    if (v > largest) {
      scaled = largest == ninf ? 1 : scaled * std::exp(largest - v) + 1;
      largest = v;
    } else if (v > ninf) {
      scaled += std::exp(v - largest);
    }
  };
  const auto count = static_cast<std::int64_t>(m);
  for (std::int64_t j = 1; j <= count; ++j) {
    add(logf(x));
    x += ddel;
    add(logf(x));
    x += del;
  }
  if (largest > ninf) {
    const double stage = std::log(b - a) + largest + std::log(scaled) - std::log(m);
    midinfs = logsum(midinfs, stage);
  }
  midinfs -= std::log(3.0);
  return midinfs;
}

// ln of the integrand at g over the likelihood of no effect, (1 + t^2/nu)^(-(nu + 1)/2): with
// q = 1 + N g r^2, q^(-1/2) ((1 + t^2/(q nu))/(1 + t^2/nu))^(-(nu + 1)/2) (2 pi)^(-1/2) g^(-3/2) e^(-1/(2g)).
double bayesttestfunc(double g, double t, double N, double nu, double r);

// BF10 of t with effective sample size N and nu degrees of freedom: r = sqrt(2)/2, the integral over
// g from 0 to 50000 by 13 stages of the midpoint rule (no convergence test). midinfs is the caller's
// running value of the rule.
double bayesttest(double t, double N, double nu, double& midinfs);

}  // namespace lumo
