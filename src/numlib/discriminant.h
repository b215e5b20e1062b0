// Canonical variates (linear discriminant) analysis of grouped rows: the axes that separate the group
// means best against the pooled within-group scatter, the scores and loadings on them, and the
// classification of every row to the nearest group mean by Mahalanobis distance, with all rows and
// with each row left out in turn.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// The group number of a row that belongs to no group, and the leave-one-out assignment it gets.
inline constexpr std::int32_t cvaungrouped = 2147483647;

struct Tcvaresult {
  int naxes = 0;      // min(ng - 1, mk)
  TarrayD theta;      // 1..naxes: the eigenvalues of W^-1 Bm, descending
  TarrayD percent;    // 1..naxes: 100 theta / their sum, 0 when the sum is 0
  TarrayDD Gmeans;    // ng x mk: the group means in the centred coordinates
  TarrayI nwg;        // 1..ng: the full group sizes
  TarrayDD covW;      // mk x mk: the pooled within-group covariance
  TarrayDD CV;        // mk x naxes: the canonical coefficients ("C")
  TarrayDD CVvis;     // mk x naxes: covW times CV ("WcovC")
  TarrayDD CVscores;  // n x naxes: the scores of every row, grouped or not
  // 1..n: the group given to each row, 0 where no assignment was made; jackknifed is cvaungrouped
  // for a row without a group.
  TarrayI classified, jackknifed;
};

// What ended the classification early: the pooled covariance, or a covariance with one row left out,
// could not be inverted.
enum class cvafailure { none = 0, singular = 1, crossvalidation = 2 };

// B (rows 1..n, columns 1..mk) is centred in place on the mean of its grouped rows; groups[i] is
// row i's group 1..ng, any other value no group. The caller ensures more than ng + 1 grouped rows
// and at least two groups. Directions of the within-group scatter with an eigenvalue below 1e-7
// take no part in the axes. With singular, nothing is classified; with crossvalidation the rows
// from the first that failed on keep 0 in jackknifed.
// progress, when given, hears how far the passes over the rows have come and may end the
// computation by throwing.
cvafailure canonicalvariates(TarrayDD& B, int n, int mk, const TarrayI& groups, int ng, Tcvaresult& r,
                             const std::function<void(double done, double total)>& progress = {});

}  // namespace lumo
