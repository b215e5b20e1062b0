// Contour lines of a regular grid of values at evenly spaced levels, added to a graph as polylines.
//
// For each level the grid is turned into a mask oversampled two times with a border two cells wide,
// and the boundary of every region of cells above the level is walked with the region on the
// walker's right. Each step across the boundary is recorded as a move from a cell at or below the
// level into a cell above it; its crossing point lies where the straight line between the two cells'
// values meets the level. Moves that start outside the data (on the border) break the line, so a
// region at the grid's edge gives a line cut at the edge.
#pragma once

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "graph/grcontext.h"

namespace lumo {

enum class TMoveLocation : std::uint8_t {
  tmlInner,   // the move starts in a data cell
  tmlBorder,  // the move starts outside the data, on the border
};

// One recorded crossing of a region's boundary.
class TMoveRecord {
public:
  TMoveLocation Location = TMoveLocation::tmlInner;
  std::uint8_t MoveDir = 0;  // 0 towards -x, 1 towards +y, 2 towards +x, 3 towards -y
  double FloatPosX = 0;      // the mask position halved, minus 1
  double FloatPosY = 0;
  int MovePosX = 0;  // data cell the move starts from; -1 or the grid size when outside
  int MovePosY = 0;
  int DestPosX = 0;  // data cell it moves into, always one above the level
  int DestPosY = 0;
  double MoveHeight = 0;  // value of the start cell, or the level itself for a border move
  double DestHeight = 0;  // value of the destination cell

  // The crossing point at level IsectHeight, in data-cell units, by linear interpolation between
  // the start and destination cells along the move.
  double CorrectX(double IsectHeight) const;
  double CorrectY(double IsectHeight) const;
  void Assign(const TMoveRecord& aMove) { *this = aMove; }
  // One line of the debug dump.
  std::string myToString(double IsectHeight) const;
};

// The records of one closed walk around a boundary, in walking order. Positions count from 1.
class TContourRing {
public:
  void Add(const TMoveRecord& aMove) { fList.push_back(aMove); }
  void Put(int Index, const TMoveRecord& aMove) { fList.at(Index - 1).Assign(aMove); }
  TMoveRecord& Get(int Index) { return fList.at(Index - 1); }
  const TMoveRecord& Get(int Index) const { return fList.at(Index - 1); }
  int NumOf() const { return static_cast<int>(fList.size()); }
  void Clear() { fList.clear(); }
  void Assign(const TContourRing& aRing) { fList = aRing.fList; }

private:
  std::vector<TMoveRecord> fList;
};

// The rings of one level. Positions count from 1.
class TContour {
public:
  double Height = 0;  // the level

  void Add(std::unique_ptr<TContourRing> aRing) { fList.push_back(std::move(aRing)); }
  void Put(int Index, std::unique_ptr<TContourRing> aRing) { fList.at(Index - 1) = std::move(aRing); }
  TContourRing& Get(int Index) { return *fList.at(Index - 1); }
  const TContourRing& Get(int Index) const { return *fList.at(Index - 1); }
  int NumOf() const { return static_cast<int>(fList.size()); }
  void Clear() { fList.clear(); }
  // Prints every ring's records, waiting for a line of input between rings.
  void DebugSTDIO(std::ostream& out = std::cout, std::istream& in = std::cin) const;

private:
  std::vector<std::unique_ptr<TContourRing>> fList;
};

// The values to contour, [x][y] from 0: x across the columns, y upwards.
using TDataMatrix = std::vector<std::vector<double>>;

// The oversampled mask of one level: 1 above the level, 2 at or below it or outside the data, 0 a
// cell already walked.
class TMaskMatrix {
public:
  TMaskMatrix(int mx, int my) : mx_(mx), my_(my), cells_(static_cast<std::size_t>(mx) * my, 2) {}
  std::uint8_t& operator()(int i, int j) { return cells_[static_cast<std::size_t>(i) * my_ + j]; }
  std::uint8_t operator()(int i, int j) const { return cells_[static_cast<std::size_t>(i) * my_ + j]; }
  int width() const { return mx_; }
  int height() const { return my_; }

private:
  int mx_, my_;
  std::vector<std::uint8_t> cells_;
};

// Traces every ring of one level of data (rectangular, all columns as long as the first) and
// appends them to contour, which is created when null; its Height becomes the level. With debug
// the masks and the rings are printed to out, waiting on in between rings.
void tracecontour(bool debug, double level, const TDataMatrix& data, std::unique_ptr<TContour>& contour,
                  std::ostream& out = std::cout, std::istream& in = std::cin);

// Adds the contour lines of grid (one-based, rows 1..R, columns 1..C) at k levels as Polylines of
// tag 2, solid, in color, at the graph's pen width. The columns span minx..maxx and the rows
// maxy (row 1) down to miny (row R), each value at the centre of its cell. The levels are
// lo + m (hi - lo)/(k + 1), m = 1..k; a missing lowlevel takes lo and hi from the grid's values.
// With clip only points inside or on the convex polygon hullx, hully (one-based, counter-clockwise)
// count. A grid of fewer than 2 rows or columns draws nothing.
void addcontours(grcontextP grc, const TarrayDD& grid, double minx, double miny, double maxx, double maxy,
                 bool clip, const TarrayD& hullx, const TarrayD& hully, int k, double lowlevel,
                 double highlevel, Talphacolor color);

}  // namespace lumo
