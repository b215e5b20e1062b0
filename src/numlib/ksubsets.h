// The k-element subsets of the positions 1..n, each once, in lexicographic order of their ascending
// positions: an index vector advanced like an odometer, entry j running up to n - k + j. The exact
// permutation tests enumerate the splits of a pooled sample with it.
#pragma once

#include <cstdint>
#include <vector>

namespace lumo {

class Tksubsets {
public:
  // Starts at the subset 1..k; 1 <= k <= n.
  Tksubsets(std::int32_t n, std::int32_t k) : n_(n), k_(k), index_(static_cast<std::size_t>(k) + 1) {
    for (std::int32_t j = 1; j <= k; ++j)
      index_[j] = j;
  }
  // The positions of the current subset, index()[1..k].
  const std::vector<std::int32_t>& index() const { return index_; }
  // Moves to the next subset and returns the first entry that changed (the entries before it are as
  // they were); 0 after the last subset.
  std::int32_t next() {
    std::int32_t j = k_;
    while (j >= 1 && index_[j] == n_ - k_ + j)
      --j;
    if (j == 0) return 0;
    ++index_[j];
    for (std::int32_t i = j + 1; i <= k_; ++i)
      index_[i] = index_[i - 1] + 1;
    return j;
  }

private:
  std::int32_t n_, k_;
  std::vector<std::int32_t> index_;
};

}  // namespace lumo
