#include "numlib/lombsums.h"

#include <cmath>
#include <vector>

#include "numlib/mathfunctions.h"

// The point sums run in four lanes (point j in lane j mod 4), added together at the end in one
// fixed order: the file is compiled at -O3 without contraction, with a clone for AVX2, and every
// lane and clone rounds alike, so the powers do not depend on the processor or the core count.

namespace lumo {

namespace {
constexpr int lanes = 4;
}

__attribute__((target_clones("avx2", "default"))) void lombsums(const double* t, const double* y,
                                                                const double* wpr, const double* wpi,
                                                                std::int32_t n, double f0, std::int32_t count,
                                                                double* power) {
  if (count <= 0) return;
  // Padded to whole lanes with points that add exactly nothing: value, cosine and sine all 0, and
  // the recurrence keeps them at 0.
  const std::int32_t padded = (n + lanes - 1) / lanes * lanes;
  std::vector<double> wr(padded, 0.0), wi(padded, 0.0), pr(padded, 0.0), pi(padded, 0.0), v(padded, 0.0);
  for (std::int32_t j = 0; j < n; ++j) {
    const double theta = twopi * t[j] * f0;
    wr[j] = std::cos(theta);
    wi[j] = std::sin(theta);
    pr[j] = wpr[j];
    pi[j] = wpi[j];
    v[j] = y[j];
  }
  double* __restrict r = wr.data();
  double* __restrict i = wi.data();
  const double* __restrict a = pr.data();
  const double* __restrict b = pi.data();
  const double* __restrict val = v.data();
  for (std::int32_t k = 0; k < count; ++k) {
    double S[lanes] = {}, C[lanes] = {};
    for (std::int32_t j = 0; j < padded; j += lanes)
      for (int l = 0; l < lanes; ++l) {
        S[l] += i[j + l] * r[j + l];
        C[l] += (r[j + l] - i[j + l]) * (r[j + l] + i[j + l]);
      }
    const double Ssum = (S[0] + S[1]) + (S[2] + S[3]);
    const double Csum = (C[0] + C[1]) + (C[2] + C[3]);
    const double wtau = 0.5 * std::atan2(2 * Ssum, Csum);
    const double c = std::cos(wtau), s = std::sin(wtau);
    double sc[lanes] = {}, ss[lanes] = {}, scy[lanes] = {}, ssy[lanes] = {};
    for (std::int32_t j = 0; j < padded; j += lanes)
      for (int l = 0; l < lanes; ++l) {
        const double w = r[j + l], x = i[j + l];
        const double cc = w * c + x * s, sn = x * c - w * s;
        sc[l] += cc * cc;
        ss[l] += sn * sn;
        scy[l] += val[j + l] * cc;
        ssy[l] += val[j + l] * sn;
        r[j + l] = w * a[j + l] - x * b[j + l] + w;
        i[j + l] = x * a[j + l] + w * b[j + l] + x;
      }
    const double sumc = (sc[0] + sc[1]) + (sc[2] + sc[3]);
    const double sums = (ss[0] + ss[1]) + (ss[2] + ss[3]);
    const double sumcy = (scy[0] + scy[1]) + (scy[2] + scy[3]);
    const double sumsy = (ssy[0] + ssy[1]) + (ssy[2] + ssy[3]);
    // Where one of the two basis vectors vanishes (every phase on a zero of it), the values have no
    // component along it.
    const double cpart = sumc > 0 ? sumcy * sumcy / sumc : 0, spart = sums > 0 ? sumsy * sumsy / sums : 0;
    power[k] = 0.5 * (cpart + spart);
  }
}

}  // namespace lumo
