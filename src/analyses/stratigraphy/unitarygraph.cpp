/*
 * Does the set, cycle and path work on taxa and cliques numbered from 1, with 0 standing for
 * "none". Relations come as square matrices of signed entries; cliquearcs turns one into sorted
 * arc rows, which breakcycles then thins until no clique lies on a cycle. For chains,
 * topologicalorder gives the sequence that setlengths needs, and longestchain runs both and reads
 * the path back. Reachability is collected in Tbitset objects, which also let the four-cycle count
 * handle 64 taxa at a time. Results depend on the arguments alone, as nothing is kept between
 * calls.
 */
#include "analyses/stratigraphy/unitarygraph.h"

#include <algorithm>
#include <bit>
#include <queue>
#include <set>

#include "numlib/descriptivestats.h"

namespace lumo {

void Tbitset::clear() { std::fill(words_.begin(), words_.end(), 0); }

std::size_t Tbitset::count() const {
  std::size_t n = 0;
  for (const std::uint64_t w : words_)
    n += static_cast<std::size_t>(std::popcount(w));
  return n;
}

// Walks this set's words and reads the same places in other, so other must have at least as many
// words.
bool Tbitset::subsetof(const Tbitset& other) const {
  for (std::size_t w = 0; w < words_.size(); ++w)
    if ((words_[w] & ~other.words_[w]) != 0) return false;
  return true;
}

// Masks off the members below i in the first word, then skips whole zero words. For i = 70 it
// starts in word 1 with the low 6 bits cleared. Returning size() for "none" lets callers loop with
// next(i + 1) while the result is below size().
std::size_t Tbitset::next(std::size_t i) const {
  if (i >= size_) return size_;
  std::size_t w = i >> 6;
  std::uint64_t bits = words_[w] & (~std::uint64_t{0} << (i & 63));
  for (;;) {
    if (bits != 0) return std::min(size_, (w << 6) + static_cast<std::size_t>(std::countr_zero(bits)));
    if (++w >= words_.size()) return size_;
    bits = words_[w];
  }
}

Tbitset& Tbitset::operator|=(const Tbitset& other) {
  for (std::size_t w = 0; w < words_.size(); ++w)
    words_[w] |= other.words_[w];
  return *this;
}

Tbitset& Tbitset::operator&=(const Tbitset& other) {
  for (std::size_t w = 0; w < words_.size(); ++w)
    words_[w] &= other.words_[w];
  return *this;
}

Tbitset tobitset(const setofbyte16& s, std::size_t size) {
  Tbitset b(size);
  // Numbers from 4096 on are not looked up in s and stay out of the result, even when size is
  // larger.
  for (std::size_t t = 0; t < size && t < 4096; ++t)
    if (inset16(static_cast<std::int32_t>(t), s)) b.set(t);
  return b;
}

void Tcooccurrence::build(const TarrayII& BGD, std::int32_t taxa) {
  N = taxa;
  // One more than N, so that taxon numbers index the sets directly.
  const auto size = static_cast<std::size_t>(N) + 1;
  row.assign(size, Tbitset(size));
  col.assign(size, Tbitset(size));
  for (std::int32_t i = 1; i <= N; ++i) {
    const std::int32_t* r = BGD[i];
    for (std::int32_t j = 1; j <= N; ++j)
      if (r[j] == -1) {
        row[static_cast<std::size_t>(i)].set(static_cast<std::size_t>(j));
        // The column is recorded on its own because the matrix is not assumed to be symmetric;
        // countz4 joins both directions where it closes a cycle.
        col[static_cast<std::size_t>(j)].set(static_cast<std::size_t>(i));
      }
  }
}

// Fixes i as the smallest taxon, steps to a neighbour j, then to a neighbour m of j that has no
// chord to i, and finds all fitting n at once by word operations. Demanding n > j drops the same
// cycle walked the other way: 1, 2, 3, 4 is counted, while 1, 4, 3, 2 is not. found must hold a
// callable, since it is called without a check.
std::int64_t countz4(const Tcooccurrence& co,
                     const std::function<bool(std::int64_t, const Tz4cycle&)>& found) {
  const std::int32_t N = co.N;
  const auto size = static_cast<std::size_t>(N) + 1;
  // n closes the cycle at i when either of the two co-occurs with the other.
  std::vector<Tbitset> closes(size);
  for (std::size_t i = 1; i < size; ++i) {
    closes[i] = co.row[i];
    closes[i] |= co.col[i];
  }
  std::int64_t k = 0;
  bool listing = true;
  for (std::size_t i = 1; i < size; ++i) {
    const Tbitset& ri = co.row[i];
    for (std::size_t j = ri.next(i + 1); j < size; j = ri.next(j + 1)) {
      const Tbitset& rj = co.row[j];
      for (std::size_t m = rj.next(i + 1); m < size; m = rj.next(m + 1)) {
        if (m == j || ri.test(m)) continue;
        // The fourth taxa: neighbours of m above i and j that close the cycle at i and have no chord
        // to j, a word at a time.
        const auto& wm = co.row[m].words();
        const auto& wi = closes[i].words();
        const auto& wj = rj.words();
        // n starts above j, so earlier words are skipped and the first word is masked from that
        // bit on.
        const std::size_t lowest = std::max(i, j) + 1;
        for (std::size_t w = lowest >> 6; w < wm.size(); ++w) {
          std::uint64_t x = wm[w] & wi[w] & ~wj[w];
          if (w == lowest >> 6) x &= ~std::uint64_t{0} << (lowest & 63);
          // m could be in its own row if the matrix diagonal holds -1, so it is taken out as a
          // candidate for n.
          if (w == m >> 6) x &= ~(std::uint64_t{1} << (m & 63));
          if (x == 0) continue;
          // Once found has returned false, each set bit is still one cycle, so whole words are
          // counted without unpacking them.
          if (!listing) {
            k += std::popcount(x);
            continue;
          }
          while (x != 0 && listing) {
            const std::size_t n = (w << 6) + static_cast<std::size_t>(std::countr_zero(x));
            // Clears the lowest set bit, the one just read into n, so x holds just the cycles not
            // yet counted.
            x &= x - 1;
            ++k;
            listing = found(k, {static_cast<std::int32_t>(i), static_cast<std::int32_t>(j),
                                static_cast<std::int32_t>(m), static_cast<std::int32_t>(n)});
          }
          // Adds the rest of the word in which found stopped the listing; x is 0 here when the
          // word was listed to its end.
          k += std::popcount(x);
        }
      }
    }
  }
  return k;
}

// A four-cycle in a complete bipartite graph takes two taxa from each half, so the count is the
// product of the pairs in both halves. N = 6 gives 3 * 3 = 9. For odd N the larger half has (N -
// 1) / 2 more pairs than the smaller, hence the second term: N = 5 gives 1 + 2 = 3. Working in
// double avoids integer overflow for large N.
double z4maximum(std::int32_t N) {
  const double n = N;
  if (N % 2 == 0) {
    const double half = n * (n - 2) / 8;
    return half * half;
  }
  const double part = (n - 1) * (n - 3) / 8;
  return part * part + (n - 1) * (n - 1) * (n - 3) / 16;
}

Tcliquearcs cliquearcs(const TarrayII& relation, std::int32_t M) {
  Tcliquearcs arcs(static_cast<std::size_t>(M) + 1);
  for (std::int32_t v = 1; v <= M; ++v) {
    const std::int32_t* r = relation[v];
    for (std::int32_t u = 1; u <= M; ++u)
      if (r[u] != 0) arcs[static_cast<std::size_t>(v)].push_back({u, r[u], 0});
  }
  return arcs;
}

namespace {

// A walk kept on a stack of its own, so that a chain of thousands of cliques cannot exhaust the
// program's stack.
template <typename Follows>
void reach(const Tcliquearcs& arcs, std::int32_t vertex, Tbitset& set, Follows follows) {
  std::vector<std::int32_t> stack{vertex};
  set.set(static_cast<std::size_t>(vertex));
  while (!stack.empty()) {
    const std::int32_t v = stack.back();
    stack.pop_back();
    for (const Tcliquearc& a : arcs[static_cast<std::size_t>(v)])
      if (follows(a.value) && !set.test(static_cast<std::size_t>(a.to))) {
        // Marked when pushed, not when popped, so a clique reached by several arcs is stacked
        // once.
        set.set(static_cast<std::size_t>(a.to));
        stack.push_back(a.to);
      }
  }
}

void removearc(Tcliquearcs& arcs, std::int32_t from, std::int32_t to) {
  auto& row = arcs[static_cast<std::size_t>(from)];
  auto it = std::lower_bound(row.begin(), row.end(), to,
                             [](const Tcliquearc& a, std::int32_t t) { return a.to < t; });
  // The arc is zeroed rather than erased: the row stays sorted, and neither walk follows a value
  // of 0. An arc that is not there is ignored.
  if (it != row.end() && it->to == to) it->value = 0;
}

// The same walk over a square matrix: next(v, u) says whether the walk goes on from v to u.
template <typename Next>
void reachmatrix(std::int32_t vertex, Tbitset& set, std::int32_t M, Next next) {
  std::vector<std::int32_t> stack{vertex};
  set.set(static_cast<std::size_t>(vertex));
  while (!stack.empty()) {
    const std::int32_t v = stack.back();
    stack.pop_back();
    for (std::int32_t u = 1; u <= M; ++u)
      if (!set.test(static_cast<std::size_t>(u)) && next(v, u)) {
        set.set(static_cast<std::size_t>(u));
        stack.push_back(u);
      }
  }
}

}  // namespace

void reachbelow(const Tcliquearcs& arcs, std::int32_t vertex, Tbitset& set) {
  reach(arcs, vertex, set, [](std::int32_t value) { return value < 0; });
}

void reachabove(const Tcliquearcs& arcs, std::int32_t vertex, Tbitset& set) {
  reach(arcs, vertex, set, [](std::int32_t value) { return value > 0; });
}

// Takes the cliques in turn, intersects what lies above with what lies below, and cuts one pair
// per group found. With a ring 1, 2, 3 the visit to clique 1 finds all three and cuts the heaviest
// pair; cliques 2 and 3 then find no group, pass 2 removes nothing, and the result is 3. Opposite
// arcs must carry opposite signs, or the two walks would not describe the same relation.
std::int32_t breakcycles(Tcliquearcs& arcs, const std::function<void(std::int32_t)>& onpass) {
  const auto M = static_cast<std::int32_t>(arcs.size()) - 1;
  const auto size = static_cast<std::size_t>(std::max(M, 0)) + 1;
  Tbitset incycle(size);
  for (std::int32_t pass = 1;; ++pass) {
    if (onpass) onpass(pass);
    std::int32_t removals = 0;
    for (std::int32_t v = 1; v <= M; ++v) {
      Tbitset group(size);
      reachabove(arcs, v, group);
      // The cliques both above and below v: none besides v when nothing lies above it.
      if (group.count() < 2) continue;
      Tbitset below(size);
      reachbelow(arcs, v, below);
      group &= below;
      if (group.count() < 2) continue;
      incycle |= group;
      ++removals;
      // Only weights above -2 can be chosen, so callers must keep them there for each group found
      // to lose a pair.
      double best = -2.0;
      std::int32_t f = 0, g = 0;
      for (std::size_t p = group.next(1); p < size; p = group.next(p + 1))
        for (const Tcliquearc& a : arcs[p])
          if (a.value != 0 && group.test(static_cast<std::size_t>(a.to)) && a.weight > best) {
            best = a.weight;
            f = static_cast<std::int32_t>(p);
            g = a.to;
          }
      if (f > 0) {
        // Both directions go together, so that reachabove and reachbelow keep seeing the same
        // relation.
        removearc(arcs, f, g);
        removearc(arcs, g, f);
      }
    }
    // A cut may leave other cycles through the same cliques, so passes repeat until one meets no
    // group at all.
    if (removals == 0) break;
  }
  return static_cast<std::int32_t>(incycle.count());
}

void findpredecessors(std::int32_t vertex, Tbitset& pred, std::int32_t M, const TarrayII& adjacency) {
  reachmatrix(vertex, pred, M, [&](std::int32_t v, std::int32_t u) { return adjacency[v][u] < 0; });
}

void findsuccessors(std::int32_t vertex, Tbitset& succ, std::int32_t M, const TarrayII& adjacency) {
  reachmatrix(vertex, succ, M, [&](std::int32_t v, std::int32_t u) { return adjacency[v][u] > 0; });
}

// Reads column v of the positive entries instead of row v of the negative ones, so it finds
// predecessors without needing negative entries in the matrix.
void findpredecessors_rev(std::int32_t vertex, Tbitset& pred, std::int32_t M, const TarrayII& adjacency) {
  reachmatrix(vertex, pred, M, [&](std::int32_t v, std::int32_t u) { return adjacency[u][v] > 0; });
}

void findsuccessors_rev(std::int32_t vertex, Tbitset& succ, std::int32_t M, const TarrayII& adjacency) {
  findsuccessors(vertex, succ, M, adjacency);
}

std::vector<std::int32_t> cyclegroups(const TarrayII& adjacency, std::int32_t M) {
  // Strongly connected components by Tarjan's walk, kept on stacks of its own so that a long chain
  // of superpositions cannot exhaust the program's stack.
  const auto n = static_cast<std::size_t>(std::max(M, 0)) + 1;
  // index is the order of the first visit, with 0 for not visited; low is the smallest index known
  // to be reachable among open vertices; open holds the visited vertices not yet given a group.
  std::vector<std::int32_t> index(n, 0), low(n, 0), group(n, 0), open;
  std::vector<char> onopen(n, 0);
  struct frame {
    std::int32_t v, next;
  };
  std::vector<frame> calls;
  std::int32_t counter = 0, groups = 0;
  auto enter = [&](std::int32_t v) {
    index[static_cast<std::size_t>(v)] = low[static_cast<std::size_t>(v)] = ++counter;
    open.push_back(v);
    onopen[static_cast<std::size_t>(v)] = 1;
    calls.push_back({v, 1});
  };
  for (std::int32_t s = 1; s <= M; ++s) {
    if (index[static_cast<std::size_t>(s)] != 0) continue;
    enter(s);
    while (!calls.empty()) {
      const std::int32_t v = calls.back().v;
      const auto vi = static_cast<std::size_t>(v);
      const std::int32_t* row = adjacency[v];
      bool deeper = false;
      // u refers to the saved position in the top frame, so a vertex resumes where it left off.
      // enter may move the frames in memory, which is why the loop is left right after it without
      // touching u again.
      for (std::int32_t& u = calls.back().next; u <= M;) {
        const std::int32_t w = u++;
        if (row[w] <= 0) continue;
        const auto wi = static_cast<std::size_t>(w);
        if (index[wi] == 0) {
          enter(w);
          deeper = true;
          break;
        }
        // A vertex no longer open already belongs to a finished group and cannot lead back to v,
        // so it must not lower low[v].
        if (onopen[wi]) low[vi] = std::min(low[vi], index[wi]);
      }
      if (deeper) continue;
      // v reaches nothing visited earlier that is still open, so it and everything above it on
      // open form one group. With 1 -> 2, 2 -> 1 and 2 -> 3, vertex 3 closes group 1, then 2 and 1
      // together close group 2.
      if (low[vi] == index[vi]) {
        ++groups;
        std::int32_t w;
        do {
          w = open.back();
          open.pop_back();
          onopen[static_cast<std::size_t>(w)] = 0;
          group[static_cast<std::size_t>(w)] = groups;
        } while (w != v);
      }
      calls.pop_back();
      if (!calls.empty()) {
        const auto pi = static_cast<std::size_t>(calls.back().v);
        // Hands the result to the calling vertex, as a return from recursion would.
        low[pi] = std::min(low[pi], low[vi]);
      }
    }
  }
  return group;
}

std::int32_t vertex_wo_incoming(const TarrayII& adjacency, std::int32_t M) {
  for (std::int32_t v = 1; v <= M; ++v) {
    const std::int32_t* r = adjacency[v];
    bool below = false;
    for (std::int32_t u = 1; u <= M && !below; ++u)
      below = r[u] < 0;
    if (!below) return v;
  }
  return 0;
}

TarrayI topologicalorder(const TarrayII& adjacency, std::int32_t M) {
  // Spending a vertex clears its column, so a vertex becomes free once every vertex of a negative
  // entry of its row is spent; the lowest free vertex goes next.
  std::vector<std::int32_t> unspent(static_cast<std::size_t>(M) + 1, 0);
  // waiting[u] lists the vertices that have u below them, so spending u updates just those counts
  // instead of scanning the matrix again.
  std::vector<std::vector<std::int32_t>> waiting(static_cast<std::size_t>(M) + 1);
  for (std::int32_t v = 1; v <= M; ++v) {
    const std::int32_t* r = adjacency[v];
    for (std::int32_t u = 1; u <= M; ++u)
      if (r[u] < 0) {
        ++unspent[static_cast<std::size_t>(v)];
        waiting[static_cast<std::size_t>(u)].push_back(v);
      }
  }
  // A heap with the smallest number on top. With M = 3 and only 3 below 1, vertices 2 and 3 start
  // free and the order is 2, 3, 1.
  std::priority_queue<std::int32_t, std::vector<std::int32_t>, std::greater<>> free;
  for (std::int32_t v = 1; v <= M; ++v)
    if (unspent[static_cast<std::size_t>(v)] == 0) free.push(v);
  TarrayI ordering(M + 1, 0);
  // Vertices on a cycle, or above one, never become free; the heap then runs dry early and the
  // remaining places stay 0.
  for (std::int32_t k = 1; k <= M && !free.empty(); ++k) {
    const std::int32_t v = free.top();
    free.pop();
    ordering[k] = v;
    for (const std::int32_t w : waiting[static_cast<std::size_t>(v)])
      if (--unspent[static_cast<std::size_t>(w)] == 0 && w != v) free.push(w);
  }
  return ordering;
}

void setlengths(std::int32_t s, std::int32_t M, const TarrayII& adjacency, const TarrayI& ordering,
                TarrayI& lengths) {
  lengths.setlength(M + 1);
  for (std::int32_t v = 0; v <= M; ++v)
    lengths[v] = -1;
  lengths[s] = 0;
  std::int32_t k = 1;
  // Vertices ordered before s cannot be reached from it, so they keep -1 and the work starts just
  // after s.
  while (k <= M && ordering[k] != s)
    ++k;
  for (++k; k <= M; ++k) {
    const std::int32_t v = ordering[k];
    if (v <= 0) continue;
    std::int32_t best = -1;
    for (std::int32_t u = 1; u <= M; ++u)
      if (adjacency[u][v] > 0 && lengths[u] >= 0) best = std::max(best, lengths[u]);
    if (best >= 0) lengths[v] = best + 1;
  }
}

std::vector<std::int32_t> longestchain(const TarrayII& adjacency, std::int32_t M) {
  const TarrayI ordering = topologicalorder(adjacency, M);
  // The longest path from each vertex, at once for all starts: from the end of the order back, over
  // the vertices above it that the order puts after it (those a path from it can reach).
  std::vector<std::int32_t> place(static_cast<std::size_t>(M) + 1, 0), from(place.size(), 0);
  for (std::int32_t k = 1; k <= M; ++k)
    if (ordering[k] > 0) place[static_cast<std::size_t>(ordering[k])] = k;
  for (std::int32_t k = M; k >= 1; --k) {
    const std::int32_t u = ordering[k];
    if (u <= 0) continue;
    const std::int32_t* r = adjacency[u];
    std::int32_t best = 0;
    for (std::int32_t v = 1; v <= M; ++v)
      if (r[v] > 0 && place[static_cast<std::size_t>(v)] > k)
        best = std::max(best, from[static_cast<std::size_t>(v)] + 1);
    from[static_cast<std::size_t>(u)] = best;
  }
  std::int32_t start = 0, longest = 0;
  // The strict comparison keeps the lowest start among equally long chains.
  for (std::int32_t s = 1; s <= M; ++s)
    if (from[static_cast<std::size_t>(s)] > longest) {
      longest = from[static_cast<std::size_t>(s)];
      start = s;
    }
  if (start == 0) return {};
  TarrayI lengths;
  // from measures arcs up to a chain's end, whereas reading the chain back needs arcs counted from
  // its start, so lengths are computed afresh for the chosen start. With 1 below 2 and both 2 and
  // 3 below 4, the start is 1, vertex 4 gets length 2, vertex 3 gets -1, and the chain is 1, 2, 4.
  setlengths(start, M, adjacency, ordering, lengths);
  std::int32_t end = 0;
  for (std::int32_t v = 1; v <= M && end == 0; ++v)
    if (lengths[v] == longest) end = v;
  std::vector<std::int32_t> chain{end};
  for (std::int32_t current = end; current != start;) {
    std::int32_t before = 0;
    // Reads the negative entries of current's row, so the matrix must hold both signs of each
    // pair; without a match the walk stops. Scanning down from M picks the highest-numbered
    // predecessor.
    for (std::int32_t u = M; u >= 1 && before == 0; --u)
      if (adjacency[current][u] < 0 && lengths[u] == lengths[current] - 1) before = u;
    if (before == 0) break;
    chain.push_back(before);
    current = before;
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

std::vector<std::int32_t> reproductionmarks(
    const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges) {
  const auto n = static_cast<std::int32_t>(ranges.size());
  std::vector<std::int32_t> mark(ranges.size(), 0);
  if (n == 0) return mark;
  // The sort works on elements 1..n, hence the extra element; which carries the sample number
  // along with its width.
  TarrayD width(n + 1), which(n + 1);
  for (std::int32_t q = 1; q <= n; ++q) {
    const auto& [lo, hi] = ranges[static_cast<std::size_t>(q - 1)];
    width[q] = static_cast<double>(hi) - static_cast<double>(lo);
    which[q] = q;
  }
  if (n > 1) sortpair(n, width, which);
  // The bounds of the ranges marked so far: a range is left out when one lies within it.
  std::set<std::int32_t> bounds;
  for (std::int32_t t = 1; t <= n; ++t) {
    const auto q = static_cast<std::size_t>(which[t]) - 1;
    const auto& [lo, hi] = ranges[q];
    if (width[t] == 0) {
      mark[q] = 2;
    } else {
      // The smallest bound not below lo decides: if it is also at most hi, a marked range touches
      // this one, shared end points included. For 3..3, 2..5 and 5..7 the order by width is 3..3
      // (mark 2), 5..7 (mark 1), then 2..5, which meets bound 3 and gets 0, so the marks are 2, 0,
      // 1.
      const auto it = bounds.lower_bound(lo);
      mark[q] = it != bounds.end() && *it <= hi ? 0 : 1;
    }
    // Ranges marked 0 add no bounds, so they do not keep wider ones from being marked.
    if (mark[q] >= 1) {
      bounds.insert(lo);
      bounds.insert(hi);
    }
  }
  return mark;
}

}  // namespace lumo
