// Ripley's K of a point pattern in a rectangle with the isotropic edge correction: each pair at
// distance d about point i weighs 2 pi / (2 pi - u), u the angle of the circle of radius d about i
// that lies outside the rectangle.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// K of the N points (x[i], y[i]) inside [minx, maxx] x [miny, maxy] at the ascending distances
// dist[1..bins] into kd[1..bins]: the weights of the ordered pairs i != j with d_ij < d_k, times
// A / N^2. Pairs at dist[bins] or farther are never looked at. checkpoint (when given) is called
// every few hundred points, a place where a long run may end by throwing.
void ripleyk(const TarrayD& x, const TarrayD& y, std::int32_t N, const TarrayD& dist, std::int32_t bins,
             double A, double minx, double maxx, double miny, double maxy, TarrayD& kd,
             const std::function<void()>& checkpoint = {});

}  // namespace lumo
