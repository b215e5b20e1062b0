/*
 * Turns doubles into text and strictly checked text into doubles. The general and scientific
 * formats share one path: the value is first rounded to significant digits and a decimal exponent,
 * and the layout is then chosen from that rounded result. Fixed format goes through snprintf
 * instead, and parsing rebuilds the text with a point before converting it. The separator is an
 * argument throughout; only formatg reads the shared program setting.
 */
#include "numlib/numtext.h"

#include <locale.h>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lumo {

namespace {

std::atomic<char> programseparator{'.'};

struct decimaldigits {
  bool negative = false;
  std::string digits;  // significant digits, no trailing zeros, at least one
  int exponent = 0;    // x = d.ddd * 10^exponent
};

// Correctly rounded significant digits, exact for binary doubles.
decimaldigits todigits(double x, int precision) {
  precision = std::clamp(precision, 1, 17);
  // to_chars writes what printf's %.*e writes, without the locale and format parsing.
  char buf[64];
  *std::to_chars(buf, buf + sizeof buf - 1, x, std::chars_format::scientific, precision - 1).ptr = '\0';
  decimaldigits d;
  const char* p = buf;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  // Only digits are kept, so the point drops out: 1.50e-03 gives "150" and exponent -3, and the
  // loop below cuts that to "15".
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += *p;
  if (*p == 'e') d.exponent = std::atoi(p + 1);
  // One digit must survive, since scientific reads digits[0].
  while (d.digits.size() > 1 && d.digits.back() == '0')
    d.digits.pop_back();
  return d;
}

std::string nonfinite(double x) {
  if (std::isnan(x)) return "NAN";
  return x > 0 ? "INF" : "-INF";
}

// The sign is put on after the padding, so -3 with two digits becomes "-03".
std::string exponenttext(int e, int expdigits, bool plus) {
  std::string s = std::to_string(std::abs(e));
  if (static_cast<int>(s.size()) < expdigits) s.insert(0, expdigits - s.size(), '0');
  if (e < 0) return "-" + s;
  return plus ? "+" + s : s;
}

std::string scientific(const decimaldigits& d, int expdigits, char separator, bool plus) {
  std::string s = d.negative ? "-" : "";
  s += d.digits[0];
  if (d.digits.size() > 1) {
    s += separator;
    s.append(d.digits, 1);
  }
  return s + "E" + exponenttext(d.exponent, expdigits, plus);
}

}  // namespace

std::string formatgeneral(double x, int precision, int expdigits, char separator) {
  if (!std::isfinite(x)) return nonfinite(x);
  if (x == 0) return "0";
  decimaldigits d = todigits(x, precision);
  // The exponent is that of the rounded value: 999.9 at precision 3 rounds to 1.00e3, needs four
  // integer digits and is written 1E3.
  if (d.exponent < -5 || d.exponent + 1 > std::clamp(precision, 1, 17))
    return scientific(d, expdigits, separator, false);
  std::string s = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent >= 0) {
    const int intlen = d.exponent + 1;
    // 1200 has digits "12" and exponent 3, so intlen is 4 and two zeros are appended.
    if (n <= intlen) {
      s += d.digits;
      s.append(intlen - n, '0');
    } else {
      s.append(d.digits, 0, intlen);
      s += separator;
      s.append(d.digits, intlen);
    }
  } else {
    s += '0';
    s += separator;
    // 0.0012 has exponent -3, hence two zeros between the separator and "12".
    s.append(-d.exponent - 1, '0');
    s += d.digits;
  }
  return s;
}

std::string formatscientific(double x, int digits, int expdigits, char separator) {
  if (!std::isfinite(x)) return nonfinite(x);
  digits = std::clamp(digits, 1, 17);
  decimaldigits d = todigits(x, digits);
  // The fresh value has no digits at all; the resize below fills it with zeros, which scientific
  // needs for digits[0].
  if (x == 0) d = decimaldigits{};  // no "-0"
  d.digits.resize(digits, '0');
  return scientific(d, expdigits, separator, true);
}

std::string formatfixed(double x, int decimals, char separator) {
  if (!std::isfinite(x)) return nonfinite(x);
  decimals = std::clamp(decimals, 0, 20);
  // The largest double has 309 integer digits; with sign, point, 20 decimals and terminator that
  // still fits.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  std::string s = buf;
  // A value that rounds to zero is written without a sign.
  if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
  if (auto dot = s.find('.'); dot != std::string::npos) s[dot] = separator;
  return s;
}

// Walks the text once while copying it to norm with '.' as separator; value is written only when
// everything has passed.
bool strictstrtofloat(std::string_view text, char separator, double& value) {
  std::string norm;
  size_t i = 0;
  const size_t n = text.size();
  auto isdigit = [](char c) { return c >= '0' && c <= '9'; };
  if (i < n && (text[i] == '+' || text[i] == '-')) norm += text[i++];
  size_t intdigits = 0, fracdigits = 0;
  while (i < n && isdigit(text[i])) {
    norm += text[i++];
    ++intdigits;
  }
  if (i < n && text[i] == separator) {
    ++i;
    norm += '.';
    while (i < n && isdigit(text[i])) {
      norm += text[i++];
      ++fracdigits;
    }
  }
  // Digits on either side suffice, so "5." and ".5" pass while "-" or a lone separator fails.
  if (intdigits + fracdigits == 0) return false;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    norm += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) norm += text[i++];
    size_t expdigits = 0;
    while (i < n && isdigit(text[i])) {
      norm += text[i++];
      ++expdigits;
    }
    // An exponent mark needs digits after it: "1E" and "1E+" are rejected.
    if (expdigits == 0) return false;
  }
  // Anything left over, such as a blank or a second separator, fails here.
  if (i != n) return false;
  // Parse in the C locale whatever the process locale says.
  static locale_t clocale = newlocale(LC_ALL_MASK, "C", nullptr);
  double v = strtod_l(norm.c_str(), nullptr, clocale);
  if (std::isinf(v)) return false;  // beyond the range of a double
  value = v;
  return true;
}

bool isstrictnumber(std::string_view text, char separator) {
  double v;
  return strictstrtofloat(text, separator, v);
}

// Relaxed order is enough because no other data is published through this character.
char decimalseparator() { return programseparator.load(std::memory_order_relaxed); }
void setdecimalseparator(char separator) { programseparator.store(separator, std::memory_order_relaxed); }

std::string formatg(double x, int precision, int expdigits) {
  return formatgeneral(x, precision, expdigits, decimalseparator());
}

}  // namespace lumo
