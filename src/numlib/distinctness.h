// Taxonomic diversity (Delta) and distinctness (Delta*) of samples of abundances whose taxa stand in
// a hierarchy of levels (genus, family, ...), with limits from random subsamples of the pooled
// individuals of all samples.
#pragma once

#include <cstdint>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

// The group of every taxon at every level, levels from the lowest up; a group number < 1 is no group
// (it matches no other taxon). Two taxa are w(i, j) apart: the first level at which they share a
// group, or levels + 1 when they share none.
class Ttaxonomy {
public:
  Ttaxonomy(const std::vector<TarrayI>& groups, std::int32_t taxa);
  std::int32_t levels() const { return levels_; }
  std::int32_t taxa() const { return taxa_; }
  std::int32_t weight(std::int32_t i, std::int32_t j) const;

  // A = sum over pairs of w(i, j) y_i y_j, B = sum over pairs of y_i y_j, C = sum of y_i (y_i - 1) / 2,
  // over y[1..taxa].
  struct Tsums {
    double A = 0, B = 0, C = 0;
  };
  Tsums sums(const TarrayD& y) const;

private:
  std::int32_t levels_, taxa_;
  std::vector<std::int32_t> cls_;      // [taxon * levels + level], every taxon without a group its own
  std::vector<std::int32_t> classes_;  // class numbers per level run 0..classes_[k] - 1
  bool nested_ = true;                 // the groups of each level lie within one group of the next
  mutable std::vector<double> work_;
};

// Delta = A / (B + C) and Delta* = A / B of each sample column of a[1..taxa][1..samples] (missing
// cells left out), with their limits from reps subsamples of each sample's size drawn without
// replacement from the pooled individuals by the shared generator: the values at positions
// max(1, Trunc(0.025 r)) and max(1, Trunc(0.975 r)) of the r sorted subsamples with B > 0. A sample
// with fewer than two taxa has no values (observed false); limits with no usable subsample are NaNs.
struct Tdistinctness {
  bool observed = false;
  double delta = 0, deltastar = 0;
  double deltalo = 0, deltahi = 0, starlo = 0, starhi = 0;
};
// The pooled individuals the subsampling can hold (eight bytes each, and as many draws a replicate).
inline constexpr std::int64_t distinctmaxindividuals = 100000000;  // as the window's message words it
// step(done, total) is called before each subsample.
std::vector<Tdistinctness> taxonomicdistinctness(const Ttaxonomy& taxonomy, const TarrayDD& a,
                                                 std::int32_t samples, std::int32_t reps,
                                                 const Tstepfunction& step = {});

}  // namespace lumo
