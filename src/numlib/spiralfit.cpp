/*
 * Fits a spiral to ordered points in two nested layers: a simplex search moves the centre, and for
 * each centre tried a straight-line fit gives a and b, so just two coordinates are searched.
 * fitspiral starts from spiralguess, hands amoeba a callback around Tspiralobjective and evaluates
 * the best vertex once more at the end. The objective's work arrays and the callback's result are
 * shared by all evaluations, each overwriting the one before.
 */
#include "numlib/spiralfit.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "numlib/mathfunctions.h"

namespace lumo {

// Each angle is compared with its already corrected predecessor, so turns carry forward: 3.0,
// -3.0, -2.8 becomes 3.0, 3.28, 3.48.
void unwrapangles(TarrayD& theta, int N) {
  for (int i = 2; i <= N; ++i) {
    while (theta[i] - theta[i - 1] < -pi)
      theta[i] += 2 * pi;
    while (theta[i] - theta[i - 1] > pi)
      theta[i] -= 2 * pi;
  }
}

double amotry(TarrayDD& p, TarrayD& y, TarrayD& psum, int ndim, const Tobjective& f, int ihi, double fac) {
  // psum includes vertex ihi, and c2 takes that share out again: the trial is (1 - fac) * centroid
  // + fac * vertex. For ndim = 2 and fac = -1, c1 = 1 and c2 = 2, the mirror image; fac = 2
  // doubles the distance from the centroid, 0.5 halves it.
  const double c1 = (1 - fac) / ndim, c2 = c1 - fac;
  TarrayD trial(ndim + 1);
  for (int j = 1; j <= ndim; ++j)
    trial[j] = psum[j] * c1 - p[ihi][j] * c2;
  const double v = f(trial.data());
  if (v < y[ihi]) {
    y[ihi] = v;
    for (int j = 1; j <= ndim; ++j) {
      // The running sum needs the old coordinate, so it is corrected before p[ihi][j] is
      // overwritten.
      psum[j] += trial[j] - p[ihi][j];
      p[ihi][j] = trial[j];
    }
  }
  return v;
}

void amoeba(TarrayDD& p, TarrayD& y, int ndim, double ftol, const Tobjective& f, int& nfunk) {
  const int mpts = ndim + 1;
  TarrayD psum(ndim + 1);
  auto sums = [&] {
    for (int j = 1; j <= ndim; ++j) {
      double s = 0;
      for (int i = 1; i <= mpts; ++i)
        s += p[i][j];
      psum[j] = s;
    }
  };
  nfunk = 0;
  sums();
  for (;;) {
    int ilo = 1, ihi, inhi;
    if (y[1] > y[2]) {
      ihi = 1;
      inhi = 2;
    } else {
      ihi = 2;
      inhi = 1;
    }
    for (int i = 1; i <= mpts; ++i) {
      if (y[i] <= y[ilo]) ilo = i;
      if (y[i] > y[ihi]) {
        inhi = ihi;
        ihi = i;
      } else if (y[i] > y[inhi] && i != ihi) {
        inhi = i;
      }
    }
    // Best and worst both exactly 0 is a fit that cannot improve: converged.
    const double rtol = y[ihi] == 0 && y[ilo] == 0
                            ? 0.0
                            : 2 * std::fabs(y[ihi] - y[ilo]) / (std::fabs(y[ihi]) + std::fabs(y[ilo]));
    // With y[ihi] infinite and y[ilo] finite rtol is NaN, the test fails and the search goes on.
    if (rtol < ftol) {
      std::swap(y[1], y[ilo]);
      for (int j = 1; j <= ndim; ++j)
        std::swap(p[1][j], p[ilo][j]);
      return;
    }
    if (nfunk > 5000) return;
    // Counts the reflection and a second trial in advance; the last branch takes one back when the
    // reflection alone sufficed.
    nfunk += 2;
    double ytry = amotry(p, y, psum, ndim, f, ihi, -1.0);
    if (ytry <= y[ilo]) {
      amotry(p, y, psum, ndim, f, ihi, 2.0);
    } else if (ytry >= y[inhi]) {
      // The reflection may already have replaced vertex ihi, so the contraction starts from, and
      // has to beat, what the row holds now. If it does not, the vertices other than the best move
      // halfway towards it.
      const double ysave = y[ihi];
      ytry = amotry(p, y, psum, ndim, f, ihi, 0.5);
      if (ytry >= ysave) {
        for (int i = 1; i <= mpts; ++i)
          if (i != ilo) {
            for (int j = 1; j <= ndim; ++j)
              p[i][j] = (p[i][j] + p[ilo][j]) / 2;
            y[i] = f(p[i]);
          }
        nfunk += ndim;
        sums();
      }
    } else {
      --nfunk;
    }
  }
}

// x and y are held by reference and must outlive the object.
Tspiralobjective::Tspiralobjective(const TarrayD& x, const TarrayD& y, int N, bool logarithmic)
    : x_(x), y_(y), N_(N), log_(logarithmic), r_(N + 1), th_(N + 1), v_(N + 1), sig_(N + 1) {}

void Tspiralobjective::angles(double cx, double cy) {
  for (int i = 1; i <= N_; ++i) {
    const double dx = x_[i] - cx, dy = y_[i] - cy;
    r_[i] = std::sqrt(dx * dx + dy * dy);
    th_[i] = std::atan2(dy, dx);
  }
  unwrapangles(th_, N_);
}

double Tspiralobjective::operator()(double cx, double cy, Tspiralfit& out) {
  angles(cx, cy);
  out.spirtype = log_ ? logspiral : archimedeanspiral;
  double mean = 0;
  for (int i = 1; i <= N_; ++i) {
    if (log_ && r_[i] == 0) {
      out.rms = std::numeric_limits<double>::infinity();
      return out.rms;
    }
    v_[i] = log_ ? std::log(r_[i]) : r_[i];
    mean += v_[i];
  }
  // Points all at one angle have no slope to fit: the level line through their mean is the fit.
  double A = mean / N_, b = 0, siga, sigb, chi2, q;
  bool err = false;
  linefit(th_, v_, N_, sig_, 0, A, b, siga, sigb, chi2, q, false, err);
  const double a = log_ ? std::exp(A) : A;
  // The line may have been fitted to ln r, but the residual is taken in r itself, so the error is
  // in the units of the points for both spiral types.
  double S = 0;
  for (int i = 1; i <= N_; ++i) {
    const double d = r_[i] - (log_ ? a * std::exp(b * th_[i]) : a + b * th_[i]);
    S += d * d;
  }
  out.afit = a;
  out.bfit = b;
  out.rms = std::sqrt(S / N_);
  return out.rms;
}

void Tspiralobjective::anglerange(double cx, double cy, double& thmin, double& thmax) {
  angles(cx, cy);
  thmax = -2147483647.0;
  thmin = 2147483647.0;
  for (int i = 1; i <= N_; ++i) {
    thmax = std::max(thmax, th_[i]);
    thmin = std::min(thmin, th_[i]);
  }
}

void spiralguess(const TarrayD& x, const TarrayD& y, int N, double& cx, double& cy) {
  TarrayD s(N), phi(N);
  for (int i = 1; i <= N - 1; ++i) {
    const double dx = x[i + 1] - x[i], dy = y[i + 1] - y[i];
    s[i] = std::sqrt(dx * dx + dy * dy);
    phi[i] = std::atan2(dy, dx);
  }
  unwrapangles(phi, N - 1);
  double sx = 0, sy = 0;
  for (int i = 1; i <= N - 2; ++i) {
    // The centre lies on the normal to segment i at point i, at distance s / tan(delta): s = 1 and
    // a turn of 0.1 give about 9.97. A negative turn puts it on the other side. A straight run
    // gives a huge rho, which the centroid fallback below catches.
    const double delta = phi[i + 1] - phi[i];
    const double rho = s[i] * std::tan(pi / 2 - delta);
    sx += x[i] + rho * std::cos(phi[i] + pi / 2);
    sy += y[i] + rho * std::sin(phi[i] + pi / 2);
  }
  // One centre per pair of segments, so N must be at least 3.
  cx = sx / (N - 2);
  cy = sy / (N - 2);
  if (std::fabs(cx) > 1000000 || std::fabs(cy) > 1000000) {
    double mx = 0, my = 0;
    for (int i = 1; i <= N; ++i) {
      mx += x[i];
      my += y[i];
    }
    cx = mx / N;
    cy = my / N;
  }
}

Tspiralfit fitspiral(const TarrayD& x, const TarrayD& y, int N, bool logarithmic, const Tstepfunction& step) {
  Tspiralfit fit;
  Tspiralobjective objective(x, y, N, logarithmic);
  // Most fits converge within a few hundred evaluations, some run to the search's limit: a hundred
  // take the bar halfway, and it nears its end as more go on.
  constexpr double halfway = 100;
  double evaluations = 0;
  Tobjective f = [&](const double* c) {
    if (step) step(evaluations, evaluations + halfway);
    ++evaluations;
    return objective(c[1], c[2], fit);
  };

  double cx, cy;
  spiralguess(x, y, N, cx, cy);
  TarrayDD p(4, 3);
  p[1][1] = cx;
  p[1][2] = cy;
  p[2][1] = cx + cx / 10;
  p[2][2] = cy;
  p[3][1] = cx;
  p[3][2] = cy + cy / 10;
  TarrayD values(4);
  for (int i = 1; i <= 3; ++i)
    values[i] = f(p[i]);
  int nfunk = 0;
  amoeba(p, values, 2, 1e-8, f, nfunk);

  // The report's a, b and error must belong to the centre it reports: the best vertex, fitted once
  // more, not whichever trial point the search evaluated last.
  int best = 1;
  for (int i = 2; i <= 3; ++i)
    if (values[i] < values[best]) best = i;
  // The values had to be scanned because amoeba moves the best vertex to row 1 only when it
  // converges, not when it stops at its evaluation limit.
  fit.xfit = p[best][1];
  fit.yfit = p[best][2];
  objective(fit.xfit, fit.yfit, fit);
  objective.anglerange(fit.xfit, fit.yfit, fit.th_min, fit.th_max);
  return fit;
}

}  // namespace lumo
