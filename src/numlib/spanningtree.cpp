#include "numlib/spanningtree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace lumo {

namespace {

constexpr std::int32_t leafsize = 16;
// Nearest points kept for each point: most rounds find a point's nearest point of another fragment
// among them, without a search.
constexpr std::int32_t listsize = 8;

struct Tnode {
  double xlo, xhi, ylo, yhi;
  std::int32_t begin, end;  // tree positions begin .. end - 1
  std::int32_t left = -1, right = -1;
  std::int32_t fragment = -1;  // the fragment all its points are in, or -1
};

// A candidate edge, ordered by squared length and then by its point numbers, so that every edge
// differs from every other and Boruvka's choices never close a cycle. Seen from one point, the
// order of its edges is that of squared length and then of the other point's number.
struct Tcandidate {
  double d2 = std::numeric_limits<double>::infinity();
  std::int32_t lo = 0, hi = 0;
  bool before(const Tcandidate& o) const {
    if (d2 != o.d2) return d2 < o.d2;
    if (lo != o.lo) return lo < o.lo;
    return hi < o.hi;
  }
};

Tcandidate candidate(double d2, std::int32_t i, std::int32_t j) {
  return {d2, std::min(i, j), std::max(i, j)};
}

struct Tneighbour {
  double d2;
  std::int32_t j;
  bool before(const Tneighbour& o) const { return d2 != o.d2 ? d2 < o.d2 : j < o.j; }
};

struct Tplace {
  double x, y;
  std::int32_t id;
};

// A k-d tree of the points, their coordinates kept in tree order so that a leaf is read in one run.
class Ttree {
public:
  explicit Ttree(std::vector<Tplace> places) {
    const auto m = static_cast<std::int32_t>(places.size());
    nodes_.reserve(2 * (static_cast<std::size_t>(m) / leafsize + 1));
    // Split each node at the median of its wider side; the stack holds nodes still to split.
    nodes_.push_back(box(places, 0, m));
    parent_.push_back(-1);
    std::vector<std::int32_t> pending{0};
    while (!pending.empty()) {
      const std::int32_t k = pending.back();
      pending.pop_back();
      const Tnode node = nodes_[k];
      if (node.end - node.begin <= leafsize) continue;
      const bool alongx = node.xhi - node.xlo >= node.yhi - node.ylo;
      const std::int32_t mid = node.begin + (node.end - node.begin) / 2;
      std::nth_element(places.begin() + node.begin, places.begin() + mid, places.begin() + node.end,
                       [alongx](const Tplace& a, const Tplace& b) { return alongx ? a.x < b.x : a.y < b.y; });
      const auto left = static_cast<std::int32_t>(nodes_.size());
      nodes_.push_back(box(places, node.begin, mid));
      nodes_.push_back(box(places, mid, node.end));
      parent_.insert(parent_.end(), {k, k});
      nodes_[k].left = left;
      nodes_[k].right = left + 1;
      pending.push_back(left);
      pending.push_back(left + 1);
    }
    px_.resize(places.size());
    py_.resize(places.size());
    id_.resize(places.size());
    leafof_.resize(places.size());
    for (std::int32_t k = 0; k < m; ++k) {
      px_[k] = places[k].x;
      py_[k] = places[k].y;
      id_[k] = places[k].id;
    }
    for (std::int32_t l = 0; l < static_cast<std::int32_t>(nodes_.size()); ++l)
      if (nodes_[l].left < 0)
        for (std::int32_t k = nodes_[l].begin; k < nodes_[l].end; ++k)
          leafof_[k] = l;
  }

  std::int32_t size() const { return static_cast<std::int32_t>(id_.size()); }
  std::int32_t id(std::int32_t k) const { return id_[k]; }

  // The nearest points of the point at position k, nearest first in the order of Tneighbour, into
  // list (at most listsize of them); their count is returned. The search starts in the point's own
  // leaf and goes up, into each sibling that may hold a nearer point.
  std::int32_t nearest(std::int32_t k, Tneighbour* list, std::vector<std::int32_t>& stack) const {
    const double xi = px_[k], yi = py_[k];
    std::int32_t count = 0;
    const auto take = [&](const Tnode& leaf) {
      for (std::int32_t q = leaf.begin; q < leaf.end; ++q) {
        if (q == k) continue;
        const double dx = xi - px_[q], dy = yi - py_[q];
        const Tneighbour c{dx * dx + dy * dy, id_[q]};
        if (std::isnan(c.d2) || (count == listsize && !c.before(list[count - 1]))) continue;
        std::int32_t at = count < listsize ? count++ : count - 1;
        for (; at > 0 && c.before(list[at - 1]); --at)
          list[at] = list[at - 1];
        list[at] = c;
      }
    };
    std::int32_t from = leafof_[k];
    take(nodes_[from]);
    for (std::int32_t up = parent_[from]; up >= 0; from = up, up = parent_[up]) {
      const std::int32_t sibling = nodes_[up].left == from ? nodes_[up].right : nodes_[up].left;
      stack.assign(1, sibling);
      while (!stack.empty()) {
        const Tnode& node = nodes_[stack.back()];
        stack.pop_back();
        if (count == listsize && lowerbound(node, xi, yi) > list[count - 1].d2) continue;
        if (node.left < 0)
          take(node);
        else
          pushchildren(node, xi, yi, stack);
      }
    }
    return count;
  }

  // Marks the nodes whose points all lie in one fragment. Children follow their parent in nodes_,
  // so one pass from the back sees the children first.
  void label(const std::vector<std::int32_t>& fragment) {
    for (auto k = static_cast<std::int64_t>(nodes_.size()) - 1; k >= 0; --k) {
      Tnode& node = nodes_[k];
      if (node.left < 0) {
        node.fragment = fragment[id_[node.begin]];
        for (std::int32_t q = node.begin + 1; q < node.end && node.fragment >= 0; ++q)
          if (fragment[id_[q]] != node.fragment) node.fragment = -1;
      } else {
        const std::int32_t a = nodes_[node.left].fragment, b = nodes_[node.right].fragment;
        node.fragment = a == b ? a : -1;
      }
    }
  }

  // Improves best with the edges from the point at position k to the points outside its fragment f.
  void nearestoutside(std::int32_t k, std::int32_t f, const std::vector<std::int32_t>& fragment,
                      Tcandidate& best, std::vector<std::int32_t>& stack) const {
    const double xi = px_[k], yi = py_[k];
    const std::int32_t i = id_[k];
    stack.assign(1, 0);
    while (!stack.empty()) {
      const Tnode& node = nodes_[stack.back()];
      stack.pop_back();
      if (node.fragment == f || lowerbound(node, xi, yi) > best.d2) continue;
      if (node.left < 0) {
        for (std::int32_t q = node.begin; q < node.end; ++q) {
          const std::int32_t j = id_[q];
          if (fragment[j] == f) continue;
          const double dx = xi - px_[q], dy = yi - py_[q];
          const Tcandidate c = candidate(dx * dx + dy * dy, i, j);
          if (c.before(best)) best = c;
        }
        continue;
      }
      pushchildren(node, xi, yi, stack);
    }
  }

private:
  static Tnode box(const std::vector<Tplace>& places, std::int32_t begin, std::int32_t end) {
    Tnode node{places[begin].x, places[begin].x, places[begin].y, places[begin].y, begin, end};
    for (std::int32_t k = begin + 1; k < end; ++k) {
      node.xlo = std::min(node.xlo, places[k].x);
      node.xhi = std::max(node.xhi, places[k].x);
      node.ylo = std::min(node.ylo, places[k].y);
      node.yhi = std::max(node.yhi, places[k].y);
    }
    return node;
  }
  // Never above the squared distance of (x, y) to any point of the node as computed above.
  static double lowerbound(const Tnode& node, double x, double y) {
    const double dx = x < node.xlo ? node.xlo - x : x > node.xhi ? x - node.xhi : 0;
    const double dy = y < node.ylo ? node.ylo - y : y > node.yhi ? y - node.yhi : 0;
    return dx * dx + dy * dy;
  }
  // The nearer child goes on the stack last, to be searched first.
  void pushchildren(const Tnode& node, double x, double y, std::vector<std::int32_t>& stack) const {
    const bool leftfirst = lowerbound(nodes_[node.left], x, y) <= lowerbound(nodes_[node.right], x, y);
    stack.push_back(leftfirst ? node.right : node.left);
    stack.push_back(leftfirst ? node.left : node.right);
  }

  std::vector<double> px_, py_;
  std::vector<std::int32_t> id_;      // the point at each tree position
  std::vector<std::int32_t> leafof_;  // the leaf of each tree position
  std::vector<Tnode> nodes_;
  std::vector<std::int32_t> parent_;  // of each node; -1 for the root
};

std::int32_t findroot(std::vector<std::int32_t>& parent, std::int32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// Repeated points joined by edges of length 0 to the first of them; returns the first of each
// place. A point with a coordinate that is no number has no place (and no distance to order in the
// tree), and is left out; the points with numbers are counted into numbered.
std::vector<Tplace> joinrepeated(const TarrayD& x, const TarrayD& y, std::int32_t n,
                                 std::vector<std::int32_t>& parent, std::vector<Tspanedge>& edges,
                                 std::int32_t& numbered) {
  std::vector<Tplace> places(static_cast<std::size_t>(n));
  for (std::int32_t i = 1; i <= n; ++i)
    places[i - 1] = {x[i], y[i], i};
  const auto numbers = std::partition(places.begin(), places.end(),
                                      [](const Tplace& p) { return !std::isnan(p.x) && !std::isnan(p.y); });
  places.erase(numbers, places.end());
  numbered = static_cast<std::int32_t>(places.size());
  std::sort(places.begin(), places.end(), [](const Tplace& a, const Tplace& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.id < b.id;
  });
  auto kept = places.begin();
  for (auto p = places.begin(); p != places.end(); ++p) {
    if (p != places.begin() && p->x == (kept - 1)->x && p->y == (kept - 1)->y) {
      parent[p->id] = (kept - 1)->id;
      edges.push_back({(kept - 1)->id, p->id, 0.0});
      continue;
    }
    *kept++ = *p;
  }
  places.erase(kept, places.end());
  return places;
}

}  // namespace

void euclideanspanningtree(const TarrayD& x, const TarrayD& y, std::int32_t n,
                           std::vector<Tspanedge>& edges) {
  edges.clear();
  if (n < 2) return;
  edges.reserve(std::size_t(n) - 1);
  const auto sn = static_cast<std::size_t>(n) + 1;
  std::vector<std::int32_t> parent(sn);
  std::iota(parent.begin(), parent.end(), 0);
  std::int32_t numbered = 0;
  std::vector<Tplace> places = joinrepeated(x, y, n, parent, edges, numbered);
  if (places.size() < 2) return;
  Ttree tree(std::move(places));
  const std::int32_t m = tree.size();
  const auto sm = static_cast<std::size_t>(m);

  // For each tree position: its nearest points, how many of them lie in its own fragment by now,
  // and once they all do, what is known of its nearest point outside: that edge itself (exact), or
  // an edge that every edge to outside comes after.
  std::vector<Tneighbour> lists(sm * listsize);
  std::vector<std::int8_t> count(sm), inside(sm, 0);
  std::vector<Tcandidate> known(sm);
  std::vector<char> exact(sm, 0);
  std::vector<std::int32_t> stack;
  for (std::int32_t k = 0; k < m; ++k)
    count[k] = static_cast<std::int8_t>(tree.nearest(k, &lists[std::size_t(k) * listsize], stack));

  std::vector<std::int32_t> fragment(sn, 0), searches;
  std::vector<Tcandidate> best(sn);
  while (static_cast<std::int32_t>(edges.size()) < numbered - 1) {
    const std::size_t before = edges.size();
    for (std::int32_t k = 0; k < m; ++k) {
      const std::int32_t i = tree.id(k);
      fragment[i] = findroot(parent, i);
      best[fragment[i]] = Tcandidate{};
    }
    // The shortest edge out of each fragment: first from what each point already knows, then by
    // searches from the points that might still better it.
    searches.clear();
    for (std::int32_t k = 0; k < m; ++k) {
      const std::int32_t i = tree.id(k), f = fragment[i];
      const Tneighbour* list = &lists[std::size_t(k) * listsize];
      std::int8_t& c = inside[k];
      while (c < count[k] && fragment[list[c].j] == f)
        ++c;
      if (c < count[k]) {
        const Tcandidate e = candidate(list[c].d2, i, list[c].j);
        if (e.before(best[f])) best[f] = e;
        continue;
      }
      if (c == count[k]) {
        // Used up: a full list bounds the edges to the points beyond it; a short one held every
        // point there is.
        known[k] = c == listsize ? candidate(list[c - 1].d2, i, list[c - 1].j) : Tcandidate{};
        ++c;
      }
      if (exact[k]) {
        const std::int32_t j = known[k].lo == i ? known[k].hi : known[k].lo;
        if (fragment[j] != f) {
          if (known[k].before(best[f])) best[f] = known[k];
          continue;
        }
        exact[k] = 0;  // its edge is inside now, and every other one came after it
      }
      if (known[k].lo != 0) searches.push_back(k);
    }
    if (!searches.empty()) tree.label(fragment);
    for (const std::int32_t k : searches) {
      const std::int32_t f = fragment[tree.id(k)];
      if (!known[k].before(best[f])) continue;
      const Tcandidate was = best[f];
      tree.nearestoutside(k, f, fragment, best[f], stack);
      if (best[f].before(was)) {
        known[k] = best[f];
        exact[k] = 1;
      } else if (known[k].before(best[f])) {
        known[k] = best[f];
      }
    }
    for (std::int32_t k = 0; k < m; ++k) {
      const std::int32_t f = tree.id(k);
      if (fragment[f] != f || best[f].lo == 0) continue;
      const Tcandidate& e = best[f];
      const std::int32_t ra = findroot(parent, e.lo), rb = findroot(parent, e.hi);
      if (ra == rb) continue;  // the fragment at its other end chose the same edge
      parent[ra] = rb;
      edges.push_back({e.lo, e.hi, std::sqrt(e.d2)});
    }
    // Only squared distances that overflow to infinity or are no number leave a round without an
    // edge; stop rather than spin.
    if (edges.size() == before) break;
  }
}

}  // namespace lumo
