// What the two windows over 2 x 2 tables share: numbers that may come out infinite or not a number
// (a stratum or cell that makes a formula divide by zero) are written "NA".
#pragma once

#include <QString>

namespace lumo {

// The general format with 5 significant digits, or "NA".
QString g5na(double x);
// The 95 % interval line of the reports, its bounds with 4 digits.
QString intervalline(double lower, double upper);
// The two-sided normal p of z.
double normaltwosided(double z);

}  // namespace lumo
