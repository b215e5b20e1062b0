// Straight strokes: lines, arrows, error bars, open paths through point lists and closed polygons;
// their add routines and the draw routines drawgraph calls for them.
//
// A Line or Arrow that lies wholly beyond one edge of the viewport is not drawn; otherwise it is
// cut to the viewport. Error bars, paths and polygons are drawn whole and cut only by the plot
// area's clip. In the PDF content only Lines and Arrows set the dash, and only Polygons save and
// restore the graphics state: the colour and width an object sets stay in force for what follows.
#pragma once

#include <QPainter>

#include "graph/grcontext.h"

namespace lumo {

// The canvas pen style of a dash style; every style but solid is some dash.
Qt::PenStyle penstyle(Tstrokedash style);
// An object's stroke width: its own, or the graph's pen width when it is -1.
double strokewidth(grcontextP grc, const grobject& o);
// The canvas pen of a stroke: flat ends, mitred corners; a negative width draws the thinnest line.
QPen strokepen(Talphacolor color, double width, Qt::PenStyle style);
// Leaves the canvas pen solid and 1 px wide, in its colour.
void resetstroke(QPainter& canvas);
// A width as the canvas holds it, in single precision and never negative: the files print that value.
double canvaswidth(double width);

// A Lineset drawn on the bitmap alone, with no file being written: each chain of segments (each
// starting where the one before ended) is stroked as one path, its points within one quarter-pixel
// cell merged, so that 10^5 segments across a few hundred pixels cost a few thousand vertices. The
// picture is that of the segments one by one, with their joints closed.
void drawlinesetpaths(grcontextP grc, const grobject& set, QPainter& canvas);

// width -1 stands for the graph's pen width. Nothing is added when a coordinate is missing.
void addline(grcontextP grc, double x1, double y1, double x2, double y2, std::int32_t tag, Talphacolor color,
             Tstrokedash style, double width);
// From the tail (x1, y1) to the tip (x2, y2). headsize: px along each side of the head; headkind
// 0 draws an open head of two strokes, 1 a filled triangle, any other value none. Nothing is added
// when a coordinate is missing.
void addarrow(grcontextP grc, double x1, double y1, double x2, double y2, std::int32_t tag, Talphacolor color,
              double headsize, double width, std::int32_t headkind);
// Error bars from x1 to x2 at height y, and from y1 to y2 at x; no test for the missing value.
void addhoribarline(grcontextP grc, double x1, double x2, double y, std::int32_t tag, Talphacolor color,
                    Tstrokedash style);
void addvertbarline(grcontextP grc, double y1, double y2, double x, std::int32_t tag, Talphacolor color,
                    Tstrokedash style);

// Draw routines for the object at index of the object list. The path kinds throw rangeerror
// when pointlisty is shorter than pointlistx.
void drawsegment(grcontextP grc, int index, QPainter& canvas);
void drawarrow(grcontextP grc, int index, QPainter& canvas);
void drawhoribarline(grcontextP grc, int index, QPainter& canvas);
void drawvertbarline(grcontextP grc, int index, QPainter& canvas);
// A Polyline.
void drawopenpath(grcontextP grc, int index, QPainter& canvas);
void drawpolygon(grcontextP grc, int index, QPainter& canvas);

}  // namespace lumo
