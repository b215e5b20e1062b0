/*
 * Converts single positions between degrees and grid metres by two separate routes. Each UTM
 * routine hands a table of ellipsoid constants to forward or inverse, which work through the
 * conformal latitude and correct it with four-term Clenshaw sums; the forward ones also choose the
 * rules for the zone. RT90 has its own short power series, built on the meridian arc. Results are
 * computed from the arguments before these are overwritten, and nothing but constants is shared
 * between calls.
 */
#include "analyses/spatial/Geomap32Unit.h"
#include "numlib/mathfunctions.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace lumo {

namespace {

constexpr double degtorad = 0.017453292519943295;
constexpr double radtodeg = 57.29577951308232;

constexpr double k0 = 0.9996;
constexpr double falseeasting = 500000;
// Added to northings south of the equator so that they stay positive: a point 1000 m south of it
// gets 9999000.
constexpr double southfalsenorthing = 10000000;

// One ellipsoid's UTM constants: k0 A (A the rectifying radius) and its reciprocal, and the four
// series of Krüger's method.
struct Tutmdatum {
  double ka, invka;
  Tseries4 c;      // latitude to conformal latitude
  Tseries4 alpha;  // conformal to transverse Mercator (forward)
  Tseries4 beta;   // transverse Mercator to conformal (inverse)
  Tseries4 d;      // conformal latitude to latitude
};

// The series truncated after n^4 for the third flattening n.
constexpr Tutmdatum kruger(double ka, double invka, double n) {
  const double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
  // Entry k of a series multiplies the sine of k times the doubled angle; entry 0 only fills the
  // place, so that index and k agree.
  return {ka,
          invka,
          {0, -2 * n + 2 * n2 / 3 + 4 * n3 / 3 - 82 * n4 / 45, 5 * n2 / 3 - 16 * n3 / 15 - 13 * n4 / 9,
           -26 * n3 / 15 + 34 * n4 / 21, 1237 * n4 / 630},
          {0, n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180, 13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440,
           61 * n3 / 240 - 103 * n4 / 140, 49561 * n4 / 161280},
          {0, n / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360, n2 / 48 + n3 / 15 - 437 * n4 / 1440,
           17 * n3 / 480 - 37 * n4 / 840, 4397 * n4 / 161280},
          {0, 2 * n - 2 * n2 / 3 - 2 * n3 + 116 * n4 / 45, 7 * n2 / 3 - 8 * n3 / 5 - 227 * n4 / 45,
           56 * n3 / 15 - 136 * n4 / 35, 4279 * n4 / 630}};
}

// Equals (a - b) / (a + b) for the semi-axes a and b; f = 1/297 gives 1/593, about 0.001686.
constexpr double thirdflattening(double f) { return f / (2 - f); }

// k0 A and 1/(k0 A) are the stored values, not recomputed: recomputing them differs in the last digits.
constexpr Tutmdatum ed50 = kruger(6365107.438257557, 1.5710653900191654e-07, thirdflattening(1 / 297.0));
// The flattening is formed here from the two semi-axes as (a - b) / a.
constexpr Tutmdatum nad27 =
    kruger(6364852.7292936025, 1.5711282609848917e-07, thirdflattening((6378206.4 - 6356583.8) / 6378206.4));
constexpr Tutmdatum nad83 =
    kruger(6364902.166112741, 1.5711160578776553e-07, thirdflattening(1 / 298.257222101));
// These coefficients are written out as numbers, so a change to kruger does not reach this table.
constexpr Tutmdatum wgs84 = {
    6364902.166165091,
    1.5711160578647335e-07,
    {0, -0.00335655461980694, 4.69457298888128e-06, -8.19451880970059e-09, 1.56120503273076e-11},
    {0, 0.000837731820630353, 7.608527714249e-07, 1.19763800156052e-09, 2.44337619452206e-12},
    {0, 0.000837732164060057, 5.90586956793399e-08, 1.67348888035485e-10, 2.16773776302204e-13},
    {0, 0.00335655146912521, 6.57187308396013e-06, 1.76465640047585e-08, 5.40048208169354e-11}};

// Near 0 the hyperbolic functions are taken as their limits.
double hsinh(double x) { return std::abs(x) <= 1e-12 ? 0 : std::sinh(x); }
double hcosh(double x) { return std::abs(x) <= 1e-12 ? 1 : std::cosh(x); }

// The angle of p / q: arctan(p / q), a half turn further when q < 0.
double quotientangle(double p, double q) { return std::atan(p / q) + (q < 0 ? pi : 0); }

// full applies the exceptions for western Norway and for the far north, norway only the first,
// general neither.
enum class zonerules { full, norway, general };

// The exceptions are tried before the plain rule, which cuts the longitude into 6 degree strips
// from 180 west: 15 gives 201 / 6 = 33.5, cut to 33. Latitude 60, longitude 5 gives zone 32 by the
// Norwegian exception, where the plain rule gives 31.
int utmzone(double lat, double lon, zonerules rules) {
  if (rules != zonerules::general && lat > 56 && lat < 64 && lon > 3 && lon < 12) return 32;
  if (rules == zonerules::full && lat > 72 && lat < 84) {
    if (lon > 0 && lon < 9) return 31;
    if (lon > 9 && lon < 21) return 33;
    if (lon > 21 && lon < 33) return 35;
    if (lon > 33 && lon < 42) return 37;
  }
  return static_cast<int>((lon + 186) / 6);
}

// Turns the latitude into the conformal latitude chi, projects chi and the longitude difference as
// on a sphere, then adds the alpha series and scales to metres.
void forward(const Tutmdatum& e, zonerules rules, double& lat, double& lon, int& zone) {
  zone = utmzone(lat, lon, rules);
  const double phi = lat * degtorad;
  // The central meridian of a zone is 6 * zone - 183. Zone 33 has 15, so longitude 16 gives 1
  // degree here, in radians.
  const double dl = (lon - (6.0 * zone - 183)) * degtorad;
  const double chi = phi + clenshawsum(e.c, 2 * phi);
  const double cosdl = std::cos(dl);
  const double xi1 = quotientangle(std::tan(chi), cosdl);
  const double s = std::cos(chi) * std::sin(dl);
  // The inverse hyperbolic tangent of s. On the central meridian s is 0, so eta1 and its
  // correction vanish and the easting is exactly the false easting.
  const double eta1 = 0.5 * std::log((1 + s) / (1 - s));
  const auto [dxi, deta] = clenshawsumcomplex(e.alpha, 2 * xi1, 2 * eta1);
  const double northing = e.ka * (xi1 + dxi) + (lat < 0 ? southfalsenorthing : 0);
  const double easting = e.ka * (eta1 + deta) + falseeasting;
  // The arguments are replaced only now, because the northing above still needed the sign of the
  // latitude.
  lat = easting;
  lon = northing;
}

// Undoes forward in reverse order: false origin and scale off, beta series subtracted, angles
// turned back into longitude and conformal latitude, d series added. The zone is used as given and
// only fixes the central meridian, so the zone exceptions need no handling here.
void inverse(const Tutmdatum& e, double& easting, double& northing, int zone, bool south) {
  const double n = south ? northing - southfalsenorthing : northing;
  const double xi = n * e.invka, eta = (easting - falseeasting) * e.invka;
  const auto [dxi, deta] = clenshawsumcomplex(e.beta, 2 * xi, 2 * eta);
  const double xi1 = xi - dxi, eta1 = eta - deta;
  const double lon = 6.0 * zone - 183 + radtodeg * quotientangle(hsinh(eta1), std::cos(xi1));
  const double chi = std::asin(std::sin(xi1) / hcosh(eta1));
  easting = radtodeg * (chi + clenshawsum(e.d, 2 * chi));
  northing = lon;
}

// RT90 on Bessel 1841: the polar radius of curvature a^2/b, the second eccentricity squared and the
// central meridian 15 degrees 48 minutes 29.8 seconds east.
constexpr double rt90c = 6398786.84789116;
constexpr double rt90e2 = 0.00671921874158154;
constexpr double rt90meridian0 = 15.808277777777779;
// The RT90 formulas apply no scale reduction, unlike the UTM ones, whose ka includes it.
constexpr double rt90falseeasting = 1500000;

}  // namespace

// Runs from the highest term down, so that one cosine and one sine serve all four terms. With only
// c[1] set, b1 ends as c[1] and the result is c[1] sin(x).
double clenshawsum(const Tseries4& c, double x) {
  const double twocos = 2 * std::cos(x);
  double b1 = 0, b2 = 0;
  for (int k = 4; k >= 1; --k) {
    const double b = c[k] + twocos * b1 - b2;
    b2 = b1;
    b1 = b;
  }
  return b1 * std::sin(x);
}

// The same recurrence on z = x + iy, with twocos = 2 cos(z) and sinz = sin(z) spelled out in real
// functions. For y = 0 the second value is 0 and the first is clenshawsum(c, x).
std::pair<double, double> clenshawsumcomplex(const Tseries4& c, double x, double y) {
  const double sx = std::sin(x), cx = std::cos(x), shy = hsinh(y), chy = hcosh(y);
  const std::complex<double> twocos(2 * cx * chy, -2 * sx * shy), sinz(sx * chy, cx * shy);
  std::complex<double> b1 = 0, b2 = 0;
  for (int k = 4; k >= 1; --k) {
    const std::complex<double> b = c[k] + twocos * b1 - b2;
    b2 = b1;
    b1 = b;
  }
  const std::complex<double> sum = b1 * sinz;
  return {sum.real(), sum.imag()};
}

void utmforward(double& lat, double& lon, int& zone) { forward(wgs84, zonerules::full, lat, lon, zone); }
void utmforward_ed50(double& lat, double& lon, int& zone) { forward(ed50, zonerules::full, lat, lon, zone); }
// NAD27 keeps the plain 6 degree zones: latitude 60, longitude 5 gives zone 31 here, but 32 in the
// other three.
void utmforward_nad27(double& lat, double& lon, int& zone) {
  forward(nad27, zonerules::general, lat, lon, zone);
}
// Only the exception for western Norway applies, so latitude 78, longitude 10 gives zone 32 here
// and 33 on WGS84.
void utmforward_nad83(double& lat, double& lon, int& zone) {
  forward(nad83, zonerules::norway, lat, lon, zone);
}

void utminverse(double& easting, double& northing, int zone, bool south) {
  inverse(wgs84, easting, northing, zone, south);
}
void utminverse_ed50(double& easting, double& northing, int zone, bool south) {
  inverse(ed50, easting, northing, zone, south);
}
void utminverse_nad27(double& easting, double& northing, int zone, bool south) {
  inverse(nad27, easting, northing, zone, south);
}
void utminverse_nad83(double& easting, double& northing, int zone, bool south) {
  inverse(nad83, easting, northing, zone, south);
}

double rt90meridian(double latitude) {
  const double phi = latitude * degtorad, c2 = std::cos(2 * phi);
  // The first term is the mean arc per degree. The rest is the deviation from it, which vanishes
  // at the equator and the pole; at 90 degrees the arc is about 10000856 m.
  return 111120.619607403 * latitude -
         std::sin(2 * phi) * (15988.6165685108 - c2 * (33.4598159509944 - c2 * (0.0871254230857056 -
                                                                                0.000237760430025504 * c2)));
}

void rt90forward(double& lat, double& lon) {
  if (lat > 70 || lat < 55 || lon > 25 || lon < 10) {
    lat = 0;
    lon = 0;
    return;
  }
  const double phi = lat * degtorad, cosphi = std::cos(phi), tanphi = std::tan(phi);
  const double eta2 = rt90e2 * cosphi * cosphi;
  const double N = rt90c / std::sqrt(1 + eta2);
  const double t = tanphi * tanphi;
  // The longitude difference in radians, shortened by the cosine of the latitude. Its odd powers
  // build the easting and its even powers the northing.
  const double l = (lon - rt90meridian0) * cosphi * degtorad, l2 = l * l;
  const double y =
      N * l * (1 + l2 * ((1 - t + eta2) / 6 + (5 - 18 * t + t * t) * l2 / 120)) + rt90falseeasting;
  // On the central meridian l2 is 0, which leaves the meridian arc alone as the northing.
  const double x = rt90meridian(lat) + N * tanphi * l2 * (0.5 + (5 - t + 9 * eta2) * l2 / 24);
  lat = y;
  lon = x;
}

void rt90inverse(double& y, double& x) {
  // The factor is the reciprocal of the 111120.619607403 metres per degree in rt90meridian, so the
  // two must change together. The sine series then turns mu into phi1, the latitude whose meridian
  // arc equals the northing.
  const double mu = x * 8.999229877704703e-06 * degtorad, c2 = std::cos(2 * mu);
  const double phi1 =
      mu + std::sin(2 * mu) * (0.00251126583988562 + c2 * (7.3575728939209e-06 + 2.95217897705328e-08 * c2));
  const double cosphi = std::cos(phi1), tanphi = std::tan(phi1);
  const double eta2 = rt90e2 * cosphi * cosphi;
  const double N = rt90c / std::sqrt(1 + eta2);
  const double t = tanphi * tanphi;
  // The distance from the central meridian relative to the radius N. At q = 0 phi1 is already the
  // latitude; the q2 terms below correct it elsewhere.
  const double q = (y - rt90falseeasting) / N, q2 = q * q;
  const double lon =
      rt90meridian0 +
      radtodeg * (q / cosphi) * (1 - q2 * ((1 + 2 * t + eta2) / 6 - (5 + 28 * t + 24 * t * t) * q2 / 120));
  const double lat =
      radtodeg * (phi1 - tanphi * q2 * ((1 + eta2) / 2 - (5 + 3 * t + 6 * eta2 - 6 * eta2 * t) * q2 / 24));
  y = lat;
  x = lon;
}

}  // namespace lumo
