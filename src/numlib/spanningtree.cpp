#include "numlib/spanningtree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace lumo {

namespace {

constexpr std::int32_t leafsize = 8;

struct Tnode {
  double xlo, xhi, ylo, yhi;
  std::int32_t begin, end;       // points order[begin .. end - 1]
  std::int32_t left = -1, right = -1;
  std::int32_t fragment = -1;    // the fragment all its points are in, or -1
};

// A candidate edge, ordered by squared length and then by its point numbers, so that every edge
// differs from every other and Boruvka's choices never close a cycle.
struct Tcandidate {
  double d2 = std::numeric_limits<double>::infinity();
  std::int32_t lo = 0, hi = 0;
  bool before(const Tcandidate& o) const {
    if (d2 != o.d2) return d2 < o.d2;
    if (lo != o.lo) return lo < o.lo;
    return hi < o.hi;
  }
};

class Ttree {
 public:
  Ttree(const TarrayD& x, const TarrayD& y, std::int32_t n) : x_(x), y_(y), order_(n) {
    std::iota(order_.begin(), order_.end(), 1);
    nodes_.reserve(2 * (n / leafsize + 1));
    // Split each node at the median of its wider side; the stack holds nodes still to split.
    nodes_.push_back(box(0, n));
    std::vector<std::int32_t> pending{0};
    while (!pending.empty()) {
      const std::int32_t k = pending.back();
      pending.pop_back();
      const Tnode node = nodes_[k];
      if (node.end - node.begin <= leafsize) continue;
      const bool alongx = node.xhi - node.xlo >= node.yhi - node.ylo;
      const std::int32_t mid = node.begin + (node.end - node.begin) / 2;
      std::nth_element(order_.begin() + node.begin, order_.begin() + mid, order_.begin() + node.end,
                       [&](std::int32_t a, std::int32_t b) { return alongx ? x_[a] < x_[b] : y_[a] < y_[b]; });
      const auto left = static_cast<std::int32_t>(nodes_.size());
      nodes_.push_back(box(node.begin, mid));
      nodes_.push_back(box(mid, node.end));
      nodes_[k].left = left;
      nodes_[k].right = left + 1;
      pending.push_back(left);
      pending.push_back(left + 1);
    }
  }

  // Marks the nodes whose points all lie in one fragment. Children follow their parent in nodes_,
  // so one pass from the back sees the children first.
  void label(const std::vector<std::int32_t>& fragment) {
    for (auto k = static_cast<std::int64_t>(nodes_.size()) - 1; k >= 0; --k) {
      Tnode& node = nodes_[k];
      if (node.left < 0) {
        node.fragment = fragment[order_[node.begin]];
        for (std::int32_t i = node.begin + 1; i < node.end && node.fragment >= 0; ++i)
          if (fragment[order_[i]] != node.fragment) node.fragment = -1;
      } else {
        const std::int32_t a = nodes_[node.left].fragment, b = nodes_[node.right].fragment;
        node.fragment = a == b ? a : -1;
      }
    }
  }

  // Improves best with the edges from point i to the points outside its fragment f.
  void nearestoutside(std::int32_t i, std::int32_t f, const std::vector<std::int32_t>& fragment,
                      Tcandidate& best, std::vector<std::int32_t>& stack) const {
    const double xi = x_[i], yi = y_[i];
    stack.assign(1, 0);
    while (!stack.empty()) {
      const Tnode& node = nodes_[stack.back()];
      stack.pop_back();
      if (node.fragment == f || lowerbound(node, xi, yi) > best.d2) continue;
      if (node.left < 0) {
        for (std::int32_t k = node.begin; k < node.end; ++k) {
          const std::int32_t j = order_[k];
          if (fragment[j] == f) continue;
          const double dx = xi - x_[j], dy = yi - y_[j];
          const Tcandidate c{dx * dx + dy * dy, std::min(i, j), std::max(i, j)};
          if (c.before(best)) best = c;
        }
        continue;
      }
      // The nearer child goes on the stack last, to be searched first.
      const Tnode &l = nodes_[node.left], &r = nodes_[node.right];
      const bool leftfirst = lowerbound(l, xi, yi) <= lowerbound(r, xi, yi);
      stack.push_back(leftfirst ? node.right : node.left);
      stack.push_back(leftfirst ? node.left : node.right);
    }
  }

 private:
  Tnode box(std::int32_t begin, std::int32_t end) const {
    Tnode node{x_[order_[begin]], x_[order_[begin]], y_[order_[begin]], y_[order_[begin]], begin, end};
    for (std::int32_t k = begin + 1; k < end; ++k) {
      const std::int32_t j = order_[k];
      node.xlo = std::min(node.xlo, x_[j]);
      node.xhi = std::max(node.xhi, x_[j]);
      node.ylo = std::min(node.ylo, y_[j]);
      node.yhi = std::max(node.yhi, y_[j]);
    }
    return node;
  }
  // Never above the squared distance of (x, y) to any point of the node as computed above.
  static double lowerbound(const Tnode& node, double x, double y) {
    const double dx = x < node.xlo ? node.xlo - x : x > node.xhi ? x - node.xhi : 0;
    const double dy = y < node.ylo ? node.ylo - y : y > node.yhi ? y - node.yhi : 0;
    return dx * dx + dy * dy;
  }

  const TarrayD &x_, &y_;
  std::vector<std::int32_t> order_;
  std::vector<Tnode> nodes_;
};

std::int32_t findroot(std::vector<std::int32_t>& parent, std::int32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

}  // namespace

void euclideanspanningtree(const TarrayD& x, const TarrayD& y, std::int32_t n, std::vector<Tspanedge>& edges) {
  edges.clear();
  if (n < 2) return;
  edges.reserve(n - 1);
  Ttree tree(x, y, n);
  std::vector<std::int32_t> parent(n + 1), fragment(n + 1), stack;
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<Tcandidate> best(n + 1);
  while (static_cast<std::int32_t>(edges.size()) < n - 1) {
    const std::size_t before = edges.size();
    for (std::int32_t i = 1; i <= n; ++i)
      fragment[i] = findroot(parent, i);
    tree.label(fragment);
    std::fill(best.begin(), best.end(), Tcandidate{});
    // The shortest edge out of each fragment; the fragment's best so far bounds every search.
    for (std::int32_t i = 1; i <= n; ++i)
      tree.nearestoutside(i, fragment[i], fragment, best[fragment[i]], stack);
    for (std::int32_t f = 1; f <= n; ++f) {
      if (fragment[f] != f) continue;
      const Tcandidate& c = best[f];
      const std::int32_t ra = findroot(parent, c.lo), rb = findroot(parent, c.hi);
      if (ra == rb) continue;  // the fragment at its other end chose the same edge
      parent[ra] = rb;
      edges.push_back({c.lo, c.hi, std::sqrt(c.d2)});
    }
    // Only coordinates that are not numbers leave a round without an edge; stop rather than spin.
    if (edges.size() == before) break;
  }
}

}  // namespace lumo
