/*
 * Collects matrix and table helpers for statistical tests, together with the Shapiro-Wilk test,
 * two convex hull routines and a polynomial evaluator. Arrays are mostly used from index 1, with
 * element 0 left unused, and several routines work in place on the caller's matrix. Some carry
 * state between calls through their parameters: randomtable keeps its checked margins and log
 * factorials behind key, and shapirowilk its coefficients behind init. The singularity check
 * builds on the rank routine, which counts eigenvalues of the correlation form.
 */
#include "numlib/matrixhelpers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/eigen.h"
#include "numlib/numlibmessage.h"
#include "numlib/randomgenerators.h"
#include "numlib/svd.h"

namespace lumo {

// Centres the known cells in place and returns the mean taken off; missing cells are neither
// counted nor changed. Cells 1, 3 and missing become -1, 1 and missing, with 2 returned. A table
// without known cells returns 0.
double subtractcellmean(TarrayDD& t, std::int32_t R, std::int32_t C) {
  double sum = 0;
  std::int64_t count = 0;
  for (std::int32_t i = 1; i <= R; ++i)
    for (std::int32_t j = 1; j <= C; ++j)
      if (t[i][j] != missingvalue) {
        sum += t[i][j];
        ++count;
      }
  if (count == 0) return 0;
  const double m = sum / double(count);
  for (std::int32_t i = 1; i <= R; ++i)
    for (std::int32_t j = 1; j <= C; ++j)
      if (t[i][j] != missingvalue) t[i][j] -= m;
  return m;
}

// Forms V diag(1/w) U' from the singular value decomposition, with reciprocals only for the values
// kept. The matrix a is working space and does not survive the call. On failure ainv is empty and
// rank is not written.
bool pseudoinverse(TarrayDD& a, std::int32_t n, TarrayDD& ainv, std::int32_t& rank) {
  ainv = TarrayDD(n + 1, n + 1);
  TarrayD w(n + 1);
  TarrayDD v(n + 1, n + 1);
  std::int32_t err = 0;
  svdecompose(a, n, n, w, v, err, false, true);
  if (err != 0) {
    ainv = TarrayDD();
    return false;
  }
  double wmax = 0;
  for (std::int32_t j = 1; j <= n; ++j)
    wmax = std::max(wmax, w[j]);
  // Rounding leaves the singular values of a singular matrix near eps times the largest, not at
  // 0; they are cut at sqrt(eps) of the largest so that they count neither in the rank nor as huge
  // reciprocals.
  const double cut = std::sqrt(std::numeric_limits<double>::epsilon()) * wmax;
  rank = 0;
  for (std::int32_t j = 1; j <= n; ++j) {
    // With singular values 4, 2 and 1e-9 the cut is about 6e-8, so the third becomes 0 and the
    // rank is 2. A zero matrix has cut 0, rank 0 and a zero inverse.
    if (w[j] <= cut) w[j] = 0;
    if (w[j] != 0) ++rank;
  }
  for (std::int32_t j = 1; j <= n; ++j)
    for (std::int32_t i = 1; i <= n; ++i)
      v[i][j] = w[j] == 0 ? 0 : v[i][j] / w[j];
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t k = 1; k <= n; ++k) {
      double sum = 0;
      // After the decomposition a holds the left singular vectors, so a[k][j] is read here as U,
      // with its indices exchanged for the transpose.
      for (std::int32_t j = 1; j <= n; ++j)
        sum += v[i][j] * a[k][j];
      ainv[i][k] = sum;
    }
  return true;
}

// Draws a random table with the given margins, cell by cell, each from its distribution given the
// cells already drawn. A call with key false checks the margins and prepares ntotal, nrowm, ncolm
// and fact; later calls rely on these, so the margins must stay the same until key is cleared.
void randomtable(std::int32_t nrow, std::int32_t ncol, const TarrayI& rowtot, const TarrayI& coltot,
                 TarrayI& jwork, TarrayII& table, bool& key, std::int32_t& ifault, std::int32_t& ntotal,
                 std::int32_t& nrowm, std::int32_t& ncolm, TarrayD& fact) {
  constexpr std::int64_t maxtotal = 200000;
  if (!key) {
    key = true;
    // ifault is set to the code of the check about to run, so an early return leaves the right
    // one. key is already true then, and later calls return at once on the non-zero ifault.
    ifault = 1;
    if (nrow <= 1) return;
    ifault = 2;
    if (ncol <= 1) return;
    std::int64_t rowsum = 0, colsum = 0;
    ifault = 3;
    for (std::int32_t i = 1; i <= nrow; ++i) {
      if (rowtot[i] <= 0) return;
      rowsum += rowtot[i];
    }
    ifault = 4;
    for (std::int32_t j = 1; j <= ncol; ++j) {
      if (coltot[j] <= 0) return;
      colsum += coltot[j];
    }
    ifault = 5;
    if (rowsum > maxtotal) return;
    // Margins that disagree would drive the remaining totals negative.
    ifault = 6;
    if (colsum != rowsum) return;
    ntotal = std::int32_t(rowsum);
    nrowm = nrow - 1;
    ncolm = ncol - 1;
    if (fact.length() < ntotal + 2) fact.setlength(ntotal + 2);
    double x = 0;
    fact[1] = 0;
    for (std::int32_t i = 1; i <= ntotal; ++i) {
      x += std::log(double(i));
      // fact[i + 1] holds ln(i!), so fact[1] is ln(0!) and every lookup below adds 1 to its count.
      fact[i + 1] = x;
    }
    ifault = 0;
  }
  if (ifault != 0) return;
  table.setlength(nrow + 1, ncol + 1);
  jwork.setlength(ncol + 1);
  for (std::int32_t j = 1; j <= ncolm; ++j)
    jwork[j] = coltot[j];
  // Products of two totals can exceed 32 bits.
  std::int64_t jc = ntotal;
  for (std::int32_t l = 1; l <= nrowm; ++l) {
    std::int64_t ia = rowtot[l], ic = jc;
    jc -= ia;
    for (std::int32_t m = 1; m <= ncolm; ++m) {
      // Here ia is what row l still has to place, id what column m still needs, and ie the total
      // left in this row and below, from column m rightwards. After the subtraction ic is the same
      // total without column m.
      const std::int64_t id = jwork[m], ie = ic;
      ic -= id;
      const std::int64_t ib = ie - ia, ii = ib - id;
      // Nothing is left from this column on, so the rest of the row is 0; ia = 0 makes the last
      // column's entry 0 too.
      if (ie == 0) {
        for (std::int32_t j = m; j <= ncolm; ++j)
          table[l][j] = 0;
        ia = 0;
        break;
      }
      // The entry from its conditional (hypergeometric) distribution: start at its rounded
      // expectation and search up and down alternately until the cumulated probability reaches u.
      double u = secondrandom();
      std::int64_t nlm = 0;
      for (bool drawn = false; !drawn;) {
        nlm = std::int64_t(double(ia) * double(id) / double(ie) + 0.5);
        double x = std::exp(fact[ia + 1] + fact[ib + 1] + fact[ic + 1] + fact[id + 1] - fact[ie + 1] -
                            fact[nlm + 1] - fact[id - nlm + 1] - fact[ia - nlm + 1] - fact[ii + nlm + 1]);
        if (x >= u) break;
        double sumprb = x, y = x;
        std::int64_t nll = nlm;
        bool upexhausted = false, downexhausted = false;
        for (;;) {
          if (!upexhausted) {
            // Neighbouring probabilities follow from a ratio, without new exponentials. Take ia =
            // id = 2, ie = 4 and u = 0.9: the start is 1 with probability 0.667, going up to 2
            // adds 0.167, going down to 0 adds 0.167 and passes u, so the entry is 0. A zero
            // product marks the end of the possible range.
            const std::int64_t j = (id - nlm) * (ia - nlm);
            if (j == 0) {
              upexhausted = true;
            } else {
              ++nlm;
              x = x * double(j) / (double(nlm) * double(ii + nlm));
              sumprb += x;
              if (sumprb >= u) {
                drawn = true;
                break;
              }
            }
          }
          if (!downexhausted) {
            const std::int64_t j = nll * (ii + nll);
            if (j == 0) {
              downexhausted = true;
            } else {
              --nll;
              y = y * double(j) / (double(id - nll) * double(ia - nll));
              sumprb += y;
              if (sumprb >= u) {
                // The code after the search reads nlm only, so an entry found on the way down is
                // copied there.
                nlm = nll;
                drawn = true;
                break;
              }
            }
          }
          if (upexhausted && downexhausted) {
            // Rounding left the sum short of u: draw again within what was summed.
            u = sumprb * secondrandom();
            break;
          }
        }
      }
      table[l][m] = std::int32_t(nlm);
      ia -= nlm;
      jwork[m] -= std::int32_t(nlm);
    }
    table[l][ncol] = std::int32_t(ia);
  }
  // The last row is not drawn: its entries are what the columns still lack, which makes the column
  // totals come out exactly.
  std::int64_t lastcolumn = coltot[ncol];
  for (std::int32_t l = 1; l <= nrowm; ++l)
    lastcolumn -= table[l][ncol];
  for (std::int32_t m = 1; m <= ncolm; ++m)
    table[nrow][m] = jwork[m];
  table[nrow][ncol] = std::int32_t(lastcolumn);
}

// Rotates the loadings a in place, one pair of factors at a time, until a whole sweep leaves every
// pair alone. t collects the rotations, so the original loadings times t give the rotated ones. h
// ends as each variable's sum of squared loadings.
void varimaxrotate(std::int32_t nf, std::int32_t nvar, TarrayEE& a, TarrayEE& t, TarrayE& h,
                   std::int32_t maxsweeps) {
  constexpr double roothalf = 0.70710678;
  constexpr double tan4degrees = 0.06993;
  t = TarrayEE(nf + 1, nf + 1);
  for (std::int32_t k = 1; k <= nf; ++k)
    t[k][k] = 1;
  h.setlength(nvar + 1);
  for (std::int32_t i = 1; i <= nvar; ++i) {
    double ss = 0;
    for (std::int32_t k = 1; k <= nf; ++k)
      ss += a[i][k] * a[i][k];
    // Rows are scaled to unit length so that each variable weighs the same in the criterion. The
    // division requires at least one non-zero loading in every row.
    h[i] = std::sqrt(ss);
    for (std::int32_t k = 1; k <= nf; ++k)
      a[i][k] /= h[i];
  }

  const std::int32_t pairs = nf * (nf - 1) / 2;
  for (std::int32_t sweep = 0;; ++sweep) {
    // Rounding can keep a pair oscillating so that no sweep skips every pair.
    if (sweep == maxsweeps) {
      numlibmessage("Varimax did not converge", messagekind::error);
      break;
    }
    std::int32_t skipped = 0;
    for (std::int32_t j = 1; j < nf; ++j)
      for (std::int32_t l = j + 1; l <= nf; ++l) {
        double A = 0, B = 0, C = 0, D = 0;
        for (std::int32_t m = 1; m <= nvar; ++m) {
          const double x = a[m][j], y = a[m][l];
          const double u = x * x - y * y, v = 2 * x * y;
          A += u;
          B += v;
          C += u * u - v * v;
          D += 2 * u * v;
        }
        // num / den is the tangent of four times the rotation angle, and the two signs decide its
        // quadrant. The branches below first find the sine and cosine from absolute values, using
        // whichever quotient is at most 1.
        const double num = D - 2 * A * B / nvar, den = C - (A * A - B * B) / nvar;
        double cos4 = 0, sin4 = 0, ct = 0, st = 0;
        bool halved = true;
        if (std::fabs(num) + std::fabs(den) <= 0) {
          ++skipped;
          continue;
        }
        if (std::fabs(num) == std::fabs(den)) {
          cos4 = sin4 = roothalf;
        } else if (std::fabs(num) > std::fabs(den)) {
          const double r = std::fabs(den / num);
          if (r < tan4degrees) {
            cos4 = 0;
            sin4 = 1;
          } else {
            sin4 = 1 / std::sqrt(r * r + 1);
            cos4 = r * sin4;
          }
        } else {
          const double r = std::fabs(num / den);
          if (r < tan4degrees) {
            // The fourfold angle is within about 4 degrees of 0 or of 180. Near 0 the pair already
            // stands at its best position and counts as skipped; near 180 it is turned by 45
            // degrees.
            if (den >= 0) {
              ++skipped;
              continue;
            }
            ct = st = roothalf;
            halved = false;
          } else {
            cos4 = std::cos(std::atan(r));
            sin4 = std::sin(std::atan(r));
          }
        }
        if (halved) {
          // Half-angle formulas lead from the fourfold angle to the double and then the single
          // one; st follows from sin 4v = 4 sin v cos v cos 2v.
          const double cos2 = std::sqrt((1 + cos4) / 2);
          ct = std::sqrt((1 + cos2) / 2);
          st = sin4 / (4 * ct * cos2);
          // A negative den puts the fourfold angle beyond 90 degrees, so v becomes 45 - v. With
          // num = 1 and den = -1, v is first 11.25 degrees and then 33.75, whose fourfold is 135.
          if (den < 0) {
            const double c = (ct + st) * roothalf, s = (ct - st) * roothalf;
            ct = c;
            st = s;
          }
          if (num < 0) st = -st;
        }
        for (std::int32_t o = 1; o <= nvar; ++o) {
          const double x = a[o][j], y = a[o][l];
          a[o][j] = x * ct + y * st;
          a[o][l] = y * ct - x * st;
        }
        for (std::int32_t o = 1; o <= nf; ++o) {
          const double x = t[o][j], y = t[o][l];
          t[o][j] = x * ct + y * st;
          t[o][l] = y * ct - x * st;
        }
      }
    if (skipped == pairs) break;
  }

  // The scaling is undone with the root before h is squared, so this order matters.
  for (std::int32_t i = 1; i <= nvar; ++i) {
    for (std::int32_t k = 1; k <= nf; ++k)
      a[i][k] *= h[i];
    h[i] *= h[i];
  }
}

// Replaces the distances below the diagonal of d by their ranks, ties sharing the mean rank;
// distances 5, 2, 2 become 3, 1.5, 1.5. The rest of d is neither read nor changed. inorder, when
// given, receives the pairs in ascending order of distance.
void rankdistances(TarrayDD& d, std::int32_t n, const std::function<void(double done, double total)>& step,
                   const std::function<void(std::int32_t i, std::int32_t j, double rank)>& inorder) {
  struct pairvalue {
    double v;
    std::int32_t row, column;
  };
  const auto m = static_cast<std::int64_t>(n) * (n - 1) / 2;
  // The work in units of one pair's copy: the copies in, about m log2 m comparisons, the ranks out.
  const double sorting = static_cast<double>(m) * std::max(1.0, std::log2(static_cast<double>(m)));
  const double total = sorting + 2.0 * static_cast<double>(m);
  auto tell = [&](double done) {
    if (step) step(done, total);
  };
  std::vector<pairvalue> pairs;
  pairs.reserve(static_cast<std::size_t>(std::max<std::int64_t>(m, 0)));
  for (std::int32_t i = 2; i <= n; ++i) {
    for (std::int32_t j = 1; j < i; ++j)
      pairs.push_back({d[i][j], i, j});
    tell(static_cast<double>(pairs.size()));
  }
  // Every sort gives the same ranks (ties take their mean rank wherever they fall), so the quick
  // one is used; NaN goes last so that the order stays strict. Every 65536th comparison tells step.
  std::int64_t compared = 0;
  std::sort(pairs.begin(), pairs.end(), [&](const pairvalue& a, const pairvalue& b) {
    if ((++compared & 0xFFFF) == 0)
      tell(static_cast<double>(m) + std::min(static_cast<double>(compared), sorting));
    return a.v < b.v || (std::isnan(b.v) && !std::isnan(a.v));
  });
  TarrayD v(m + 1);
  for (std::int64_t k = 1; k <= m; ++k)
    v[k] = pairs[static_cast<std::size_t>(k - 1)].v;
  double ties = 0;
  // The count passes as a 32-bit number, which holds the pairs of up to 65536 objects.
  rankties(static_cast<std::int32_t>(m), v, ties);
  for (std::int64_t k = 1; k <= m; ++k) {
    const pairvalue& p = pairs[static_cast<std::size_t>(k - 1)];
    d[p.row][p.column] = v[k];
    if (inorder) inorder(p.row, p.column, v[k]);
    if ((k & 0xFFFF) == 0) tell(static_cast<double>(m) + sorting + static_cast<double>(k));
  }
  tell(total);
}

// Mean rank between groups (rb) and within them (rw), given nb and nw such pairs. As total is the
// sum of all ranks, only the within part is summed. For g = 1, 1, 2 with ranks 1 for pair (2,1), 2
// for (3,1) and 3 for (3,2), total is 6, rw is 1 and rb is 2.5.
void anosimranks(const TarrayDD& r, const TarrayI& g, std::int32_t n, std::int32_t nw, std::int32_t nb,
                 double& rb, double& rw, double total) {
  double within = 0;
  for (std::int32_t i = 2; i <= n; ++i)
    for (std::int32_t j = 1; j < i; ++j)
      if (g[i] == g[j]) within += r[i][j];
  rb = (total - within) / nb;
  // Without two members in some group there is no within pair, and the mean is set to 0 instead of
  // dividing by 0.
  rw = nw == 0 ? 0 : within / nw;
}

// Returns hull vertices in hx and hy from index 1, starting at the lowest point and running
// counterclockwise; the start is not repeated at the end. Without valid points both arrays hold
// just the unused element 0.
void convexhull(const TarrayD& x, const TarrayD& y, TarrayD& hx, TarrayD& hy) {
  const std::ptrdiff_t np = std::min(x.length(), y.length()) - 1;
  // The distinct valid points in index order: sorting by coordinates finds the repeats, and the
  // stable sort keeps the first of each run.
  std::vector<std::ptrdiff_t> order;
  for (std::ptrdiff_t j = 1; j <= np; ++j)
    if (!ismissing(x[j]) && !ismissing(y[j]) && !std::isnan(x[j]) && !std::isnan(y[j])) order.push_back(j);
  std::stable_sort(order.begin(), order.end(), [&](std::ptrdiff_t p, std::ptrdiff_t q) {
    return x[p] < x[q] || (x[p] == x[q] && y[p] < y[q]);
  });
  std::vector<std::ptrdiff_t> kept;
  for (std::size_t k = 0; k < order.size(); ++k)
    if (k == 0 || x[order[k]] != x[order[k - 1]] || y[order[k]] != y[order[k - 1]]) kept.push_back(order[k]);
  // Back to index order, because the lowest index wins both among equally low starting points and
  // among collinear candidates.
  std::sort(kept.begin(), kept.end());
  std::vector<double> px, py;
  for (std::ptrdiff_t j : kept) {
    px.push_back(x[j]);
    py.push_back(y[j]);
  }
  const std::size_t count = px.size();

  std::vector<std::size_t> hull;
  if (count > 0) {
    std::size_t start = 0;
    for (std::size_t k = 1; k < count; ++k)
      if (py[k] < py[start]) start = k;
    hull.push_back(start);
    // Gift wrap: from p, the first candidate d with no point strictly to the right of p -> d.
    std::size_t p = start;
    for (std::size_t step = 0; step < count; ++step) {
      std::size_t next = count;
      for (std::size_t d = 0; d < count && next == count; ++d) {
        if (d == p) continue;
        const double dx = px[d] - px[p], dy = py[d] - py[p];
        bool acceptable = true;
        for (std::size_t u = 0; u < count && acceptable; ++u)
          if (u != d && u != p && dx * (py[u] - py[p]) - dy * (px[u] - px[p]) < 0) acceptable = false;
        if (acceptable) next = d;
      }
      // A single point finds no candidate and leaves next at count; otherwise the wrap closes on
      // reaching the start again.
      if (next == count || next == start) break;
      hull.push_back(next);
      p = next;
    }
  }
  hx = TarrayD(std::ptrdiff_t(hull.size()) + 1);
  hy = TarrayD(std::ptrdiff_t(hull.size()) + 1);
  for (std::size_t k = 0; k < hull.size(); ++k) {
    hx[std::ptrdiff_t(k) + 1] = px[hull[k]];
    hy[std::ptrdiff_t(k) + 1] = py[hull[k]];
  }
}

// Area of the hull of the valid, finite points, found independently of convexhull by sorting.
// Fewer than three distinct points, or points all on one line, give 0.
double convexhullarea(const TarrayD& x, const TarrayD& y) {
  const std::ptrdiff_t np = std::min(x.length(), y.length()) - 1;
  std::vector<std::pair<double, double>> p;
  p.reserve(static_cast<std::size_t>(std::max<std::ptrdiff_t>(np, 0)));
  for (std::ptrdiff_t j = 1; j <= np; ++j)
    if (!ismissing(x[j]) && !ismissing(y[j]) && std::isfinite(x[j]) && std::isfinite(y[j]))
      p.emplace_back(x[j], y[j]);
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  const std::size_t n = p.size();
  if (n < 3) return 0;
  // Andrew's monotone chain: the lower hull left to right, then the upper hull back; a point that
  // does not make a strict left turn (collinear or repeated) is dropped, so edges carry no extra
  // vertices.
  auto cross = [](const std::pair<double, double>& o, const std::pair<double, double>& a,
                  const std::pair<double, double>& b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
  };
  std::vector<std::pair<double, double>> h(2 * n);
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
      --k;
    h[k++] = p[i];
  }
  // lower protects the finished lower hull: the upper pass may not remove its last point, which is
  // the rightmost one and is therefore not added again.
  for (std::size_t i = n - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(h[k - 2], h[k - 1], p[i]) <= 0)
      --k;
    h[k++] = p[i];
  }
  // h[k - 1] is the first point again. The shoelace about the first vertex, so that large
  // coordinates (map units) keep their digits.
  if (k < 4) return 0;
  double twice = 0;
  // Sums the triangles from h[0], leaving out the closing copy of the first point. A unit square
  // has k = 5 and two triangles, twice = 2 and area 1.
  for (std::size_t i = 1; i + 2 < k; ++i)
    twice += cross(h[0], h[i], h[i + 1]);
  return 0.5 * twice;
}

// Horner's scheme with the constant term first: coefficients -2.273 and 0.459 at x = 10 give
// 2.317.
double polyvalue(const double* c, std::int32_t n, double x) {
  if (n < 1) return 0;
  double result = c[n - 1];
  for (std::int32_t i = n - 2; i >= 0; --i)
    result = result * x + c[i];
  return result;
}

// Computes W and its p value for x[1..N1] in ascending order, from a sample of N of which N - N1
// are censored at the upper end. A negative w on entry means that -w is a known W and only the p
// value is wanted; x is then not read. Returns before the statistic leave pw at 1, and w at 1
// unless it came in negative.
void shapirowilk(bool& init, const TarrayD& x, std::int32_t N, std::int32_t N1, std::int32_t N2, TarrayD& a,
                 double& w, double& pw) {
  static const double c1[6] = {0.0, 0.221157, -0.147981, -2.071190, 4.434685, -2.706056};
  static const double c2[6] = {0.0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633};
  static const double c3[4] = {0.5440, -0.39978, 0.025054, -6.714e-4};
  static const double c4[4] = {1.3822, -0.77857, 0.062767, -0.0020322};
  static const double c5[4] = {-1.5861, -0.31082, -0.083751, 0.0038915};
  static const double c6[3] = {-0.4803, -0.082676, 0.0030302};
  static const double c7[2] = {0.164, 0.533};
  static const double c8[2] = {0.1736, 0.315};
  static const double c9[2] = {0.256, -0.00635};
  static const double g[2] = {-2.273, 0.459};
  constexpr double z90 = 1.2816, z95 = 1.6449, z99 = 2.3263, zm = 1.7509, zss = 0.56268;
  constexpr double bf1 = 0.8378, xx90 = 0.556, xx95 = 0.622;
  constexpr double sqrth = 0.70711, th = 0.375, small = 1e-19, pi6 = 1.909859, stqr = 1.047198;

  pw = 1;
  if (w >= 0) w = 1;
  const double an = N;
  const std::int32_t nn2 = N / 2;
  if (N2 < nn2 || N < 3) return;
  // The coefficients depend on N alone. A caller that repeats the test with the same N keeps init
  // true and reuses a; another N needs init false.
  if (!init) {
    if (a.length() < N2 + 1) a.setlength(N2 + 1);
    if (N == 3) {
      a[1] = sqrth;
    } else {
      std::vector<double> m(N2 + 1);
      double summ2 = 0;
      for (std::int32_t i = 1; i <= N2; ++i) {
        m[i] = normalquantile((i - th) / (an + 0.25));
        summ2 += m[i] * m[i];
      }
      summ2 *= 2;
      const double ssumm2 = std::sqrt(summ2), rsn = 1 / std::sqrt(an);
      const double a1 = polyvalue(c1, 6, rsn) - m[1] / ssumm2;
      std::int32_t i1 = 0;
      double fac = 0;
      if (N > 5) {
        i1 = 3;
        const double a2 = -m[2] / ssumm2 + polyvalue(c2, 6, rsn);
        // The outermost coefficients come from polynomials, one for N = 4 and 5 and two above
        // that. fac scales the remaining ones so that the squares over both halves still sum to 1.
        fac = std::sqrt((summ2 - 2 * m[1] * m[1] - 2 * m[2] * m[2]) / (1 - 2 * a1 * a1 - 2 * a2 * a2));
        a[2] = a2;
      } else {
        i1 = 2;
        fac = std::sqrt((summ2 - 2 * m[1] * m[1]) / (1 - 2 * a1 * a1));
      }
      a[1] = a1;
      for (std::int32_t i = i1; i <= nn2; ++i)
        a[i] = -m[i] / fac;
    }
    init = true;
  }
  if (N1 < 3) return;
  const std::int32_t ncens = N - N1;
  if (ncens < 0 || (ncens > 0 && N < 20)) return;
  const double delta = ncens / an;
  if (delta > 0.8) return;

  // The coefficient of x[i] is -a[i] in the lower half and a[N + 1 - i] in the upper half.
  auto coefficient = [&a, N](std::int32_t i) {
    const std::int32_t j = N + 1 - i;
    return i == j ? 0.0 : i < j ? -a[i] : a[j];
  };
  double w1 = 0;
  if (w < 0) {
    w1 = 1 + w;
  } else {
    const double range = x[N1] - x[1];
    // Practically equal values have no usable spread, and dividing by their range would fail.
    if (range < small) return;
    double sa = 0, sx = 0;
    for (std::int32_t i = 1; i <= N1; ++i) {
      sa += coefficient(i);
      sx += x[i] / range;
    }
    sa /= N1;
    sx /= N1;
    double ssa = 0, ssx = 0, sax = 0;
    for (std::int32_t i = 1; i <= N1; ++i) {
      const double asa = coefficient(i) - sa, xsx = x[i] / range - sx;
      ssa += asa * asa;
      ssx += xsx * xsx;
      sax += asa * xsx;
    }
    // 1 - W in this form keeps its precision when W is very near 1.
    const double ssassx = std::sqrt(ssa * ssx);
    w1 = (ssassx - sax) * (ssassx + sax) / (ssa * ssx);
  }
  w = 1 - w1;

  if (N == 3) {
    // With three values the distribution is known in closed form: W = 0.75 gives 0 and W = 1 gives
    // 1. The maximum removes a slightly negative result from rounding.
    pw = std::max(0.0, pi6 * (std::asin(std::sqrt(w)) - stqr));
    return;
  }
  double y = std::log(w1);
  const double xx = std::log(an);
  double m = 0, s = 1;
  if (N <= 11) {
    const double gamma = polyvalue(g, 2, an);
    // The transformation below takes the logarithm of gamma - y, so y must stay under gamma. For N
    // = 4 gamma is -0.437, and 1 - W from about 0.646 upwards gets the smallest p directly.
    if (y >= gamma) {
      pw = small;
      return;
    }
    y = -std::log(gamma - y);
    m = polyvalue(c3, 4, an);
    s = std::exp(polyvalue(c4, 4, an));
  } else {
    m = polyvalue(c5, 4, xx);
    s = std::exp(polyvalue(c6, 3, xx));
  }
  if (ncens > 0) {
    // Censoring by the proportion delta moves the mean and spread of the normalised statistic.
    const double ld = -std::log(delta), bf = 1 + xx * bf1;
    const double z90f = z90 + bf * std::pow(polyvalue(c7, 2, std::pow(xx90, xx)), ld);
    const double z95f = z95 + bf * std::pow(polyvalue(c8, 2, std::pow(xx95, xx)), ld);
    const double z99f = z99 + bf * std::pow(polyvalue(c9, 2, xx), ld);
    const double zfm = (z90f + z95f + z99f) / 3;
    // A least-squares line through the three shifted percentage points against the normal ones:
    // zsd is its slope and zbar its intercept.
    const double zsd = (z90 * (z90f - zfm) + z95 * (z95f - zfm) + z99 * (z99f - zfm)) / zss;
    const double zbar = zfm - zsd * zm;
    m += zbar * s;
    s *= zsd;
  }
  // Small W means a large y, so the upper tail is the p value.
  pw = normaltail((y - m) / s, true);
}

// Returns the first variable whose variance is not positive, -1 when all variances are positive
// but the variables are linearly dependent, and 0 for full rank. Diagonal entries 2, 0, 3 give 2.
// The negated comparison also catches NaN.
std::int32_t singularcovariance(const TarrayDD& a, std::int32_t n) {
  for (std::int32_t j = 1; j <= n; ++j)
    if (!(a[j][j] > 0)) return j;
  return covariancerank(a, n) < n ? -1 : 0;
}

// Counts the independent variables among those with positive variance; the others are left out,
// which also keeps the divisions below defined.
std::int32_t covariancerank(const TarrayDD& a, std::int32_t n) {
  std::vector<std::int32_t> kept;
  for (std::int32_t j = 1; j <= n; ++j)
    if (a[j][j] > 0) kept.push_back(j);
  const auto m = static_cast<std::int32_t>(kept.size());
  if (m == 0) return 0;
  // The correlation form is free of the variables' scales; its eigenvalues sum to m.
  TarrayDD c(m + 1, m + 1, 0.0), v(m + 1, m + 1, 0.0);
  for (std::int32_t i = 1; i <= m; ++i)
    for (std::int32_t j = 1; j <= m; ++j) {
      const std::int32_t ki = kept[static_cast<std::size_t>(i - 1)],
                         kj = kept[static_cast<std::size_t>(j - 1)];
      c[i][j] = a[ki][kj] / std::sqrt(a[ki][ki] * a[kj][kj]);
    }
  TarrayD e(m + 1, 0.0);
  std::int32_t nrot = 0;
  jacobieigen(c, m, e, v, nrot, false);
  std::int32_t rank = 0;
  // An absolute limit is enough since the eigenvalues average 1. Two perfectly correlated
  // variables have eigenvalues 2 and 0, hence rank 1, even if rounding moves the 0 slightly.
  for (std::int32_t j = 1; j <= m; ++j)
    if (e[j] >= 1e-10) ++rank;
  return rank;
}

}  // namespace lumo
