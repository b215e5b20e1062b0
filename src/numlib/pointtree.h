// A search tree over points in the plane for the point-pattern windows: each point's nearest
// neighbour (in the plane or on a torus) and the points within a radius of a point, in about
// n log n for the whole pattern instead of comparing every pair.
#pragma once

#include <cstdint>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// The distance the point-pattern windows measure between points i and j: dx = |x_i - x_j| and
// dy = |y_i - y_j|; on a torus of periods px, py (a period of 0 does not wrap), dx becomes
// px - dx when that is smaller, dy likewise; d = sqrt(dx^2 + dy^2). A period is longer than the
// points' extent on its axis.
double pointdistance(double xi, double yi, double xj, double yj, double px = 0, double py = 0);

class Tpointtree {
public:
  // The points (x[i], y[i]), i = 1 .. Length(x) - 1; the tree keeps its own copy.
  Tpointtree(const TarrayD& x, const TarrayD& y);

  std::int32_t size() const { return n_; }

  // The point j other than i at the smallest pointdistance below limit, as a loop over j = 1 .. n
  // taking each strictly nearer point finds it: of equally near points the one of lowest index.
  // index 0 (and distance limit) when no point is nearer than limit.
  struct Tnearest {
    std::int32_t index = 0;
    double distance = 0;
  };
  Tnearest nearest(std::int32_t i, double limit, double px = 0, double py = 0) const;

  // The points j other than i at a pointdistance (in the plane) strictly below r, in ascending
  // order of j, into out (emptied first).
  void within(std::int32_t i, double r, std::vector<std::int32_t>& out) const;

private:
  struct Tnode {
    double xlo, xhi, ylo, yhi;
    std::int32_t begin, end;  // the node's points in order_[begin .. end - 1]
    std::int32_t first;       // the lowest point number among them
    std::int32_t left = -1, right = -1;
  };
  // The smallest distance any point in node k can have from (x, y), computed as pointdistance
  // computes it for each of them, so never above the distance of one of its points.
  double lowerbound(const Tnode& k, double x, double y, double px, double py) const;

  std::int32_t n_ = 0;
  std::vector<double> x_, y_;        // by point number, 1-based (element 0 unused)
  std::vector<std::int32_t> order_;  // point numbers, grouped by node
  std::vector<Tnode> nodes_;         // node 0 is the root
};

}  // namespace lumo
