/*
 * Factors a matrix in place into U, w and V, and solves least squares from the factors. The public
 * decomposition calls share one routine and differ in what they run at its fixed points: events, a
 * checkpoint, a progress report or nothing. A caller decomposes, checks err, may set small w to 0
 * or reorder, and then solves. Column j of U, w[j] and column j of V must stay together through
 * all of this.
 */
#include "numlib/svd.h"

#include <algorithm>
#include <cmath>

#include "numlib/eventloop.h"
#include "numlib/numlibmessage.h"

namespace lumo {

namespace {

// |a| with the sign of b, b = 0 counting as positive.
double sign(double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

// A QR step count of this value with the value still coupled means failure.
constexpr int maxiterationcount = 100;

// Golub-Reinsch: Householder bidiagonalisation, accumulation of both transformations, then
// implicitly shifted QR on the bidiagonal form for k = n down to 1.
// yield runs at the fixed points, about 3n + min(m, n) of them.
void golubreinsch(TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, std::int32_t& err,
                  const std::function<void()>& yield, bool quiet) {
  // e holds the elements above the diagonal, e[i] next to w[i]; during the reduction its later
  // elements also serve as scratch. The max keeps the sizes positive for a negative n.
  TarrayD e(std::max(n, 0) + 1), sums(std::max(n, 0) + 1);
  double g = 0, scale = 0, anorm = 0;
  int l = 0;

  for (int i = 1; i <= n; i++) {
    yield();
    l = i + 1;
    // g and scale still belong to the row reflection of the previous pass, which ended in this
    // element; on the first pass both are 0, hence e[1] = 0.
    e[i] = scale * g;
    g = scale = 0;
    double s = 0;
    if (i <= m) {
      // Dividing by the sum of magnitudes keeps the squares in range, and the factor is put back
      // into w[i] and the column afterwards. A column (3, 4) has scale 7, s = 25/49 and g = -5/7,
      // so w[i] = -5.
      for (int k = i; k <= m; k++)
        scale += std::fabs(a[k][i]);
      if (scale != 0) {
        for (int k = i; k <= m; k++) {
          a[k][i] /= scale;
          s += a[k][i] * a[k][i];
        }
        double f = a[i][i];
        // g takes the sign opposite to f so that f - g cannot cancel. h is then negative, minus
        // half the squared length of the reflection vector, which is why the update below adds
        // sums[j] * aki instead of subtracting.
        g = -sign(std::sqrt(s), f);
        double h = f * g - s;
        a[i][i] = f - g;
        // Column i against every later column, walking the rows once each: the same sums in the
        // same order as column by column, without striding down a tall matrix once per column.
        for (int j = l; j <= n; j++)
          sums[j] = 0;
        for (int k = i; k <= m; k++) {
          const double aki = a[k][i];
          const double* row = a[k];
          for (int j = l; j <= n; j++)
            sums[j] += aki * row[j];
        }
        for (int j = l; j <= n; j++)
          sums[j] /= h;
        for (int k = i; k <= m; k++) {
          const double aki = a[k][i];
          double* row = a[k];
          for (int j = l; j <= n; j++)
            row[j] += sums[j] * aki;
        }
        for (int k = i; k <= m; k++)
          a[k][i] *= scale;
      }
    }
    w[i] = scale * g;
    g = scale = 0;
    s = 0;
    if (i <= m && i != n) {
      for (int k = l; k <= n; k++)
        scale += std::fabs(a[i][k]);
      if (scale != 0) {
        for (int k = l; k <= n; k++) {
          a[i][k] /= scale;
          s += a[i][k] * a[i][k];
        }
        double f = a[i][l];
        g = -sign(std::sqrt(s), f);
        double h = f * g - s;
        a[i][l] = f - g;
        // e[l..n] is free here: e[l] gets its real value at the start of the next pass, and the
        // others in later ones.
        for (int k = l; k <= n; k++)
          e[k] = a[i][k] / h;
        for (int j = l; j <= m; j++) {
          s = 0;
          for (int k = l; k <= n; k++)
            s += a[j][k] * a[i][k];
          for (int k = l; k <= n; k++)
            a[j][k] += s * e[k];
        }
        for (int k = l; k <= n; k++)
          a[i][k] *= scale;
      }
    }
    // The largest row sum of the bidiagonal form, the yardstick for what counts as negligible
    // later.
    anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(e[i]));
  }

  // Right-hand transformations into v.
  for (int i = n; i >= 1; i--) {
    // The reflections are applied from last to first, so only the block from l on has to be
    // touched. g and l come from the pass before: g = e[i + 1], l = i + 1. Dividing by a[i][l] and
    // g equals dividing by the h of the reduction; g = 0 means row i had no reflection.
    yield();
    if (i < n) {
      if (g != 0) {
        // Two divisions, so that a tiny a[i][l] cannot underflow the product.
        for (int j = l; j <= n; j++)
          v[j][i] = (a[i][j] / a[i][l]) / g;
        for (int j = l; j <= n; j++) {
          double s = 0;
          for (int k = l; k <= n; k++)
            s += a[i][k] * v[k][j];
          for (int k = l; k <= n; k++)
            v[k][j] += s * v[k][i];
        }
      }
      for (int j = l; j <= n; j++)
        v[i][j] = v[j][i] = 0;
    }
    v[i][i] = 1;
    g = e[i];
    l = i;
  }

  // Left-hand transformations into a.
  for (int i = std::min(m, n); i >= 1; i--) {
    yield();
    l = i + 1;
    g = w[i];
    for (int j = l; j <= n; j++)
      a[i][j] = 0;
    if (g != 0) {
      g = 1 / g;
      for (int j = l; j <= n; j++)
        sums[j] = 0;
      // Row i of the later columns was cleared just above and would add nothing, so the sum starts
      // at row l.
      for (int k = l; k <= m; k++) {
        const double aki = a[k][i];
        const double* row = a[k];
        for (int j = l; j <= n; j++)
          sums[j] += aki * row[j];
      }
      for (int j = l; j <= n; j++)
        sums[j] = (sums[j] / a[i][i]) * g;
      for (int k = i; k <= m; k++) {
        const double aki = a[k][i];
        double* row = a[k];
        for (int j = l; j <= n; j++)
          row[j] += sums[j] * aki;
      }
      // Column i of U is the reflection applied to a unit vector: the stored vector divided by
      // w[i], plus 1 on the diagonal. With w[i] = 0 the column becomes that unit vector.
      for (int j = i; j <= m; j++)
        a[j][i] *= g;
    } else {
      for (int j = i; j <= m; j++)
        a[j][i] = 0;
    }
    a[i][i] += 1;
  }

  // True when x is lost in rounding beside anorm: with anorm = 1, 1e-17 is negligible and 1e-15 is
  // not.
  auto negligible = [anorm](double x) { return std::fabs(x) + anorm == anorm; };
  for (int k = n; k >= 1; k--) {
    yield();
    for (int its = 1;; its++) {
      // The split point. e[1] is 0 by construction; l = 1 ends the search whatever the
      // comparisons give, so it never leaves the arrays.
      bool cancel = true;
      int nm = 0;
      // Walks up from k to find the block l..k that is still coupled. A negligible e[l] separates
      // it as it stands; a negligible w[l - 1] requires e[l] to be rotated away first.
      for (l = k; l >= 1; l--) {
        nm = l - 1;
        if (l == 1 || negligible(e[l])) {
          cancel = false;
          break;
        }
        if (negligible(w[nm])) break;
      }
      if (cancel) {
        // With c = 0 the first pass stores 0 in e[l] and carries its old value in f, which the
        // rotations push along the rows until it is negligible. Column nm of a takes part in each
        // of them, so the product is unchanged.
        double c = 0, s = 1;
        for (int i = l; i <= k; i++) {
          double f = s * e[i];
          e[i] = c * e[i];
          if (negligible(f)) break;
          g = w[i];
          double h = hypotenuse(f, g);
          w[i] = h;
          h = 1 / h;
          c = g * h;
          s = -f * h;
          for (int j = 1; j <= m; j++) {
            double y = a[j][nm], z = a[j][i];
            a[j][nm] = y * c + z * s;
            a[j][i] = z * c - y * s;
          }
        }
      }
      double z = w[k];
      // The value stands alone. A negative one is made positive by turning its column of v, which
      // leaves the product unchanged. Testing this before the step limit accepts a value that
      // separates on the last count.
      if (l == k) {
        if (z < 0) {
          w[k] = -z;
          for (int j = 1; j <= n; j++)
            v[j][k] = -v[j][k];
        }
        break;
      }
      if (its == maxiterationcount) {
        err = 1;
        if (!quiet) numlibmessage("SVD did not converge", messagekind::error);
        return;
      }
      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = e[nm];
      double h = e[k];
      // The shift comes from the lower end of the block and speeds up convergence. The split
      // search went past e[k], w[nm] and w[l] without finding them negligible, which is what
      // allows dividing by them. sign(g, f) gives both terms one sign, so their sum cannot cancel.
      double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
      g = hypotenuse(f, 1);
      f = ((x - z) * (x + z) + h * ((y / (f + sign(g, f))) - h)) / x;
      double c = 1, s = 1;
      // Each pass makes two rotations, one on columns j and i of v and one on the same columns of
      // a, pushing the unwanted element one place down until it leaves the block.
      for (int j = l; j <= nm; j++) {
        int i = j + 1;
        g = e[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = hypotenuse(f, h);
        e[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        for (int jj = 1; jj <= n; jj++) {
          x = v[jj][j];
          z = v[jj][i];
          v[jj][j] = x * c + z * s;
          v[jj][i] = z * c - x * s;
        }
        z = hypotenuse(f, h);
        w[j] = z;
        // With f and h both 0 any rotation will do, so the previous c and s stay.
        if (z != 0) {
          z = 1 / z;
          c = f * z;
          s = h * z;
        }
        // x and y are also scratch in the vector loops: x is set anew after the loop over v, and y
        // is read before the loop over a overwrites it.
        f = c * g + s * y;
        x = c * y - s * g;
        for (int jj = 1; jj <= m; jj++) {
          y = a[jj][j];
          z = a[jj][i];
          a[jj][j] = y * c + z * s;
          a[jj][i] = z * c - y * s;
        }
      }
      e[l] = 0;
      e[k] = f;
      w[k] = x;
    }
  }
}

void backsubstitute(const TarrayDD& u, const TarrayD& w, const TarrayDD& v, int m, int n, const TarrayD& b,
                    TarrayD& x) {
  // The work vector is sized by n itself, whatever size the caller declares.
  TarrayD t(std::max(n, 0) + 1);
  // t = diag(1/w) U^T b. A w of 0 gives a component of 0 instead of a division, which yields the
  // solution of least norm.
  for (int j = 1; j <= n; j++) {
    double s = 0;
    if (w[j] != 0) {
      for (int i = 1; i <= m; i++)
        s += u[i][j] * b[i];
      s /= w[j];
    }
    t[j] = s;
  }
  for (int j = 1; j <= n; j++) {
    double s = 0;
    for (int jj = 1; jj <= n; jj++)
      s += v[j][jj] * t[jj];
    x[j] = s;
  }
}

}  // namespace

double hypotenuse(double a, double b) {
  double p = std::fabs(a), q = std::fabs(b);
  if (p < q) std::swap(p, q);
  if (p == 0) return 0;
  // The ratio is at most 1, so its square cannot overflow: 3e200 and 4e200 give r = 0.75 and 4e200
  // * 1.25 = 5e200.
  double r = q / p;
  return p * std::sqrt(1 + r * r);
}

void svdecompose(TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, std::int32_t& err, bool processmessages,
                 bool quiet, const std::function<void()>& checkpoint) {
  golubreinsch(
      a, m, n, w, v, err,
      [processmessages, &checkpoint] {
        // The work is done in place, so a throw from checkpoint can leave a, w and v partly
        // transformed.
        if (processmessages) numlibprocessmessages();
        if (checkpoint) checkpoint();
      },
      quiet);
}

void svdecompose(TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, std::int32_t& err,
                 const std::function<void(double, double)>& step, bool quiet) {
  // One step per column in the reduction, in the accumulation of v and in the diagonalisation,
  // plus min(m, n) for U: m = 5, n = 3 gives 12, reported as done = 0 to 11. step is called
  // untested, so it must hold a function.
  const double total = 3.0 * n + std::min(m, n);
  double done = 0;
  golubreinsch(
      a, m, n, w, v, err, [&] { step(done++, total); }, quiet);
}

void svdecomposeext(TarrayEE& a, int m, int n, TarrayE& w, TarrayEE& v, std::int32_t& err, bool quiet) {
  golubreinsch(
      a, m, n, w, v, err, [] {}, quiet);
}

void svdsolve(const TarrayDD& u, const TarrayD& w, const TarrayDD& v, int m, int n, int /*mp*/, int /*np*/,
              const TarrayD& b, TarrayD& x) {
  backsubstitute(u, w, v, m, n, b, x);
}

void svdsolveext(const TarrayEE& u, const TarrayE& w, const TarrayEE& v, int m, int n, int /*mp*/, int /*np*/,
                 const TarrayE& b, TarrayE& x) {
  backsubstitute(u, w, v, m, n, b, x);
}

void svdreorder(TarrayDD& u, TarrayDD& v, TarrayD& w, int m, int n) {
  // Shell sort with gaps 1, 4, 13 and so on: n = 5 stops at 13, and the passes then use 4 and 1.
  // Whole columns of u and v move with their w.
  int inc = 1;
  do {
    inc = inc * 3 + 1;
  } while (inc <= n);
  TarrayD su(std::max(m, 0) + 1), sv(std::max(n, 0) + 1);
  do {
    inc /= 3;
    for (int i = inc + 1; i <= n; i++) {
      double sw = w[i];
      for (int k = 1; k <= m; k++)
        su[k] = u[k][i];
      for (int k = 1; k <= n; k++)
        sv[k] = v[k][i];
      int j = i;
      while (w[j - inc] < sw) {
        w[j] = w[j - inc];
        for (int k = 1; k <= m; k++)
          u[k][j] = u[k][j - inc];
        for (int k = 1; k <= n; k++)
          v[k][j] = v[k][j - inc];
        j -= inc;
        // Leaves before w[j - inc] would be read below index 1.
        if (j <= inc) break;
      }
      w[j] = sw;
      for (int k = 1; k <= m; k++)
        u[k][j] = su[k];
      for (int k = 1; k <= n; k++)
        v[k][j] = sv[k];
    }
  } while (inc > 1);
  // Turning column k in both u and v leaves the product as it was. For m + n = 5 three negative
  // entries are enough, for 4 it also takes three.
  for (int k = 1; k <= n; k++) {
    int negatives = 0;
    for (int i = 1; i <= m; i++)
      if (u[i][k] < 0) negatives++;
    for (int j = 1; j <= n; j++)
      if (v[j][k] < 0) negatives++;
    if (negatives > (m + n) / 2) {
      for (int i = 1; i <= m; i++)
        u[i][k] = -u[i][k];
      for (int j = 1; j <= n; j++)
        v[j][k] = -v[j][k];
    }
  }
}

}  // namespace lumo
