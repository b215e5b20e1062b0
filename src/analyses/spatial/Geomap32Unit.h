// Geographic coordinates to and from map grids: Universal Transverse Mercator on the ED50, WGS84,
// NAD27 and NAD83 ellipsoids (Krüger's series to the fourth order in the third flattening) and the
// Swedish national grid RT90 on the Bessel ellipsoid (the classical Gauss-Krüger series). No datum
// shift is applied: a latitude and longitude are taken as they are on the routine's own ellipsoid.
//
// The routines change their first two arguments in place: latitude and longitude (degrees) go in
// and easting and northing (metres) come out, or the other way round for the inverses.
#pragma once

#include <array>
#include <utility>

namespace lumo {

// Forward UTM: lat becomes the easting, lon the northing; zone is the zone chosen for the position.
void utmforward(double& lat, double& lon, int& zone);  // WGS84
void utmforward_ed50(double& lat, double& lon, int& zone);
void utmforward_nad27(double& lat, double& lon, int& zone);
void utmforward_nad83(double& lat, double& lon, int& zone);

// Inverse UTM in the given zone, south for the southern hemisphere's false northing: easting becomes
// the latitude and northing the longitude.
void utminverse(double& easting, double& northing, int zone, bool south);  // WGS84
void utminverse_ed50(double& easting, double& northing, int zone, bool south);
void utminverse_nad27(double& easting, double& northing, int zone, bool south);
void utminverse_nad83(double& easting, double& northing, int zone, bool south);

// RT90: lat becomes the easting Y and lon the northing X; both 0 outside latitude 55..70 and
// longitude 10..25 (bounds included).
void rt90forward(double& lat, double& lon);
// y (easting) becomes the latitude and x (northing) the longitude; no validity box.
void rt90inverse(double& y, double& x);

// Coefficients c[1..4] of a series (c[0] unused).
using Tseries4 = std::array<double, 5>;

// The sum of c_k sin(k x), k = 1..4, by Clenshaw's recurrence.
double clenshawsum(const Tseries4& c, double x);
// (sum c_k sin(k x) cosh(k y), sum c_k cos(k x) sinh(k y)): the series on the complex argument x + iy.
std::pair<double, double> clenshawsumcomplex(const Tseries4& c, double x, double y);
// The meridian arc of RT90's Bessel ellipsoid from the equator to the latitude (degrees), in metres.
double rt90meridian(double latitude);

}  // namespace lumo
