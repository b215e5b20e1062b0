#include "numlib/rowtree.h"

#include <algorithm>
#include <limits>

#include "numlib/distancerows.h"

namespace lumo {

namespace {

constexpr std::int32_t leafsize = 16;

using Tcandidate = std::pair<double, std::int32_t>;

// Nearest first; among equal distances the later row.
bool before(const Tcandidate& a, const Tcandidate& b) {
  return a.first < b.first || (a.first == b.first && a.second > b.second);
}

}  // namespace

Trowtree::Trowtree(const TarrayDD& data, std::int32_t m, std::vector<std::int32_t> rows)
    : data_(data), m_(m), order_(std::move(rows)) {
  const auto n = static_cast<std::int32_t>(order_.size());
  if (n == 0) return;
  nodes_.reserve(2 * static_cast<std::size_t>(n / leafsize + 1));
  addnode(0, n);
  // Each node is split at the median of its widest column; the stack holds the nodes still to split.
  std::vector<std::int32_t> pending{0};
  while (!pending.empty()) {
    const std::int32_t k = pending.back();
    pending.pop_back();
    const Tnode node = nodes_[static_cast<std::size_t>(k)];
    if (node.end - node.begin <= leafsize) continue;
    std::int32_t column = 1;
    double widest = -1;
    for (std::int32_t c = 1; c <= m_; ++c) {
      const double w = hi(k)[c - 1] - lo(k)[c - 1];
      if (w > widest) {
        widest = w;
        column = c;
      }
    }
    if (!(widest > 0)) continue;  // all its rows are one point
    const std::int32_t mid = node.begin + (node.end - node.begin) / 2;
    std::nth_element(order_.begin() + node.begin, order_.begin() + mid, order_.begin() + node.end,
                     [&](std::int32_t a, std::int32_t b) { return data_[a][column] < data_[b][column]; });
    const std::int32_t left = addnode(node.begin, mid);
    const std::int32_t right = addnode(mid, node.end);
    nodes_[static_cast<std::size_t>(k)].left = left;
    nodes_[static_cast<std::size_t>(k)].right = right;
    pending.push_back(left);
    pending.push_back(right);
  }
  // The rows' values in the tree's order, so that a leaf's rows are read from one run of memory.
  points_.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(m_));
  for (std::int32_t i = 0; i < n; ++i)
    std::copy(data_[order_[static_cast<std::size_t>(i)]] + 1, data_[order_[static_cast<std::size_t>(i)]] + m_ + 1,
              points_.begin() + static_cast<std::ptrdiff_t>(i) * m_);
}

std::int32_t Trowtree::addnode(std::int32_t begin, std::int32_t end) {
  const auto k = static_cast<std::int32_t>(nodes_.size());
  nodes_.push_back({begin, end});
  box_.resize(box_.size() + 2 * static_cast<std::size_t>(m_));
  double* l = &box_[(2 * static_cast<std::size_t>(k)) * m_];
  double* h = l + m_;
  const double* first = data_[order_[static_cast<std::size_t>(begin)]];
  for (std::int32_t c = 1; c <= m_; ++c)
    l[c - 1] = h[c - 1] = first[c];
  for (std::int32_t i = begin + 1; i < end; ++i) {
    const double* row = data_[order_[static_cast<std::size_t>(i)]];
    for (std::int32_t c = 1; c <= m_; ++c) {
      l[c - 1] = std::min(l[c - 1], row[c]);
      h[c - 1] = std::max(h[c - 1], row[c]);
    }
  }
  return k;
}

namespace {

// A screen on sums of squared differences for the distances at most t: a sum above it belongs to a
// distance above t, whatever the rounding of the sum, its scaling and its root (the margin is far
// above their few ulps). Infinite, screening nothing, where t is too large or not a number.
double screen(double t) {
  if (t < 1e-100) return 1e-190;  // a sum above that has a root far above t
  if (t <= 1e100) return t * t * (1 + 1e-9);
  return std::numeric_limits<double>::infinity();
}

}  // namespace

double Trowtree::boxsquares(std::int32_t node, const double* q, double cap) const {
  // The squared gaps from q to the box column by column: each no larger than that of any row in
  // the box, so neither is their sum; it stops once above cap.
  const double *l = lo(node), *h = hi(node);
  double s = 0;
  for (std::int32_t c = 1; c <= m_ && s <= cap; ++c) {
    const double v = q[c];
    const double g = v < l[c - 1] ? l[c - 1] - v : v > h[c - 1] ? v - h[c - 1] : 0.0;
    s += g * g;
  }
  return s;
}

double Trowtree::rowsquares(const double* q, std::int32_t i, double cap) const {
  const double* r = &points_[static_cast<std::size_t>(i) * static_cast<std::size_t>(m_)] - 1;
  double s = 0;
  for (std::int32_t c = 1; c <= m_ && s <= cap; ++c) {
    const double g = q[c] - r[c];
    s += g * g;
  }
  return s;
}

void Trowtree::within(const double* q, double eps, std::vector<std::int32_t>& out, Tsearch& search) const {
  out.clear();
  if (nodes_.empty()) return;
  // Only the distance itself decides; the screen passes over rows and nodes surely farther.
  const double cap = screen(eps);
  std::vector<std::int32_t>& stack = search.stack;
  stack.assign(1, 0);
  while (!stack.empty()) {
    const Tnode& node = nodes_[static_cast<std::size_t>(stack.back())];
    const std::int32_t k = stack.back();
    stack.pop_back();
    if (boxsquares(k, q, cap) > cap) continue;
    if (node.left < 0) {
      for (std::int32_t i = node.begin; i < node.end; ++i) {
        const std::int32_t r = order_[static_cast<std::size_t>(i)];
        if (rowsquares(q, i, cap) > cap) continue;
        if (euclideanrowdistance(q, data_[r], m_) <= eps) out.push_back(r);
      }
      continue;
    }
    stack.push_back(node.right);
    stack.push_back(node.left);
  }
  std::sort(out.begin(), out.end());
}

void Trowtree::nearest(const double* q, std::int32_t self, std::int32_t k, double limit,
                       std::vector<std::pair<double, std::int32_t>>& out, Tsearch& search) const {
  out.clear();
  if (nodes_.empty() || k <= 0) return;
  const auto K = static_cast<std::size_t>(k);
  // out is a heap whose top is the last of the best so far. A row at that very distance may still
  // come before it (a later row), so the screen is of distances up to it, not below it.
  double cap = screen(limit);
  std::vector<std::pair<std::int32_t, double>>& stack = search.bounds;
  stack.assign(1, {0, boxsquares(0, q, cap)});
  while (!stack.empty()) {
    const auto [nk, bound] = stack.back();
    stack.pop_back();
    if (bound > cap) continue;
    const Tnode& node = nodes_[static_cast<std::size_t>(nk)];
    if (node.left < 0) {
      for (std::int32_t i = node.begin; i < node.end; ++i) {
        const std::int32_t r = order_[static_cast<std::size_t>(i)];
        if (r == self || rowsquares(q, i, cap) > cap) continue;
        const double d = euclideanrowdistance(q, data_[r], m_);
        if (!(d <= limit)) continue;
        const Tcandidate c{d, r};
        if (out.size() < K) {
          out.push_back(c);
          std::push_heap(out.begin(), out.end(), before);
        } else if (before(c, out.front())) {
          std::pop_heap(out.begin(), out.end(), before);
          out.back() = c;
          std::push_heap(out.begin(), out.end(), before);
        } else {
          continue;
        }
        if (out.size() == K) cap = std::min(cap, screen(out.front().first));
      }
      continue;
    }
    // The nearer child goes on the stack last, to be searched first.
    const double bl = boxsquares(node.left, q, cap), br = boxsquares(node.right, q, cap);
    if (bl <= br) {
      stack.emplace_back(node.right, br);
      stack.emplace_back(node.left, bl);
    } else {
      stack.emplace_back(node.left, bl);
      stack.emplace_back(node.right, br);
    }
  }
  std::sort_heap(out.begin(), out.end(), before);
}

}  // namespace lumo
