/*
 * Builds a tree of bounding boxes over points in the plane and uses it to find a point's nearest
 * neighbour or its neighbours within a radius. The constructor copies the coordinates and halves a
 * permutation of the point numbers until the groups are small, each node owning one contiguous
 * range of it. Both queries walk the nodes with a stack of their own and drop a box whose lower
 * bound shows it cannot matter. Periods are given per query, not stored, so one tree serves the
 * plane and any torus.
 */
#include "numlib/pointtree.h"

#include <algorithm>
#include <cmath>

namespace lumo {

namespace {

constexpr std::int32_t leafsize = 8;

// With period 10 a difference of 7 becomes 3, while 4 stays 4.
double wrapped(double d, double period) { return period > 0 && period - d < d ? period - d : d; }

// The least difference along one axis between v and any coordinate in [lo, hi], formed from the
// interval's ends with the operations pointdistance uses, so that rounding keeps it a lower bound.
double axisgap(double v, double lo, double hi, double period) {
  // Below the interval, the way round the torus is shortest to the far end hi: for v = 1, [7, 9]
  // and period 10 the direct gap is 6, the wrapped one 10 - 8 = 2.
  if (v < lo) {
    double g = lo - v;
    if (period > 0) g = std::min(g, period - (hi - v));
    return g;
  }
  if (v > hi) {
    double g = v - hi;
    if (period > 0) g = std::min(g, period - (v - lo));
    return g;
  }
  return 0;
}

}  // namespace

double pointdistance(double xi, double yi, double xj, double yj, double px, double py) {
  const double dx = wrapped(std::fabs(xi - xj), px), dy = wrapped(std::fabs(yi - yj), py);
  return std::sqrt(dx * dx + dy * dy);
}

Tpointtree::Tpointtree(const TarrayD& x, const TarrayD& y) {
  n_ = static_cast<std::int32_t>(std::max<std::ptrdiff_t>(x.length() - 1, 0));
  // Element 0 is copied too, so that point numbers index directly; y must be at least as long as
  // x, whose length alone sets n_.
  x_.assign(x.begin(), x.begin() + n_ + 1);
  y_.assign(y.begin(), y.begin() + n_ + 1);
  if (n_ == 0) return;
  order_.resize(static_cast<std::size_t>(n_));
  for (std::int32_t k = 0; k < n_; ++k)
    order_[static_cast<std::size_t>(k)] = k + 1;
  // Only an estimate: 72 points halve down to groups of 4 and 5, making 31 nodes where 20 are
  // reserved. Adding nodes can therefore move the array, so no reference into it may be used after
  // the push_back calls below.
  nodes_.reserve(static_cast<std::size_t>(2 * (n_ / leafsize + 1)));
  nodes_.push_back(Tnode{0, 0, 0, 0, 0, n_, 0});
  std::vector<std::int32_t> todo{0};
  while (!todo.empty()) {
    const std::size_t k = static_cast<std::size_t>(todo.back());
    todo.pop_back();
    const std::int32_t b = nodes_[k].begin, e = nodes_[k].end;
    double xlo = x_[order_[b]], xhi = xlo, ylo = y_[order_[b]], yhi = ylo;
    std::int32_t first = order_[b];
    for (std::int32_t m = b + 1; m < e; ++m) {
      const std::int32_t p = order_[m];
      xlo = std::min(xlo, x_[p]);
      xhi = std::max(xhi, x_[p]);
      ylo = std::min(ylo, y_[p]);
      yhi = std::max(yhi, y_[p]);
      first = std::min(first, p);
    }
    Tnode& node = nodes_[k];
    node.xlo = xlo;
    node.xhi = xhi;
    node.ylo = ylo;
    node.yhi = yhi;
    node.first = first;
    if (e - b <= leafsize) continue;
    // Split the wider side at the median point.
    const std::int32_t mid = b + (e - b) / 2;
    const std::vector<double>& c = xhi - xlo >= yhi - ylo ? x_ : y_;
    // Only order_[b .. e - 1] is rearranged, so the ranges of the ancestors keep their points.
    // Splitting by position leaves both halves non-empty even when all coordinates are equal, so
    // the loop ends.
    std::nth_element(order_.begin() + b, order_.begin() + mid, order_.begin() + e,
                     [&c](std::int32_t p, std::int32_t q) { return c[p] < c[q]; });
    const auto left = static_cast<std::int32_t>(nodes_.size());
    nodes_[k].left = left;
    nodes_[k].right = left + 1;
    nodes_.push_back(Tnode{0, 0, 0, 0, b, mid, 0});
    nodes_.push_back(Tnode{0, 0, 0, 0, mid, e, 0});
    todo.push_back(left);
    todo.push_back(left + 1);
  }
}

double Tpointtree::lowerbound(const Tnode& k, double x, double y, double px, double py) const {
  const double gx = axisgap(x, k.xlo, k.xhi, px), gy = axisgap(y, k.ylo, k.yhi, py);
  return std::sqrt(gx * gx + gy * gy);
}

Tpointtree::Tnearest Tpointtree::nearest(std::int32_t i, double limit, double px, double py) const {
  Tnearest best{0, limit};
  if (n_ == 0 || i < 1 || i > n_) return best;
  const double x = x_[i], y = y_[i];
  // A node can only matter when one of its points may be nearer than the best so far, or as near
  // with a lower number.
  const auto useless = [&best](const Tnode& k, double bound) {
    // While index is 0, a point exactly at limit does not count, so an equal bound is useless too.
    return bound > best.distance || (bound == best.distance && (best.index == 0 || k.first >= best.index));
  };
  std::vector<std::int32_t> stack{0};
  while (!stack.empty()) {
    const Tnode& k = nodes_[static_cast<std::size_t>(stack.back())];
    stack.pop_back();
    if (useless(k, lowerbound(k, x, y, px, py))) continue;
    if (k.left < 0) {
      for (std::int32_t m = k.begin; m < k.end; ++m) {
        const std::int32_t j = order_[static_cast<std::size_t>(m)];
        if (j == i) continue;
        const double d = pointdistance(x, y, x_[j], y_[j], px, py);
        if (d < best.distance || (d == best.distance && best.index != 0 && j < best.index)) best = {j, d};
      }
      continue;
    }
    // The more promising child is searched first (pushed last): nearer, or as near with lower numbers.
    const Tnode &a = nodes_[static_cast<std::size_t>(k.left)], &b = nodes_[static_cast<std::size_t>(k.right)];
    const double la = lowerbound(a, x, y, px, py), lb = lowerbound(b, x, y, px, py);
    const bool afirst = la < lb || (la == lb && a.first < b.first);
    // The order affects only the speed; the bound is tested again on popping, as best may have
    // shrunk by then.
    stack.push_back(afirst ? k.right : k.left);
    stack.push_back(afirst ? k.left : k.right);
  }
  return best;
}

void Tpointtree::within(std::int32_t i, double r, std::vector<std::int32_t>& out) const {
  out.clear();
  if (n_ == 0 || i < 1 || i > n_) return;
  const double x = x_[i], y = y_[i];
  std::vector<std::int32_t> stack{0};
  while (!stack.empty()) {
    const Tnode& k = nodes_[static_cast<std::size_t>(stack.back())];
    stack.pop_back();
    if (!(lowerbound(k, x, y, 0, 0) < r)) continue;
    if (k.left >= 0) {
      stack.push_back(k.left);
      stack.push_back(k.right);
      continue;
    }
    for (std::int32_t m = k.begin; m < k.end; ++m) {
      const std::int32_t j = order_[static_cast<std::size_t>(m)];
      if (j != i && pointdistance(x, y, x_[j], y_[j]) < r) out.push_back(j);
    }
  }
  // The walk meets points in tree order, so the ascending order has to be made here.
  std::sort(out.begin(), out.end());
}

}  // namespace lumo
