#include "numlib/eigen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numlib/eventloop.h"
#include "numlib/numlibmessage.h"

namespace lumo {

namespace {

// |a| with the sign of b, b = 0 counting as positive.
double sign(double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

constexpr std::int32_t maxqliterations = 100000;
constexpr int maxsweeps = 50;

// The Jacobi iteration proper; false when the matrix was refused and nothing was written.
bool jacobi(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& nrot, bool processmessages) {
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

  auto rotate = [](double& x, double& y, double s, double tau) {
    double g = x, h = y;
    x = g - s * (h + g * tau);
    y = h + s * (g - h * tau);
  };
  for (int sweep = 1; sweep <= maxsweeps; sweep++) {
    if (processmessages) numlibprocessmessages();
    double sm = 0;
    for (int p = 1; p < n; p++)
      for (int q = p + 1; q <= n; q++)
        sm += std::fabs(a[p][q]);
    if (sm == 0) return true;
    double tresh = sweep < 4 ? 0.2 * sm / (double(n) * n) : 0;
    for (int p = 1; p < n; p++)
      for (int q = p + 1; q <= n; q++) {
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
          for (int j = 1; j < p; j++)
            rotate(a[j][p], a[j][q], s, tau);
          for (int j = p + 1; j < q; j++)
            rotate(a[p][j], a[j][q], s, tau);
          for (int j = q + 1; j <= n; j++)
            rotate(a[p][j], a[q][j], s, tau);
          for (int j = 1; j <= n; j++)
            rotate(v[j][p], v[j][q], s, tau);
          nrot++;
        }
      }
  }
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
  if (!jacobi(c, dim, d, v, nrot, false)) return false;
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

void tridiagonalize(TarrayDD& a, int n, TarrayD& d, TarrayD& e) {
  if (n < 1) return;
  for (int i = n; i >= 2; i--) {
    int l = i - 1;
    double h = 0, scale = 0;
    if (l > 1)
      for (int k = 1; k <= l; k++)
        scale += std::fabs(a[i][k]);
    if (l == 1 || scale == 0) {
      e[i] = a[i][l];
    } else {
      for (int k = 1; k <= l; k++) {
        a[i][k] /= scale;
        h += a[i][k] * a[i][k];
      }
      double f = a[i][l];
      double g = -sign(std::sqrt(h), f);
      e[i] = scale * g;
      h -= f * g;
      a[i][l] = f - g;
      f = 0;
      for (int j = 1; j <= l; j++) {
        a[j][i] = a[i][j] / h;
        g = 0;
        for (int k = 1; k <= j; k++)
          g += a[j][k] * a[i][k];
        for (int k = j + 1; k <= l; k++)
          g += a[k][j] * a[i][k];
        e[j] = g / h;
        f += e[j] * a[i][j];
      }
      double hh = f / (h + h);
      for (int j = 1; j <= l; j++) {
        f = a[i][j];
        g = e[j] - hh * f;
        e[j] = g;
        for (int k = 1; k <= j; k++)
          a[j][k] = a[j][k] - f * e[k] - g * a[i][k];
      }
    }
    d[i] = h;
  }
  d[1] = 0;
  e[1] = 0;
  for (int i = 1; i <= n; i++) {
    int l = i - 1;
    if (d[i] != 0)
      for (int j = 1; j <= l; j++) {
        double g = 0;
        for (int k = 1; k <= l; k++)
          g += a[i][k] * a[k][j];
        for (int k = 1; k <= l; k++)
          a[k][j] -= g * a[k][i];
      }
    d[i] = a[i][i];
    a[i][i] = 1;
    for (int j = 1; j <= l; j++)
      a[i][j] = a[j][i] = 0;
  }
}

void tridiagonalql(TarrayD& d, TarrayD& e, int n, TarrayDD& z, std::int32_t& iter, bool quiet) {
  // Row k of z becomes the k-th column of the transformation, so that a rotation walks two
  // contiguous rows.
  for (int i = 1; i <= n; i++)
    for (int j = i + 1; j <= n; j++)
      std::swap(z[i][j], z[j][i]);
  for (int i = 2; i <= n; i++)
    e[i - 1] = e[i];
  if (n >= 1) e[n] = 0;
  iter = 0;
  for (int l = 1; l <= n; l++) {
    iter = 0;
    for (;;) {
      int m = l;
      for (; m <= n - 1; m++) {
        double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        if (std::fabs(e[m]) + dd == dd) break;
      }
      if (m == l) break;
      if (iter == maxqliterations) {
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
        double* zi = z[i];
        double* zi1 = z[i + 1];
        for (int k = 1; k <= n; k++) {
          f = zi1[k];
          zi1[k] = s * zi[k] + c * f;
          zi[k] = c * zi[k] - s * f;
        }
      }
      if (radiuszero) continue;
      d[l] -= p;
      e[l] = g;
      e[m] = 0;
    }
  }
}

void eigensymmetric(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& iter, bool quiet) {
  n = std::max(n, 0);
  d.setlength(n + 1);
  TarrayD e(n + 1);
  tridiagonalize(a, n, d, e);
  tridiagonalql(d, e, n, a, iter, quiet);
  for (int i = 1; i <= n; i++)
    for (int j = 1; j <= n; j++)
      v[i][j] = a[j][i];
}

void jacobieigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& nrot, bool processmessages) {
  jacobi(a, n, d, v, nrot, processmessages);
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
