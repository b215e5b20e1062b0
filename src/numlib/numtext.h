// Numbers as text: the general and fixed formats used in reports, tables and files, the strict
// number test used when reading cells, and the program's decimal separator setting.
#pragma once

#include <string>
#include <string_view>

namespace lumo {

// x rounded to `precision` significant digits; scientific notation when the rounded magnitude is
// below 0.00001 or has more than `precision` digits before the point, else fixed notation.
// Trailing zeros and a trailing separator are dropped. The exponent is written "E", with a minus
// sign only when negative, padded with zeros to at least `expdigits` digits. Zero is "0";
// NaN and infinities are "NAN", "INF" and "-INF".
std::string formatgeneral(double x, int precision, int expdigits, char separator);

// x in scientific notation with exactly `digits` significant digits, one before the separator and
// trailing zeros kept; "E", the exponent's sign always written ("+" or "-"), padded with zeros to at
// least `expdigits` digits: 5E+05, 1.50E-03. NaN and infinities as in formatgeneral.
std::string formatscientific(double x, int digits, int expdigits, char separator);

// x with exactly `decimals` digits after the separator.
std::string formatfixed(double x, int decimals, char separator);

// The strict number test: optional sign, digits with at most one separator (".5" and "5." allowed),
// optional exponent after "E" or "e" with optional sign; nothing else, no blanks, no thousands
// separators. On success value holds the number.
bool strictstrtofloat(std::string_view text, char separator, double& value);
bool isstrictnumber(std::string_view text, char separator);

// The program's decimal separator, from the locale at start. Renders to SVG and PDF never use it:
// they pass "." themselves, so a worker thread's text is never affected by a render.
char decimalseparator();
void setdecimalseparator(char separator);

// The general format with the program's separator, 15 significant digits unless a caller names fewer.
std::string formatg(double x, int precision = 15, int expdigits = 0);

}  // namespace lumo
