/*
 * Turns a matrix of distances between rows into the ingredients of two neighbour-based
 * ordinations. On the UMAP side, fuzzygraph finds a width per point by bisection and averages the
 * memberships into a symmetric matrix P; CE_gradient then sets P against a layout, using a curve
 * such as find_ab fits, and SpectralEmbedding supplies a starting layout. On the ISOMAP side,
 * isomapscaling runs neighbour graph, shortest paths, centring and eigenanalysis in that order.
 * Both sides pick neighbours through nearestneighbours, and the functions share no state beyond
 * their arguments.
 */
#include "numlib/nonlinearembed.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numlib/eigenprogress.h"
#include "numlib/lapack.h"
#include "numlib/levenbergUnit.h"
#include "numlib/numlibmessage.h"
#include "numlib/pcoord.h"

namespace lumo {

void nearestneighbours(const TarrayDD& dist, std::int32_t n, std::int32_t i, std::int32_t k,
                       std::vector<std::int32_t>& found) {
  // Cleared before the early return, since callers reuse one vector for every point: with k = 0
  // the neighbours of the previous point must not survive.
  found.clear();
  if (k <= 0) return;
  // Sorting by (value, number) gives what k rounds of a strictly-smaller search find, in
  // n log k rather than k n steps.
  std::vector<std::pair<double, std::int32_t>> candidates;
  candidates.reserve(std::size_t(n));
  const double* row = dist[i];
  for (std::int32_t j = 1; j <= n; ++j)
    if (j != i && row[j] < nonlinearsentinel) candidates.emplace_back(row[j], j);
  // With 3 candidates and k = 5 only 3 are taken, which keeps the middle iterator of the partial
  // sort within the vector.
  const std::size_t take = std::min(candidates.size(), std::size_t(k));
  std::partial_sort(candidates.begin(), candidates.begin() + std::ptrdiff_t(take), candidates.end());
  for (std::size_t c = 0; c < take; ++c)
    found.push_back(candidates[c].second);
}

namespace umap {

TarrayD nearestdistances(const TarrayDD& dist, std::int32_t n) {
  TarrayD rho(n + 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    // A point with no other point below the sentinel, as when n = 1, keeps the sentinel itself as
    // its nearest distance.
    double best = nonlinearsentinel;
    for (std::int32_t j = 1; j <= n; ++j)
      if (j != i && dist[i][j] < best) best = dist[i][j];
    rho[i] = best;
  }
  return rho;
}

void prob_high_dim(TarrayD& ans, double sigma, std::int32_t dist_row, const TarrayDD& dist,
                   const TarrayD& rho, std::int32_t n) {
  ans.setlength(n + 1);
  // Distances count from the nearest neighbour, so that neighbour has membership exp(0) = 1
  // whatever sigma is. A point 2 farther away gets exp(-2) = 0.135 at sigma = 1.
  const double r = rho[dist_row];
  for (std::int32_t j = 1; j <= n; ++j)
    ans[j] = std::exp(-std::max(dist[dist_row][j] - r, 0.0) / sigma);
}

double k(const TarrayD& prob, std::int32_t n) {
  double s = 0;
  for (std::int32_t j = 1; j <= n; ++j)
    s += prob[j];
  return std::pow(2.0, s);
}

double sigma_binary_search(std::int32_t dist_row, double fixed_k, const TarrayDD& dist, const TarrayD& rho,
                           std::int32_t n) {
  // The memberships grow with sigma, so a sum that is too small raises the lower end. The first
  // trial is 500, the next 250 or 750. Sigma is a midpoint above 0, at least 1000/2^20 or about
  // 0.00095, so the division by it in prob_high_dim is defined.
  double lower = 0, upper = 1000, sigma = 0;
  TarrayD memberships(n + 1);
  for (int round = 0; round < 20; ++round) {
    sigma = (lower + upper) / 2;
    prob_high_dim(memberships, sigma, dist_row, dist, rho, n);
    // An infinite 2^sum is not below the target, so sigma moves down as for any large value.
    const double kk = k(memberships, n);
    if (kk < fixed_k)
      lower = sigma;
    else
      upper = sigma;
    if (std::fabs(fixed_k - kk) <= 1e-5) break;
  }
  return sigma;
}

TarrayDD fuzzygraph(const TarrayDD& dist, std::int32_t n, double nneighbour,
                    const std::function<void(double done, double total)>& progress) {
  const TarrayD rho = nearestdistances(dist, n);
  TarrayDD P(n + 1, n + 1);
  TarrayD row(n + 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    if (progress) progress(i - 1, n);
    const double sigma = sigma_binary_search(i, nneighbour, dist, rho, n);
    prob_high_dim(row, sigma, i, dist, rho, n);
    std::copy(row.begin() + 1, row.end(), P[i] + 1);
  }
  // The mean of both one-sided memberships, made in place.
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = i; j <= n; ++j) {
      // Both cells are read before either is written, and j starts at i so that each pair is
      // averaged once: 1 and 0.4 give 0.7 on both sides.
      const double m = (P[i][j] + P[j][i]) / 2;
      P[i][j] = m;
      P[j][i] = m;
    }
  return P;
}

void find_ab(double& a, double& b, double min_dist) {
  constexpr int m = 1000;
  TarrayD x(m + 1), y(m + 1);
  for (int i = 1; i <= m; ++i) {
    x[i] = (i - 1) / 100.0;
    y[i] = min_dist > x[i] ? 1.0 : std::exp(min_dist - x[i]);
  }
  // The parameters are zero-based, unlike the one-based points x and y: a is par[0] and b is
  // par[1].
  TarrayD par(2);
  par[0] = 1;
  par[1] = 1;
  levmarstatus status;
  levmarfit(2, par, x, y, m, 99, true, levmarcontrol{}, status, 0);
  a = par[0];
  b = par[1];
}

void SpectralEmbedding(const TarrayDD& dist, TarrayDD& y, std::int32_t n, std::int32_t n_neighb, bool kernel,
                       const std::function<void(double done, double total)>& progress) {
  TarrayDD W(n + 1, n + 1);
  std::vector<std::int32_t> found;
  for (std::int32_t i = 1; i <= n; ++i) {
    // Before the decomposition: nothing done yet, but a stopped task ends here.
    if (progress) progress(0, 1);
    // An edge is set both ways even if only one point chose the other, so a point can end up with
    // more than n_neighb edges.
    nearestneighbours(dist, n, i, n_neighb, found);
    for (std::int32_t j : found) {
      W[i][j] = 1;
      W[j][i] = 1;
    }
  }
  if (kernel) {
    double m = -nonlinearsentinel;
    for (std::int32_t i = 1; i <= n; ++i)
      for (std::int32_t j = 1; j < i; ++j)
        if (dist[i][j] > m) m = dist[i][j];
    // All distances 0: no width to scale by, the graph stays unweighted.
    if (m != 0)
      for (std::int32_t i = 1; i <= n; ++i)
        for (std::int32_t j = 1; j <= n; ++j)
          if (W[i][j] == 1) W[i][j] = std::exp(-dist[i][j] / (0.02 * m));
  }
  TarrayD D(n + 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    double s = 0;
    for (std::int32_t j = 1; j <= n; ++j)
      s += W[i][j];
    D[i] = s;
  }
  // L is another name for W, so the Laplacian overwrites the weights; the degrees in D must be
  // complete before this loop.
  TarrayDD& L = W;
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 1; j <= n; ++j)
      L[i][j] = i == j ? D[i] - W[i][i] : -W[i][j];
  // A point without edges has a zero row and column already; it is left undivided.
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 1; j <= n; ++j)
      if (D[i] != 0 && D[j] != 0) L[i][j] = L[i][j] / std::sqrt(D[i]) / std::sqrt(D[j]);
  TarrayD d;
  TarrayDD v;
  // The start takes the vectors of the second and third smallest eigenvalues; at large orders only
  // those two are found.
  if (n >= lapackorder && lapackallowed()) {
    if (progress ? lapackeigen(L, n, d, v, progress, 2, 3) : lapackeigen(L, n, d, v, 2, 3)) {
      orientcolumns(v, n, 2);
      for (std::int32_t j = 1; j <= n; ++j)
        for (std::int32_t c = 1; c <= 2; ++c)
          y[j][c] = v[j][c];
      return;
    }
    // An iteration that does not converge leaves a start that says so rather than another solver
    // on a matrix it has destroyed.
    numlibmessage("Eigenanalysis did not converge", messagekind::error);
    return;
  }
  if (progress)
    pcoeigen(L, n, d, v, nullptr, progress);
  else
    pcoeigen(L, n, d, v);
  // Here the eigenvalues descend, so the smallest is in column n and the two wanted are in n - 1
  // and n - 2: columns 9 and 8 for n = 10. The branch above asked for just these two and finds
  // them in columns 1 and 2.
  for (std::int32_t j = 1; j <= n; ++j)
    for (std::int32_t c = 1; c <= 2; ++c)
      y[j][c] = n - c >= 1 ? v[j][n - c] : 0;
}

void complementproduct(const TarrayDD& P, const TarrayDD& Z, std::int32_t n, std::int32_t from,
                       std::int32_t to, TarrayDD& Q) {
  std::vector<double> r(std::size_t(n) + 1);
  for (std::int32_t i = from; i <= to; ++i) {
    const double* p = P[i];
    // 1 - P depends on the row alone, so it is formed once here and reused for all n columns.
    for (std::int32_t l = 1; l <= n; ++l)
      r[l] = 1 - p[l];
    double* q = Q[i];
    // Four columns at once, each summed over l in order: independent sums the processor overlaps,
    // the same bits whichever rows a call is given.
    std::int32_t j = 1;
    // For n = 10 this handles columns 1 to 4 and 5 to 8; the loop after it takes 9 and 10.
    for (; j + 3 <= n; j += 4) {
      const double *z0 = Z[j], *z1 = Z[j + 1], *z2 = Z[j + 2], *z3 = Z[j + 3];
      double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
      for (std::int32_t l = 1; l <= n; ++l) {
        const double rl = r[l];
        s0 += rl * z0[l];
        s1 += rl * z1[l];
        s2 += rl * z2[l];
        s3 += rl * z3[l];
      }
      q[j] = s0;
      q[j + 1] = s1;
      q[j + 2] = s2;
      q[j + 3] = s3;
    }
    for (; j <= n; ++j) {
      const double* z = Z[j];
      double s = 0;
      for (std::int32_t l = 1; l <= n; ++l)
        s += r[l] * z[l];
      q[j] = s;
    }
  }
}

void CE_gradient(TarrayDD& ans, const TarrayDD& P, const TarrayDD& Y, double a, double b, std::int32_t n,
                 const productsplit& product, const std::function<void(std::int32_t row)>& step) {
  TarrayDD s(n + 1, n + 1), Z(n + 1, n + 1), Q(n + 1, n + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 1; j <= n; ++j) {
      const double dx = Y[i][1] - Y[j][1], dy = Y[i][2] - Y[j][2];
      s[i][j] = dx * dx + dy * dy;
      // The 0.001 bounds the value at 1000 where two points coincide, which includes the whole
      // diagonal.
      Z[i][j] = 1 / (s[i][j] + 0.001);
    }
  if (product)
    product(P, Z, n, Q);
  else
    complementproduct(P, Z, n, 1, n, Q);
  for (std::int32_t i = 1; i <= n; ++i) {
    // The diagonal is cleared before summing, so that a point does not repel itself and the row is
    // scaled to sum to 1 over the other points.
    Q[i][i] = 0;
    double sum = 0;
    for (std::int32_t j = 1; j <= n; ++j)
      sum += Q[i][j];
    for (std::int32_t j = 1; j <= n; ++j)
      Q[i][j] /= sum;
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    if (step) step(i);
    double g1 = 0, g2 = 0;
    for (std::int32_t j = 1; j <= n; ++j) {
      const double sij = s[i][j];
      const double inv = 1 / (a * std::pow(sij, b) + 1);
      // sij is a squared distance, hence the exponent b rather than 2b. The 1e-8 keeps the power
      // finite at sij = 0 when b < 1; without it the term j = i would be 0 times infinity, a NaN
      // that spoils the row's sums.
      const double fact = a * P[i][j] * std::pow(sij + 1e-8, b - 1) - Q[i][j];
      g1 += (Y[i][1] - Y[j][1]) * fact * inv;
      g2 += (Y[i][2] - Y[j][2]) * fact * inv;
    }
    ans[i][1] = 2 * b * g1;
    ans[i][2] = 2 * b * g2;
  }
}

}  // namespace umap

TarrayDD geodesicdistances(const TarrayDD& dist, std::int32_t n, std::int32_t k,
                           const std::function<void(double done, double total)>& progress) {
  TarrayDD G(n + 1, n + 1, nonlinearsentinel);
  for (std::int32_t i = 1; i <= n; ++i)
    G[i][i] = 0;
  // The neighbour searches, n log k each, count as a twentieth of the paths' n^2 per point.
  std::vector<std::int32_t> found;
  for (std::int32_t j = 1; j <= n; ++j) {
    if (progress) progress(0.05 * (j - 1), n);
    nearestneighbours(dist, n, j, k, found);
    for (std::int32_t m : found) {
      // Both directions take the same value, so the graph is symmetric even where only one point
      // lists the other.
      G[j][m] = dist[j][m];
      G[m][j] = dist[j][m];
    }
  }
  for (std::int32_t h = 1; h <= n; ++h) {
    if (progress) progress(0.05 * n + 0.95 * (h - 1), n);
    // This row can be read while G is being updated: its own diagonal is 0, so the pass i = h
    // offers gh[m] only its present value.
    const double* gh = G[h];
    for (std::int32_t i = 1; i <= n; ++i) {
      double* gi = G[i];
      const double gih = gi[h];
      // The exact comparison works because the sentinel is stored and never computed with. A
      // missing leg cannot shorten a path; legs of 2 and 3 replace a sentinel by 5.
      if (gih == nonlinearsentinel) continue;
      for (std::int32_t m = 1; m <= n; ++m) {
        const double ghm = gh[m];
        if (ghm == nonlinearsentinel) continue;
        const double t = gih + ghm;
        if (gi[m] > t) gi[m] = t;
      }
    }
  }
  return G;
}

bool isomapscaling(const TarrayDD& dist, std::int32_t n, std::int32_t k, TarrayD& d, TarrayDD& v,
                   const std::function<void(double done, double total)>& progress) {
  // The paths take the first 40 % of the work, the decomposition the rest: both grow with n^3.
  std::function<void(double, double)> paths, decomposition;
  // Both wrappers stay empty without a progress function, so the tests for one further down still
  // hold. Halfway through the paths reports 0.2, halfway through the decomposition 0.7.
  if (progress) {
    paths = [&](double done, double total) { progress(0.4 * done / total, 1); };
    decomposition = [&](double done, double total) { progress(0.4 + 0.6 * done / total, 1); };
  }
  TarrayDD G = geodesicdistances(dist, n, k, paths);
  // Checked before squaring, after which a missing path would be just another large finite number.
  // Returning here also leaves d and v unwritten.
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t m = 1; m <= n; ++m)
      if (G[i][m] == nonlinearsentinel) return false;
  // A geodesic distance of 3 becomes -4.5, the form that transform then centres in place for the
  // eigenanalysis.
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t m = 1; m <= n; ++m)
      G[i][m] = -0.5 * G[i][m] * G[i][m];
  transform(G, n);
  if (decomposition)
    pcoeigen(G, n, d, v, nullptr, decomposition);
  else
    pcoeigen(G, n, d, v);
  return true;
}

}  // namespace lumo
