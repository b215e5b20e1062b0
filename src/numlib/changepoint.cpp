/*
 * Samples the change points of a multi-column series by random proposals and averages the
 * piecewise-constant models it passes through. interimpute comes first where cells are missing,
 * since log_likelihood does not skip them. computechangepoint then standardizes the columns and,
 * in each iteration, may move, add or remove a change point or redraw one column's scale. A
 * changed partition goes through update_model for new segment levels and log_likelihood for its
 * fit, and replaces the current one with a probability set by the change in fit. Partitions are
 * sorted row offsets with 0 in front and R behind, and unique_uints restores that form after an
 * edit.
 */
#include "numlib/changepoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

inline int whole(double x) { return static_cast<int>(std::trunc(x)); }

}  // namespace

// Skips missing cells; a stretch without a single value gives NaN rather than a division by zero.
double nanmean(const double* x, int nstart, int n) {
  double s = 0;
  int k = 0;
  for (int i = nstart; i < nstart + n; ++i)
    if (x[i] != missingvalue) {
      s += x[i];
      ++k;
    }
  return k > 0 ? s / k : std::numeric_limits<double>::quiet_NaN();
}

void Offset_nanstd(const double* x, int nstart, int n, double& mu, double& sigma) {
  mu = nanmean(x, nstart, n);
  double s = 0, s2 = 0;
  int k = 0;
  for (int i = nstart; i < nstart + n; ++i)
    if (x[i] != missingvalue) {
      const double e = x[i] - mu;
      s += e;
      s2 += e * e;
      ++k;
    }
  // s would be 0 in exact arithmetic; subtracting s * s / k takes out the rounding error left in
  // mu. The divisor k - 1 makes the result NaN for a single value (0 / 0).
  sigma = std::sqrt((s2 - s * s / k) / (k - 1));
}

// d and m are stored column after column, so row r of column c lies at c * rows + r; s has one
// scale per column. The result is at most 0, and 0 means a perfect fit.
double log_likelihood(const double* d, const double* m, const double* s, int rows, int columns) {
  double sum = 0;
  for (int c = 0; c < columns; ++c) {
    const double* dc = d + static_cast<std::ptrdiff_t>(c) * rows;
    const double* mc = m + static_cast<std::ptrdiff_t>(c) * rows;
    double t = 0;
    for (int r = 0; r < rows; ++r) {
      const double e = (dc[r] - mc[r]) / s[c];
      t += e * e;
    }
    sum += t;
  }
  return -0.5 * sum;
}

// bnd must be sorted and free of duplicates, with np change points between its end entries:
// segment k covers rows bnd[k] to bnd[k + 1] - 1.
void update_model(const std::int32_t* bnd, int np, int rows, int columns, const double* d, double* m) {
  for (int c = 0; c < columns; ++c) {
    const int base = c * rows;
    for (int k = 0; k <= np; ++k) {
      const int start = bnd[k], L = bnd[k + 1] - bnd[k];
      double mu = 0, sd = 0;
      Offset_nanstd(d, base + start, L, mu, sd);
      // The level is drawn around the segment mean with its standard error, so long segments stay
      // close to their mean and short ones vary more.
      const double level = mu + normalrandom() * sd / std::sqrt(static_cast<double>(L));
      std::fill(m + base + start, m + base + start + L, level);
    }
  }
}

// Log normal density of the first row of segment pick under that segment's own mean and deviation,
// plus the log of the column's range, summed over the columns. Births subtract it and deaths add
// it.
double lqxz(const double* d, const std::int32_t* partition, int pick, int rows, int columns) {
  double sum = 0;
  bool added = false;
  const int start = partition[pick], L = partition[pick + 1] - partition[pick];
  for (int c = 0; c < columns; ++c) {
    const int base = c * rows;
    double mu = 0, sd = 0;
    Offset_nanstd(d, base + start, L, mu, sd);
    // The small term keeps the division and the logarithm finite when the segment is constant.
    const double sigma = sd + 1e-15, x = d[base + start];
    const double density = -std::log(sigma * std::sqrt(6.283185307)) - ((x - mu) / sigma) * ((x - mu) / sigma) / 2;
    const auto [lo, hi] = std::minmax_element(d + base, d + base + rows);
    const double range = std::log(*hi - *lo + 1e-15);
    if (density != missingvalue && range != missingvalue) {
      sum += density + range;
      added = true;
    }
  }
  return added ? sum : missingvalue;
}

// Sorts a in place and packs the distinct values in front, returning their number. Entries behind
// that count are leftovers and must not be read: 0, 7, 7, 50 gives 3 and leaves 0, 7, 50, 50.
int unique_uints(std::int32_t* a, int np) {
  if (np <= 0) return 0;
  std::make_heap(a, a + np);
  std::sort_heap(a, a + np);
  int j = 0;
  for (int i = 1; i < np; ++i)
    if (a[i] != a[j]) a[++j] = a[i];
  return j + 1;
}

// All columns are checked before the first write, so a false return leaves a untouched. Gaps at
// the ends repeat the nearest value; inner gaps are interpolated linearly, so 2, missing, missing,
// 8 becomes 2, 4, 6, 8.
bool interimpute(TarrayDD& a, int M, int N) {
  for (int j = 1; j <= N; ++j) {
    bool any = false;
    for (int i = 1; i <= M && !any; ++i)
      any = a[i][j] != missingvalue;
    if (!any) return false;
  }
  for (int j = 1; j <= N; ++j) {
    int first = 1, last = M;
    while (a[first][j] == missingvalue)
      ++first;
    while (a[last][j] == missingvalue)
      --last;
    for (int i = 1; i < first; ++i)
      a[i][j] = a[first][j];
    for (int i = last + 1; i <= M; ++i)
      a[i][j] = a[last][j];
    // Each run of missing rows c .. e - 1 between the values at c - 1 and e.
    for (int c = first + 1; c <= last; ++c) {
      if (a[c][j] != missingvalue) continue;
      int e = c;
      while (a[e][j] == missingvalue)
        ++e;
      const double from = a[c - 1][j], to = a[e][j];
      for (int k = c; k < e; ++k)
        a[k][j] = from + (to - from) * (k - c + 1) / (e - c + 1);
      // Row e is known to hold a value, so the scan resumes behind it.
      c = e;
    }
  }
  return true;
}

void computechangepoint(const TarrayDD& arr, int R, int C, int maxchp, int nsims, Tchangepoints& out,
                        const std::function<void(int t)>& progress) {
  Tchangepoints r;
  r.R = R;
  r.C = C;
  const int burnin = r.burnin, thinning = r.thinning;
  const std::size_t RC = static_cast<std::size_t>(R) * C;
  std::vector<double> d(RC), m(RC, 0.0), s(C, 1.0), sc(C);
  for (int c = 0; c < C; ++c)
    for (int i = 0; i < R; ++i)
      d[static_cast<std::size_t>(c) * R + i] = arr[i + 1][c + 1];
  const int largest = maxchp < 1 ? R - 1 : maxchp;
  r.colmeans = TarrayD(C + 1);
  r.colstd = TarrayD(C + 1);
  for (int c = 0; c < C; ++c) {
    double mu = 0, sd = 0;
    Offset_nanstd(d.data(), c * R, R, mu, sd);
    r.colmeans[c + 1] = mu;
    r.colstd[c + 1] = sd;
    for (int i = 0; i < R; ++i) {
      double& x = d[static_cast<std::size_t>(c) * R + i];
      // A constant column is only centred, as its deviation of 0 cannot divide.
      x = sd > 0 ? (x - mu) / sd : x - mu;
    }
  }

  // Room for the four entries of the start and for a birth's entry behind R - 1 change points.
  const std::size_t room = std::max(R + 3, 4);
  std::vector<std::int32_t> bnd(room, 0), bndC(room, 0);
  bnd[0] = 0;
  bnd[3] = R;
  bnd[1] = whole((R - 1) * secondrandom());
  bnd[2] = whole((R - 1) * secondrandom());
  // The end entries 0 and R are not change points, hence the - 2. Equal draws, or a draw of 0,
  // merge here, so the start has 0 to 2 change points.
  int E = unique_uints(bnd.data(), 4) - 2;
  bndC = bnd;
  double step = (R - 1) / 2.0;
  double F = log_likelihood(d.data(), m.data(), s.data(), R, C);

  r.histogram = TarrayI(R + 1);
  r.meanmodel = TarrayDD(C + 1, R + 1);
  r.history = TarrayD(nsims / 10 + 10);
  std::vector<double> model(RC, 0.0);  // the sum of the segment means, as d is laid out

  for (int t = 0; t < nsims; ++t) {
    if (progress) progress(t);
    const double u1 = secondrandom(), u2 = secondrandom();
    // Without a change point to move, this share of the draws falls through to the scale step.
    if (u1 < 0.3 && E >= 1) {
      bndC = bnd;
      const int j = whole(secondrandom() * E) + 1;
      const int M = bndC[j - 1] + 1 + whole(secondrandom() * (bndC[j + 1] - bndC[j - 1] - 1));
      // Kept as a double until it is known to lie between the neighbours.
      const double O = std::trunc(step * normalrandom() + bnd[j]);
      const int old = bndC[j];
      // The normal step O is taken if it lies strictly between the neighbours and nearer to the
      // old place than the uniform draw M. With old = 20, M = 35 and O = 24 the point moves to 24,
      // and acceptance sets step to 2.9 * 4 = 11.6.
      const int moved = std::fabs(O - old) < std::abs(M - old) && bndC[j - 1] < O && O < bndC[j + 1]
                            ? static_cast<int>(O)
                            : M;
      bndC[j] = moved;
      update_model(bndC.data(), E, R, C, d.data(), m.data());
      const double Fp = log_likelihood(d.data(), m.data(), s.data(), R, C);
      // A one-row segment has a NaN deviation, which makes Fp NaN and this comparison false, so
      // such a proposal is rejected.
      if (std::exp(Fp - F) > u2) {
        F = Fp;
        step = std::fabs(2.9 * (moved - old));
        bnd = bndC;
      }
    } else if (u1 < 0.5) {
      sc = s;
      const int k = whole(secondrandom() * C);
      sc[k] = secondrandom();
      const double Fp = log_likelihood(d.data(), m.data(), sc.data(), R, C);
      if (std::exp(std::log(std::pow(sc[k] / s[k], R)) + Fp - F) > u2) {
        s = sc;
        F = Fp;
      }
    } else if (u1 < 0.75) {
      if (E < largest) {
        bndC = bnd;
        const int k = whole(secondrandom() * (E + 1));
        // The new point is written behind the end entry R and sorted into place by unique_uints.
        // In a one-row segment it coincides with the next boundary and is dropped as a duplicate,
        // leaving Ep equal to E.
        bndC[E + 2] = bndC[k] + 1 + whole(secondrandom() * (bndC[k + 1] - bndC[k] - 1));
        const int Ep = unique_uints(bndC.data(), E + 3) - 2;
        update_model(bndC.data(), Ep, R, C, d.data(), m.data());
        const double q = lqxz(d.data(), bndC.data(), k, R, C);
        const double Fp = log_likelihood(d.data(), m.data(), s.data(), R, C);
        if (std::exp(Fp - q - F) > u2) {
          F = Fp;
          E = Ep;
          bnd = bndC;
        }
      }
    } else if (E >= 1) {
      bndC = bnd;
      const int k = whole(secondrandom() * E) + 1;
      // Copying the next boundary over the point makes a duplicate that unique_uints removes: 0,
      // 10, 20, 50 with k = 1 becomes 0, 20, 20, 50, then 0, 20, 50.
      bndC[k] = bndC[k + 1];
      const int Ep = unique_uints(bndC.data(), E + 2) - 2;
      update_model(bndC.data(), Ep, R, C, d.data(), m.data());
      const double Fp = log_likelihood(d.data(), m.data(), s.data(), R, C);
      // The segment that starts at the removed change point.
      const double q = lqxz(d.data(), bnd.data(), k, R, C);
      if (std::exp(q + Fp - F) > u2) {
        F = Fp;
        E = Ep;
        bnd = bndC;
      }
    }

    // The current state is counted after rejected proposals too, so a partition weighs by how long
    // it lasts. The model sum takes the plain segment means, not the randomly drawn levels in m.
    if (t >= burnin) {
      for (int k = 1; k <= E; ++k)
        ++r.histogram[bnd[k]];
      for (int c = 0; c < C; ++c) {
        const int base = c * R;
        for (int k = 0; k <= E; ++k) {
          const int start = bnd[k], L = bnd[k + 1] - bnd[k];
          double mu = 0, sd = 0;
          Offset_nanstd(d.data(), base + start, L, mu, sd);
          for (int i = start; i < start + L; ++i)
            model[base + i] += mu;
        }
      }
      ++r.nupdated;
      r.avchp += E;
    }
    if (t % thinning == 0) r.history[++r.nhistory] = F;
  }

  if (r.nupdated > 0) {
    for (int c = 0; c < C; ++c)
      for (int i = 0; i < R; ++i)
        r.meanmodel[c + 1][i + 1] = model[static_cast<std::size_t>(c) * R + i] / r.nupdated;
    r.avchp /= r.nupdated;
  }
  // Cuts the history to the entries filled; they start at index 1.
  r.history.setlength(r.nhistory + 1);
  out = std::move(r);
}

}  // namespace lumo
