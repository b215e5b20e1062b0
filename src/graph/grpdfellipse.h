// Ellipses as PDF path text: four cubic arcs, returned for the caller to append to the page
// content with pdfaddcontent. Numbers are written in the render's number format.
#pragma once

#include <QString>

#include "graph/grcontext.h"

namespace lumo {

// The control-point factor of the four arcs.
inline constexpr double ellipsekappa = 0.551784;

// An axis-parallel ellipse in page units (pixel x, bitmap height minus pixel y). The colours are
// pdfrgb operand texts. Unless clip is set, the text is wrapped in "q" ... "Q"; in clip mode it ends
// in "W n" and the ellipse stays the clip path until the caller's own "Q". A width of exactly 1
// writes no width operator, so the line width in force is used. A non-empty prefix (a "cm"
// transformation) follows the "q". The graphics state GS1 is set for any opacity text but "1 ca".
QString pdfellipsepath(double cx, double cy, double rx, double ry, bool stroke, bool fill, bool clip,
                       const QString& strokecolor, const QString& fillcolor, double width,
                       const QString& opacity, const QString& prefix);

// An ellipse in world units with semi-axes a and b, turned counter-clockwise by angle degrees about
// the centre of the box x1..x2, y1..y2. The world is mapped by the viewport's start and scales alone
// (no reversed or log axis). As pdfellipsepath without a prefix, except that GS1 is set for any
// non-empty opacity text.
QString pdfrotatedellipse(grcontextP grc, double a, double b, double angle, double x1, double x2, double y1,
                          double y2, bool stroke, bool fill, bool clip, const QString& strokecolor,
                          const QString& fillcolor, double width, const QString& opacity);

}  // namespace lumo
