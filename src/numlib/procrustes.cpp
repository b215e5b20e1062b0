#include "numlib/procrustes.h"

#include <cmath>
#include <cstdint>

#include "numlib/eigen.h"
#include "numlib/numlibmessage.h"
#include "numlib/parallelfor.h"
#include "numlib/svd.h"

namespace lumo {

namespace {

// Where a loop that compares each pass with the one before starts, so that the first pass always
// counts as an improvement.
constexpr double firstpass = 2147483647.0;

// Sums over columns 1..n of one configuration's row.
double sumsquares(const double* x, int n) {
  double s = 0;
  for (int c = 1; c <= n; c++)
    s += x[c] * x[c];
  return s;
}

double dotproduct(const double* x, const double* y, int n) {
  double s = 0;
  for (int c = 1; c <= n; c++)
    s += x[c] * y[c];
  return s;
}

void scalerow(double* x, int n, double f) {
  for (int c = 1; c <= n; c++)
    x[c] *= f;
}

// The decomposition's arrays, made once for the many small rotations of a fit.
struct Tsvdwork {
  explicit Tsvdwork(int dim) : a(dim + 1, dim + 1), v(dim + 1, dim + 1), w(dim + 1), dim(dim) {}
  TarrayDD a, v;
  TarrayD w;
  int dim;

  // a = U W V^T of the matrix in a; then R = V diag(s) U^T.
  void rotation(const double (&s)[4], double (&R)[4][4]) const {
    for (int r = 1; r <= dim; r++)
      for (int c = 1; c <= dim; c++) {
        double sum = 0;
        for (int k = 1; k <= dim; k++)
          sum += v[r][k] * s[k] * a[c][k];
        R[r][c] = sum;
      }
  }
};

// Turns configuration x (N2 landmarks) onto the reference y by the rotation that minimises the
// summed squared distances between their landmarks.
void rotateonto2d(double* x, const double* y, int N2, bool allowmirror, Tsvdwork& work) {
  double a11 = 0, a12 = 0, a21 = 0, a22 = 0;
  for (int j = 1; j <= N2; j++) {
    const double xx = x[2 * j - 1], xy = x[2 * j], yx = y[2 * j - 1], yy = y[2 * j];
    a11 += yx * xx;
    a12 += yx * xy;
    a21 += yy * xx;
    a22 += yy * xy;
  }
  work.a[1][1] = a11;
  work.a[1][2] = a12;
  work.a[2][1] = a21;
  work.a[2][2] = a22;
  std::int32_t err = 0;
  svdecompose(work.a, 2, 2, work.w, work.v, err, false, false);
  double s[4] = {0, 1, 1, 0};
  if (allowmirror)
    for (int m = 1; m <= 2; m++)
      s[m] = work.w[m] >= 0 ? 1 : -1;
  double R[4][4];
  work.rotation(s, R);
  if (!allowmirror && R[1][1] * R[2][2] < 0) {
    // A reflection: the best proper rotation turns the pair of the smaller singular value the other
    // way. The decomposition does not sort, and turning the larger one gives the worst rotation,
    // under which the scale factors of the fit become roots of negative numbers.
    const int k = work.w[1] < work.w[2] ? 1 : 2;
    work.v[1][k] = -work.v[1][k];
    work.v[2][k] = -work.v[2][k];
    work.rotation(s, R);
  }
  for (int j = 1; j <= N2; j++) {
    const double xx = x[2 * j - 1], xy = x[2 * j];
    x[2 * j - 1] = xx * R[1][1] + xy * R[2][1];
    x[2 * j] = xx * R[1][2] + xy * R[2][2];
  }
}

void plainmean(const TarrayDD& X, int M, int n, TarrayD& Y) {
  for (int c = 1; c <= n; c++)
    Y[c] = 0;
  for (int i = 1; i <= M; i++)
    for (int c = 1; c <= n; c++)
      Y[c] += X[i][c];
  for (int c = 1; c <= n; c++)
    Y[c] /= M;
}

void unitsize(TarrayDD& X, int M, int n, const TarrayD& S) {
  for (int i = 1; i <= M; i++)
    scalerow(X[i], n, 1.0 / S[i]);
}

void restoresize(TarrayDD& X, int M, int n, const TarrayD& S) {
  for (int i = 1; i <= M; i++)
    scalerow(X[i], n, S[i] / std::sqrt(sumsquares(X[i], n)));
}

// The sum over all pairs of configurations of the squared distances between their landmarks, from
// the identity sum over h < g of |X_h - X_g|^2 = M sum |X_h|^2 - |sum X_h|^2, coordinate by
// coordinate, which needs one pass instead of one per pair.
double pairwisesquares(const TarrayDD& X, int M, int n, TarrayD& total) {
  double squares = 0;
  for (int c = 1; c <= n; c++)
    total[c] = 0;
  for (int i = 1; i <= M; i++) {
    squares += sumsquares(X[i], n);
    for (int c = 1; c <= n; c++)
      total[c] += X[i][c];
  }
  return M * squares - sumsquares(total.data(), n);
}

// The pooled landmarks turned onto their principal axes, in place.
void majoraxes(TarrayDD& X, int M, int N, int dim) {
  const int points = M * N;
  TarrayD p[3] = {TarrayD(points + 1), TarrayD(points + 1), TarrayD(points + 1)};
  int k = 0;
  for (int i = 1; i <= M; i++)
    for (int j = 1; j <= N; j++) {
      ++k;
      for (int d = 0; d < dim; d++)
        p[d][k] = X[i][dim * (j - 1) + d + 1];
    }
  if (dim == 2)
    principalrotate2d(p[0], p[1], points);
  else
    principalrotate3d(p[0], p[1], p[2], points);
  k = 0;
  for (int i = 1; i <= M; i++)
    for (int j = 1; j <= N; j++) {
      ++k;
      for (int d = 0; d < dim; d++)
        X[i][dim * (j - 1) + d + 1] = p[d][k];
    }
}

// Each configuration turned onto the mean of the others, in order, the mean taken with the
// configurations already turned in this pass; passes repeat while the pairwise sum of squares
// falls by at least 0.01.
void rotationpasses(TarrayDD& X, int M, int N, TarrayD& total, TarrayD& mean, Tsvdwork& work,
                    const Tstepfunction& step, int outerpass) {
  const int n = 3 * N;
  double P = firstpass;
  for (int pass = 1;; pass++) {
    // How many passes a fit takes is not known beforehand: the bar goes half of the way left in each
    // outer pass, and a quarter of its part in each rotation pass.
    if (step) step(1 - std::pow(0.5, outerpass - 1) * (0.5 + 0.5 * std::pow(0.75, pass - 1)), 1);
    for (int c = 1; c <= n; c++)
      total[c] = 0;
    for (int i = 1; i <= M; i++)
      for (int c = 1; c <= n; c++)
        total[c] += X[i][c];
    for (int i = 1; i <= M; i++) {
      double* x = X[i];
      for (int c = 1; c <= n; c++)
        mean[c] = (total[c] - x[c]) / (M - 1);
      const double norms = std::sqrt(sumsquares(x, n)) * std::sqrt(sumsquares(mean.data(), n));
      for (int r = 1; r <= 3; r++)
        for (int c = 1; c <= 3; c++) {
          double sum = 0;
          for (int j = 0; j < N; j++)
            sum += mean[3 * j + r] * x[3 * j + c];
          work.a[r][c] = sum / norms;
        }
      std::int32_t err = 0;
      svdecompose(work.a, 3, 3, work.w, work.v, err, false, false);
      const double s[4] = {0, 1, 1, 1};
      double R[4][4];
      work.rotation(s, R);
      for (int j = 0; j < N; j++) {
        double* p = x + 3 * j;
        const double px = p[1], py = p[2], pz = p[3];
        for (int c = 1; c <= 3; c++) {
          const double turned = px * R[1][c] + py * R[2][c] + pz * R[3][c];
          total[3 * j + c] += turned - p[c];
          p[c] = turned;
        }
      }
    }
    const double Q = pairwisesquares(X, M, n, total);
    if (P - Q >= 0.01)
      P = Q;
    else
      break;
  }
}

// Scales each configuration by its entry of the first eigenvector of the correlations between the
// configurations (found by power steps), keeping the total sum of squares. K = Z^T Z with Z the
// configurations centred and of unit length, so K f is formed as Z^T (Z f) without the M x M matrix.
bool tenbergescaling(TarrayDD& X, int M, int n, TarrayD& u) {
  TarrayD mu(M + 1), len(M + 1), f(M + 1), h(M + 1);
  for (int p = 1; p <= M; p++) {
    double s = 0;
    for (int c = 1; c <= n; c++)
      s += X[p][c];
    mu[p] = s / n;
    double ss = 0;
    for (int c = 1; c <= n; c++)
      ss += (X[p][c] - mu[p]) * (X[p][c] - mu[p]);
    if (ss == 0) {
      numlibmessage("Zero variance in column", messagekind::error);
      return false;
    }
    len[p] = std::sqrt(ss);
  }
  for (int p = 1; p <= M; p++)
    f[p] = std::sqrt(1.0 / M);
  for (int step = 1; step <= 100; step++) {
    for (int c = 1; c <= n; c++)
      u[c] = 0;
    for (int q = 1; q <= M; q++) {
      const double fq = f[q] / len[q];
      for (int c = 1; c <= n; c++)
        u[c] += fq * (X[q][c] - mu[q]);
    }
    double norm = 0;
    for (int p = 1; p <= M; p++) {
      double s = 0;
      for (int c = 1; c <= n; c++)
        s += (X[p][c] - mu[p]) * u[c];
      h[p] = s / len[p];
      norm += h[p] * h[p];
    }
    norm = std::sqrt(norm);
    double d = 0;
    for (int p = 1; p <= M; p++) {
      h[p] /= norm;
      d += (f[p] - h[p]) * (f[p] - h[p]);
      f[p] = h[p];
    }
    if (std::sqrt(d) < 0.01) break;
  }
  double T = 0;
  for (int i = 1; i <= M; i++)
    T += sumsquares(X[i], n);
  for (int i = 1; i <= M; i++)
    scalerow(X[i], n, std::sqrt(T / sumsquares(X[i], n)) * f[i]);
  return true;
}

}  // namespace

void centreconfigurations(TarrayDD& X, int M, int N, int dim, TarrayD& S) {
  S.setlength(M + 1);
  for (int i = 1; i <= M; i++) {
    double* x = X[i];
    for (int d = 1; d <= dim; d++) {
      double sum = 0;
      for (int j = 0; j < N; j++)
        sum += x[dim * j + d];
      const double mean = sum / N;
      for (int j = 0; j < N; j++)
        x[dim * j + d] -= mean;
    }
    S[i] = std::sqrt(sumsquares(x, dim * N));
  }
}

namespace {

// Configurations of one block of a pass over them.
constexpr std::int64_t configurationblock = 2048;

// body(i, work) for the configurations first..M, in blocks on all cores, each block with
// decomposition arrays of its own.
template <class Body>
void overconfigurations(int first, int M, Body&& body) {
  parallelblocks(M - first + 1, configurationblock, [&](std::int64_t from, std::int64_t to) {
    Tsvdwork work(2);
    for (std::int64_t i = first + from; i < first + to; i++)
      body(static_cast<int>(i), work);
  });
}

}  // namespace

int RohlfSliceLs2D(TarrayDD& Xp, int M, int N2, bool allowmirror, const Tstepfunction& step) {
  const int n = 2 * N2;
  TarrayD Y(n + 1), b(M + 1, 1.0), g(M + 1);
  for (int c = 1; c <= n; c++)
    Y[c] = Xp[1][c];
  // Each configuration's rotation and scaling reads only the reference, so the configurations are
  // taken in blocks on all cores; the sums over them are added in order.
  overconfigurations(2, M,
                     [&](int i, Tsvdwork& work) { rotateonto2d(Xp[i], Y.data(), N2, allowmirror, work); });
  plainmean(Xp, M, n, Y);
  const double E0 = M * (1 - sumsquares(Y.data(), n));
  int iteration = 0;
  while (iteration < 1000) {
    if (step) step(iteration, 1000);
    ++iteration;
    overconfigurations(1, M, [&](int i, Tsvdwork& work) {
      rotateonto2d(Xp[i], Y.data(), N2, allowmirror, work);
      scalerow(Xp[i], n, b[i]);
    });
    plainmean(Xp, M, n, Y);
    const double q = sumsquares(Y.data(), n);
    overconfigurations(1, M, [&](int i, Tsvdwork&) {
      g[i] = std::sqrt(dotproduct(Xp[i], Y.data(), n) / (sumsquares(Xp[i], n) * q));
      scalerow(Xp[i], n, g[i]);
    });
    double gsum = 0;
    for (int i = 1; i <= M; i++)
      gsum += g[i];
    for (int c = 1; c <= n; c++)
      Y[c] = 0;
    for (int i = 1; i <= M; i++)
      for (int c = 1; c <= n; c++)
        Y[c] += g[i] * Xp[i][c];
    for (int c = 1; c <= n; c++)
      Y[c] /= gsum;
    const double E = M * (1 - sumsquares(Y.data(), n));
    for (int i = 1; i <= M; i++)
      b[i] *= g[i];
    if (std::fabs(E0 - E) <= 0.00001) break;
  }
  return iteration;
}

int procrustes2d(TarrayDD& X, int M, int N, const Tprocrustesoptions& options, TarrayD& S,
                 const Tstepfunction& step) {
  centreconfigurations(X, M, N, 2, S);
  unitsize(X, M, 2 * N, S);
  const int iterations = RohlfSliceLs2D(X, M, N, options.allowmirror, step);
  if (options.majoraxis) majoraxes(X, M, N, 2);
  if (options.keepsize) restoresize(X, M, 2 * N, S);
  return iterations;
}

bool procrustes3d(TarrayDD& X, int M, int N, const Tprocrustesoptions& options, TarrayD& S,
                  const Tstepfunction& step) {
  const int n = 3 * N;
  centreconfigurations(X, M, N, 3, S);
  unitsize(X, M, n, S);
  Tsvdwork work(3);
  TarrayD total(n + 1), mean(n + 1);
  double P = firstpass;
  for (int pass = 1;; pass++) {
    rotationpasses(X, M, N, total, mean, work, step, pass);
    if (!tenbergescaling(X, M, n, mean)) return false;
    const double Q = pairwisesquares(X, M, n, total);
    if (P - Q >= 0.01)
      P = Q;
    else
      break;
  }
  if (options.majoraxis) majoraxes(X, M, N, 3);
  if (options.keepsize) restoresize(X, M, n, S);
  return true;
}

}  // namespace lumo
