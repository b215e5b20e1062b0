/*
 * Turns plotted vectors and group numbers into objects of the graph context. The hull, ellipse and
 * label builders first sort the usable row numbers into one list per group, then take the points
 * through the flip, compute a shape or a mean from them and add it to the context. Row numbers are
 * passed along rather than points because a group's colour is looked up by row. The spanning trees
 * work on points without groups, and the key works on group numbers alone, whatever the
 * coordinates hold. No state is kept here between calls.
 */
#include "graph/groverlays.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "graph/grellipse.h"
#include "graph/grlines.h"
#include "graph/groutput.h"
#include "graph/grspanlines.h"
#include "graph/grspantree.h"
#include "graph/grtext.h"
#include "numlib/eigen.h"

namespace lumo {

namespace {

constexpr Talphacolor labelred = 0xFFFF0000;
constexpr Talphacolor treegrey = 0xFF808080;

struct point {
  double x, y;
};

// The rows 1..n of the vectors that every array reaches.
std::ptrdiff_t rowcount(const TarrayD& x, const TarrayD& y) { return std::min(x.length(), y.length()) - 1; }

// Makes no range check of its own: i must be a row that both vectors reach.
bool usable(const TarrayD& x, const TarrayD& y, std::ptrdiff_t i) {
  return !ismissing(x[i]) && !ismissing(y[i]);
}

point plotted(const TarrayD& x, const TarrayD& y, std::ptrdiff_t i, bool flip) {
  return flip ? point{y[i], x[i]} : point{x[i], y[i]};
}

// The usable rows of each group 1..groupcount, in row order, gathered in one pass. Groups above
// the highest one present get no entry, whatever count the caller names.
std::vector<std::vector<std::ptrdiff_t>> grouprows(const TarrayD& x, const TarrayD& y, const TarrayI& groups,
                                                   std::int64_t groupcount) {
  // The shortest of the three arrays sets the row count, so a row without a group number is left
  // out.
  const std::ptrdiff_t n = std::min(rowcount(x, y), groups.length() - 1);
  // The first pass finds the highest group in use, so the table is sized by the data and not by
  // the count passed in: groups 1 and 3 under a count of 1000 give 4 entries. Entry 0 stays empty,
  // and so does that of an absent group such as 2, which callers must skip.
  std::int64_t highest = 0;
  for (std::ptrdiff_t i = 1; i <= n; ++i)
    if (groups[i] <= groupcount && groups[i] > highest && usable(x, y, i)) highest = groups[i];
  std::vector<std::vector<std::ptrdiff_t>> rows(static_cast<std::size_t>(highest) + 1);
  for (std::ptrdiff_t i = 1; i <= n; ++i)
    if (groups[i] >= 1 && groups[i] <= highest && usable(x, y, i))
      rows[static_cast<std::size_t>(groups[i])].push_back(i);
  return rows;
}

// Colours are indexed by row number, not by group number; a row past the end of the array gives
// opaque black.
Talphacolor groupcolor(const TarrayCol& colors, std::ptrdiff_t firstrow) {
  return firstrow < colors.length() ? colors[firstrow] : opaqueblack;
}

// Gift wrapping over the distinct points, from the first of the lowest ones, always to the first
// candidate with no point strictly to its right. Fewer than 3 vertices: no hull.
std::vector<point> hullof(const std::vector<point>& p) {
  const std::size_t m = p.size();
  if (m < 3) return {};
  double ymin = p[0].y, ymax = p[0].y;
  // The strict comparison below keeps the earliest point among equally low ones as the start.
  std::size_t s = 0;
  for (std::size_t i = 1; i < m; ++i) {
    if (p[i].y < ymin) {
      ymin = p[i].y;
      s = i;
    }
    ymax = std::max(ymax, p[i].y);
  }
  // All on one horizontal line (or not numbers): no area, and no division by a zero range.
  if (!(ymax > ymin)) return {};
  // Dividing by the height turns the cross product into a length on the x scale, so the tolerance
  // below does not have to grow with the y values.
  const double range = ymax - ymin;
  std::vector<point> hull{p[s]};
  std::size_t v = s;
  for (std::size_t steps = 0;;) {
    // The value m stands for no candidate found; it also lets the search stop at the first one
    // accepted.
    std::size_t next = m;
    for (std::size_t e = 0; e < m && next == m; ++e) {
      if (e == v) continue;
      bool accepted = true;
      for (std::size_t i = 0; i < m && accepted; ++i) {
        if (i == e || i == v) continue;
        // Positive when point i lies to the left of the line from v to e: with v (0,0), e (1,0), i
        // (0,1) and a range of 1 it is 1, and with i (0,-1) it is -1, which rejects e. The small
        // negative tolerance lets points on the line pass despite rounding.
        const double side =
            (p[v].x * (p[e].y - p[i].y) + p[e].x * (p[i].y - p[v].y) + p[i].x * (p[v].y - p[e].y)) / range;
        if (side < -1e-12) accepted = false;
      }
      if (accepted) next = e;
    }
    if (next == m) break;
    v = next;
    if (v != s) hull.push_back(p[v]);
    // The walk ends on returning to the start, which is not stored a second time, or after m moves
    // if it never gets back there.
    if (v == s || ++steps == m) break;
  }
  if (hull.size() < 3) return {};
  return hull;
}

}  // namespace

void addgrouphulls(grcontextP grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups,
                   std::int32_t groupcount, const TarrayCol& colors, bool flip) {
  const auto rows = grouprows(x, y, groups, groupcount);
  for (std::size_t g = 1; g < rows.size(); ++g) {
    if (rows[g].size() < 3) continue;
    // Repeated points must go before the walk: a copy of the current vertex gives a side of 0 for
    // every other point, so it would be accepted as the next vertex without the walk moving on.
    std::vector<point> distinct;
    for (std::ptrdiff_t i : rows[g]) {
      const point q = plotted(x, y, i, flip);
      bool seen = false;
      for (const point& d : distinct)
        if (std::fabs(d.x - q.x) < 1e-10 && std::fabs(d.y - q.y) < 1e-10) {
          seen = true;
          break;
        }
      if (!seen) distinct.push_back(q);
    }
    const std::vector<point> hull = hullof(distinct);
    if (hull.empty()) continue;
    // The object's own coordinates stay 0; the outline is in its point lists, without the first
    // vertex repeated at the end.
    grobject* o = addobject(grc, otype::Polygon, 0, 0, 0, 0, 0, groupcolor(colors, rows[g].front()));
    for (const point& q : hull) {
      o->pointlistx.push_back(q.x);
      o->pointlisty.push_back(q.y);
    }
  }
}

// Replaces the key the context held, with an empty one when fewer than two groups have a row.
void addgroupkey(grcontextP grc, const TarrayI& groups, const QStringList& names, const QStringList& symbols,
                 const TarrayCol& colors) {
  grc->groupkeys = groupkeysof(groups, names, symbols, colors);
}

std::vector<grcontext::groupkey> groupkeysof(const TarrayI& groups, const QStringList& names,
                                             const QStringList& symbols, const TarrayCol& colors) {
  // Holds the first row of each group, where 0 means none, since rows count from 1. Groups 2, 2, 5
  // give row 1 for group 2 and row 3 for group 5, so the key takes names 1 and 4 and symbols 0 and
  // 2 of the zero-based lists, but colours 1 and 3.
  std::vector<std::ptrdiff_t> firstrow;
  for (std::ptrdiff_t i = 1; i < groups.length(); ++i) {
    const std::int32_t g = groups[i];
    // The largest 32-bit number has to be skipped before the resize, where g + 1 would overflow.
    if (g < 1 || g == 2147483647) continue;
    if (static_cast<std::size_t>(g) >= firstrow.size()) firstrow.resize(g + 1, 0);
    if (firstrow[g] == 0) firstrow[g] = i;
  }
  std::vector<grcontext::groupkey> keys;
  for (std::size_t g = 1; g < firstrow.size(); ++g) {
    const std::ptrdiff_t i = firstrow[g];
    if (i == 0) continue;
    grcontext::groupkey key;
    // A group beyond the list of names is shown by its number.
    key.name = static_cast<qsizetype>(g) <= names.size() ? names[g - 1] : QString::number(g);
    key.symbol = i - 1 < symbols.size() ? symbols[i - 1] : QStringLiteral("Dot");
    key.color = groupcolor(colors, i);
    keys.push_back(key);
  }
  if (keys.size() < 2) keys.clear();
  return keys;
}

void addgroupellipses(grcontextP grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups,
                      const TarrayCol& colors, bool flip) {
  // Taking the row count as the highest group number allowed keeps the table no longer than the
  // groups array, however large a single number is.
  const auto rows = grouprows(x, y, groups, groups.length() - 1);
  for (std::size_t g = 1; g < rows.size(); ++g) {
    const std::size_t j = rows[g].size();
    if (j < 3) continue;
    std::vector<point> p;
    p.reserve(j);
    for (std::ptrdiff_t i : rows[g])
      p.push_back(plotted(x, y, i, flip));
    // Compared exactly, without the tolerance the hulls use; one differing point is enough to give
    // the group a spread.
    bool identical = true;
    for (const point& q : p)
      if (q.x != p[0].x || q.y != p[0].y) {
        identical = false;
        break;
      }
    if (identical) continue;
    double mx = 0, my = 0;
    for (const point& q : p) {
      mx += q.x;
      my += q.y;
    }
    mx /= static_cast<double>(j);
    my /= static_cast<double>(j);
    // The sample covariance matrix in one-based entries, with divisor j - 1. Points (0,0), (2,0),
    // (4,0) have the mean (2,0) and give 8 / 2 = 4 for x and 0 for the other entries.
    TarrayDD c(3, 3);
    for (const point& q : p) {
      c[1][1] += (q.x - mx) * (q.x - mx);
      c[1][2] += (q.x - mx) * (q.y - my);
      c[2][2] += (q.y - my) * (q.y - my);
    }
    for (auto [r, k] : {std::pair{1, 1}, {1, 2}, {2, 2}})
      c[r][k] /= static_cast<double>(j - 1);
    c[2][1] = c[1][2];
    TarrayD d(3);
    TarrayDD v(3, 3);
    std::int32_t nrot = 0;
    jacobieigen(c, 2, d, v, nrot, false);
    sorteigen(d, v, 2);
    // A covariance matrix has no negative eigenvalue except through rounding; the sign is turned
    // so that the ellipse gets none. Column k of v belongs to d[k] and is turned with it.
    for (int k = 1; k <= 2; ++k)
      if (d[k] < 0) {
        d[k] = -d[k];
        v[1][k] = -v[1][k];
        v[2][k] = -v[2][k];
      }
    double angle;
    if (v[1][1] == 0)
      angle = v[2][1] > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    else
      angle = std::atan2(v[2][1], v[1][1]);
    // d[1] and d[2] go in as variances along the two axes, with no square root taken here, and the
    // angle of the first axis is in radians.
    addellipse(grc, mx, my, d[1], d[2], angle, 0, groupcolor(colors, rows[g].front()), Tstrokedash::solid,
               static_cast<std::int32_t>(j), true, false);
  }
}

void addgrouplabels(grcontextP grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups,
                    const QStringList& names, bool flip) {
  const auto rows = grouprows(x, y, groups, groups.length() - 1);
  for (std::size_t g = 1; g < rows.size(); ++g) {
    if (rows[g].empty()) continue;
    double cx = 0, cy = 0;
    for (std::ptrdiff_t i : rows[g]) {
      const point q = plotted(x, y, i, flip);
      cx += q.x;
      cy += q.y;
    }
    const auto m = static_cast<double>(rows[g].size());
    // The mean counts repeated points each time they occur. A group past the end of names gets an
    // empty text.
    addtextcenter(grc, cx / m, cy / m, 3, labelred, names.value(static_cast<qsizetype>(g) - 1), true);
  }
}

void addspanningtree(grcontextP grc, const TarrayD& x, const TarrayD& y, std::int32_t n,
                     const TarrayDD& distances, bool usedistances, bool flip) {
  // Unusable rows are squeezed out, so an index here is no row number: with row 2 missing, p[1] is
  // row 3, and its distance to row 1 is read from distances entry (1, 2).
  std::vector<point> p;
  const std::ptrdiff_t last = std::min<std::ptrdiff_t>(n, rowcount(x, y));
  for (std::ptrdiff_t i = 1; i <= last; ++i)
    if (usable(x, y, i)) p.push_back(plotted(x, y, i, flip));
  const auto m = static_cast<std::int32_t>(p.size());
  if (m < 2) return;
  // The tree reads only the pairs a < b.
  TarrayDD d(m, m);
  for (std::int32_t a = 0; a < m; ++a)
    for (std::int32_t b = a + 1; b < m; ++b)
      d[a][b] = usedistances ? distances.at(a + 1, b + 1) : std::hypot(p[a].x - p[b].x, p[a].y - p[b].y);
  // Widened before multiplying, because the product outgrows 32 bits: 70,000 points make
  // 2,449,965,000 pairs.
  const std::int64_t paircount = std::int64_t{m} * (m - 1) / 2;
  TarrayD parent(m);
  TarrayDD pairs(paircount, 3), result(m - 1, 3);
  const std::int32_t edges = minspantree(m, paircount, parent, d, pairs, result);
  // Only the rows reported as filled are read; their first two columns are zero-based indices into
  // p, stored as doubles.
  for (std::int32_t r = 0; r < edges; ++r) {
    const point& a = p[static_cast<std::size_t>(result[r][0])];
    const point& b = p[static_cast<std::size_t>(result[r][1])];
    addline(grc, a.x, a.y, b.x, b.y, 1, treegrey, Tstrokedash::solid, -1);
  }
}

// Draws a tree computed beforehand, whose edge ends are row numbers of x and y and must lie within
// both. An edge with a missing end is dropped and the tree is not joined up again around it.
void addspanningtree(grcontextP grc, const TarrayD& x, const TarrayD& y, const std::vector<Tspanedge>& edges,
                     bool flip) {
  for (const Tspanedge& e : edges) {
    if (!usable(x, y, e.a) || !usable(x, y, e.b)) continue;
    const point a = plotted(x, y, e.a, flip), b = plotted(x, y, e.b, flip);
    addline(grc, a.x, a.y, b.x, b.y, 1, treegrey, Tstrokedash::solid, -1);
  }
}

}  // namespace lumo
