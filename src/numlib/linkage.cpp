#include "numlib/linkage.h"

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <memory>
#include <unordered_map>

#include <utility>
#include "numlib/randomgenerators.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace lumo::linkage {

namespace {

using i32 = std::int32_t;

constexpr double nolink = -1e20;      // below any linkage value a partner must beat
constexpr double margin = 1e-10;      // reciprocity tolerance of the linkage methods
constexpr double wardmargin = 1e-30;  // and of Ward's method
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

void release(std::vector<i32>& v) { std::vector<i32>().swap(v); }

// sum continued by S[r][s] over the rows r in [rbegin, rend), outermost, and the columns s in
// [sbegin, send), in that order. Kept out of line: inlined into the linker's large routines the
// running sum was given a stack slot, which puts a store and a load into every addition's chain.
[[gnu::noinline]] double continuesum(const TarrayDD& S, double sum, const i32* rbegin, const i32* rend,
                                     const i32* sbegin, const i32* send) {
  for (const i32* r = rbegin; r != rend; ++r) {
    const double* row = S[*r];
    for (const i32* s = sbegin; s != send; ++s)
      sum += row[*s];
  }
  return sum;
}

const i32* leavesbegin(const nodetype& a) { return a.leaflist.data(); }
const i32* leavesend(const nodetype& a) { return a.leaflist.data() + a.leaflist.size(); }

// The sum of S[r][s] over the leaves r of a, outermost, and s of b, in list order.
double pairsum(const TarrayDD& S, const nodetype& a, const nodetype& b) {
  return continuesum(S, 0, leavesbegin(a), leavesend(a), leavesbegin(b), leavesend(b));
}

nodetypeP joinnodes(nodetypeP left, nodetypeP right) {
  auto* node = new nodetype;
  node->left = left;
  node->right = right;
  left->parent = node;
  right->parent = node;
  node->nodesabove = left->nodesabove + right->nodesabove;
  return node;
}

void takeleaves(nodetypeP node) {
  node->leaflist.reserve(node->left->leaflist.size() + node->right->leaflist.size());
  node->leaflist = node->left->leaflist;
  node->leaflist.insert(node->leaflist.end(), node->right->leaflist.begin(), node->right->leaflist.end());
  release(node->left->leaflist);
  release(node->right->leaflist);
}


// The values of the pairs of current clusters, by slot 1 .. n. Symmetric: one value per pair, the
// lower triangle row by row, so that 20,000 items take 1.6 GB and not twice that; otherwise both
// orientations in a square, at(x, y) being the value over the pairs with x's leaves outermost.
class pairtable {
public:
  // The values are left unset: every one is written before it is read, and the first touch of
  // each page is then the filling itself.
  pairtable(i32 n, bool full) : w_(static_cast<std::size_t>(n) + 1), full_(full) {
    const auto m = static_cast<std::size_t>(n);
    // Row x starts after the x - 1 rows before it; entry 0 of the whole is never used.
    const std::size_t count = full ? w_ * w_ : m * (m > 0 ? m - 1 : 0) / 2 + 1;
    // A column of the triangle has each value on a page of its own once rows pass 4 KB; in large
    // pages a search along it does not miss the address cache at every step.
    constexpr std::size_t large = std::size_t{1} << 21;
    const std::size_t bytes = (count * sizeof(double) + large - 1) / large * large;
    v_.reset(static_cast<double*>(std::aligned_alloc(large, bytes)));
    if (!v_) throw std::bad_alloc();
#ifdef __linux__
    madvise(v_.get(), bytes, MADV_HUGEPAGE);
#endif
  }
  bool full() const { return full_; }
  // Symmetric: row(x)[y] is the value of the pair (x, y) for y < x.
  double* row(i32 x) {
    const auto k = static_cast<std::size_t>(x);
    return v_.get() + (k - 1) * (k > 1 ? k - 2 : 0) / 2;
  }
  double& at(i32 x, i32 y) {
    if (full_) return v_.get()[static_cast<std::size_t>(x) * w_ + static_cast<std::size_t>(y)];
    return x > y ? row(x)[y] : row(y)[x];
  }

private:
  std::size_t w_;
  bool full_;
  struct freer {
    void operator()(double* p) const { std::free(p); }
  };
  std::unique_ptr<double, freer> v_;
};

// The progress of a run of n items: the values of the first pairs count as n steps, each join one.
void report(const linkprogress& progress, double done, i32 n) {
  if (progress) progress(done, 2.0 * n);
}

// The stages of a linker from the best partners of its first clusters until one cluster is left,
// the root; a stage that joins nothing ends the run with errflag 1 and no root. current is the
// linker's list of the clusters, in list order.
template <class L>
void runstages(L& linker, const std::vector<i32>& current, nodetypeP& root, i32& errflag) {
  for (i32 x : linker.alive_)
    linker.rescan(x);
  while (current.size() >= 2) {
    report(linker.progress_, 2.0 * linker.n_ - static_cast<double>(current.size()), linker.n_);
    if (!linker.stage()) {
      errflag = 1;
      root = nullptr;
      return;
    }
  }
  root = current.empty() ? nullptr : linker.cl_[current.front()];
  linker.alive_.clear();
}

// The staged joining of the linkage methods. Clusters live in slots: a slot is a cluster's position
// in the first list, a joined node keeps its seeker's slot and its partner's slot falls empty, so the
// current list is the occupied slots in ascending order. The pair values follow the joins by the
// update of each method (the sum of the leaf pairs' similarities, their largest, their smallest),
// and every cluster keeps its best partner until a cluster it depends on changes.
class stagedlinker {
public:
  stagedlinker(const TarrayDD& S, std::vector<nodetypeP>& list, linkrule rule, constraint c,
               const linkprogress& progress)
      : S_(S),
        rule_(rule),
        c_(c),
        n_(static_cast<i32>(list.size())),
        width_(static_cast<std::size_t>(n_) + 1),
        progress_(progress),
        T_(n_, !symmetric(S, list, rule)) {
    best_.assign(width_, 0);
    bestval_.assign(width_, nolink);
    pos_.assign(width_, 0);
    isnew_.assign(width_, 0);
    mark_.assign(width_, 0);
    sz_.assign(width_, 1.0);
    alive_.reserve(width_);
    cl_.assign(width_, nullptr);
    // The nodes are the linker's from here on.
    for (i32 i = 1; i <= n_; ++i) {
      cl_[i] = list[i - 1];
      alive_.push_back(i);
    }
    list.clear();
  }
  stagedlinker(const stagedlinker&) = delete;
  ~stagedlinker() {
    for (i32 x : alive_)
      freetree(cl_[x]);
  }

  void run(nodetypeP& root, i32& errflag) {
    // A leaf's list is itself, so the value of two leaves is their similarity put through the
    // method's own comparison (the sum of one value is 0 plus that value).
    for (i32 j = 1; j <= n_; ++j) {
      if (T_.full()) {
        for (i32 p = 1; p <= n_; ++p)
          if (p != j) T_.at(p, j) = leafvalue(S_[cl_[p]->indx][cl_[j]->indx]);
      } else {
        double* row = T_.row(j);
        const double* s = S_[cl_[j]->indx];
        for (i32 p = 1; p < j; ++p)
          row[p] = leafvalue(s[cl_[p]->indx]);
      }
      if (j % 256 == 0) report(progress_, static_cast<double>(j) * j / n_, n_);
    }
    runstages(*this, alive_, root, errflag);
  }

private:
  template <class L>
  friend void runstages(L& linker, const std::vector<i32>& current, nodetypeP& root, i32& errflag);

  // One value per pair serves when S is the same both ways; for single and complete linkage its
  // zeros must also share their sign, or the order of the leaf pairs decides which zero is kept.
  static bool symmetric(const TarrayDD& S, const std::vector<nodetypeP>& list, linkrule rule) {
    bool plus = false, minus = false;
    // In square tiles, so that the transposed reads stay within a few pages.
    constexpr std::size_t tile = 64;
    const std::size_t n = list.size();
    for (std::size_t i0 = 0; i0 < n; i0 += tile)
      for (std::size_t j0 = 0; j0 <= i0; j0 += tile)
        for (std::size_t i = i0; i < std::min(n, i0 + tile); ++i) {
          const double* si = S[list[i]->indx];
          for (std::size_t j = j0; j < std::min(i, j0 + tile); ++j) {
            const double a = si[list[j]->indx], b = S[list[j]->indx][list[i]->indx];
            if (std::bit_cast<std::uint64_t>(a) != std::bit_cast<std::uint64_t>(b)) return false;
            if (a == 0) (std::signbit(a) ? minus : plus) = true;
          }
        }
    return rule == linkrule::average || !(plus && minus);
  }

  // L(Cq, Cx).
  double link(i32 q, i32 x) {
    return rule_ == linkrule::average ? T_.at(q, x) / (sz_[q] * sz_[x]) : T_.at(q, x);
  }

  double leafvalue(double v) const {
    switch (rule_) {
    case linkrule::average:
      return 0.0 + v;  // as the sum over one pair gives it, signed zero included
    case linkrule::single:
      return v > nolink ? v : nolink;
    case linkrule::complete:
      return v < 1e20 ? v : 1e20;
    }
    return v;
  }

  // The value of a cluster of a's leaves followed by b's: the sum, or the first of the better one
  // (a sequence of leaf pairs keeps the first of equal values).
  double joined(double a, double b) const {
    switch (rule_) {
    case linkrule::average:
      return a + b;
    case linkrule::single:
      return b > a ? b : a;
    case linkrule::complete:
      return b < a ? b : a;
    }
    return a;
  }

  bool admissible(i32 x, i32 q) const {
    if (c_ == constraint::groups) return cl_[x]->group == cl_[q]->group;
    if (c_ == constraint::stratigraphic) return std::abs(pos_[x] - pos_[q]) == 1;
    return true;
  }

  // The candidates of x in list order, calling f(q) for each.
  template <class F>
  void eachcandidate(i32 x, F f) {
    if (c_ == constraint::stratigraphic) {
      const i32 k = pos_[x];
      if (k > 0) f(alive_[k - 1]);
      if (k + 1 < static_cast<i32>(alive_.size())) f(alive_[k + 1]);
      return;
    }
    for (i32 q : alive_)
      if (q != x && admissible(x, q)) f(q);
  }

  void rescan(i32 x) {
    i32 b = 0;
    double f = nolink;
    if (c_ == constraint::none && !T_.full()) {
      // The common case without the indirections: x's row, then x's column.
      const double* row = T_.row(x);
      const double sx = sz_[x];
      const bool mean = rule_ == linkrule::average;
      std::size_t k = 0;
      for (; k < alive_.size() && alive_[k] < x; ++k) {
        const i32 q = alive_[k];
        const double v = mean ? row[q] / (sz_[q] * sx) : row[q];
        if (v > f) {
          f = v;
          b = q;
        }
      }
      for (++k; k < alive_.size(); ++k) {
        const i32 q = alive_[k];
        const double t = T_.row(q)[x];
        const double v = mean ? t / (sz_[q] * sx) : t;
        if (v > f) {
          f = v;
          b = q;
        }
      }
    } else
      eachcandidate(x, [&](i32 q) {
        const double v = link(q, x);
        if (v > f) {
          f = v;
          b = q;
        }
      });
    best_[x] = b;
    bestval_[x] = f;
  }

  // f is L(Cpartner, Cj). Under one value per pair, L(Cj, Cpartner) is f too, so the partner's best
  // other than j is its best when that is not j, and at most f when it is.
  bool refused(i32 partner, i32 j, double f) {
    if (best_[partner] != j) return bestval_[partner] > f + margin;
    if (!T_.full()) return false;
    bool found = false;
    eachcandidate(partner, [&](i32 q) {
      if (q != j && link(q, partner) > f + margin) found = true;
    });
    return found;
  }

  bool stage() {
    const i32 n = static_cast<i32>(alive_.size());
    for (i32 k = 0; k < n; ++k)
      pos_[alive_[k]] = k;
    if (c_ == constraint::stratigraphic)
      for (i32 x : alive_)
        rescan(x);
    std::vector<i32>& mark = mark_;
    i32 joins = 0;
    for (i32 k = 1; k < n; ++k) {
      const i32 j = alive_[k];
      if (mark[j] != 0) continue;
      const i32 partner = best_[j];
      if (partner == 0) continue;
      if (refused(partner, j, bestval_[j])) continue;
      if (mark[partner] == 0) {
        mark[j] = partner;
        mark[partner] = -j;
        ++joins;
      }
    }
    if (joins == 0) return false;

    // The joins in list order of their seekers; the levels come from the clusters as they were.
    std::vector<i32> created, next;
    std::vector<double> levels;
    next.reserve(alive_.size() - joins);
    for (i32 p : alive_) {
      if (mark[p] < 0) continue;
      next.push_back(p);
      if (mark[p] > 0) {
        created.push_back(p);
        levels.push_back(link(p, mark[p]));
      }
    }
    updatevalues(created, mark);
    for (std::size_t a = 0; a < created.size(); ++a) {
      const i32 p = created[a], q = mark[p];
      nodetypeP node = joinnodes(cl_[p], cl_[q]);
      node->group = cl_[p]->group;
      node->groupn = cl_[p]->groupn;
      node->color = cl_[p]->color;
      node->level = levels[a];
      if (node->nodesabove == node->groupn) node->group = 0;
      takeleaves(node);
      cl_[p] = node;
      cl_[q] = nullptr;
      sz_[p] = node->nodesabove;
    }
    std::vector<i32> old = std::move(alive_);
    alive_ = std::move(next);
    for (i32 k : created)
      isnew_[k] = 1;
    updatebest(created, mark);
    for (i32 p : old)
      mark[p] = 0;
    return true;
  }

  // The values of the joined clusters with every other, from those of their parts. A join made
  // before in the same stage already holds its node's values, also with the slots of the partners
  // that fall empty, so each pair of new nodes comes out of the four pairs of their parts.
  void updatevalues(const std::vector<i32>& created, const std::vector<i32>& mark) {
    std::vector<char>& done = isnew_;  // joins of this stage whose values are in place
    for (i32 p : created) {
      const i32 q = mark[p];
      if (!T_.full()) {
        double* rp = T_.row(p);
        double* rq = T_.row(q);
        for (i32 x : alive_) {
          if (x == p || x == q) continue;
          double& a = x < p ? rp[x] : T_.row(x)[p];
          const double b = x < q ? rq[x] : T_.row(x)[q];
          a = joined(a, b);
        }
      } else
        for (i32 x : alive_) {
          if (x == p || x == q) continue;
          T_.at(p, x) = joined(T_.at(p, x), T_.at(q, x));
          T_.at(x, p) = innerjoined(x, p, q, done[x] ? mark[x] : 0);
        }
      done[p] = 1;
    }
    for (i32 p : created)
      done[p] = 0;
  }

  // L over x's leaves outermost (x with the partner xq, when x's join is already in place) and the
  // leaves of p then q innermost. Each row of x meets p's leaves before q's, so only a sum or two
  // different values can be joined from the parts; two zeros of different signs come from the leaves.
  double innerjoined(i32 x, i32 p, i32 q, i32 xq) {
    const double a = T_.at(x, p), b = T_.at(x, q);
    if (rule_ == linkrule::average) return a + b;
    if (a != b || std::signbit(a) == std::signbit(b) ||
        (xq == 0 && cl_[x]->nodesabove == 1))
      return joined(a, b);
    double v = rule_ == linkrule::single ? nolink : 1e20;
    for (const nodetype* o : {cl_[x], xq ? cl_[xq] : nullptr}) {
      if (!o) continue;
      for (i32 r : o->leaflist) {
        const double* row = S_[r];
        for (const nodetype* in : {cl_[p], cl_[q]})
          for (i32 s : in->leaflist)
            if (rule_ == linkrule::single ? row[s] > v : row[s] < v) v = row[s];
      }
    }
    return v;
  }

  // Under single linkage a node is at least as alike to x as either child, so when x's best partner
  // went into a node, that node is the best of the clusters that stayed, unless it only ties and a
  // cluster before it in the list had the same value.
  bool singlesuccessor(i32 x, i32 b, const std::vector<i32>& mark) {
    if (rule_ != linkrule::single) return false;
    const i32 k = isnew_[b] ? b : -mark[b];
    if (!admissible(x, k)) return false;
    const double v = link(k, x);
    if (!(v > bestval_[x] || (v == bestval_[x] && k <= b))) return false;
    best_[x] = k;
    bestval_[x] = v;
    return true;
  }

  void updatebest(const std::vector<i32>& created, const std::vector<i32>& mark) {
    if (c_ != constraint::stratigraphic) {
      for (i32 x : alive_) {
        const i32 b = best_[x];
        if (isnew_[x] || (b != 0 && (isnew_[b] || mark[b] < 0))) {
          if (isnew_[x] || !singlesuccessor(x, b, mark)) {
            rescan(x);
            continue;
          }
        }
        for (i32 k : created) {
          if (!admissible(x, k)) continue;
          const double v = link(k, x);
          if (v > bestval_[x] || (best_[x] != 0 && v == bestval_[x] && k < best_[x])) {
            best_[x] = k;
            bestval_[x] = v;
          }
        }
      }
    }
    for (i32 k : created)
      isnew_[k] = 0;
  }

  const TarrayDD& S_;
  linkrule rule_;
  constraint c_;
  i32 n_;
  std::size_t width_;
  const linkprogress& progress_;
  pairtable T_;
  std::vector<nodetypeP> cl_;
  std::vector<i32> alive_, best_, pos_, mark_;
  std::vector<double> bestval_, sz_;
  std::vector<char> isnew_;
};

// Ward's method in the same stages, on the increases of the within-group sum of squares that each
// join would bring: those of two items as the sum of squares of the pair about its mean, computed
// as that sum is computed for any cluster, and those of a node by the Lance-Williams update. The
// list holds the carried-over clusters in their order, then the nodes of the stage as they were
// made; a node keeps its seeker's slot.
class wardlinker {
public:
  wardlinker(const TarrayDD& data, i32 N, std::vector<nodetypeP>& list, const linkprogress& progress)
      : data_(data), N_(N), n_(static_cast<i32>(list.size())), progress_(progress), D_(n_, false) {
    const auto w = static_cast<std::size_t>(n_) + 1;
    best_.assign(w, 0);
    bestval_.assign(w, 1e50);
    rank_.assign(w, 0);
    merged_.assign(w, 0);
    isnew_.assign(w, 0);
    sz_.assign(w, 1.0);
    W_.assign(w, 0.0);
    fresh_.assign(w, nan);
    tied_.assign(w, 0);
    cur_.reserve(w);
    alive_.reserve(w);
    cl_.assign(w, nullptr);
    // The nodes are the linker's from here on.
    for (i32 i = 1; i <= n_; ++i) {
      cl_[i] = list[i - 1];
      cur_.push_back(i);
      alive_.push_back(i);
    }
    list.clear();
  }
  wardlinker(const wardlinker&) = delete;
  ~wardlinker() {
    for (i32 x : alive_)
      freetree(cl_[x]);
  }

  void run(nodetypeP& root, i32& errflag) {
    firstpairs(data_, N_);
    for (std::size_t k = 0; k < cur_.size(); ++k)
      rank_[cur_[k]] = static_cast<i32>(k);
    // A stage that joins nothing (every increase undefined or infinite) leaves no tree.
    runstages(*this, cur_, root, errflag);
  }

private:
  template <class L>
  friend void runstages(L& linker, const std::vector<i32>& current, nodetypeP& root, i32& errflag);

  // W of each pair of items, the variables in order, the item of the smaller number first: the sum
  // of the two, their mean, then the squares of the two deviations.
  void firstpairs(const TarrayDD& data, i32 N) {
    std::vector<double> x(static_cast<std::size_t>(n_) + 1);
    std::vector<char> before(x.size());
    std::vector<std::vector<double>> cols(static_cast<std::size_t>(N) + 1, x);
    for (i32 i = 1; i <= n_; ++i)
      for (i32 v = 1; v <= N; ++v)
        cols[v][i] = data[cl_[i]->indx][v];
    for (i32 i = 2; i <= n_; ++i) {
      double* row = D_.row(i);
      for (i32 j = 1; j < i; ++j) {
        row[j] = 0;
        before[j] = cl_[j]->indx < cl_[i]->indx;
      }
      for (i32 v = 1; v <= N; ++v) {
        const double* c = cols[v].data();
        const double xi = c[i];
        for (i32 j = 1; j < i; ++j) {
          const double a = before[j] ? c[j] : xi, b = before[j] ? xi : c[j];
          const double m = (0 + a + b) / 2.0;
          const double da = a - m, db = b - m;
          row[j] = row[j] + da * da + db * db;
        }
      }
      if (i % 256 == 0) report(progress_, static_cast<double>(i) * i / n_, n_);
    }
  }

  // The increase of joining q to x as the sums of squares give it when computed afresh from the
  // data, x's first: the updated increases may differ from it in the last digits, which decides
  // between increases that are equal.
  double freshinc(i32 x, i32 q) {
    return wgss(data_, N_, *cl_[x], cl_[q]) - freshW(x) - freshW(q);
  }
  double freshW(i32 x) {
    if (std::isnan(fresh_[x])) fresh_[x] = wgss(data_, N_, *cl_[x]);
    return fresh_[x];
  }
  // How far apart two of x's updated increases near f may be and still be equal afresh.
  double band(i32 x, double f) const { return 1e-9 * (W_[x] + Wmax_ + std::fabs(f)); }

  // The first in list order of the smallest increase below 1e50; where increases come within the
  // band of the smallest, the first of the smallest afresh.
  void rescan(i32 x) {
    i32 b = 0;
    double f = 1e50, second = 1e50;
    const double* row = D_.row(x);
    std::size_t k = 0;
    auto consider = [&](i32 q, double v) {
      if (v < f || (v == f && b != 0 && rank_[q] < rank_[b])) {
        second = f;
        f = v;
        b = q;
      } else if (v < second)
        second = v;
    };
    for (; k < alive_.size() && alive_[k] < x; ++k)
      consider(alive_[k], row[alive_[k]]);
    for (++k; k < alive_.size(); ++k)
      consider(alive_[k], D_.row(alive_[k])[x]);
    tied_[x] = b != 0 && second <= f + band(x, f);
    if (tied_[x]) {
      const double limit = f + band(x, f);
      double best = 1e50;
      i32 first = 0;
      for (i32 q : cur_)
        if (q != x && D_.at(x, q) <= limit) {
          const double v = freshinc(x, q);
          if (v < best) {
            best = v;
            first = q;
          }
        }
      if (first != 0) {
        b = first;
        f = D_.at(x, b);
      }
    }
    best_[x] = b;
    bestval_[x] = f;
  }

  // The seeker i's partner b has a smaller increase with another cluster than i's with b.
  bool refused(i32 i, i32 b) {
    const double w = bestval_[i];
    if (best_[b] == i && !tied_[b]) return false;
    if (best_[b] != i && bestval_[b] < w - band(b, w) - wardmargin) return true;
    // Too close to tell from the updated increases: as the sums of squares give them afresh.
    const double limit = w + band(b, w);
    const double inc = freshinc(i, b);
    for (i32 q : cur_)
      if (q != i && q != b && D_.at(b, q) <= limit && inc - wardmargin > freshinc(b, q)) return true;
    return false;
  }

  bool stage() {
    std::vector<std::pair<i32, i32>> joins;  // seeker, partner
    for (i32 i : cur_) {
      if (merged_[i]) continue;
      const i32 b = best_[i];
      if (b == 0 || merged_[b]) continue;
      if (refused(i, b)) continue;
      merged_[i] = merged_[b] = 1;
      joins.emplace_back(i, b);
    }
    if (joins.empty()) return false;

    // The values of the new nodes, from the clusters as they were (see the linkage methods).
    for (const auto& [p, q] : joins) {
      const double dpq = D_.at(p, q), np = sz_[p], nq = sz_[q];
      double* rp = D_.row(p);
      double* rq = D_.row(q);
      for (i32 x : alive_) {
        if (x == p || x == q) continue;
        const double nx = sz_[x];
        double& a = x < p ? rp[x] : D_.row(x)[p];
        const double b = x < q ? rq[x] : D_.row(x)[q];
        a = ((np + nx) * a + (nq + nx) * b - nx * dpq) / (np + nq + nx);
      }
      W_[p] = W_[p] + W_[q] + dpq;
      Wmax_ = std::max(Wmax_, W_[p]);
      sz_[p] = np + nq;
    }
    std::vector<i32> next;
    next.reserve(cur_.size() - joins.size());
    for (i32 k : cur_)
      if (!merged_[k]) next.push_back(k);
    for (const auto& [p, q] : joins) {
      nodetypeP node = joinnodes(cl_[p], cl_[q]);
      node->color = 0;
      node->level = -std::sqrt(W_[p]);
      takeleaves(node);
      cl_[p] = node;
      cl_[q] = nullptr;
      fresh_[p] = nan;
      next.push_back(p);
      isnew_[p] = 1;
    }
    cur_ = std::move(next);
    std::vector<i32> alive;
    alive.reserve(cur_.size());
    for (i32 x : alive_)
      if (!merged_[x] || isnew_[x]) alive.push_back(x);
    alive_ = std::move(alive);
    for (std::size_t k = 0; k < cur_.size(); ++k)
      rank_[cur_[k]] = static_cast<i32>(k);

    // Clusters whose best partner joined look again; the others only compare the new nodes, which
    // stand after them in the list.
    for (i32 x : alive_) {
      const i32 b = best_[x];
      if (isnew_[x] || (b != 0 && merged_[b])) {
        rescan(x);
        continue;
      }
      for (const auto& [p, q] : joins)
        if (D_.at(p, x) <= bestval_[x] + band(x, bestval_[x])) {
          rescan(x);
          break;
        }
    }
    for (const auto& [p, q] : joins) {
      merged_[p] = merged_[q] = 0;
      isnew_[p] = 0;
    }
    return true;
  }

  const TarrayDD& data_;
  i32 N_;
  i32 n_;
  const linkprogress& progress_;
  pairtable D_;
  std::vector<nodetypeP> cl_;
  std::vector<i32> cur_, alive_, best_, rank_;
  std::vector<double> bestval_, sz_, W_, fresh_;  // fresh_: wgss of a cluster once asked, else NaN
  double Wmax_ = 0;
  std::vector<char> merged_, isnew_, tied_;
};

}  // namespace

nodetypeP newleaf(std::int32_t i, double level) {
  auto* leaf = new nodetype;
  leaf->indx = i;
  leaf->ordpos = i;
  leaf->level = level;
  leaf->leaflist = {i};
  return leaf;
}

std::vector<nodetypeP> postorder(nodetypeP root) {
  std::vector<nodetypeP> out, stack;
  if (!root) return out;
  // Node, right, left in reverse is left, right, node.
  stack.push_back(root);
  while (!stack.empty()) {
    nodetypeP n = stack.back();
    stack.pop_back();
    out.push_back(n);
    if (n->left) stack.push_back(n->left);
    if (n->right) stack.push_back(n->right);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

void freetree(nodetypeP& root) {
  for (nodetypeP n : postorder(root))
    delete n;
  root = nullptr;
}

void freetrees(std::vector<nodetypeP>& list) {
  for (nodetypeP& n : list)
    freetree(n);
  list.clear();
}

double linkvalue(const TarrayDD& S, const nodetype& a, const nodetype& b, linkrule rule) {
  switch (rule) {
  case linkrule::average:
    return pairsum(S, a, b) /
           (static_cast<double>(a.leaflist.size()) * static_cast<double>(b.leaflist.size()));
  case linkrule::single: {
    double best = nolink;
    for (i32 r : a.leaflist) {
      const double* row = S[r];
      for (i32 s : b.leaflist)
        if (row[s] > best) best = row[s];
    }
    return best;
  }
  case linkrule::complete: {
    double best = 1e20;
    for (i32 r : a.leaflist) {
      const double* row = S[r];
      for (i32 s : b.leaflist)
        if (row[s] < best) best = row[s];
    }
    return best;
  }
  }
  return 0;
}

void linkcluster(const TarrayDD& S, std::vector<nodetypeP>& list, linkrule rule, constraint c,
                 nodetypeP& root, std::int32_t& errflag, const linkprogress& progress) {
  root = nullptr;
  if (list.empty()) return;
  stagedlinker(S, list, rule, c, progress).run(root, errflag);
}


double wgss(const TarrayDD& data, std::int32_t N, const nodetype& a, const nodetype* b) {
  const nodetype* first = &a;
  const nodetype* second = b;
  if (b && b->leaflist.front() < a.leaflist.front()) std::swap(first, second);
  const double count = static_cast<double>(a.leaflist.size() + (b ? b->leaflist.size() : 0));
  double w = 0;
  for (i32 v = 1; v <= N; ++v) {
    double sum = 0;
    for (const nodetype* c : {first, second})
      if (c)
        for (i32 i : c->leaflist)
          sum += data[i][v];
    const double m = sum / count;
    for (const nodetype* c : {first, second})
      if (c)
        for (i32 i : c->leaflist) {
          const double d = data[i][v] - m;
          w += d * d;
        }
  }
  return w;
}


void ward(const TarrayDD& data, std::int32_t N, std::vector<nodetypeP>& list, nodetypeP& root,
          std::int32_t& errflag, const linkprogress& progress) {
  root = nullptr;
  if (list.empty()) return;
  wardlinker(data, N, list, progress).run(root, errflag);
}

void set_tree_ordpos(nodetypeP root) {
  for (nodetypeP n : postorder(root))
    if (n->left) n->ordpos = (n->left->ordpos + n->right->ordpos) / 2;
}

void fixconstraintree(nodetypeP root) {
  for (nodetypeP n : postorder(root)) {
    if (!n->left) continue;
    n->level = std::min({n->level, n->left->level, n->right->level});
    if (n->left->ordpos > n->right->ordpos) std::swap(n->left, n->right);
  }
}

std::vector<nodetypeP> make_toplist(nodetypeP root) {
  std::vector<nodetypeP> leaves;
  for (nodetypeP node : postorder(root))
    if (!node->left) leaves.push_back(node);
  return leaves;
}

bool cophenetic(const TarrayDD& S, nodetypeP root, std::int32_t M, double& r) {
  r = 0;
  if (!root || M < 2) return false;
  // Post-order visits the leaves left to right, so each subtree covers one run of the leaf list:
  // an inner node's left leaves are [first, middle), its right leaves [middle, end).
  const std::vector<nodetypeP> order = postorder(root);
  std::unordered_map<const nodetype*, std::pair<std::int32_t, std::int32_t>> span;
  std::vector<const nodetype*> leaves;
  struct joint {
    double level;
    std::int32_t first, middle, end;
  };
  std::vector<joint> joints;
  for (nodetypeP node : order) {
    if (!node->left) {
      const auto k = static_cast<std::int32_t>(leaves.size());
      leaves.push_back(node);
      span[node] = {k, k + 1};
      continue;
    }
    const auto l = span.at(node->left), rt = span.at(node->right);
    span[node] = {l.first, rt.second};
    joints.push_back({node->level, l.first, rt.first, rt.second});
  }
  auto s = [&](std::int32_t x, std::int32_t y) {
    const std::int32_t i = leaves[static_cast<std::size_t>(x)]->indx,
                       j = leaves[static_cast<std::size_t>(y)]->indx;
    return i > j ? S.at(i, j) : S.at(j, i);
  };
  const double pairs = 0.5 * M * (M - 1.0);
  double sums = 0, sumc = 0;
  for (std::int32_t i = 2; i <= M; ++i)
    for (std::int32_t j = 1; j < i; ++j)
      sums += S.at(i, j);
  for (const joint& jt : joints)
    sumc += jt.level * (static_cast<double>(jt.middle - jt.first) * (jt.end - jt.middle));
  const double ms = sums / pairs, mc = sumc / pairs;
  double A = 0, B = 0, P = 0;
  for (const joint& jt : joints) {
    const double dc = jt.level - mc;
    for (std::int32_t x = jt.first; x < jt.middle; ++x)
      for (std::int32_t y = jt.middle; y < jt.end; ++y) {
        const double ds = s(x, y) - ms;
        A += ds * ds;
        B += dc * dc;
        P += ds * dc;
      }
  }
  if (A * B == 0) return false;
  r = P / std::sqrt(A * B);
  return true;
}

namespace {

// Calls visit(node, set) for every inner node of tree in post-order, set the leaf numbers under it.
// A stack of the sets of the subtrees done so far stands in for recursion.
template <class F>
void foreachgroup(nodetypeP tree, F visit) {
  std::vector<leafset> done;
  for (nodetypeP node : postorder(tree)) {
    if (!node->left) {
      done.emplace_back();
      done.back().set(static_cast<std::size_t>(node->indx));
      continue;
    }
    leafset right = std::move(done.back());
    done.pop_back();
    done.back() |= right;
    visit(node, done.back());
  }
}

}  // namespace

std::vector<bootgroupT> bootmakegroups(nodetypeP root) {
  std::vector<bootgroupT> groups;
  for (nodetypeP node : postorder(root))
    node->numrep = 0;
  foreachgroup(root, [&](nodetypeP node, const leafset& set) { groups.push_back({set, node}); });
  return groups;
}

bootlookup makebootlookup(const std::vector<bootgroupT>& groups) {
  bootlookup lookup;
  lookup.reserve(groups.size());
  for (std::size_t k = 0; k < groups.size(); ++k)
    lookup.emplace(groups[k].taxa, k);  // an equal set later in the list is never the first
  return lookup;
}

void bootcountgroups(nodetypeP tree, const std::vector<bootgroupT>& groups, const bootlookup& lookup) {
  foreachgroup(tree, [&](nodetypeP, const leafset& set) {
    if (const auto found = lookup.find(set); found != lookup.end())
      ++groups[found->second].belongstonode->numrep;
  });
}

bool clusterboot(TarrayDD& data, std::int32_t M, std::int32_t N, std::int32_t bootn, nodetypeP root,
                 const std::function<nodetypeP()>& replicate,
                 const std::function<void(std::int32_t)>& progress) {
  const std::vector<bootgroupT> groups = bootmakegroups(root);
  const bootlookup lookup = makebootlookup(groups);
  // The caller's matrix holds each replicate; the original goes back whatever way the loop ends.
  struct restore {
    TarrayDD& data;
    TarrayDD kept;
    ~restore() { data = std::move(kept); }
  } saved{data, data};
  const TarrayDD& kept = saved.kept;
  for (std::int32_t r = 1; r <= bootn; ++r) {
    if (r % 100 == 0 && progress) progress(r);
    for (std::int32_t i = 1; i <= N; ++i) {
      const auto k = static_cast<std::int32_t>(std::trunc(uniformrandom() * N)) + 1;
      for (std::int32_t row = 1; row <= M; ++row)
        data.at(row, i) = kept.at(row, k);
    }
    nodetypeP tree = replicate();
    if (!tree) return false;
    bootcountgroups(tree, groups, lookup);
    freetree(tree);
  }
  return true;
}

std::int32_t bootsupport(const nodetype& node, std::int32_t bootn) {
  return static_cast<std::int32_t>(std::trunc(node.numrep * 100 / static_cast<double>(bootn)));
}

}  // namespace lumo::linkage
