#include "numlib/levenbergUnit.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <functional>
#include <limits>

namespace lumo {

namespace {

constexpr double machep = 0.555e-16; // resolution of the arithmetic
constexpr double dwarf = 9.9e-324;   // smallest positive number
constexpr double sqrtdwarf = 1e-160; // below this a component is summed as small
constexpr double sqrtgiant = 1e150;  // above this (divided by n) a component is summed as large

double sqr(double v) {
  return v * v;
}

// Restores the caller's floating-point exception flags when the fit returns.
class fpflagsguard {
public:
  fpflagsguard() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
  ~fpflagsguard() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
  fpflagsguard(const fpflagsguard&) = delete;
  fpflagsguard& operator=(const fpflagsguard&) = delete;

private:
  std::fexcept_t saved_;
};

bool allfinite(int m, int start, const TarrayD& v) {
  for (int i = start; i < start + m; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

double modelvalue(const TarrayD& p, double x, int model, bool zeroconst) {
  switch (model) {
  case 2: {
    double f = p[0] * std::pow(x, p[1]);
    return zeroconst ? f : f + p[2];
  }
  case 3: {
    double f = p[0] * std::exp(p[1] * x);
    return zeroconst ? f : f + p[2];
  }
  case 4:
    return p[0] * (1 - p[1] * std::exp(-p[2] * x));
  case 5:
    return p[0] * x / (p[1] + x);
  case 6:
    return p[0] / (1 + p[1] * std::exp(-p[2] * x));
  case 7: {
    // Both exponents are cut at 70, so the curve stays finite for any x.
    double t = std::min(p[2] * x, 70.0);
    double e = std::min(p[1] * std::exp(t), 70.0);
    return p[0] * std::exp(e);
  }
  case 8:
    return p[0] * std::exp(-sqr(x - p[1]) / (2 * sqr(p[2])));
  case 9: {
    double h = 1 + std::pow(p[1] / x, p[2]);
    return zeroconst ? p[0] / h : p[3] + (p[0] - p[3]) / h;
  }
  case 99:
    return 1 / (1 + p[0] * std::pow(x, 2 * p[1]));
  default:
    return 0;
  }
}

bool knownmodel(int model) {
  return (model >= 2 && model <= 9) || model == 99;
}

using residualfunction = std::function<void(const TarrayD& p, TarrayD& fvec)>;

// The Levenberg-Marquardt iteration. mode 1 scales the parameters by the Jacobian column norms
// (diag is output), mode 2 uses diag as given. fvec returns the residuals at the returned p.
void levmarcore(int m, int n, TarrayD& p, TarrayD& fvec, double ftol, double xtol, double gtol, int maxfev,
                double epsfcn, TarrayD& diag, int mode, double factor, int& info, int& nfev, TarrayD& fjac,
                TarrayI& ipvt, TarrayD& qtf, TarrayD& wa1, TarrayD& wa2, TarrayD& wa3, TarrayD& wa4,
                const residualfunction& evaluate) {
  constexpr double p1 = 0.1, p5 = 0.5, p25 = 0.25, p75 = 0.75, p0001 = 1.0e-4;
  nfev = 0;
  info = levmarimproperinput;
  if (n < 1 || m < n || ftol < 0 || xtol < 0 || gtol < 0 || maxfev < 1 || !(factor > 0)) return;
  if (mode == 2)
    for (int j = 0; j < n; ++j)
      if (!(diag[j] > 0)) return;

  const double eps = std::sqrt(std::max(epsfcn, machep));

  evaluate(p, fvec);
  nfev = 1;
  if (!allfinite(m, 0, fvec)) return;
  double fnorm = euclidnorm(m, 0, fvec);
  info = levmarexactfit;
  if (fnorm <= dwarf) return;

  int iter = 1;
  double par = 0, delta = 0, xnorm = 0;
  for (;;) {
    // Jacobian by forward differences, column j from a step in p[j] alone.
    for (int j = 0; j < n; ++j) {
      double temp = p[j];
      double step = std::max(eps * eps, eps * std::fabs(temp));
      p[j] = temp + step;
      evaluate(p, wa4);
      ++nfev;
      p[j] = temp;
      for (int i = 0; i < m; ++i)
        fjac[j * m + i] = (wa4[i] - fvec[i]) / step;
      if (!allfinite(m, j * m, fjac)) {
        info = levmarimproperinput;
        return;
      }
    }

    qrfactor(m, n, fjac, true, ipvt, wa1, wa2, wa3);

    if (iter == 1) {
      if (mode != 2)
        for (int j = 0; j < n; ++j)
          diag[j] = wa2[j] == 0 ? 1 : wa2[j];
      for (int j = 0; j < n; ++j)
        wa3[j] = diag[j] * p[j];
      xnorm = euclidnorm(n, 0, wa3);
      delta = factor * xnorm;
      if (delta == 0) delta = factor;
    }

    // qtf := the first n elements of Q^T fvec; the diagonal of R goes back into fjac.
    for (int i = 0; i < m; ++i)
      wa4[i] = fvec[i];
    for (int j = 0; j < n; ++j) {
      double ajj = fjac[j * m + j];
      if (ajj != 0) {
        double sum = 0;
        for (int i = j; i < m; ++i)
          sum += fjac[j * m + i] * wa4[i];
        double temp = -sum / ajj;
        for (int i = j; i < m; ++i)
          wa4[i] += fjac[j * m + i] * temp;
      }
      fjac[j * m + j] = wa1[j];
      qtf[j] = wa4[j];
    }

    // Scaled gradient norm: the largest cosine between the residuals and a Jacobian column.
    double gnorm = 0;
    for (int j = 0; j < n; ++j) {
      int l = ipvt[j];
      if (wa2[l] == 0) continue;
      double sum = 0;
      for (int i = 0; i <= j; ++i)
        sum += fjac[j * m + i] * (qtf[i] / fnorm);
      gnorm = std::max(gnorm, std::fabs(sum / wa2[l]));
    }
    if (gnorm <= gtol) {
      info = levmarorthogonal;
      return;
    }

    if (mode != 2)
      for (int j = 0; j < n; ++j)
        diag[j] = std::max(diag[j], wa2[j]);

    double ratio;
    do {
      levmarparam(n, fjac, m, ipvt, diag, qtf, delta, par, wa1, wa2, wa3, wa4);
      for (int j = 0; j < n; ++j) {
        wa1[j] = -wa1[j];
        wa2[j] = p[j] + wa1[j];
        wa3[j] = diag[j] * wa1[j];
      }
      double pnorm = euclidnorm(n, 0, wa3);
      // Only the very first trial step shortens the initial bound.
      if (nfev <= 1 + n) delta = std::min(delta, pnorm);

      evaluate(wa2, wa4);
      ++nfev;
      // A trial whose residuals are not all finite counts as infinitely bad.
      double fnorm1 = allfinite(m, 0, wa4) ? euclidnorm(m, 0, wa4) : std::numeric_limits<double>::infinity();

      double actred = -1;
      if (p1 * fnorm1 < fnorm) actred = 1 - sqr(fnorm1 / fnorm);

      // Predicted reduction and directional derivative from R P^T step.
      for (int j = 0; j < n; ++j) {
        wa3[j] = 0;
        double temp = wa1[ipvt[j]];
        for (int i = 0; i <= j; ++i)
          wa3[i] += fjac[j * m + i] * temp;
      }
      double temp1 = euclidnorm(n, 0, wa3) / fnorm;
      double temp2 = std::sqrt(par) * pnorm / fnorm;
      double prered = sqr(temp1) + sqr(temp2) / p5;
      double dirder = -(sqr(temp1) + sqr(temp2));

      ratio = prered != 0 ? actred / prered : 0;

      if (ratio <= p25) {
        double temp = actred >= 0 ? p5 : p5 * dirder / (dirder + p5 * actred);
        if (p1 * fnorm1 >= fnorm || temp < p1) temp = p1;
        delta = temp * std::min(delta, pnorm / p1);
        par /= temp;
      } else if (par == 0 || ratio >= p75) {
        delta = pnorm / p5;
        par *= p5;
      }

      if (ratio >= p0001) {
        for (int j = 0; j < n; ++j) {
          p[j] = wa2[j];
          wa2[j] = diag[j] * p[j];
        }
        for (int i = 0; i < m; ++i)
          fvec[i] = wa4[i];
        xnorm = euclidnorm(n, 0, wa2);
        fnorm = fnorm1;
        ++iter;
        if (fnorm <= dwarf) {
          info = levmarexactfit;
          return;
        }
      }

      info = 0;
      bool fconverged = std::fabs(actred) <= ftol && prered <= ftol && p5 * ratio <= 1;
      if (fconverged) info = levmarftolconverged;
      if (delta <= xtol * xnorm) info = fconverged ? levmarbothconverged : levmarxtolconverged;
      if (info != 0) return;

      if (nfev >= maxfev) info = levmarevaluations;
      if (std::fabs(actred) <= machep && prered <= machep && p5 * ratio <= 1) info = levmarftoltoosmall;
      if (delta <= machep * xnorm) info = levmarxtoltoosmall;
      if (gnorm <= machep) info = levmargtoltoosmall;
      if (info != 0) return;
    } while (ratio < p0001);
  }
}

} // namespace

void levmarresiduals(const TarrayD& p, int m, TarrayD& fvec, const TarrayD& x, const TarrayD& y, int model,
                     bool zeroconst) {
  if (!knownmodel(model)) return;
  for (int i = 1; i <= m; ++i)
    fvec[i - 1] = y[i] - modelvalue(p, x[i], model, zeroconst);
}

void levmarfit(int n, TarrayD& p, const TarrayD& x, const TarrayD& y, int m, int model, bool zeroconst,
               const levmarcontrol& control, levmarstatus& status, int /*printout*/) {
  fpflagsguard flags;
  status = levmarstatus{};
  int mm = std::max(m, 0), nn = std::max(n, 0);
  TarrayD fvec(mm), diag(nn), fjac(static_cast<std::ptrdiff_t>(mm) * nn), qtf(nn), wa1(nn), wa2(nn), wa3(nn),
      wa4(mm);
  TarrayI ipvt(nn);
  // Without automatic scaling every parameter keeps the unit scale.
  int mode = control.scalediag != 0 ? 1 : 2;
  diag.fill(1);

  // Arrays too short for n parameters or m points are improper input, not a read past their end.
  bool fits = n <= p.length() && m < x.length() && m < y.length();
  // The core works on p[0 .. n - 1] alone; a model is evaluated on a full parameter set whose
  // elements from n on are the caller's, so a model that reads more parameters than are fitted
  // reads the caller's values.
  TarrayD q(nn), full(std::max(nn, 4));
  for (std::ptrdiff_t j = 0; j < std::min(full.length(), p.length()); ++j)
    full[j] = p[j];
  for (int j = 0; j < std::min<std::ptrdiff_t>(n, p.length()); ++j)
    q[j] = p[j];
  auto evaluate = [&](const TarrayD& par, TarrayD& f) {
    if (control.evaluating) control.evaluating();
    for (int j = 0; j < n; ++j)
      full[j] = par[j];
    levmarresiduals(full, m, f, x, y, model, zeroconst);
  };
  std::int64_t maxfev = static_cast<std::int64_t>(control.maxcall) * (static_cast<std::int64_t>(n) + 1);
  maxfev = std::clamp<std::int64_t>(maxfev, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  int info = levmarimproperinput, nfev = 0;
  if (fits) {
    levmarcore(m, n, q, fvec, control.ftol, control.xtol, control.gtol, static_cast<int>(maxfev),
               control.epsilon, diag, mode, control.stepbound, info, nfev, fjac, ipvt, qtf, wa1, wa2, wa3,
               wa4, evaluate);
    for (int j = 0; j < n; ++j)
      p[j] = q[j];
  }

  status.info = info;
  status.nfev = nfev;
  status.fnorm = allfinite(mm, 0, fvec) ? euclidnorm(mm, 0, fvec) : std::numeric_limits<double>::infinity();
}

double euclidnorm(int n, int start, const TarrayD& x) {
  if (n <= 0) return 0;
  double s1 = 0, s2 = 0, s3 = 0, x1max = 0, x3max = 0;
  double agiant = sqrtgiant / n;
  for (int i = start; i < start + n; ++i) {
    double xabs = std::fabs(x[i]);
    if (xabs > sqrtdwarf && xabs < agiant) {
      s2 += xabs * xabs;
    } else if (xabs > sqrtdwarf) {
      if (xabs > x1max) {
        s1 = 1 + s1 * sqr(x1max / xabs);
        x1max = xabs;
      } else {
        s1 += sqr(xabs / x1max);
      }
    } else if (xabs > x3max) {
      s3 = 1 + s3 * sqr(x3max / xabs);
      x3max = xabs;
    } else if (xabs != 0) {
      s3 += sqr(xabs / x3max);
    }
  }
  if (s1 != 0) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != 0) {
    if (s2 >= x3max) return std::sqrt(s2 * (1 + (x3max / s2) * x3max));
    return std::sqrt(x3max * ((s2 / x3max) + (x3max * s2)));
  }
  return x3max * std::sqrt(s3);
}

void qrfactor(int m, int n, TarrayD& a, bool pivot, TarrayI& ipvt, TarrayD& rdiag, TarrayD& acnorm,
              TarrayD& wa) {
  constexpr double p05 = 0.05;
  for (int j = 0; j < n; ++j) {
    acnorm[j] = euclidnorm(m, j * m, a);
    rdiag[j] = acnorm[j];
    wa[j] = rdiag[j];
    if (pivot) ipvt[j] = j;
  }
  int minmn = std::min(m, n);
  for (int j = 0; j < minmn; ++j) {
    if (pivot) {
      // Bring the column of largest remaining norm into the pivot position.
      int kmax = j;
      for (int k = j; k < n; ++k)
        if (rdiag[k] > rdiag[kmax]) kmax = k;
      if (kmax != j) {
        for (int i = 0; i < m; ++i)
          std::swap(a[j * m + i], a[kmax * m + i]);
        rdiag[kmax] = rdiag[j];
        wa[kmax] = wa[j];
        std::swap(ipvt[j], ipvt[kmax]);
      }
    }
    // Householder transformation that reduces column j to a multiple of the j-th unit vector.
    double ajnorm = euclidnorm(m - j, j * m + j, a);
    if (ajnorm != 0) {
      if (a[j * m + j] < 0) ajnorm = -ajnorm;
      for (int i = j; i < m; ++i)
        a[j * m + i] /= ajnorm;
      a[j * m + j] += 1;
      for (int k = j + 1; k < n; ++k) {
        double sum = 0;
        for (int i = j; i < m; ++i)
          sum += a[j * m + i] * a[k * m + i];
        double temp = sum / a[j * m + j];
        for (int i = j; i < m; ++i)
          a[k * m + i] -= temp * a[j * m + i];
        if (pivot && rdiag[k] != 0) {
          // Downdate the remaining norm; recompute it when cancellation has eaten its digits.
          temp = a[k * m + j] / rdiag[k];
          rdiag[k] *= std::sqrt(std::max(0.0, 1 - temp * temp));
          if (p05 * sqr(rdiag[k] / wa[k]) <= machep) {
            rdiag[k] = euclidnorm(m - j - 1, k * m + j + 1, a);
            wa[k] = rdiag[k];
          }
        }
      }
    }
    rdiag[j] = -ajnorm;
  }
}

void qrsolve(int n, TarrayD& r, int ldr, const TarrayI& ipvt, const TarrayD& diag, const TarrayD& qtb,
             TarrayD& x, TarrayD& sdiag, TarrayD& wa) {
  constexpr double p25 = 0.25, p5 = 0.5;
  // Copy R to the lower triangle and keep its diagonal in x.
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i)
      r[j * ldr + i] = r[i * ldr + j];
    x[j] = r[j * ldr + j];
    wa[j] = qtb[j];
  }
  // Eliminate the diagonal matrix D by Givens rotations.
  for (int j = 0; j < n; ++j) {
    int l = ipvt[j];
    if (diag[l] != 0) {
      for (int k = j; k < n; ++k)
        sdiag[k] = 0;
      sdiag[j] = diag[l];
      // Only one element of (Q^T b, 0) beyond the first n changes, starting at 0.
      double qtbpj = 0;
      for (int k = j; k < n; ++k) {
        if (sdiag[k] == 0) continue;
        double rkk = r[k * ldr + k];
        double sn, cs;
        if (std::fabs(rkk) < std::fabs(sdiag[k])) {
          double cotan = rkk / sdiag[k];
          sn = p5 / std::sqrt(p25 + p25 * cotan * cotan);
          cs = sn * cotan;
        } else {
          double tn = sdiag[k] / rkk;
          cs = p5 / std::sqrt(p25 + p25 * tn * tn);
          sn = cs * tn;
        }
        r[k * ldr + k] = cs * rkk + sn * sdiag[k];
        double temp = cs * wa[k] + sn * qtbpj;
        qtbpj = -sn * wa[k] + cs * qtbpj;
        wa[k] = temp;
        for (int i = k + 1; i < n; ++i) {
          temp = cs * r[k * ldr + i] + sn * sdiag[i];
          sdiag[i] = -sn * r[k * ldr + i] + cs * sdiag[i];
          r[k * ldr + i] = temp;
        }
      }
    }
    sdiag[j] = r[j * ldr + j];
    r[j * ldr + j] = x[j];
  }
  // Solve S z = w; a singular S gives a least-squares solution.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    if (sdiag[j] == 0 && nsing == n) nsing = j;
    if (nsing < n) wa[j] = 0;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    double sum = 0;
    for (int i = j + 1; i < nsing; ++i)
      sum += r[j * ldr + i] * wa[i];
    wa[j] = (wa[j] - sum) / sdiag[j];
  }
  for (int j = 0; j < n; ++j)
    x[ipvt[j]] = wa[j];
}

void levmarparam(int n, TarrayD& r, int ldr, const TarrayI& ipvt, const TarrayD& diag, const TarrayD& qtb,
                 double delta, double& par, TarrayD& x, TarrayD& sdiag, TarrayD& wa1, TarrayD& wa2) {
  constexpr double p1 = 0.1, p001 = 0.001;
  // Gauss-Newton direction; a rank-deficient Jacobian gives a least-squares solution.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    wa1[j] = qtb[j];
    if (r[j * ldr + j] == 0 && nsing == n) nsing = j;
    if (nsing < n) wa1[j] = 0;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    wa1[j] /= r[j * ldr + j];
    double temp = wa1[j];
    for (int i = 0; i < j; ++i)
      wa1[i] -= r[j * ldr + i] * temp;
  }
  for (int j = 0; j < n; ++j)
    x[ipvt[j]] = wa1[j];

  int iter = 0;
  for (int j = 0; j < n; ++j)
    wa2[j] = diag[j] * x[j];
  double dxnorm = euclidnorm(n, 0, wa2);
  double fp = dxnorm - delta;
  if (fp <= p1 * delta) {
    par = 0;
    return;
  }

  // With full rank the Newton step gives a lower bound parl for the zero of fp, else 0.
  double parl = 0;
  if (nsing >= n) {
    for (int j = 0; j < n; ++j) {
      int l = ipvt[j];
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    for (int j = 0; j < n; ++j) {
      double sum = 0;
      for (int i = 0; i < j; ++i)
        sum += r[j * ldr + i] * wa1[i];
      wa1[j] = (wa1[j] - sum) / r[j * ldr + j];
    }
    double temp = euclidnorm(n, 0, wa1);
    parl = ((fp / delta) / temp) / temp;
  }

  // Upper bound paru from the scaled gradient.
  for (int j = 0; j < n; ++j) {
    double sum = 0;
    for (int i = 0; i <= j; ++i)
      sum += r[j * ldr + i] * qtb[i];
    wa1[j] = sum / diag[ipvt[j]];
  }
  double gnorm = euclidnorm(n, 0, wa1);
  double paru = gnorm / delta;
  if (paru == 0) paru = dwarf / std::min(delta, p1);

  par = std::max(par, parl);
  par = std::min(par, paru);
  if (par == 0) par = gnorm / dxnorm;

  for (;;) {
    ++iter;
    if (par == 0) par = std::max(dwarf, p001 * paru);
    double temp = std::sqrt(par);
    for (int j = 0; j < n; ++j)
      wa1[j] = temp * diag[j];
    qrsolve(n, r, ldr, ipvt, wa1, qtb, x, sdiag, wa2);
    for (int j = 0; j < n; ++j)
      wa2[j] = diag[j] * x[j];
    dxnorm = euclidnorm(n, 0, wa2);
    temp = fp;
    fp = dxnorm - delta;
    // Accept par when |D x| is close enough to delta, when it can only grow (parl = 0 and fp
    // no longer increasing below zero), or after 10 iterations.
    if (std::fabs(fp) <= p1 * delta || (parl == 0 && fp <= temp && temp < 0) || iter == 10) return;

    // Newton correction.
    for (int j = 0; j < n; ++j) {
      int l = ipvt[j];
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    for (int j = 0; j < n; ++j) {
      wa1[j] /= sdiag[j];
      double t = wa1[j];
      for (int i = j + 1; i < n; ++i)
        wa1[i] -= r[j * ldr + i] * t;
    }
    temp = euclidnorm(n, 0, wa1);
    double parc = ((fp / delta) / temp) / temp;
    if (fp > 0) parl = std::max(parl, par);
    if (fp < 0) paru = std::min(paru, par);
    par = std::max(parl, par + parc);
  }
}

} // namespace lumo
