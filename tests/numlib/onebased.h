// Building and reading one-based vectors in tests.
#pragma once

#include <initializer_list>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// A vector holding values at 1..n; element 0 unused.
inline TarrayD vec(std::initializer_list<double> values) {
  TarrayD v(static_cast<std::ptrdiff_t>(values.size()) + 1);
  std::ptrdiff_t i = 1;
  for (double x : values)
    v[i++] = x;
  return v;
}

inline TarrayD onebased(const std::vector<double>& v) {
  TarrayD a(static_cast<std::ptrdiff_t>(v.size()) + 1);
  for (std::size_t i = 0; i < v.size(); ++i) a[static_cast<std::ptrdiff_t>(i) + 1] = v[i];
  return a;
}

// An array from index 0.
inline TarrayD zerobased(const std::vector<double>& v) {
  TarrayD a(static_cast<std::ptrdiff_t>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) a[static_cast<std::ptrdiff_t>(i)] = v[i];
  return a;
}

inline std::vector<double> values(const TarrayD& v) {
  return v.length() > 1 ? std::vector<double>(v.begin() + 1, v.end()) : std::vector<double>();
}

}  // namespace lumo
