// Areas: rectangles, bubbles, pie sectors, circular arcs and circles coloured by a value; their add
// routines and the draw routines drawgraph calls for them. Also the shared writers of ellipses as
// four cubic arcs on the canvas, and of elliptic arcs and pie slices in PDF.
//
// Angles: a Sector's in degrees, an Arc's in radians, both counter-clockwise from the positive x
// axis. The PDF writers take screen angles in degrees, clockwise, as the canvas counts them.
#pragma once

#include <QPainter>
#include <QPointF>
#include <span>

#include "graph/grcontext.h"

namespace lumo {

// Lower-left corner (x1, y1), upper-right (x2, y2). color 0 fills only with "Filled regions" on.
void addrect(grcontextP grc, double x1, double y1, double x2, double y2, std::int32_t tag, Talphacolor color,
             bool transparent, bool nostroke);
// r in x-axis world units, or in pixels when colormapped (outline from the gradient at z).
void addbubble(grcontextP grc, double x, double y, double r, Talphacolor color, Talphacolor fillcolor,
               bool colormapped, double z, std::int32_t tag, bool transparent);
// A slice from a1 to a2 degrees about (cx, cy) of radius value, or its square root with usesqrt
// (equal areas for counts). withlabel adds the value's integer part as a centred label, placed
// about the origin: labelled slices are drawn about (0, 0).
void addsector(grcontextP grc, double a1, double a2, double value, double cx, double cy, std::int32_t tag,
               Talphacolor color, Tstrokedash style, bool usesqrt, bool withlabel);
// An arc from a1 to a2 radians about (cx, cy); width -1 stands for the graph's pen width.
void addarc(grcontextP grc, double cx, double cy, double a1, double a2, double r, double width,
            std::int32_t tag, Talphacolor color, Tstrokedash style);
// A circle of world radius r whose outline takes the gradient colour of value.
void addcolcircle(grcontextP grc, double x, double y, double r, double value, std::int32_t tag,
                  bool transparent);

// Draw routines for the object at index of the object list.
void drawrec(grcontextP grc, int index, QPainter& canvas);
void drawbubble(grcontextP grc, int index, QPainter& canvas);
void drawsector(grcontextP grc, int index, QPainter& canvas);
// An Arc's centre row is counted down from the top of the plot area, unlike every other kind:
// callers pass the centre's y negated and use a viewport symmetric about 0. It keeps its own
// colour when the graph is drawn without colours.
void drawarc(grcontextP grc, int index, QPainter& canvas);
void drawcolcircle(grcontextP grc, int index, QPainter& canvas);

// Paints on the canvas, in the pen it holds, the ellipse filling the world box, turned by angle
// radians about its centre (no log or reversed axis). With "Filled regions" on and nofill off it
// is first filled in the pen's colour (grey without colours), at alpha 64 when transparent; the
// brush keeps that fill colour afterwards.
void ellipsepath(grcontextP grc, QPainter& canvas, double left, double right, double top, double bottom,
                 double angle, bool transparent, bool nofill);
// Turns every point (x[i], y[i]) counter-clockwise by angle radians about (cx, cy).
void turnpoints(std::span<double> x, std::span<double> y, double cx, double cy, double angle);

// One cubic piece of the ellipse inscribed in the box (x, y, w, h) in page units, y upwards, from
// screen angle start through sweep degrees (clockwise).
void arcbezierpiece(double x, double y, double w, double h, double start, double sweep, QPointF& startpoint,
                    QPointF& control1, QPointF& control2, QPointF& endpoint);
// The elliptic arc of the box (left, bottom, w, h) from start through sweep degrees, stroked in the
// canvas pen's colour and width; one piece per 8 degrees, at least one.
void pdfarc(grcontextP grc, QPainter& canvas, double left, double bottom, double w, double h, double start,
            double sweep);
// The slice from the apex along the same arc and back, filled in the canvas brush's colour and
// outlined in black, the graph's pen width wide.
void pdfsector(grcontextP grc, QPainter& canvas, double apexx, double apexy, double left, double bottom,
               double w, double h, double start, double sweep);

}  // namespace lumo
