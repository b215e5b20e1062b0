// The deformation grid of landmark morphometrics: the thin-plate spline that carries one landmark
// configuration onto another, shown as a square net over a rectangle of the first configuration's
// plane with every node sent through the spline.
#pragma once

#include "graph/grcontext.h"

namespace lumo {

struct Ttpsnet;

// Appends the (gridlines - 1)^2 deformed cells of the net over xstart..xend x ystart..yend as
// Polygons in layer 0, outlined in blue, in the order of the net's columns (x outer, y inner).
// Configurations: one-based arrays of n landmarks, (ax, ay) the first and (bx, by) the second.
// With expansion each cell is filled by the gradient colour of the spline's local area factor
// (|Jacobian| at the cell's centre) and the colour scale is switched on over the factors' range;
// without it the cells are never filled and the colour scale is switched off. When the spline's
// system cannot be solved the solver's message is the only outcome: no cell, colour scale off.
// Fewer than 2 grid lines add nothing.
void addtpsgrid(grcontextP grc, const TarrayD& ax, const TarrayD& ay, const TarrayD& bx, const TarrayD& by,
                int n, bool expansion, const double& xstart, const double& ystart, const double& xend,
                const double& yend, int gridlines);

// The cells of a deformed net as addtpsgrid adds them, with the colour scale over the net's area
// factors when it has them and off when it has none.
void addtpscells(grcontextP grc, const Ttpsnet& net);

}  // namespace lumo
