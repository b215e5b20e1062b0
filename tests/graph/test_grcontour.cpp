#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "graph/grcontour.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::rendergraph;

namespace test_grcontour {

constexpr Talphacolor blue = 0xFF0000FF;

using point = std::pair<double, double>;
using polyline = std::vector<point>;

// A one-based grid of rows x cols holding background, with the given cells (row, column) set.
TarrayDD makegrid(int rows, int cols, double background, std::initializer_list<std::pair<int, int>> cells,
                  double value) {
  TarrayDD grid(rows + 1, cols + 1, background);
  for (const auto& [i, j] : cells)
    grid[i][j] = value;
  return grid;
}

// Contours of grid over 0..cols x 0..rows (cell centres at half units), through addcontours.
std::vector<polyline> contours(const TarrayDD& grid, int k, double lo = missingvalue, double hi = 0,
                               const std::vector<point>& hull = {}) {
  rendergraph g;
  TarrayD hx(static_cast<std::ptrdiff_t>(hull.size()) + 1), hy(static_cast<std::ptrdiff_t>(hull.size()) + 1);
  for (std::size_t p = 0; p < hull.size(); ++p) {
    hx[static_cast<std::ptrdiff_t>(p) + 1] = hull[p].first;
    hy[static_cast<std::ptrdiff_t>(p) + 1] = hull[p].second;
  }
  addcontours(g.grc, grid, 0, 0, static_cast<double>(grid.width() - 1),
              static_cast<double>(grid.length() - 1), !hull.empty(), hx, hy, k, lo, hi, blue);
  std::vector<polyline> out;
  for (const auto& o : g.grc->grobjects) {
    EXPECT_EQ(o->otyp, otype::Polyline);
    EXPECT_EQ(o->tag, 2);
    EXPECT_EQ(o->Color, blue);
    EXPECT_EQ(o->style, Tstrokedash::solid);
    EXPECT_EQ(o->width, -1);
    polyline line;
    for (std::size_t p = 0; p < o->pointlistx.size(); ++p)
      line.emplace_back(o->pointlistx[p], o->pointlisty[p]);
    out.push_back(line);
  }
  return out;
}

// A closed line of 5 points through the four points at distance r straight left, right, below and
// above (cx, cy), each once.
void expectdiamond(const polyline& line, double cx, double cy, double r) {
  ASSERT_EQ(line.size(), 5u);
  EXPECT_EQ(line.front(), line.back());
  const point corners[4] = {{cx - r, cy}, {cx + r, cy}, {cx, cy - r}, {cx, cy + r}};
  for (const point& c : corners) {
    const auto near = [&](const point& p) {
      return std::fabs(p.first - c.first) < 1e-12 && std::fabs(p.second - c.second) < 1e-12;
    };
    EXPECT_EQ(std::count_if(line.begin(), line.end() - 1, near), 1) << c.first << "," << c.second;
  }
}

TDataMatrix datamatrix(const TarrayDD& grid) {
  const int R = static_cast<int>(grid.length()) - 1, C = static_cast<int>(grid.width()) - 1;
  TDataMatrix data(C, std::vector<double>(R));
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= C; ++j)
      data[j - 1][R - i] = grid[i][j];
  return data;
}

TEST(contours, apeakgivesoneclosedring) {
  // 5 x 5 of 0 with 10 in the middle: levels from the data, k = 1, so the level is 5.
  const std::vector<polyline> lines = contours(makegrid(5, 5, 0, {{3, 3}}, 10), 1);
  ASSERT_EQ(lines.size(), 1u);
  expectdiamond(lines[0], 2.5, 2.5, 0.5);

  // Its ring: each side's crossing twice, the start record one of the two for the bottom side.
  std::unique_ptr<TContour> contour;
  tracecontour(false, 5, datamatrix(makegrid(5, 5, 0, {{3, 3}}, 10)), contour);
  ASSERT_EQ(contour->NumOf(), 1);
  EXPECT_EQ(contour->Height, 5);
  const TContourRing& ring = contour->Get(1);
  ASSERT_EQ(ring.NumOf(), 8);
  int perside[4] = {};
  for (int q = 1; q <= 8; ++q) {
    const TMoveRecord& r = ring.Get(q);
    EXPECT_EQ(r.Location, TMoveLocation::tmlInner);
    EXPECT_EQ(std::make_pair(r.DestPosX, r.DestPosY), std::make_pair(2, 2));
    EXPECT_EQ(r.DestHeight, 10);
    EXPECT_EQ(r.MoveHeight, 0);
    ++perside[r.MoveDir];
  }
  EXPECT_EQ(std::vector<int>(perside, perside + 4), (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(ring.Get(1).MoveDir, 1);
  EXPECT_EQ(std::make_pair(ring.Get(1).MovePosX, ring.Get(1).MovePosY), std::make_pair(2, 1));
}

TEST(contours, levelsareevenlyspacedinsidetherange) {
  // Levels 2, 4 and 6 between 0 and 8: the crossings move from the neighbours towards the peak by
  // level / 10 of a cell.
  const std::vector<polyline> lines = contours(makegrid(5, 5, 0, {{3, 3}}, 10), 3, 0, 8);
  ASSERT_EQ(lines.size(), 3u);
  expectdiamond(lines[0], 2.5, 2.5, 0.8);
  expectdiamond(lines[1], 2.5, 2.5, 0.6);
  expectdiamond(lines[2], 2.5, 2.5, 0.4);
}

TEST(contours, aholegetsaringofitsown) {
  // A 3 x 3 block of 10 in a 7 x 7 grid of 0, its middle cell 0.
  TarrayDD grid = makegrid(7, 7, 0, {{3, 3}, {3, 4}, {3, 5}, {4, 3}, {4, 5}, {5, 3}, {5, 4}, {5, 5}}, 10);
  const std::vector<polyline> lines = contours(grid, 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 13u);
  EXPECT_EQ(lines[0].front(), lines[0].back());
  expectdiamond(lines[1], 3.5, 3.5, 0.5);
}

TEST(contours, aregionatthegridsedgeiscutthere) {
  // The top-left cell of a 4 x 4 grid: only its crossings towards the right and downwards lie
  // inside the grid; the moves along the border break the line.
  const std::vector<polyline> lines = contours(makegrid(4, 4, 0, {{1, 1}}, 10), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (polyline{{1.0, 3.5}, {0.5, 3.0}}));

  std::unique_ptr<TContour> contour;
  tracecontour(false, 5, datamatrix(makegrid(4, 4, 0, {{1, 1}}, 10)), contour);
  ASSERT_EQ(contour->NumOf(), 1);
  int border = 0;
  for (int q = 1; q <= contour->Get(1).NumOf(); ++q) {
    const TMoveRecord& r = contour->Get(1).Get(q);
    if (r.Location != TMoveLocation::tmlBorder) continue;
    ++border;
    EXPECT_TRUE(r.MovePosX == -1 || r.MovePosY == 4);
    EXPECT_EQ(r.MoveHeight, 5);  // a border move starts at the level itself
  }
  EXPECT_EQ(border, 4);
}

TEST(contours, nothingtodraw) {
  struct ncase {
    const char* what;
    TarrayDD grid;
    int k;
    double lo, hi;
  };
  const ncase cases[] = {
      {"one row", makegrid(1, 5, 0, {{1, 3}}, 10), 1, missingvalue, 0},
      {"one column", makegrid(5, 1, 0, {{3, 1}}, 10), 1, missingvalue, 0},
      {"no levels", makegrid(5, 5, 0, {{3, 3}}, 10), 0, missingvalue, 0},
      // The peak equals the level 5 of 0..10: a value at the level counts as below it.
      {"a value at the level", makegrid(5, 5, 0, {{3, 3}}, 5), 1, 0, 10},
      {"a flat grid", makegrid(5, 5, 3, {}, 0), 2, missingvalue, 0},
  };
  for (const ncase& c : cases)
    EXPECT_TRUE(contours(c.grid, c.k, c.lo, c.hi).empty()) << c.what;
  // Just above the level it draws.
  EXPECT_EQ(contours(makegrid(5, 5, 0, {{3, 3}}, 5.000001), 1, 0, 10).size(), 1u);
}

TEST(contours, ahullsplitsthelines) {
  const TarrayDD peak = makegrid(5, 5, 0, {{3, 3}}, 10);
  // Below y = 2.9 (counter-clockwise): the crossing above the peak drops out, splitting the ring
  // into the piece before it and the piece after it.
  const std::vector<polyline> cut = contours(peak, 1, missingvalue, 0, {{0, 0}, {5, 0}, {5, 2.9}, {0, 2.9}});
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0], (polyline{{2.5, 2.0}, {2.0, 2.5}}));
  EXPECT_EQ(cut[1], (polyline{{3.0, 2.5}, {2.5, 2.0}}));
  // A strip round x = 2.5 keeps the crossings above and below, each alone between two dropped
  // ones: pieces of one point make no line.
  EXPECT_TRUE(contours(peak, 1, missingvalue, 0, {{2.2, 0}, {2.8, 0}, {2.8, 5}, {2.2, 5}}).empty());
  // A point on the hull's edge counts.
  EXPECT_EQ(contours(peak, 1, missingvalue, 0, {{0, 2}, {5, 2}, {5, 5}, {0, 5}}).at(0).size(), 5u);
}

TEST(contours, crossingsagreewithR) {
  // R: z <- outer(0:6, 0:6, function(i, j) round(10 * exp(-((i - 3)^2 + (j - 3)^2) / 4), 3))
  //    contourLines(seq(0.5, 6.5, 1), seq(0.5, 6.5, 1), z, levels = 5)
  const std::vector<point> expected = {
      {2.5, 2.1671874999999998}, {2.1671874999999998, 2.5}, {1.8214894134825992, 3.5},
      {2.1671874999999998, 4.5}, {2.5, 4.8328125000000002}, {3.5, 5.1785105865174010},
      {4.5, 4.8328125000000002}, {4.8328125000000002, 4.5}, {5.1785105865174010, 3.5},
      {4.8328125000000002, 2.5}, {4.5, 2.1671874999999998}, {3.5, 1.8214894134825992}};
  TarrayDD grid(8, 8);
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 6; ++j)
      grid[i + 1][j + 1] =
          std::round(10000 * std::exp(-((i - 3) * (i - 3) + (j - 3) * (j - 3)) / 4.0)) / 1000;
  const std::vector<polyline> lines = contours(grid, 1, 0, 10);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 13u);
  EXPECT_EQ(lines[0].front(), lines[0].back());
  for (const point& e : expected) {
    const auto near = [&](const point& p) {
      return std::fabs(p.first - e.first) < 1e-9 && std::fabs(p.second - e.second) < 1e-9;
    };
    EXPECT_EQ(std::count_if(lines[0].begin(), lines[0].end() - 1, near), 1) << e.first << "," << e.second;
  }
}

TEST(contours, debugdumpgoestothestreamsgiven) {
  // The hole grid has two rings: the dump waits for one line between them.
  const TarrayDD grid =
      makegrid(7, 7, 0, {{3, 3}, {3, 4}, {3, 5}, {4, 3}, {4, 5}, {5, 3}, {5, 4}, {5, 5}}, 10);
  std::ostringstream out;
  std::istringstream in("first\nsecond\n");
  std::unique_ptr<TContour> contour;
  tracecontour(true, 5, datamatrix(grid), contour, out, in);
  const std::string dump = out.str();
  EXPECT_NE(dump.find(" --- original array ---"), std::string::npos);
  EXPECT_NE(dump.find(" --- over sampled array with border ---"), std::string::npos);
  EXPECT_NE(dump.find("B | MD | tfx  tfy  | mx my | tx ty | f(mx,my) f(tx,ty) "), std::string::npos);
  // The outer ring's start: from cell (2, 1) up into (2, 2), crossing at y 1.5.
  EXPECT_NE(dump.find("I |  1 | 2.000000 1.500000 |  2  1 |  2  2 | 0.000000 10.000000 "), std::string::npos);
  std::size_t prompts = 0;
  for (std::size_t at = dump.find("..show next ring <Enter>"); at != std::string::npos;
       at = dump.find("..show next ring <Enter>", at + 1))
    ++prompts;
  EXPECT_EQ(prompts, 1u);
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "second");

  // A border record prints NAN for its start value.
  std::ostringstream edge;
  std::istringstream none;
  contour.reset();
  tracecontour(true, 5, datamatrix(makegrid(4, 4, 0, {{1, 1}}, 10)), contour, edge, none);
  EXPECT_NE(edge.str().find("B |  2 | -1.000000 3.000000 | -1  3 |  0  3 | NAN 10.000000 "),
            std::string::npos)
      << edge.str();
}

}  // namespace test_grcontour
