#include "sheet/sheetcell.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "numlib/numtext.h"

namespace lumo {

namespace {

namespace sheetcell {

constexpr int heldprecision = 15;
// The longest general-format text: sign, 15 digits, separator, "E-308".
constexpr qsizetype longestnumber = 24;

std::string generaltext(double x) { return formatgeneral(x, heldprecision, 0, '.'); }

bool readnumber(const char* first, const char* last, double& value) {
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  return ec == std::errc() && end == last && std::isfinite(value);
}

}  // namespace sheetcell

}  // namespace

std::uint64_t Tsheetcell::encode(const QString* p) {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  if ((address & ~pointermask) != 0) {
    delete p;
    throw std::bad_alloc();  // beyond the 48-bit address space the cell can hold
  }
  return texttag | address;
}

double Tsheetcell::number() const {
  double x;
  std::memcpy(&x, &bits_, sizeof x);
  return x;
}

QString Tsheetcell::text() const {
  if (isnumber()) {
    const std::string s = sheetcell::generaltext(number());
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
  }
  if (istext()) return *textptr();
  return {};
}

bool Tsheetcell::equals(const QString& text) const {
  if (isnumber()) {
    double x;
    std::uint64_t bits;
    if (!canonicalnumber(text, x)) return false;
    std::memcpy(&bits, &x, sizeof x);
    return bits == bits_;
  }
  if (istext()) return *textptr() == text;
  return text.isEmpty();
}

bool Tsheetcell::equals(const Tsheetcell& other) const {
  if (istext() && other.istext()) return *textptr() == *other.textptr();
  return bits_ == other.bits_;
}

void Tsheetcell::settext(const QString& text) {
  double x;
  if (text.isEmpty()) {
    release();
  } else if (canonicalnumber(text, x)) {
    release();
    std::memcpy(&bits_, &x, sizeof x);
  } else {
    const std::uint64_t bits = encode(new QString(text));
    release();
    bits_ = bits;
  }
}

bool Tsheetcell::setnumber(double x) {
  double held;
  if (!heldnumber(x, held)) return false;
  release();
  std::memcpy(&bits_, &held, sizeof held);
  return true;
}

bool Tsheetcell::heldnumber(double x, double& held) {
  if (!std::isfinite(x)) return false;
  // The general format writes zero of either sign as "0".
  if (x == 0) {
    held = 0;
    return true;
  }
  // The general format's digits are these fifteen, trailing zeros dropped and the point moved: the
  // same decimal number, so it reads as the same double. Read here without building the text.
  char digits[sheetcell::longestnumber + 8];
  const char* end = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::scientific,
                                  sheetcell::heldprecision - 1)
                        .ptr;
  if (!sheetcell::readnumber(digits, end, held)) return false;
  // Fifteen digits read back as the same digits for every normal double; below that range the
  // text is checked.
  if (held != 0 && std::fabs(held) < DBL_MIN && sheetcell::generaltext(held) != sheetcell::generaltext(x))
    return false;
  return true;
}

Tsheetcell Tsheetcell::ofheld(double held) {
  Tsheetcell cell;
  std::memcpy(&cell.bits_, &held, sizeof held);
  return cell;
}

bool Tsheetcell::canonicalnumber(const QString& text, double& value) {
  const qsizetype n = text.size();
  if (n == 0 || n > sheetcell::longestnumber) return false;
  char buf[sheetcell::longestnumber];
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t ch = text[i].unicode();
    if (!((ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u'-' || ch == u'E')) return false;
    buf[i] = static_cast<char>(ch);
  }
  if (buf[0] != '-' && !(buf[0] >= '0' && buf[0] <= '9')) return false;
  double x;
  if (!sheetcell::readnumber(buf, buf + n, x)) return false;
  if (sheetcell::generaltext(x) != std::string_view(buf, static_cast<std::size_t>(n))) return false;
  value = x;
  return true;
}

}  // namespace lumo
