#include "numlib/bayesfactor.h"

namespace lumo {

double bayesttestfunc(double g, double t, double N, double nu, double r) {
  const double ngr = N * g * r * r, q = 1 + ngr, t2 = t * t;
  // (1 + t^2/(q nu))/(1 + t^2/nu) = 1 - t^2 N g r^2/(q (nu + t^2)), which stays accurate for any t.
  const double ratio = std::log1p(-t2 * ngr / (q * (nu + t2)));
  return -0.5 * std::log(q) - 0.5 * (nu + 1) * ratio - 0.5 * std::log(2 * M_PI) - 1.5 * std::log(g) -
         1 / (2 * g);
}

double bayesttest(double t, double N, double nu, double& midinfs) {
  const double r = std::sqrt(2.0) / 2;
  auto logf = [&](double g) { return bayesttestfunc(g, t, N, nu, r); };
  for (std::int32_t n = 1; n <= 13; ++n)
    midpnt(0.0, 50000.0, n, logf, midinfs);
  return std::exp(midinfs);
}

}  // namespace lumo
