// Ellipse objects: plain ellipses given by their semi-axes, and concentration ellipses given by the
// variances along their axes and a sample size, whose drawn size follows from the F distribution
// at the graph's ellipselevel (so a new level shows on the next render, without a rebuild).
#pragma once

#include <QPainter>

#include "graph/grcontext.h"

namespace lumo {

// Appends an Ellipse centred on (x, y), its first axis turned by angle radians counter-clockwise.
// n = 0 makes a plain ellipse with semi-axes a and b; n > 0 a concentration ellipse of a sample of
// n points with variances a and b along its axes.
void addellipse(grcontextP grc, double x, double y, double a, double b, double angle, std::int32_t tag,
                Talphacolor color, Tstrokedash style, std::int32_t n, bool transparent, bool nofill);

// The semi-axes an Ellipse object is drawn with at the graph's ellipselevel. False when it has
// none: a concentration ellipse of 2 points (no degrees of freedom left), or semi-axes that are not
// numbers. A concentration ellipse of 1 point collapses to its centre.
bool ellipsesemiaxes(grcontextP grc, const grobject& o, double& a, double& b);

// The draw routine drawgraph calls for the Ellipse at index of the object list. The ellipse is
// turned in world units, so in a plot with unequal scales its axes keep the data's angle.
void drawellipsefigure(grcontextP grc, int index, QPainter& canvas);

}  // namespace lumo
