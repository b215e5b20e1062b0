#include "numlib/fexact.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace lumo {

namespace {

// Paths whose lengths (log probabilities) differ by less than this are one path; the observed
// table's length is raised by it, so that tables as probable as the observed one count.
constexpr double tol = 3.45254e-7;
// The expected-value bound of the chi-square shortcut when no bound is asked for: no cell of a
// table reaches it, so the shortcut never applies.
constexpr double emx = 1e30;

const char* const msgnegative = "Exact: All elements of table must be positive";
const char* const msgzero = "Exact: All elements of table are zero";
const char* const msgtoolarge = "Table too large for Fisher\u00b4s exact test";
const char* const msgncol = "Exact: NCOL must be greater than 1";
const char* const msgtimeout = "Fisher exact test timed out after 60 seconds";
const char* const msgpathtable = "Table is too large for Fisher exact test";
const char* const msgnodetable = "Exact: Table is too large";
const char* const msgf3stack = "Stack length exceeded in f3xact. This problem should not occur.";

inline std::int32_t max0(std::int32_t a, std::int32_t b) { return a > b ? a : b; }
inline std::int32_t min0(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
inline double dmin1(double a, double b) { return a < b ? a : b; }
inline double dmax1(double a, double b) { return a > b ? a : b; }

void fail(Tfexactrun& run, const char* msg) {
  run.exact_err = true;
  run.errmsg = msg;
}

// A one-based work table of the run, counted while it lives so that a test can see every table
// released on every way out.
template <class T>
class Tworktable {
public:
  Tworktable(Tfexactrun& run, std::size_t n) : run_(run), p_(std::make_unique_for_overwrite<T[]>(n + 1)) {
    ++run_.livetables;
    if (run_.livetables > run_.peaktables) run_.peaktables = run_.livetables;
  }
  Tworktable(Tfexactrun& run, std::size_t n, const T& init) : Tworktable(run, n) {
    std::fill(p_.get(), p_.get() + n + 1, init);
  }
  ~Tworktable() { --run_.livetables; }
  Tworktable(const Tworktable&) = delete;
  Tworktable& operator=(const Tworktable&) = delete;
  T& operator[](std::size_t i) { return p_[i]; }
  const T& operator[](std::size_t i) const { return p_[i]; }
  T* data() { return p_.get(); }
  const T* data() const { return p_.get(); }

private:
  Tfexactrun& run_;
  std::unique_ptr<T[]> p_;
};

// ln of the multinomial coefficient n! / (ir[1]! ... ir[m]!).
double f9xact(std::int32_t m, std::int32_t n, const std::int32_t* ir, const double* fact) {
  double d = fact[n];
  for (std::int32_t i = 1; i <= m; ++i)
    d -= fact[ir[i]];
  return d;
}

// Removes entry ir[i] of the ascending ir[1..n] and inserts v so that ir stays ascending.
void f8xact(std::int32_t* ir, std::int32_t i, std::int32_t v, std::int32_t n) {
  for (std::int32_t k = i; k < n; ++k)
    ir[k] = ir[k + 1];
  std::int32_t k = n - 1;
  while (k >= 1 && ir[k] > v) {
    ir[k + 1] = ir[k];
    --k;
  }
  ir[k + 1] = v;
}

// ix[1..n-1] := ir[1..n] without entry i.
void f11act(const std::int32_t* ir, std::int32_t i, std::int32_t n, std::int32_t* ix) {
  std::int32_t k = 0;
  for (std::int32_t j = 1; j <= n; ++j)
    if (j != i) ix[++k] = ir[j];
}

// Bounded compositions of n: v[1..m] with 0 <= v[i] <= cap[i] and sum n, cap ascending, in
// descending lexicographic order. Rows of equal caps are interchangeable (allocations that differ
// by a permutation among them lead to the same daughter), so only the allocation that does not
// increase inside each run of equal caps is produced; tieweight counts the ones it stands for.
// The first fills from position from on, each as much as its cap, the rest and that rule allow;
// false when the caps cannot hold n.
bool f7xactfirst(std::int32_t m, std::int32_t n, const std::int32_t* cap, std::int32_t* v,
                 std::int32_t from) {
  for (std::int32_t i = from; i <= m; ++i) {
    std::int32_t limit = cap[i];
    if (i > 1 && cap[i] == cap[i - 1]) limit = min0(limit, v[i - 1]);
    v[i] = min0(limit, n);
    n -= v[i];
  }
  return n == 0;
}

// The next allocation after v; false when v was the last. A position can give one unit to the
// positions after it when, lowered by one, it leaves them room for what they hold plus that unit.
bool f7xact(std::int32_t m, const std::int32_t* cap, std::int32_t* v) {
  // room: the caps after j; after: how many of those positions share j's cap, whose limit is
  // v[j] - 1 once v[j] is lowered.
  std::int32_t suffix = 0, room = 0, after = 0;
  for (std::int32_t j = m; j >= 1; --j) {
    if (j < m) {
      after = cap[j] == cap[j + 1] ? after + 1 : 0;
      if (v[j] > 0 && room - after * (cap[j] - v[j] + 1) > suffix) {
        --v[j];
        f7xactfirst(m, suffix + 1, cap, v, j + 1);
        return true;
      }
    }
    suffix += v[j];
    room += cap[j];
  }
  return false;
}

// The product over the runs of equal caps of the multinomial number of arrangements of v's values
// in the run. Each step keeps the running product an integer, so it is exact below 2^53.
double tieweight(std::int32_t m, const std::int32_t* cap, const std::int32_t* v) {
  double w = 1.0;
  std::int32_t placed = 0, run = 0;
  for (std::int32_t i = 1; i <= m; ++i) {
    if (i == 1 || cap[i] != cap[i - 1]) {
      placed = 0;
      run = 0;
    } else if (v[i] != v[i - 1]) {
      run = 0;
    }
    ++placed;
    ++run;
    w = w * placed / run;
  }
  return w;
}

// Shortcut for the shortest path of subtables whose every completion has the same length: one
// non-empty row, one column, or all rows or all columns below 2 (every cell then 0 or 1).
bool f10act(std::int32_t m, const std::int32_t* rows, std::int32_t nc, const std::int32_t* cols,
            const double* fact, double& value) {
  std::int32_t rmax = 0, cmax = 0;
  for (std::int32_t i = 1; i <= m; ++i)
    rmax = max0(rmax, rows[i]);
  for (std::int32_t j = 1; j <= nc; ++j)
    cmax = max0(cmax, cols[j]);
  double c = 0.0;
  for (std::int32_t j = 1; j <= nc; ++j)
    c += fact[cols[j]];
  if (m <= 1) {
    value = 0.0;
    return true;
  }
  if (nc == 1) {
    value = f9xact(m, cols[1], rows, fact);
    return true;
  }
  if (rmax <= 1 || cmax <= 1) {
    value = c;
    return true;
  }
  return false;
}

// Smallest sum of ln x[i]! with sum x = n and x[i] <= cap[i]: the most even filling.
double evenfill(std::int32_t m, std::int32_t n, const std::int32_t* cap, const double* fact,
                std::vector<std::int32_t>& buf) {
  buf.assign(cap + 1, cap + m + 1);
  std::sort(buf.begin(), buf.end());
  double d = 0.0;
  for (std::int32_t i = 0; i < m; ++i) {
    std::int32_t left = m - i;
    std::int32_t share = n / left;
    if (buf[i] <= share) {
      d += fact[buf[i]];
      n -= buf[i];
    } else {
      // Every remaining cap holds the share: n spread as evenly as whole numbers allow.
      std::int32_t extra = n - share * left;
      d += extra * fact[share + 1] + (left - extra) * fact[share];
      return d;
    }
  }
  return d;
}

// Largest sum of ln x[i]! with sum x = n and x[i] <= cap[i] (cap ascending): the fullest filling.
double concentratedfill(std::int32_t m, std::int32_t n, const std::int32_t* cap, const double* fact) {
  double d = 0.0;
  for (std::int32_t i = m; i >= 1 && n > 0; --i) {
    std::int32_t x = min0(cap[i], n);
    d += fact[x];
    n -= x;
  }
  return d;
}

// The row terms of the bound (below) for every suffix of ascending column totals cols[1..ncols]:
// fill[from * (maxrow + 1) + r] is concentratedfill(ncols - from, r, cols + from). The bound asks
// for them at every allocation of the shortest-path search, which makes them worth a table.
struct Trowfill {
  const std::int32_t* cols = nullptr;
  std::int32_t ncols = 0, maxrow = -1;
  std::vector<double> fill;
  // Tables of more entries are not made; the bound then computes its terms as it goes.
  static constexpr std::int64_t most = std::int64_t(1) << 20;
  void build(std::int32_t nc, const std::int32_t* c, std::int32_t rmax, const double* fact) {
    cols = nullptr;
    if (nc < 1 || rmax < 0 || static_cast<std::int64_t>(nc) * (rmax + 1) > most) return;
    fill.resize(static_cast<std::size_t>(nc) * static_cast<std::size_t>(rmax + 1));
    for (std::int32_t from = 0; from < nc; ++from)
      for (std::int32_t r = 0; r <= rmax; ++r)
        fill[static_cast<std::size_t>(from) * static_cast<std::size_t>(rmax + 1) + r] =
            concentratedfill(nc - from, r, c + from, fact);
    cols = c;
    ncols = nc;
    maxrow = rmax;
  }
  // The terms of the suffix that starts at c and has nc totals; nullptr when this is not one.
  const double* suffix(const std::int32_t* c, std::int32_t nc) const {
    if (!cols) return nullptr;
    const std::ptrdiff_t from = c - cols;
    if (from < 0 || from >= ncols || nc != ncols - from) return nullptr;
    return fill.data() + from * (maxrow + 1);
  }
};

// What the routines below f2xact share during one run.
struct Tnetwork {
  explicit Tnetwork(Tfexactrun& r) : run(r) {}
  Tfexactrun& run;
  std::int32_t nro = 0, nco = 0, ldkey = 0, ldstp = 0, ldst = 0;
  const double* fact = nullptr;
  // The bound's row terms for the suffixes of the column totals of the whole table and of the
  // current shortest-path search.
  Trowfill whole, search;
  // f5xact: node keys and their pointers into the accumulated-path store, two stage halves.
  Tworktable<std::int64_t>* key = nullptr;
  Tworktable<std::int32_t>* ipoin = nullptr;
  Tworktable<double>* stp = nullptr;
  Tworktable<double>* ifrq = nullptr;
  Tworktable<std::int32_t>* nl = nullptr;
  Tworktable<std::int32_t>* nr = nullptr;
  std::int32_t npoin[2] = {0, 0};
  // f3xact: its own table of states, two halves, with their values and used-slot lists.
  Tworktable<std::int64_t>* f3key = nullptr;
  Tworktable<double>* f3val = nullptr;
  Tworktable<std::int32_t>* f3used = nullptr;
  Tworktable<std::int32_t>* f3row = nullptr;  // max(r, c) + 1 entries each
  Tworktable<std::int32_t>* f3next = nullptr;
  Tworktable<std::int32_t>* f3alloc = nullptr;
  Tworktable<std::int64_t>* f3mult = nullptr;
  // f3xact's depth-first allocation of a column: per row its range, what is left, the parts
  // left, and the room in the rows after it; and the two-column search's subset sums.
  std::vector<std::int32_t> f3lo, f3hi, f3rem, f3bud, f3room, sums;
  std::vector<char> reach;
  std::vector<std::int32_t> buf;
};

// Lower bound of the path length below a node: each column (or each row) on its own with the other
// margin as caps. rows ascending.
double f3bound(Tnetwork& w, std::int32_t m, const std::int32_t* rows, std::int32_t nc,
               const std::int32_t* cols) {
  const double* fact = w.fact;
  double c = 0.0, bycol = 0.0;
  for (std::int32_t j = 1; j <= nc; ++j) {
    c += fact[cols[j]];
    bycol += fact[cols[j]] - concentratedfill(m, cols[j], rows, fact);
  }
  // cols ascending as well (a suffix of the sorted column totals)
  double byrow = c;
  const Trowfill* table = &w.search;
  const double* fill = table->suffix(cols, nc);
  if (!fill) {
    table = &w.whole;
    fill = table->suffix(cols, nc);
  }
  if (fill) {
    for (std::int32_t i = 1; i <= m; ++i)
      byrow -= rows[i] <= table->maxrow ? fill[rows[i]] : concentratedfill(nc, rows[i], cols, fact);
  } else {
    for (std::int32_t i = 1; i <= m; ++i)
      byrow -= concentratedfill(nc, rows[i], cols, fact);
  }
  return dmax1(bycol, byrow);
}

// The length of one table with these margins, an upper bound of the shortest path: each column
// (ascending) into the largest remaining rows. rows ascending.
double f3completion(Tnetwork& w, std::int32_t m, const std::int32_t* rows, std::int32_t nc,
                    const std::int32_t* cols) {
  const double* fact = w.fact;
  std::int32_t* s = w.f3next->data();
  for (std::int32_t i = 1; i <= m; ++i)
    s[i] = rows[i];
  double length = 0.0;
  for (std::int32_t j = 1; j <= nc; ++j) {
    length += fact[cols[j]];
    std::int32_t left = cols[j];
    while (left > 0) {
      std::int32_t x = min0(s[m], left);
      length -= fact[x];
      left -= x;
      f8xact(s, m, s[m] - x, m);
    }
  }
  return length;
}

// Shortest path length over the last two columns, totals c1 and c2, with row totals s[1..m]
// (ascending, zeros first). The length is a convex function of the cells that the search
// minimises, so its minimum lies at a vertex of the tables with these margins: every row but one
// lies wholly in one of the two columns. For the row t that is split, x of its s_t in the first
// column, the length is the margins' part less ln C(s_t, x); so the search is for the subset of the
// other rows whose sum leaves the split row the most lopsided share.
double twocolumns(Tnetwork& w, std::int32_t m, const std::int32_t* s, std::int32_t c1, std::int32_t c2) {
  const double* fact = w.fact;
  std::int32_t k = 1;
  while (k <= m && s[k] == 0)
    ++k;
  const std::int32_t* r = s + k - 1;  // r[1..q], all above 0
  const std::int32_t q = m - k + 1;
  double length = fact[c1] + fact[c2];
  for (std::int32_t i = 1; i <= q; ++i)
    length -= fact[r[i]];
  if (q == 0) return length;
  // the split row's term; 0 when some subset fills the first column exactly (and the lower
  // bound that stays, were no vertex found)
  double most = -1.0;
  auto consider = [&](std::int32_t t, std::int32_t x) {
    const double d = fact[r[t]] - fact[x] - fact[r[t] - x];
    if (most < 0.0 || d < most) most = d;
  };
  // Every subset by its sum, or the sums reachable without each row in turn, whichever is less work.
  const double bysubset = std::ldexp(static_cast<double>(q), q);
  const double bysum = static_cast<double>(q) * q * (c1 + 1);
  if (bysubset <= bysum) {
    std::vector<std::int32_t>& sums = w.sums;
    const std::uint32_t nsub = std::uint32_t(1) << q;
    sums.resize(nsub);
    sums[0] = 0;
    for (std::uint32_t mask = 0; mask < nsub; ++mask) {
      if (mask) sums[mask] = sums[mask & (mask - 1)] + r[std::countr_zero(mask) + 1];
      const std::int32_t x = c1 - sums[mask];
      if (x < 0) continue;
      for (std::int32_t t = 1; t <= q; ++t)
        if (!(mask >> (t - 1) & 1u) && x <= r[t]) {
          if (x == 0 || x == r[t]) return length;
          consider(t, x);
        }
    }
  } else {
    std::vector<char>& reach = w.reach;
    reach.resize(static_cast<std::size_t>(c1) + 1);
    for (std::int32_t t = 1; t <= q; ++t) {
      std::fill(reach.begin(), reach.end(), 0);
      reach[0] = 1;
      for (std::int32_t i = 1; i <= q; ++i) {
        if (i == t) continue;
        for (std::int32_t v = c1; v >= r[i]; --v)
          if (reach[v - r[i]]) reach[v] = 1;
      }
      for (std::int32_t x = 0; x <= min0(c1, r[t]); ++x)
        if (reach[c1 - x]) {
          if (x == 0 || x == r[t]) return length;
          consider(t, x);
        }
    }
  }
  return most < 0.0 ? length : length + most;
}

// Shortest path length of the subnetwork below a node: the smallest sum over the columns of
// ln(c_j! / prod n_ij!) over the tables with row totals rows[1..m] (ascending) and column totals
// cols[1..nc]. A search over the columns that keeps, per set of remaining row totals, the shortest
// path so far, and drops states that cannot beat the best completion found. The minimum lies at a
// vertex of the tables with these margins, whose nonzero cells form a forest: with n columns left,
// at most n - 1 cells of the next column hold part of what their row has left, the others all of
// it or nothing. Only such allocations are tried, and the last two columns are solved at once.
double f3core(Tnetwork& w, std::int32_t m0, const std::int32_t* rows0, std::int32_t nc,
              const std::int32_t* cols) {
  const double* fact = w.fact;
  std::int32_t* rr = w.f3row->data();
  std::int32_t m = 0;
  for (std::int32_t i = 1; i <= m0; ++i)
    rr[++m] = rows0[i];
  while (m > 0 && rr[1] == 0) {
    f11act(rr, 1, m, rr);
    --m;
  }
  double value;
  if (f10act(m, rr, nc, cols, fact, value)) return value;
  // The whole table's terms serve a search over its own columns; a transposed search has others.
  if (!w.whole.suffix(cols, nc)) w.search.build(nc, cols, rr[m], fact);
  struct Tforget {
    Trowfill& t;
    ~Tforget() { t.cols = nullptr; }  // cols may not outlive this search
  } forget{w.search};
  double root = f3bound(w, m, rr, nc, cols);

  std::int32_t* s = w.f3next->data();
  double best = f3completion(w, m, rr, nc, cols);
  if (best <= root + tol) return best;
  if (nc == 2) return dmin1(best, twocolumns(w, m, rr, cols[1], cols[2]));

  std::int64_t* mult = w.f3mult->data();
  mult[1] = 1;
  for (std::int32_t i = 2; i <= m; ++i)
    mult[i] = mult[i - 1] * (rr[i - 1] + 1);
  auto keyof = [&](const std::int32_t* v) {
    std::int64_t k = 0;
    for (std::int32_t i = 1; i <= m; ++i)
      k += v[i] * mult[i];
    return k;
  };
  auto decode = [&](std::int64_t k, std::int32_t* v) {
    for (std::int32_t i = m; i >= 1; --i) {
      v[i] = static_cast<std::int32_t>(k / mult[i]);
      k -= v[i] * mult[i];
    }
  };
  const std::int32_t ldst = w.ldst;
  Tworktable<std::int64_t>& key = *w.f3key;
  Tworktable<double>& val = *w.f3val;
  Tworktable<std::int32_t>& used = *w.f3used;
  std::int32_t nused[2] = {0, 0};
  auto clearhalf = [&](std::int32_t h) {
    for (std::int32_t u = 1; u <= nused[h]; ++u)
      key[used[h * ldst + u]] = -1;
    nused[h] = 0;
  };
  // The slot of state k in half h, or of the free slot where it goes; 0 when the half is full.
  auto find = [&](std::int32_t h, std::int64_t k) -> std::int32_t {
    std::int32_t start = static_cast<std::int32_t>(k % ldst) + 1;
    for (std::int32_t pass = 0; pass < 2; ++pass) {
      std::int32_t from = pass == 0 ? start : 1, to = pass == 0 ? ldst : start - 1;
      for (std::int32_t i = from; i <= to; ++i) {
        std::int32_t slot = h * ldst + i;
        if (key[slot] == k || key[slot] < 0) return slot;
      }
    }
    return 0;
  };
  auto fullstop = [&]() {
    // The search cannot go on; the bound still keeps the p value exact, only slower.
    fail(w.run, msgf3stack);
    clearhalf(0);
    clearhalf(1);
    return root;
  };

  std::int32_t cur = 0;
  {
    std::int64_t k0 = keyof(rr);
    std::int32_t slot = find(cur, k0);
    if (slot == 0) return fullstop();
    key[slot] = k0;
    val[slot] = 0.0;
    used[cur * ldst + ++nused[cur]] = slot;
  }
  std::int32_t* state = w.f3row->data();
  std::int32_t* v = w.f3alloc->data();
  std::int32_t* lo = w.f3lo.data();
  std::int32_t* hi = w.f3hi.data();
  std::int32_t* rem = w.f3rem.data();
  std::int32_t* bud = w.f3bud.data();
  std::int32_t* room = w.f3room.data();
  for (std::int32_t j = 1; j <= nc - 2; ++j) {
    std::int32_t nxt = 1 - cur;
    clearhalf(nxt);
    const std::int32_t cj = cols[j];
    const std::int32_t* rest = cols + j;  // the columns after j
    for (std::int32_t u = 1; u <= nused[cur]; ++u) {
      if (w.run.onstep) w.run.onstep(w.run.stepdone, w.run.steptotal);
      std::int32_t slot = used[cur * ldst + u];
      decode(key[slot], state);
      const double acc0 = val[slot] + fact[cj];
      room[m + 1] = 0;
      for (std::int32_t i = m; i >= 1; --i)
        room[i] = room[i + 1] + state[i];
      // Depth-first over the rows: v[i] from the largest value down; a value strictly between 0
      // and the row's total spends one of the nc - j parts; inside a run of equal totals the
      // values do not increase, as the daughters of the others are the same.
      auto first = [&](std::int32_t i) {
        std::int32_t h = min0(state[i], rem[i]);
        if (i > 1 && state[i] == state[i - 1]) h = min0(h, v[i - 1]);
        lo[i] = max0(0, rem[i] - room[i + 1]);
        hi[i] = h;
        if (bud[i] == 0 && h > 0 && h < state[i]) h = 0;
        v[i] = h;
        return h >= lo[i];
      };
      auto next = [&](std::int32_t i) {
        std::int32_t x = v[i] - 1;
        if (bud[i] == 0 && x > 0) x = 0;
        v[i] = x;
        return x >= lo[i];
      };
      rem[1] = cj;
      bud[1] = nc - j;
      std::int32_t i = 1;
      bool ok = first(1);
      for (;;) {
        if (!ok) {
          do {
            --i;
          } while (i >= 1 && !next(i));
          if (i < 1) break;
        }
        if (i < m) {
          rem[i + 1] = rem[i] - v[i];
          bud[i + 1] = bud[i] - (v[i] > 0 && v[i] < state[i] ? 1 : 0);
          ++i;
          ok = first(i);
          continue;
        }
        // a whole allocation
        ok = false;
        double acc = acc0;
        for (std::int32_t r = 1; r <= m; ++r) {
          acc -= fact[v[r]];
          s[r] = state[r] - v[r];
        }
        isort(m, s);
        const std::int64_t k = keyof(s);
        std::int32_t to = find(nxt, k);
        if (to == 0) return fullstop();
        if (key[to] == k) {
          val[to] = dmin1(val[to], acc);
          continue;
        }
        if (acc + f3bound(w, m, s, nc - j, rest) >= best) continue;
        key[to] = k;
        val[to] = acc;
        used[nxt * ldst + ++nused[nxt]] = to;
      }
    }
    clearhalf(cur);
    cur = nxt;
  }
  // The last two columns of every state left.
  for (std::int32_t u = 1; u <= nused[cur]; ++u) {
    std::int32_t slot = used[cur * ldst + u];
    if (val[slot] >= best) continue;
    decode(key[slot], state);
    best = dmin1(best, val[slot] + twocolumns(w, m, state, cols[nc - 1], cols[nc]));
    if (best <= root + tol) break;
  }
  clearhalf(0);
  clearhalf(1);
  return best;
}

// Most states the search keeps at one level when it goes over lines (ascending) and keeps the
// other margin's remaining totals (d entries): the compositions of the lines used so far.
double f3states(std::int32_t nlines, const std::int32_t* lines, std::int32_t d) {
  double most = 0.0, used = 0.0;
  for (std::int32_t t = 1; t <= nlines - 2; ++t) {
    used += lines[t];
    most = dmax1(most, std::lgamma(used + d) - std::lgamma(used + 1.0) - std::lgamma(static_cast<double>(d)));
  }
  return most;
}

// The search runs over the margin that leaves it fewer states; the path length is symmetric in the
// cells, so over the rows it differs only by the two margins' ln factorial sums.
double f3xact(Tnetwork& w, std::int32_t m, const std::int32_t* rows, std::int32_t nc,
              const std::int32_t* cols) {
  if (f3states(m, rows, nc) >= f3states(nc, cols, m)) return f3core(w, m, rows, nc, cols);
  double shift = 0.0;
  for (std::int32_t j = 1; j <= nc; ++j)
    shift += w.fact[cols[j]];
  for (std::int32_t i = 1; i <= m; ++i)
    shift -= w.fact[rows[i]];
  // f3core copies its state margin before it uses its own vectors
  std::vector<std::int32_t> lines(rows, rows + m + 1);
  return f3core(w, nc, cols, m, lines.data()) + shift;
}

// Longest path length of the subnetwork below a node, bounded from above: each column (or each
// row) spread as evenly as its caps allow, the smaller of the two.
double f4xact(Tnetwork& w, std::int32_t m, const std::int32_t* rows, std::int32_t nc,
              const std::int32_t* cols) {
  const double* fact = w.fact;
  double c = 0.0, bycol = 0.0;
  for (std::int32_t j = 1; j <= nc; ++j) {
    c += fact[cols[j]];
    bycol += fact[cols[j]] - evenfill(m, cols[j], rows, fact, w.buf);
  }
  double byrow = c;
  for (std::int32_t i = 1; i <= m; ++i)
    byrow -= evenfill(nc, rows[i], cols, fact, w.buf);
  return dmin1(bycol, byrow);
}

// Stores the accumulated-path value pastp with frequency ifreq for the node kval of stage half h.
// psh false: the node is the one of the previous call, whose slot is kept in f5xact_itp.
void f5xact(Tnetwork& w, double pastp, std::int64_t kval, std::int32_t h, double ifreq, bool psh) {
  Tworktable<std::int64_t>& key = *w.key;
  Tworktable<std::int32_t>& ipoin = *w.ipoin;
  Tworktable<double>& stp = *w.stp;
  Tworktable<double>& ifrq = *w.ifrq;
  Tworktable<std::int32_t>& nl = *w.nl;
  Tworktable<std::int32_t>& nr = *w.nr;
  const std::int32_t base = h * w.ldkey;
  auto newentry = [&]() -> std::int32_t {
    if (w.npoin[h] >= w.ldstp) {
      fail(w.run, msgnodetable);
      return 0;
    }
    std::int32_t e = h * w.ldstp + ++w.npoin[h];
    stp[e] = pastp;
    ifrq[e] = ifreq;
    nl[e] = 0;
    nr[e] = 0;
    return e;
  };
  if (psh) {
    std::int32_t start = static_cast<std::int32_t>(kval % w.ldkey) + 1;
    for (std::int32_t pass = 0; pass < 2; ++pass) {
      std::int32_t from = pass == 0 ? start : 1, to = pass == 0 ? w.ldkey : start - 1;
      for (std::int32_t itp = from; itp <= to; ++itp) {
        if (key[base + itp] == kval) {
          w.run.f5xact_itp = itp;
          goto found;
        }
        if (key[base + itp] < 0) {
          std::int32_t e = newentry();
          if (e == 0) return;
          key[base + itp] = kval;
          ipoin[base + itp] = e;
          w.run.f5xact_itp = itp;
          return;
        }
      }
    }
    fail(w.run, msgnodetable);
    return;
  }
found:
  std::int32_t e = ipoin[base + w.run.f5xact_itp];
  for (;;) {
    if (pastp < stp[e] - tol) {
      if (nl[e] == 0) {
        std::int32_t n = newentry();
        nl[e] = n;
        return;
      }
      e = nl[e];
    } else if (pastp > stp[e] + tol) {
      if (nr[e] == 0) {
        std::int32_t n = newentry();
        nr[e] = n;
        return;
      }
      e = nr[e];
    } else {
      ifrq[e] += ifreq;
      return;
    }
  }
}

// Takes the next node of stage half h after slot last, decodes its row totals into irow and gives
// its accumulated-path tree in ipn; false when the stage has no node left.
bool f6xact(Tnetwork& w, std::int32_t h, std::int32_t& last, const std::int64_t* kyy, std::int32_t* irow,
            std::int32_t& ipn) {
  Tworktable<std::int64_t>& key = *w.key;
  const std::int32_t base = h * w.ldkey;
  while (++last <= w.ldkey) {
    std::int64_t kval = key[base + last];
    if (kval < 0) continue;
    key[base + last] = -1;
    ipn = (*w.ipoin)[base + last];
    for (std::int32_t i = w.nro; i >= 1; --i) {
      irow[i] = static_cast<std::int32_t>(kval / kyy[i]);
      kval -= irow[i] * kyy[i];
    }
    return true;
  }
  return false;
}

void f2xact(std::int32_t nrow, std::int32_t ncol, const TarrayII& table, Tfexactrun& run, std::int32_t ldkey,
            std::int32_t ldstp, std::int32_t ldst, const double* fact, std::int32_t ntot) {
  if (ncol <= 1) {
    fail(run, msgncol);
    return;
  }
  Tnetwork w(run);
  w.nro = min0(nrow, ncol);
  w.nco = max0(nrow, ncol);
  w.ldkey = ldkey;
  w.ldstp = ldstp;
  w.ldst = ldst;
  w.fact = fact;
  const std::int32_t nro = w.nro, nco = w.nco;
  const bool transposed = nrow > ncol;
  // cell(i, j): row i of the smaller margin, column j of the larger one
  auto cell = [&](std::int32_t i, std::int32_t j) { return transposed ? table[j][i] : table[i][j]; };

  Tworktable<std::int32_t> iro(run, nco), ico(run, nco);
  Tworktable<std::int64_t> kyy(run, nco);
  Tworktable<std::int32_t> idif(run, nro), irn(run, nro), irow(run, nro);
  for (std::int32_t i = 1; i <= nro; ++i) {
    iro[i] = 0;
    for (std::int32_t j = 1; j <= nco; ++j)
      iro[i] += cell(i, j);
  }
  double obs = tol;
  for (std::int32_t j = 1; j <= nco; ++j) {
    ico[j] = 0;
    for (std::int32_t i = 1; i <= nro; ++i) {
      ico[j] += cell(i, j);
      obs -= fact[cell(i, j)];
    }
    obs += fact[ico[j]];
  }
  isort(nro, iro.data());
  isort(nco, ico.data());
  w.whole.build(nco, ico.data(), iro[nro], fact);
  kyy[1] = 1;
  for (std::int32_t i = 2; i <= nro; ++i)
    kyy[i] = kyy[i - 1] * (iro[i - 1] + 1);
  const double dro = f9xact(nro, ntot, iro.data(), fact);
  run.prt = std::exp(obs - tol - dro);
  run.pre = 0.0;
  // With no expected-value bound asked for, emn is out of every cell's reach.
  const double emn = emx;
  (void)emn;

  Tworktable<std::int64_t> key(run, 2 * static_cast<std::size_t>(ldkey), -1);
  Tworktable<std::int32_t> ipoin(run, 2 * static_cast<std::size_t>(ldkey));
  Tworktable<std::int64_t> key2(run, 2 * static_cast<std::size_t>(ldkey), -1);
  Tworktable<double> dsp(run, 2 * static_cast<std::size_t>(ldkey));
  Tworktable<double> dlp(run, 2 * static_cast<std::size_t>(ldkey));
  Tworktable<double> tm(run, 2 * static_cast<std::size_t>(ldkey));
  Tworktable<double> dup(run, 2 * static_cast<std::size_t>(ldkey));
  Tworktable<char> dspexact(run, 2 * static_cast<std::size_t>(ldkey));
  Tworktable<double> stp(run, 2 * static_cast<std::size_t>(ldstp));
  Tworktable<double> ifrq(run, 2 * static_cast<std::size_t>(ldstp));
  Tworktable<std::int32_t> nl(run, 2 * static_cast<std::size_t>(ldstp));
  Tworktable<std::int32_t> nr(run, 2 * static_cast<std::size_t>(ldstp));
  Tworktable<std::int64_t> f3key(run, 2 * static_cast<std::size_t>(ldst), -1);
  Tworktable<double> f3val(run, 2 * static_cast<std::size_t>(ldst));
  Tworktable<std::int32_t> f3used(run, 2 * static_cast<std::size_t>(ldst));
  Tworktable<std::int32_t> f3row(run, nco + 1), f3next(run, nco + 1), f3alloc(run, nco + 1);
  Tworktable<std::int64_t> f3mult(run, nco + 1);
  w.key = &key;
  w.ipoin = &ipoin;
  w.stp = &stp;
  w.ifrq = &ifrq;
  w.nl = &nl;
  w.nr = &nr;
  w.f3key = &f3key;
  w.f3val = &f3val;
  w.f3used = &f3used;
  w.f3row = &f3row;
  w.f3next = &f3next;
  w.f3alloc = &f3alloc;
  w.f3mult = &f3mult;
  for (std::vector<std::int32_t>* a : {&w.f3lo, &w.f3hi, &w.f3rem, &w.f3bud, &w.f3room})
    a->assign(static_cast<std::size_t>(nco) + 2, 0);

  auto keyof = [&](const std::int32_t* v) {
    std::int64_t k = 0;
    for (std::int32_t i = 1; i <= nro; ++i)
      k += v[i] * kyy[i];
    return k;
  };
  std::vector<std::int32_t> used2;  // slots of the path-length table filled in this stage
  std::vector<std::int32_t> walk;
  std::vector<std::pair<double, double>> past;
  std::vector<double> pshare;

  std::int32_t cur = 0;
  f5xact(w, 0.0, keyof(iro.data()), cur, 1.0, true);
  if (run.exact_err) return;
  for (std::int32_t k = nco; k >= 2; --k) {
    const std::int32_t nxt = 1 - cur;
    const std::int32_t kb = nco - k + 1;
    const std::int32_t n = ico[kb];
    std::int32_t ntotrem = 0;
    for (std::int32_t j = kb + 1; j <= nco; ++j)
      ntotrem += ico[j];
    for (std::int32_t s : used2)
      key2[s] = -1;
    used2.clear();
    w.npoin[nxt] = 0;
    std::int32_t last = 0, ipn = 0;
    while (f6xact(w, cur, last, kyy.data(), irow.data(), ipn)) {
      if (run.exact_seconds.load(std::memory_order_relaxed) > 60) {
        fail(run, msgtimeout);
        return;
      }
      // The stages one after the other, the nodes of a stage in the order of their slots.
      run.stepdone = (kb - 1) + static_cast<double>(last) / ldkey;
      run.steptotal = nco - 1;
      if (run.onstep) run.onstep(run.stepdone, run.steptotal);
      // The node's accumulated-path values, walked without recursion.
      past.clear();
      walk.assign(1, ipn);
      while (!walk.empty()) {
        std::int32_t e = walk.back();
        walk.pop_back();
        past.emplace_back(stp[e], ifrq[e]);
        if (nl[e] != 0) walk.push_back(nl[e]);
        if (nr[e] != 0) walk.push_back(nr[e]);
      }
      // Each past value's share of the probabilities, scaled by the largest so that a daughter
      // needs one exponential rather than one per past value.
      double pmax = past.front().first;
      for (const auto& pv : past)
        pmax = std::max(pmax, pv.first);
      pshare.resize(past.size());
      for (std::size_t i = 0; i < past.size(); ++i)
        pshare[i] = past[i].second * std::exp(past[i].first - pmax);
      if (!f7xactfirst(nro, n, irow.data(), idif.data(), 1)) continue;
      do {
        if (run.onstep) run.onstep(run.stepdone, run.steptotal);
        const double weight = tieweight(nro, irow.data(), idif.data());
        for (std::int32_t i = 1; i <= nro; ++i)
          irn[i] = irow[i] - idif[i];
        isort(nro, irn.data());
        const double ddf = f9xact(nro, n, idif.data(), fact);
        if (k == 2) {
          // The daughter is a whole table: its last column is what the rows have left.
          const double len = ddf + f9xact(nro, ntotrem, irn.data(), fact);
          double share = 0;
          for (std::size_t i = 0; i < past.size(); ++i)
            if (past[i].first + len <= obs) share += pshare[i];
          if (share > 0) run.pre += weight * share * std::exp(pmax + len - dro);
          continue;
        }
        const std::int64_t kval = keyof(irn.data());
        std::int32_t ipath = 0;
        const std::int32_t start =
            static_cast<std::int32_t>(kval % (2 * static_cast<std::int64_t>(ldkey))) + 1;
        for (std::int32_t itp = start; itp <= 2 * ldkey && ipath == 0; ++itp)
          if (key2[itp] == kval || key2[itp] < 0) ipath = itp;
        for (std::int32_t itp = 1; itp < start && ipath == 0; ++itp)
          if (key2[itp] == kval || key2[itp] < 0) ipath = itp;
        if (ipath == 0) {
          fail(run, msgpathtable);
          return;
        }
        if (key2[ipath] < 0) {
          key2[ipath] = kval;
          used2.push_back(ipath);
          // The cheap bounds first; the search for the shortest path only when a past value
          // falls between them.
          dsp[ipath] = f3bound(w, nro, irn.data(), k - 1, ico.data() + kb);
          dspexact[ipath] = 0;
          dlp[ipath] = f4xact(w, nro, irn.data(), k - 1, ico.data() + kb);
          tm[ipath] = f9xact(nro, ntotrem, irn.data(), fact);
        }
        bool psh = true;
        double share = 0;
        for (std::size_t i = 0; i < past.size(); ++i) {
          const auto& [pastp, ifreq] = past[i];
          const double v = pastp + ddf;
          if (v + dlp[ipath] <= obs) {
            // Every table below the node is at most as probable as the observed one.
            share += pshare[i];
            continue;
          }
          if (v + dsp[ipath] > obs) continue;
          // The shortest path lies between dsp and dup. A single table below the node, no longer
          // than the observed one allows, settles most nodes without the search.
          if (dspexact[ipath] == 0) {
            dup[ipath] = f3completion(w, nro, irn.data(), k - 1, ico.data() + kb);
            dspexact[ipath] = 1;
          }
          if (v + dup[ipath] > obs && dspexact[ipath] == 1) {
            dsp[ipath] = f3xact(w, nro, irn.data(), k - 1, ico.data() + kb);
            dup[ipath] = dsp[ipath];
            dspexact[ipath] = 2;
          }
          if (v + dup[ipath] <= obs) {
            f5xact(w, v, kval, nxt, weight * ifreq, psh);
            psh = false;
            if (run.exact_err && run.errmsg != msgf3stack) return;
          }
        }
        if (share > 0) run.pre += weight * share * std::exp(pmax + ddf + tm[ipath] - dro);
      } while (f7xact(nro, irow.data(), idif.data()));
    }
    cur = nxt;
  }
}

}  // namespace

void isort(std::int32_t n, std::int32_t* ix) {
  for (std::int32_t j = 2; j <= n; ++j) {
    std::int32_t v = ix[j];
    std::int32_t i = j - 1;
    while (i >= 1 && ix[i] > v) {
      ix[i + 1] = ix[i];
      --i;
    }
    ix[i + 1] = v;
  }
}

double alogam(double x, std::int32_t& ifault) {
  ifault = 0;
  if (x <= 0.0) {
    ifault = 1;
    return 0.0;
  }
  // Stirling's series once x is at least 7, the recurrence below that.
  double y = x, f = 0.0;
  if (y < 7.0) {
    f = 1.0;
    while (y < 7.0) {
      f *= y;
      y += 1.0;
    }
    f = -std::log(f);
  }
  const double z = 1.0 / (y * y);
  return f + (y - 0.5) * std::log(y) - y + 0.918938533204673 +
         (((-0.000595238095238 * z + 0.000793650793651) * z - 0.002777777777778) * z + 0.083333333333333) / y;
}

double gammds(double y, double p, std::int32_t& ifault) {
  ifault = 0;
  if (y < 0.0 || p <= 0.0) {
    ifault = 1;
    return 0.0;
  }
  if (y == 0.0) return 0.0;
  std::int32_t fault;
  const double f = std::exp(p * std::log(y) - alogam(p + 1.0, fault) - y);
  if (f == 0.0) return 0.0;
  // The series sum y^n / ((p + 1) ... (p + n)).
  double c = 1.0, g = 1.0, a = p;
  do {
    a += 1.0;
    c *= y / a;
    g += c;
  } while (c > 1e-6 * g);
  return dmin1(g * f, 1.0);
}

void fexact(std::int32_t nrow, std::int32_t ncol, const TarrayII& table, std::int32_t ldtabl, Tfexactrun& run,
            std::int32_t ldkey, std::int32_t ldstp, std::int32_t ldst) {
  (void)ldtabl;
  std::int64_t ntot = 0;
  for (std::int32_t i = 1; i <= nrow; ++i)
    for (std::int32_t j = 1; j <= ncol; ++j) {
      if (table[i][j] < 0) {
        fail(run, msgnegative);
        return;
      }
      ntot += table[i][j];
    }
  if (ntot == 0) {
    fail(run, msgzero);
    return;
  }
  const std::int64_t cells = static_cast<std::int64_t>(nrow) * ncol;
  if (cells > 40 || (cells > 6 && ntot > 120) || ntot > 100000000) {
    fail(run, msgtoolarge);
    return;
  }
  try {
    Tworktable<double> fact(run, static_cast<std::size_t>(ntot));
    fact[0] = 0.0;
    if (ntot >= 1) fact[1] = 0.0;
    for (std::int64_t k = 2; k <= ntot; ++k)
      fact[k] = fact[k - 1] + std::log(static_cast<double>(k));
    f2xact(nrow, ncol, table, run, ldkey, ldstp, ldst, fact.data(), static_cast<std::int32_t>(ntot));
  } catch (const std::bad_alloc&) {
    fail(run, msgnodetable);
  }
}

}  // namespace lumo
