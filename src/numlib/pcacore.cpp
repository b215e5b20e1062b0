/*
 * Numerical steps around a singular value decomposition: filling missing cells from a fit of rank
 * two at most, bringing one set of component vectors into the order and signs of another, and
 * computing broken-stick percentages. The three functions share no state and can be called
 * independently. The first two change their arguments in place.
 */
#include "numlib/pcacore.h"

#include <cmath>
#include <utility>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/numlibmessage.h"
#include "numlib/svd.h"

namespace lumo {

namespace {}

// Alternates between decomposing the standardised matrix and refilling the missing cells from the
// result. On normal completion a is back in its own units with the cells filled, while d and V
// describe the last standardised matrix. When err is set a is still standardised, so check err
// before using it.
void iteratemissing(TarrayDD& a, int M, int p, bool scaled, TarrayD& d, TarrayDD& V, std::int32_t& err) {
  // Recorded first, because the marker is overwritten below and the cells could not be found
  // again.
  std::vector<std::pair<int, int>> cells;  // the missingvalue cells, row by row
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= p; ++j)
      if (a[i][j] == missingvalue) cells.emplace_back(i, j);
  std::vector<double> mean(p + 1, 0.0), scale(p + 1, 1.0);
  for (int j = 1; j <= p; ++j) {
    double s = 0;
    int c = 0;
    for (int i = 1; i <= M; ++i)
      if (a[i][j] != missingvalue) {
        s += a[i][j];
        ++c;
      }
    mean[j] = c > 0 ? s / c : 0;
    if (scaled) {
      double ss = 0;
      for (int i = 1; i <= M; ++i)
        if (a[i][j] != missingvalue) ss += (a[i][j] - mean[j]) * (a[i][j] - mean[j]);
      scale[j] = c > 1 ? std::sqrt(ss / (c - 1)) : 0;
      if (scale[j] == 0) {
        numlibmessage("Zero variance in column", messagekind::error);
        return;
      }
    }
  }
  // A missing cell starts at 0, which is its column's mean on the standardised scale.
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= p; ++j)
      a[i][j] = a[i][j] == missingvalue ? 0 : (a[i][j] - mean[j]) / scale[j];
  std::vector<double> remembered(cells.size(), 0.0);
  d.setlength(p + 1);
  V.setlength(p + 1, p + 1);
  for (int t = 0;; ++t) {
    // The decomposition works on a copy: u is read below as the left vectors, while a must keep
    // the observed values.
    TarrayDD u = a;
    svdecompose(u, M, p, d, V, err, false, false);
    if (err) return;
    TarrayD s = d, index(p + 1);
    for (int q = 1; q <= p; ++q)
      index[q] = q;
    sortpair(p, s, index);
    for (auto [i, j] : cells) {
      double x = 0;
      // Sums the components in the last two places after sortpair; index leads back to the
      // unsorted columns of u, d and V. With p = 5 places 5 and 4 are used, with p = 1 only place
      // 1.
      for (int r = p; r >= std::max(1, p - 1); --r) {
        const int q = static_cast<int>(index[r]);
        x += u[i][q] * d[q] * V[j][q];
      }
      a[i][j] = x;
    }
    // Undone before the comparison, so that the change is measured in the data's units and the
    // next means include the filled values.
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= p; ++j)
        a[i][j] = a[i][j] * scale[j] + mean[j];
    double change = 0;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const double x = a[cells[c].first][cells[c].second];
      change += (remembered[c] - x) * (remembered[c] - x);
      remembered[c] = x;
    }
    // Without missing cells the change is 0 and one decomposition suffices; otherwise at most 101
    // are made.
    if (std::sqrt(change) < 0.0001 || t == 100) return;
    for (int j = 1; j <= p; ++j) {
      double m = 0;
      for (int i = 1; i <= M; ++i)
        m += a[i][j];
      mean[j] = m / M;
      if (scaled) {
        double ss = 0;
        for (int i = 1; i <= M; ++i)
          ss += (a[i][j] - mean[j]) * (a[i][j] - mean[j]);
        scale[j] = std::sqrt(ss / (M - 1));
        if (scale[j] == 0) {
          numlibmessage("Zero variance in column", messagekind::error);
          return;
        }
      }
    }
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= p; ++j)
        a[i][j] = (a[i][j] - mean[j]) / scale[j];
  }
}

// Greedy matching: for each column of v in turn, the unused column of vb with the largest absolute
// inner product is taken, and w moves along. Columns beyond count stay as they are.
void matchcomponents(TarrayD& w, TarrayDD& vb, const TarrayDD& v, int p, int count) {
  if (count < 0) count = p;
  // The columns copied out contiguous, since every inner product walks a whole column; pos[j] is
  // the column of vb now at position j. The sums run over i = 1..p in order as before.
  std::vector<double> a(static_cast<std::size_t>(count) * p), b(static_cast<std::size_t>(count) * p);
  for (int i = 1; i <= p; ++i)
    for (int k = 1; k <= count; ++k) {
      a[static_cast<std::size_t>(k - 1) * p + (i - 1)] = vb[i][k];
      b[static_cast<std::size_t>(k - 1) * p + (i - 1)] = v[i][k];
    }
  std::vector<int> pos(count + 1);
  for (int k = 1; k <= count; ++k)
    pos[k] = k;
  auto inner = [&](int k, int j) {
    const double* x = a.data() + static_cast<std::size_t>(pos[k] - 1) * p;
    const double* y = b.data() + static_cast<std::size_t>(j - 1) * p;
    double s = 0;
    for (int i = 0; i < p; ++i)
      s += x[i] * y[i];
    return s;
  };
  for (int j = 1; j <= count; ++j) {
    int best = j;
    double top = std::fabs(inner(j, j));
    // Positions before j are settled, so no column is matched twice. Absolute values are compared
    // because a vector's sign is arbitrary.
    for (int k = j + 1; k <= count; ++k)
      if (const double t = std::fabs(inner(k, j)); t > top) {
        top = t;
        best = k;
      }
    if (best != j) {
      std::swap(w[j], w[best]);
      std::swap(pos[j], pos[best]);
    }
  }
  for (int k = 1; k <= count; ++k) {
    // A column pointing away from its partner is turned round: against (0, 1), the column (0.1,
    // -0.99) becomes (-0.1, 0.99).
    const double sign = inner(k, k) < 0 ? -1.0 : 1.0;
    const double* x = a.data() + static_cast<std::size_t>(pos[k] - 1) * p;
    for (int i = 1; i <= p; ++i)
      vb[i][k] = sign * x[i - 1];
  }
}

// Running k downwards makes h the sum of 1/k to 1/n without a second loop. For n = 3 the values
// b[1..3] are about 61.1, 27.8 and 11.1, together 100.
TarrayD brokenstick(int n) {
  TarrayD b(n + 1);
  double h = 0;
  for (int k = n; k >= 1; --k) {
    h += 1.0 / k;
    b[k] = 100.0 / n * h;
  }
  return b;
}

}  // namespace lumo
