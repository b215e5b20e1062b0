/*
 * Fits a line to points by least trimmed squares, seeking the coefficients whose h smallest
 * squared residuals have the least sum, with h just over half of n. fastlts standardises the
 * columns, ltsplan sizes the search, ltssearch runs it, and the result is scaled back to the
 * data's units. The search starts from exact fits through p rows and improves them by
 * concentration steps: refit on the h rows of least residual, then choose those rows again. From
 * 600 rows on, it first works in random groups, then on their union, then on the full data. The
 * support routines above it work on one-based arrays, and several overwrite their input.
 */
#include "numlib/fastlts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "numlib/numlibmessage.h"
#include "numlib/randomgenerators.h"

namespace lumo {

// ---- support routines ----

double findq(TarrayD& aw, int ncas, int k, TarrayI& index) {
  // Positions are numbered afresh on each call, so index refers to the order aw had on entry to
  // this call, not to an earlier one.
  for (int i = 1; i <= ncas; ++i)
    index[i] = i;
  int l = 1, r = ncas;
  while (l < r) {
    // Quickselect: partition around aw[k] and go on in the part that holds position k. At the end
    // aw[1..k] are no larger than aw[k] and index[1..k] tells where those k values stood, in no
    // particular order.
    const double x = aw[k];
    int i = l, j = r;
    do {
      // Neither scan tests its bounds: both stop at a value equal to x, and x itself is in the
      // range at the first pass.
      while (aw[i] < x)
        ++i;
      while (x < aw[j])
        --j;
      if (i <= j) {
        std::swap(aw[i], aw[j]);
        std::swap(index[i], index[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    // When k falls in the gap between j and i both bounds move, l passes r and the loop ends.
    if (j < k) l = i;
    if (k < i) r = j;
  }
  return aw[k];
}

// The median, at the price of reordering aa. For n = 4 it averages the 2nd and 3rd smallest; the
// second findq may work on the reordered array because the values are the same. Needs n of at
// least 1.
double amdan(TarrayD& aa, int n, TarrayI& index2) {
  if (n % 2 == 1) return findq(aa, n, (n + 1) / 2, index2);
  const double lower = findq(aa, n, n / 2, index2);
  const double upper = findq(aa, n, n / 2 + 1, index2);
  return (lower + upper) / 2;
}

// Any correct ascending sort leaves the same sequence of values, so the library sort stands in for
// the Shell sort: the robust fit sorts every residual vector of up to n values many times.
void shsort(TarrayD& a, int n) {
  if (n > 1) std::sort(a.data() + 1, a.data() + n + 1);
}

void ishsort(TarrayI& a, int kk) {
  if (kk > 1) std::sort(a.data() + 1, a.data() + kk + 1);
}

// Keys whose unsigned order is the numbers' order: a negative number's bits all turned, a positive
// one's sign bit set. Eight counting passes over their bytes, each skipped when every key has the
// same byte there.
void radixsort(const double* from, int n, double* to, std::vector<std::uint64_t>& keys,
               std::vector<std::uint64_t>& spare) {
  if (n <= 0) return;
  constexpr std::uint64_t sign = std::uint64_t(1) << 63;
  // One pass fills all eight histograms. They stay valid throughout, since the later passes
  // reorder the keys but do not change them.
  std::uint32_t counts[8][256] = {};
  for (int i = 0; i < n; ++i) {
    std::uint64_t u = std::bit_cast<std::uint64_t>(from[i]);
    u ^= (u & sign) ? ~std::uint64_t(0) : sign;
    keys[i] = u;
    for (int b = 0; b < 8; ++b)
      ++counts[b][(u >> (8 * b)) & 0xFF];
  }
  std::uint64_t* in = keys.data();
  std::uint64_t* out = spare.data();
  for (int b = 0; b < 8; ++b) {
    std::uint32_t* c = counts[b];
    const std::uint32_t first = c[(in[0] >> (8 * b)) & 0xFF];
    if (first == std::uint32_t(n)) continue;
    std::uint32_t at = 0;
    // Turns counts into first output places: 2, 0, 3 becomes 0, 2, 2.
    for (int d = 0; d < 256; ++d) {
      const std::uint32_t k = c[d];
      c[d] = at;
      at += k;
    }
    // Must run upwards: keys with equal bytes then keep the order the lower bytes gave them, on
    // which the next pass builds.
    for (int i = 0; i < n; ++i)
      out[c[(in[i] >> (8 * b)) & 0xFF]++] = in[i];
    std::swap(in, out);
  }
  // in is whichever buffer was written last, as skipped passes do not swap. A set top bit now
  // marks a number that was not negative.
  for (int i = 0; i < n; ++i) {
    const std::uint64_t u = in[i];
    to[i] = std::bit_cast<double>((u & sign) ? u ^ sign : ~u);
  }
}

// Steps index to the next combination in lexicographic order: with n = 5 and nsel = 2, {1, 5}
// first becomes {1, 6}, which is too large, and so {2, 3}. The caller must not step past the last
// combination.
void genpn(int n, int nsel, TarrayI& index) {
  index[nsel] += 1;
  int i = nsel;
  while (i > 1 && index[i] > n - (nsel - i)) {
    index[i - 1] += 1;
    for (int j = i; j <= nsel; ++j)
      index[j] = index[j - 1] + 1;
    --i;
  }
}

// The number of ways to choose k of n, multiplied up in floating point because the partial
// products need not be whole; adding 0.5 rounds the result. For k = 2, n = 5: 5/2 * 4/1 = 10.
int ncomb(int k, int n) {
  double comb = 1;
  for (int i = 1; i <= k; ++i)
    comb *= static_cast<double>(n - i + 1) / static_cast<double>(k - i + 1);
  return static_cast<int>(comb + 0.5);
}

// Draws nsel different numbers from 1..n, repeating a draw that is already taken; nsel must not
// exceed n, or the loop cannot end.
void rangen(int n, int nsel, TarrayI& index) {
  for (int i = 1; i <= nsel; ++i) {
    for (;;) {
      const int v = static_cast<int>(secondrandom() * n) + 1;
      bool taken = false;
      for (int j = 1; j < i; ++j)
        if (index[j] == v) taken = true;
      if (!taken) {
        index[i] = v;
        break;
      }
    }
  }
}

// Draws rows without replacement. a[1] is kept ascending across the groups and a[2] holds the
// group of the row beside it, so rows picked out by group are ascending too.
void rdraw(TarrayII& a, int n, int ntot, const TarrayI& mini, int ngroup) {
  int drawn = 0;
  for (int g = 1; g <= ngroup && drawn < ntot; ++g) {
    for (int t = 0; t < mini[g] && drawn < ntot; ++t) {
      const int c = static_cast<int>(secondrandom() * (n - drawn));
      // The new row is the (c + 1)-th row number not drawn yet.
      int at = drawn + 1;
      // a[1][m] - m undrawn rows lie below a[1][m]. With rows 2 and 5 drawn and c = 2, the test
      // first holds at m = 2 (5 > 4), and the new row is c + 2 = 4, the third of 1, 3, 4, 6.
      for (int m = 1; m <= drawn; ++m) {
        if (a[1][m] > c + m) {
          at = m;
          break;
        }
      }
      for (int m = drawn; m >= at; --m) {
        a[1][m + 1] = a[1][m];
        a[2][m + 1] = a[2][m];
      }
      a[1][at] = c + at;
      a[2][at] = g;
      ++drawn;
    }
  }
}

namespace {

// The shortest window of jqu consecutive values of w[1..ncas] (w one-based), ties resolved to the
// middle one; mu gets its mean. Returns where that window starts. slutn keeps the sums of the tied
// windows, aw2 where they start. The window sum is carried from one window to the next rather than
// added up afresh: that makes the search linear in ncas, which the fits of every C-step need.
int mcdunicore(const double* w, int ncas, int jqu, double* slutn, double* aw, double* aw2, double& mu) {
  const int windows = ncas - jqu + 1;
  double sq = 0, sqmin = 0, previous = 0, sum = 0;
  int ndup = 1;
  for (int j = 1; j <= jqu; ++j)
    sum += w[j];
  for (int i = 1; i <= windows; ++i) {
    if (i > 1) sum += w[i + jqu - 1] - w[i - 1];
    aw[i] = sum;
    // sq is the window's sum of squares less this term, that is, its squared deviations from its
    // own mean. The update below adds back the previous window's term before taking off the new
    // one.
    const double square = sum * sum / jqu;
    if (i == 1) {
      for (int j = 1; j <= jqu; ++j)
        sq += w[j] * w[j];
      sq -= square;
      sqmin = sq;
      slutn[1] = sum;
      aw2[1] = 1;
    } else {
      sq = sq - w[i - 1] * w[i - 1] + w[i + jqu - 1] * w[i + jqu - 1] - square + previous;
      if (sq < sqmin) {
        ndup = 1;
        sqmin = sq;
        slutn[1] = sum;
        aw2[1] = i;
      } else if (sq == sqmin) {
        ++ndup;
        slutn[ndup] = sum;
        aw2[ndup] = i;
      }
    }
    previous = square;
  }
  // For an even number of ties this is the lower of the two middle windows. For 1, 2, 3, 10 and
  // jqu = 2 the windows at 1 and 2 both give 0.5, so the first is chosen and mu is 1.5.
  const int chosen = (ndup + 1) / 2;
  mu = slutn[chosen] / jqu;
  const int start = static_cast<int>(aw2[chosen]);
  slutn[1] = mu;
  return start;
}

}  // namespace

// The window's mean reaches the caller in slutn[1]; the return value is the window's start. w must
// be in ascending order for that window to be the shortest.
int mcduni(const TarrayD& w, int ncas, int jqu, TarrayD& slutn, TarrayD& aw, TarrayD& aw2) {
  double mu = 0;
  return mcdunicore(w.data(), ncas, jqu, slutn.data(), aw.data(), aw2.data(), mu);
}

// Gaussian elimination with row pivoting on a column-by-column copy in hvec, which needs na * (na
// + nb) elements after its unused first. The solutions replace columns 1..nb of am; when a pivot
// is too small, nerr is -1 and am is unchanged.
void equat(TarrayDD& am, int na, int nb, TarrayD& hvec, int& nerr) {
  const int ncol = na + nb;
  auto h = [&](int i, int j) -> double& { return hvec[(j - 1) * na + i]; };
  for (int j = 1; j <= ncol; ++j)
    for (int i = 1; i <= na; ++i)
      h(i, j) = am[i][j];
  for (int i = 1; i <= na; ++i) {
    int pivot = i;
    for (int r = i + 1; r <= na; ++r)
      if (std::fabs(h(r, i)) > std::fabs(h(pivot, i))) pivot = r;
    if (std::fabs(h(pivot, i)) <= 1e-8) {
      nerr = -1;
      return;
    }
    if (pivot != i)
      for (int c = i; c <= ncol; ++c)
        std::swap(h(i, c), h(pivot, c));
    for (int r = i + 1; r <= na; ++r) {
      const double f = h(r, i) / h(i, i);
      for (int c = i; c <= ncol; ++c)
        h(r, c) -= f * h(i, c);
    }
  }
  for (int j = 1; j <= nb; ++j) {
    // Back substitution from the last row: am[c][j] with c > i already holds a solved value, while
    // the coefficients come from the copy.
    for (int i = na; i >= 1; --i) {
      double s = h(i, na + j);
      for (int c = i + 1; c <= na; ++c)
        s -= h(i, c) * am[c][j];
      am[i][j] = s / h(i, i);
    }
  }
  nerr = 0;
}

// Gauss-Jordan inversion in place: columns 1..na become the inverse and the nb columns after them
// the solutions. A zero pivot returns false and leaves an partly reduced.
bool matnv(TarrayDD& an, int na, int nb, TarrayD& hvec, TarrayI& jmiss) {
  const int ncol = na + nb;
  for (int j = 1; j <= na; ++j) {
    int pivot = j;
    for (int i = j + 1; i <= na; ++i)
      if (std::fabs(an[i][j]) > std::fabs(an[pivot][j])) pivot = i;
    jmiss[j] = pivot;
    if (pivot != j)
      for (int c = 1; c <= ncol; ++c)
        std::swap(an[j][c], an[pivot][c]);
    const double p = an[j][j];
    if (p == 0) return false;
    // The pivot column is no longer needed, so the matching column of the inverse grows in its
    // place, starting from the unit column.
    an[j][j] = 1;
    for (int c = 1; c <= ncol; ++c) {
      an[j][c] /= p;
      hvec[c] = an[j][c];
    }
    for (int i = 1; i <= na; ++i) {
      if (i == j) continue;
      const double f = an[i][j];
      if (f == 0) continue;
      an[i][j] = 0;
      for (int c = 1; c <= ncol; ++c)
        an[i][c] -= f * hvec[c];
    }
  }
  // The row exchanges made on the way become column exchanges of the inverse and must be undone
  // last first.
  for (int j = na; j >= 1; --j)
    if (jmiss[j] != j)
      for (int i = 1; i <= na; ++i)
        std::swap(an[i][j], an[i][jmiss[j]]);
  return true;
}

// Weighted least squares through the normal equations. Columns 1..k of x are the predictors and k
// + 1 the response. f serves as a row buffer first and returns the coefficients, which are
// meaningful if the result is true.
bool lsreg(int k, const TarrayDD& x, int nnn, const TarrayD& w, TarrayD& f, TarrayDD& h, TarrayD& hvec,
           TarrayI& jmiss) {
  for (int a = 1; a <= k; ++a)
    for (int b = 1; b <= k + 1; ++b)
      h[a][b] = 0;
  for (int j = 1; j <= nnn; ++j) {
    for (int a = 1; a <= k; ++a)
      f[a] = x[j][a];
    const double y = x[j][k + 1];
    for (int a = 1; a <= k; ++a) {
      for (int b = 1; b <= a; ++b)
        h[a][b] += w[j] * f[a] * f[b];
      h[a][k + 1] += w[j] * f[a] * y;
    }
  }
  // Just the lower triangle was summed; matnv reads the full matrix.
  for (int a = 1; a <= k; ++a)
    for (int b = 1; b < a; ++b)
      h[b][a] = h[a][b];
  const bool ok = matnv(h, k, 1, hvec, jmiss);
  for (int a = 1; a <= k; ++a)
    f[a] = h[a][k + 1];
  return ok;
}

// ---- the search ----

Tltsplan ltsplan(int n, int p) {
  Tltsplan plan;
  plan.n = n;
  plan.p = p;
  // The number of residuals that count: 11 for n = 20 and p = 2.
  plan.h = (n + p + 1) / 2;
  if (n < 600) {
    // Trying every subset stays cheap here: at most 1225 pairs for p = 2 or 500 single rows for p
    // = 1. Beyond that 500 random starts are made.
    plan.enumerate = p == 2 ? n <= 50 : n <= 500;
    plan.starts = plan.enumerate ? ncomb(p, n) : 500;
    plan.ntot = n;
    plan.firsth = plan.h;
    plan.finalstarts = 10;
    return plan;
  }
  // 600 rows give two groups and 1500 or more give five. Two to four groups share out all rows,
  // the remainder going to the later ones; five groups take 300 each, a sample of 1500.
  const int k = std::min(n / 300, 5);
  const int q = n / k, r = n % k;
  std::vector<int>& size = plan.groupsize;
  switch (k) {
  case 2:
    size = {q, q + r};
    break;
  case 3:
    size = r == 0   ? std::vector<int>{q, q, q}
           : r == 1 ? std::vector<int>{q, q + 1, q}
                    : std::vector<int>{q, q + 1, q + 1};
    break;
  case 4:
    if (r == 0)
      size = {q, q, q, q};
    else if (r == 1)
      size = {q, q + 1, q, q};
    else if (r == 2)
      size = {q, q + 1, q + 1, q};
    else
      size = {q, q + 1, q + 1, q + 1};
    break;
  default:
    size = {300, 300, 300, 300, 300};
  }
  plan.ngroup = k;
  plan.starts = 500 / k;
  plan.ntot = 0;
  for (int s : size)
    plan.ntot += s;
  // Groups and union keep the full data's share h / n, rounded down. For n = 3000 and p = 2, h is
  // 1501, firsth 150 and mergedh 750. size[0] is the smallest group, so firsth fits them all.
  const double ratio = static_cast<double>(plan.h) / n;
  plan.firsth = static_cast<int>(size[0] * ratio);
  plan.mergedh = static_cast<int>(plan.ntot * ratio);
  plan.finalstarts = n > 5000 ? 1 : 10;
  return plan;
}

namespace {

// Marks of an unused rank. Real solutions displace them because their objectives are smaller.
constexpr double emptyobjective = 1e26;
constexpr double emptycoefficient = 1000000.0;
constexpr int ranks = 10;
// Singular subsets drawn in a row for one start before its row set gives up: a group whose x values
// are all equal has no regular pair at all.
constexpr int maxsingulardraws = 10000;

// Ten best solutions, rank 1 the least objective.
struct Tbestlist {
  TarrayDD coef;
  TarrayD obj;

  // Must come before the first offer, as it also allocates the arrays.
  void clear(int p) {
    coef.setlength(ranks + 1, p + 1);
    coef.fill(0);
    obj.setlength(ranks + 1);
    for (int r = 1; r <= ranks; ++r) {
      coef[r][1] = emptycoefficient;
      obj[r] = emptyobjective;
    }
  }
  // Ranks fill from 1 without gaps, so a reader may stop at the first empty one.
  bool empty(int r) const { return coef[r][1] == emptycoefficient; }

  // Inserts b at the first rank whose objective is not smaller; rank 10 drops out. A NaN objective
  // fails every comparison and is not stored.
  void offer(const TarrayD& b, double objective, int p) {
    int at = 0;
    for (int r = 1; r <= ranks && !at; ++r)
      if (obj[r] >= objective) at = r;
    if (!at) return;
    // Different starts often end in the same solution. A tie is turned away when the solutions
    // tied with it have exactly these coefficients, so that copies do not fill the list.
    if (obj[at] == objective) {
      bool differs = false;
      for (int r = at; r <= ranks; ++r)
        if (obj[r] == objective)
          for (int j = 1; j <= p; ++j)
            if (coef[r][j] != b[j]) differs = true;
      if (!differs) return;
    }
    for (int r = ranks; r > at; --r) {
      obj[r] = obj[r - 1];
      for (int j = 1; j <= p; ++j)
        coef[r][j] = coef[r - 1][j];
    }
    obj[at] = objective;
    for (int j = 1; j <= p; ++j)
      coef[at][j] = b[j];
  }
};

// The search and its workspace, sized once for n rows and reused by every start. b_ is the current
// solution and res_ its residuals; the methods pass these on through the members, so their order
// matters and one object cannot serve two threads at once. x and plan are held by reference and
// must outlive it.
class ltssearch {
public:
  ltssearch(const TarrayDD& x, const Tltsplan& plan, bool intercept)
      : x_(x), plan_(plan), n_(plan.n), p_(plan.p), intercept_(intercept) {
    res_.setlength(n_ + 1);
    absres_.setlength(n_ + 1);
    sorted_.setlength(n_ + 1);
    keys_.resize(std::size_t(n_));
    spare_.resize(std::size_t(n_));
    index_.setlength(n_ + 1);
    subset_.setlength(n_ + 1);
    chosen_.setlength(n_ + 1);
    slutn_.setlength(n_ + 2);
    mcdsum_.setlength(n_ + 2);
    mcdstart_.setlength(n_ + 2);
    // Unit weights make lsreg an ordinary least-squares fit.
    ones_.setlength(n_ + 1, 1.0);
    sub_.setlength(n_ + 1, p_ + 2);
    f_.setlength(p_ + 2);
    lsh_.setlength(p_ + 1, p_ + 2);
    lshvec_.setlength(p_ + 2);
    jmiss_.setlength(p_ + 1);
    elem_.setlength(p_ + 1, p_ + 2);
    elemhvec_.setlength(p_ * (p_ + 1) + 1);
    pick_.setlength(p_ + 1);
    b_.setlength(p_ + 1);
    bestb_.setlength(p_ + 1);
  }

  // The best coefficients in standardised units; false when no start gave a fit.
  bool run(TarrayD& result) {
    Tbestlist single;
    single.clear(p_);
    TarrayI all(n_ + 1);
    for (int i = 1; i <= n_; ++i)
      all[i] = i;
    const bool partitioned = plan_.ngroup > 0;
    if (!partitioned) {
      firststage(all, n_, single);
    } else {
      const int k = plan_.ngroup, ntot = plan_.ntot;
      TarrayI mini(k + 1);
      for (int g = 1; g <= k; ++g)
        mini[g] = plan_.groupsize[g - 1];
      TarrayII drawn(3, ntot + 1);
      rdraw(drawn, n_, ntot, mini, k);
      TarrayI merged(ntot + 1);
      for (int i = 1; i <= ntot; ++i)
        merged[i] = drawn[1][i];
      std::vector<Tbestlist> lists(k + 1);
      for (int g = 1; g <= k; ++g) {
        TarrayI rows(mini[g] + 1);
        int m = 0;
        for (int i = 1; i <= ntot; ++i)
          if (drawn[2][i] == g) rows[++m] = drawn[1][i];
        lists[g].clear(p_);
        firststage(rows, m, lists[g]);
      }
      // Every solution kept by a group gets two more steps on the union, and the ten best of these
      // compete in the last stage.
      for (int g = 1; g <= k; ++g) {
        for (int r = 1; r <= ranks && !lists[g].empty(r); ++r) {
          for (int j = 1; j <= p_; ++j)
            b_[j] = lists[g].coef[r][j];
          double objective = 0;
          if (onestart(merged, ntot, plan_.mergedh, true, 2, false, objective))
            single.offer(b_, objective, p_);
        }
      }
    }
    // Only the last stage updates the best solution, so sums over h rows of the full data are not
    // compared with those over smaller subsets.
    bestobj_ = emptyobjective;
    bestb_.fill(0);
    for (int r = 1; r <= plan_.finalstarts && !single.empty(r); ++r) {
      for (int j = 1; j <= p_; ++j)
        b_[j] = single.coef[r][j];
      double objective = 0;
      // The return value is not needed: each improvement is recorded inside onestart, even if a
      // later step turns out singular.
      onestart(all, n_, plan_.h, partitioned, 100, true, objective);
    }
    if (!(bestobj_ < emptyobjective)) return false;
    for (int j = 1; j <= p_; ++j)
      result[j] = bestb_[j];
    return true;
  }

private:
  void firststage(const TarrayI& rows, int m, Tbestlist& list) {
    double objective = 0;
    if (plan_.enumerate) {
      // One step before the first combination: for p = 2, {1, 1}, which genpn turns into {1, 2}.
      for (int j = 1; j < p_; ++j)
        pick_[j] = j;
      pick_[p_] = p_ - 1;
      for (int s = 1; s <= plan_.starts; ++s) {
        genpn(m, p_, pick_);
        if (!elemental(rows)) continue;
        if (onestart(rows, m, plan_.firsth, false, 2, false, objective)) list.offer(b_, objective, p_);
      }
      return;
    }
    for (int s = 1; s <= plan_.starts; ++s) {
      bool regular = false;
      for (int draws = 1;; ++draws) {
        rangen(m, p_, pick_);
        if (elemental(rows)) {
          regular = true;
          break;
        }
        // The first two starts get a single draw and are given up if it is singular; later ones
        // draw again until a regular subset turns up. Running out of draws ends the stage but
        // keeps what the list has.
        if (s <= 2) break;
        if (draws >= maxsingulardraws) return;
      }
      if (!regular) continue;
      if (onestart(rows, m, plan_.firsth, false, 2, false, objective)) list.offer(b_, objective, p_);
    }
  }

  // The exact fit through the rows pick_[1..p] of the row set into b_; false when singular.
  bool elemental(const TarrayI& rows) {
    // Through the origin one row fixes the slope y / x; a row with x = 0 gives slope 0 rather than
    // counting as singular.
    if (p_ == 1) {
      const double* row = x_[rows[pick_[1]]];
      b_[1] = row[1] == 0 ? 0 : row[2] / row[1];
      return true;
    }
    for (int i = 1; i <= p_; ++i) {
      const double* row = x_[rows[pick_[i]]];
      for (int j = 1; j <= p_ + 1; ++j)
        elem_[i][j] = row[j];
    }
    int nerr = 0;
    equat(elem_, p_, 1, elemhvec_, nerr);
    if (nerr == -1) return false;
    for (int j = 1; j <= p_; ++j)
      b_[j] = elem_[j][1];
    return true;
  }

  // Residuals of b_, indexed by position in rows, not by row number; the subset arrays use the
  // same positions.
  void residuals(const TarrayI& rows, int m) {
    for (int i = 1; i <= m; ++i) {
      const double* row = x_[rows[i]];
      double fit = 0;
      for (int j = 1; j <= p_; ++j)
        fit += b_[j] * row[j];
      res_[i] = row[p_ + 1] - fit;
    }
  }

  double location(const double* w, int ncas, int jqu, int& start) {
    double mu = 0;
    start = mcdunicore(w, ncas, jqu, slutn_.data(), mcdsum_.data(), mcdstart_.data(), mu);
    return mu;
  }

  // Re-centres the intercept on the univariate location of the residuals.
  void adjust(int m, int subh, bool windowed) {
    if (m >= 64) {
      radixsort(res_.data() + 1, m, sorted_.data() + 1, keys_, spare_);
    } else {
      for (int i = 1; i <= m; ++i)
        sorted_[i] = res_[i];
      shsort(sorted_, m);
    }
    // With at most 201 possible windows the full search costs little.
    bool full = !windowed || m - subh <= 200;
    double mu = 0;
    if (!full) {
      // Taken from the sorted residuals, so index_ gives sorted positions, and l is the lowest
      // position among the subh residuals nearest zero. The search is then confined to starts
      // within 100 of l, if that range fits in 1..m.
      for (int i = 1; i <= m; ++i)
        absres_[i] = std::fabs(sorted_[i]);
      findq(absres_, m, subh, index_);
      int l = index_[1];
      for (int i = 2; i <= subh; ++i)
        l = std::min(l, index_[i]);
      if (l - 100 < 1 || l + 100 + subh - 1 > m)
        full = true;
      else
        mu = windowedlocation(m, subh, l);
    }
    if (full) {
      int start = 0;
      mu = location(sorted_.data(), m, subh, start);
    }
    // Column p is the constant 1, so b_[p_] is the intercept. Coefficient and residuals must move
    // together to stay consistent.
    b_[p_] += mu;
    for (int i = 1; i <= m; ++i)
      res_[i] -= mu;
  }

  // The location searched in a window of the sorted residuals around position l, moved towards the
  // edge its best window touches; every window stays within 1..m.
  double windowedlocation(int m, int subh, int l) {
    int step = 200, start = l - 100, edge = 0;
    for (;;) {
      int at = 0;
      // The pointer is shifted so that element 1 is sorted_[start]; step + 1 windows are tried and
      // at counts from 1.
      const double mu = location(sorted_.data() + start - 1, subh + step, subh, at);
      // A best window at either end may mean that a better one lies beyond it.
      const bool left = at == 1, right = at == step + 1;
      if (!left && !right) return mu;
      const int side = left ? -1 : 1;
      int next;
      if (edge == 0) {
        edge = side;
        step = 100;
        next = left ? l - 200 : l + 100;
      } else {
        // Successive ranges share one start. Touching the opposite end means that shared start won
        // again, so the search is done; otherwise it moves on in the same direction and therefore
        // ends.
        if (side != edge) return mu;
        next = start + 100 * edge;
      }
      if (next < 1 || next + subh + step - 1 > m) return mu;
      start = next;
    }
  }

  // The subh rows of least |r| into subset_; returns the sum of their squared residuals.
  double hsubset(int m, int subh) {
    for (int i = 1; i <= m; ++i)
      absres_[i] = std::fabs(res_[i]);
    // findq reorders absres_ but not res_, so the squares below are read from res_ through index_.
    findq(absres_, m, subh, index_);
    double objective = 0;
    for (int i = 1; i <= subh; ++i) {
      subset_[i] = index_[i];
      objective += res_[index_[i]] * res_[index_[i]];
    }
    return objective;
  }

  // One start from b_: the initial h-subset, then concentration steps. False when a step met a
  // singular least-squares system, which ends the start without a solution.
  bool onestart(const TarrayI& rows, int m, int subh, bool windowed, int steps, bool final,
                double& objective) {
    residuals(rows, m);
    if (intercept_) adjust(m, subh, windowed);
    hsubset(m, subh);
    double previous = 0, beforeprevious = 0;
    objective = 0;
    for (int t = 1; t <= steps; ++t) {
      // The h-subset in ascending row order, by marking its positions rather than sorting them.
      for (int i = 1; i <= m; ++i)
        chosen_[i] = false;
      for (int i = 1; i <= subh; ++i)
        chosen_[subset_[i]] = true;
      int k = 0;
      for (int i = 1; i <= m; ++i) {
        if (!chosen_[i]) continue;
        const double* row = x_[rows[i]];
        ++k;
        for (int j = 1; j <= p_ + 1; ++j)
          sub_[k][j] = row[j];
      }
      if (!lsreg(p_, sub_, subh, ones_, f_, lsh_, lshvec_, jmiss_)) return false;
      for (int j = 1; j <= p_; ++j)
        b_[j] = f_[j];
      residuals(rows, m);
      if (intercept_) adjust(m, subh, windowed);
      objective = hsubset(m, subh);
      // The test is exact and looks two steps back: step 3 is compared with step 1.
      if (t >= 2 && objective == beforeprevious) break;
      beforeprevious = previous;
      previous = objective;
      if (final && objective < bestobj_) {
        bestobj_ = objective;
        for (int j = 1; j <= p_; ++j)
          bestb_[j] = b_[j];
      }
    }
    return true;
  }

  const TarrayDD& x_;
  const Tltsplan& plan_;
  const int n_, p_;
  const bool intercept_;
  std::vector<std::uint64_t> keys_, spare_;  // the radix sort's keys
  TarrayD res_, absres_, sorted_, slutn_, mcdsum_, mcdstart_, ones_, f_, lshvec_, elemhvec_, b_, bestb_;
  TarrayI index_, subset_, jmiss_, pick_;
  TarrayBool chosen_;
  TarrayDD sub_, lsh_, elem_;
  double bestobj_ = emptyobjective;
};

}  // namespace

// On failure ltserr is true, interc is 0 and slope keeps the value it had on entry.
void fastlts(const TarrayD& xdata, const TarrayD& ydata, int n, double& slope, double& interc, bool& ltserr,
             bool zeroInter, bool quiet, std::string* refusal) {
  ltserr = false;
  interc = 0;
  const int p = zeroInter ? 1 : 2;
  const int nvar = p + 1;
  if (n >= 1) {
    TarrayDD x(n + 1, nvar + 1);
    for (int i = 1; i <= n; ++i) {
      x[i][1] = xdata[i];
      if (!zeroInter) x[i][2] = 1.0;
      x[i][nvar] = ydata[i];
    }
    // Each column is centred on its median (0 through the origin) and scaled by its MAD, so that the
    // search's tolerances do not depend on the data's units.
    TarrayD centre(nvar + 1, 0.0), scale(nvar + 1, 1.0);
    TarrayD work(n + 1), dev(n + 1);
    TarrayI index(n + 1);
    for (int j = 1; j <= nvar; ++j) {
      // The constant column has no spread; it stays 1 with centre 0 and scale 1.
      if (!zeroInter && j == p) continue;
      double m = 0;
      if (!zeroInter) {
        for (int i = 1; i <= n; ++i)
          work[i] = x[i][j];
        // amdan reorders its argument, so it gets a copy.
        m = amdan(work, n, index);
      }
      double sumdev = 0;
      for (int i = 1; i <= n; ++i) {
        dev[i] = std::fabs(x[i][j] - m);
        work[i] = dev[i];
        sumdev += dev[i];
      }
      // The factor makes the MAD estimate the standard deviation for normal data.
      double s = 1.4826 * amdan(work, n, index);
      if (std::fabs(s) <= 1e-6) {
        // When more than half the values equal the median the MAD is 0, and the mean absolute
        // deviation steps in: 0, 0, 0, 0, 10 gives 1.2533 * 2 = 2.5066. If that vanishes too, the
        // column is constant and the fit ends without a message.
        s = 1.2533 * sumdev / n;
        if (std::fabs(s) <= 1e-6) {
          ltserr = true;
          return;
        }
      }
      for (int i = 1; i <= n; ++i)
        x[i][j] = (x[i][j] - m) / s;
      centre[j] = m;
      scale[j] = s;
    }
    // Needs at least 5 rows with an intercept and 3 through the origin.
    if (n > 2 * p) {
      const Tltsplan plan = ltsplan(n, p);
      TarrayD b(p + 1);
      ltssearch search(x, plan, !zeroInter);
      if (!search.run(b)) {
        ltserr = true;
        return;
      }
      // Undoes the standardisation. With b = (0.5, 0.1), scales 2 and 4 and centres 10 and 20 for
      // x and y, the slope is 0.5 * 4 / 2 = 1 and the intercept 0.1 * 4 + 20 - 1 * 10 = 10.4.
      slope = b[1] * scale[nvar] / scale[1];
      if (!zeroInter) interc = b[2] * scale[nvar] + centre[nvar] - slope * centre[1];
      return;
    }
  }
  if (!quiet) {
    static const char* const text = "The number of rows must be at least 5";
    // A caller that passes refusal gets the text instead of a message; quiet suppresses both.
    if (refusal)
      *refusal = text;
    else
      numlibmessage(text, messagekind::error);
  }
  ltserr = true;
}

}  // namespace lumo
