/*
 * Sorts, selects, summarises and repairs one-based arrays whose element 0 is unused. The moments
 * build on each other: variance calls mean, stdev calls variance, and skewness and kurtosis take
 * their standardised sums from both. median selects on a copy, while percentile and rankties rely
 * on values already in ascending order. Where a result is undefined most functions return 0, but
 * covariance returns the missing value.
 */
#include "numlib/descriptivestats.h"

#include <cmath>
#include <functional>
#include <utility>

namespace lumo {

namespace {

// The heap sort shared by sortvector and sortpair; b follows every move of a when paired.
template <bool paired>
void heapsort(std::int32_t n, double* a, double* b,
              const std::function<void(double done)>* onstep = nullptr) {
  if (n <= 1) return;
  // While l is above 1 the heap is being built from the middle down; after that each round moves
  // the top to position ir and shrinks the heap. The 64-bit type leaves room for doubling j.
  std::int64_t l = n / 2 + 1, ir = n;
  double ta, tb = 0;
  // n / 2 rounds build the heap, n - 1 take its top; every 2^16 rounds the caller hears how far.
  const double rounds = n / 2 + n - 1.0;
  std::int64_t round = 0;
  for (;;) {
    if (onstep && (++round & 0xFFFF) == 0) (*onstep)(round / rounds);
    if (l > 1) {
      --l;
      ta = a[l];
      if constexpr (paired) tb = b[l];
    } else {
      ta = a[ir];
      a[ir] = a[1];
      if constexpr (paired) {
        tb = b[ir];
        b[ir] = b[1];
      }
      if (--ir == 1) {
        a[1] = ta;
        if constexpr (paired) b[1] = tb;
        return;
      }
    }
    std::int64_t i = l, j = l + l;
    while (j <= ir) {
      // Picks the larger child; the test against ir keeps already sorted elements out of the
      // comparison.
      if (j < ir && a[j] < a[j + 1]) ++j;
      if (!(ta < a[j])) break;
      a[i] = a[j];
      if constexpr (paired) b[i] = b[j];
      i = j;
      j += j;
    }
    a[i] = ta;
    if constexpr (paired) b[i] = tb;
  }
}

// The array length includes the unused element 0.
std::int32_t count(const TarrayD& v) {
  return v.length() > 1 ? static_cast<std::int32_t>(v.length() - 1) : 0;
}

// s := sum over v[1..n] of ((v[i] - mean) / sd)^power; false when sd = 0.
bool standardizedsum(const TarrayD& v, int power, double& s) {
  double m = mean(v), sd = stdev(v);
  s = 0;
  if (sd == 0) return false;
  for (std::int32_t i = 1, n = count(v); i <= n; ++i)
    s += std::pow((v[i] - m) / sd, power);
  return true;
}

}  // namespace

void sortvector(std::int32_t n, TarrayD& v) { heapsort<false>(n, v.data(), nullptr); }

void sortvector(std::int32_t n, TarrayD& v, const std::function<void(double done)>& onstep) {
  heapsort<false>(n, v.data(), nullptr, onstep ? &onstep : nullptr);
}

void sortpair(std::int32_t n, TarrayD& a, TarrayD& b) { heapsort<true>(n, a.data(), b.data()); }

double sumvalues(const TarrayD& v) {
  double s = 0;
  for (std::int32_t i = 1, n = count(v); i <= n; ++i)
    if (!ismissing(v[i])) s += v[i];
  return s;
}

// Sums differences from the first known value, so a large common offset costs no digits:
// 1000000001, 1000000002 and 1000000006 add 0, 1 and 5 and give 1000000003.
double mean(const TarrayD& v) {
  double origin = 0, s = 0;
  std::int32_t known = 0;
  for (std::int32_t i = 1, n = count(v); i <= n; ++i)
    if (!ismissing(v[i])) {
      if (known == 0) origin = v[i];
      s += v[i] - origin;
      ++known;
    }
  return known == 0 ? 0 : origin + s / known;
}

double variance(const TarrayD& v) {
  double m = mean(v), s = 0;
  std::int32_t known = 0;
  for (std::int32_t i = 1, n = count(v); i <= n; ++i)
    if (!ismissing(v[i])) {
      s += (v[i] - m) * (v[i] - m);
      ++known;
    }
  return known < 2 ? 0 : s / (known - 1);
}

double rangemean(const TarrayD& x, std::int32_t from, std::int32_t to) {
  if (to < from) return 0;
  const double origin = x[from];
  double s = 0;
  // The first element differs from the origin by 0 and is left out of the sum, but the divisor
  // counts it.
  for (std::int32_t i = from + 1; i <= to; ++i)
    s += x[i] - origin;
  return origin + s / (to - from + 1);
}

double rangesumofsquares(const TarrayD& x, std::int32_t from, std::int32_t to, double& mean) {
  mean = rangemean(x, from, to);
  double ss = 0;
  for (std::int32_t i = from; i <= to; ++i)
    ss += (x[i] - mean) * (x[i] - mean);
  return ss;
}

double stdev(const TarrayD& v) { return std::sqrt(variance(v)); }

// Partition selection: the median of three stands at l and is the pivot; the elements at l + 1
// and ir bound the two scans.
double kthsmallest(std::int32_t k, std::int32_t n, TarrayD& arr) {
  // arr is reordered in place by the selection, so callers that need its order must pass a copy.
  if (n < 1 || k < 1 || k > n) return 0;
  std::int32_t l = 1, ir = n;
  for (;;) {
    if (ir <= l + 1) {
      if (ir == l + 1 && arr[ir] < arr[l]) std::swap(arr[l], arr[ir]);
      return arr[k];
    }
    std::int32_t mid = l + (ir - l) / 2;
    // After these swaps arr[l + 1] <= arr[l] <= arr[ir], so both scans meet a stopping element and
    // need no bounds test.
    std::swap(arr[mid], arr[l + 1]);
    if (arr[l + 1] > arr[ir]) std::swap(arr[l + 1], arr[ir]);
    if (arr[l] > arr[ir]) std::swap(arr[l], arr[ir]);
    if (arr[l + 1] > arr[l]) std::swap(arr[l + 1], arr[l]);
    std::int32_t i = l + 1, j = ir;
    double a = arr[l];
    for (;;) {
      do
        ++i;
      while (arr[i] < a);
      do
        --j;
      while (arr[j] > a);
      if (j < i) break;
      std::swap(arr[i], arr[j]);
    }
    arr[l] = arr[j];
    arr[j] = a;
    // Only the side holding position k is kept. If the pivot landed on k itself, both limits move
    // past each other and the next round returns it.
    if (j >= k) ir = j - 1;
    if (j <= k) l = i;
  }
}

double median(const TarrayD& v) {
  std::int32_t n = count(v);
  if (n == 0) return 0;
  TarrayD w(v);
  // The second selection can start from the array the first one left, as it accepts any order.
  // Values 1, 3, 4, 10 give 3.5.
  if (n % 2 == 0) return (kthsmallest(n / 2, n, w) + kthsmallest(n / 2 + 1, n, w)) / 2;
  return kthsmallest((n + 1) / 2, n, w);
}

double skewness(const TarrayD& v) {
  double s;
  if (!standardizedsum(v, 3, s)) return 0;
  double dn = count(v);
  // The bias correction below would divide by zero for two values.
  if (dn <= 2) return 0;
  return dn / ((dn - 1) * (dn - 2)) * s;
}

double kurtosis(const TarrayD& v) {
  double s;
  if (!standardizedsum(v, 4, s)) return 0;
  double dn = count(v);
  // The corrected formula needs at least four values; below that the plain excess over 3 is
  // returned.
  if (dn <= 3) return s / dn - 3;
  return (dn + 1) * dn / ((dn - 1) * (dn - 2) * (dn - 3)) * s -
         3 * (dn - 1) * (dn - 1) / ((dn - 2) * (dn - 3));
}

// Averages logarithms, so a long product cannot overflow; one value at or below zero makes the
// result 0.
double geomean(const TarrayD& v) {
  std::int32_t n = count(v);
  if (n == 0) return 0;
  double s = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (v[i] <= 0) return 0;
    s += std::log(v[i]);
  }
  return std::exp(s / n);
}

// Interpolates at position (n + 1) p of sorted values: with n 4 and p 0.25 the position is 1.25, a
// quarter of the way from v[1] to v[2]. Positions outside 1..n give the end values.
double percentile(const TarrayD& v, double p) {
  std::int32_t n = count(v);
  if (n == 0) return 0;
  double r = (n + 1) * p;
  if (!(r >= 1)) return v[1];  // also a p that is not a number
  if (r >= n) return v[n];
  std::int32_t k = static_cast<std::int32_t>(std::floor(r));
  return v[k] + (r - k) * (v[k + 1] - v[k]);
}

// Replaces sorted values by their ranks, tied ones sharing the mean rank, and adds t^3 - t to s
// for each group of t ties. Values 2, 5, 5, 9 become 1, 2.5, 2.5, 4 with s = 6.
void rankties(std::int32_t n, TarrayD& w, double& s) {
  s = 0;
  std::int32_t j = 1;
  while (j < n) {
    if (w[j + 1] != w[j]) {
      w[j] = j;
      ++j;
    } else {
      std::int32_t jt = j + 1;
      while (jt <= n && w[jt] == w[j])
        ++jt;
      double rank = 0.5 * (j + jt - 1);
      for (std::int32_t ji = j; ji <= jt - 1; ++ji)
        w[ji] = rank;
      double t = jt - j;
      s += t * t * t - t;
      j = jt;
    }
  }
  // A tie group that reaches the end leaves j at n + 1; otherwise the last value still needs its
  // rank.
  if (j == n) w[n] = n;
}

double covariance(const TarrayD& x, const TarrayD& y, std::int32_t n) {
  // Two passes about the means, as in variance: the one-pass product sum loses every digit when
  // the means are large beside the spread.
  double ox = 0, oy = 0, sx = 0, sy = 0;
  std::int32_t k = 0;
  // A pair counts only when both values are known, and the second pass must apply the same test so
  // that sum and divisor agree.
  for (std::int32_t i = 1; i <= n; ++i)
    if (!ismissing(x[i]) && !ismissing(y[i])) {
      if (k == 0) {
        ox = x[i];
        oy = y[i];
      }
      sx += x[i] - ox;
      sy += y[i] - oy;
      ++k;
    }
  if (k < 2) return missingvalue;
  const double mx = ox + sx / k, my = oy + sy / k;
  double sxy = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    if (!ismissing(x[i]) && !ismissing(y[i])) sxy += (x[i] - mx) * (y[i] - my);
  return sxy / (k - 1.0);
}

void meansubstitute(TarrayDD& a, const std::function<void(std::ptrdiff_t c)>& step) {
  for (std::ptrdiff_t c = 1; c < a.width(); ++c) {
    if (step) step(c);
    double origin = 0, s = 0;
    std::int32_t known = 0;
    for (std::ptrdiff_t r = 1; r < a.length(); ++r)
      if (!ismissing(a[r][c])) {
        if (known == 0) origin = a[r][c];
        s += a[r][c] - origin;
        ++known;
      }
    // A column with no known value has no mean and stays missing.
    if (known == 0) continue;
    double m = origin + s / known;
    for (std::ptrdiff_t r = 1; r < a.length(); ++r)
      if (ismissing(a[r][c])) a[r][c] = m;
  }
}

void interpolatemissing(TarrayD& v) {
  std::int32_t n = count(v);
  std::int32_t first = 1;
  while (first <= n && ismissing(v[first]))
    ++first;
  if (first > n) return;
  std::int32_t last = n;
  // Needs no lower bound, because a known value at first has been found.
  while (ismissing(v[last]))
    --last;
  for (std::int32_t i = 1; i < first; ++i)
    v[i] = v[first];
  for (std::int32_t i = last + 1; i <= n; ++i)
    v[i] = v[last];
  for (std::int32_t i = first + 1; i < last; ++i) {
    if (!ismissing(v[i])) continue;
    std::int32_t j = i;
    // The known value at last stops this scan.
    while (ismissing(v[j + 1]))
      ++j;
    double left = v[i - 1], right = v[j + 1];
    // The gap is filled in equal steps: 2, two missing values and 8 become 2, 4, 6, 8.
    for (std::int32_t l = i; l <= j; ++l)
      v[l] = left + (l - i + 1) * (right - left) / (j - i + 2);
    i = j;
  }
}

std::int32_t histogrambin(double v, std::int32_t bins, double start, double end) {
  // Truncation toward zero puts a value less than one bin below start into the first bin.
  double k = std::trunc(bins * (v - start) / (end - start));
  // A value equal to end belongs to the last bin: with 5 bins from 0 to 10, 4 goes to bin 3 and 10
  // to bin 5.
  if (k == bins) k = bins - 1;
  // Returns 0 for a value outside the bins. An empty range with start equal to end also gives 0,
  // since the quotient is then infinite or not a number.
  return k >= 0 && k < bins ? static_cast<std::int32_t>(k) + 1 : 0;
}

}  // namespace lumo
