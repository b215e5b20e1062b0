#include "numlib/spanningtree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
// order of its edges is that of squared length and then of the other point's number. The tree
// positions of its ends come along (the work goes by position, which keeps near points near in
// memory); lo = 0 is no edge.
struct Tcandidate {
  double d2 = std::numeric_limits<double>::infinity();
  std::int32_t lo = 0, hi = 0;    // point numbers, lo < hi
  std::int32_t plo = 0, phi = 0;  // their tree positions
  bool before(const Tcandidate& o) const {
    if (d2 != o.d2) return d2 < o.d2;
    if (lo != o.lo) return lo < o.lo;
    return hi < o.hi;
  }
  // The position of the end that is not the point at position k.
  std::int32_t otherend(std::int32_t k) const { return plo == k ? phi : plo; }
};

// The edge from point i at position k to point j at position q.
Tcandidate candidate(double d2, std::int32_t i, std::int32_t k, std::int32_t j, std::int32_t q) {
  return i < j ? Tcandidate{d2, i, j, k, q} : Tcandidate{d2, j, i, q, k};
}

struct Tneighbour {
  double d2;
  std::int32_t j;  // its point number
  std::int32_t q;  // and tree position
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
    // Split each node at the median of its wider side; the stack holds nodes still to split. A
    // child starts with its parent's box cut at the median, which serves to choose its own side;
    // the boxes are made tight when all nodes are there.
    Tnode root{};
    root.end = m;
    fit(root, places);
    nodes_.push_back(root);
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
      Tnode low = node, high = node;
      low.end = high.begin = mid;
      (alongx ? low.xhi : low.yhi) = (alongx ? high.xlo : high.ylo) = alongx ? places[mid].x : places[mid].y;
      nodes_.push_back(low);
      nodes_.push_back(high);
      nodes_[k].left = left;
      nodes_[k].right = left + 1;
      pending.push_back(left);
      pending.push_back(left + 1);
    }
    px_.resize(places.size());
    py_.resize(places.size());
    id_.resize(places.size());
    for (std::int32_t k = 0; k < m; ++k) {
      px_[k] = places[k].x;
      py_[k] = places[k].y;
      id_[k] = places[k].id;
    }
    // Tight boxes: a leaf's from its points, a node's from its children, which come after it.
    leafof_.resize(places.size());
    for (auto k = static_cast<std::int64_t>(nodes_.size()) - 1; k >= 0; --k) {
      Tnode& node = nodes_[k];
      if (node.left < 0) {
        fit(node, places);
        std::fill(leafof_.begin() + node.begin, leafof_.begin() + node.end, static_cast<std::int32_t>(k));
      } else {
        const Tnode &a = nodes_[node.left], &b = nodes_[node.right];
        node.xlo = std::min(a.xlo, b.xlo);
        node.xhi = std::max(a.xhi, b.xhi);
        node.ylo = std::min(a.ylo, b.ylo);
        node.yhi = std::max(a.yhi, b.yhi);
      }
    }
  }

  std::int32_t size() const { return static_cast<std::int32_t>(id_.size()); }
  std::int32_t id(std::int32_t k) const { return id_[k]; }

  // The nearest points of each point, nearest first in the order of Tneighbour: at most listsize
  // of them into lists[k * listsize ..] for the point at position k, their count into count[k].
  // The points of a leaf are served together: one walk from the root visits the nodes that may hold
  // a nearer point for any of them, and each point reads the leaves that may hold one for it.
  void nearest(Tneighbour* lists, std::int8_t* count, std::vector<std::int32_t>& stack) const {
    double worst[leafsize];  // each point's farthest kept squared distance once its list is full
    for (std::int32_t l = 0; l < static_cast<std::int32_t>(nodes_.size()); ++l) {
      const Tnode& leaf = nodes_[l];
      if (leaf.left >= 0) continue;
      const auto take = [&](std::int32_t k, const Tnode& from) {
        const double xi = px_[k], yi = py_[k];
        Tneighbour* list = lists + std::size_t(k) * listsize;
        std::int8_t& n = count[k];
        double& w = worst[k - leaf.begin];
        for (std::int32_t q = from.begin; q < from.end; ++q) {
          const double dx = xi - px_[q], dy = yi - py_[q];
          const double d2 = dx * dx + dy * dy;
          if (!(d2 <= w) || q == k) continue;  // farther, no number, or the point itself
          const Tneighbour c{d2, id_[q], q};
          if (n == listsize && !c.before(list[n - 1])) continue;
          std::int32_t at = n < listsize ? n++ : n - 1;
          for (; at > 0 && c.before(list[at - 1]); --at)
            list[at] = list[at - 1];
          list[at] = c;
          if (n == listsize) w = list[n - 1].d2;
        }
      };
      double reach = 0;
      for (std::int32_t k = leaf.begin; k < leaf.end; ++k) {
        count[k] = 0;
        worst[k - leaf.begin] = std::numeric_limits<double>::infinity();
        take(k, leaf);
        reach = std::max(reach, worst[k - leaf.begin]);
      }
      stack.assign(1, 0);
      while (!stack.empty()) {
        const std::int32_t at = stack.back();
        stack.pop_back();
        const Tnode& node = nodes_[at];
        if (at == l || gap(node, leaf) > reach) continue;
        if (node.left >= 0) {
          pushchildren(node, leaf, stack);
          continue;
        }
        reach = 0;
        for (std::int32_t k = leaf.begin; k < leaf.end; ++k) {
          double& w = worst[k - leaf.begin];
          if (lowerbound(node, px_[k], py_[k]) <= w) take(k, node);
          reach = std::max(reach, w);
        }
      }
    }
  }

  // Marks the nodes whose points all lie in one fragment (fragment[k]: that of the point at tree
  // position k). Children follow their parent in nodes_, so one pass from the back sees the
  // children first.
  void label(const std::vector<std::int32_t>& fragment) {
    for (auto k = static_cast<std::int64_t>(nodes_.size()) - 1; k >= 0; --k) {
      Tnode& node = nodes_[k];
      if (node.left < 0) {
        node.fragment = fragment[node.begin];
        for (std::int32_t q = node.begin + 1; q < node.end && node.fragment >= 0; ++q)
          if (fragment[q] != node.fragment) node.fragment = -1;
      } else {
        const std::int32_t a = nodes_[node.left].fragment, b = nodes_[node.right].fragment;
        node.fragment = a == b ? a : -1;
      }
    }
  }

  // Improves best with the edges from the points at positions ks[0 .. n - 1] of fragment f to the
  // points outside f. from is a box that holds those points: the searches from them go together,
  // into the nodes that may hold a point nearer than best to one of them. Returns the position among
  // ks of the point whose edge bettered best last, or -1.
  std::int32_t nearestoutside(const std::int32_t* ks, std::int32_t n, const Tnode& from, std::int32_t f,
                              const std::vector<std::int32_t>& fragment, Tcandidate& best,
                              std::vector<std::int32_t>& stack) const {
    std::int32_t winner = -1;
    stack.assign(1, 0);
    while (!stack.empty()) {
      const Tnode& node = nodes_[stack.back()];
      stack.pop_back();
      if (node.fragment == f || gap(node, from) > best.d2) continue;
      if (node.left >= 0) {
        pushchildren(node, from, stack);
        continue;
      }
      for (std::int32_t j = 0; j < n; ++j) {
        const std::int32_t k = ks[j];
        const double xi = px_[k], yi = py_[k];
        if (n > 1 && lowerbound(node, xi, yi) > best.d2) continue;
        for (std::int32_t q = node.begin; q < node.end; ++q) {
          if (fragment[q] == f) continue;
          const double dx = xi - px_[q], dy = yi - py_[q];
          const Tcandidate c = candidate(dx * dx + dy * dy, id_[k], k, id_[q], q);
          if (!c.before(best)) continue;
          best = c;
          winner = j;
        }
      }
    }
    return winner;
  }

  // The leaf that holds position k, and the box of that point alone.
  std::int32_t leafof(std::int32_t k) const { return leafof_[k]; }
  const Tnode& node(std::int32_t l) const { return nodes_[l]; }
  Tnode pointbox(std::int32_t k) const {
    Tnode box{};
    box.xlo = box.xhi = px_[k];
    box.ylo = box.yhi = py_[k];
    return box;
  }

private:
  // The box of the node's points places[begin .. end - 1].
  static void fit(Tnode& node, const std::vector<Tplace>& places) {
    node.xlo = node.xhi = places[node.begin].x;
    node.ylo = node.yhi = places[node.begin].y;
    for (std::int32_t k = node.begin + 1; k < node.end; ++k) {
      node.xlo = std::min(node.xlo, places[k].x);
      node.xhi = std::max(node.xhi, places[k].x);
      node.ylo = std::min(node.ylo, places[k].y);
      node.yhi = std::max(node.yhi, places[k].y);
    }
  }
  // Never above the squared distance between a point of node a and one of node b, as computed
  // above.
  static double gap(const Tnode& a, const Tnode& b) {
    const double dx = b.xhi < a.xlo ? a.xlo - b.xhi : a.xhi < b.xlo ? b.xlo - a.xhi : 0;
    const double dy = b.yhi < a.ylo ? a.ylo - b.yhi : a.yhi < b.ylo ? b.ylo - a.yhi : 0;
    return dx * dx + dy * dy;
  }
  // Never above the squared distance of (x, y) to any point of the node as computed above.
  static double lowerbound(const Tnode& node, double x, double y) {
    const double dx = x < node.xlo ? node.xlo - x : x > node.xhi ? x - node.xhi : 0;
    const double dy = y < node.ylo ? node.ylo - y : y > node.yhi ? y - node.yhi : 0;
    return dx * dx + dy * dy;
  }
  // The child nearer to the box from goes on the stack last, to be searched first.
  void pushchildren(const Tnode& node, const Tnode& from, std::vector<std::int32_t>& stack) const {
    const bool leftfirst = gap(nodes_[node.left], from) <= gap(nodes_[node.right], from);
    stack.push_back(leftfirst ? node.right : node.left);
    stack.push_back(leftfirst ? node.left : node.right);
  }

  std::vector<double> px_, py_;
  std::vector<std::int32_t> id_;      // the point at each tree position
  std::vector<std::int32_t> leafof_;  // the leaf of each tree position
  std::vector<Tnode> nodes_;
};

std::int32_t findroot(std::vector<std::int32_t>& parent, std::int32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// Every bit of v spread over all bits of the result (the finaliser of MurmurHash3): whole numbers,
// whose low bits are all zero, spread over the table as well as any.
std::uint64_t mixbits(std::uint64_t v) {
  v ^= v >> 33;
  v *= 0xFF51AFD7ED558CCDu;
  v ^= v >> 33;
  v *= 0xC4CEB9FE1A85EC53u;
  v ^= v >> 33;
  return v;
}

// Repeated points joined by edges of length 0 to the first of them; returns the first of each
// place, in the order of the points. A point with a coordinate that is no number has no place (and
// no distance to order in the tree), and is left out; the points with numbers are counted into
// numbered. Places are found through a table of their coordinates' bits (-0 taken as 0).
std::vector<Tplace> joinrepeated(const TarrayD& x, const TarrayD& y, std::int32_t n,
                                 std::vector<Tspanedge>& edges, std::int32_t& numbered) {
  std::vector<Tplace> places;
  places.reserve(static_cast<std::size_t>(n));
  std::size_t size = 16;
  while (size < 2 * static_cast<std::size_t>(n))
    size *= 2;
  std::vector<std::int32_t> table(size, -1);  // a place's index in places, or -1
  numbered = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (std::isnan(x[i]) || std::isnan(y[i])) continue;
    ++numbered;
    const double xi = x[i] + 0.0, yi = y[i] + 0.0;
    std::uint64_t bx, by;
    std::memcpy(&bx, &xi, sizeof bx);
    std::memcpy(&by, &yi, sizeof by);
    const std::uint64_t h = mixbits(bx ^ mixbits(by));
    for (std::size_t s = h & (size - 1);; s = (s + 1) & (size - 1)) {
      if (table[s] < 0) {
        table[s] = static_cast<std::int32_t>(places.size());
        places.push_back({x[i], y[i], i});
        break;
      }
      const Tplace& p = places[static_cast<std::size_t>(table[s])];
      if (p.x == x[i] && p.y == y[i]) {
        edges.push_back({p.id, i, 0.0});
        break;
      }
    }
  }
  return places;
}

}  // namespace

void euclideanspanningtree(const TarrayD& x, const TarrayD& y, std::int32_t n,
                           std::vector<Tspanedge>& edges) {
  edges.clear();
  if (n < 2) return;
  edges.reserve(std::size_t(n) - 1);
  std::int32_t numbered = 0;
  std::vector<Tplace> places = joinrepeated(x, y, n, edges, numbered);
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
  tree.nearest(lists.data(), count.data(), stack);

  // The fragments' union-find and their shortest edges out, by tree position.
  std::vector<std::int32_t> parent(sm), fragment(sm, 0), searches, batch;
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<Tcandidate> best(sm);
  while (static_cast<std::int32_t>(edges.size()) < numbered - 1) {
    const std::size_t before = edges.size();
    for (std::int32_t k = 0; k < m; ++k) {
      fragment[k] = findroot(parent, k);
      best[fragment[k]] = Tcandidate{};
    }
    // The shortest edge out of each fragment: first from what each point already knows, then by
    // searches from the points that might still better it.
    searches.clear();
    for (std::int32_t k = 0; k < m; ++k) {
      const std::int32_t i = tree.id(k), f = fragment[k];
      const Tneighbour* list = &lists[std::size_t(k) * listsize];
      std::int8_t& c = inside[k];
      while (c < count[k] && fragment[list[c].q] == f)
        ++c;
      if (c < count[k]) {
        const Tcandidate e = candidate(list[c].d2, i, k, list[c].j, list[c].q);
        if (e.before(best[f])) best[f] = e;
        continue;
      }
      if (c == count[k]) {
        // Used up: a full list bounds the edges to the points beyond it; a short one held every
        // point there is.
        known[k] = c == listsize ? candidate(list[c - 1].d2, i, k, list[c - 1].j, list[c - 1].q) : Tcandidate{};
        ++c;
      }
      if (exact[k]) {
        if (fragment[known[k].otherend(k)] != f) {
          if (known[k].before(best[f])) best[f] = known[k];
          continue;
        }
        exact[k] = 0;  // its edge is inside now, and every other one came after it
      }
      if (known[k].lo != 0) searches.push_back(k);
    }
    if (!searches.empty()) tree.label(fragment);
    // The searches from a leaf whose points all lie in one fragment go together; the others one
    // by one. A point whose edge bettered the fragment's best last knows its nearest point outside;
    // every other one's edges to outside come after that best.
    for (std::size_t s = 0; s < searches.size();) {
      const std::int32_t f = fragment[searches[s]], leaf = tree.leafof(searches[s]);
      batch.clear();
      if (tree.node(leaf).fragment == f) {
        for (; s < searches.size() && tree.leafof(searches[s]) == leaf; ++s)
          if (known[searches[s]].before(best[f])) batch.push_back(searches[s]);
      } else {
        if (known[searches[s]].before(best[f])) batch.push_back(searches[s]);
        ++s;
      }
      if (batch.empty()) continue;
      const auto n = static_cast<std::int32_t>(batch.size());
      const std::int32_t winner = tree.nearestoutside(batch.data(), n, n > 1 ? tree.node(leaf) : tree.pointbox(batch[0]),
                                                      f, fragment, best[f], stack);
      for (std::int32_t j = 0; j < n; ++j) {
        const std::int32_t k = batch[j];
        if (j == winner) {
          known[k] = best[f];
          exact[k] = 1;
        } else if (known[k].before(best[f])) {
          known[k] = best[f];
        }
      }
    }
    for (std::int32_t k = 0; k < m; ++k) {
      if (fragment[k] != k || best[k].lo == 0) continue;
      const Tcandidate& e = best[k];
      const std::int32_t ra = findroot(parent, e.plo), rb = findroot(parent, e.phi);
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
