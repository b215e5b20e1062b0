#include "numlib/constrained.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numlib/eigen.h"
#include "numlib/linearsystems.h"
#include "numlib/randomgenerators.h"
#include "numlib/svd.h"

namespace lumo {

double columncorrelation(const TarrayDD& a, int ca, const TarrayDD& b, int cb, int n) {
  double ma = 0, mb = 0;
  for (int i = 1; i <= n; ++i) {
    ma += a[i][ca];
    mb += b[i][cb];
  }
  ma /= n;
  mb /= n;
  double sab = 0, saa = 0, sbb = 0;
  for (int i = 1; i <= n; ++i) {
    const double da = a[i][ca] - ma, db = b[i][cb] - mb;
    sab += da * db;
    saa += da * da;
    sbb += db * db;
  }
  if (saa == 0 || sbb == 0) return 0;
  return sab / std::sqrt(saa * sbb);
}

int ccastandardize(const TarrayDD& X, const TarrayD& w, int N, int M, TarrayDD& Xs) {
  if (Xs.length() != N + 1 || Xs.width() != M + 1) Xs = TarrayDD(N + 1, M + 1);
  int bad = 0;
  for (int j = 1; j <= M; ++j) {
    double m = 0, lo = X[1][j], hi = X[1][j];
    for (int i = 1; i <= N; ++i) {
      m += X[i][j] * w[i];
      lo = std::min(lo, X[i][j]);
      hi = std::max(hi, X[i][j]);
    }
    double v = 0;
    for (int i = 1; i <= N; ++i)
      v += w[i] * (X[i][j] - m) * (X[i][j] - m);
    // A variable without spread takes no part; the caller decides whether that stops the analysis.
    // Its weighted mean need not round to its value, so the spread is judged on the values.
    const double sd = lo == hi ? 0 : std::sqrt(v);
    if (sd == 0 && bad == 0) bad = j;
    for (int i = 1; i <= N; ++i)
      Xs[i][j] = sd == 0 ? 0 : (X[i][j] - m) / sd;
  }
  return bad;
}

bool ccaaxes(const TarrayDD& Xs, const TarrayD& w, const TarrayDD& Qb, int N, int M, int P, TarrayD& e,
             TarrayDD* U, const std::function<void(int)>& progress) {
  auto stage = [&progress](int percent) {
    if (progress) progress(percent);
  };
  TarrayDD C(M + 1, M + 1), V(M + 1, M + 1);
  for (int i = 1; i <= N; ++i) {
    const double* x = Xs[i];
    for (int a = 1; a <= M; ++a)
      for (int b = 1; b <= M; ++b)
        C[a][b] += x[a] * x[b] * w[i];
  }
  TarrayD sv(M + 1);
  std::int32_t err = 0;
  svdecompose(C, M, M, sv, V, err, false, false);
  if (err) return false;
  stage(35);

  // K = Q'Qb with Q = D^1/2 Xs V diag(1/sqrt(sv)) an orthonormal basis of the fitted space, so that
  // Yfit'Yfit = K'K and its non-zero eigenvalues are those of KK' (M x M).
  double svmax = 0;
  for (int k = 1; k <= M; ++k)
    svmax = std::max(svmax, sv[k]);
  stage(40);
  TarrayDD XQ(M + 1, P + 1);
  for (int i = 1; i <= N; ++i) {
    const double s = std::sqrt(w[i]);
    const double* q = Qb[i];
    for (int a = 1; a <= M; ++a) {
      const double f = Xs[i][a] * s;
      double* row = XQ[a];
      for (int j = 1; j <= P; ++j)
        row[j] += f * q[j];
    }
  }
  TarrayDD K(M + 1, P + 1);
  for (int k = 1; k <= M; ++k) {
    if (sv[k] < svmax * 1e-6 || sv[k] == 0) continue;
    const double f = 1 / std::sqrt(sv[k]);
    for (int a = 1; a <= M; ++a) {
      const double g = V[a][k] * f;
      for (int j = 1; j <= P; ++j)
        K[k][j] += g * XQ[a][j];
    }
  }
  stage(45);
  TarrayDD G(M + 1, M + 1), Z(M + 1, M + 1);
  for (int k = 1; k <= M; ++k)
    for (int l = k; l <= M; ++l) {
      double s = 0;
      for (int j = 1; j <= P; ++j)
        s += K[k][j] * K[l][j];
      G[k][l] = G[l][k] = s;
    }
  stage(50);
  TarrayD g(M + 1);
  std::int32_t nrot = 0;
  jacobieigen(G, M, g, Z, nrot, false);
  sorteigen(g, Z, M);
  stage(70);

  e = TarrayD(P + 1);
  const int r = std::min(M, P);
  for (int k = 1; k <= r; ++k)
    e[k] = std::max(g[k], 0.0);
  if (U) {
    *U = TarrayDD(P + 1, P + 1);
    for (int k = 1; k <= r; ++k) {
      if (e[k] <= 0) continue;
      const double f = 1 / std::sqrt(e[k]);
      for (int l = 1; l <= M; ++l) {
        const double z = Z[l][k] * f;
        for (int j = 1; j <= P; ++j)
          (*U)[j][k] += K[l][j] * z;
      }
    }
  }
  return true;
}

bool ccapermutation(const TarrayDD& X, const TarrayD& w, const TarrayDD& Qb, int N, int M, int P, int numaxes,
                    const TarrayD& lambda, int n, TarrayD& p, double& trace, double& tracep,
                    const std::function<void(int)>& progress) {
  trace = 0;
  for (int k = 1; k <= numaxes; ++k)
    trace += lambda[k];
  TarrayD count(numaxes + 1);
  int tracecount = 0;
  TarrayDD W = X, Xs;
  TarrayD e;
  for (int r = 1; r <= n; ++r) {
    if (r % 100 == 0 && progress) progress(static_cast<int>(100.0 * r / n));
    for (int t = 1; t <= N; ++t) {
      const int a = 1 + secondrandomint(N), b = 1 + secondrandomint(N);
      std::swap_ranges(W[a] + 1, W[a] + M + 1, W[b] + 1);
    }
    ccastandardize(W, w, N, M, Xs);
    if (!ccaaxes(Xs, w, Qb, N, M, P, e, nullptr)) return false;
    double sum = 0;
    for (int k = 1; k <= numaxes; ++k) {
      if (e[k] >= lambda[k]) ++count[k];
      sum += e[k];
    }
    if (sum >= trace) ++tracecount;
  }
  p = TarrayD(numaxes + 1);
  for (int k = 1; k <= numaxes; ++k)
    p[k] = (count[k] + 1) / (n + 1.0);
  tracep = (tracecount + 1) / (n + 1.0);
  return true;
}

namespace {

// The triangular factor R (P x P) of a tall table T = QR (Householder), which has T's singular
// values and right singular vectors. The reflections sweep whole rows, so the table is read in the
// order it is stored.
TarrayDD triangularfactor(const TarrayDD& T, int N, int P) {
  TarrayDD a = T;
  TarrayD v(N + 1), s(P + 1);
  for (int k = 1; k <= P; ++k) {
    double norm = 0;
    for (int i = k; i <= N; ++i)
      norm += a[i][k] * a[i][k];
    norm = std::sqrt(norm);
    if (norm == 0) continue;
    const double alpha = a[k][k] > 0 ? -norm : norm;
    for (int i = k; i <= N; ++i)
      v[i] = a[i][k];
    v[k] -= alpha;
    double vv = 0;
    for (int i = k; i <= N; ++i)
      vv += v[i] * v[i];
    if (vv == 0) continue;
    std::fill(s.data() + k, s.data() + P + 1, 0.0);
    for (int i = k; i <= N; ++i) {
      const double* row = a[i];
      for (int j = k; j <= P; ++j)
        s[j] += v[i] * row[j];
    }
    for (int i = k; i <= N; ++i) {
      const double f = 2 * v[i] / vv;
      double* row = a[i];
      for (int j = k; j <= P; ++j)
        row[j] -= f * s[j];
    }
  }
  TarrayDD R(P + 1, P + 1);
  for (int i = 1; i <= P; ++i)
    for (int j = i; j <= P; ++j)
      R[i][j] = a[i][j];
  return R;
}

// The singular values of an N x P table as variances (s^2/(N - 1)), descending, with its right
// singular vectors. A tall table is first reduced to its square triangular factor, which spares
// the decomposition the long left vectors that no score uses.
bool axesoftable(const TarrayDD& T, int N, int P, TarrayD& d, TarrayDD& U) {
  const int rows = N > P ? P : N;
  TarrayDD a = N > P ? triangularfactor(T, N, P) : T;
  d = TarrayD(P + 1);
  U = TarrayDD(P + 1, P + 1);
  std::int32_t err = 0;
  svdecompose(a, rows, P, d, U, err, false, false);
  if (err) return false;
  for (int k = 1; k <= P; ++k)
    d[k] = d[k] * d[k] / (N - 1);
  sorteigen(d, U, P);
  return true;
}

// Rows 1..N of A (N x P) times B (P x P).
TarrayDD product(const TarrayDD& A, const TarrayDD& B, int N, int P) {
  TarrayDD R(N + 1, P + 1);
  for (int i = 1; i <= N; ++i) {
    double* r = R[i];
    for (int j = 1; j <= P; ++j) {
      const double a = A[i][j];
      if (a == 0) continue;
      const double* b = B[j];
      for (int k = 1; k <= P; ++k)
        r[k] += a * b[k];
    }
  }
  return R;
}

double sumofsquares(const TarrayDD& A, int N, int P) {
  double g = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= P; ++j)
      g += A[i][j];
  g /= static_cast<double>(N) * P;
  double s = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= P; ++j)
      s += (A[i][j] - g) * (A[i][j] - g);
  return s;
}

}  // namespace

void rdacompute(const TarrayDD& X, const TarrayDD& Y, const TarrayDD& Ymyst, int N, int M, int P, int Nmyst,
                int numaxes, Trdaresult& r, std::int32_t& err, const std::function<void(int)>& progress) {
  err = 0;
  TarrayDD A(M + 1, M + 1), none(M + 1, 2);
  for (int i = 1; i <= N; ++i)
    for (int a = 1; a <= M; ++a)
      for (int b = 1; b <= M; ++b)
        A[a][b] += X[i][a] * X[i][b];
  const TarrayDD XtX = A;
  std::int32_t gausserr = 0;
  Gauss(A, M, none, 1, gausserr, false);
  if (gausserr) {
    err = 1;
    return;
  }
  TarrayDD H(M + 1, N + 1), B(M + 1, P + 1), Yfit(N + 1, P + 1);
  for (int a = 1; a <= M; ++a)
    for (int i = 1; i <= N; ++i) {
      double s = 0;
      for (int b = 1; b <= M; ++b)
        s += A[a][b] * X[i][b];
      H[a][i] = s;
    }
  for (int a = 1; a <= M; ++a)
    for (int i = 1; i <= N; ++i) {
      const double h = H[a][i];
      for (int j = 1; j <= P; ++j)
        B[a][j] += h * Y[i][j];
    }
  for (int i = 1; i <= N; ++i)
    for (int a = 1; a <= M; ++a) {
      const double x = X[i][a];
      for (int j = 1; j <= P; ++j)
        Yfit[i][j] += x * B[a][j];
    }
  if (!axesoftable(Yfit, N, P, r.d, r.U)) {
    err = 2;
    return;
  }
  TarrayDD Yres(N + 1, P + 1);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= P; ++j)
      Yres[i][j] = Y[i][j] - Yfit[i][j];
  if (!axesoftable(Yres, N, P, r.dnon, r.Unon)) {
    err = 3;
    return;
  }
  r.sumeig = 0;
  for (int k = 1; k <= P; ++k)
    r.sumeig += r.d[k] + r.dnon[k];
  r.F = product(Y, r.U, N, P);
  r.Z = product(Yfit, r.U, N, P);
  r.Fnon = product(Yres, r.Unon, N, P);
  r.Fmyst = product(Ymyst, r.U, Nmyst, P);
  r.corr = TarrayD(numaxes + 1);
  r.Rxz = TarrayDD(M + 1, numaxes + 1);
  for (int k = 1; k <= numaxes; ++k) {
    r.corr[k] = columncorrelation(r.F, k, r.Z, k, N);
    for (int j = 1; j <= M; ++j)
      r.Rxz[j][k] = columncorrelation(X, j, r.Z, k, N);
  }

  const double SSfit = sumofsquares(Yfit, N, P), SStot = sumofsquares(Y, N, P);
  const int dfres = N - M - 1;
  r.hasR2 = SStot != 0;
  r.R2 = r.hasR2 ? SSfit / SStot : 0;
  r.hastest = r.hasR2 && dfres > 0 && 1 - r.R2 > 0;
  r.R2adj = r.hasR2 && dfres > 0 ? 1 - (1 - r.R2) * (N - 1) / dfres : 0;
  auto fstat = [&](double R2) {
    return (R2 / (static_cast<double>(M) * P)) / ((1 - R2) / (static_cast<double>(dfres) * P));
  };
  r.Fstat = r.hastest ? fstat(r.R2) : 0;
  r.p = 0;
  if (!r.hastest) return;

  // A round permutes the rows of Y through an index. The fitted table X H Yp is not formed: its sum
  // of squares about its grand mean comes from Bp = H Yp alone, as tr(Bp' X'X Bp) less N P times
  // the square of the grand mean, whose total is s'Bp 1 with s the column sums of X.
  constexpr int rounds = 999;
  TarrayD s(M + 1);
  for (int i = 1; i <= N; ++i)
    for (int a = 1; a <= M; ++a)
      s[a] += X[i][a];
  TarrayI order(N + 1);
  for (int i = 1; i <= N; ++i)
    order[i] = i;
  TarrayDD Bp(M + 1, P + 1);
  const double cells = static_cast<double>(N) * P;
  int c = 0;
  for (int round = 1; round <= rounds; ++round) {
    if (round % 100 == 0 && progress) progress(static_cast<int>(100.0 * round / rounds));
    for (int t = 1; t <= N; ++t) {
      const int a = 1 + secondrandomint(N), b = 1 + secondrandomint(N);
      std::swap(order[a], order[b]);
    }
    Bp.fill(0.0);
    for (int a = 1; a <= M; ++a) {
      double* __restrict bp = Bp[a];
      const double* h = H[a];
      for (int i = 1; i <= N; ++i) {
        const double* __restrict y = Y[order[i]];
        const double f = h[i];
        for (int j = 1; j <= P; ++j)
          bp[j] += f * y[j];
      }
    }
    double squares = 0, total = 0;
    for (int j = 1; j <= P; ++j)
      for (int a = 1; a <= M; ++a) {
        double xb = 0;
        for (int b = 1; b <= M; ++b)
          xb += XtX[a][b] * Bp[b][j];
        squares += Bp[a][j] * xb;
        total += s[a] * Bp[a][j];
      }
    const double g = total / cells;
    const double R2p = (squares - cells * g * g) / SStot;
    if (fstat(R2p) >= r.Fstat) ++c;
  }
  r.p = (c + 1) / (rounds + 1.0);
}

}  // namespace lumo
