// The rose diagram of a sample of directions: equal sectors about the origin whose radii are the
// numbers of directions in them (or their square roots, for equal areas), optionally labelled,
// and optionally a circular kernel density curve scaled to the same counts.
#pragma once

#include "graph/grcontext.h"

namespace lumo {

// angles[1..n] in degrees from 0 to 360 (360 falls into the last sector; an angle whose sector
// lies outside the circle is not counted). unused is not read. largest gets the largest count, 0
// for no angles; with draw off nothing else is done, so that a caller can scale its graph first.
// With axial the directions were entered twice, each with its opposite, and only the first half
// of the sectors is labelled. The kernel curve is left out for no angles or a bandwidth of 0.
void addrose(grcontextP grc, const TarrayD& angles, std::int32_t unused, std::int32_t bins, bool equalarea,
             bool axial, bool draw, bool sectors, bool kernelcurve, bool countlabels, std::int32_t& largest);

}  // namespace lumo
