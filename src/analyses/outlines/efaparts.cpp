/*
 * Turns rows of x,y outline points into normalised Fourier coefficients and coefficients back into
 * a drawn polygon. Callers check a selection with efaselectionproblem first, since the later steps
 * read its cells without testing them. efacoefficientmatrix then runs computefourier row by row
 * and packs the harmonics four columns apiece; efaoutlinealong unpacks the same layout into a
 * Tefaoutline, which drawefaoutline samples and passes to drawoutlinepolygon. The numeric arrays
 * are filled from index 1.
 */
#include "analyses/outlines/efaparts.h"

#include <algorithm>

#include "graph/grscale.h"
#include "numlib/outline.h"
#include "platform/dialogs.h"
#include "sheet/gridmodel.h"

namespace lumo {

QString efaselectionproblem(const Tmyarray& copy, bool forpca) {
  const int M = copy.numrows, N = copy.numcolumns;
  if (N < 20) return QStringLiteral("At least 20 columns required (10 x,y pairs)");
  if (N % 2 != 0) return QStringLiteral("Even number of columns required (x/y)");
  if (forpca && M < 2) return QStringLiteral("At least two rows required");
  if (forpca && N > 10000) return QStringLiteral("PCA handles maximum 10,000 columns");
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (ismissing(copy.arr[i][j])) return QStringLiteral("Missing values not supported");
  return {};
}

bool computefourier(const TarrayDD& arr, int specimen, int npic, int nh, bool rotinv, Tefaoutline& out) {
  TarrayD x(npic + 1), y(npic + 1), dx(npic + 1), dy(npic + 1), ux(npic + 1), uy(npic + 1), dt(npic + 1);
  for (int i = 1; i <= npic; ++i) {
    x[i] = arr[specimen][2 * i - 1];
    y[i] = arr[specimen][2 * i];
  }
  double cx = 0, cy = 0, x0 = 0, y0 = 0;
  outlinedeltas(npic, x, y, dx, dy, cx, cy, x0, y0);
  Tefaoutline r;
  r.nh = nh;
  r.a = TarrayD(nh + 1);
  r.b = TarrayD(nh + 1);
  r.c = TarrayD(nh + 1);
  r.d = TarrayD(nh + 1);
  double T = 0;
  std::int32_t err = 0;
  efacoefficients(specimen, npic, dx, dy, nh, x0 - cx, y0 - cy, r.a, r.b, r.c, r.d, r.A0, r.C0, T, ux, uy, dt,
                  err);
  if (err) return false;
  double psi = 0, theta = 0;
  // One request drives both switches, so rotation and start point are normalised together or not
  // at all; size is normalised either way.
  const std::int32_t turn = rotinv ? 1 : 0;
  efanormalize(nh, r.a, r.b, r.c, r.d, 1, turn, turn, r.size, psi, theta, r.A0, r.C0);
  out = std::move(r);
  return true;
}

QString outlinerowname(const Tmyarray& copy, int i) {
  // rownames counts from 0 and i from 1. value gives an empty string past the end of the list, so
  // a list that is too short falls back to the row number just as a blank name does.
  const QString name = copy.rownames.value(i - 1).trimmed();
  return name.isEmpty() ? QString::number(copy.firstrow + i - firstdatarow) : name;
}

bool efacoefficientmatrix(const Tmyarray& copy, int nh, bool rotinv, const std::function<void(int)>& after,
                          TarrayDD& coeffs, TarrayD& sizes, Tefaoutline& last) {
  const int M = copy.numrows, npic = copy.numcolumns / 2;
  // The results gather in locals and reach the caller after the last row: a failure at row 5
  // leaves coeffs, sizes and last unchanged although rows 1 to 4 were computed.
  TarrayDD C(M + 1, 4 * nh + 1);
  TarrayD E(M + 1);
  Tefaoutline o;
  for (int i = 1; i <= M; ++i) {
    if (!computefourier(copy.arr, i, npic, nh, rotinv, o)) {
      platform::showerror(QStringLiteral("Error in EFA of row ") + outlinerowname(copy, i));
      return false;
    }
    for (int k = 1; k <= nh; ++k) {
      C[i][4 * k - 3] = o.a[k];
      C[i][4 * k - 2] = o.b[k];
      C[i][4 * k - 1] = o.c[k];
      C[i][4 * k] = o.d[k];
    }
    E[i] = o.size;
    if (after) after(i);
  }
  coeffs = std::move(C);
  sizes = std::move(E);
  last = std::move(o);
  return true;
}

Tefaoutline efaoutlinealong(const TarrayD& mean, const TarrayD& direction, double amount, int nh, double A0,
                            double C0) {
  Tefaoutline o;
  o.nh = nh;
  o.A0 = A0;
  o.C0 = C0;
  TarrayD* parts[4] = {&o.a, &o.b, &o.c, &o.d};
  for (int p = 0; p < 4; ++p) {
    *parts[p] = TarrayD(nh + 1);
    for (int k = 1; k <= nh; ++k) {
      // Must match the packing in efacoefficientmatrix: for k = 2 the parts a, b, c, d (p = 0 to
      // 3) come from entries 5, 6, 7, 8.
      const int j = 4 * k - 3 + p;
      (*parts[p])[k] = mean[j] + amount * direction[j];
    }
  }
  return o;
}

QStringList efacoefficientnames(int nh) {
  QStringList names;
  for (int k = 1; k <= nh; ++k)
    for (const char* part : {"cosx ", "sinx ", "cosy ", "siny "})
      names << QLatin1String(part) + QString::number(k);
  return names;
}

void drawoutlinepolygon(grcontextP grc, std::vector<double> x, std::vector<double> y) {
  cleargraph(grc);
  setscale(grc);
  grobject* o = addobject(grc, otype::Polygon, 0, 0, 0, 0, 0, 0xFF0000FF);
  o->fillColor = 0;
  o->pointlistx = std::move(x);
  o->pointlisty = std::move(y);
  autoscale(grc, true, true);
  const double xr = grc->xscaleend - grc->xscalestart, yr = grc->yscaleend - grc->yscalestart;
  // The shorter range grows to the longer one: x from 0 to 4 with y from 0 to 2 gives mid = 1 and
  // y from -1 to 3.
  if (xr > yr) {
    const double mid = (grc->yscalestart + grc->yscaleend) / 2;
    grc->yscalestart = mid - xr / 2;
    grc->yscaleend = mid + xr / 2;
  } else if (xr < yr) {
    const double mid = (grc->xscalestart + grc->xscaleend) / 2;
    grc->xscalestart = mid - yr / 2;
    grc->xscaleend = mid + yr / 2;
  }
  setscale(grc);
}

void drawefaoutline(grcontextP grc, const Tefaoutline& shape, int h) {
  constexpr int points = 100;
  // The coefficient arrays end at nh, so a larger h has to be cut before efainverse receives it.
  h = std::clamp(h, 0, shape.nh);
  TarrayD x(points + 1), y(points + 1);
  efainverse(h, shape.a, shape.b, shape.c, shape.d, shape.A0, shape.C0, points, x, y);
  drawoutlinepolygon(grc, std::vector<double>(x.data() + 1, x.data() + points + 1),
                     std::vector<double>(y.data() + 1, y.data() + points + 1));
}

}  // namespace lumo
