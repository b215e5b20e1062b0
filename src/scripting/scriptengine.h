// The script engine: the program registers routines, constants and classes with it, gives it a
// script's text, and runs it. The whole text is compiled before anything runs; compile errors and
// run-time errors reach the two callbacks with their message, line and column, after which the run
// is abandoned without further notice. Runs on the calling thread; onidle lets a window's event
// loop run about every 100 ms, and requeststop ends a run at its next statement.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "scripting/scriptvalue.h"

namespace lumo::script {

enum class resultkind { none, integer, real, string, variant };

// What a routine's handler sees of the running script: its arguments, read unconverted or
// converted, and the result it may set (a result never set reads as unassigned).
class machine {
public:
  explicit machine(std::vector<value>& args) : args_(args) {}
  int argcount() const { return int(args_.size()); }
  const value& arg(int k) const { return args_.at(size_t(k)); }
  std::string argstring(int k) const { return textform(arg(k)); }
  int64_t arginteger(int k) const { return tointeger(arg(k)); }
  double argfloat(int k) const { return tofloat(arg(k)); }
  bool argboolean(int k) const { return toboolean(arg(k)); }
  void setresult(value v) { result_ = std::move(v); }
  value& result() { return result_; }

private:
  std::vector<value>& args_;
  value result_;
};

using handler = std::function<void(machine&)>;
// Makes an object of a class: the arguments are those of Create.
using classfactory = std::function<objectptr(machine&)>;

struct registeredroutine {
  std::string name;  // as registered
  int argcount;
  resultkind kind;
  handler fn;
  // The engine's own numeric functions: a NaN, or an infinity from finite arguments, is an error.
  bool fpchecked = false;
};

struct registeredclass {
  std::string name;
  int createargs;
  classfactory create;
};

struct scripterror {
  std::string message;
  int line = 0, col = 0;
};

struct program;
struct runstate;

class engine {
public:
  // With the engine's own library of routines and constants registered.
  engine();
  ~engine();
  engine(const engine&) = delete;
  engine& operator=(const engine&) = delete;

  // A later registration of a name replaces the earlier one (so the program's routines shadow the
  // engine's own). Names are case-insensitive.
  void defineroutine(const std::string& name, int argcount, resultkind kind, handler fn,
                     bool fpchecked = false);
  void addconstant(const std::string& name, value v);
  void defineclass(const std::string& name, int createargs, classfactory create);

  std::function<void(const scripterror&)> oncompileerror, onruntimeerror;
  std::function<void()> onidle;
  int idleintervalms = 100;
  // The stack a run has for itself (address space; memory is taken only as calls nest), enough for
  // 10^5 nested calls of a routine with a few statements.
  std::size_t stackbytes = std::size_t(4) << 30;
  // How deep the calls of a run may nest on that stack. The address sanitizer loses track of the
  // stack when an exception leaves more than 64 MB of it, so its builds nest less deeply.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr int maxcalldepth = 20000;
#else
  static constexpr int maxcalldepth = 200000;
#endif

  void setsource(const std::string& text);
  // Compiles the source unless it is compiled already; false after reporting a compile error.
  bool compile();
  enum class outcome { finished, compileerror, runtimeerror, stopped, busy };
  // Compiles when needed and runs from the start with fresh variables. A run already under way
  // (reached again through the event loop) is not started a second time.
  outcome execute();
  void requeststop() { stop_ = true; }
  bool running() const { return running_; }

  // The message of the run-time error or raise whose handler is running; empty outside handlers.
  std::string exceptionmessage() const;

  const registeredroutine* findroutine(const std::string& lowername) const;
  const value* findconstant(const std::string& lowername) const;
  const registeredclass* findclass(const std::string& lowername) const;

private:
  std::unordered_map<std::string, registeredroutine> routines_;
  std::unordered_map<std::string, value> constants_;
  std::unordered_map<std::string, registeredclass> classes_;
  std::string source_;
  std::unique_ptr<program> program_;
  std::atomic<bool> stop_{false};
  bool running_ = false;
  runstate* run_ = nullptr;
};

// An object of the class Exception, whose Message is msg.
objectptr makeexception(const std::string& msg);

// The engine's own routines and constants (Abs .. VarIsEmpty); the engine registers them itself.
void addenginelibrary(engine& e);

}  // namespace lumo::script
