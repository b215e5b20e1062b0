// The engine's own routines: arithmetic, conversions, text and array inquiries.
#include <cmath>

#include "numlib/numtext.h"
#include "scripting/scriptengine.h"
#include "scripting/scriptnodes.h"

namespace lumo::script {

namespace {

// Returns the argument's own array, not a copy, so the reference is good only while the machine's
// arguments are. The script gets an error for anything that isn't an array.
const scriptarray& arrayarg(machine& m, int k) {
  if (!m.arg(k).isarray()) throw scriptfault("Variant is not an array");
  return *m.arg(k).array();
}

// Reads the dimension from the second argument, counted from 1: an array of two dimensions accepts
// 1 and 2. The range is tested on the 64-bit value before it is narrowed, so a huge number can't
// wrap into a valid dimension.
int dimarg(machine& m, const scriptarray& a) {
  const int64_t d = m.arginteger(1);
  if (d < 1 || d > a.dimcount()) throw scriptfault("Array dimension out of range");
  return int(d);
}

// Changes ASCII letters only. The bytes of a multi-byte UTF-8 character are all 0x80 or above, so
// they pass through and the text stays well formed.
std::string asciicase(std::string s, bool upper) {
  for (char& c : s) {
    if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return s;
}

// Registers a function of one real with fpchecked set, which leaves domain errors to the engine:
// Sqrt of -1 yields a NaN here and is turned into an error there. Only the plain function pointer
// is captured, so the lambdas passed in must capture nothing.
void real1(engine& e, const char* name, double (*f)(double)) {
  e.defineroutine(
      name, 1, resultkind::variant, [f](machine& m) { m.setresult(value(f(m.argfloat(0)))); }, true);
}

// The object behind a script's exception, with the single member message, which can be read and
// assigned. Member names are compared in lower case, so callers have to lower them first.
// release() has nothing to do, because the text goes with the object when its last objectptr does.
class exceptionobject : public scriptobject {
public:
  explicit exceptionobject(std::string msg) : message_(std::move(msg)) {}
  std::string classname() const override { return "Exception"; }
  value invoke(const std::string& member, std::vector<value>&) override {
    if (member != "message") unknownmember(member);
    return value(message_);
  }
  void assign(const std::string& member, const value& v) override {
    if (member != "message") unknownmember(member);
    message_ = textform(v);
  }
  void release() override {}

private:
  std::string message_;
};

}  // namespace

objectptr makeexception(const std::string& msg) { return std::make_shared<exceptionobject>(msg); }

// Fills the engine's tables; since a later registration replaces an earlier one, this has to run
// before the program adds routines meant to shadow these.
void addenginelibrary(engine& e) {
  using rk = resultkind;
  e.defineclass("Exception", 1, [](machine& m) { return makeexception(m.argstring(0)); });
  // Captures the engine by reference. The handler lives in that engine's own table and the engine
  // can't be copied, so the reference stays valid.
  e.defineroutine("ExceptionMessage", 0, rk::string,
                  [&e](machine& m) { m.setresult(value(e.exceptionmessage())); });
  e.defineroutine(
      "Abs", 1, rk::variant,
      [](machine& m) {
        const value& v = m.arg(0);
        // An integer stays an integer, keeping digits a double would lose. The sign is changed by
        // integerop as 0 - v, because plain negation of the smallest int64 is undefined in C++.
        if (v.kind() == vkind::integer)
          m.setresult(v.integer() < 0 ? integerop(op::sub, 0, v.integer()) : v);
        else
          m.setresult(value(std::fabs(m.argfloat(0))));
      },
      true);
  e.defineroutine(
      "Sqr", 1, rk::variant,
      [](machine& m) {
        const value& v = m.arg(0);
        // Integers are multiplied by integerop rather than with a bare *, whose overflow would be
        // undefined; all other kinds are squared as reals.
        if (v.kind() == vkind::integer)
          m.setresult(integerop(op::mul, v.integer(), v.integer()));
        else
          m.setresult(value(m.argfloat(0) * m.argfloat(0)));
      },
      true);
  real1(e, "Sqrt", [](double x) { return std::sqrt(x); });
  real1(e, "Sin", [](double x) { return std::sin(x); });
  real1(e, "Cos", [](double x) { return std::cos(x); });
  real1(e, "ArcTan", [](double x) { return std::atan(x); });
  real1(e, "Exp", [](double x) { return std::exp(x); });
  e.defineroutine(
      "Ln", 1, rk::variant,
      [](machine& m) {
        const double x = m.argfloat(0);
        // Tested before std::log so that the message names the cause; otherwise zero would give
        // minus infinity and a negative number a NaN, and only the engine's general check would
        // notice. A NaN argument passes both tests and is left to that check.
        if (x == 0) throw scriptfault("Ln of zero: the logarithm is defined for positive numbers only");
        if (x < 0)
          throw scriptfault("Ln of a negative number: the logarithm is defined for positive numbers only");
        m.setresult(value(std::log(x)));
      },
      true);
  // The result stays real, unlike that of Trunc: Int of -2.7 is -2.0. Frac keeps the sign as well
  // and gives about -0.7.
  real1(e, "Int", [](double x) { return std::trunc(x); });
  real1(e, "Frac", [](double x) { return x - std::trunc(x); });
  e.defineroutine("Round", 1, rk::integer, [](machine& m) { m.setresult(value(m.arginteger(0))); });
  e.defineroutine("Trunc", 1, rk::integer, [](machine& m) {
    const value& v = m.arg(0);
    // An integer is passed through untouched, since a trip through double would change large ones:
    // 9007199254740993 would come back as 9007199254740992. For the rest std::trunc has already
    // removed the fraction, so the rounding only converts the type.
    m.setresult(v.kind() == vkind::integer ? v : value(roundtoeven(std::trunc(m.argfloat(0)))));
  });
  // The lowest bit also works for negative numbers: -3 & 1 is 1, while -3 % 2 would be -1. The
  // kind is variant because resultkind has no boolean.
  e.defineroutine("Odd", 1, rk::variant, [](machine& m) { m.setresult(value((m.arginteger(0) & 1) != 0)); });
  e.defineroutine("Chr", 1, rk::string, [](machine& m) {
    const int64_t c = m.arginteger(0);
    // Checked in 64 bits, before the cast to char32_t could wrap an oversized code into the valid
    // range.
    if (c < 0 || c > 0x10FFFF) throw scriptfault("Character code out of range");
    m.setresult(value(utf8char(char32_t(c))));
  });
  e.defineroutine("Ord", 1, rk::integer, [](machine& m) {
    const value& v = m.arg(0);
    if (v.isstring()) {
      // Decoded first, so the result is the code of a whole character: "é" gives 233, not its
      // first byte 195. A value that isn't a string is converted to an integer instead.
      const std::u32string s = toutf32(v.str());
      if (s.empty()) throw scriptfault("Ord of an empty text");
      m.setresult(value(int64_t(s[0])));
    } else {
      m.setresult(value(m.arginteger(0)));
    }
  });
  e.defineroutine("IntToStr", 1, rk::string,
                  [](machine& m) { m.setresult(value(std::to_string(m.arginteger(0)))); });
  e.defineroutine("FloatToStr", 1, rk::string,
                  [](machine& m) { m.setresult(value(formatg(m.argfloat(0)))); });
  e.defineroutine("StrToInt", 1, rk::integer, [](machine& m) {
    const std::string s = m.argstring(0);
    // Skips one optional sign. An empty text or a lone sign then leaves no digits and fails
    // through ok; blanks are refused too, as the loop accepts digits only.
    size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    bool ok = i < s.size();
    uint64_t v = 0;
    for (; i < s.size() && ok; ++i) {
      // The limit on v is tested before multiplying, so v * 10 + 9 can't wrap around. For "-42" v
      // goes 4, 42 and the sign is applied at the end. When ok turns false v is still updated, but
      // that value is never used.
      ok = s[i] >= '0' && s[i] <= '9' && v <= (UINT64_MAX - 9) / 10;
      v = v * 10 + uint64_t(s[i] - '0');
    }
    if (!ok || v > uint64_t(INT64_MAX)) throw scriptfault("'" + s + "' is not a valid integer value");
    m.setresult(value(s[0] == '-' ? -int64_t(v) : int64_t(v)));
  });
  e.defineroutine("StrToFloat", 1, rk::real, [](machine& m) {
    const std::string s = m.argstring(0);
    double d;
    // d has no starting value and is read only after the conversion has succeeded.
    if (!strictstrtofloat(s, decimalseparator(), d))
      throw scriptfault("'" + s + "' is not a valid floating point value");
    m.setresult(value(d));
  });
  e.defineroutine("Length", 1, rk::integer, [](machine& m) {
    const value& v = m.arg(0);
    // An array answers with the length of its first dimension, a string with its number of
    // characters, and other values with the length of their text form.
    if (v.isarray()) {
      m.setresult(value(v.array()->length(1)));
    } else if (v.isstring()) {
      // Characters are counted without decoding them: every byte but the continuation bytes.
      int64_t n = int64_t(v.str().size());
      // Pure ASCII has one byte per character, so the size is already the answer. Otherwise each
      // continuation byte takes one off: "é" is the bytes C3 A9, A9 masked with C0 is 80, and 2
      // becomes 1.
      if (!v.asciitext())
        for (char c : v.str())
          n -= (static_cast<unsigned char>(c) & 0xC0) == 0x80;
      m.setresult(value(n));
    } else {
      m.setresult(value(int64_t(toutf32(m.argstring(0)).size())));
    }
  });
  e.defineroutine("Copy", 3, rk::string, [](machine& m) {
    const std::u32string s = toutf32(m.argstring(0));
    // Positions count characters from 1. A start below 1 is moved to 1 without shortening the
    // count, so Copy('abc', -1, 2) gives ab.
    const int64_t from = std::max<int64_t>(m.arginteger(1), 1), count = m.arginteger(2);
    if (from > int64_t(s.size()) || count <= 0) return m.setresult(value(std::string()));
    // Copy('abcdef', 3, 2) becomes substr(2, 2), which is cd. The count is cut to the text's
    // length before the cast to size_t, and substr itself stops at the end of the text.
    m.setresult(
        value(fromutf32(s.substr(size_t(from - 1), size_t(std::min<int64_t>(count, int64_t(s.size())))))));
  });
  e.defineroutine("Pos", 2, rk::integer, [](machine& m) {
    const std::u32string sub = toutf32(m.argstring(0)), s = toutf32(m.argstring(1));
    // An empty sub is treated as not found and gives 0; find() would report it at index 0, which
    // would read as position 1. Searching decoded text makes the result a character position that
    // Copy can take: cd in abcd is at 3.
    const size_t at = sub.empty() ? std::u32string::npos : s.find(sub);
    m.setresult(value(at == std::u32string::npos ? int64_t(0) : int64_t(at + 1)));
  });
  e.defineroutine("UpperCase", 1, rk::string,
                  [](machine& m) { m.setresult(value(asciicase(m.argstring(0), true))); });
  e.defineroutine("LowerCase", 1, rk::string,
                  [](machine& m) { m.setresult(value(asciicase(m.argstring(0), false))); });
  e.defineroutine("Trim", 1, rk::string, [](machine& m) {
    const std::string s = m.argstring(0);
    size_t a = 0, b = s.size();
    // Everything up to the blank is cut, tabs and line breaks included. Without the unsigned cast,
    // UTF-8 bytes would be negative where char is signed and would be cut as well. The test a < b
    // stops at the end of a text that is all blanks.
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
      ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
      --b;
    m.setresult(value(s.substr(a, b - a)));
  });
  e.defineroutine("VarArrayLowBound", 2, rk::integer, [](machine& m) {
    const scriptarray& a = arrayarg(m, 0);
    m.setresult(value(a.low(dimarg(m, a))));
  });
  e.defineroutine("VarArrayHighBound", 2, rk::integer, [](machine& m) {
    const scriptarray& a = arrayarg(m, 0);
    m.setresult(value(a.high(dimarg(m, a))));
  });
  // Answers 0 for a value that isn't an array instead of raising an error as the two bounds
  // routines do, so a script can ask before it reads the bounds.
  e.defineroutine("VarArrayDimCount", 1, rk::integer, [](machine& m) {
    m.setresult(value(int64_t(m.arg(0).isarray() ? m.arg(0).array()->dimcount() : 0)));
  });
  e.defineroutine("VarIsArray", 1, rk::variant, [](machine& m) { m.setresult(value(m.arg(0).isarray())); });
  e.defineroutine("VarIsEmpty", 1, rk::variant,
                  [](machine& m) { m.setresult(value(m.arg(0).isunassigned())); });
}

}  // namespace lumo::script
