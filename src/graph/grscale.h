// The choice of the visible window of the world (the viewport) and of the plot area in the bitmap;
// the transforms from world to pixels are in grpixel.h.
#pragma once

#include "graph/grcontext.h"
#include "graph/grpixel.h"

namespace lumo {

// Margins fitted to the axes' texts, the plot-area size from the bitmap (at least 1 px each way) and
// the px-per-unit scales from the viewport; an empty range leaves its scale as it was. A ternary
// graph, and one with equalscales, then gets one scale for both axes. The preferences window's viewport
// boxes, when there is a window, show the viewport afterwards (without triggering a redraw).
void setscale(grcontextP grc);
// setscale without touching the preferences window: the render's own fit to the texts it draws.
void fitplotarea(grcontextP grc);
// Fits the viewport around every object (whatever its tag) and calls setscale; roundx / roundy move
// the limits outward to whole units of a power of ten. A limit that a drawn point symbol (or a dot
// of a dot set) comes closer to than a fortieth of the range moves out to leave it that room, so that
// no point sits on the frame; lines, bars and areas keep their own ends. An empty list changes nothing.
void autoscale(grcontextP grc, bool roundx, bool roundy);
// For a window that sets its own viewport: the limits stay as set, except one that a drawn marker
// inside the viewport comes closer to than autoscale's room, which moves out just far enough (an
// axis from 0 keeps its 0 unless a point stands on or next to it); then setscale.
void leavemarkerroom(grcontextP grc);

}  // namespace lumo
