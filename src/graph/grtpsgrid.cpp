/*
 * Turns a deformed spline net into polygon objects, one for each cell, and sets the context's
 * colour scale to match. addtpsgrid fits the spline, builds the net and hands it to addtpscells,
 * which can also take a net built elsewhere.
 */
#include "graph/grtpsgrid.h"

#include "numlib/tpsspline.h"

namespace lumo {

namespace {

constexpr Talphacolor outlineblue = 0xFF0000FF;
constexpr Talphacolor cellgray = 0xFF808080;

}  // namespace

void addtpscells(grcontextP grc, const Ttpsnet& net) {
  const int g = net.n;
  grc->colorscale = net.expansion;
  if (net.expansion) {
    grc->colorscalemin = net.emin;
    grc->colorscalemax = net.emax;
  }
  // Nodes are stored column by column: with g = 5, node (2, 3) is at 13.
  auto at = [g](int i, int j) { return static_cast<std::size_t>(i) * g + j; };
  for (int i = 0; i + 1 < g; ++i) {
    for (int j = 0; j + 1 < g; ++j) {
      grobject* o = addobject(grc, otype::Polygon, 0, 0, 0, 0, 0, outlineblue);
      // The corners go round the cell; a row-wise order would make the outline cross itself.
      for (const std::size_t node : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}) {
        o->pointlistx.push_back(net.X[node]);
        o->pointlisty.push_back(net.Y[node]);
      }
      o->style = Tstrokedash::solid;
      o->colormapped = true;
      o->nostroke = false;
      o->transparent = false;
      // A cell takes the value stored at its first corner's index, and this is read without
      // expansion too, so E needs those entries in either case.
      o->fillValue = net.E[at(i, j)];
      o->fillColor = net.expansion ? cellgray : 0;
      o->force_nofill = !net.expansion;
    }
  }
}

void addtpsgrid(grcontextP grc, const TarrayD& ax, const TarrayD& ay, const TarrayD& bx, const TarrayD& by,
                int n, bool expansion, const double& xstart, const double& ystart, const double& xend,
                const double& yend, int gridlines) {
  if (gridlines < 2) return;
  Ttpsspline spline;
  std::int32_t err = 0;
  // A net built from a half-eliminated system would be garbage; the solver has said why.
  if (!tpsfit(ax, ay, bx, by, n, spline, err, false)) {
    grc->colorscale = false;
    return;
  }
  Ttpsnet net;
  tpsnet(spline, xstart, xend, ystart, yend, gridlines, expansion, net);
  addtpscells(grc, net);
}

}  // namespace lumo
