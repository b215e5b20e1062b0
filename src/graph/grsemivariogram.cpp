/*
 * Fills a graph with either the model curve and the bin means or a histogram of the pair
 * distances, then sums the model's squared error and sets the axes. The two overloads differ only
 * in how the histogram is supplied. Objects are added first and scaled last, because finish fits
 * the viewport to what the list then holds.
 */
#include "graph/grsemivariogram.h"

#include "graph/grbuilders.h"
#include "graph/grhistogram.h"
#include "graph/grlines.h"
#include "graph/grscale.h"

namespace lumo {

namespace grsemivariogram {

void addmodel(grcontextP grc, const TarrayD& bind, const TarrayD& bins, double maxd,
              const std::function<double(double)>& model) {
  for (int j = 0; j < 100; ++j) {
    // Neighbouring segments meet exactly, since x2 of one j and x1 of the next are the same
    // expression: with maxd 50, j = 3 runs from 1.5 to 2.
    const double x1 = j * maxd / 100, x2 = (j + 1) * maxd / 100;
    addline(grc, x1, model(x1), x2, model(x2), 1, red, Tstrokedash::solid, -1);
  }
  adddots(grc, bind, bins, blue, false);
}

double finish(grcontextP grc, const TarrayD& bind, const TarrayD& bins, int numbins,
              const std::function<double(double)>& model) {
  double sserror = 0;
  for (int j = 1; j <= numbins; ++j) {
    const double r = bins[j] - model(bind[j]);
    sserror += r * r;
  }
  // This has to come first, as it sets the limits that the next two lines replace by 0;
  // leavemarkerroom then brings the scales into line with them.
  autoscale(grc, true, true);
  grc->xscalestart = 0;
  grc->yscalestart = 0;
  // An empty bin's dot stands at the origin, and a short first lag next to it.
  leavemarkerroom(grc);
  return sserror;
}

}  // namespace grsemivariogram

double addsemivariogram(grcontextP grc, bool semivariogram, const TarrayD& bind, const TarrayD& bins,
                        const TarrayD& d, double maxd, int numbins,
                        const std::function<double(double)>& model) {
  if (semivariogram) {
    grsemivariogram::addmodel(grc, bind, bins, maxd, model);
  } else {
    double start = 0, end = maxd;
    addhistogram(grc, d, 0, 1, blue, numbins, start, end, false, false, false, false, false);
  }
  return grsemivariogram::finish(grc, bind, bins, numbins, model);
}

double addsemivariogram(grcontextP grc, bool semivariogram, const TarrayD& bind, const TarrayD& bins,
                        const std::vector<std::int64_t>& histogram, double maxd, int numbins,
                        const std::function<double(double)>& model) {
  if (semivariogram)
    grsemivariogram::addmodel(grc, bind, bins, maxd, model);
  else
    addcountbars(grc, histogram, numbins, 0, maxd, blue);
  return grsemivariogram::finish(grc, bind, bins, numbins, model);
}

}  // namespace lumo
