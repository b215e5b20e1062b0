// A k-d tree of rows of a data matrix under the Euclidean distance of euclideanrowdistance, for the
// searches that need only a row's near rows: the rows within a distance, the k nearest rows. Every
// distance it reports is computed by euclideanrowdistance itself, so a row is taken or passed over
// on the very value the distance rows give; a row or a node is passed over without it only when its
// sum of squares lies so far past the square of the distance sought that no rounding could bring
// the distance back.
// Memory: a copy of the rows' values and a box for every leafsize / 8 rows; the searches walk an explicit stack.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

class Trowtree {
public:
  // The rows (numbers into data[..][1..m]) to index; data is held by reference.
  Trowtree(const TarrayDD& data, std::int32_t m, std::vector<std::int32_t> rows);

  // The room of one search; searches with rooms of their own may run on several threads at once.
  struct Tsearch {
    std::vector<std::int32_t> stack;
    std::vector<std::pair<std::int32_t, double>> bounds;  // nodes with their boxsquares
  };

  // The indexed rows r with euclideanrowdistance(q, data[r]) <= eps, ascending by row number, into out.
  void within(const double* q, double eps, std::vector<std::int32_t>& out) { within(q, eps, out, search_); }
  void within(const double* q, double eps, std::vector<std::int32_t>& out, Tsearch& search) const;

  // The first k of the indexed rows other than self under the order "nearest first, a later row
  // before an earlier one at the same distance", among those at a distance <= limit: (distance,
  // row) pairs into out in that order (fewer when fewer qualify).
  void nearest(const double* q, std::int32_t self, std::int32_t k, double limit,
               std::vector<std::pair<double, std::int32_t>>& out) {
    nearest(q, self, k, limit, out, search_);
  }
  void nearest(const double* q, std::int32_t self, std::int32_t k, double limit,
               std::vector<std::pair<double, std::int32_t>>& out, Tsearch& search) const;

private:
  struct Tnode {
    std::int32_t begin, end;           // rows order_[begin .. end - 1]
    std::int32_t left = -1, right = -1;
  };
  const double* lo(std::int32_t node) const { return &box_[(2 * static_cast<std::size_t>(node)) * m_]; }
  const double* hi(std::int32_t node) const { return &box_[(2 * static_cast<std::size_t>(node) + 1) * m_]; }
  std::int32_t addnode(std::int32_t begin, std::int32_t end);
  // The sum of squared differences from q to the node's box, never above that to a row in it, and
  // from q to the row at place i of the order; each summed until it passes cap.
  double boxsquares(std::int32_t node, const double* q, double cap) const;
  double rowsquares(const double* q, std::int32_t i, double cap) const;

  const TarrayDD& data_;
  std::int32_t m_;
  std::vector<std::int32_t> order_;
  std::vector<Tnode> nodes_;
  std::vector<double> points_;  // the rows' values in the order, m to a row
  std::vector<double> box_;  // per node its least values [1..m] then its greatest, at 0..m-1
  Tsearch search_;
};

}  // namespace lumo
