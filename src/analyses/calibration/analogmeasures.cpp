/*
 * Fills a matrix of dissimilarities between the rows of two sample matrices, by one of eight
 * measures picked by number. matdissimilarity looks the measure up; the measure hands a function
 * for one pair of rows to fillpairs, which walks the rows, calls the progress callback and settles
 * beforehand whether missing values must be tested for. Six measures supply just a term per taxon
 * and go through summeasure and scaledsum. Squared cosine and Bray-Curtis need sums over the whole
 * pair, so they call fillpairs themselves.
 */
#include "analyses/calibration/analogmeasures.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace lumo {

namespace {

using checkedmissing = std::true_type;
using nomissing = std::false_type;

// Stops at the first hit: a single missing value puts the whole matrix on the checked path. Rows
// and taxa count from 1.
bool hasmissing(const TarrayDD& a, int rows, int ntax) {
  for (int i = 1; i <= rows; ++i)
    for (int k = 1; k <= ntax; ++k)
      if (ismissing(a[i][k])) return true;
  return false;
}

// No taxon known in both samples: nothing to compare them on.
bool nocommontaxon(const double* a, const double* b, int ntax) {
  for (int k = 1; k <= ntax; ++k)
    if (!ismissing(a[k]) && !ismissing(b[k])) return false;
  return true;
}

// Fills dist with pair(checked, row of arr1, row of arr2). The modern samples against themselves
// give a symmetric matrix, of which one half is computed; the check for missing values is left out
// of the inner loops when neither matrix holds one. Two samples without a taxon known in both get
// the missing value: they are no analogues of each other (a measure over no taxa would be 0).
template <class Pair>
void fillpairs(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
               const Tmatrows& onrow, Pair pair) {
  // Sameness goes by address, not content: an equal copy passed as arr2 is computed in full.
  const bool same = &arr1 == &arr2 && M1 == M2;
  const bool checked = hasmissing(arr1, M1, ntax) || (!same && hasmissing(arr2, M2, ntax));
  for (int i = 1; i <= M1; ++i) {
    // A throw from here leaves dist partly filled.
    if (onrow) onrow(i);
    const double* a = arr1[i];
    // Halving relies on pair giving the same value with a and b exchanged. Four samples against
    // themselves take 1 + 2 + 3 + 4 = 10 pairs instead of 16.
    const int last = same ? i : M2;
    for (int j = 1; j <= last; ++j) {
      const double* b = arr2[j];
      const double v = !checked                    ? pair(nomissing{}, a, b)
                       : nocommontaxon(a, b, ntax) ? missingvalue
                                                   : pair(checkedmissing{}, a, b);
      dist[i][j] = v;
      if (same) dist[j][i] = v;
    }
  }
}

// (ntax / n) times the sum of term(a_k, b_k, k) over the n taxa that count.
template <class Checked, class Term>
double scaledsum(Checked, const double* a, const double* b, int ntax, Term term) {
  double s = 0;
  int n = 0;
  for (int k = 1; k <= ntax; ++k) {
    if constexpr (Checked::value)
      if (ismissing(a[k]) || ismissing(b[k])) continue;
    ++n;
    s += term(a[k], b[k], k);
  }
  // Example: with 10 taxa of which 8 are known in both samples, a sum of 4 becomes 4 * 10 / 8 = 5.
  // The test for n == 0 keeps the division below from 0 / 0.
  if (n == ntax || n == 0) return s;
  return s * ntax / n;
}

template <class Term>
void summeasure(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                const Tmatrows& onrow, Term term) {
  fillpairs(dist, arr1, arr2, M1, M2, ntax, onrow, [&](auto checked, const double* a, const double* b) {
    return scaledsum(checked, a, b, ntax, term);
  });
}

}  // namespace

void mat_manhattan(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                   const Tmatrows& onrow) {
  summeasure(dist, arr1, arr2, M1, M2, ntax, onrow, [](double a, double b, int) { return std::abs(a - b); });
}

void mat_sqrdeuclid(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                    const Tmatrows& onrow) {
  summeasure(dist, arr1, arr2, M1, M2, ntax, onrow,
             [](double a, double b, int) { return (a - b) * (a - b); });
}

void mat_sqrdcosine(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                    const Tmatrows& onrow) {
  fillpairs(dist, arr1, arr2, M1, M2, ntax, onrow, [ntax](auto checked, const double* a, const double* b) {
    // The lengths over the taxa that count for this pair.
    double A = 0, B = 0;
    for (int k = 1; k <= ntax; ++k) {
      if constexpr (decltype(checked)::value)
        if (ismissing(a[k]) || ismissing(b[k])) continue;
      A += a[k] * a[k];
      B += b[k] * b[k];
    }
    // Without this a sample of zeros would divide 0 by 0 below and give NaN.
    if (A == 0 || B == 0) return 0.0;
    const double ra = std::sqrt(A), rb = std::sqrt(B);
    // Proportional samples come out at 0: (3, 4) and (6, 8) both scale to (0.6, 0.8).
    return scaledsum(checked, a, b, ntax, [ra, rb](double x, double y, int) {
      const double d = x / ra - y / rb;
      return d * d;
    });
  });
}

void mat_canberra(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                  const Tmatrows& onrow) {
  summeasure(dist, arr1, arr2, M1, M2, ntax, onrow, [](double a, double b, int) {
    const double s = a + b;
    // A taxon at 0 in both samples would be 0 / 0; its 0 keeps the NaN out of the sum.
    return s == 0 ? 0.0 : std::abs(a - b) / s;
  });
}

void mat_sqrdstdeuclid(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                       const Tmatrows& onrow) {
  // Each taxon's standard deviation over the rows of arr2 where it is present.
  TarrayD s(ntax + 1, 0.0);
  for (int k = 1; k <= ntax; ++k) {
    double sum = 0;
    int c = 0;
    for (int j = 1; j <= M2; ++j)
      if (!ismissing(arr2[j][k])) {
        sum += arr2[j][k];
        ++c;
      }
    // One value has no spread to estimate, and c - 1 would be 0. s[k] stays 0, which the term
    // below takes as a taxon to pass over.
    if (c < 2) continue;
    const double m = sum / c;
    double ss = 0;
    for (int j = 1; j <= M2; ++j)
      if (!ismissing(arr2[j][k])) ss += (arr2[j][k] - m) * (arr2[j][k] - m);
    s[k] = std::sqrt(ss / (c - 1));
  }
  summeasure(dist, arr1, arr2, M1, M2, ntax, onrow,
             [&s](double a, double b, int k) { return s[k] > 0 ? (a - b) * (a - b) / s[k] : 0.0; });
}

void mat_sqrdchord(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                   const Tmatrows& onrow) {
  summeasure(dist, arr1, arr2, M1, M2, ntax, onrow, [](double a, double b, int) {
    // Values must not be negative: a root of one is NaN and carries into the whole sum.
    const double d = std::sqrt(a) - std::sqrt(b);
    return d * d;
  });
}

void mat_sqrdchi2(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                  const Tmatrows& onrow) {
  summeasure(dist, arr1, arr2, M1, M2, ntax, onrow, [](double a, double b, int) {
    const double s = a + b;
    return s == 0 ? 0.0 : (a - b) * (a - b) / s;
  });
}

void mat_braycurtis(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                    const Tmatrows& onrow) {
  fillpairs(dist, arr1, arr2, M1, M2, ntax, onrow, [ntax](auto checked, const double* a, const double* b) {
    double num = 0, den = 0;
    for (int k = 1; k <= ntax; ++k) {
      if constexpr (decltype(checked)::value)
        if (ismissing(a[k]) || ismissing(b[k])) continue;
      // A missing taxon drops out of both sums, so the ratio needs no scaling by ntax. Example:
      // (1, 3) and (2, 2) give 2 / 8 = 0.25.
      num += std::abs(a[k] - b[k]);
      den += a[k] + b[k];
    }
    if (den == 0) return 0.0;
    // The cap takes off what rounding may add when the samples share no taxon and the ratio is 1.
    return std::min(num / den, 1.0);
  });
}

void matdissimilarity(int measure, TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2,
                      int ntax, const Tmatrows& onrow) {
  using Tmeasure = void (*)(TarrayDD&, const TarrayDD&, const TarrayDD&, int, int, int, const Tmatrows&);
  // The position here is the measure's number, so the order must stay in step with the callers'
  // numbering: 0 is mat_manhattan, 4 is mat_sqrdstdeuclid.
  static constexpr Tmeasure measures[] = {mat_manhattan,     mat_sqrdeuclid, mat_sqrdcosine, mat_canberra,
                                          mat_sqrdstdeuclid, mat_sqrdchord,  mat_sqrdchi2,   mat_braycurtis};
  // Thrown before dist is touched.
  if (measure < 0 || measure > 7) throw rangeerror();
  measures[measure](dist, arr1, arr2, M1, M2, ntax, onrow);
}

}  // namespace lumo
