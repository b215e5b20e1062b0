/*
 * Formats report numbers, writing infinite and undefined ones as NA, and gives the two-sided
 * normal p.
 */
#include "analyses/univariate/twobytwo.h"

#include <cmath>
#include <numbers>

#include "numlib/distributions.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

QString gna(double x, int digits) {
  if (!std::isfinite(x)) return QStringLiteral("NA");
  return QString::fromStdString(formatg(x, digits));
}

}  // namespace

QString g5na(double x) { return gna(x, 5); }

QString intervalline(double lower, double upper) {
  return QStringLiteral("<b>95% confidence:</b><ind x=\"150\">[") + gna(lower, 4) + QStringLiteral(" .. ") +
         gna(upper, 4) + QStringLiteral("]<br>");
}

double normaltwosided(double z) { return erfc(std::fabs(z) / std::numbers::sqrt2); }

}  // namespace lumo
