/*
 * Fits an ARMA model to one selected column by maximum likelihood, then estimates the size and
 * decay of a step or pulse intervention. The form's execute keeps the non-missing values, and
 * compute hands a private copy of them to a task that runs fitmodel. There dtarma searches for the
 * coefficients through armalk, lkhood and wilson, and myarmalk then filters the series and the
 * intervention response with them. On completion showfit moves the result into the form's own
 * Tarmaestimate part, which the plot and the tables read. The numeric arrays count from 1, and
 * coefficients are stored with the opposite sign to the one lkhood uses.
 */
#include "analyses/timeseries/armaUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

namespace {

// The likelihood's work vectors; they hold every order the window offers.
constexpr int worklength = 21;
// The search handles at most this many parameters.
constexpr int maxparameters = 20;
// The decay scan: 0, 0.001, ... accumulated while <= 1.001, which rounding stops after 1001 values.
constexpr int scanrows = 1001;

// Element 0 is unused, so a routine that reaches index k asks for length k + 1. A short array
// throws here, before the recursions index it.
void needlength(const TarrayD& v, std::ptrdiff_t n) {
  if (v.length() < n) throw rangeerror();
}

// Between the stored form and the likelihood's form of the coefficients.
void flipsigns(TarrayD& alpha, int np, TarrayD& beta, int nq) {
  // Stored coefficients mean y[t] + alpha[1]*y[t-1] + ... = e[t] + beta[1]*e[t-1] + ...; the
  // likelihood adds the AR terms on the right and subtracts the MA terms. A stored alpha of -0.5
  // thus becomes 0.5, for y[t] = 0.5*y[t-1] + e[t]. A second call restores the arrays, so calls
  // must come in pairs.
  for (int i = 1; i <= np; ++i)
    alpha[i] = -alpha[i];
  for (int i = 1; i <= nq; ++i)
    beta[i] = -beta[i];
}

}  // namespace

void Tarmaestimate::wilson(const TarrayD& alpha, int np, const TarrayD& beta, int nq, TarrayD& acf, int ma,
                           TarrayD& cvli, int mxpqp1, TarrayD& alph, int mxpq, int& ier) {
  ier = 0;
  const int p = np, q = nq;
  if (p < 0 || q < 0) {
    ier = 1;
    return;
  }
  const int m = std::max(p, q);
  if (mxpq != m) {
    ier = 2;
    return;
  }
  if (mxpqp1 != m + 1) {
    ier = 3;
    return;
  }
  if (ma < mxpqp1) {
    ier = 4;
    return;
  }
  needlength(alpha, p + 1);
  needlength(beta, q + 1);
  needlength(acf, ma + 1);
  needlength(cvli, m + 2);
  needlength(alph, m + 1);

  acf[1] = 1;
  cvli[1] = 1;
  // As ma is at least m + 1 by now, ma of 1 means both orders are 0: white noise, with variance 1
  // already set.
  if (ma == 1) return;
  for (int i = 2; i <= ma; ++i)
    acf[i] = 0;
  if (mxpqp1 == 1) return;
  for (int i = 2; i <= m + 1; ++i)
    cvli[i] = 0;
  for (int i = 1; i <= m; ++i)
    alph[i] = 0;

  // Autocovariances of the MA part alone. With q = 1 and beta[1] = 0.3, acf[1] becomes 1.09 and
  // acf[2] becomes -0.3. Without an AR part these are already the answer, hence the return below.
  for (int k = 1; k <= q; ++k) {
    cvli[k + 1] = -beta[k];
    double s = -beta[k];
    for (int j = 1; j <= q - k; ++j)
      s += beta[j] * beta[j + k];
    acf[k + 1] = s;
    acf[1] += beta[k] * beta[k];
  }
  if (p == 0) return;
  // From here cvli is only a copy of the current AR coefficients, because the step down reads the
  // old order while it writes the new one into alph. Its real contents are rebuilt at the end.
  for (int j = 1; j <= p; ++j) {
    alph[j] = alpha[j];
    cvli[j] = alpha[j];
  }

  // Down the orders of the AR part (its partial autocorrelations), folding the MA moments in.
  for (int k = 1; k <= m; ++k) {
    // kc is the order being stepped down to, so alph[kc + 1] is the last coefficient of the order
    // above it, a partial autocorrelation.
    const int kc = m - k;
    if (kc < p) {
      const double div = 1 - alph[kc + 1] * alph[kc + 1];
      // A partial autocorrelation of size 1 or more means the AR part is not stationary and has no
      // finite variance. This test also keeps the division below away from zero.
      if (div <= 1e-20) {
        ier = 5;
        return;
      }
      if (kc == 0) continue;
      for (int j = 1; j <= kc; ++j)
        alph[j] = (cvli[j] + alph[kc + 1] * cvli[kc + 1 - j]) / div;
    }
    if (kc < q)
      for (int j = std::max(kc + 1 - p, 1); j <= kc; ++j)
        acf[j + 1] += acf[kc + 2] * alph[kc + 1 - j];
    if (kc < p)
      for (int j = 1; j <= kc; ++j)
        cvli[j] = alph[j];
  }

  // And back up, giving the autocovariances of the AR recursion.
  acf[1] /= 2;
  // Climbing uses the partial autocorrelations that the way down left in alph[k], one per order,
  // so alph must not be changed between the two loops. cvli buffers each pass because acf[j] and
  // acf[k + 2 - j] feed each other.
  for (int k = 1; k <= std::min(m, p); ++k) {
    const double div = 1 - alph[k] * alph[k];
    for (int j = 1; j <= k + 1; ++j)
      cvli[j] = (acf[j] + alph[k] * acf[k + 2 - j]) / div;
    for (int j = 1; j <= k + 1; ++j)
      acf[j] = cvli[j];
  }
  // The sum reads acf at lower indices that this loop has already finished, so it must run
  // upwards.
  for (int i = 1; i <= ma; ++i) {
    double s = acf[i];
    for (int j = 1; j <= std::min(i - 1, p); ++j)
      s += alpha[j] * acf[i - j];
    acf[i] = s;
  }
  // Lag 0 was halved before the climb because it is its own mirror image and would count twice in
  // the symmetric sums. This undoes the halving, giving 2 * 0.6667 = 1.3333 in the AR(1) example.
  acf[1] *= 2;

  cvli[1] = 1;
  // The response of the series to one unit innovation, k steps later. With alpha[1] = 0.5 and
  // beta[1] = 0.3, cvli[2] is -0.3 + 0.5 * 1 = 0.2.
  for (int k = 1; k <= q; ++k) {
    double s = -beta[k];
    for (int j = 1; j <= std::min(k, p); ++j)
      s += alpha[j] * cvli[k + 1 - j];
    cvli[k + 1] = s;
  }
}

// Exact Gaussian likelihood by one-step prediction: R is the variance of the prediction error
// relative to the innovation variance, and vw holds the predicted state. Each e[i] is the error
// divided by sqrt(R), sumsq is the sum of their squares and fact the n-th root of the product of
// the R values. A positive ier is a failure; a negative one is success, with -ier the index where
// the short recursions took over.
void Tarmaestimate::lkhood(const TarrayD& alpha, int np, const TarrayD& beta, int nq, const TarrayD& y,
                           TarrayD& e, int n, double& sumsq, double& fact, TarrayD& vw, TarrayD& vl,
                           TarrayD& vk, double tol, int& ier) {
  const int p = np, q = nq;
  // r is the length of the state: an MA part of order q needs q + 1 entries, so with p = 2 and q =
  // 2 r is 3 while m is 2.
  const int r = std::max(p, q + 1), m = std::max(p, q);
  sumsq = 0;
  fact = 0;
  // The recursions reach index max(r, m + 1).
  needlength(vw, std::max(r, m + 1) + 1);
  needlength(vl, std::max(r, m + 1) + 1);
  needlength(vk, std::max(r, m + 1) + 1);
  // The work vectors serve as wilson's outputs first: vw receives the autocovariances and vl the
  // innovation covariances. What it leaves in vk is scratch and is overwritten next.
  wilson(alpha, p, beta, q, vw, m + 1, vl, m + 1, vk, m, ier);
  if (ier > 0) return;

  vk[1] = vw[1];
  // Covariance of each further state entry with the current value, from the moments just computed.
  // vw and vl are still needed here, so they may be reused only after this loop.
  for (int k = 2; k <= r; ++k) {
    double s = 0;
    for (int j = k; j <= p; ++j)
      s += alpha[j] * vw[j - k + 2];
    for (int j = k; j <= q + 1; ++j)
      s -= beta[j - 1] * vl[j - k + 1];
    vk[k] = s;
  }

  // Before any observation the prediction is the mean, zero, and its error variance is that of the
  // series itself. For alpha[1] = 0.5, R starts at 1.3333 and vl[1] and vk[1] at 0.6667.
  double R = vk[1];
  vl[r] = 0;
  for (int j = 1; j <= r; ++j) {
    vw[j] = 0;
    if (j < r) vl[j] = vk[j + 1];
    if (j <= p) vl[j] += alpha[j] * R;
    vk[j] = vl[j];
  }

  // With p above q, the state entries beyond q depend only on observed values from step p + 1 - q
  // on, so they move to the cheaper third loop. With q at or above p, this step is never reached
  // or leaves loop and from unchanged.
  const int last = p + 1 - q;
  int loop = p, from = p + 1;
  // Zero entries just past the state, because the updates read index j + 1 even for the last j.
  vw[p + 1] = 0;
  vl[m + 1] = 0;
  if (n <= 0) {
    ier = 9;
    return;
  }
  needlength(y, n + 1);
  needlength(e, n + 1);

  // The determinant of the prediction variances as mantissa in [1/16, 1) and a power of two, so
  // that long series neither overflow nor underflow it.
  double detman = 1, detcar = 0;
  int s = 0;
  for (int i = 1; i <= n; ++i) {
    if (i == last) {
      loop = std::min(p, q);
      from = loop + 1;
      // A pure AR model predicts with error variance exactly 1 once p values are known, so the
      // rest can go straight to the short recursions.
      if (q <= 0) {
        s = i;
        break;
      }
    }
    if (R <= 1e-10) {
      ier = 8;
      return;
    }
    // R has come within tol of its limit 1. The wait for i > m ensures that the short recursions,
    // which read y[i - p] and e[i - q], never reach below index 1.
    if (std::fabs(R - 1) < tol && i > m) {
      s = i;
      break;
    }
    // Example: R of 1.3333 makes detman 1.3333, which is stored as 0.0833 with detcar 4, since
    // 0.0833 * 16 = 1.3333.
    detman *= R;
    while (std::fabs(detman) >= 1) {
      detman *= 0.0625;
      detcar += 4;
    }
    while (std::fabs(detman) < 0.0625) {
      detman *= 16;
      detcar -= 4;
    }
    // The first entries are saved because the loops overwrite vw[1] and vl[1] at j = 1 while later
    // entries still need the old values.
    const double w1 = vw[1];
    const double a = y[i] - w1;
    e[i] = a / std::sqrt(R);
    const double aor = a / R;
    sumsq += a * aor;
    const double l1 = vl[1];
    const double alf = l1 / R;
    // Running upwards keeps vw[j + 1] and vl[j + 1] at their values from the previous step. f is
    // formed before vl[j] and vk[j] change, as both updates use it.
    for (int j = 1; j <= loop; ++j) {
      const double f = vl[j + 1] + alpha[j] * l1;
      vw[j] = vw[j + 1] + alpha[j] * w1 + aor * vk[j];
      vl[j] = f - alf * vk[j];
      vk[j] = vk[j] - alf * f;
    }
    for (int j = from; j <= q; ++j) {
      vw[j] = vw[j + 1] + aor * vk[j];
      vl[j] = vl[j + 1] - alf * vk[j];
      vk[j] = vk[j] - alf * vl[j + 1];
    }
    for (int j = from; j <= p; ++j)
      vw[j] = vw[j + 1] + alpha[j] * y[i];
    // Subtracts l1 * l1 / R, so the variance can only fall as more is known: 1.3333 - 0.3333 = 1
    // after the first value in the AR(1) example.
    R -= alf * l1;
  }

  if (s > 0) {
    // The prediction variance has settled: the rest are the plain recursions of the model.
    ier = -s;
    for (int i = s; i <= n; ++i) {
      double v = y[i];
      for (int j = 1; j <= p; ++j)
        v -= alpha[j] * y[i - j];
      e[i] = v;
    }
    // The MA terms need the finished residuals of the steps before, so this pass works in order on
    // e in place. Just after the switch it reads values the exact recursion left there.
    for (int i = s; i <= n; ++i) {
      double v = e[i];
      for (int j = 1; j <= q; ++j)
        v += beta[j] * e[i - j];
      e[i] = v;
      sumsq += v * v;
    }
  }
  fact = std::pow(detman, 1.0 / n) * std::pow(2.0, detcar / n);
}

// Turns partial autocorrelations into the coefficients of an AR polynomial in place, raising the
// order by one per pass. For 0.5, 0.2 the pass i = 2 gives 0.5 - 0.2 * 0.5 = 0.4, so the result is
// 0.4, 0.2.
void Tarmaestimate::partar(TarrayD& alpha, int p) {
  needlength(alpha, p + 1);
  for (int i = 2; i <= p; ++i) {
    const double c = alpha[i];
    // Entries j and i - j need each other's old value, so they are updated as a pair. For even i
    // the middle entry pairs with itself and gets the same value twice.
    for (int j = 1; j <= i / 2; ++j) {
      const double u = alpha[j], v = alpha[i - j];
      alpha[j] = u - c * v;
      alpha[i - j] = v - c * u;
    }
  }
  // The change of sign gives the stored form, which armalk turns round again for lkhood.
  for (int j = 1; j <= p; ++j)
    alpha[j] = -alpha[j];
}

// Minus twice the log likelihood for unbounded search parameters, AR first and then MA. It also
// leaves the matching coefficients in alpha and beta, the residuals in e and the innovation
// variance in rv, so these describe the latest point evaluated.
double Tarmaestimate::armalk(const TarrayD& theta, int np, int nq, int n, const TarrayD& y, TarrayD& alpha,
                             TarrayD& beta, TarrayD& e, TarrayD& vw, TarrayD& vl, TarrayD& vk, double& rv,
                             int& ier) {
  needlength(theta, np + nq + 1);
  needlength(alpha, np + 1);
  needlength(beta, nq + 1);
  // Each partial autocorrelation in (-1, 1) keeps the AR part stationary and the MA part invertible.
  auto logistic = [](double t) { return (1 - std::exp(-t)) / (1 + std::exp(-t)); };
  // The function equals tanh(t / 2): theta 0 gives 0, and 1 gives 0.4621.
  for (int i = 1; i <= np; ++i)
    alpha[i] = logistic(theta[i]);
  partar(alpha, np);
  for (int i = 1; i <= nq; ++i)
    beta[i] = logistic(theta[np + i]);
  partar(beta, nq);
  flipsigns(alpha, np, beta, nq);

  double sumsq = 0, fact = 0;
  lkhood(alpha, np, beta, nq, y, e, n, sumsq, fact, vw, vl, vk, 0.0001, ier);
  flipsigns(alpha, np, beta, nq);
  // The coefficients are back in stored form even on failure. The 0 returned here is no
  // likelihood, so callers must look at ier first.
  if (ier > 0) return 0;
  rv = sumsq / n;
  const double twopi = 8 * std::atan(1.0);
  // The innovation variance is replaced by its best value sumsq / n, which leaves a function of
  // the coefficients alone. Here fact carries the determinant of the prediction variances.
  return n * (std::log(twopi) + 1 + std::log(sumsq / n) + std::log(fact));
}

// Filters any series y with given coefficients and leaves the standardized residuals in e; the
// likelihood sums are dropped. R and the switch to the short recursions depend on the coefficients
// only, so two series of the same length pass through the same linear filter.
void Tarmaestimate::myarmalk(int np, int nq, int n, const TarrayD& y, TarrayD& alpha, TarrayD& beta,
                             TarrayD& e, TarrayD& vw, TarrayD& vl, TarrayD& vk, int& ier) {
  needlength(alpha, np + 1);
  needlength(beta, nq + 1);
  flipsigns(alpha, np, beta, nq);
  double sumsq = 0, fact = 0;
  lkhood(alpha, np, beta, nq, y, e, n, sumsq, fact, vw, vl, vk, 0.0001, ier);
  flipsigns(alpha, np, beta, nq);
}

// Simplex search that minimizes armalk. Column j of p is a vertex, row i a parameter, and y[j] the
// value there. Every evaluation overwrites alpha, beta, e, rv and ier; a positive ier ends the
// search at once.
void Tarmaestimate::dtarma(TarrayD& start, double eps, int maxit, const TarrayD& dat, int ny, TarrayD& e,
                           int np, int nq, TarrayD& alpha, TarrayD& beta, int nppnq, TarrayDD& p, double& rv,
                           double& am2ll, int& ier, double& vvar, const Tstepfunction& progress) {
  ier = 0;
  const int n = nppnq;
  if (eps <= 0 || n > maxparameters) return;
  needlength(start, n + 1);
  if (p.length() < n + 1 || p.width() < n + 2) throw rangeerror();
  const int nn = n + 1;
  const double rcoeff = 1.0, ecoeff = 2.0, ccoeff = 0.5;
  const int konvge = 10;
  TarrayD step(nn, 1.0), y(nn + 1), c(nn), r(nn), x(nn);
  TarrayD vw(worklength), vl(worklength), vk(worklength);
  // A few hundred evaluations take the bar about halfway; it nears its end as they go on.
  constexpr double halfway = 500;
  double evaluations = 0;
  auto f = [&](const TarrayD& theta) {
    if (progress) progress(evaluations, evaluations + halfway);
    ++evaluations;
    return armalk(theta, np, nq, ny, dat, alpha, beta, e, vw, vl, vk, rv, ier);
  };
  auto vertex = [&](int j, const TarrayD& v) {
    for (int i = 1; i <= n; ++i)
      p[i][j] = v[i];
  };
  std::int64_t counter = 0;
  double d = 1;
  int hi = 1;

  for (;;) {
    // (Re)start: the simplex about start with steps d.
    vertex(nn, start);
    y[nn] = f(start);
    if (ier > 0) return;
    // One more vertex per parameter, moved along that axis only; start is put back before the next
    // one.
    for (int j = 1; j <= n; ++j) {
      start[j] += d * step[j];
      vertex(j, start);
      y[j] = f(start);
      start[j] -= d * step[j];
      if (ier > 0) return;
    }
    // Z and Q are the sum and the sum of squares of the vertex values, kept up to date so that the
    // convergence test needs no pass over them.
    double Z = 0, Q = 0;
    for (int j = 1; j <= nn; ++j) {
      Z += y[j];
      Q += y[j] * y[j];
    }
    int left = konvge;

    for (;;) {
      int lo = 1;
      hi = 1;
      double ylo = y[1], yhi = y[1];
      for (int j = 2; j <= nn; ++j) {
        if (y[j] < ylo) {
          ylo = y[j];
          lo = j;
        }
        if (y[j] > yhi) {
          yhi = y[j];
          hi = j;
        }
      }
      // The worst vertex is about to be replaced, so its value leaves the sums; the replacement is
      // added after the move.
      Z -= yhi;
      Q -= yhi * yhi;
      // Centre of all vertices except the worst. The reflection r = 2c - p[hi] lies as far beyond
      // it on the other side: worst 0 and centre 1 give 2.
      for (int i = 1; i <= n; ++i) {
        double s = 0;
        for (int j = 1; j <= nn; ++j)
          s += p[i][j];
        c[i] = (s - p[i][hi]) / n;
      }
      for (int i = 1; i <= n; ++i)
        r[i] = (1 + rcoeff) * c[i] - rcoeff * p[i][hi];
      const double yr = f(r);
      if (ier > 0) return;
      ++counter;

      auto replace = [&](const TarrayD& v, double yv) {
        vertex(hi, v);
        y[hi] = yv;
      };
      bool shrunk = false;
      if (yr < ylo) {
        // The reflection beat the best vertex, so a point twice as far from the centre is tried;
        // the better direction is kept even if going further does not beat the old best.
        for (int i = 1; i <= n; ++i)
          x[i] = ecoeff * r[i] + (1 - ecoeff) * c[i];
        const double yx = f(x);
        if (ier > 0) return;
        ++counter;
        if (yx < ylo)
          replace(x, yx);
        else
          replace(r, yr);
      } else {
        // L counts the vertices worse than the reflection. With two or more it would not become
        // the new worst and is accepted as it is.
        int L = 0;
        for (int j = 1; j <= nn; ++j)
          if (y[j] > yr) ++L;
        if (L > 1) {
          replace(r, yr);
        } else {
          // With L of 1 the reflected point takes the worst vertex's place first, so the
          // contraction lies on its side of the centre. With L of 0 it lies on the side of the old
          // worst vertex.
          if (L == 1) replace(r, yr);
          for (int i = 1; i <= n; ++i)
            x[i] = ccoeff * p[i][hi] + (1 - ccoeff) * c[i];
          const double yx = f(x);
          if (ier > 0) return;
          ++counter;
          if (yx <= y[hi]) {
            replace(x, yx);
          } else {
            // Even the contraction failed, so every vertex moves halfway to the best one. The best
            // column averages with itself and stays put, which lets the loop read it throughout.
            for (int j = 1; j <= nn; ++j) {
              for (int i = 1; i <= n; ++i) {
                p[i][j] = (p[i][j] + p[i][lo]) * 0.5;
                x[i] = p[i][j];
              }
              y[j] = f(x);
              if (ier > 0) return;
            }
            counter += nn;
            Z = 0;
            Q = 0;
            for (int j = 1; j <= nn; ++j) {
              Z += y[j];
              Q += y[j] * y[j];
            }
            shrunk = true;
          }
        }
      }
      // After a shrink the sums were rebuilt from all vertices, and adding y[hi] again would count
      // it twice.
      if (!shrunk) {
        Z += y[hi];
        Q += y[hi] * y[hi];
      }

      // Both the limit on evaluations and convergence are tested only after every tenth move, so
      // the count can pass maxit a little.
      if (--left > 0) continue;
      left = konvge;
      if (counter > maxit) {
        ier = 1;
        return;
      }
      // Sample variance of the n + 1 vertex values; the search settles once they are nearly equal.
      vvar = (Q - Z * Z / nn) / n;
      if (vvar < eps) break;
    }

    // The candidate is the vertex replaced last. A lower value a little way along any axis means
    // the search stopped on a slope: it starts again from there with a small simplex.
    TarrayD xmin(nn);
    for (int i = 1; i <= n; ++i)
      xmin[i] = p[i][hi];
    const double ycand = y[hi];
    bool restart = false;
    // Each axis is tried at +0.001 and then -0.001 from the candidate. A break leaves xmin at the
    // better point, which becomes the new start; otherwise the last line brings it back.
    for (int i = 1; i <= n && !restart; ++i) {
      const double h = 0.001 * step[i];
      xmin[i] += h;
      double z = f(xmin);
      if (ier > 0) return;
      if (z < ycand) {
        restart = true;
        break;
      }
      xmin[i] -= 2 * h;
      z = f(xmin);
      if (ier > 0) return;
      if (z < ycand) {
        restart = true;
        break;
      }
      xmin[i] += h;
    }
    if (restart) {
      for (int i = 1; i <= n; ++i)
        start[i] = xmin[i];
      ++counter;
      d = 0.001;
      continue;
    }
    // Once more at the candidate itself, so that the value, coefficients and errors reported all
    // belong to it rather than to the last probe.
    am2ll = f(xmin);
    for (int i = 1; i <= n; ++i)
      start[i] = xmin[i];
    return;
  }
}

// Fits on firstsamp to lastsamp, then extends the model to the whole series to estimate the
// intervention. Returns a positive code on failure; zero or a negative code means success, as in
// lkhood.
int Tarmaestimate::fitmodel(const TarrayD& dat, int N, int firstsamp, int lastsamp, int p, int q,
                            bool pulse) {
  const int F = firstsamp, L = lastsamp, t = L - F + 1;
  TarrayD x(std::max(t, 0) + 1);
  for (int i = 1; i <= t; ++i)
    x[i] = dat.at(F + i - 1);
  // The mean of the fitted range is later taken from the whole series too, so the shift caused by
  // the intervention stays in the residuals.
  mean = lumo::mean(x);
  for (int i = 1; i <= t; ++i)
    x[i] -= mean;

  alpha = TarrayD(p + 1);
  beta = TarrayD(q + 1);
  TarrayD vw(worklength), vl(worklength), vk(worklength);
  const int n = p + q;
  TarrayD start(n + 1), work(std::max(t, 0) + 1);
  TarrayDD simplex(n + 1, n + 2);
  double rv = 0, vvar = 0;
  am2ll = 0;
  Tstepfunction search;
  // The search fills the first half of the progress bar and the decay scan below the second.
  if (step) search = [this](double done, double total) { step(done / total / 2, 1); };
  dtarma(start, 0.001, 1000000, x, t, work, p, q, alpha, beta, n, simplex, rv, am2ll, searchcode, vvar,
         search);
  if (searchcode > 0) return searchcode;

  // The residuals of the whole series under the model fitted to the range.
  TarrayD centred(N + 1);
  for (int i = 1; i <= N; ++i)
    centred[i] = dat.at(i) - mean;
  e = TarrayD(N + 1);
  int code = 0;
  myarmalk(p, q, N, centred, alpha, beta, e, vw, vl, vk, code);

  // The intervention at J, its response to a unit effect that decays by delta per step, whitened
  // like the series so that its size is a regression of residuals on whitened response.
  const int J = F == 1 ? L + 1 : F;
  // With N = 100, fitting 1 to 60 puts J at 61, and so does fitting 61 to 100. Fitting the whole
  // series puts J at 101, past the end, so there is no intervention to estimate.
  TarrayD z(N + 1), xi(N + 1);
  auto response = [&](double delta) {
    TarrayD I(N + 1);
    if (pulse) {
      if (J <= N) I[J] = 1;
    } else {
      for (int i = J; i <= N; ++i)
        I[i] = 1;
    }
    // With delta 0.5 a pulse gives 1, 0.5, 0.25 and a step gives 1, 1.5, 1.75, approaching 2.
    z[1] = I[1];
    for (int i = 2; i <= N; ++i)
      z[i] = I[i] + delta * z[i - 1];
    myarmalk(p, q, N, z, alpha, beta, xi, vw, vl, vk, whitecode);
  };
  // No standard error without degrees of freedom left after the intervention point.
  const int dof = N - J - 2;
  deltavec = TarrayD(scanrows + 1);
  sevec = TarrayD(scanrows + 1, missingvalue);
  double bestss = 1e10;
  bestdelta = 0;
  int l = 0;
  for (double delta = 0; delta <= 1.001; delta += 0.001) {
    if (step) step(0.5 + 0.5 * l / scanrows, 1);
    ++l;
    response(delta);
    double A = 0, B = 0;
    for (int i = J; i <= N; ++i) {
      A += e[i] * xi[i];
      B += xi[i] * xi[i];
    }
    deltavec.at(l) = delta;
    // Without any response after J there is nothing to regress on; the row keeps its delta and a
    // missing error.
    if (B == 0) continue;
    double SS = 0;
    for (int i = J; i <= N; ++i) {
      const double d = e[i] - A / B * xi[i];
      SS += d * d;
    }
    if (dof > 0) sevec.at(l) = std::sqrt(SS / dof);
    // The strict comparison keeps the smallest delta among equals.
    if (SS < bestss) {
      bestss = SS;
      bestdelta = delta;
    }
  }

  // The scan left z and xi at its last delta, so they are computed again for the best one.
  response(bestdelta);
  double A = 0, B = 0;
  for (int i = 1; i <= N; ++i) {
    A += e[i] * xi[i];
    B += xi[i] * xi[i];
  }
  indicator = z;
  estimated = B != 0;
  magnitudese = missingvalue;
  if (estimated) {
    magnitude = A / B;
    double SS = 0;
    for (int i = 1; i <= N; ++i) {
      const double d = e[i] - magnitude * xi[i];
      SS += d * d;
    }
    // The usual error of a regression slope: residual deviation over the root of the summed
    // squares of the regressor.
    if (dof > 0) magnitudese = std::sqrt(SS / dof) / std::sqrt(B);
    for (int i = 1; i <= N; ++i)
      indicator[i] = magnitude * z[i];
  }
  return whitecode;
}

namespace {

// A caption beside the control or label it names.
QWidget* captioned(const char* caption, QWidget* control) {
  // The control moves under the new row and takes all the stretch, so the caption keeps its
  // natural width.
  auto* row = new QWidget;
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new QLabel(QLatin1String(caption), row));
  control->setParent(row);
  l->addWidget(control, 1);
  return row;
}

QSpinBox* orderspin(const char* name, int value) {
  auto* s = named(new QSpinBox, name);
  s->setRange(0, 9);
  s->setSingleStep(1);
  s->setValue(value);
  // A typed order acts when it is complete, not digit by digit.
  s->setKeyboardTracking(false);
  return s;
}

QCheckBox* check(const char* name, const char* text, bool on) {
  auto* b = named(new QCheckBox(QLatin1String(text)), name);
  b->setChecked(on);
  return b;
}

QLabel* heading(const char* text) {
  auto* l = new QLabel(QLatin1String(text));
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

// The edits' number: a text that is no integer counts as -1, which neither edit accepts.
int editvalue(const QLineEdit* edit) {
  bool ok = false;
  const int v = edit->text().toInt(&ok);
  return ok ? v : -1;
}

QString g4(double x) { return formatnumber(x, 4); }

}  // namespace

// Builds the tabs and controls first and connects the signals last, so setting the initial values
// starts no computation.
TarmaForm::TarmaForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("armaForm"), QStringLiteral("ARMA models"), 660, 540);
  Layout1 = named(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  pSpin = orderspin("pSpin", 2);
  qSpin = orderspin("qSpin", 0);
  lhoodLabel = named(new QLabel, "lhoodLabel");
  akaLabel = named(new QLabel, "akaLabel");
  dataCheck = check("dataCheck", "Data", true);
  residualCheck = check("residualCheck", "Residual", true);
  firstNedit = named(new QLineEdit(QStringLiteral("1")), "firstNedit");
  lastNEdit = named(new QLineEdit, "lastNEdit");
  RadioButton1 = named(new QRadioButton(QStringLiteral("Step")), "RadioButton1");
  RadioButton1->setChecked(true);
  RadioButton2 = named(new QRadioButton(QStringLiteral("Pulse")), "RadioButton2");
  auto* model = new QGroupBox(QStringLiteral("Intervention model"));
  auto* ml = new QVBoxLayout(model);
  for (QRadioButton* b : {RadioButton1, RadioButton2}) {
    b->setParent(model);
    ml->addWidget(b);
  }
  magLabel = named(new QLabel(QStringLiteral("-")), "magLabel");
  errLabel = named(new QLabel(QStringLiteral("-")), "errLabel");
  deltaLabel = named(new QLabel(QStringLiteral("-")), "deltaLabel");
  interventCheck = check("interventCheck", "Plot intervention", false);
  PaintBox1 =
      addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                  {captioned("AR coeffs", pSpin), captioned("MA coeffs", qSpin),
                   captioned("Log l.hood:", lhoodLabel), captioned("Akaike IC:", akaLabel), dataCheck,
                   residualCheck, heading("Intervention analysis"), captioned("First N", firstNedit),
                   captioned("Last N", lastNEdit), model, captioned("Magnitude:", magLabel),
                   captioned("Stand. error:", errLabel), captioned("Delta:", deltaLabel), interventCheck},
                  graphsetButton);
  residGrid = addgridtab(TabControl1, QStringLiteral("residGrid"), QStringLiteral("Residuals"));
  coefGrid = addgridtab(TabControl1, QStringLiteral("coefGrid"), QStringLiteral("Coefficients"));
  optGrid = addgridtab(TabControl1, QStringLiteral("optGrid"), QStringLiteral("Optimization"));
  // Column 0 holds results in these tables, not row headings.
  for (Tresultgrid* g : {residGrid, coefGrid, optGrid})
    g->setfixedcols(0);
  TabControl1->setCurrentIndex(0);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("arma.html"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();
  placecontent(this, Layout1, bottomPanel);

  grcontextP grc = PaintBox1->graph();
  grc->bitmap = QImage(448, 416, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);
  grc->grid = true;
  grc->xlabeltext = QStringLiteral("Time");
  grc->ylabeltext = QStringLiteral("Signal");

  connect(pSpin, &QSpinBox::valueChanged, this, &TarmaForm::pSpinChange);
  connect(qSpin, &QSpinBox::valueChanged, this, &TarmaForm::qSpinChange);
  // A radio button acts when it becomes set; the one released by it does nothing.
  connect(RadioButton1, &QRadioButton::toggled, this, &TarmaForm::RadioButton1Change);
  connect(RadioButton2, &QRadioButton::toggled, this, &TarmaForm::RadioButton2Change);
  // The range edits act when the user is done with them, not on every key.
  connect(firstNedit, &QLineEdit::editingFinished, this, &TarmaForm::firstNeditChange);
  connect(lastNEdit, &QLineEdit::editingFinished, this, &TarmaForm::lastNEditChange);
  for (QCheckBox* c : {dataCheck, residualCheck, interventCheck})
    connect(c, &QCheckBox::toggled, this, &TarmaForm::plotCheckChange);
}

// The task goes first, while the members its completion callback uses still exist.
TarmaForm::~TarmaForm() {
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

// Loads the selected column as a new series, resets the range to all of it and starts a fit. A
// column of 3, missing, 5 becomes dat[1] = 3, dat[2] = 5 with N = 2.
void TarmaForm::execute() {
  // A new selection ends the fit under way, which belonged to the series before it.
  task_->stop();
  TmainForm* m = mainForm();
  if (!m) return;
  if (!m->replacecolumns(columns)) return;
  if (columns->numcolumns != 1) {
    platform::showerror(QStringLiteral("One column must be selected"));
    m->freecolumns(columns);
    return;
  }
  // Missing cells drop out and the series closes up, so they never enter the likelihood.
  const Tcolumn& c = *columns->columnlist[0];
  TarrayD series(c.nall + 1);
  int n = 0;
  for (int i = 1; i <= c.nall && i < c.vec.length(); ++i)
    if (!ismissing(c.vec[i])) series[++n] = c.vec[i];
  series.setlength(n + 1);
  dat = std::move(series);
  N = n;
  // Emptied so that columnsplot, which checks lengths, cannot draw results of the previous series
  // over the new one.
  e = TarrayD();
  indicator = TarrayD();
  firstsamp = 1;
  lastsamp = N;
  firstNedit->setText(QStringLiteral("1"));
  lastNEdit->setText(QString::number(N));
  // The remembered texts match the edits, so merely leaving an edit does not start another fit.
  firsttext_ = firstNedit->text();
  lasttext_ = lastNEdit->text();
  compute();
  columnsplot();
  show();
  bringtofront(this);
}

namespace {

// One fit: its own copy of the series, so that a new selection never frees it under the run, the
// options it was started with and what it found.
struct Tarmarun {
  TarrayD dat;
  int N = 0, firstsamp = 1, lastsamp = 0, p = 0, q = 0;
  bool pulse = false;
  Tarmaestimate fit;
  int code = 0;
};

}  // namespace

void TarmaForm::nolikelihood() {
  lhoodLabel->setText(QStringLiteral("-"));
  akaLabel->setText(QStringLiteral("-"));
}

// Checks the options, copies them with the series into a Tarmarun and starts the task. Both
// callbacks share that object, which therefore lives until the later of them is gone.
void TarmaForm::compute() {
  if (N < 1) return;
  const int p = pSpin->value(), q = qSpin->value();
  if (p == 0 && q == 0) {
    platform::showerror(QStringLiteral("p and q can not both be zero"));
    return nolikelihood();
  }
  // The model is fitted to the part before the intervention or to the part after it.
  if (firstsamp > 1 && lastsamp < N) {
    platform::showerror(QStringLiteral("Analyzed range must include one end point"));
    return nolikelihood();
  }
  auto run = std::make_shared<Tarmarun>(
      Tarmarun{dat, N, firstsamp, lastsamp, p, q, RadioButton2->isChecked(), Tarmaestimate(), 0});
  // The options stay live: a change while the fit runs starts a run that replaces it.
  task_->start(
      {},
      [run](Ttaskcontrol& control) {
        // The callback refers to control, which belongs to this call, so it is cleared again
        // before the call ends.
        run->fit.step = [&control](double done, double total) { control.step(done, total); };
        run->code =
            run->fit.fitmodel(run->dat, run->N, run->firstsamp, run->lastsamp, run->p, run->q, run->pulse);
        run->fit.step = nullptr;
      },
      [this, run](bool completed) {
        // The orders come from the run, not from the spin boxes, which may have changed since it
        // started.
        if (!completed) return nolikelihood();
        showfit(run->fit, run->code, run->p, run->q);
      });
}

void TarmaForm::showfit(Tarmaestimate& fit, int code, int p, int q) {
  // A failed search leaves the arrays and tables of the last good fit in place.
  fit.step = nullptr;
  // A negative search code counts as success; it only marks where the short recursions began.
  const bool fitted = fit.searchcode <= 0;
  // The form derives from Tarmaestimate, so this replaces just the estimate and leaves the
  // window's own members alone.
  if (fitted) static_cast<Tarmaestimate&>(*this) = std::move(fit);
  columnsplot();
  if (fitted && estimated) {
    magLabel->setText(g4(magnitude));
    errLabel->setText(ismissing(magnitudese) ? QStringLiteral("-") : g4(magnitudese));
    deltaLabel->setText(g4(bestdelta));
  } else {
    for (QLabel* l : {magLabel, errLabel, deltaLabel})
      l->setText(QStringLiteral("-"));
  }
  // Code 1 is dtarma reaching its evaluation limit; higher codes come from the moment and
  // likelihood routines.
  if (code == 1) {
    platform::showerror(QStringLiteral("Optimization did not converge"));
    return nolikelihood();
  }
  if (code >= 2) {
    platform::showerror(QStringLiteral("Error in optimization"));
    return nolikelihood();
  }
  lhoodLabel->setText(g4(-am2ll / 2));
  // Two per coefficient are added as the penalty. With p = 2, q = 0 and am2ll = 200 the labels
  // show -100 and 204.
  akaLabel->setText(g4(am2ll + 2 * (p + q)));
  filltables();
}

void TarmaForm::filltables() {
  {
    // A cell's text is made when it is shown or copied, so that a long series costs no texts up
    // front. The grid holds its own copy of the residuals: a later fit leaves it as it was.
    Tresultgrid& g = *residGrid;
    Tresultupdate bracket(g);
    g.setsize(3, N + 1);
    g.setcellsource(3, N + 1, [e = e, indicator = indicator](int c, int r) -> QString {
      if (r == 0) {
        static const char* const titles[] = {"i", "Residual", "Intervention"};
        return QLatin1String(titles[c]);
      }
      if (c == 0) return QString::number(r);
      return formatnumber((c == 1 ? e : indicator).at(r), 6);
    });
  }
  {
    Tresultgrid& g = *coefGrid;
    Tresultupdate bracket(g);
    // The lengths are one more than the orders, and the coefficients appear in stored form: a
    // series following 0.5 times its previous value shows about -0.5 under AR.
    const int p = static_cast<int>(alpha.length()) - 1, q = static_cast<int>(beta.length()) - 1;
    g.clearcells();
    g.setsize(2, std::max(p, q) + 1);
    g.Cells(0, 0) = QStringLiteral("AR");
    g.Cells(1, 0) = QStringLiteral("MA");
    for (int i = 1; i <= p; ++i)
      g.Cells(0, i) = formatnumber(alpha[i], 6);
    for (int i = 1; i <= q; ++i)
      g.Cells(1, i) = formatnumber(beta[i], 6);
  }
  {
    Tresultgrid& g = *optGrid;
    Tresultupdate bracket(g);
    g.clearcells();
    g.setsize(2, scanrows + 1);
    g.Cells(0, 0) = QStringLiteral("Delta");
    g.Cells(1, 0) = QStringLiteral("SE");
    for (int l = 1; l <= scanrows; ++l) {
      g.Cells(0, l) = formatnumber(deltavec.at(l), 6);
      // A missing error leaves its cell empty.
      if (!ismissing(sevec.at(l))) g.Cells(1, l) = formatnumber(sevec[l], 6);
    }
  }
}

void TarmaForm::columnsplot() {
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  setscale(grc);
  auto series = [&](QCheckBox* box, const TarrayD& v, Talphacolor colour) {
    // Element 0 is unused, so a series that belongs to this N has length N + 1. Arrays still empty
    // before the first fit are skipped.
    if (box->isChecked() && v.length() == N + 1 && N > 0)
      addlineseries(grc, v, 1, colour, Tstrokedash::solid, false);
  };
  series(dataCheck, dat, blue);
  series(residualCheck, e, red);
  series(interventCheck, indicator, green);
  // Scaling comes after the series are added, so that it can take account of what is shown.
  autoscale(grc, false, true);
  PaintBox1->replot();
}

void TarmaForm::recompute() {
  if (N < 1) return;
  compute();
}

void TarmaForm::RadioButton1Change(bool checked) {
  if (checked) recompute();
}

void TarmaForm::RadioButton2Change(bool checked) {
  if (checked) recompute();
}

void TarmaForm::firstNeditChange() {
  // Enter on an unchanged text, or leaving the edit without a change, computes nothing.
  if (N < 1 || firstNedit->text() == firsttext_) return;
  const int v = editvalue(firstNedit);
  // Leaves at least five samples up to the end: with N = 100 the highest start is 96.
  if (v >= 1 && v <= N - 4) {
    firstsamp = v;
  } else {
    platform::showerror(QStringLiteral("Invalid value"));
    firstsamp = 1;
    firstNedit->setText(QStringLiteral("1"));
  }
  // Stored after any correction, so the text put back by the program does not count as a new
  // entry.
  firsttext_ = firstNedit->text();
  recompute();
}

void TarmaForm::lastNEditChange() {
  if (N < 1 || lastNEdit->text() == lasttext_) return;
  const int v = editvalue(lastNEdit);
  // The first four samples are the shortest range accepted here. compute still refuses a range
  // that touches neither end of the series.
  if (v >= 4 && v <= N) {
    lastsamp = v;
  } else {
    platform::showerror(QStringLiteral("Invalid value"));
    lastsamp = N;
    lastNEdit->setText(QString::number(N));
  }
  lasttext_ = lastNEdit->text();
  recompute();
}

void TarmaForm::copyButtonClick() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  QString text;
  // The plot tab copies its picture; the other tabs copy the text of the table on show, if there
  // is any.
  if (TabControl1->currentIndex() == 0)
    PaintBox1->copybitmap();
  else if (shownresulttext(Layout1, text))
    clipboard->setText(text);
}

}  // namespace lumo
