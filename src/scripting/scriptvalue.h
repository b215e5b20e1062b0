// The values scripts compute with and hand to the program's routines: unassigned, Boolean, 64-bit
// integer, double, text (UTF-8), arrays of one or two dimensions with their own bounds, and
// references to objects of the registered classes. No Qt here: the interpreter runs without windows.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumo::script {

class scriptarray;
class scriptobject;
using arrayptr = std::shared_ptr<scriptarray>;
using objectptr = std::shared_ptr<scriptobject>;

enum class vkind : unsigned char { unassigned, boolean, integer, real, string, array, object };

// The declared type of a variable, a parameter or an array's elements, as far as it changes what is
// stored: a variable declared Double (Real, Single, ...) holds a double whatever number it is given,
// one declared Integer (Int64, Byte, ...) an integer. Undeclared variables hold what they are given.
enum class vtype : unsigned char { any, integer, real };

// A run-time error raised while converting or computing; the engine adds the line and column of
// the statement or call where it arose. Routine handlers may throw it (or any std::exception).
class scriptfault : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class value {
public:
  value() : k_(vkind::unassigned), i_(0) {}
  value(bool b) : k_(vkind::boolean), i_(0) { b_ = b; }
  value(int i) : k_(vkind::integer), i_(i) {}
  value(int64_t i) : k_(vkind::integer), i_(i) {}
  value(double d) : k_(vkind::real), d_(d) {}
  value(std::string s) : k_(vkind::string), s_(std::move(s)) {}
  value(const char* s) : k_(vkind::string), s_(s) {}
  value(arrayptr a) : k_(vkind::array), a_(std::move(a)) {}
  value(objectptr o) : k_(vkind::object), o_(std::move(o)) {}
  value(const value& v) : k_(vkind::unassigned), i_(0) { *this = v; }
  value(value&& v) noexcept : k_(v.k_), i_(0) {
    if (v.trivial())
      i_ = v.i_;
    else
      movefrom(std::move(v));
  }
  ~value() {
    if (!trivial()) destroy();
  }
  value& operator=(const value& v) {
    if (this == &v) return *this;
    if (trivial() && v.trivial()) {
      k_ = v.k_;
      i_ = v.i_;
      return *this;
    }
    return copyslow(v);
  }
  value& operator=(value&& v) noexcept {
    if (this == &v) return *this;
    if (trivial() && v.trivial()) {
      k_ = v.k_;
      i_ = v.i_;
      return *this;
    }
    return moveslow(std::move(v));
  }

  vkind kind() const { return k_; }
  bool isunassigned() const { return k_ == vkind::unassigned; }
  bool isarray() const { return k_ == vkind::array; }
  bool isobject() const { return k_ == vkind::object; }
  bool isstring() const { return k_ == vkind::string; }
  bool isnumber() const { return k_ == vkind::integer || k_ == vkind::real; }

  // Direct access; the caller has checked the kind.
  bool boolean() const { return b_; }
  int64_t integer() const { return i_; }
  double real() const { return d_; }
  const std::string& str() const { return s_; }
  // The text for writing; what is known of its characters is forgotten.
  std::string& mutablestr() {
    ascii_ = -1;
    return s_;
  }
  void appendstr(const std::string& piece);
  void replacestr(size_t at, size_t len, const std::string& piece);
  // Whether a text is all ASCII, so that its characters are its bytes: found once, kept until the
  // text changes.
  bool asciitext() const;
  const arrayptr& array() const { return a_; }
  const objectptr& object() const { return o_; }
  // The array for writing: shared storage is copied first, so arrays keep value semantics.
  scriptarray& mutablearray();

private:
  // Unassigned, Boolean, integer and real values are plain bits: copied and dropped without a call.
  bool trivial() const { return k_ <= vkind::real; }
  void destroy() noexcept;
  void movefrom(value&& v) noexcept;  // k_ is v's kind, the storage empty
  value& copyslow(const value& v);
  // v may live inside what this value holds (an element of its array): it is taken out first.
  value& moveslow(value&& v) noexcept;

  vkind k_;
  mutable signed char ascii_ = -1;  // for texts: 1 all ASCII, 0 not, -1 not yet known
  union {
    bool b_;
    int64_t i_;
    double d_;
    std::string s_;
    arrayptr a_;
    objectptr o_;
  };
};

// Conversions as every routine argument, index and operator uses them. Text becomes a number by the
// strict number test with the program's decimal separator; a conversion to an integer rounds to
// nearest, halves to even. A value that does not convert raises scriptfault.
std::string textform(const value& v);
double tofloat(const value& v);
int64_t tointeger(const value& v);
bool toboolean(const value& v);
int64_t roundtoeven(double x);
// The value as a variable of declared type t holds it; raises "Integer overflow" for a number that
// no 64-bit integer can hold.
value typedvalue(value v, vtype t);

// An array of one or two dimensions; elements are stored row by row (the second index fastest).
class scriptarray {
public:
  static constexpr int64_t maxelements = 10000000;

  // Raises "Array too large" beyond maxelements; an upper bound below lo - 1 counts as empty.
  scriptarray(int64_t lo, int64_t hi, const value& fill = value());
  scriptarray(int64_t lo1, int64_t hi1, int64_t lo2, int64_t hi2, const value& fill = value());
  // The arrays the program's routines make: [1..n] and [1..m, 1..n], filled with the double 0.
  static arrayptr vector(int64_t n);
  static arrayptr matrix(int64_t m, int64_t n);

  int dimcount() const { return dims_; }
  int64_t low(int dim) const { return lo_[dim - 1]; }
  int64_t high(int dim) const { return hi_[dim - 1]; }
  int64_t length(int dim) const { return hi_[dim - 1] - lo_[dim - 1] + 1; }
  size_t size() const { return items_.size(); }

  // Checked access: the number of indices must match, each inside its bounds.
  value& at(const int64_t* index, int count);
  value& at(int64_t i) { return at(&i, 1); }
  value& at(int64_t i, int64_t j) {
    const int64_t ij[2] = {i, j};
    return at(ij, 2);
  }
  const value& get(int64_t i) const { return const_cast<scriptarray*>(this)->at(i); }
  const value& get(int64_t i, int64_t j) const { return const_cast<scriptarray*>(this)->at(i, j); }
  std::vector<value>& items() { return items_; }
  // The declared element type of an array the script declares; arrays of the routines hold any.
  vtype elem = vtype::any;

private:
  int dims_;
  int64_t lo_[2] = {0, 0}, hi_[2] = {-1, -1};
  std::vector<value> items_;
};

// An object of a registered class, as a script holds it. Member names arrive in lower case.
class scriptobject {
public:
  virtual ~scriptobject() = default;
  virtual std::string classname() const = 0;
  // Reads a property or calls a method, with the arguments given (none without parentheses).
  virtual value invoke(const std::string& member, std::vector<value>& args) = 0;
  virtual void assign(const std::string& member, const value& v) = 0;
  // What "Free" does; the engine marks the object freed afterwards.
  virtual void release() = 0;
  // False once what the object stands for is gone (freed, or destroyed with its owner).
  virtual bool alive() const { return !freed; }
  bool freed = false;

protected:
  [[noreturn]] void unknownmember(const std::string& member) const;
};

// Text helpers on UTF-8, counting characters as scripts see them.
std::u32string toutf32(const std::string& s);
std::string fromutf32(const std::u32string& s);
std::string utf8char(char32_t c);

}  // namespace lumo::script
