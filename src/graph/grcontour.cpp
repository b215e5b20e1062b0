/*
 * Turns a grid of values into contour lines. addcontours lays the grid out by x and y, picks
 * evenly spaced levels and has tracecontour run once per level. That call marks the cells above
 * the level in a mask of doubled resolution, and a tracer walks the free cells along each marked
 * region, storing one record per crossing into it. CorrectX and CorrectY then interpolate each
 * record to the point where the level is met, and addcontours joins these points into polylines in
 * world coordinates.
 */
#include "graph/grcontour.h"

#include <algorithm>
#include <cstdio>

#include "graph/grbuilders.h"
#include "numlib/outline.h"

namespace lumo {

namespace {

// Direction d steps by (stepx[d], stepy[d]): 0 is -x, 1 is +y, 2 is +x, 3 is -y. Records, turns
// and the interpolation all rely on this numbering.
constexpr int stepx[4] = {-1, 0, 1, 0};
constexpr int stepy[4] = {0, 1, 0, -1};
// Four crossings from one cell go all round it; a fifth means the walker is walled in.
constexpr int maxcrossings = 5;

// The first snprintf only measures; the second may write size() + 1 characters because its closing
// zero lands on the string's own terminator. A failed measurement gives an empty string.
std::string format(const char* pattern, auto... values) {
  const int n = std::snprintf(nullptr, 0, pattern, values...);
  std::string text(static_cast<std::size_t>(std::max(n, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, pattern, values...);
  return text;
}

// Follows a boundary from outside, keeping the region on the side of direction d + 1, where d is
// the last step. It holds references, so data, mask and contour must outlive it, and data must
// have a first column.
class tracer {
public:
  tracer(double level, const TDataMatrix& data, TMaskMatrix& mask, TContour& contour)
      : level_(level),
        data_(data),
        mask_(mask),
        contour_(contour),
        nx_(static_cast<int>(data.size())),
        ny_(static_cast<int>(data.front().size())) {}

  // Walks one boundary from mask cell (x, y), whose +y neighbour lies in the region above.
  void trace(int x, int y) {
    const int sx = x, sy = y;
    const TMoveRecord start = record(x, y, 1);
    std::unique_ptr<TContourRing> ring;
    bool closed = false;
    // As if the last step had been -y: the first direction tried is then 0, along the region lying
    // at +y. If that neighbour is blocked too, the walk ends at once without a ring.
    int d = 3;
    for (;;) {
      // Tries the turn towards the region first, then straight on, then away, then back. Each
      // blocked direction is a crossing to record; the first free one is the next step.
      int b = (d + 1) % 4;
      int crossings = 0;
      if (!isfree(x, y, b)) {
        do {
          if (x == sx && y == sy) {
            closed = true;
          } else {
            // The start record goes in only with a second crossing, so a stored ring has at least
            // two records.
            if (!ring) {
              ring = std::make_unique<TContourRing>();
              ring->Add(start);
            }
            ring->Add(record(x, y, b));
          }
          ++crossings;
          b = (b + 3) % 4;
        } while (!isfree(x, y, b) && crossings < maxcrossings && !closed);
      }
      if (closed || crossings >= maxcrossings) break;
      x += stepx[b];
      y += stepy[b];
      // The scan in tracecontour starts only beside a 2, so this 0 keeps a walked cell from
      // starting the same boundary again.
      mask_(x, y) = 0;
      d = b;
    }
    if (ring) contour_.Add(std::move(ring));
  }

private:
  bool inside(int cx, int cy) const { return cx >= 0 && cx < nx_ && cy >= 0 && cy < ny_; }

  bool isfree(int x, int y, int dir) const {
    const std::uint8_t v = mask_(x + stepx[dir], y + stepy[dir]);
    return v == 0 || v == 2;
  }

  // The move from the data cell of mask cell (x, y) into its neighbour cell in direction dir.
  TMoveRecord record(int x, int y, int dir) const {
    TMoveRecord r;
    r.MoveDir = static_cast<std::uint8_t>(dir);
    r.FloatPosX = x / 2.0 - 1;
    r.FloatPosY = y / 2.0 - 1;
    // Halving undoes the doubling: mask columns 2 and 3 both give data column 0, while column 1
    // gives -1, in the border.
    r.MovePosX = x / 2 - 1;
    r.MovePosY = y / 2 - 1;
    if (inside(r.MovePosX, r.MovePosY)) {
      r.Location = TMoveLocation::tmlInner;
      r.MoveHeight = data_[r.MovePosX][r.MovePosY];
    } else {
      r.Location = TMoveLocation::tmlBorder;
      // A border cell has no value; taking the level itself makes the interpolated fraction 0, so
      // the crossing stays on the border cell's centre.
      r.MoveHeight = level_;
    }
    r.DestPosX = r.MovePosX + stepx[dir];
    r.DestPosY = r.MovePosY + stepy[dir];
    r.DestHeight = inside(r.DestPosX, r.DestPosY) ? data_[r.DestPosX][r.DestPosY] : level_;
    return r;
  }

  double level_;
  const TDataMatrix& data_;
  TMaskMatrix& mask_;
  TContour& contour_;
  int nx_, ny_;
};

void dumpmasks(std::ostream& out, const TDataMatrix& data, const TMaskMatrix& mask, double level) {
  const int nx = static_cast<int>(data.size()), ny = static_cast<int>(data.front().size());
  out << " --- original array ---\n   ";
  for (int x = 0; x < nx; ++x)
    out << format("%2d", x);
  out << '\n';
  for (int y = 0; y < ny; ++y) {
    out << format("%2d ", y);
    for (int x = 0; x < nx; ++x)
      out << (data[x][y] > level ? " X" : " .");
    out << '\n';
  }
  // One character per mask cell; the header names each cell's data column by its last digit.
  out << " --- over sampled array with border ---\n   ";
  for (int i = 0; i < mask.width(); ++i) {
    const int x = i / 2 - 1;
    out << (x < 0 ? '-' : static_cast<char>('0' + x % 10));
  }
  out << '\n';
  for (int j = 0; j < mask.height(); ++j) {
    out << format("%2d ", j / 2 - 1);
    for (int i = 0; i < mask.width(); ++i)
      out << (mask(i, j) == 1 ? 'X' : '.');
    out << '\n';
  }
}

}  // namespace

// Linear interpolation between the two cell centres, moving x only for steps along x. With heights
// 2 and 6 and a level of 3, f is 0.25, so a +x move from column 4 crosses at 4.25. For the
// tracer's records at their own level the divisor is not zero: the destination lies above the
// level, the cell left does not.
double TMoveRecord::CorrectX(double IsectHeight) const {
  const double f = (IsectHeight - MoveHeight) / (DestHeight - MoveHeight);
  if (MoveDir == 0) return MovePosX - f;
  if (MoveDir == 2) return MovePosX + f;
  return MovePosX;
}

double TMoveRecord::CorrectY(double IsectHeight) const {
  const double f = (IsectHeight - MoveHeight) / (DestHeight - MoveHeight);
  if (MoveDir == 1) return MovePosY + f;
  if (MoveDir == 3) return MovePosY - f;
  return MovePosY;
}

std::string TMoveRecord::myToString(double IsectHeight) const {
  const char* kind = Location == TMoveLocation::tmlInner ? "I" : "B";
  const double cx = CorrectX(IsectHeight), cy = CorrectY(IsectHeight);
  if (Location == TMoveLocation::tmlBorder)
    return format("%s | %2d | %f %f | %2d %2d | %2d %2d | NAN %F ", kind, MoveDir, cx, cy, MovePosX, MovePosY,
                  DestPosX, DestPosY, DestHeight);
  return format("%s | %2d | %f %f | %2d %2d | %2d %2d | %F %F ", kind, MoveDir, cx, cy, MovePosX, MovePosY,
                DestPosX, DestPosY, MoveHeight, DestHeight);
}

void TContour::DebugSTDIO(std::ostream& out, std::istream& in) const {
  for (std::size_t r = 0; r < fList.size(); ++r) {
    if (r > 0) {
      out << "..show next ring <Enter>" << std::endl;
      std::string line;
      std::getline(in, line);
    }
    out << "B | MD | tfx  tfy  | mx my | tx ty | f(mx,my) f(tx,ty) \n";
    out << "--+----+-----------+-------+-------+-------------------\n";
    const TContourRing& ring = *fList[r];
    for (int k = 1; k <= ring.NumOf(); ++k)
      out << ring.Get(k).myToString(Height) << '\n';
  }
  out.flush();
}

void tracecontour(bool debug, double level, const TDataMatrix& data, std::unique_ptr<TContour>& contour,
                  std::ostream& out, std::istream& in) {
  if (data.empty()) return;
  const int nx = static_cast<int>(data.size()), ny = static_cast<int>(data.front().size());
  // Each data cell covers 2 x 2 mask cells; a border two cells wide lies round the data.
  TMaskMatrix mask(2 * nx + 4, 2 * ny + 4);
  // A value equal to the level stays outside the region. The walker keeps to cells touching the
  // region, at most one cell into the border, so its look at the neighbours stays inside the mask.
  for (int x = 0; x < nx; ++x)
    for (int y = 0; y < ny; ++y)
      if (data[x][y] > level)
        for (int i = 2 * x + 2; i <= 2 * x + 3; ++i)
          for (int j = 2 * y + 2; j <= 2 * y + 3; ++j)
            mask(i, j) = 1;
  if (debug) dumpmasks(out, data, mask, level);

  // An existing contour is reused and its rings stay; a caller that wants one level at a time
  // clears it between calls.
  if (!contour) contour = std::make_unique<TContour>();
  contour->Height = level;

  tracer walker(level, data, mask, *contour);
  const int MX = mask.width(), MY = mask.height();
  for (int i = 0; i < MX; ++i)
    for (int j = 0; j < MY; ++j)
      // Tested in this order, so that j = 0 reads no cell below the mask.
      if (mask(i, j) == 1 && mask(i, j - 1) == 2) walker.trace(i, j - 1);

  if (debug) contour->DebugSTDIO(out, in);
}

void addcontours(grcontextP grc, const TarrayDD& grid, double minx, double miny, double maxx, double maxy,
                 bool clip, const TarrayD& hullx, const TarrayD& hully, int k, double lowlevel,
                 double highlevel, Talphacolor color) {
  // The grid is one-based, so its index 0 row and column are not counted.
  const int R = static_cast<int>(grid.length()) - 1, C = static_cast<int>(grid.width()) - 1;
  if (R < 2 || C < 2) return;

  // Column j becomes x = j - 1 and row 1 the top row, y = R - 1.
  TDataMatrix data(C, std::vector<double>(R));
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= C; ++j)
      data[j - 1][R - i] = grid[i][j];

  // With lowlevel missing, highlevel is ignored too and both limits come from the grid.
  double lo = lowlevel, hi = highlevel;
  if (ismissing(lowlevel)) {
    lo = hi = grid[1][1];
    for (int i = 1; i <= R; ++i)
      for (int j = 1; j <= C; ++j) {
        lo = std::min(lo, grid[i][j]);
        hi = std::max(hi, grid[i][j]);
      }
  }
  // The k levels fall strictly between distinct limits: 0 to 10 with k = 4 gives 2, 4, 6 and 8.
  const double step = (hi - lo) / (k + 1);

  std::vector<double> px, py;
  // A segment's points go to addpolyline; one point alone makes no line.
  auto flush = [&] {
    if (px.size() >= 2) {
      TarrayD x(static_cast<std::ptrdiff_t>(px.size()) + 1), y(static_cast<std::ptrdiff_t>(py.size()) + 1);
      std::copy(px.begin(), px.end(), x.begin() + 1);
      std::copy(py.begin(), py.end(), y.begin() + 1);
      addpolyline(grc, x, y, 2, color, Tstrokedash::solid, false, -1);
    }
    px.clear();
    py.clear();
  };

  // The last kept point carries over from segment to segment, ring to ring and level to level.
  double lastx = -missingvalue, lasty = -missingvalue;
  std::unique_ptr<TContour> contour;
  for (int m = 1; m <= k; ++m) {
    const double level = lo + step * m;
    tracecontour(false, level, data, contour);
    for (int r = 1; r <= contour->NumOf(); ++r) {
      const TContourRing& ring = contour->Get(r);
      const int n = ring.NumOf();
      // The first record once more at the end, so that a closed ring closes.
      for (int q = 1; q <= n + 1; ++q) {
        const TMoveRecord& rec = ring.Get(q <= n ? q : 1);
        // Adding 0.5 puts each value at the centre of its cell: with x from 0 to 10 and C = 5,
        // column 0 lies at 1 and column 4 at 9.
        const double wx = minx + (rec.CorrectX(level) + 0.5) * (maxx - minx) / C;
        const double wy = miny + (rec.CorrectY(level) + 0.5) * (maxy - miny) / R;
        const bool counts =
            (!clip || insideconvexpolygon(wx, wy, hullx, hully)) && rec.Location == TMoveLocation::tmlInner;
        // A border or clipped crossing ends the current line, so a contour leaving the grid stays
        // open instead of running round its edge.
        if (!counts) {
          flush();
          continue;
        }
        // One edge of a data cell is two mask cells long, and both yield the same crossing.
        if (wx == lastx && wy == lasty) continue;
        px.push_back(wx);
        py.push_back(wy);
        lastx = wx;
        lasty = wy;
      }
      flush();
    }
    // Without this the next level would draw these rings again.
    contour->Clear();
  }
}

}  // namespace lumo
