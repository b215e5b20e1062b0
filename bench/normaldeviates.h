// Standard normal deviates for the benchmarks, by Box-Muller from the minimal standard generator
// (x := 16807 x mod 2147483647 from 1, u = x / 2147483647, z = sqrt(-2 ln u1) cos(2 pi u2)), row by
// row, so that another program can be given the same numbers.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "numlib/arrays.h"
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

}  // namespace lumo::bench
