// Small helpers of the numeric library's tests: std::vector literals as the library's arrays.
#pragma once

#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// A vector from index 1, element 0 unused.
inline TarrayD onebased(const std::vector<double>& v) {
  TarrayD a(static_cast<std::ptrdiff_t>(v.size()) + 1);
  for (std::size_t i = 0; i < v.size(); ++i)
    a[static_cast<std::ptrdiff_t>(i) + 1] = v[i];
  return a;
}

// An array from index 0.
inline TarrayD zerobased(const std::vector<double>& v) {
  TarrayD a(static_cast<std::ptrdiff_t>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i)
    a[static_cast<std::ptrdiff_t>(i)] = v[i];
  return a;
}

} // namespace lumo
