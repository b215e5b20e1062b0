// The data of the benchmarks: standard normal deviates by Box-Muller from the minimal standard generator
// (x := 16807 x mod 2147483647 from 1, u = x / 2147483647, z = sqrt(-2 ln u1) cos(2 pi u2)), row by
// row, so that another program can be given the same numbers, and their Euclidean distances.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "numlib/arrays.h"
#include "numlib/distances.h"
#include "numlib/randomgenerators.h"

namespace lumo::bench {

inline TarrayDD normaldata(int n, int m) {
  std::int32_t state = 1;
  auto uniform = [&state] {
    state = congruentialstep(state);
    return state / 2147483647.0;
  };
  TarrayDD a(n + 1, m + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) {
      const double u1 = uniform(), u2 = uniform();
      a[i][j] = std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
    }
  return a;
}

inline TarrayDD euclidean(const TarrayDD& data) {
  TarrayDD d;
  std::int32_t err = 0;
  euclideandist(data, d, static_cast<std::int32_t>(data.length() - 1),
                static_cast<std::int32_t>(data.width() - 1), err);
  return d;
}

}  // namespace lumo::bench
