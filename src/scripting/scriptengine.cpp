/*
 * Runs a compiled script by walking its tree. engine::execute compiles the source if no program is
 * kept, sets up a runstate and runs the main list; expressions yield values, while statements
 * yield a flow that lists, loops and routine calls act on. The runstate is shared by the nodes and
 * holds the globals, the current frame, the call depth and the exceptions being handled. Operators
 * throw scriptfault without a position; the nearest node or statement turns it into a runfault
 * with line and column, which a try statement or execute catches. Stopping travels the same way as
 * stoprun, but try statements do not catch it.
 */
#include "scripting/scriptengine.h"

#include <algorithm>
#include <cmath>

#include "scripting/scriptnodes.h"
#include "scripting/scriptstack.h"

namespace lumo::script {

// Operators

namespace {

[[noreturn]] void invalidop() { throw scriptfault("Invalid variant operation"); }

// Unassigned counts as integral, so an unset operand keeps the arithmetic in integers. Strings do
// not: with - and * they go through tofloat and give a real.
bool isintegral(const value& v) {
  return v.kind() == vkind::integer || v.kind() == vkind::boolean || v.kind() == vkind::unassigned;
}

// The floating-point errors of the application: NaN, or an infinity from finite operands.
double checked(double r, double a, double b, bool division) {
  // For example 0/0 gives NaN from two ordinary operands and is an invalid operation, while 1/0
  // gives an infinity and is a division by zero. A NaN or an infinity that came in with an operand
  // is passed on without a fault.
  if (std::isnan(r)) {
    if (!std::isnan(a) && !std::isnan(b)) throw scriptfault("Invalid floating point operation");
  } else if (std::isinf(r) && std::isfinite(a) && std::isfinite(b)) {
    throw scriptfault(division ? "Floating point division by zero" : "Floating point overflow");
  }
  return r;
}

int compare(const value& a, const value& b) {
  // Objects compare by identity and have no order: two different ones, or an object and an
  // unassigned value, give 1, which is enough for = and <>. An array, or an object against some
  // other kind, is a fault.
  if (a.isarray() || b.isarray() || a.isobject() || b.isobject()) {
    if (a.isobject() && b.isobject()) return a.object() == b.object() ? 0 : 1;
    if ((a.isobject() && b.isunassigned()) || (b.isobject() && a.isunassigned())) return 1;
    invalidop();
  }
  // Texts are ordered byte by byte, so 'Z' comes before 'a'. Against a string an unassigned value
  // stands for the empty text; a string against a number falls through to the comparison as
  // doubles.
  if (a.isstring() && (b.isstring() || b.isunassigned())) {
    const int c = a.str().compare(b.isstring() ? b.str() : std::string());
    return c < 0 ? -1 : c > 0;
  }
  if (b.isstring() && a.isunassigned()) return b.str().empty() ? 0 : -1;
  // Integers are compared as integers because a double cannot tell neighbours above 2^53 apart:
  // 9007199254740992 and 9007199254740993 would come out equal.
  if (isintegral(a) && isintegral(b)) {
    const int64_t x = tointeger(a), y = tointeger(b);
    return x < y ? -1 : x > y;
  }
  const double x = tofloat(a), y = tofloat(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Shifts are done on unsigned numbers and brought back with the same bits, so shr fills with
// zeros: -1 shr 1 gives 9223372036854775807.
int64_t wrap(uint64_t v) { return static_cast<int64_t>(v); }

}  // namespace

// Integer arithmetic that leaves the 64-bit range goes on in doubles, as the script's numbers are.
value integerop(op o, int64_t x, int64_t y) {
  int64_t r;
  switch (o) {
  case op::add:
    if (__builtin_add_overflow(x, y, &r)) return value(double(x) + double(y));
    return value(r);
  case op::sub:
    if (__builtin_sub_overflow(x, y, &r)) return value(double(x) - double(y));
    return value(r);
  // Whatever is not add or sub is multiplied here, so callers must pass only add, sub or mul.
  default:
    if (__builtin_mul_overflow(x, y, &r)) return value(double(x) * double(y));
    return value(r);
  }
}

bool valuesequal(const value& a, const value& b) { return compare(a, b) == 0; }

value binaryop(op o, const value& a, const value& b) {
  switch (o) {
  case op::add:
    // One string operand is enough to make + a joining of texts. This test has to come before the
    // check for arrays and objects, which - and * share with a numeric +.
    if (a.isstring() || b.isstring()) return value(textform(a) + textform(b));
    [[fallthrough]];
  case op::sub:
  case op::mul: {
    if (a.isarray() || b.isarray() || a.isobject() || b.isobject()) invalidop();
    if (isintegral(a) && isintegral(b)) return integerop(o, tointeger(a), tointeger(b));
    const double x = tofloat(a), y = tofloat(b);
    return value(checked(o == op::add ? x + y : o == op::sub ? x - y : x * y, x, y, false));
  }
  case op::fdiv: {
    if (a.isarray() || b.isarray() || a.isobject() || b.isobject()) invalidop();
    const double x = tofloat(a), y = tofloat(b);
    return value(checked(x / y, x, y, true));
  }
  case op::idiv:
  case op::mod: {
    const int64_t x = tointeger(a), y = tointeger(b);
    if (y == 0) throw scriptfault("Division by zero");
    // The lowest 64-bit integer divided by -1 does not fit and would trap on common processors.
    // Subtracting from 0 through integerop turns that one case into a real; the remainder by -1 is
    // 0 for every x.
    if (y == -1) return o == op::idiv ? integerop(op::sub, 0, x) : value(int64_t(0));
    // Division cuts towards zero and the remainder takes the sign of x: -7 div 2 is -3 and -7 mod
    // 2 is -1.
    return value(o == op::idiv ? x / y : x % y);
  }
  case op::shl:
    // The mask keeps the count within 0 to 63, since C++ leaves wider shifts undefined. A shift by
    // 65 therefore shifts by 1.
    return value(wrap(uint64_t(tointeger(a)) << (tointeger(b) & 63)));
  case op::shr:
    return value(wrap(uint64_t(tointeger(a)) >> (tointeger(b) & 63)));
  case op::bxor:
    // Two booleans stay a boolean; other operands are combined bit by bit as integers.
    if (a.kind() == vkind::boolean && b.kind() == vkind::boolean) return value(a.boolean() != b.boolean());
    return value(tointeger(a) ^ tointeger(b));
  case op::eq:
    return value(compare(a, b) == 0);
  case op::ne:
    return value(compare(a, b) != 0);
  case op::lt:
    return value(compare(a, b) < 0);
  case op::gt:
    return value(compare(a, b) > 0);
  case op::le:
    return value(compare(a, b) <= 0);
  case op::ge:
    return value(compare(a, b) >= 0);
  default:
    invalidop();
  }
}

value unaryop(op o, const value& a) {
  switch (o) {
  case op::neg:
    if (a.kind() == vkind::real) return value(-a.real());
    // Negating through integerop makes the lowest 64-bit integer a real instead of overflowing.
    if (isintegral(a)) return integerop(op::sub, 0, tointeger(a));
    if (a.isstring()) return value(-tofloat(a));
    invalidop();
  case op::pos:
    if (a.isarray() || a.isobject()) invalidop();
    return a.isstring() ? value(tofloat(a)) : a;
  case op::lnot:
    if (a.kind() == vkind::boolean || a.isunassigned()) return value(!toboolean(a));
    if (a.isstring()) return value(!toboolean(a));
    // On numbers "not" turns the bits over, so not 5 is -6; the logical meaning is kept for
    // booleans, strings and unassigned values above.
    return value(~tointeger(a));
  default:
    invalidop();
  }
}

// Running

void runstate::idlecheck() {
  // The flag is read again after the idle handler, because that handler may be what sets it.
  // Relaxed order is enough, as no other data is handed over with the flag.
  if (stop->load(std::memory_order_relaxed)) throw stoprun{};
  if (!onidle || !*onidle) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastidle >= std::chrono::milliseconds(idleintervalms)) {
    (*onidle)();
    // Taken after the handler returns, so the time it spent does not count towards the next
    // interval.
    lastidle = std::chrono::steady_clock::now();
    if (stop->load(std::memory_order_relaxed)) throw stoprun{};
  }
}

namespace {

[[noreturn]] void faultat(const node& n, const std::string& msg) { throw runfault{msg, n.line, n.col}; }

// Runs f and turns its unplaced errors into a runfault at n. A runfault or stoprun from deeper
// down matches none of the handlers and goes through unchanged, so the innermost position is the
// one reported. bad_alloc must be caught before std::exception, its base class.
template <class F>
auto positioned(const node& n, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const scriptfault& e) {
    faultat(n, e.what());
  } catch (const std::bad_alloc&) {
    faultat(n, "Out of memory");
  } catch (const std::exception& e) {
    faultat(n, e.what());
  }
}

// A fault raised by a statement's own work (not already placed at an inner node) is placed at it.
// Faults placed already and Stop are no std::exception: they pass through every list unhandled.
[[noreturn]] void placefault(const stmt& s, const std::exception& e) {
  faultat(s, dynamic_cast<const std::bad_alloc*>(&e) ? "Out of memory" : e.what());
}

// Runs a single statement, such as the branch of an if, with the tick and the placing of faults
// that runlist gives to the statements of a list.
flow runone(const stmt& s, runstate& rs) {
  rs.tick();
  try {
    return s.exec(rs);
  } catch (const std::exception& e) {
    placefault(s, e);
  }
}

value converted(const registeredroutine& r, value v) {
  // A routine that set no result yields unassigned whatever its declared kind; it is not turned
  // into 0 or an empty text.
  if (v.isunassigned()) return v;
  switch (r.kind) {
  case resultkind::integer:
    return value(tointeger(v));
  case resultkind::real:
    return value(tofloat(v));
  case resultkind::string:
    return value(textform(v));
  default:
    return v;
  }
}

// A routine of the program may let the event loop run, where Stop can be pressed: the run ends
// right after it.
value stopafter(runstate& rs, value v) {
  if (rs.stop->load(std::memory_order_relaxed)) throw stoprun{};
  return v;
}

value callregistered(const node& at, const registeredroutine& r, const std::vector<exprp>* argnodes,
                     runstate& rs) {
  std::vector<value> args;
  // A null argnodes means that the routine was named without arguments.
  if (argnodes) {
    args.reserve(argnodes->size());
    for (auto& a : *argnodes)
      args.push_back(a->eval(rs));
  }
  return stopafter(rs, positioned(at, [&] {
                     machine m(args);
                     r.fn(m);
                     // A routine marked fpchecked follows the rule of checked(): NaN or an
                     // infinity is a fault only if the real arguments were all finite. Arguments
                     // of other kinds cannot be non-finite and are not looked at.
                     if (r.fpchecked && m.result().kind() == vkind::real) {
                       bool finite = true;
                       for (auto& a : args)
                         if (a.kind() == vkind::real && !std::isfinite(a.real())) finite = false;
                       const double x = m.result().real();
                       if (std::isnan(x) && finite) throw scriptfault("Invalid floating point operation");
                       if (std::isinf(x) && finite) throw scriptfault("Floating point overflow");
                     }
                     return converted(r, std::move(m.result()));
                   }));
}

// Without a stack of its own a run nests calls no deeper than the thread's stack safely allows; with
// it, deeper than any sound recursion of a script goes, short of the memory that its frames take.
constexpr int maxdepthhere = 1000, maxdepth = engine::maxcalldepth;
// What a call may still need below the point where it checks: the frames of the statements and
// expressions of one routine, and the routines of the program it calls.
constexpr std::ptrdiff_t stackreserve = 1 << 20;

value callscript(const node& at, const scriptroutine& r, const std::vector<exprp>* argnodes, runstate& rs) {
  // The address of this local shows how far the stack has grown down towards stacklow. Both limits
  // are tested before the new frame is built: with a limit of 1000, a call made at depth 1000
  // faults. Keep the test first, since the fault itself needs stack to be thrown and handled.
  const char probe = 0;
  const int limit = rs.stacklow ? maxdepth : maxdepthhere;
  if (rs.depth >= limit || (rs.stacklow && &probe - rs.stacklow < stackreserve))
    faultat(at, "Stack overflow: more than " + std::to_string(limit) + " nested calls");
  frame f;
  f.vals.resize(size_t(r.nlocals));
  f.refs.resize(r.params.size(), nullptr);
  // Parameters take the first slots of the frame: a value parameter is kept in vals, a
  // by-reference one in refs under the same index. argnodes may be null only for a routine without
  // parameters, as the loop dereferences it.
  for (size_t k = 0; k < r.params.size(); ++k) {
    const expr& a = *(*argnodes)[k];
    if (r.params[k].byref) {
      // The callee gets the address of the caller's variable, so its writes show there at once. An
      // expression without storage gives null and cannot be passed.
      f.refs[k] = positioned(a, [&] { return a.ref(rs); });
      if (!f.refs[k]) faultat(a, "Variable required");
    } else {
      f.vals[k] = a.eval(rs);
      if (r.params[k].type != vtype::any)
        f.vals[k] = positioned(a, [&] { return typedvalue(std::move(f.vals[k]), r.params[k].type); });
    }
  }
  // The frame is switched only now, because the arguments above name variables of the caller and
  // must be evaluated in its frame.
  frame* caller = rs.fr;
  rs.fr = &f;
  ++rs.depth;
  // Restores frame and depth in a destructor because a fault may leave this call and be caught by
  // a try statement further out, which then goes on in its own frame.
  struct restore {
    runstate& rs;
    frame* caller;
    ~restore() {
      rs.fr = caller;
      --rs.depth;
    }
  } guard{rs, caller};
  // The flow is dropped, so an exit ends this routine and not its caller.
  runlist(r.body, rs);
  return r.resultslot >= 0 ? std::move(f.vals[size_t(r.resultslot)]) : value();
}

[[noreturn]] void classnotvalue(const node& n) { faultat(n, "A class is not a value"); }

}  // namespace

flow runlist(const std::vector<stmtp>& list, runstate& rs) {
  // Remembers the statement at work, so that one try block serves the whole list. It is set before
  // anything in the turn can throw, hence never null in the handler.
  const stmt* current = nullptr;
  try {
    for (auto& s : list) {
      current = s.get();
      rs.tick();
      const flow f = s->exec(rs);
      // The first flow other than normal ends the list and is handed up to the loop or routine
      // that it concerns.
      if (f != flow::normal) return f;
    }
  } catch (const std::exception& e) {
    placefault(*current, e);
  }
  return flow::normal;
}

value namenode::eval(runstate& rs) const {
  switch (kind) {
  case namekind::global:
    return rs.globals[size_t(slot)];
  case namekind::local:
    return rs.fr->vals[size_t(slot)];
  case namekind::localref:
    // A by-reference parameter holds a pointer to the caller's variable, so reading takes one step
    // more than for a local.
    return *rs.fr->refs[size_t(slot)];
  case namekind::constant:
    return constant;
  case namekind::routine:
    return callregistered(*this, *routine, nullptr, rs);
  case namekind::scriptcall:
    return callscript(*this, *script, nullptr, rs);
  default:
    classnotvalue(*this);
  }
}

// Gives the storage behind a name, or null for constants, routines and classes. Callers must test
// for null and raise the fault that fits their case.
value* namenode::ref(runstate& rs) const {
  switch (kind) {
  case namekind::global:
    return &rs.globals[size_t(slot)];
  case namekind::local:
    return &rs.fr->vals[size_t(slot)];
  case namekind::localref:
    return rs.fr->refs[size_t(slot)];
  default:
    return nullptr;
  }
}

void expr::store(runstate& rs, value&& v) const {
  value* t = ref(rs);
  if (!t) faultat(*this, "Left side cannot be assigned to");
  *t = std::move(v);
}

void namenode::store(runstate& rs, value&& v) const {
  value* t = namenode::ref(rs);
  if (!t) faultat(*this, "Left side cannot be assigned to");
  // A value that already has the declared kind is moved in directly; others go through typedvalue,
  // as an integer does when stored in a variable declared real.
  if (decl == vtype::any || (decl == vtype::real && v.kind() == vkind::real) ||
      (decl == vtype::integer && v.kind() == vkind::integer))
    *t = std::move(v);
  else
    *t = positioned(*this, [&] { return typedvalue(std::move(v), decl); });
}

// Hands out the variable itself where there is one, which saves copying long strings and arrays.
// Otherwise the result lives in tmp, so the pointer is good only as long as the caller's tmp.
const value* namenode::peek(runstate& rs, value& tmp) const {
  if (value* v = namenode::ref(rs)) return v;
  tmp = eval(rs);
  return &tmp;
}

value callnode::eval(runstate& rs) const {
  if (script) return callscript(*this, *script, &args, rs);
  return callregistered(*this, *routine, &args, rs);
}

value setnode::eval(runstate& rs) const {
  // The items get the indices 0 to n - 1; an empty list asks for the bounds 0 to -1.
  auto a = std::make_shared<scriptarray>(0, int64_t(items.size()) - 1);
  for (size_t k = 0; k < items.size(); ++k)
    a->items()[k] = items[k]->eval(rs);
  return value(std::move(a));
}

value unarynode::eval(runstate& rs) const {
  value v = a->eval(rs);
  return positioned(*this, [&] { return unaryop(o, v); });
}

// Does the casts once, so that eval can reach names and constants without virtual calls. The
// pointers are borrowed from a and b, so this must run after both are set and again if either is
// replaced.
void binarynode::link() {
  aname = dynamic_cast<const namenode*>(a.get());
  bname = dynamic_cast<const namenode*>(b.get());
  if (auto* c = dynamic_cast<const constnode*>(a.get())) aconst = &c->v;
  if (auto* c = dynamic_cast<const constnode*>(b.get())) bconst = &c->v;
}

namespace {

// The order of two numbers of one kind, when o asks for it.
template <class T>
bool ordered(op o, T i, T j, value& r) {
  switch (o) {
  case op::lt:
    r = value(i < j);
    return true;
  case op::gt:
    r = value(i > j);
    return true;
  case op::le:
    r = value(i <= j);
    return true;
  case op::ge:
    r = value(i >= j);
    return true;
  default:
    // Equality and arithmetic are not handled here; r is left alone and the caller goes on to the
    // general operator.
    return false;
  }
}

inline const value* operand(const expr& e, const namenode* n, const value* c, runstate& rs, value& tmp) {
  if (c) return c;
  // Naming the class in the call bypasses virtual dispatch, which is what the pointers set by
  // link() are for.
  if (n) return n->namenode::peek(rs, tmp);
  return e.peek(rs, tmp);
}

}  // namespace

value binarynode::eval(runstate& rs) const {
  value tx, ty;
  const value* x = operand(*a, aname, aconst, rs, tx);
  const value* y = operand(*b, bname, bconst, rs, ty);
  // The common cases of numbers are kept free of the general dispatch.
  if (x->kind() == vkind::real || y->kind() == vkind::real) {
    if (x->isnumber() && y->isnumber()) {
      const double i = x->kind() == vkind::real ? x->real() : double(x->integer());
      const double j = y->kind() == vkind::real ? y->real() : double(y->integer());
      // Only finite results return from here. Anything else drops out to binaryop below, which
      // computes it again and either raises the right fault or lets through what came from a
      // non-finite operand.
      switch (o) {
      case op::add:
        if (const double r = i + j; std::isfinite(r)) return value(r);
        break;
      case op::sub:
        if (const double r = i - j; std::isfinite(r)) return value(r);
        break;
      case op::mul:
        if (const double r = i * j; std::isfinite(r)) return value(r);
        break;
      case op::fdiv:
        if (const double r = i / j; std::isfinite(r)) return value(r);
        break;
      default:
        if (value r; ordered(o, i, j, r)) return r;
        break;
      }
    }
  } else if (x->kind() == vkind::integer && y->kind() == vkind::integer) {
    const int64_t i = x->integer(), j = y->integer();
    switch (o) {
    case op::add:
    case op::sub:
    case op::mul:
      return integerop(o, i, j);
    case op::idiv:
    case op::mod:
      // A division of 32-bit numbers is several times quicker than one of 64 bits.
      if (j > 0 && i >= 0 && i <= INT32_MAX && j <= INT32_MAX) {
        const uint32_t p = uint32_t(i), q = uint32_t(j);
        return value(int64_t(o == op::idiv ? p / q : p % q));
      }
      // Reached with a negative dividend or numbers beyond 32 bits. Divisors of zero and below are
      // left to binaryop, which has the fault for 0 and the special case of -1.
      if (j > 0) return value(o == op::idiv ? i / j : i % j);
      break;
    case op::eq:
      return value(i == j);
    case op::ne:
      return value(i != j);
    default:
      if (value r; ordered(o, i, j, r)) return r;
      break;
    }
  }
  return positioned(*this, [&] { return binaryop(o, *x, *y); });
}

value andornode::eval(runstate& rs) const {
  value x = a->eval(rs);
  if (x.kind() == vkind::boolean) {
    // Short circuit: with a boolean on the left that already decides the result, the right side is
    // not evaluated, so its calls and faults do not happen.
    if (isand ? !x.boolean() : x.boolean()) return x;
    value y = b->eval(rs);
    return positioned(*this, [&] { return value(toboolean(y)); });
  }
  // With a left side that is not a boolean both sides are always evaluated and combined bitwise: 6
  // and 3 is 2, 6 or 3 is 7.
  value y = b->eval(rs);
  return positioned(*this, [&] {
    const int64_t i = tointeger(x), j = tointeger(y);
    return value(isand ? (i & j) : (i | j));
  });
}

namespace {

// Index values of a[i] or a[i, j], converted to integers.
int readindex(const indexnode& n, runstate& rs, int64_t* out) {
  // Must come before the loop: the callers pass an array of two numbers, and a third index would
  // be written past its end.
  if (n.index.size() > 2) faultat(n, "Wrong number of array indices");
  int k = 0;
  for (auto& e : n.index) {
    value t;
    const value* v = e->peek(rs, t);
    out[k++] = v->kind() == vkind::integer ? v->integer() : positioned(*e, [&] { return tointeger(*v); });
  }
  return k;
}

// The bytes of character i (one-based) of a UTF-8 text; a fault names the index and the length.
std::pair<size_t, size_t> charspan(const std::string& s, int64_t i, bool ascii) {
  // In a text of ASCII characters, the common case, a character is its byte.
  if (ascii && i >= 1 && uint64_t(i) <= s.size()) return {size_t(i - 1), 1};
  int64_t n = 0;
  for (size_t at = 0; at < s.size();) {
    const unsigned char c = s[at];
    // The first byte tells the length of the character. In "aéb" the characters start at bytes 0,
    // 1 and 3, so index 3 gives {3, 1}. An index of 0 or less matches nothing and ends in the
    // fault, by which time n is the full length.
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // A character cut off at the end of the text is clipped, so the span never reaches past the
    // string.
    len = std::min(len, s.size() - at);
    if (++n == i) return {at, len};
    at += len;
  }
  throw scriptfault("String index " + std::to_string(i) + " is out of range: the string has " +
                    std::to_string(n) + (n == 1 ? " character" : " characters"));
}

int stringindex(const indexnode& n, int k) {
  if (k != 1) faultat(n, "A string takes one index");
  return k;
}

}  // namespace

const value* indexnode::peek(runstate& rs, value& tmp) const {
  value t;
  const value* b = base->peek(rs, t);
  int64_t ix[2];
  const int k = readindex(*this, rs, ix);
  if (b->isstring()) {
    stringindex(*this, k);
    const auto [at, len] = positioned(*this, [&] { return charspan(b->str(), ix[0], b->asciitext()); });
    tmp = value(b->str().substr(at, len));
    return &tmp;
  }
  if (!b->isarray()) faultat(*this, "Variable is not an array");
  const value& v = positioned(*this, [&]() -> value& { return b->array()->at(ix, k); });
  // The base was computed into t, which dies on return, so the element is copied out. Otherwise
  // the element belongs to a variable's array and its address can be handed on.
  if (b == &t) {
    tmp = v;
    return &tmp;
  }
  return &v;
}

value indexnode::eval(runstate& rs) const {
  value tmp;
  const value* v = peek(rs, tmp);
  return v == &tmp ? std::move(tmp) : *v;
}

value* indexnode::ref(runstate& rs) const {
  int64_t ix[2];
  // Indices are read before the address of the base is taken, because an index may call a script
  // routine that changes the storage the address points into. store() keeps the same order.
  const int k = readindex(*this, rs, ix);
  value* b = base->ref(rs);
  if (!b) return nullptr;
  // A character is only bytes inside the string, with no value of its own to point at. It can be
  // assigned through store() but not passed by reference.
  if (b->isstring()) faultat(*this, "A character of a string is not a variable");
  if (!b->isarray()) faultat(*this, "Variable is not an array");
  return positioned(*this, [&] { return &b->mutablearray().at(ix, k); });
}

void indexnode::store(runstate& rs, value&& v) const {
  int64_t ix[2];
  const int k = readindex(*this, rs, ix);
  value* b = base->ref(rs);
  if (!b) faultat(*this, "Left side cannot be assigned to");
  positioned(*this, [&] {
    if (b->isstring()) {
      stringindex(*this, k);
      const std::string c = textform(v);
      // The first character must fill the whole text: "é" has two bytes and a span of two, so it
      // passes, while "ab" has a span of one and fails.
      if (c.empty() || charspan(c, 1, false).second != c.size())
        throw scriptfault("One character is required, not '" + c + "'");
      const auto [at, len] = charspan(b->str(), ix[0], b->asciitext());
      // The new character may take more or fewer bytes than the old one, so the string can change
      // its length in bytes.
      b->replacestr(at, len, c);
      return;
    }
    if (!b->isarray()) throw scriptfault("Variable is not an array");
    scriptarray& a = b->mutablearray();
    value& e = a.at(ix, k);
    e = a.elem == vtype::any ? std::move(v) : typedvalue(std::move(v), a.elem);
  });
}

namespace {

// The reference points into the object held by v, so callers keep v in a local for as long as they
// use it.
scriptobject& liveobject(const node& n, const value& v) {
  if (!v.isobject()) faultat(n, v.isunassigned() ? "Object reference is nil" : "Value is not an object");
  scriptobject& o = *v.object();
  if (!o.alive()) faultat(n, "Object has been freed");
  return o;
}

}  // namespace

value membernode::eval(runstate& rs) const {
  if (auto* n = dynamic_cast<const namenode*>(base.get()); n && n->kind == namekind::classref) {
    // A class name allows nothing but Create. The member name is compared in lower case; spelling
    // is kept for messages.
    if (member != "create") faultat(*this, "Unknown member '" + spelling + "' of " + n->cls->name);
    if (int(args.size()) != n->cls->createargs) faultat(*this, "Wrong number of arguments for 'Create'");
    std::vector<value> argv;
    for (auto& a : args)
      argv.push_back(a->eval(rs));
    return positioned(*this, [&] {
      machine m(argv);
      return value(n->cls->create(m));
    });
  }
  value obj = base->eval(rs);
  scriptobject& o = liveobject(*this, obj);
  std::vector<value> argv;
  for (auto& a : args)
    argv.push_back(a->eval(rs));
  value result = positioned(*this, [&] {
    // Free is carried out here for every object and does not reach invoke. The mark is set after
    // release has returned.
    if (member == "free") {
      o.release();
      o.freed = true;
      return value();
    }
    return o.invoke(member, argv);
  });
  return stopafter(rs, std::move(result));
}

void membernode::assign(runstate& rs, const value& v) const {
  value obj = base->eval(rs);
  scriptobject& o = liveobject(*this, obj);
  positioned(*this, [&] { o.assign(member, v); });
}

flow assignstmt::exec(runstate& rs) const {
  // The source is evaluated before the target is looked up, so routines called on the right side
  // have finished by the time an address is taken.
  value v = source->eval(rs);
  if (variable) {
    variable->store(rs, std::move(v));
    return flow::normal;
  }
  if (member) {
    member->assign(rs, v);
    return flow::normal;
  }
  target->store(rs, std::move(v));
  return flow::normal;
}

namespace {

// Whether evaluating e leaves every variable as it was: no routine of the script is called.
bool leavesvariables(const expr* e) {
  if (dynamic_cast<const constnode*>(e)) return true;
  if (auto* n = dynamic_cast<const namenode*>(e)) return n->kind != namekind::scriptcall;
  if (auto* b = dynamic_cast<const binarynode*>(e))
    return leavesvariables(b->a.get()) && leavesvariables(b->b.get());
  if (auto* u = dynamic_cast<const unarynode*>(e)) return leavesvariables(u->a.get());
  if (auto* x = dynamic_cast<const indexnode*>(e)) {
    for (auto& i : x->index)
      if (!leavesvariables(i.get())) return false;
    return leavesvariables(x->base.get());
  }
  if (auto* c = dynamic_cast<const callnode*>(e)) {
    if (c->script) return false;
    for (auto& a : c->args)
      if (!leavesvariables(a.get())) return false;
    return true;
  }
  // A kind of node not listed above counts as one that may change variables. That costs only
  // speed, as the append then runs as a plain assignment.
  return false;
}

}  // namespace

flow appendstmt::exec(runstate& rs) const {
  auto* n = static_cast<const namenode*>(target.get());
  // Decided at the first run, once every name is resolved: operands that call the script's own
  // routines might change v before it is read, so they take the assignment's way.
  if (simple < 0) simple = std::all_of(operands.begin(), operands.end(), leavesvariables);
  value* v = n->ref(rs);
  if (!v || !simple) return assignstmt::exec(rs);
  if (operands.size() == 1) {
    // v := v + x, the counter and the sum of every loop, without the general operator.
    value tmp;
    const value* x = operands[0]->peek(rs, tmp);
    // Integer stays integer here and real stays real below, so the write can skip store() and its
    // conversion to the declared type. On overflow nothing is written and the general operator
    // below takes over, giving a real.
    if (v->kind() == vkind::integer && x->kind() == vkind::integer) {
      int64_t r;
      if (!__builtin_add_overflow(v->integer(), x->integer(), &r)) {
        *v = value(r);
        return flow::normal;
      }
    } else if (v->kind() == vkind::real && x->isnumber()) {
      const double r = v->real() + (x->kind() == vkind::real ? x->real() : double(x->integer()));
      if (std::isfinite(r)) {
        *v = value(r);
        return flow::normal;
      }
    } else if (v->isstring()) {
      // The text is built before the append, so v := v + v reads v while it is still unchanged,
      // and the string grows in place.
      v->appendstr(positioned(*operands[0], [&] { return textform(*x); }));
      return flow::normal;
    }
    // Here the kind may change, as in integer plus real, so the result goes through store() to be
    // brought to the declared type.
    n->store(rs, positioned(*source, [&] { return binaryop(op::add, *v, *x); }));
    return flow::normal;
  }
  // Once the left side is text, each further + joins text. From a number it can change midway: 1 +
  // 2 + 'a' must add first and join afterwards, which the assignment does.
  if (!v->isstring()) return assignstmt::exec(rs);
  for (const expr* e : operands) {
    value tmp;
    const value* x = e->peek(rs, tmp);
    v->appendstr(positioned(*e, [&] { return textform(*x); }));
  }
  return flow::normal;
}

flow ifstmt::exec(runstate& rs) const {
  value c = cond->eval(rs);
  if (toboolean(c)) return runone(*then, rs);
  if (otherwise) return runone(*otherwise, rs);
  return flow::normal;
}

flow casestmt::exec(runstate& rs) const {
  // The selector is evaluated once. Labels are evaluated in order up to the first match, so of
  // overlapping branches the first one wins.
  value s = selector->eval(rs);
  for (auto& b : branches)
    for (auto& l : b.labels) {
      value lo = l.lo->eval(rs);
      bool match;
      if (l.hi) {
        value hi = l.hi->eval(rs);
        // Both ends belong to the range: for 1..5 the value 5 is neither below 1 nor above 5 and
        // matches.
        match = !toboolean(binaryop(op::lt, s, lo)) && !toboolean(binaryop(op::gt, s, hi));
      } else {
        match = valuesequal(s, lo);
      }
      if (match) return runone(*b.body, rs);
    }
  if (hasotherwise) return runlist(otherwise, rs);
  return flow::normal;
}

namespace {

// A loop's body: the statements of a begin ... end run as the loop's own.
struct loopbody {
  const stmt& body;
  const blockstmt* block;
  // The cast is done once per run of the loop and not on each turn.
  explicit loopbody(const stmt& s) : body(s), block(dynamic_cast<const blockstmt*>(&s)) {}
  flow run(runstate& rs) const { return block ? runlist(block->list, rs) : runone(body, rs); }
};

}  // namespace

flow forstmt::exec(runstate& rs) const {
  // Both limits are evaluated once, before the first turn; changing their variables in the body
  // does not move the end.
  const int64_t a = tointeger(from->eval(rs));
  const int64_t b = tointeger(to->eval(rs));
  value* v = var->ref(rs);
  if (!v) faultat(*var, "Variable required");
  // A loop without turns leaves its variable as it was.
  if (down ? a < b : a > b) return flow::normal;
  const loopbody turn(*body);
  // The count is kept in i, so a body that writes to the loop variable changes what it reads but
  // not the number of turns.
  for (int64_t i = a;; down ? --i : ++i) {
    *v = value(i);
    rs.tick();
    const flow f = turn.run(rs);
    if (f == flow::brk) break;
    if (f == flow::exit) return f;
    // The end is tested before stepping. With b at the highest 64-bit integer, a test of i <= b
    // after the step would need a number that does not exist.
    if (i == b) break;
  }
  return flow::normal;
}

flow whilestmt::exec(runstate& rs) const {
  const loopbody turn(*body);
  for (;;) {
    // Ticks on every turn, also for an empty begin ... end, whose list has no statement to tick
    // for it.
    rs.tick();
    value c = cond->eval(rs);
    if (c.kind() == vkind::boolean ? !c.boolean() : !toboolean(c)) return flow::normal;
    const flow f = turn.run(rs);
    if (f == flow::brk) return flow::normal;
    if (f == flow::exit) return f;
  }
}

flow repeatstmt::exec(runstate& rs) const {
  for (;;) {
    rs.tick();
    const flow f = runlist(body, rs);
    if (f == flow::brk) return flow::normal;
    if (f == flow::exit) return f;
    // Reached for any flow but brk and exit, so a turn cut short still tests the condition.
    if (toboolean(cond->eval(rs))) return flow::normal;
  }
}

flow incdecstmt::exec(runstate& rs) const {
  // The amount is evaluated before the address of the target is taken, for it may call a script
  // routine.
  value n = amount ? amount->eval(rs) : value(int64_t(1));
  value* t = target->ref(rs);
  if (!t) faultat(*this, "Variable required");
  *t = binaryop(dec ? op::sub : op::add, *t, value(tointeger(n)));
  return flow::normal;
}

flow trystmt::exec(runstate& rs) const {
  if (isfinally) {
    flow f;
    try {
      f = runlist(body, rs);
    } catch (const runfault&) {
      forgetleftframes(rs.stacklow);
      runlist(handler, rs);
      throw;
    }
    const flow g = runlist(handler, rs);
    // A break or exit inside the finally part replaces the way in which the body ended; otherwise
    // the body's flow carries on.
    return g != flow::normal ? g : f;
  }
  runfault caught;
  try {
    return runlist(body, rs);
  } catch (const runfault& f) {
    // Only the record is copied here, so the handler below runs after the C++ exception is done
    // with, and a fault of its own is an ordinary new one.
    caught = f;
  }
  forgetleftframes(rs.stacklow);
  // The top of this stack is what a bare raise and exceptionmessage() read. Nested handlers add
  // their own entry, and the guard removes it however the handler is left.
  rs.handling.push_back(caught);
  struct pop {
    runstate& rs;
    ~pop() { rs.handling.pop_back(); }
  } guard{rs};
  if (onbody) {
    if (onvar) onvar->store(rs, value(makeexception(caught.message)));
    return runone(*onbody, rs);
  }
  return runlist(handler, rs);
}

flow raisestmt::exec(runstate& rs) const {
  if (!what) {
    if (rs.handling.empty()) faultat(*this, "raise without an exception outside an exception handler");
    // Throws a copy with the message and position of the first fault, so removing the entry on the
    // way out does no harm.
    throw rs.handling.back();
  }
  const value v = what->eval(rs);
  // Of an Exception object only the message travels on; the position is that of this raise. Any
  // other value is raised as its text.
  if (v.isobject() && v.object()->classname() == "Exception") {
    std::vector<value> none;
    faultat(*this, textform(v.object()->invoke("message", none)));
  }
  faultat(*this, positioned(*this, [&] { return textform(v); }));
}

std::string engine::exceptionmessage() const {
  // run_ is set only while execute is at work; outside a run or a handler the message is empty.
  return run_ && !run_->handling.empty() ? run_->handling.back().message : std::string();
}

namespace {

// The start value of a declared variable or array element. Names are compared as they stand, so
// they must come in lower case; a type not known here starts as a default value.
value fillvalue(const std::string& type) {
  switch (typeofname(type)) {
  case vtype::integer:
    return value(int64_t(0));
  case vtype::real:
    return value(0.0);
  default:
    break;
  }
  static const char* strings[] = {"string", "ansistring", "widestring", "unicodestring", "char", "widechar"};
  for (const char* t : strings)
    if (type == t) return value(std::string());
  if (type == "boolean") return value(false);
  return value();
}

value newvalue(const typedesc& t, runstate& rs) {
  if (t.name != "array") return fillvalue(t.name);
  // An array declared without bounds gets no storage yet.
  if (t.bounds.empty()) return value();
  const value fill =
      t.element ? (t.element->name == "array" ? newvalue(*t.element, rs) : fillvalue(t.element->name))
                : value();
  // Bounds are expressions and are evaluated anew each time the declaration runs.
  auto bound = [&](const exprp& e) { return tointeger(e->eval(rs)); };
  arrayptr a;
  if (t.bounds.size() == 1)
    a = std::make_shared<scriptarray>(bound(t.bounds[0].first), bound(t.bounds[0].second), fill);
  else
    a = std::make_shared<scriptarray>(bound(t.bounds[0].first), bound(t.bounds[0].second),
                                      bound(t.bounds[1].first), bound(t.bounds[1].second), fill);
  // Kept so that indexnode::store can convert what is later put into an element.
  if (t.element) a->elem = typeofname(t.element->name);
  return value(std::move(a));
}

}  // namespace

flow declstmt::exec(runstate& rs) const {
  // An initial value wins over the type's start value, and store() still brings it to the declared
  // type.
  value v = init ? init->eval(rs) : type ? newvalue(*type, rs) : value();
  target->store(rs, std::move(v));
  return flow::normal;
}

// The engine

engine::engine() { addenginelibrary(*this); }
engine::~engine() = default;

namespace {

// Changes ASCII letters only, independent of the locale, so the bytes of UTF-8 names stay whole.
std::string lower(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

}  // namespace

void engine::defineroutine(const std::string& name, int argcount, resultkind kind, handler fn,
                           bool fpchecked) {
  // Registering under a known name replaces the entry. The compiled program is dropped because it
  // was resolved against the former tables; the same holds for constants and classes.
  routines_[lower(name)] = registeredroutine{name, argcount, kind, std::move(fn), fpchecked};
  program_.reset();
}

void engine::addconstant(const std::string& name, value v) {
  constants_[lower(name)] = std::move(v);
  program_.reset();
}

void engine::defineclass(const std::string& name, int createargs, classfactory create) {
  classes_[lower(name)] = registeredclass{name, createargs, std::move(create)};
  program_.reset();
}

// Expects a name already in lower case, as the tables are keyed that way. The pointer belongs to
// the table and is null for an unknown name.
const registeredroutine* engine::findroutine(const std::string& n) const {
  auto it = routines_.find(n);
  return it == routines_.end() ? nullptr : &it->second;
}

const value* engine::findconstant(const std::string& n) const {
  auto it = constants_.find(n);
  return it == constants_.end() ? nullptr : &it->second;
}

const registeredclass* engine::findclass(const std::string& n) const {
  auto it = classes_.find(n);
  return it == classes_.end() ? nullptr : &it->second;
}

void engine::setsource(const std::string& text) {
  // A new source is ignored during a run, since dropping the program would destroy the tree being
  // walked.
  if (running_) return;
  source_ = text;
  program_.reset();
}

bool engine::compile() {
  // The program is kept between runs. After a failure none is kept, so the next call compiles
  // again and reports again.
  if (program_) return true;
  try {
    program_ = compileprogram(source_, *this);
    return true;
  } catch (const compilefault& f) {
    if (oncompileerror) oncompileerror(scripterror{f.message, f.line, f.col});
    return false;
  }
}

engine::outcome engine::execute() {
  // Reached when execute is called from within a run, for instance by the idle handler or a
  // registered routine.
  if (running_) return outcome::busy;
  // Cleared before compiling, so that a stop left over from an earlier run does not end this one.
  stop_ = false;
  if (!compile()) return outcome::compileerror;
  running_ = true;
  struct done {
    bool& r;
    ~done() { r = false; }
  } guard{running_};
  runstate rs;
  run_ = &rs;
  // Guards are destroyed in reverse order: run_ is cleared first, then rs goes, and running_ falls
  // last, so run_ never points at a dead runstate.
  struct forget {
    runstate*& r;
    ~forget() { r = nullptr; }
  } unset{run_};
  rs.globals.resize(size_t(program_->nglobals));
  rs.stop = &stop_;
  rs.onidle = &onidle;
  rs.idleintervalms = idleintervalms;
  rs.lastidle = std::chrono::steady_clock::now();
  outcome result = outcome::finished;
  runfault fault;
  // The outcome is only noted inside the function and reported after runonstack has returned, so
  // the error handler does not run on the script's stack.
  runonstack(stackbytes, [&](const char* low) {
    rs.stacklow = low;
    try {
      runlist(program_->main, rs);
    } catch (const runfault& f) {
      fault = f;
      result = outcome::runtimeerror;
    } catch (const stoprun&) {
      result = outcome::stopped;
    } catch (const std::bad_alloc&) {
      // runlist turns running out of memory into a placed fault, but building that fault may
      // itself fail. No statement is known then, so the start of the text is given.
      fault = runfault{"Out of memory", 1, 1};
      result = outcome::runtimeerror;
    }
  });
  // running_ is still set here, so a handler that calls execute gets busy and one that calls
  // setsource has no effect.
  if (result == outcome::runtimeerror && onruntimeerror)
    onruntimeerror(scripterror{fault.message, fault.line, fault.col});
  return result;
}

}  // namespace lumo::script
