#include "numlib/spanningtree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace lumo {

namespace {

constexpr std::int32_t leafsize = 8;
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

// A k-d tree of the points, their coordinates copied in tree order so that a leaf is read in one run.
class Ttree {
public:
  Ttree(const TarrayD& x, const TarrayD& y, std::vector<std::int32_t> points) : id_(std::move(points)) {
    const auto m = static_cast<std::int32_t>(id_.size());
    nodes_.reserve(2 * (std::size_t(m) / leafsize + 1));
    // Split each node at the median of its wider side; the stack holds nodes still to split.
    nodes_.push_back(box(x, y, 0, m));
    std::vector<std::int32_t> pending{0};
    while (!pending.empty()) {
      const std::int32_t k = pending.back();
      pending.pop_back();
      const Tnode node = nodes_[k];
      if (node.end - node.begin <= leafsize) continue;
      const bool alongx = node.xhi - node.xlo >= node.yhi - node.ylo;
      const std::int32_t mid = node.begin + (node.end - node.begin) / 2;
      std::nth_element(id_.begin() + node.begin, id_.begin() + mid, id_.begin() + node.end,
                       [&](std::int32_t a, std::int32_t b) { return alongx ? x[a] < x[b] : y[a] < y[b]; });
      const auto left = static_cast<std::int32_t>(nodes_.size());
      nodes_.push_back(box(x, y, node.begin, mid));
      nodes_.push_back(box(x, y, mid, node.end));
      nodes_[k].left = left;
      nodes_[k].right = left + 1;
      pending.push_back(left);
      pending.push_back(left + 1);
    }
    px_.resize(std::size_t(m));
    py_.resize(std::size_t(m));
    for (std::int32_t k = 0; k < m; ++k) {
      px_[k] = x[id_[k]];
      py_[k] = y[id_[k]];
    }
  }

  std::int32_t size() const { return static_cast<std::int32_t>(id_.size()); }
  std::int32_t id(std::int32_t k) const { return id_[k]; }

  // The nearest points of the point at position k, nearest first in the order of Tneighbour, into
  // list (at most listsize of them); their count is returned.
  std::int32_t nearest(std::int32_t k, Tneighbour* list, std::vector<std::int32_t>& stack) const {
    const double xi = px_[k], yi = py_[k];
    std::int32_t count = 0;
    if (std::isnan(xi) || std::isnan(yi)) return count;  // no number, no neighbours
    stack.assign(1, 0);
    while (!stack.empty()) {
      const Tnode& node = nodes_[stack.back()];
      stack.pop_back();
      if (count == listsize && lowerbound(node, xi, yi) > list[count - 1].d2) continue;
      if (node.left < 0) {
        for (std::int32_t q = node.begin; q < node.end; ++q) {
          if (q == k) continue;
          const double dx = xi - px_[q], dy = yi - py_[q];
          const Tneighbour c{dx * dx + dy * dy, id_[q]};
          if (std::isnan(c.d2) || (count == listsize && !c.before(list[count - 1]))) continue;
          std::int32_t at = count < listsize ? count++ : count - 1;
          for (; at > 0 && c.before(list[at - 1]); --at)
            list[at] = list[at - 1];
          list[at] = c;
        }
        continue;
      }
      pushchildren(node, xi, yi, stack);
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
  Tnode box(const TarrayD& x, const TarrayD& y, std::int32_t begin, std::int32_t end) const {
    const std::int32_t first = id_[begin];
    Tnode node{x[first], x[first], y[first], y[first], begin, end};
    for (std::int32_t k = begin + 1; k < end; ++k) {
      const std::int32_t j = id_[k];
      node.xlo = std::min(node.xlo, x[j]);
      node.xhi = std::max(node.xhi, x[j]);
      node.ylo = std::min(node.ylo, y[j]);
      node.yhi = std::max(node.yhi, y[j]);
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

  std::vector<std::int32_t> id_;  // the point at each tree position
  std::vector<double> px_, py_;
  std::vector<Tnode> nodes_;
};

std::int32_t findroot(std::vector<std::int32_t>& parent, std::int32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// Repeated points joined by edges of length 0 to the first of them; the first of each place in
// points. Sorted so that a number that is no number comes last and equals nothing.
void joinrepeated(const TarrayD& x, const TarrayD& y, std::int32_t n, std::vector<std::int32_t>& parent,
                  std::vector<Tspanedge>& edges, std::vector<std::int32_t>& points) {
  std::vector<std::int32_t> byplace(static_cast<std::size_t>(n));
  std::iota(byplace.begin(), byplace.end(), 1);
  const auto less = [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); };
  std::sort(byplace.begin(), byplace.end(), [&](std::int32_t a, std::int32_t b) {
    if (less(x[a], x[b])) return true;
    if (less(x[b], x[a])) return false;
    if (less(y[a], y[b])) return true;
    if (less(y[b], y[a])) return false;
    return a < b;
  });
  points.clear();
  std::int32_t first = 0;
  for (const std::int32_t i : byplace) {
    if (first != 0 && x[i] == x[first] && y[i] == y[first]) {
      parent[i] = first;
      edges.push_back({first, i, 0.0});
      continue;
    }
    first = i;
    points.push_back(i);
  }
}

}  // namespace

void euclideanspanningtree(const TarrayD& x, const TarrayD& y, std::int32_t n,
                           std::vector<Tspanedge>& edges) {
  edges.clear();
  if (n < 2) return;
  edges.reserve(std::size_t(n) - 1);
  const auto sn = static_cast<std::size_t>(n) + 1;
  std::vector<std::int32_t> parent(sn), points;
  std::iota(parent.begin(), parent.end(), 0);
  joinrepeated(x, y, n, parent, edges, points);
  if (points.size() < 2) return;
  Ttree tree(x, y, std::move(points));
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
  while (static_cast<std::int32_t>(edges.size()) < n - 1) {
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
    // Only coordinates that are not numbers leave a round without an edge; stop rather than spin.
    if (edges.size() == before) break;
  }
}

}  // namespace lumo
