/*
 * Groups rows either around means or around medoids, with element 0 of the arrays left out of the
 * results. On the means side kmeanscentres draws starting centres, kmeanspasses alternates
 * nearest-centre assignment with clusterstats until the clusters settle, and withinss and totalss
 * measure the spread. On the medoid side pambuild fills mm, pamswap improves it in place and
 * pamassign turns it into a clustering, so they run in that order on the same matrix. These three
 * read distances through distancecolumns, which each call builds afresh. Searches for a minimum
 * replace the best only on a strictly smaller value, which settles ties by order and keeps NaN
 * from winning.
 */
#include "numlib/partition.h"

#include <algorithm>
#include <limits>

#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

// Start value of the minimum searches over medoids; a distance or sum at or above it never wins a
// search, so the code below has fallbacks for that.
constexpr double sentinel = 2147483647.0;
// Bounds the redrawing of a centre, which could otherwise go on forever when the data have fewer
// distinct rows than clusters.
constexpr std::int64_t maxdraws = 1000001;
constexpr std::int64_t maxpasses = 1000000;
// Above this many cached distances the passes recompute every distance instead; the results are
// the same, only the saving on unmoved centres is lost.
constexpr std::int64_t maxcached = 25'000'000;

// The distances dist(j, x) as rows of contiguous values over j: the matrix itself when it is
// symmetric, else its transpose, so that the searches over j read along memory.
class distancecolumns {
public:
  // Compares the pairs below the diagonal exactly. A NaN there is unequal even to itself, so such
  // a matrix is transposed. The break leaves the inner loop only; the outer one ends through its
  // test of symmetric_.
  distancecolumns(const TarrayDD& cmat, std::int32_t m) : cmat_(cmat) {
    for (std::int32_t i = 1; i <= m && symmetric_; ++i)
      for (std::int32_t j = 1; j < i; ++j)
        if (!(cmat[i][j] == cmat[j][i])) {
          symmetric_ = false;
          break;
        }
    if (symmetric_) return;
    transposed_ = TarrayDD(m + 1, m + 1);
    for (std::int32_t j = 1; j <= m; ++j)
      for (std::int32_t x = 1; x <= m; ++x)
        transposed_[x][j] = cmat[j][x];
  }
  // column(x)[j] = dist(j, x).
  const double* column(std::int32_t x) const { return symmetric_ ? cmat_[x] : transposed_[x]; }

private:
  // Held by reference, not copied: the matrix must outlive this object and stay unchanged while
  // columns are read.
  const TarrayDD& cmat_;
  TarrayDD transposed_;
  bool symmetric_ = true;
};

// Copies v[1..] into column j; the row count comes from z, so v must be at least as long as z has
// rows.
void setcolumn(TarrayDD& z, std::int32_t j, const TarrayD& v) {
  for (std::ptrdiff_t k = 1; k < z.length(); ++k)
    z[k][j] = v[k];
}

}  // namespace

// Both pointers address element 0, which is skipped; n = 0 gives 0.
double normdiff(const double* vec1, const double* vec2, std::int32_t n) {
  double s = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    const double t = vec1[k] - vec2[k];
    s += t * t;
  }
  return std::sqrt(s);
}

void sqrDist(const TarrayDD& xx, const TarrayD& z, TarrayD& dd) {
  const std::ptrdiff_t d = xx.length() - 1, n = xx.width() - 1;
  // Keeps an array of the right size, so that repeated calls from kmeanspasses do not allocate
  // anew.
  if (dd.length() != n + 1) dd = TarrayD(n + 1);
  double* out = dd.data();
  std::fill(out + 1, out + n + 1, 0.0);
  // Variable by variable over blocks of rows that stay in the cache; each row's sum still runs over
  // the variables in order.
  constexpr std::ptrdiff_t block = 2048;
  // With n = 5000 the blocks are rows 1..2048, 2049..4096 and 4097..5000. The split changes the
  // order in which rows are visited, not the order of additions within a row.
  for (std::ptrdiff_t first = 1; first <= n; first += block) {
    const std::ptrdiff_t last = std::min(n, first + block - 1);
    for (std::ptrdiff_t k = 1; k <= d; ++k) {
      const double* x = xx[k];
      const double zk = z[k];
      for (std::ptrdiff_t i = first; i <= last; ++i) {
        const double t = x[i] - zk;
        out[i] += t * t;
      }
    }
  }
}

// A centre lies across the rows of z, so each one is gathered into col before normdiff can walk
// it.
void nearest(const TarrayDD& z, const TarrayD& xi, TarrayD& zj, std::int32_t& j, double& d) {
  const std::ptrdiff_t dims = z.length() - 1, nc = z.width() - 1;
  TarrayD col(dims + 1);
  auto distance = [&](std::ptrdiff_t c) {
    for (std::ptrdiff_t k = 1; k <= dims; ++k)
      col[k] = z[k][c];
    return normdiff(xi.data(), col.data(), static_cast<std::int32_t>(dims));
  };
  j = 1;
  if (nc > 1) {
    double best = distance(1);
    for (std::ptrdiff_t c = 2; c <= nc; ++c)
      if (const double dc = distance(c); dc < best) {
        best = dc;
        j = static_cast<std::int32_t>(c);
      }
    d = best;
  }
  zj = TarrayD(dims + 1);
  for (std::ptrdiff_t k = 1; k <= dims; ++k)
    zj[k] = z[k][j];
}

// Cluster numbers index sizes and z directly and must lie in 0..nc. Number 0, which kmeanspasses
// gives a row with no distance below 1e40, falls into element and column 0 and leaves the means of
// clusters 1..nc untouched.
void clusterstats(const TarrayDD& xx, const TarrayI& c, std::int32_t nc, TarrayI& sizes, TarrayDD& z) {
  const std::ptrdiff_t d = xx.length() - 1, n = xx.width() - 1;
  sizes = TarrayI(nc + 1, 0);
  for (std::ptrdiff_t i = 1; i <= n; ++i)
    ++sizes[c[i]];
  z = TarrayDD(d + 1, nc + 1, 0.0);
  for (std::ptrdiff_t k = 1; k <= d; ++k) {
    const double* x = xx[k];
    double* zk = z[k];
    for (std::ptrdiff_t i = 1; i <= n; ++i)
      zk[c[i]] += x[i];
    // An emptied cluster divides 0 by 0: its NaN centre is never nearer than another.
    for (std::int32_t j = 1; j <= nc; ++j)
      zk[j] /= sizes[j];
  }
}

void kmeanscentres(const TarrayDD& xx, std::int32_t nc, TarrayDD& z, TarrayI* rows) {
  const std::ptrdiff_t d = xx.length() - 1, n = xx.width() - 1;
  // The zeros matter: nearest searches all nc columns, including those not yet drawn, so a row of
  // zeros counts as already taken and is drawn again until the limit.
  z = TarrayDD(d + 1, nc + 1, 0.0);
  if (rows) *rows = TarrayI(nc + 1, 0);
  TarrayD xi(d + 1), zj;
  for (std::int32_t j = 1; j <= nc; ++j) {
    std::int32_t r = 0, found = 0;
    double dist = 0;
    std::int64_t draws = 0;
    do {
      r = 1 + secondrandomint(static_cast<std::int32_t>(n));
      ++draws;
      for (std::ptrdiff_t k = 1; k <= d; ++k)
        xi[k] = xx[k][r];
      // With one column nearest leaves dist as it is, here 0, and the loop would run on to the
      // draw limit.
      if (nc == 1) break;
      nearest(z, xi, zj, found, dist);
    } while (dist == 0 && draws < maxdraws);
    // After the last permitted draw the row is accepted even at distance 0, so centres can
    // coincide.
    setcolumn(z, j, xi);
    if (rows) (*rows)[j] = r;
  }
}

// Each pass assigns every row to its nearest centre, counts the rows whose cluster differs from
// the pass before, and then replaces z by the means of the new clusters. On return z therefore
// belongs to the returned c.
std::int64_t kmeanspasses(const TarrayDD& xx, std::int32_t nc, TarrayDD& z, TarrayI& c,
                          const std::function<void(std::int64_t passes)>& step) {
  const std::ptrdiff_t d = xx.length() - 1, n = xx.width() - 1;
  // The product is taken in 64 bits, as nc times n may exceed 32. Ten centres and 2,000,000 rows
  // make 20,000,000 distances and are cached; thirteen centres make 26,000,000 and are not.
  const bool cached = static_cast<std::int64_t>(nc) * n <= maxcached;
  // dist[j] holds the squared distances of every row to centre j.
  std::vector<TarrayD> dist(cached ? static_cast<std::size_t>(nc) + 1 : 0);
  for (TarrayD& v : dist)
    v = TarrayD(n + 1, 0.0);
  TarrayDD zold(d + 1, nc + 1, 0.0);
  TarrayI next(n + 1, 0), sizes;
  c = TarrayI(n + 1, 0);
  TarrayD centre(d + 1), row(n + 1);
  std::int64_t passes = 0;
  std::int64_t changed = 0;
  do {
    if (step) step(passes);
    if (cached) {
      for (std::int32_t j = 1; j <= nc; ++j) {
        bool moved = false;
        for (std::ptrdiff_t k = 1; k <= d && !moved; ++k)
          moved = !(z[k][j] == zold[k][j]);
        if (!moved) continue;
        for (std::ptrdiff_t k = 1; k <= d; ++k)
          centre[k] = z[k][j];
        sqrDist(xx, centre, dist[static_cast<std::size_t>(j)]);
      }
      // Row minima and clusters start over in each pass, as a kept distance may now belong to a
      // centre that is no longer nearest.
      std::fill(row.begin() + 1, row.end(), 1e40);
      std::fill(next.begin() + 1, next.end(), 0);
      for (std::int32_t j = 1; j <= nc; ++j) {
        const double* dj = dist[static_cast<std::size_t>(j)].data();
        for (std::ptrdiff_t i = 1; i <= n; ++i)
          if (dj[i] < row[i]) {
            row[i] = dj[i];
            next[i] = j;
          }
      }
    } else {
      for (std::ptrdiff_t i = 1; i <= n; ++i) {
        double best = 1e40;
        next[i] = 0;
        for (std::int32_t j = 1; j <= nc; ++j) {
          // Squares are added in the same order of variables as in sqrDist, so both branches
          // compare the same sums.
          double s = 0;
          for (std::ptrdiff_t k = 1; k <= d; ++k) {
            const double t = xx[k][i] - z[k][j];
            s += t * t;
          }
          if (s < best) {
            best = s;
            next[i] = j;
          }
        }
      }
    }
    // Must come before clusterstats overwrites z: zold has to hold the centres for which the
    // cached distances were computed.
    zold = z;
    changed = 0;
    // c starts as zeros, so in the first pass each row that found a cluster counts as changed.
    for (std::ptrdiff_t i = 1; i <= n; ++i)
      if (next[i] != c[i]) ++changed;
    c = next;
    clusterstats(xx, c, nc, sizes, z);
    ++passes;
  } while (changed > 0 && nc != 1 && passes <= maxpasses);
  return passes;
}

// For one variable with values 1, 2, 6 in clusters 1, 1, 2 the centres are 1.5 and 6, and the sum
// is 0.25 + 0.25 + 0 = 0.5.
double withinss(const TarrayDD& xx, const TarrayI& c, const TarrayDD& z) {
  const std::ptrdiff_t d = xx.length() - 1, n = xx.width() - 1;
  double s = 0;
  for (std::ptrdiff_t i = 1; i <= n; ++i)
    for (std::ptrdiff_t k = 1; k <= d; ++k) {
      const double t = xx[k][i] - z[k][c[i]];
      s += t * t;
    }
  return s;
}

// For the values 1, 2, 6 the mean is 3 and the sum 4 + 1 + 9 = 14. The deviations need the
// finished means, hence two runs over the data.
double totalss(const TarrayDD& xx) {
  const std::ptrdiff_t d = xx.length() - 1, n = xx.width() - 1;
  TarrayD means(d + 1, 0.0);
  for (std::ptrdiff_t k = 1; k <= d; ++k) {
    double s = 0;
    for (std::ptrdiff_t i = 1; i <= n; ++i)
      s += xx[k][i];
    means[k] = s / static_cast<double>(n);
  }
  double s = 0;
  for (std::ptrdiff_t i = 1; i <= n; ++i)
    for (std::ptrdiff_t k = 1; k <= d; ++k) {
      const double t = xx[k][i] - means[k];
      s += t * t;
    }
  return s;
}

// Greedy: a medoid once taken is not reconsidered here, which is left to pamswap. Each slot needs
// a row not yet taken, so k must not exceed m.
void pambuild(const TarrayDD& cmat, std::int32_t m, std::int32_t k, TarrayI& mm,
              const std::function<void(double done, double total)>& step) {
  // The first medoid's sums count as one slot of candidates.
  const double total = double(k) * m;
  const distancecolumns dist(cmat, m);
  mm = TarrayI(k + 1, 0);
  std::vector<char> medoid(static_cast<std::size_t>(m) + 1, 0);
  std::int32_t first = 0;
  double best = sentinel;
  for (std::int32_t i = 1; i <= m; ++i) {
    if (step) step(i - 1, total);
    const double* col = dist.column(i);
    double s = 0;
    for (std::int32_t j = 1; j <= m; ++j)
      if (j != i) s += col[j];
    if (s < best) {
      best = s;
      first = i;
    }
  }
  // Sums that are all NaN or beyond the sentinel still leave a medoid: the lowest row.
  if (first == 0) first = 1;
  mm[1] = first;
  medoid[static_cast<std::size_t>(first)] = 1;
  // D[j] is the distance from row j to its nearest medoid so far; each new medoid can only lower
  // it.
  TarrayD D(m + 1);
  for (std::int32_t j = 1; j <= m; ++j)
    D[j] = dist.column(first)[j];
  for (std::int32_t slot = 2; slot <= k; ++slot) {
    std::int32_t chosen = 0;
    best = sentinel;
    for (std::int32_t cand = 1; cand <= m; ++cand) {
      if (step) step(double(slot - 1) * m + cand - 1, total);
      if (medoid[static_cast<std::size_t>(cand)]) continue;
      const double* col = dist.column(cand);
      double t = 0;
      for (std::int32_t j = 1; j <= m; ++j)
        if (!medoid[static_cast<std::size_t>(j)] && j != cand) {
          // Only rows that the candidate would serve better count: with D[j] = 4 a distance of 1
          // adds -3, while a distance of 6 adds nothing.
          const double gain = col[j] - D[j];
          if (gain < 0) t += gain;
        }
      // A candidate that helps no row scores 0, still below the sentinel, so the lowest such row
      // is taken when no candidate brings a gain.
      if (t < best) {
        best = t;
        chosen = cand;
      }
    }
    if (chosen == 0)
      for (std::int32_t cand = 1; cand <= m && chosen == 0; ++cand)
        if (!medoid[static_cast<std::size_t>(cand)]) chosen = cand;
    mm[slot] = chosen;
    medoid[static_cast<std::size_t>(chosen)] = 1;
    const double* col = dist.column(chosen);
    // Medoid rows can be skipped, since the search above no longer reads their D.
    for (std::int32_t j = 1; j <= m; ++j)
      if (!medoid[static_cast<std::size_t>(j)] && col[j] < D[j]) D[j] = col[j];
  }
}

// Each round tries every pair of medoid and non-medoid, then makes the single best swap. D and E
// are rebuilt from mm at the start of the next round, so nothing has to be updated after a swap.
std::int32_t pamswap(const TarrayDD& cmat, std::int32_t m, std::int32_t k, TarrayI& mm, std::int32_t maxswaps,
                     const std::function<void(std::int32_t swaps, double done)>& step) {
  const distancecolumns dist(cmat, m);
  std::vector<char> medoid(static_cast<std::size_t>(m) + 1);
  TarrayD D(m + 1), E(m + 1);
  // For the medoid under trial: each row's term kind (0 none, 1 served elsewhere, 2 served by it).
  std::vector<char> kind(static_cast<std::size_t>(m) + 1);
  std::int32_t swaps = 0;
  while (swaps < maxswaps) {
    std::fill(medoid.begin(), medoid.end(), 0);
    for (std::int32_t s = 1; s <= k; ++s)
      medoid[static_cast<std::size_t>(mm[s])] = 1;
    for (std::int32_t j = 1; j <= m; ++j) {
      // Nearest and second nearest medoid distance in one run: distances 4, 2, 3 give D = 2 and E
      // = 3. With k = 1 E stays at the sentinel, as there is no other medoid to fall back on.
      double dj = sentinel, ej = sentinel;
      for (std::int32_t s = 1; s <= k; ++s) {
        const double x = dist.column(mm[s])[j];
        if (x < dj) {
          ej = dj;
          dj = x;
        } else if (x < ej)
          ej = x;
      }
      D[j] = dj;
      E[j] = ej;
    }
    double bestT = 0;
    std::int32_t bestslot = 0, besth = 0;
    for (std::int32_t s = 1; s <= k; ++s) {
      const std::int32_t i = mm[s];
      const double* coli = dist.column(i);
      // The kind depends on the medoid given up and not on its replacement, so it is settled once
      // per slot. The exact comparison with D works because D was copied from these same columns.
      for (std::int32_t j = 1; j <= m; ++j) {
        char& kj = kind[static_cast<std::size_t>(j)];
        kj = 0;
        if (medoid[static_cast<std::size_t>(j)] && j != i) continue;
        if (coli[j] > D[j])
          kj = 1;
        else if (coli[j] == D[j])
          kj = 2;
      }
      for (std::int32_t h = 1; h <= m; ++h) {
        if (step) step(swaps, (double(s - 1) * m + h - 1) / (double(k) * m));
        if (medoid[static_cast<std::size_t>(h)]) continue;
        const double* colh = dist.column(h);
        double T = 0;
        for (std::int32_t j = 1; j <= m; ++j) {
          const char kj = kind[static_cast<std::size_t>(j)];
          if (kj == 1) {
            // A row served elsewhere moves only if h is nearer: D = 2 and distance 1.5 add -0.5.
            const double g = colh[j] - D[j];
            T += g < 0 ? g : 0.0;
          } else if (kj == 2)
            T += (colh[j] < E[j] ? colh[j] : E[j]) - D[j];
        }
        if (T < bestT) {
          bestT = T;
          bestslot = s;
          besth = h;
        }
      }
    }
    // bestT started at 0, so no slot here means that no swap lowers the total deviation.
    if (bestslot == 0) break;
    mm[bestslot] = besth;
    ++swaps;
  }
  return swaps;
}

double pamassign(const TarrayDD& cmat, std::int32_t m, std::int32_t k, const TarrayI& mm,
                 TarrayI& clustering) {
  const distancecolumns dist(cmat, m);
  clustering = TarrayI(m + 1, 0);
  std::vector<char> medoid(static_cast<std::size_t>(m) + 1, 0);
  for (std::int32_t s = 1; s <= k; ++s)
    medoid[static_cast<std::size_t>(mm[s])] = 1;
  double total = 0;
  for (std::int32_t j = 1; j <= m; ++j) {
    double best = sentinel;
    std::int32_t slot = 0;
    for (std::int32_t s = 1; s <= k; ++s)
      if (const double x = dist.column(mm[s])[j]; x < best) {
        best = x;
        slot = s;
      }
    // No medoid nearer than the sentinel (NaN or huge distances): the lowest slot.
    if (slot == 0) {
      slot = 1;
      best = dist.column(mm[1])[j];
    }
    clustering[j] = slot;
    // Medoid rows add nothing to the total, whatever the diagonal of the matrix holds.
    if (!medoid[static_cast<std::size_t>(j)]) total += best;
  }
  return total;
}

}  // namespace lumo
