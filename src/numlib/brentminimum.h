// Brent's one-dimensional minimisation, shared by the fits that search a bracketed minimum:
// parabolic steps through the three best points where they stay inside the bracket and shrink fast
// enough, golden-section steps otherwise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace lumo {

// The bracket (ax, bx, cx) has bx between the ends and f(bx) below f at both. A step is at least
// tol |x| + zeps. Returns the smallest value found and its abscissa in xmin; converged is false
// when itmax iterations did not settle, and the last point is then returned.
template <class F>
double brentminimum(double ax, double bx, double cx, double tol, double zeps, const F& f, double& xmin,
                    bool& converged, int itmax = 100) {
  constexpr double cgold = 0.381966;
  auto sign = [](double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); };
  double a = std::min(ax, cx), b = std::max(ax, cx);
  double x = bx, w = bx, v = bx;
  double fx = f(x), fw = fx, fv = fx;
  double d = 0, e = 0;
  converged = true;
  for (int iter = 1; iter <= itmax; ++iter) {
    const double xm = 0.5 * (a + b);
    const double tol1 = tol * std::fabs(x) + zeps, tol2 = 2 * tol1;
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
      xmin = x;
      return fx;
    }
    bool golden = true;
    if (std::fabs(e) > tol1) {
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      const double etemp = e;
      e = d;
      if (!(std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x))) {
        golden = false;
        d = p / q;
        const double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = sign(tol1, xm - x);
      }
    }
    if (golden) {
      e = x >= xm ? a - x : b - x;
      d = cgold * e;
    }
    const double u = std::fabs(d) >= tol1 ? x + d : x + sign(tol1, d);
    const double fu = f(u);
    if (fu <= fx) {
      if (u >= x)
        a = x;
      else
        b = x;
      v = w;
      w = x;
      x = u;
      fv = fw;
      fw = fx;
      fx = fu;
    } else {
      if (u < x)
        a = u;
      else
        b = u;
      if (fu <= fw || w == x) {
        v = w;
        w = u;
        fv = fw;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  converged = false;
  xmin = x;
  return fx;
}

// Downhill bracketing of a minimum of f from ax and bx: golden-ratio steps with parabolic
// extrapolation reaching at most 100 times the last step beyond cx. On return f(bx) lies below
// f(ax) and f(cx), with the three values in fa, fb and fc.
template <class F>
void mnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc, const F& f) {
  constexpr double gold = 1.618034, glimit = 100, tiny = 1e-20;
  auto sign = [](double a, double b) { return b > 0 ? std::fabs(a) : -std::fabs(a); };
  fa = f(ax);
  fb = f(bx);
  if (fb > fa) {
    std::swap(ax, bx);
    std::swap(fa, fb);
  }
  cx = bx + gold * (bx - ax);
  fc = f(cx);
  while (fb >= fc) {
    const double r = (bx - ax) * (fb - fc), q = (bx - cx) * (fb - fa);
    double u = bx - ((bx - cx) * q - (bx - ax) * r) / (2 * sign(std::max(std::fabs(q - r), tiny), q - r));
    const double ulim = bx + glimit * (cx - bx);
    double fu;
    if ((bx - u) * (u - cx) > 0) {
      fu = f(u);
      if (fu < fc) {
        ax = bx;
        bx = u;
        fa = fb;
        fb = fu;
        return;
      }
      if (fu > fb) {
        cx = u;
        fc = fu;
        return;
      }
      u = cx + gold * (cx - bx);
      fu = f(u);
    } else if ((cx - u) * (u - ulim) > 0) {
      fu = f(u);
      if (fu < fc) {
        bx = cx;
        cx = u;
        u = cx + gold * (cx - bx);
        fb = fc;
        fc = fu;
        fu = f(u);
      }
    } else if ((u - ulim) * (ulim - cx) >= 0) {
      u = ulim;
      fu = f(u);
    } else {
      u = cx + gold * (cx - bx);
      fu = f(u);
    }
    ax = bx;
    bx = cx;
    cx = u;
    fa = fb;
    fb = fc;
    fc = fu;
  }
}

// Brent's minimisation inside the bracket of mnbrak, 100 iterations at most; when they run out
// the search ends with the point it reached, after a line on the standard output.
template <class F>
double brent(double ax, double bx, double cx, double tol, double& xmin, const F& f) {
  bool converged = true;
  const double fx = brentminimum(ax, bx, cx, tol, 1e-10, f, xmin, converged);
  if (!converged) {
    std::puts("pause in routine BRENT - too many iterations");
    std::fflush(stdout);
  }
  return fx;
}

}  // namespace lumo
