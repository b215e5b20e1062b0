/*
 * Traces the band between two curves as a single closed polygon, out along the lower curve and
 * back along the upper one.
 */
#include "graph/grband.h"

namespace lumo {

void addbandpolygon(grcontextP grc, const TarrayD& x, const TarrayD& lower, const TarrayD& upper, int n,
                    Talphacolor fill, bool flip) {
  grobject* o = addobject(grc, otype::Polygon, 0, 0, 0, 0, 1, fill);
  o->fillColor = fill;
  o->style = Tstrokedash::solid;
  o->transparent = true;
  o->nostroke = true;
  o->colormapped = false;
  o->force_nofill = false;
  auto corner = [&](double px, double py) {
    o->pointlistx.push_back(flip ? py : px);
    o->pointlisty.push_back(flip ? px : py);
  };
  for (int i = 1; i <= n; ++i)
    corner(x[i], lower[i]);
  // Backwards, so that the outline does not jump across the band from x[n] to x[1].
  for (int i = n; i >= 1; --i)
    corner(x[i], upper[i]);
}

}  // namespace lumo
