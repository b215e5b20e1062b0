// Overlays of grouped scatter plots, each built from the plotted x and y vectors (one-based, rows
// 1 to n) and the rows' group numbers: the convex hull, the concentration ellipse and the name of
// each group, and the minimal spanning tree of the points. A row with a missing x or y takes no
// part; a group is drawn in the colour of its first usable row. With flip the plot shows x upwards
// and y across, so the builders work on the points (y, x); the caller's vectors stay as they are.
#pragma once

#include <QStringList>
#include <vector>

#include "graph/grcontext.h"

namespace lumo {

// A Polygon in layer 0 around each group 1..groupcount of at least 3 usable rows whose distinct
// points span a hull: outlined in the group colour, without a fill colour of its own, walked
// counter-clockwise from its lowest point (the lowest-numbered row among equals).
void addgrouphulls(grcontextP grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups,
                   std::int32_t groupcount, const TarrayCol& colors, bool flip);

// A translucent concentration Ellipse in layer 0 for each group of at least 3 usable rows whose
// points are not all one point.
void addgroupellipses(grcontextP grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups,
                      const TarrayCol& colors, bool flip);

// The name of each group with a usable row (entry g - 1 of names for group g), centred on the
// group's centroid in red, in layer 3 above the points.
void addgrouplabels(grcontextP grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups,
                    const QStringList& names, bool flip);

// The key of the groups 1..groups' largest number that have a row: entry g - 1 of names beside the
// symbol and colour of the group's first row. Fewer than two such groups: no key.
void addgroupkey(grcontextP grc, const TarrayI& groups, const QStringList& names, const QStringList& symbols,
                 const TarrayCol& colors);
// The same entries, for a view that draws its key itself.
std::vector<grcontext::groupkey> groupkeysof(const TarrayI& groups, const QStringList& names,
                                             const QStringList& symbols, const TarrayCol& colors);

// The minimal spanning tree of the usable rows among rows 1..n, as grey Lines of the graph's pen
// width in layer 1. The distance of usable points a and b (counted from 1, not by row) is
// distances[a][b] with usedistances, else their distance in the plotted plane. Fewer than 2
// usable points: nothing.
void addspanningtree(grcontextP grc, const TarrayD& x, const TarrayD& y, std::int32_t n,
                     const TarrayDD& distances, bool usedistances, bool flip);

}  // namespace lumo
