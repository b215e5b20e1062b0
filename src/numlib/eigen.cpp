#include "numlib/eigen.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numlib/eigenprogress.h"
#include "numlib/eventloop.h"
#include "numlib/lapack.h"
#include "numlib/numlibmessage.h"

namespace lumo {

namespace {

// |a| with the sign of b, b = 0 counting as positive.
double sign(double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

// Built as well for processors with wider vector instructions and chosen at run time; the loops run
// element-wise in either, so the results are the same to the bit.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LUMO_WIDE __attribute__((target_clones("avx", "default")))
#else
#define LUMO_WIDE
#endif

// QL's rotation of rows i and i + 1 of its transformation: (x, y) := (c x - s y, s x + c y).
struct qlrotation {
  static constexpr int band = 64;  // columns of the queue's band
  // About 64 full QL iterations' worth, and no fewer than a few thousand for small matrices.
  static int capacity(int n) { return std::max(4096, 64 * n); }
  static void apply(double& x, double& y, double s, double c) {
    const double f = y;
    y = s * x + c * f;
    x = c * x - s * f;
  }
};

// Jacobi's rotation in its rounding-friendly form: (g, h) := (g - s (h + g tau), h + s (g - h tau)).
struct jacobirotation {
  static constexpr int band = 32;
  // Eight rows of pivots' worth at most, so that a stopped task does not wait long on a batch.
  static int capacity(int n) { return std::max(4096, 8 * n); }
  static void apply(double& x, double& y, double s, double tau) {
    const double g = x, h = y;
    x = g - s * (h + g * tau);
    y = h + s * (g - h * tau);
  }
};

// The rotation R of each pair x[k], y[k], k in [0, count).
template <class R>
LUMO_WIDE void rotaterows(double* __restrict x, double* __restrict y, int count, double s, double t) {
  for (int k = 0; k < count; k++)
    R::apply(x[k], y[k], s, t);
}

// The plane rotations of the transformation of an eigen-decomposition, applied to its rows in
// batches. Applied one at a time, every rotation streams the whole n x n matrix through the cache;
// queued and applied to one band of columns at a time, the band stays in cache while many rotations
// pass over it. Each column still sees the same rotations in the same order, so the result is the
// same to the bit.
template <class R>
class rotationqueue {
public:
  rotationqueue(TarrayDD& z, int n) : z_(z), n_(n) {
    rotations_.reserve(static_cast<std::size_t>(capacity(n)));
  }
  void push(int i, int k, double s, double t) {
    rotations_.push_back({i, k, s, t});
    if (rotations_.size() >= static_cast<std::size_t>(capacity(n_))) flush();
  }
  void flush() {
    for (int k0 = 1; k0 <= n_; k0 += R::band) {
      const int k1 = std::min(n_, k0 + R::band - 1);
      for (const rotation& r : rotations_)
        rotaterows<R>(z_[r.i] + k0, z_[r.k] + k0, k1 - k0 + 1, r.s, r.t);
    }
    rotations_.clear();
  }

private:
  struct rotation {
    int i, k;
    double s, t;
  };
  static int capacity(int n) { return R::capacity(n); }
  TarrayDD& z_;
  int n_;
  std::vector<rotation> rotations_;
};

constexpr std::int32_t maxqliterations = 100000;
constexpr int maxsweeps = 50;

// The pivots of one row p taken a block of columns q at a time: the pivots and the entries inside
// the block in order, then the block's rotations applied to the rest of the rows p and q. Every
// entry still sees the same rotations in the same order as with one rotation at a time.
constexpr int jacobiblock = 32;

// For each lane k: the rotations i = 0 .. m - 1 of the pair (p[k], q[i][k]) in turn.
LUMO_WIDE void jacobilanes(double* __restrict p, double* const* q, const double* s, const double* tau, int m,
                           int count) {
  // A stretch of lanes stays in the first-level cache over the block's rotations.
  constexpr int stretch = 256;
  for (int k0 = 0; k0 < count; k0 += stretch) {
    const int k1 = std::min(count, k0 + stretch);
    for (int i = 0; i < m; i++)
      rotaterows<jacobirotation>(p + k0, q[i] + k0, k1 - k0, s[i], tau[i]);
  }
}

// The Jacobi iteration proper; false when the matrix was refused and nothing was written.
bool jacobi(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& nrot, bool processmessages,
            const eigenprogress& progress) {
  if (n < 1) {
    nrot = 0;
    return true;
  }
  // A non-finite element would only spread through every rotation.
  for (int i = 1; i <= n; i++)
    for (int j = 1; j <= n; j++)
      if (!std::isfinite(a[i][j])) {
        numlibmessage("Degenerate input matrix for eigenanalysis - aborting", messagekind::error);
        return false;
      }
  TarrayD b(n + 1), z(n + 1);
  for (int i = 1; i <= n; i++) {
    for (int j = 1; j <= n; j++)
      v[i][j] = 0;
    v[i][i] = 1;
    b[i] = d[i] = a[i][i];
  }
  nrot = 0;
  if (n == 1) return true;

  // Row k of v holds the k-th column of the transformation until the end, so that a rotation
  // walks two contiguous rows.
  rotationqueue<jacobirotation> vectors(v, n);
  auto finish = [&] {
    vectors.flush();
    for (int i = 1; i <= n; i++)
      for (int j = i + 1; j <= n; j++)
        std::swap(v[i][j], v[j][i]);
  };
  const double pairs = 0.5 * double(n) * (n - 1);
  int qs[jacobiblock];
  double ss[jacobiblock], taus[jacobiblock];
  for (int sweep = 1; sweep <= maxsweeps; sweep++) {
    if (processmessages) numlibprocessmessages();
    double sm = 0;
    for (int p = 1; p < n; p++)
      for (int q = p + 1; q <= n; q++)
        sm += std::fabs(a[p][q]);
    if (sm == 0) {
      finish();
      return true;
    }
    double tresh = sweep < 4 ? 0.2 * sm / (double(n) * n) : 0;
    for (int p = 1; p < n; p++) {
      // Most matrices are through in under ten sweeps.
      if (progress) {
        const double done = 0.5 * double(p - 1) * (2 * n - p) / pairs;
        progress(std::min(sweep - 1 + done, 9.99), 10);
      }
      for (int q0 = p + 1; q0 <= n; q0 += jacobiblock) {
        const int q1 = std::min(n, q0 + jacobiblock - 1);
        int m = 0;
        for (int q = q0; q <= q1; q++) {
          double g = 100 * std::fabs(a[p][q]);
          if (sweep > 4 && g <= 6e-8 * std::fabs(d[p]) && g <= 6e-8 * std::fabs(d[q])) {
            a[p][q] = 0;
          } else if (std::fabs(a[p][q]) > tresh) {
            double h = d[q] - d[p];
            double t;
            if (g <= 6e-8 * std::fabs(h)) {
              t = a[p][q] / h;
            } else {
              double theta = 0.5 * h / a[p][q];
              t = 1 / (std::fabs(theta) + std::sqrt(theta * theta + 1));
              if (theta < 0) t = -t;
            }
            double c = 1 / std::sqrt(1 + t * t);
            double s = t * c;
            double tau = s / (1 + c);
            h = t * a[p][q];
            z[p] -= h;
            z[q] += h;
            d[p] -= h;
            d[q] += h;
            a[p][q] = 0;
            for (int j = q0; j < q; j++)
              jacobirotation::apply(a[p][j], a[j][q], s, tau);
            for (int j = q + 1; j <= q1; j++)
              jacobirotation::apply(a[p][j], a[q][j], s, tau);
            qs[m] = q;
            ss[m] = s;
            taus[m] = tau;
            m++;
            vectors.push(p, q, s, tau);
            nrot++;
          }
        }
        if (m == 0) continue;
        // Beyond the block the entries of rows p and q lie side by side.
        if (q1 < n) {
          double* rows[jacobiblock];
          for (int i = 0; i < m; i++)
            rows[i] = a[qs[i]] + q1 + 1;
          jacobilanes(a[p] + q1 + 1, rows, ss, taus, m, n - q1);
        }
        // Before it they lie in the columns p and q of the rows above; eight rows at a time keep
        // eight independent chains of rotations going.
        int ks[8];
        for (int k = 1; k < q0;) {
          int count = 0;
          for (; k < q0 && count < 8; k++)
            if (k != p) ks[count++] = k;
          double pk[8];
          double* row[8];
          for (int u = 0; u < count; u++) {
            pk[u] = ks[u] < p ? a[ks[u]][p] : a[p][ks[u]];
            row[u] = a[ks[u]];
          }
          for (int i = 0; i < m; i++)
            for (int u = 0; u < count; u++)
              jacobirotation::apply(pk[u], row[u][qs[i]], ss[i], taus[i]);
          for (int u = 0; u < count; u++)
            (ks[u] < p ? a[ks[u]][p] : a[p][ks[u]]) = pk[u];
        }
      }
    }
  }
  finish();
  for (int i = 1; i <= n; i++)
    d[i] = b[i] + z[i];
  numlibmessage("Jacobi did not converge", messagekind::error);
  return true;
}

// Exchanges columns i and k of a over rows 1..rows.
void swapcolumns(TarrayDD& a, int i, int k, int rows) {
  for (int r = 1; r <= rows; r++)
    std::swap(a[r][i], a[r][k]);
}

// Selection of the largest remaining value; the last of equal maxima is taken.
template <class Swap>
void sortdescending(TarrayD& d, int n, Swap swapvectors) {
  for (int i = 1; i < n; i++) {
    int k = i;
    double p = d[i];
    for (int j = i + 1; j <= n; j++)
      if (d[j] >= p) {
        k = j;
        p = d[j];
      }
    if (k != i) {
      std::swap(d[i], d[k]);
      swapvectors(i, k);
    }
  }
}

double mean(const TarrayD& x, int n) {
  double s = 0;
  for (int i = 1; i <= n; i++)
    s += x[i];
  return s / n;
}

// The sample covariance matrix of the columns cols[0..dim-1], each of n values.
TarrayDD covariance(const TarrayD* const* cols, int dim, int n) {
  double means[3];
  for (int k = 0; k < dim; k++)
    means[k] = mean(*cols[k], n);
  TarrayDD c(dim + 1, dim + 1);
  for (int p = 0; p < dim; p++)
    for (int q = 0; q < dim; q++) {
      double s = 0;
      for (int i = 1; i <= n; i++)
        s += ((*cols[p])[i] - means[p]) * ((*cols[q])[i] - means[q]);
      c[p + 1][q + 1] = s / (n - 1);
    }
  return c;
}

// Principal axes of the points as the columns of v, largest variance first, with non-negative
// variances; false when the covariance could not be decomposed.
bool principalaxes(const TarrayD* const* cols, int dim, int n, TarrayDD& v) {
  if (n < 2) return false;
  TarrayDD c = covariance(cols, dim, n);
  TarrayD d(dim + 1);
  v = TarrayDD(dim + 1, dim + 1);
  std::int32_t nrot = 0;
  if (!jacobi(c, dim, d, v, nrot, false, {})) return false;
  sorteigen(d, v, dim);
  for (int k = 1; k <= dim; k++)
    if (d[k] < 0) {
      d[k] = -d[k];
      for (int i = 1; i <= dim; i++)
        v[i][k] = -v[i][k];
    }
  return true;
}

}  // namespace

void tridiagonalize(TarrayDD& a, int n, TarrayD& d, TarrayD& e, const eigenprogress& progress) {
  if (n < 1) return;
  // Householder steps from the last row up. Every product walks rows of a (reading a column of a
  // large matrix touches one cache line per element), and the products of one step are gathered
  // while the step before updates each row, so that a step passes over the lower triangle once
  // rather than twice. Each sum still adds its terms in ascending order, so the result is the same
  // to the bit as the plain column-wise form.
  std::vector<double> g(static_cast<std::size_t>(n) + 1), next(g.size());

  // Scales row i and forms its Householder vector in place; false (h = 0, e[i] set) when the row
  // needs no transformation.
  auto prepare = [&](int i, double& h) {
    const int l = i - 1;
    double* ai = a[i];
    double scale = 0;
    h = 0;
    if (l > 1)
      for (int k = 1; k <= l; k++)
        scale += std::fabs(ai[k]);
    if (l == 1 || scale == 0) {
      e[i] = ai[l];
      return false;
    }
    for (int k = 1; k <= l; k++) {
      ai[k] /= scale;
      h += ai[k] * ai[k];
    }
    const double f = ai[l];
    const double gi = -sign(std::sqrt(h), f);
    e[i] = scale * gi;
    h -= f * gi;
    ai[l] = f - gi;
    return true;
  };
  // Row j's share of p = A u for step i: its own part up to the diagonal, and its part below the
  // diagonal of the earlier columns.
  auto gatherrow = [&](int i, double h, int j, std::vector<double>& p) {
    const double* ai = a[i];
    const double* aj = a[j];
    a[j][i] = ai[j] / h;
    double s = 0;
    for (int k = 1; k <= j; k++)
      s += aj[k] * ai[k];
    p[j] = s;
    const double aij = ai[j];
    for (int k = 1; k < j; k++)
      p[k] += aj[k] * aij;
  };
  // A := A - u q^T - q u^T on row j, q in e.
  auto updaterow = [&](int i, int j) {
    const double* ai = a[i];
    double* aj = a[j];
    const double f = ai[j], gj = e[j];
    for (int k = 1; k <= j; k++)
      aj[k] = aj[k] - f * e[k] - gj * ai[k];
  };

  double h = 0;
  bool transform = n >= 2 && prepare(n, h);
  if (transform)
    for (int j = 1; j < n; j++)
      gatherrow(n, h, j, g);
  for (int i = n; i >= 2; i--) {
    if (progress) progress(n - i, 2.0 * n);
    const int l = i - 1;
    if (transform) {
      const double* ai = a[i];
      double f = 0;
      for (int j = 1; j <= l; j++) {
        e[j] = g[j] / h;
        f += e[j] * ai[j];
      }
      const double hh = f / (h + h);
      for (int j = 1; j <= l; j++)
        e[j] = e[j] - hh * ai[j];
      // Row l first: the next step starts from it.
      updaterow(i, l);
    }
    d[i] = h;
    double hnext = 0;
    const bool transformnext = l >= 2 && prepare(l, hnext);
    for (int j = 1; j < l; j++) {
      if (transform) updaterow(i, j);
      if (transformnext) gatherrow(l, hnext, j, next);
    }
    if (transformnext) g.swap(next);
    transform = transformnext;
    h = hnext;
  }
  d[1] = 0;
  e[1] = 0;
  // Q := Q (I - u u^T / H) on the growing leading block, step by step. Step i needs the products
  // of row i with the columns of the block as step i - 1 leaves it; they are gathered while step
  // i - 1 updates each row, so that every step passes over the block once rather than twice. Row i
  // and column i are not changed before step i, and every product still adds its terms in
  // ascending row order.
  for (int i = 1; i <= n; i++) {
    if (progress) progress(n + i - 1, 2.0 * n);
    const int l = i - 1;
    const bool gather = i < n && d[i + 1] != 0;
    const double* an = gather ? a[i + 1] : nullptr;
    if (gather)
      for (int j = 1; j <= i; j++)
        next[j] = 0;
    const bool update = d[i] != 0;
    for (int k = 1; k <= l; k++) {
      double* ak = a[k];
      if (update) {
        const double aki = ak[i];
        for (int j = 1; j <= l; j++)
          ak[j] -= g[j] * aki;
      }
      if (gather) {
        const double ank = an[k];
        for (int j = 1; j <= l; j++)
          next[j] += ank * ak[j];
      }
    }
    d[i] = a[i][i];
    a[i][i] = 1;
    for (int j = 1; j <= l; j++)
      a[i][j] = a[j][i] = 0;
    if (gather) {
      // The terms of the block's new row i and new column i, which are now set.
      for (int j = 1; j <= l; j++)
        next[j] += an[i] * a[i][j];
      for (int k = 1; k <= l; k++)
        next[i] += an[k] * a[k][i];
      next[i] += an[i] * a[i][i];
      g.swap(next);
    }
  }
}

void tridiagonalql(TarrayD& d, TarrayD& e, int n, TarrayDD& z, std::int32_t& iter, bool quiet,
                   const eigenprogress& progress) {
  // Row k of z becomes the k-th column of the transformation, so that a rotation walks two
  // contiguous rows.
  for (int i = 1; i <= n; i++)
    for (int j = i + 1; j <= n; j++)
      std::swap(z[i][j], z[j][i]);
  for (int i = 2; i <= n; i++)
    e[i - 1] = e[i];
  if (n >= 1) e[n] = 0;
  iter = 0;
  rotationqueue<qlrotation> rotations(z, n);
  for (int l = 1; l <= n; l++) {
    if (progress) progress(l - 1, n);
    iter = 0;
    for (;;) {
      int m = l;
      for (; m <= n - 1; m++) {
        double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        if (std::fabs(e[m]) + dd == dd) break;
      }
      if (m == l) break;
      if (iter == maxqliterations) {
        rotations.flush();
        if (!quiet) numlibmessage("Eigenanalysis did not converge", messagekind::error);
        return;
      }
      iter++;
      double g = (d[l + 1] - d[l]) / (2 * e[l]);
      double r = std::sqrt(g * g + 1);
      g = d[m] - d[l] + e[l] / (g + sign(r, g));
      double s = 1, c = 1, p = 0;
      bool radiuszero = false;
      for (int i = m - 1; i >= l; i--) {
        double f = s * e[i];
        double b = c * e[i];
        r = std::sqrt(f * f + g * g);
        e[i + 1] = r;
        if (r == 0) {
          d[i + 1] -= p;
          e[m] = 0;
          radiuszero = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        rotations.push(i, i + 1, s, c);
      }
      if (radiuszero) continue;
      d[l] -= p;
      e[l] = g;
      e[m] = 0;
    }
  }
  rotations.flush();
}

void eigensymmetric(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& iter, bool quiet,
                    const eigenprogress& progress) {
  n = std::max(n, 0);
  if (n >= lapackorder && lapackallowed()) {
    // The same reduction and iteration, blocked and on all cores; it reports no steps of its own.
    if (progress) progress(0, 1);
    // A non-finite element would not converge in the written iteration either.
    bool finite = true;
    for (int i = 1; i <= n && finite; i++)
      for (int j = 1; j <= n; j++)
        if (!std::isfinite(a[i][j])) {
          finite = false;
          break;
        }
    TarrayD values(n + 1);
    iter = finite && lapackeigen(a, n, values, v, progress) ? 0 : maxqliterations;
    if (iter != 0 && !quiet) numlibmessage("Eigenanalysis did not converge", messagekind::error);
    d = std::move(values);
    orientcolumns(v, n, n);
    if (progress) progress(1, 1);
    return;
  }
  d.setlength(n + 1);
  TarrayD e(n + 1);
  // The reduction is about a third of the work, the QL iterations with their vectors the rest.
  eigenprogress first, second;
  if (progress) {
    first = [&](double done, double total) { progress(done / total, 3); };
    second = [&](double done, double total) { progress(1 + 2 * done / total, 3); };
  }
  tridiagonalize(a, n, d, e, first);
  tridiagonalql(d, e, n, a, iter, quiet, second);
  for (int i = 1; i <= n; i++)
    for (int j = 1; j <= n; j++)
      v[i][j] = a[j][i];
  orientcolumns(v, n, n);
}

void jacobieigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& nrot, bool processmessages,
                 const eigenprogress& progress) {
  jacobi(a, n, d, v, nrot, processmessages, progress);
}

void eigensymmetric(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& iter, bool quiet) {
  eigensymmetric(a, n, d, v, iter, quiet, eigenprogress{});
}
void tridiagonalize(TarrayDD& a, int n, TarrayD& d, TarrayD& e) {
  tridiagonalize(a, n, d, e, eigenprogress{});
}
void tridiagonalql(TarrayD& d, TarrayD& e, int n, TarrayDD& z, std::int32_t& iter, bool quiet) {
  tridiagonalql(d, e, n, z, iter, quiet, eigenprogress{});
}
void jacobieigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& nrot, bool processmessages) {
  jacobieigen(a, n, d, v, nrot, processmessages, eigenprogress{});
}

void sorteigen(TarrayD& d, TarrayDD& v, int n) {
  sortdescending(d, n, [&](int i, int k) { swapcolumns(v, i, k, n); });
}

void sorteigen2(TarrayD& w, TarrayDD& u, TarrayDD& v, int k, int m) {
  sortdescending(w, k, [&](int i, int j) {
    swapcolumns(u, i, j, k);
    swapcolumns(v, i, j, m);
  });
}

void principalrotate2d(TarrayD& x, TarrayD& y, int n) {
  const TarrayD* cols[] = {&x, &y};
  TarrayDD v;
  if (!principalaxes(cols, 2, n, v)) return;
  double theta = std::atan2(v[2][1], v[1][1]);
  double c = std::cos(theta), s = std::sin(theta);
  for (int i = 1; i <= n; i++) {
    double xi = x[i], yi = y[i];
    x[i] = xi * c + yi * s;
    y[i] = -xi * s + yi * c;
  }
}

void principalrotate3d(TarrayD& x, TarrayD& y, TarrayD& z, int n) {
  const TarrayD* cols[] = {&x, &y, &z};
  TarrayDD v;
  if (!principalaxes(cols, 3, n, v)) return;
  TarrayD nx(n + 1), ny(n + 1), nz(n + 1);
  TarrayD* out[] = {&nx, &ny, &nz};
  for (int k = 1; k <= 3; k++)
    for (int i = 1; i <= n; i++)
      (*out[k - 1])[i] = v[1][k] * x[i] + v[2][k] * y[i] + v[3][k] * z[i];
  for (int i = 1; i <= n; i++) {
    x[i] = nx[i];
    y[i] = ny[i];
    z[i] = nz[i];
  }
}

}  // namespace lumo
