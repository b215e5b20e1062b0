// The builders the plot windows hand their data vectors to: each usable value or pair becomes point
// symbols, texts, lines, bars or filled areas, so that every plot shares the same layers, the same
// handling of missing values and the same way of turning a plot on its side.
//
// Vectors are one-based (element 0 unused); the number of values is the first vector's length
// minus 1. Colour arrays are one-based; symbol names and labels are zero-based lists, entry i - 1
// belonging to value i. A second vector, colour array or list that is too short throws rangeerror.
// Lines, bars, stems and steps go to layer 1, points and point labels to layer 2, unless the
// routine takes a tag. With flip, the caller's x values (or the values of a series) go to the
// vertical axis and its y values (or the positions) to the horizontal one.
#pragma once

#include <QString>
#include <QStringList>

#include "graph/grcontext.h"

namespace lumo {

// One object chosen by the row-symbol name (exact, case-sensitive): the sixteen point kinds,
// "Label text" (the label, centred on the point, visible) and "Image 1" to "Image 8". Any other
// name adds nothing.
void addsymbol(grcontextP grc, double x, double y, std::int32_t tag, const QString& symbol,
               const QString& label, Talphacolor color);

// Pairs with a missing x or y are skipped by every routine of this group.
void addpoints(grcontextP grc, const TarrayD& x, const TarrayD& y, std::int32_t tag,
               const QStringList& symbols, const QStringList& labels, const TarrayCol& colors, bool flip);
void adddots(grcontextP grc, const TarrayD& x, const TarrayD& y, Talphacolor color, bool flip);
// Txt objects, which the label repel moves when visible.
void addlabels(grcontextP grc, const TarrayD& x, const TarrayD& y, Talphacolor color,
               const QStringList& labels, bool visible, bool flip);
// As addlabels, value i taking label entry i + offset - 1.
void addlabelsoffset(grcontextP grc, const TarrayD& x, const TarrayD& y, Talphacolor color,
                     const QStringList& labels, std::int32_t offset, bool visible, bool flip);

// Series: value i stands at position i + offset - 1; missing values are skipped. A dot or line
// series of at least seriessetsize values is added as one Dotset or Lineset of the same marks: an
// object per mark would cost hundreds of bytes and a draw call each.
inline constexpr std::ptrdiff_t seriessetsize = 20000;
void adddotseries(grcontextP grc, const TarrayD& values, std::int32_t offset, Talphacolor color, bool flip);
void addsymbolseries(grcontextP grc, const TarrayD& values, const QStringList& symbols,
                     const QStringList& labels, std::int32_t offset, Talphacolor color, bool flip);
// A line from each value to the next one present, bridging gaps.
void addlineseries(grcontextP grc, const TarrayD& values, std::int32_t offset, Talphacolor color,
                   Tstrokedash style, bool flip);
// Bars from 0 to each value. The seriescount series of one position share a slot half a unit wide
// centred on it, series k (1-based) taking the k-th of its equal parts; no series count, no bars.
void addbarseries(grcontextP grc, const TarrayD& values, double offset, std::int32_t series,
                  std::int32_t seriescount, const TarrayCol& colors, bool flip);
// A horizontal step per value over the unit before its position, and a riser to the next value;
// no riser leads into or out of a gap.
void addstepseries(grcontextP grc, const TarrayD& values, double offset, Talphacolor color, bool flip);
// A stem from 0 to each value.
void addstemseries(grcontextP grc, const TarrayD& values, double offset, Talphacolor color, bool flip);

// One Polyline through the usable pairs in order (it bridges missing ones), added even when no pair
// is usable. width -1 draws with the graph's pen width.
void addpolyline(grcontextP grc, const TarrayD& x, const TarrayD& y, std::int32_t tag, Talphacolor color,
                 Tstrokedash style, bool flip, double width);
// One translucent, unoutlined Polygon between the usable points and the zero line (y = 0, or x = 0
// under flip); nothing when no point is usable.
void addfilledcurve(grcontextP grc, const TarrayD& x, const TarrayD& y, std::int32_t tag, Talphacolor color,
                    bool flip);
// The band between the curves (x, lower) and (x, upper), each through its usable pairs: under the
// graph's "Filled regions" one translucent Polygon without outline in fill, the lower curve in order
// followed by the upper curve backwards (nothing when no pair is usable); otherwise the two curves
// as solid polylines in line, of the graph's pen width.
void addband(grcontextP grc, const TarrayD& x, const TarrayD& lower, const TarrayD& upper, std::int32_t tag,
             Talphacolor fill, Talphacolor line);
// As addfilledcurve over the points (i, values[i]).
void addsilhouette(grcontextP grc, const TarrayD& values, std::int32_t tag, Talphacolor color, bool flip);

}  // namespace lumo
