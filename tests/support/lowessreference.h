// The former choice of the LOESS smoothing factor, kept as the plain reference that the fast search
// must equal to the bit: every candidate and fold forms, sorts and smooths its training set afresh
// with lowess, one local fit at a time.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/descriptivestats.h"
#include "numlib/lowess.h"
#include "numlib/randomgenerators.h"

namespace lumo::test {

// The 81 scores for 0.15, 0.16, .., 0.95, the fold order drawn from uniformrandom first.
inline std::vector<double> formerloesscvscores(const TarrayD& x, const TarrayD& y, std::int32_t n) {
  TarrayD p(n + 1);
  for (std::int32_t k = 1; k <= n; ++k)
    p[k] = k;
  for (std::int32_t k = n; k >= 2; --k) {
    const auto r = static_cast<std::int32_t>(uniformrandom() * k) + 1;
    std::swap(p[r], p[k]);
  }
  std::int32_t first[7];
  first[1] = 1;
  for (std::int32_t i = 1; i <= 5; ++i)
    first[i + 1] = first[i] + n / 5 + (i <= n % 5 ? 1 : 0);
  TarrayD tx(n + 1), ty(n + 1), tys(n + 1), trw(n + 1), tres(n + 1);
  std::vector<double> scores;
  for (std::int32_t c = 1; c <= 81; ++c) {
    const double f = 0.01 * c + 0.14;
    double score = 0;
    for (std::int32_t i = 1; i <= 5; ++i) {
      std::int32_t T = 0;
      for (std::int32_t k = 1; k <= n; ++k)
        if (k < first[i] || k >= first[i + 1]) {
          ++T;
          const auto q = static_cast<std::int32_t>(p[k]);
          tx[T] = x[q];
          ty[T] = y[q];
        }
      sortpair(T, tx, ty);
      lowess(tx, ty, T, f, 2, 0, tys, trw, tres);
      double sse = 0;
      for (std::int32_t k = first[i]; k < first[i + 1]; ++k) {
        const auto q = static_cast<std::int32_t>(p[k]);
        const double x0 = x[q];
        double pred;
        if (x0 < tx[1]) {
          pred = tx[2] == tx[1] ? tys[1] : ty[1] - (ty[2] - ty[1]) * (tx[1] - x0) / (tx[2] - tx[1]);
        } else if (x0 > tx[T]) {
          pred =
              tx[T] == tx[T - 1] ? tys[T] : ty[T] + (ty[T] - ty[T - 1]) * (x0 - tx[T]) / (tx[T] - tx[T - 1]);
        } else {
          std::int32_t up = 1;
          while (tx[up] < x0)
            ++up;
          if (up == 1) {
            pred = tys[1];
          } else {
            const std::int32_t dn = up - 1;
            pred = tys[dn] + (tys[up] - tys[dn]) * (x0 - tx[dn]) / (tx[up] - tx[dn]);
          }
        }
        sse += (y[q] - pred) * (y[q] - pred);
      }
      score += sse / (first[i + 1] - first[i]);
    }
    scores.push_back(score);
  }
  return scores;
}

// The factor of the smallest score, the smaller on a tie.
inline double formerloessfactor(const std::vector<double>& scores) {
  double best = 0, bestf = 0.15;
  bool any = false;
  for (std::int32_t c = 1; c <= 81; ++c) {
    const double score = scores[static_cast<std::size_t>(c) - 1];
    if (!any || score < best) {
      any = true;
      best = score;
      bestf = 0.01 * c + 0.14;
    }
  }
  return bestf;
}

}  // namespace lumo::test
