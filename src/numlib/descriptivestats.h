// Sorting and descriptive statistics on one-based vectors (element 0 unused). Routines that take no
// count work on elements 1 .. length - 1. Only sumvalues, mean, variance, stdev, covariance,
// meansubstitute and interpolatemissing skip the missing value; the others take it as a number.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// Heap sorts. The order they leave among equal keys is relied on (rank ties, file writers), so
// they must not be replaced by another sort.
void sortvector(std::int32_t n, TarrayD& v);
// The same sort, telling onstep now and then the share of it done (0..1): where a long sort shows
// its progress or is ended by a throw.
void sortvector(std::int32_t n, TarrayD& v, const std::function<void(double done)>& onstep);
// Sorts a[1..n] ascending and makes every move of a in b as well.
void sortpair(std::int32_t n, TarrayD& a, TarrayD& b);

double sumvalues(const TarrayD& v);
// Means and sums of squares are summed about the first value, so that equal values give exactly
// that value and exactly zero spread (a plain sum leaves a rounding residue, a spurious spread),
// and a large common offset costs no digits.
// 0 when there is no known value.
double mean(const TarrayD& v);
// Divisor count - 1; 0 for fewer than two known values.
double variance(const TarrayD& v);
double stdev(const TarrayD& v);
// Mean of x[from..to], all known; 0 for an empty range.
double rangemean(const TarrayD& x, std::int32_t from, std::int32_t to);
// Sum of squared deviations of x[from..to] (all known) about their mean, which goes to mean.
double rangesumofsquares(const TarrayD& x, std::int32_t from, std::int32_t to, double& mean);

// k-th smallest of arr[1..n], rearranging arr; 0 when k is not in 1..n.
double kthsmallest(std::int32_t k, std::int32_t n, TarrayD& arr);
// Works on a copy; 0 for an empty vector.
double median(const TarrayD& v);
double skewness(const TarrayD& v);
// Excess kurtosis.
double kurtosis(const TarrayD& v);
// 0 as soon as an element is <= 0, and for an empty vector.
double geomean(const TarrayD& v);
// Value at fraction p of a vector sorted ascending, at position (n + 1) p.
double percentile(const TarrayD& v, double p);
// Replaces the sorted w[1..n] by its ranks, tied runs by their mean rank; s := sum of t^3 - t.
void rankties(std::int32_t n, TarrayD& w, double& s);
// Over the pairs 1..n where neither value is missing; the missing value for fewer than two pairs.
double covariance(const TarrayD& x, const TarrayD& y, std::int32_t n);

// Each missing entry := the mean of its column's known entries (a column with none stays missing).
// step, when given, is called before each column c and may end the work by throwing.
void meansubstitute(TarrayDD& a, const std::function<void(std::ptrdiff_t c)>& step = {});
// Missing ends take the nearest known value; inner gaps are filled linearly.
void interpolatemissing(TarrayD& v);

// The bin, 1 to bins, that a histogram over start < end counts the value v in; 0 for none.
std::int32_t histogrambin(double v, std::int32_t bins, double start, double end);

}  // namespace lumo
