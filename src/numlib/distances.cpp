/*
 * Fills a square matrix with the distance, or a similarity derived from it, between each two rows
 * of a data table, for a range of named indices. A caller picks an entry from distanceindices,
 * whose routines share one signature through small adapters. Many routines hand eachpair or
 * eachsymmetricpair a function for one pair; these size the result, report progress and stop at a
 * pair that cannot be computed. Failure shows in err, which is set to 1 and not reset here, so it
 * must be 0 on entry. Progress goes through a per-thread pointer that Tdistanceprogress objects
 * set and restore.
 */
#include "numlib/distances.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/distanceprogress.h"
#include "numlib/distancerows.h"
#include "numlib/linearsystems.h"
#include "numlib/numlibmessage.h"
#include "numlib/randomgenerators.h"
#include "numlib/twosampletests.h"

namespace lumo {

namespace {

using i32 = std::int32_t;

// Points into the innermost living Tdistanceprogress of this thread, so work handed to another
// thread reports nothing unless that thread has a scope of its own.
thread_local std::function<void(double, double)>* distancestep = nullptr;

void rowstep(double done, double total) {
  if (distancestep) (*distancestep)(done, total);
}

const char* const nocommonknown = "Matrix contains pairs of rows with no common known values";
const char* const unknowncodes = "Matrix contains unknown sequence codes";

// quiet silences the message only; err becomes 1 either way and is what tells a caller that the
// matrix is incomplete.
void fail(const char* text, i32& err, bool quiet) {
  if (!quiet) numlibmessage(text, messagekind::error);
  err = 1;
}

// One extra row and column make room for the unused index 0. A negative n counts as 0, which gives
// a 1 x 1 matrix.
void sizeresult(TarrayDD& d, i32 n) { d = TarrayDD(std::max(n, 0) + 1, std::max(n, 0) + 1); }

bool known(double x) { return !ismissing(x); }

// The unbounded distances become similarities by negation, the bounded ones by 1 - d.
enum class simform { negated, complement };

// With err set, d stays as the distance routine left it, so err has to be looked at before d is
// read as similarities. A distance of 0.25 becomes -0.25 or 0.75, depending on form.
void tosimilarity(TarrayDD& d, i32 n, i32 err, simform form) {
  if (err != 0) return;
  for (i32 i = 1; i <= n; i++)
    for (i32 j = 1; j <= n; j++)
      d[i][j] = form == simform::negated ? -d[i][j] : 1 - d[i][j];
}

// Calls f(x, y) for every commonly known column of rows i and j; returns their number.
template <class F>
i32 forcommon(const TarrayDD& data, i32 i, i32 j, i32 m, F f) {
  i32 c = 0;
  for (i32 k = 1; k <= m; k++) {
    double x = data[i][k], y = data[j][k];
    if (known(x) && known(y)) {
      f(x, y);
      c++;
    }
  }
  return c;
}

// Fills every ordered pair by pair(i, j, value), which returns false to stop the routine.
template <class F>
void eachpair(TarrayDD& d, i32 n, F pair) {
  // d is replaced before any pair reads data, so the two must be different matrices.
  sizeresult(d, n);
  for (i32 i = 1; i <= n; i++) {
    // Progress counts rows here, as each row costs n pairs. It is told before the row's work, so a
    // throw from the step leaves the earlier rows filled.
    rowstep(i - 1, n);
    for (i32 j = 1; j <= n; j++)
      if (!pair(i, j, d[i][j])) return;
  }
}

// eachpair for the indices whose value is the same, to the last bit, for either order of the two
// rows: each pair j <= i once, in the lower triangle, which is then mirrored tile by tile.
// A pair that stops the routine leaves the pairs before it filled, on both sides.
template <class F>
void eachsymmetricpair(TarrayDD& d, i32 n, F pair) {
  sizeresult(d, n);
  i32 stopi = n + 1, stopj = 0;  // the first pair not filled
  // Worked out in double, since n (n + 1) leaves the 32-bit range from n = 46341 on.
  const double pairs = 0.5 * double(n) * (double(n) + 1);
  for (i32 i = 1; i <= n && stopi > n; i++) {
    // Rows of the triangle grow longer, so progress counts pairs: before row 3 there are 1 + 2 = 3
    // done, of 10 when n is 4.
    rowstep(0.5 * double(i - 1) * double(i), pairs);
    for (i32 j = 1; j <= i; j++)
      if (!pair(i, j, d[i][j])) {
        // A stopi within 1..n also ends the outer loop through its condition.
        stopi = i;
        stopj = j;
        break;
      }
  }
  // Mirroring whole rows would touch a different row of d for each value written; tiles of 64 keep
  // the rows in use at one time few.
  constexpr i32 tile = 64;
  const i32 last = std::min(stopi, n);
  for (i32 i0 = 1; i0 <= last; i0 += tile)
    for (i32 j0 = 1; j0 <= i0; j0 += tile)
      for (i32 i = i0; i < std::min(i0 + tile, last + 1); i++)
        for (i32 j = j0; j < std::min(j0 + tile, i); j++)
          if (i < stopi || j < stopj) d[j][i] = d[i][j];
}

// Whether each row has every one of its m values known.
std::vector<char> completerows(const TarrayDD& data, i32 n, i32 m) {
  // This one pass over the data spares scaledsumpair the checks for missing values in each pair of
  // complete rows. With m = 0 a row counts as complete.
  std::vector<char> complete(std::size_t(std::max(n, 0)) + 1, 1);
  for (i32 i = 1; i <= n; i++)
    for (i32 k = 1; k <= m; k++)
      if (!known(data[i][k])) {
        complete[std::size_t(i)] = 0;
        break;
      }
  return complete;
}

// Euclidean (squares) and Manhattan (absolute differences) of rows x and y: the sum over the
// common columns scaled up to all m columns; false when they have none. Two complete rows take a
// loop without the checks for unknown values, which adds the same terms in the same order.
template <bool squares>
bool scaledsumpair(const double* x, const double* y, bool complete, i32 m, double& out) {
  auto term = [](double a, double b) { return squares ? (a - b) * (a - b) : std::fabs(a - b); };
  double s = 0;
  // Complete rows have all m columns in common, so both branches can share the scaling below.
  i32 c = m;
  if (complete) {
    for (i32 k = 1; k <= m; k++)
      s += term(x[k], y[k]);
  } else {
    c = 0;
    for (i32 k = 1; k <= m; k++)
      if (known(x[k]) && known(y[k])) {
        s += term(x[k], y[k]);
        c++;
      }
  }
  // out is left unwritten here, so a caller sees whatever it held before.
  if (c == 0) return false;
  // Squared differences adding up to 8 over 2 of 4 columns are scaled to 4 * 8 / 2 = 16, a
  // distance of 4.
  const double scaled = double(m) * s / c;
  out = squares ? std::sqrt(scaled) : scaled;
  return true;
}

template <bool squares>
void scaledsum(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err) {
  const std::vector<char> complete = completerows(data, n, m);
  // Both terms ignore the sign of the difference, so one triangle is enough.
  eachsymmetricpair(d, n, [&](i32 i, i32 j, double& out) {
    if (!scaledsumpair<squares>(data[i], data[j], complete[std::size_t(i)] && complete[std::size_t(j)], m, out)) {
      fail(nocommonknown, err, false);
      return false;
    }
    return true;
  });
}

// The same distances one row at a time. A pair without common known values, which would stop the
// matrix routine, is looked for first: only rows with unknown values can form one.
template <bool squares>
class scaledsumrows : public Tdistancerows {
public:
  // Keeps a reference to data, which has to outlive this object and keep its values, because
  // complete_ is worked out once here.
  scaledsumrows(const TarrayDD& data, i32 n, i32 m) : data_(data), n_(n), m_(m), complete_(completerows(data, n, m)) {}

  // To be asked before the first row(), which can show a pair without common columns only as a NaN
  // in its buffer.
  bool check() const {
    // Gathering the partial rows first keeps this cheap: 10 of them among 10000 rows need 45 full
    // comparisons instead of about 50 million.
    std::vector<i32> partial;
    for (i32 i = 1; i <= n_; i++)
      if (!complete_[std::size_t(i)]) partial.push_back(i);
    // A complete row shares every known value of the other row, so only a row of no known value
    // fails against it; two partial rows are compared in full.
    double unused = 0;
    // This also covers the row paired with itself, which the matrix routine computes on its
    // diagonal.
    for (i32 i : partial) {
      bool any = false;
      for (i32 k = 1; k <= m_ && !any; k++)
        any = known(data_[i][k]);
      if (!any) return false;
    }
    for (std::size_t a = 0; a < partial.size(); a++)
      for (std::size_t b = 0; b < a; b++)
        if (!scaledsumpair<squares>(data_[partial[a]], data_[partial[b]], false, m_, unused)) return false;
    return true;
  }

  i32 count() const override { return n_; }
  bool points(const TarrayDD*& data, i32& columns) const override {
    // The points form promises values equal to euclideanrowdistance, which sums of absolute
    // differences are not.
    if (!squares) return false;
    if (small_ < 0) {
      // Below 1e100 a squared difference, a sum of them and its scaling stay far from overflow.
      bool fits = true;
      for (i32 i = 1; i <= n_ && fits; i++)
        for (i32 k = 1; k <= m_ && fits; k++)
          fits = std::fabs(data_[i][k]) <= 1e100;
      // Threads that arrive here together may each scan the data, but they store the same answer,
      // so an atomic does without a lock.
      small_ = fits ? 1 : 0;
    }
    if (small_ == 0) return false;
    // euclideanrowdistance makes no check for missing values, so one incomplete row rules out the
    // points form for the whole table.
    for (i32 i = 1; i <= n_; i++)
      if (!complete_[std::size_t(i)]) return false;
    data = &data_;
    columns = m_;
    return true;
  }
  const double* row(i32 i, std::vector<double>& buffer) const override {
    // The result lives in the caller's buffer and is overwritten by the next call that uses the
    // same one. Element 0 carries no distance.
    buffer.resize(std::size_t(n_) + 1);
    const bool ci = complete_[std::size_t(i)];
    for (i32 j = 1; j <= n_; j++) {
      // The matrix routine computes the pair with the later row first; both terms are symmetric.
      double v = std::numeric_limits<double>::quiet_NaN();
      // v keeps its NaN when the two rows share no known column.
      scaledsumpair<squares>(data_[std::max(i, j)], data_[std::min(i, j)], ci && complete_[std::size_t(j)], m_, v);
      buffer[std::size_t(j)] = v;
    }
    return buffer.data();
  }

private:
  const TarrayDD& data_;
  i32 n_, m_;
  std::vector<char> complete_;
  // Mutable because points() is const yet keeps the result of its scan here: -1 before the scan,
  // then 0 or 1.
  mutable std::atomic<int> small_{-1};  // whether every value is within 1e100, once looked at
};

}  // namespace

// Passes the rows as complete, so neither may hold a missing value: it would enter the sum as a
// number. With m = 0 the result is 0.
double euclideanrowdistance(const double* x, const double* y, i32 m) {
  double d = 0;
  scaledsumpair<true>(x, y, true, m, d);
  return d;
}

void euclideandist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err) {
  scaledsum<true>(data, d, n, m, err);
}
void euclideansim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err) {
  euclideandist(data, d, n, m, err);
  tosimilarity(d, n, err, simform::negated);
}

void manhattandist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err) {
  scaledsum<false>(data, d, n, m, err);
}
void manhattansim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err) {
  manhattandist(data, d, n, m, err);
  tosimilarity(d, n, err, simform::negated);
}

void gowerdist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  // The range of each column over its known values, searched from the first known value so that
  // columns of very large or very small numbers get their true range.
  TarrayD range(std::max(m, 0) + 1);
  for (i32 k = 1; k <= m; k++) {
    bool any = false;
    double lo = 0, hi = 0;
    for (i32 i = 1; i <= n; i++) {
      double x = data[i][k];
      if (!known(x)) continue;
      if (!any || x < lo) lo = x;
      if (!any || x > hi) hi = x;
      any = true;
    }
    // A column without known values still has lo = hi = 0 and so gets range 0, like a constant
    // column.
    range[k] = hi - lo;
  }
  eachsymmetricpair(d, n, [&](i32 i, i32 j, double& out) {
    double s = 0;
    i32 c = 0;
    for (i32 k = 1; k <= m; k++) {
      double x = data[i][k], y = data[j][k];
      if (!known(x) || !known(y)) continue;
      c++;
      // The test avoids a division by 0, but a column of range 0 still counts in c and so pulls
      // the mean down as full agreement. Values 2 and 7 in a column of range 10, beside one
      // constant column, give (0.5 + 0) / 2 = 0.25.
      if (range[k] != 0) s += std::fabs(x - y) / range[k];
    }
    if (c == 0) {
      fail(nocommonknown, err, quiet);
      return false;
    }
    out = s / c;
    return true;
  });
}
void gowersim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  gowerdist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::negated);
}

void chorddist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32&, bool) {
  eachsymmetricpair(d, n, [&](i32 i, i32 j, double& out) {
    // Both row lengths must be known before the first term can be formed, hence two passes over
    // the common columns. Rows (1, 0) and (0, 1) end at sqrt(1 + 1) = 1.414.
    double sx = 0, sy = 0;
    forcommon(data, i, j, m, [&](double x, double y) {
      sx += x * x;
      sy += y * y;
    });
    out = 1;
    // Both sums are 0 for a pair without common columns, so such a pair keeps 1. A row of zeros
    // keeps 1 too, on the diagonal as well.
    if (sx * sy > 0) {
      double rx = std::sqrt(sx), ry = std::sqrt(sy), s = 0;
      forcommon(data, i, j, m, [&](double x, double y) { s += (x / rx - y / ry) * (x / rx - y / ry); });
      out = std::sqrt(s);
    }
    return true;
  });
}
void chordsim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  chorddist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::negated);
}

void braycurtisdist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32&, bool) {
  eachsymmetricpair(d, n, [&](i32 i, i32 j, double& out) {
    double num = 0, den = 0;
    forcommon(data, i, j, m, [&](double x, double y) {
      num += std::fabs(x - y);
      den += x + y;
    });
    // Two rows of zeros count as equal, and so does a pair without common columns. Negative values
    // can push the ratio past 1: 3 and -1 give 4 / 2 = 2, which is cut to 1.
    out = den == 0 ? 0 : std::min(num / den, 1.0);
    return true;
  });
}
void braycurtissim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  braycurtisdist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::complement);
}

void cosinedist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32&, bool) {
  eachsymmetricpair(d, n, [&](i32 i, i32 j, double& out) {
    double sxy = 0, sxx = 0, syy = 0;
    forcommon(data, i, j, m, [&](double x, double y) {
      sxy += x * y;
      sxx += x * x;
      syy += y * y;
    });
    // A negative cosine would give more than 1, up to 2 for opposite rows; the cut makes those
    // equal to perpendicular rows. A row of zeros gets 1 without dividing.
    out = sxx * syy > 0 ? std::min(1 - sxy / std::sqrt(sxx * syy), 1.0) : 1;
    return true;
  });
}
void cosinesim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  cosinedist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::complement);
}

void morisitadist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32&, bool) {
  // Total and lambda of each row over all of its own known values.
  TarrayD total(std::max(n, 0) + 1), lambda(std::max(n, 0) + 1);
  for (i32 i = 1; i <= n; i++) {
    double s = 0, s2 = 0;
    for (i32 k = 1; k <= m; k++)
      if (known(data[i][k])) {
        s += data[i][k];
        s2 += data[i][k] * data[i][k];
      }
    total[i] = s;
    // Counts 2 and 2 give 8 / 16 = 0.5. The test avoids 0 / 0 for a row that sums to 0.
    lambda[i] = s == 0 ? 0 : s2 / (s * s);
  }
  // Exchanging i and j regroups the product in den and can change its last bit, so both orders are
  // computed instead of mirrored.
  eachpair(d, n, [&](i32 i, i32 j, double& out) {
    double p = 0;
    forcommon(data, i, j, m, [&](double x, double y) { p += x * y; });
    double den = (lambda[i] + lambda[j]) * total[i] * total[j];
    // Two rows of counts 2 and 2 have p = 8 and den = (0.5 + 0.5) * 4 * 4 = 16, so the distance is
    // 1 - 16 / 16 = 0. A row that sums to 0 makes den 0 and gets 1.
    out = den == 0 ? 1 : 1 - 2 * p / den;
    return true;
  });
}
void morisitasim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  morisitadist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::complement);
}

// Over the commonly known columns of the pair, so that a missing value is not taken for a count.
void horndist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32&, bool) {
  // Needs x above 0: the logarithm of 0 is minus infinity, and 0 times that is NaN. Hence the
  // tests before the calls.
  auto xlnx = [](double x) { return x * std::log(x); };
  // The subtractions below depend on which row comes first, so rounding may differ between the two
  // orders and both are computed.
  eachpair(d, n, [&](i32 i, i32 j, double& out) {
    double ti = 0, tj = 0, hi = 0, hj = 0, hij = 0;
    forcommon(data, i, j, m, [&](double x, double y) {
      if (x > 0) {
        ti += std::trunc(x);
        hi += xlnx(x);
      }
      if (y > 0) {
        tj += std::trunc(y);
        hj += xlnx(y);
      }
      if (x + y > 0) hij += xlnx(x + y);
    });
    out = 1;
    // Rows (4, 0) and (0, 4) have hij = hi + hj and get 1. Rows (2, 2) and (2, 2) have hij - hi -
    // hj and den both at 8 ln 2 and get 0. The test keeps a zero total away from the logarithm and
    // leaves the distance at 1.
    if (ti >= 1 && tj >= 1) {
      double den = xlnx(ti + tj) - xlnx(ti) - xlnx(tj);
      if (den > 0) out = 1 - (hij - hi - hj) / den;
    }
    return true;
  });
}
void hornsim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  horndist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::complement);
}

void mahalanobisdist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err) {
  const i32 mm = std::max(m, 0);
  TarrayD means(mm + 1);
  // Scratch for one column at a time, because mean reads a whole vector; each pass overwrites all
  // n entries.
  TarrayD column(std::max(n, 0) + 1);
  for (i32 k = 1; k <= m; k++) {
    for (i32 i = 1; i <= n; i++)
      column[i] = data[i][k];
    means[k] = mean(column);
  }
  // Each covariance over the rows where both columns are known, about the columns' own means.
  TarrayDD inverse(mm + 1, mm + 1);
  for (i32 k = 1; k <= m; k++)
    for (i32 l = k; l <= m; l++) {
      double s = 0;
      i32 rows = 0;
      for (i32 i = 1; i <= n; i++)
        if (known(data[i][k]) && known(data[i][l])) {
          s += (data[i][k] - means[k]) * (data[i][l] - means[l]);
          rows++;
        }
      // The divisor is the row count of this pair of columns, so cells may rest on different rows
      // where values are missing. Fewer than two shared rows leave 0.
      inverse[k][l] = inverse[l][k] = rows > 1 ? s / (rows - 1) : 0;
    }
  TarrayDD none(mm + 1, 1);
  i32 gausserr = 0;
  // Up to this call inverse holds the covariances; afterwards it holds their inverse. none only
  // fills the place of the right-hand sides, of which there are 0.
  Gauss(inverse, m, none, 0, gausserr, false);
  // Returning here leaves d neither sized nor filled, so err has to be checked before d is read.
  if (gausserr != 0) {
    err = 1;
    return;
  }
  // Scratch shared by all pairs: only the first c entries belong to the pair at hand, and those
  // behind them may be left from an earlier one.
  TarrayI common(mm + 1);
  TarrayD delta(mm + 1);
  eachpair(d, n, [&](i32 i, i32 j, double& out) {
    i32 c = 0;
    for (i32 k = 1; k <= m; k++)
      if (known(data[i][k]) && known(data[j][k])) {
        c++;
        common[c] = k;
        delta[c] = data[j][k] - data[i][k];
      }
    if (c == 0) {
      fail(nocommonknown, err, false);
      return false;
    }
    // common leads the packed positions back to the columns of inverse, so a column missing in
    // either row drops out. The form is then scaled by m / c: q = 8 over 4 of 5 columns becomes 10
    // before the root.
    double q = 0;
    for (i32 a = 1; a <= c; a++)
      for (i32 b = 1; b <= c; b++)
        q += delta[b] * inverse[common[b]][common[a]] * delta[a];
    // Rounding can take the form of identical rows a hair below 0.
    out = std::sqrt(std::max(double(m) * q / c, 0.0));
    return true;
  });
}
void mahalanobissim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err) {
  mahalanobisdist(data, d, n, m, err);
  tosimilarity(d, n, err, simform::negated);
}

void correlationdist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32&, bool) {
  eachsymmetricpair(d, n, [&](i32 i, i32 j, double& out) {
    double sx = 0, sy = 0;
    i32 c = forcommon(data, i, j, m, [&](double x, double y) {
      sx += x;
      sy += y;
    });
    out = 1;
    // A single common column has no spread to correlate, so the distance stays 1.
    if (c < 2) return true;
    double mx = sx / c, my = sy / c, vxx = 0, vyy = 0, vxy = 0;
    forcommon(data, i, j, m, [&](double x, double y) {
      vxx += (x - mx) * (x - mx);
      vyy += (y - my) * (y - my);
      vxy += (x - mx) * (y - my);
    });
    // Rows that rise together give 0, uncorrelated ones 1 and exactly opposed ones 2, which the
    // similarity turns into 1, 0 and -1. A constant row has no variance to divide by and keeps 1.
    if (vxx > 0 && vyy > 0) out = 1 - vxy / std::sqrt(vxx * vyy);
    return true;
  });
  // The formula can leave a rounding residue on the diagonal, and leaves 1 there for a constant
  // row, so it is set outright.
  for (i32 i = 1; i <= n; i++)
    d[i][i] = 0;
}
void correlationsim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  correlationdist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::complement);
}

void rhodist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32&, bool) {
  const i32 mm = std::max(m, 0);
  std::vector<TarrayD> filled(std::max(n, 0) + 1, TarrayD(mm + 1));
  for (i32 i = 1; i <= n; i++) {
    for (i32 k = 1; k <= m; k++)
      filled[i][k] = data[i][k];
    // Taken before the gaps are filled, with mean skipping the missing values. A row without any
    // known value gets 0 throughout.
    double rowmean = mean(filled[i]);
    for (i32 k = 1; k <= m; k++)
      if (!known(filled[i][k])) filled[i][k] = rowmean;
  }
  eachpair(d, n, [&](i32 i, i32 j, double& out) {
    double sumd, zd, probd, rs, probrs;
    // Only rs is used; the other outputs are there because the call demands them. rs from 1 down
    // to -1 gives distances from 0 to 2.
    spearmancorr(filled[i], filled[j], m, sumd, zd, probd, rs, probrs);
    out = 1 - rs;
    return true;
  });
}
void rhosim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  rhodist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::complement);
}

namespace {

// a = present in both rows, b = in row i only, c = in row j only, over the common columns.
template <class F>
void presenceabsence(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, F index) {
  // One triangle is computed and mirrored, so index must give the same value when b and c are
  // exchanged. Columns where both rows lack the item are not passed on.
  eachsymmetricpair(d, n, [&](i32 i, i32 j, double& out) {
    double a = 0, b = 0, c = 0;
    forcommon(data, i, j, m, [&](double x, double y) {
      // Anything above 0 is a presence, whatever its size; zero and negative values are absences.
      if (x > 0 && y > 0) a++;
      if (x > 0 && !(y > 0)) b++;
      if (!(x > 0) && y > 0) c++;
    });
    out = index(a, b, c);
    return true;
  });
}

}  // namespace

void dicedist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32&, bool) {
  // Shared presences weigh double: a = 2, b = 2, c = 0 gives 1 - 4 / 6 = 0.333. With nothing
  // present in either row the result is 1 instead of 0 / 0.
  presenceabsence(data, d, n, m, [](double a, double b, double c) {
    return a + b + c == 0 ? 1 : 1 - 2 * a / (2 * a + b + c);
  });
}
void dicesim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  dicedist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::complement);
}

void jaccarddist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32&, bool) {
  // The same a = 2, b = 2, c = 0 gives 1 - 2 / 4 = 0.5 here.
  presenceabsence(data, d, n, m,
                  [](double a, double b, double c) { return a + b + c == 0 ? 1 : 1 - a / (a + b + c); });
}
void jaccardsim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  jaccarddist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::complement);
}

void ochiaidist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32&, bool) {
  presenceabsence(data, d, n, m, [](double a, double b, double c) {
    // a + b and a + c are the numbers of presences in each row; if either is 0 the root would be
    // 0, so the pair gets 1. With a = 2, b = 2, c = 0 the result is 1 - 2 / sqrt(8) = 0.293.
    return a + b == 0 || a + c == 0 ? 1 : 1 - a / std::sqrt((a + b) * (a + c));
  });
}
void ochiaisim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  ochiaidist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::complement);
}

void kulczynskidist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32&, bool) {
  presenceabsence(data, d, n, m, [](double a, double b, double c) {
    // Averages the shared part of each row: a = 2, b = 2, c = 0 gives 1 - (0.5 + 1) / 2 = 0.25.
    return a + b == 0 || a + c == 0 ? 1 : 1 - (a / (a + b) + a / (a + c)) / 2;
  });
}
void kulczynskisim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  kulczynskidist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::complement);
}

void simpsondist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32&, bool) {
  presenceabsence(data, d, n, m, [](double a, double b, double c) {
    // Divides by the count of the poorer row, so a row wholly contained in the other is at
    // distance 0: a = 2, b = 2, c = 0 gives 1 - 2 / 2.
    double den = a + std::min(b, c);
    return den == 0 ? 1 : 1 - a / den;
  });
}
void simpsonsim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  simpsondist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::complement);
}

// Compares the number of columns a pair shares with the numbers shared by random pairs of sets of
// the same sizes, where columns are drawn in proportion to how many rows have them. The values
// depend on the state of uniformrandom, so two runs agree only when it starts from the same state.
void raupcrickdist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32&, bool) {
  constexpr i32 trials = 1000;
  sizeresult(d, n);
  const i32 mm = std::max(m, 0);
  auto present = [&](i32 i, i32 k) { return data[i][k] > 0 && known(data[i][k]); };
  TarrayI rowcount(std::max(n, 0) + 1);
  std::vector<double> cumulative(mm);  // F(k) at k - 1
  double total = 0;
  for (i32 k = 1; k <= m; k++)
    for (i32 i = 1; i <= n; i++)
      if (present(i, k)) {
        rowcount[i]++;
        total++;
      }
  double f = 0;
  for (i32 k = 1; k <= m; k++) {
    i32 rows = 0;
    for (i32 i = 1; i <= n; i++)
      if (present(i, k)) rows++;
    // Each column adds its share of all presences, so F ends at 1 but for rounding. With nothing
    // present it stays 0.
    f += total > 0 ? rows / total : 0;
    cumulative[k - 1] = f;
  }
  // The first column k with F(k) >= u, else the last. F never falls, so the search for u may start
  // where the search for the lower edge of u's bucket ends; with a power-of-two number of buckets
  // those edges are exact.
  i32 buckets = 64;
  // For 100 columns the number goes 64, 128, 256: at least two buckets to a column, so a search
  // starts close to where it ends.
  while (buckets < 2 * mm)
    buckets *= 2;
  std::vector<i32> bucketstart(buckets);
  for (i32 b = 0; b < buckets; b++)
    bucketstart[b] =
        i32(std::lower_bound(cumulative.begin(), cumulative.end(), double(b) / buckets) - cumulative.begin());
  auto drawcolumn = [&]() -> i32 {
    double u = uniformrandom();
    // The limit covers a u of 1, whose bucket would lie past the last one.
    i32 k = bucketstart[std::min(i32(u * buckets), buckets - 1)];
    while (k < mm && cumulative[k] < u)
      k++;
    // k is a position from 0 while columns count from 1. Rounding may leave the last F below u;
    // the search then runs to mm and the last column is taken.
    return k == mm ? m : k + 1;
  };
  // A column is in a set when its mark equals the trial's stamp, so the sets need no clearing.
  TarrayI firstset(mm + 1), secondset(mm + 1);
  i32 stamp = 0;
  // Each pair is simulated once and written to both sides, as a second run of trials would give
  // another value. The diagonal is not simulated.
  for (i32 i = 1; i <= n; i++)
    for (i32 j = 1; j < i; j++) {
      i32 first = rowcount[i] > rowcount[j] ? i : j;
      i32 second = first == i ? j : i;
      i32 k0 = 0;
      for (i32 k = 1; k <= m; k++)
        if (present(i, k) && present(j, k)) k0++;
      double below = 0, equal = 0;
      for (i32 t = 0; t < trials; t++) {
        stamp++;
        // drawn rises only for a new column, so repeats are drawn again until the set has as many
        // different columns as the row has presences. Enough can be found, since each column the
        // row occupies has a share in F.
        for (i32 drawn = 0; drawn < rowcount[first];) {
          i32 k = drawcolumn();
          if (firstset[k] == stamp) continue;
          firstset[k] = stamp;
          drawn++;
        }
        i32 common = 0;
        for (i32 drawn = 0; drawn < rowcount[second];) {
          i32 k = drawcolumn();
          if (secondset[k] == stamp) continue;
          secondset[k] = stamp;
          drawn++;
          if (firstset[k] == stamp) common++;
        }
        if (common < k0) below++;
        if (common == k0) equal++;
      }
      // Ties count half: 700 trials below k0 and 200 equal to it give 1 - (700 + 100) / 1000 =
      // 0.2. A row with nothing present ties in each trial, which gives 0.5.
      d[i][j] = d[j][i] = 1 - (below + equal / 2) / trials;
    }
}
void raupcricksim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  raupcrickdist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::complement);
}

namespace {

// The share of the common columns where the rows differ; a pair without common columns fails.
template <class F>
void pdistance(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet, F finish) {
  // finish turns the share into the distance; when it returns false, the whole matrix stops and
  // not just that pair.
  eachpair(d, n, [&](i32 i, i32 j, double& out) {
    double differ = 0;
    i32 c = forcommon(data, i, j, m, [&](double x, double y) {
      if (x != y) differ++;
    });
    if (c == 0) {
      fail(nocommonknown, err, quiet);
      return false;
    }
    return finish(differ / c, out);
  });
}

// Codes 1 with 4 and 2 with 3 are the transitions; another difference between two of the four
// codes is a transversion.
bool istransition(double x, double y) {
  return (x == 1 && y == 4) || (x == 4 && y == 1) || (x == 2 && y == 3) || (x == 3 && y == 2);
}

bool isnucleotide(double x) { return x == 1 || x == 2 || x == 3 || x == 4; }

// Every known value must be a nucleotide code.
bool nucleotidesonly(const TarrayDD& data, i32 n, i32 m, i32& err, bool quiet) {
  // Missing values pass. The whole table is checked before any pair is computed, because
  // tajimaneidist uses the codes as indices into arrays of five.
  for (i32 i = 1; i <= n; i++)
    for (i32 k = 1; k <= m; k++)
      if (known(data[i][k]) && !isnucleotide(data[i][k])) {
        fail(unknowncodes, err, quiet);
        return false;
      }
  return true;
}

// Tajima-Nei and Tamura: the codes are checked first, and the diagonal is 0 without computing it.
template <class F>
void offdiagonalsequences(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet, F pair) {
  // Sized ahead of the check, so that d has its n x n shape even when a code is refused.
  sizeresult(d, n);
  if (!nucleotidesonly(data, n, m, err, quiet)) return;
  // Returning true for i == j goes on to the next pair and leaves the cell as eachpair created it.
  eachpair(d, n, [&](i32 i, i32 j, double& out) { return i == j || pair(i, j, out); });
}

}  // namespace

void hammingdist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  pdistance(data, d, n, m, err, quiet, [](double p, double& out) {
    out = p;
    return true;
  });
}
void hammingsim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  hammingdist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::negated);
}

void jukescantordist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  pdistance(data, d, n, m, err, quiet, [&](double p, double& out) {
    // From 0.75 on, the argument of the logarithm below is 0 or negative, so the distance has no
    // finite value.
    if (p >= 0.75) {
      fail("Undefined Jukes-Cantor distance (p>0.75)", err, false);
      return false;
    }
    // A share of p = 0.3 gives -0.75 ln(0.6) = 0.383, more than p because repeated changes at one
    // place are allowed for.
    out = -0.75 * std::log(1 - 4 * p / 3);
    return true;
  });
}
void jukescantorsim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  jukescantordist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::negated);
}

void kimuradist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  eachpair(d, n, [&](i32 i, i32 j, double& out) {
    double transitions = 0, transversions = 0;
    i32 c = forcommon(data, i, j, m, [&](double x, double y) {
      if (x == y) return;
      if (istransition(x, y))
        transitions++;
      else if (isnucleotide(x))
        transversions++;
    });
    if (c == 0) {
      fail(nocommonknown, err, quiet);
      return false;
    }
    double p = transitions / c, q = transversions / c;
    // p = 0.1 and q = 0.05 give -0.5 ln(0.75) - 0.25 ln(0.9) = 0.170. Where an argument is not
    // positive, the pair gets 1 and the routine goes on, unlike jukescantordist, which stops.
    out =
        1 - 2 * p - q > 0 && 1 - 2 * q > 0 ? -0.5 * std::log(1 - 2 * p - q) - 0.25 * std::log(1 - 2 * q) : 1;
    return true;
  });
}
void kimurasim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  kimuradist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::negated);
}

void tajimaneidist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  offdiagonalsequences(data, d, n, m, err, quiet, [&](i32 i, i32 j, double& out) {
    double bases[5] = {}, pairs[5][5] = {}, differ = 0;
    i32 k = forcommon(data, i, j, m, [&](double x, double y) {
      int a = int(x), b = int(y);
      bases[a]++;
      bases[b]++;
      if (a != b) {
        // The smaller code comes first, so 1 against 3 and 3 against 1 share a cell of the upper
        // triangle.
        pairs[std::min(a, b)][std::max(a, b)]++;
        differ++;
      }
    });
    if (k == 0) {
      fail(nocommonknown, err, quiet);
      return false;
    }
    double g[5], sumg2 = 0;
    for (int b = 1; b <= 4; b++) {
      // Frequencies among the 2k bases of the two rows together, over their common columns. A base
      // absent from both rows would put a 0 in the divisor of h, so the routine stops there.
      g[b] = bases[b] / (2.0 * k);
      if (g[b] == 0) {
        fail("Matrix contains row with missing nucleotides", err, quiet);
        return false;
      }
      sumg2 += g[b] * g[b];
    }
    double h = 0;
    for (int a = 1; a <= 4; a++)
      for (int b = a + 1; b <= 4; b++) {
        double x = pairs[a][b] / k;
        h += x * x / (2 * g[a] * g[b]);
      }
    // h is 0 when the rows agree throughout. p is then 0 as well, and the small value turns 0 / 0
    // into 0, so the distance comes out as 0.
    if (h == 0) h = 1e-10;
    double p = differ / k;
    // With all four frequencies at 0.25 and the differences spread evenly over the six pairs of
    // bases, bb is (0.75 + 0.75) / 2 = 0.75 and the result is the Jukes-Cantor distance.
    double bb = (1 - sumg2 + p * p / h) / 2;
    if (p / bb >= 1) {
      fail("Undefined Tajima-Nei distance (p/b>1)", err, quiet);
      return false;
    }
    out = -bb * std::log(1 - p / bb);
    return true;
  });
}
void tajimaneisim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  tajimaneidist(data, d, n, m, err, quiet);
  tosimilarity(d, n, err, simform::negated);
}

void tamuradist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, bool quiet) {
  offdiagonalsequences(data, d, n, m, err, quiet, [&](i32 i, i32 j, double& out) {
    double gc = 0, transitions = 0, transversions = 0;
    i32 c = forcommon(data, i, j, m, [&](double x, double y) {
      if (x == 3 || x == 4) gc++;
      if (y == 3 || y == 4) gc++;
      if (x == y) return;
      if (istransition(x, y))
        transitions++;
      else
        transversions++;
    });
    if (c == 0) {
      fail(nocommonknown, err, quiet);
      return false;
    }
    // theta is the share of codes 3 and 4 in both rows together. At theta = 0.5, cc is 0.5 and the
    // formula below becomes the one in kimuradist.
    double theta = gc / (2.0 * c), cc = 2 * theta * (1 - theta);
    // cc is 0 both for theta = 0 and for theta = 1, and p is divided by it below.
    if (cc == 0) {
      fail("No C or G in data - Tamura can not be computed", err, quiet);
      return false;
    }
    double p = transitions / c, q = transversions / c;
    // As in kimuradist, a pair whose logarithms are undefined gets 1 and does not stop the
    // routine.
    out = 1 - p / cc - q > 0 && 1 - 2 * q > 0
              ? -cc * std::log(1 - p / cc - q) - 0.5 * (1 - cc) * std::log(1 - 2 * q)
              : 1;
    return true;
  });
}

namespace {

// The user's matrix must be square at least: only its first n columns are read.
bool squareenough(TarrayDD& d, i32 n, i32 m, i32& err) {
  // d gets its n x n shape even when the table is refused.
  sizeresult(d, n);
  if (m >= n) return true;
  fail("The matrix needs at least as many columns as rows", err, false);
  return false;
}

}  // namespace

void usersimilaritydist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err) {
  if (!squareenough(d, n, m, err)) return;
  // The first cell is taken as the similarity of a row to itself: with 1 there, a similarity of
  // 0.8 becomes the distance 0.2.
  for (i32 i = 1; i <= n; i++)
    for (i32 j = 1; j <= n; j++)
      d[i][j] = data[1][1] - data[i][j];
}
void usersimilaritysim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err) {
  // An err already set on entry ends the work too, as in tosimilarity, but only after d has been
  // sized.
  if (!squareenough(d, n, m, err) || err != 0) return;
  // The exact negative of usersimilaritydist: 0.8 with 1 in the first cell gives -0.2.
  for (i32 i = 1; i <= n; i++)
    for (i32 j = 1; j <= n; j++)
      d[i][j] = data[i][j] - data[1][1];
}

void userdistancedist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err) {
  if (!squareenough(d, n, m, err)) return;
  // Taken over cell by cell; neither symmetry nor a zero diagonal is checked.
  for (i32 i = 1; i <= n; i++)
    for (i32 j = 1; j <= n; j++)
      d[i][j] = data[i][j];
}
void userdistancesim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err) {
  if (!squareenough(d, n, m, err) || err != 0) return;
  for (i32 i = 1; i <= n; i++)
    for (i32 j = 1; j <= n; j++)
      d[i][j] = -data[i][j];
}

namespace {

// Vincenty's inverse formula on WGS-84; NaN when the iteration does not settle.
double vincenty(double lat1, double lon1, double lat2, double lon2) {
  // Arguments are in degrees. b is the polar radius in metres, so the result is in metres too, and
  // f is the flattening.
  constexpr double pi = 3.141592653589793;
  constexpr double f = 0.0033528106647474805;
  constexpr double oneminusf = 0.9966471893352525;
  constexpr double b = 6356752.3142;
  constexpr double fover16 = 0.00020955066654671753;
  const double secondecc = 272331606681.9453 / 40408299984087.055;  // (a^2 - b^2)/b^2
  const double torad = pi / 180;
  // Reduced latitudes carry the points to an auxiliary sphere. lambda is the longitude difference
  // there, found by iteration from the real difference l.
  double u1 = std::atan(oneminusf * std::tan(lat1 * torad));
  double u2 = std::atan(oneminusf * std::tan(lat2 * torad));
  double sinu1 = std::sin(u1), cosu1 = std::cos(u1), sinu2 = std::sin(u2), cosu2 = std::cos(u2);
  double l = (lon2 - lon1) * torad;
  double lambda = l;
  double sinsigma = 0, cossigma = 0, sigma = 0, cos2alpha = 0, cos2sigmam = 0;
  bool converged = false;
  for (int iteration = 1; iteration <= 99 && !converged; iteration++) {
    double sinlambda = std::sin(lambda), coslambda = std::cos(lambda);
    double t = cosu1 * sinu2 - sinu1 * cosu2 * coslambda;
    sinsigma = std::sqrt(cosu2 * sinlambda * cosu2 * sinlambda + t * t);
    if (sinsigma == 0) return 0;  // the points coincide
    cossigma = sinu1 * sinu2 + cosu1 * cosu2 * coslambda;
    sigma = std::atan2(sinsigma, cossigma);
    double sinalpha = cosu1 * cosu2 * sinlambda / sinsigma;
    cos2alpha = 1 - sinalpha * sinalpha;
    // cos2alpha is 0 for a line along the equator; the quotient has no value there, and the term
    // is left at 0.
    cos2sigmam = cos2alpha != 0 ? cossigma - 2 * sinu1 * sinu2 / cos2alpha : 0;
    double c = fover16 * cos2alpha * (4 + f * (4 - 3 * cos2alpha));
    double previous = lambda;
    lambda = l + (1 - c) * f * sinalpha *
                     (sigma + c * sinsigma * (cos2sigmam + c * cossigma * (2 * cos2sigmam * cos2sigmam - 1)));
    // 1e-12 radian is less than a hundredth of a millimetre on the ground. Nearly opposite points
    // may not settle, and the limit of 99 rounds ends their search.
    converged = std::fabs(lambda - previous) <= 1e-12;
  }
  if (!converged) return std::numeric_limits<double>::quiet_NaN();
  double usq = cos2alpha * secondecc;
  double a = 1 + usq / 16384 * (4096 + usq * (-768 + usq * (320 - 175 * usq)));
  double bb = usq / 1024 * (256 + usq * (-128 + usq * (74 - 47 * usq)));
  double deltasigma = bb * sinsigma *
                      (cos2sigmam + bb / 4 *
                                        (cossigma * (-1 + 2 * cos2sigmam * cos2sigmam) -
                                         bb / 6 * cos2sigmam * (-3 + 4 * sinsigma * sinsigma) *
                                             (-3 + 4 * cos2sigmam * cos2sigmam)));
  // One degree along the equator has cos2alpha = 0, hence a = 1, deltasigma = 0 and sigma = l / (1
  // - f), which comes to about 111319 m.
  return b * a * (sigma - deltasigma);
}

}  // namespace

// Column 1 is read as latitude and column 2 as longitude. A width of 3 is the least that holds
// both beside the unused column 0.
void geodist(const TarrayDD& data, TarrayDD& d, i32 n, i32, i32& err) {
  sizeresult(d, n);
  if (n > 0 && data.width() < 3) {  // no longitude column at all
    err = 1;
    return;
  }
  for (i32 i = 1; i <= n; i++)
    for (i32 j = 1; j <= n; j++) {
      d[i][j] = vincenty(data[i][1], data[i][2], data[j][1], data[j][2]);
      // The loop goes on after such a pair, so its cell holds NaN while the other cells are still
      // filled. No message is given.
      if (std::isnan(d[i][j])) err = 1;
    }
}

// The distance index list.

namespace {

using quietroutine = void (*)(const TarrayDD&, TarrayDD&, i32, i32, i32&, bool);
using plainroutine = void (*)(const TarrayDD&, TarrayDD&, i32, i32, i32&);
using mixedroutine = decltype(&mixeddist);

// The adapters take the routine as a template argument, so each instance is an ordinary function
// whose address can stand in a distanceindex.
template <quietroutine F>
void withquiet(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, const distanceoptions& o) {
  F(data, d, n, m, err, o.quiet);
}

// For routines without a quiet parameter: o.quiet has no effect on them.
template <plainroutine F>
void plain(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, const distanceoptions&) {
  F(data, d, n, m, err);
}

template <mixedroutine F>
void mixed(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, i32& err, const distanceoptions& o) {
  static const std::vector<std::string> notypes;
  // Options a caller leaves out become an empty type list and four zeros.
  std::array<i32, 4> callonly{};
  std::array<i32, 4>& p = o.mixedpositions ? *o.mixedpositions : callonly;
  F(data, d, n, m, o.datatypes ? *o.datatypes : notypes, err, o.reuse, p[0], p[1], p[2], p[3], o.owner);
}

// Labels serve as keys too: variant and rowwisedistances find entries by this exact text, so a
// label changed here must be changed there.
const std::vector<distanceindex>& standardlist() {
  static const std::vector<distanceindex> list = {
      {"Euclidean", plain<euclideandist>, plain<euclideansim>},
      {"Gower", withquiet<gowerdist>, withquiet<gowersim>},
      {"Chord", withquiet<chorddist>, withquiet<chordsim>},
      {"Manhattan", plain<manhattandist>, plain<manhattansim>},
      {"Bray-Curtis", withquiet<braycurtisdist>, withquiet<braycurtissim>},
      {"Cosine", withquiet<cosinedist>, withquiet<cosinesim>},
      {"Morisita", withquiet<morisitadist>, withquiet<morisitasim>},
      {"Horn", withquiet<horndist>, withquiet<hornsim>},
      {"Mahalanobis", plain<mahalanobisdist>, plain<mahalanobissim>},
      {"Correlation", withquiet<correlationdist>, withquiet<correlationsim>},
      {"Rho", withquiet<rhodist>, withquiet<rhosim>},
      {"Dice", withquiet<dicedist>, withquiet<dicesim>},
      {"Jaccard", withquiet<jaccarddist>, withquiet<jaccardsim>},
      {"Ochiai", withquiet<ochiaidist>, withquiet<ochiaisim>},
      {"Kulczynski", withquiet<kulczynskidist>, withquiet<kulczynskisim>},
      {"Simpson", withquiet<simpsondist>, withquiet<simpsonsim>},
      {"Raup-Crick", withquiet<raupcrickdist>, withquiet<raupcricksim>},
      {"Hamming/p-distance", withquiet<hammingdist>, withquiet<hammingsim>},
      {"Jukes-Cantor", withquiet<jukescantordist>, withquiet<jukescantorsim>},
      {"Kimura", withquiet<kimuradist>, withquiet<kimurasim>},
      {"Tajima-Nei", withquiet<tajimaneidist>, withquiet<tajimaneisim>},
      {"Tamura", withquiet<tamuradist>, withquiet<tamuradist>},
      {"Mixed", mixed<mixeddist>, mixed<mixedsim>},
      {"User-supplied similarity", plain<usersimilaritydist>, plain<usersimilaritysim>},
      {"User-supplied distance", plain<userdistancedist>, plain<userdistancesim>},
  };
  return list;
}

std::vector<distanceindex> variant(distancelist kind) {
  // There is no similarity routine for this entry, so its pointer has to be tested before it is
  // called.
  const distanceindex geographic = {"Geographical distance", plain<geodist>, nullptr};
  std::vector<distanceindex> list = standardlist();
  // Gives list.end() for a label that is not there. The cases below use the result at once, so
  // each label they name must be in the standard list.
  auto at = [&](const char* label) {
    return std::find_if(list.begin(), list.end(),
                        [&](const distanceindex& e) { return e.label == std::string(label); });
  };
  switch (kind) {
  case distancelist::standard:
    break;
  case distancelist::withgeographic:
    // Goes in just before Mixed, which moves Mixed and the entries after it one position on.
    list.insert(at("Mixed"), geographic);
    break;
  // Overwrites the entry in place, so the other entries keep their positions.
  case distancelist::geographicfortamura:
    *at("Tamura") = geographic;
    break;
  case distancelist::withoutmixed:
    list.erase(at("Mixed"));
    break;
  case distancelist::simper:
    // The braces copy the four entries before the assignment replaces list, so it can be read and
    // overwritten in one statement.
    list = {*at("Bray-Curtis"), *at("Euclidean"), *at("Cosine"), *at("Chord")};
    break;
  }
  return list;
}

}  // namespace

const std::vector<distanceindex>& distanceindices(distancelist list) {
  // Built at the first call and kept, so references handed out stay valid. The order must follow
  // the numeric values of distancelist, which index the array.
  static const std::vector<distanceindex> lists[] = {
      variant(distancelist::standard), variant(distancelist::withgeographic),
      variant(distancelist::geographicfortamura), variant(distancelist::withoutmixed),
      variant(distancelist::simper)};
  return lists[int(list)];
}

std::unique_ptr<Tdistancerows> rowwisedistances(const distanceindex& entry, const TarrayDD& data, i32 n, i32 m,
                                                i32& err) {
  // As a std::string the label is compared by its text and not by its address.
  const std::string label = entry.label;
  std::unique_ptr<Tdistancerows> rows;
  if (label == "Euclidean") {
    auto r = std::make_unique<scaledsumrows<true>>(data, n, m);
    if (!r->check()) fail(nocommonknown, err, false);
    rows = std::move(r);
  } else if (label == "Manhattan") {
    auto r = std::make_unique<scaledsumrows<false>>(data, n, m);
    if (!r->check()) fail(nocommonknown, err, false);
    rows = std::move(r);
  }
  // An err left at 1 by an earlier failure gives nullptr as well. For the other labels rows is
  // still null at this point, with err at 0.
  if (err != 0) return nullptr;
  return rows;
}

// Points straight into the matrix, so nothing is copied and the caller's buffer stays untouched.
const double* Tmatrixrows::row(i32 i, std::vector<double>&) const { return d_[i]; }

std::vector<std::string> distancelabels(distancelist list) {
  std::vector<std::string> labels;
  // Keeps the order of distanceindices, so a position chosen among the labels names the same entry
  // there.
  for (const auto& e : distanceindices(list))
    labels.emplace_back(e.label);
  return labels;
}

Tdistanceprogress::Tdistanceprogress(std::function<void(double, double)> step)
    : step_(std::move(step)), outer_(distancestep) {
  // The pointer leads to a member of this object, and outer_ has already saved the one it
  // replaces. Scopes must therefore end in reverse order and on the thread that made them.
  distancestep = &step_;
}

void reportdistancestep(double done, double total) { rowstep(done, total); }

// outer is captured before the delegated constructor installs the new step; reading distancestep
// inside the function would find this scope again and call itself without end. With from = 0.5 and
// to = 1, a step of 10 of 40 is passed on as 0.625 of 1.
Tdistanceprogress::Tdistanceprogress(double from, double to)
    : Tdistanceprogress([outer = distancestep, from, to](double done, double total) {
        if (outer && total > 0) (*outer)(from + (to - from) * done / total, 1);
      }) {}

// Runs as well when a step ends the work by throwing, so the enclosing scope is back in place for
// whoever catches it.
Tdistanceprogress::~Tdistanceprogress() { distancestep = outer_; }

}  // namespace lumo
