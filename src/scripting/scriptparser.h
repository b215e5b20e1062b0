// The syntax tree of a compiled script and the parser that builds it. Every node carries its
// one-based line and column; names are resolved to slots, constants, routines or classes before the
// run, so the evaluator never looks a name up.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scripting/scriptengine.h"
#include "scripting/scriptlexer.h"

namespace lumo::script {

struct runstate;
struct scriptroutine;

enum class flow { normal, brk, cont, exit };

struct node {
  int line = 1, col = 1;
  virtual ~node() = default;
};

struct expr : node {
  virtual value eval(runstate& rs) const = 0;
  // The storage an assignment writes; null for what cannot be assigned.
  virtual value* ref(runstate&) const { return nullptr; }
  // Reads without copying where the value already lives somewhere (variables).
  virtual const value* peek(runstate& rs, value& tmp) const {
    tmp = eval(rs);
    return &tmp;
  }
  // An assignment to it, converting to the declared type of what it names.
  virtual void store(runstate& rs, value&& v) const;
};
using exprp = std::unique_ptr<expr>;

struct stmt : node {
  virtual flow exec(runstate& rs) const = 0;
};
using stmtp = std::unique_ptr<stmt>;

enum class namekind { unresolved, global, local, localref, constant, routine, scriptcall, classref };

// A name standing alone: a variable, a constant, a call without arguments or a class.
struct namenode final : expr {
  std::string name, spelling;
  bool target = false;     // written by an assignment, a for loop, Inc/Dec or a var argument
  bool statement = false;  // stands as a call statement
  namekind kind = namekind::unresolved;
  int slot = -1;
  value constant;
  const registeredroutine* routine = nullptr;
  const scriptroutine* script = nullptr;
  const registeredclass* cls = nullptr;

  vtype decl = vtype::any;  // the declared type of the variable it names

  value eval(runstate& rs) const override;
  value* ref(runstate& rs) const override;
  const value* peek(runstate& rs, value& tmp) const override;
  void store(runstate& rs, value&& v) const override;
};

// A call with its arguments in parentheses.
struct callnode : expr {
  std::string name, spelling;
  std::vector<exprp> args;
  bool statement = false;
  const registeredroutine* routine = nullptr;
  const scriptroutine* script = nullptr;
  value eval(runstate& rs) const override;
};

struct typedesc {
  std::string name;                             // element type, lower case
  std::vector<std::pair<exprp, exprp>> bounds;  // empty: no array
  std::unique_ptr<typedesc> element;            // for arrays: the element's type
};

struct scriptroutine {
  std::string name, spelling;
  bool isfunction = false;
  int line = 1, col = 1;
  struct param {
    std::string name;
    bool byref;
    vtype type = vtype::any;
  };
  std::vector<param> params;
  std::vector<stmtp> body;  // local declarations first, then the statements
  std::map<std::string, int> locals;
  std::map<std::string, bool> declaredconst;  // local constants
  std::map<std::string, vtype> localtypes;    // declared types of locals, parameters and the result
  int nlocals = 0;
  int resultslot = -1;
  std::vector<namenode*> names;
  std::vector<callnode*> calls;
};

struct program {
  std::vector<std::unique_ptr<scriptroutine>> routines;
  std::map<std::string, scriptroutine*> byname;
  std::vector<stmtp> main;
  std::map<std::string, int> globals;
  std::map<std::string, bool> globalconst;
  std::map<std::string, vtype> globaltypes;
  int nglobals = 0;
  std::vector<namenode*> names;
  std::vector<callnode*> calls;
};

// The declared type of a type name in lower case.
vtype typeofname(const std::string& name);

// Parses and resolves; throws compilefault at the first error.
std::unique_ptr<program> compileprogram(const std::string& source, const engine& eng);

// The state of one run.
struct frame {
  std::vector<value> vals;
  std::vector<value*> refs;
};

struct runfault {
  std::string message;
  int line = 1, col = 1;
};
struct stoprun {};

struct runstate {
  std::vector<value> globals;
  frame* fr = nullptr;
  int depth = 0;
  uint32_t ticks = 0;
  std::chrono::steady_clock::time_point lastidle;
  const std::atomic<bool>* stop = nullptr;
  const std::function<void()>* onidle = nullptr;
  int idleintervalms = 100;
  std::vector<runfault> handling;  // the exceptions whose handlers are running, innermost last
  const char* stacklow = nullptr;  // the end of the run's own stack; null on the thread's stack

  // At every statement and loop turn; every 256th looks for a stop request, which ends the run, and
  // now and then lets the event loop run.
  void tick() {
    if ((++ticks & 255) == 0) idlecheck();
  }
  void idlecheck();
};

flow runlist(const std::vector<stmtp>& list, runstate& rs);

}  // namespace lumo::script
