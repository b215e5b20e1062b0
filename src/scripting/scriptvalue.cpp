/*
 * Implements the tagged union that holds a script's value, the conversions between its kinds,
 * bounded arrays and UTF-8 helpers. The header's inline operators handle the plain-bit kinds
 * themselves and come here when a string, array or object pointer is involved. The slow paths
 * start and end union members by hand, so k_ must name the live member whenever destroy() runs.
 * Text also carries a cached ASCII flag that every edit has to keep truthful. Failed conversions
 * and array checks throw scriptfault.
 */
#include "scripting/scriptvalue.h"

#include <cmath>

#include "numlib/numtext.h"

namespace lumo::script {

scriptarray& value::mutablearray() {
  // The copy is one level deep: nested arrays still share storage and split on their own first
  // write. References taken into the old storage do not follow to the new one.
  if (a_.use_count() > 1) a_ = std::make_shared<scriptarray>(*a_);
  return *a_;
}

void value::destroy() noexcept {
  switch (k_) {
  case vkind::string:
    s_.~basic_string();
    break;
  case vkind::array:
    a_.~arrayptr();
    break;
  case vkind::object:
    o_.~objectptr();
    break;
  default:
    break;
  }
  // Leaves a plain kind behind, so the destructor will not end the same member twice.
  k_ = vkind::unassigned;
}

namespace {

bool allascii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

bool value::asciitext() const {
  if (ascii_ < 0) ascii_ = allascii(s_) ? 1 : 0;
  return ascii_ == 1;
}

void value::appendstr(const std::string& piece) {
  // Only the new piece is scanned. A 0 stays 0, since appending removes nothing, and -1 stays
  // unknown.
  if (ascii_ == 1 && !allascii(piece)) ascii_ = 0;
  s_ += piece;
}

void value::replacestr(size_t at, size_t len, const std::string& piece) {
  const bool ascii = ascii_ == 1 && allascii(piece);
  s_.replace(at, len, piece);
  // The replaced part may have held the only non-ASCII characters, so a former 0 becomes unknown
  // rather than staying 0.
  ascii_ = ascii ? 1 : -1;
}

// Uses placement new because no union member is alive here yet; assigning to s_, a_ or o_ would
// treat raw bytes as an object. The source keeps its kind, and its own destructor ends the
// moved-from member.
void value::movefrom(value&& v) noexcept {
  switch (k_) {
  case vkind::string:
    new (&s_) std::string(std::move(v.s_));
    ascii_ = v.ascii_;
    break;
  case vkind::array:
    new (&a_) arrayptr(std::move(v.a_));
    break;
  case vkind::object:
    new (&o_) objectptr(std::move(v.o_));
    break;
  default:
    break;
  }
}

value& value::moveslow(value&& v) noexcept {
  value taken(std::move(v));
  if (!trivial()) destroy();
  // The kind has to be set before movefrom, which switches on k_ to pick the member to build.
  k_ = taken.k_;
  if (taken.trivial())
    i_ = taken.i_;
  else
    movefrom(std::move(taken));
  return *this;
}

value& value::copyslow(const value& v) {
  // With equal kinds the member is already alive, so plain assignment does and a string can reuse
  // its buffer.
  if (k_ == v.k_) {
    switch (k_) {
    case vkind::string:
      s_ = v.s_;
      ascii_ = v.ascii_;
      return *this;
    case vkind::array:
      a_ = v.a_;
      return *this;
    case vkind::object:
      o_ = v.o_;
      return *this;
    default:
      break;
    }
  }
  // The copy is completed before this value drops anything, because v may be an element of the
  // array held here.
  value copy;
  copy.k_ = v.k_;
  switch (v.k_) {
  case vkind::string:
    new (&copy.s_) std::string(v.s_);
    copy.ascii_ = v.ascii_;
    break;
  case vkind::array:
    new (&copy.a_) arrayptr(v.a_);
    break;
  case vkind::object:
    new (&copy.o_) objectptr(v.o_);
    break;
  default:
    copy.i_ = v.i_;
    break;
  }
  return *this = std::move(copy);
}

namespace {

[[noreturn]] void badconversion(const value& v, const char* to) {
  const char* from = v.isarray() ? "Array" : v.isobject() ? "Object" : "Unknown";
  throw scriptfault(std::string("Could not convert variant of type (") + from + ") into type (" + to + ")");
}

}  // namespace

int64_t roundtoeven(double x) {
  // Outside the 64-bit range (and NaN) the conversion has no integer to give.
  if (!(x > -9.2233720368547748e18 && x < 9.2233720368547748e18))
    throw scriptfault("Invalid floating point operation");
  // In the default rounding mode nearbyint takes halves to the even neighbour: 2.5 gives 2 and 3.5
  // gives 4.
  return static_cast<int64_t>(std::nearbyint(x));
}

value typedvalue(value v, vtype t) {
  switch (t) {
  case vtype::real:
    return v.kind() == vkind::real ? v : value(tofloat(v));
  case vtype::integer:
    // Integers return before the range test, since a trip through double would lose low digits
    // above 2^53.
    if (v.kind() == vkind::integer) return v;
    if (v.isnumber() || v.isstring()) {
      const double d = tofloat(v);
      // NaN is let through here and raises the "Invalid floating point operation" of roundtoeven
      // instead; an infinity counts as overflow.
      if (!std::isnan(d) && !(d > -9.2233720368547758e18 && d < 9.2233720368547758e18))
        throw scriptfault("Integer overflow");
    }
    return value(tointeger(v));
  default:
    return v;
  }
}

std::string textform(const value& v) {
  switch (v.kind()) {
  case vkind::unassigned:
    return {};
  case vkind::boolean:
    return v.boolean() ? "True" : "False";
  case vkind::integer:
    return std::to_string(v.integer());
  case vkind::real:
    return formatg(v.real());
  case vkind::string:
    return v.str();
  default:
    badconversion(v, "String");
  }
}

double tofloat(const value& v) {
  switch (v.kind()) {
  case vkind::unassigned:
    return 0;
  case vkind::boolean:
    return v.boolean() ? 1 : 0;
  case vkind::integer:
    return double(v.integer());
  case vkind::real:
    return v.real();
  case vkind::string: {
    double d;
    if (!strictstrtofloat(v.str(), decimalseparator(), d))
      throw scriptfault("'" + v.str() + "' is not a valid floating point value");
    return d;
  }
  default:
    badconversion(v, "Double");
  }
}

int64_t tointeger(const value& v) {
  switch (v.kind()) {
  case vkind::integer:
    return v.integer();
  case vkind::real:
    return roundtoeven(v.real());
  case vkind::string: {
    double d;
    if (!strictstrtofloat(v.str(), decimalseparator(), d))
      throw scriptfault("'" + v.str() + "' is not a valid integer value");
    return roundtoeven(d);
  }
  case vkind::unassigned:
  case vkind::boolean:
    return int64_t(tofloat(v));
  default:
    badconversion(v, "Integer");
  }
}

bool toboolean(const value& v) {
  switch (v.kind()) {
  case vkind::boolean:
    return v.boolean();
  case vkind::unassigned:
    return false;
  case vkind::integer:
    return v.integer() != 0;
  case vkind::real:
    return v.real() != 0;
  case vkind::string: {
    // Only A to Z are lowered, so "TRUE" matches "true". Other text must be a number: "2.5" is
    // true, "0" is false.
    std::string s;
    for (char c : v.str())
      s += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (s == "true") return true;
    if (s == "false") return false;
    double d;
    if (strictstrtofloat(v.str(), decimalseparator(), d)) return d != 0;
    throw scriptfault("Could not convert variant of type (String) into type (Boolean)");
  }
  default:
    badconversion(v, "Boolean");
  }
}

scriptarray::scriptarray(int64_t lo, int64_t hi, const value& fill) : dims_(1) {
  lo_[0] = lo;
  // Clamping makes every empty range alike: bounds 1 and -5 are stored as 1 and 0, giving length
  // 0.
  hi_[0] = std::max(hi, lo - 1);
  const int64_t n = hi_[0] - lo + 1;
  if (n > maxelements || n < 0) throw scriptfault("Array too large");
  items_.assign(size_t(n), fill);
}

scriptarray::scriptarray(int64_t lo1, int64_t hi1, int64_t lo2, int64_t hi2, const value& fill) : dims_(2) {
  lo_[0] = lo1;
  hi_[0] = std::max(hi1, lo1 - 1);
  lo_[1] = lo2;
  hi_[1] = std::max(hi2, lo2 - 1);
  const int64_t m = hi_[0] - lo1 + 1, n = hi_[1] - lo2 + 1;
  // The division tests m * n against the limit, and n > 0 keeps it from dividing by zero. For 5000
  // by 3000, 10000000 / 3000 is 3333, so 5000 rows are too many.
  if (m < 0 || n < 0 || m > maxelements || n > maxelements || (n > 0 && m > maxelements / n))
    throw scriptfault("Array too large");
  items_.assign(size_t(m * n), fill);
}

arrayptr scriptarray::vector(int64_t n) { return std::make_shared<scriptarray>(1, n, value(0.0)); }
arrayptr scriptarray::matrix(int64_t m, int64_t n) {
  return std::make_shared<scriptarray>(1, m, 1, n, value(0.0));
}

value& scriptarray::at(const int64_t* index, int count) {
  if (count != dims_) throw scriptfault("Wrong number of array indices");
  if (index[0] < lo_[0] || index[0] > hi_[0]) throw scriptfault("Array index out of bounds");
  // Returns before index[1] is read, as a caller with one index passes a pointer to a single
  // number.
  if (dims_ == 1) return items_[size_t(index[0] - lo_[0])];
  if (index[1] < lo_[1] || index[1] > hi_[1]) throw scriptfault("Array index out of bounds");
  // With bounds [1..3, 0..4], index (2, 3) gives (2 - 1) * 5 + 3 = 8.
  return items_[size_t((index[0] - lo_[0]) * (hi_[1] - lo_[1] + 1) + (index[1] - lo_[1]))];
}

void scriptobject::unknownmember(const std::string& member) const {
  throw scriptfault("Unknown member '" + member + "' of " + classname());
}

std::u32string toutf32(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    // The lead byte tells how many bytes follow, each adding six bits: C3 A9 gives 3, then (3 <<
    // 6) | 0x29 = 0xE9. The inner loop also stops at the end of the text, so a cut-off sequence
    // yields what was gathered.
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    for (; extra > 0 && i < s.size(); --extra, ++i)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    out += cp;
  }
  return out;
}

// The reverse of one step of toutf32, choosing the shortest form by size: 0x20AC takes three
// bytes, E2 82 AC.
std::string utf8char(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

std::string fromutf32(const std::u32string& s) {
  std::string out;
  for (char32_t c : s)
    out += utf8char(c);
  return out;
}

}  // namespace lumo::script
