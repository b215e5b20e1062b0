// The expression and statement nodes of the syntax tree beyond names and calls; the parser builds
// them and scriptengine.cpp evaluates them.
#pragma once

#include "scripting/scriptparser.h"

namespace lumo::script {

enum class op { add, sub, mul, fdiv, idiv, mod, shl, shr, bxor, eq, ne, lt, gt, le, ge, neg, pos, lnot };

struct constnode final : expr {
  value v;
  value eval(runstate&) const override { return v; }
  const value* peek(runstate&, value&) const override { return &v; }
};

// [a, b, c]: an array indexed from 0, as sets of dialog buttons are written.
struct setnode : expr {
  std::vector<exprp> items;
  value eval(runstate& rs) const override;
};

struct unarynode : expr {
  op o;
  exprp a;
  value eval(runstate& rs) const override;
};

struct binarynode : expr {
  op o;
  exprp a, b;
  // Operands that are names or constants, read without a virtual call.
  const namenode *aname = nullptr, *bname = nullptr;
  const value *aconst = nullptr, *bconst = nullptr;
  void link();
  value eval(runstate& rs) const override;
  const value* peek(runstate& rs, value& tmp) const override {
    tmp = eval(rs);
    return &tmp;
  }
};

// "and" and "or": short-circuit on Booleans, bitwise on integers.
struct andornode : expr {
  bool isand;
  exprp a, b;
  value eval(runstate& rs) const override;
};

struct indexnode : expr {
  exprp base;
  std::vector<exprp> index;
  value eval(runstate& rs) const override;
  value* ref(runstate& rs) const override;
  const value* peek(runstate& rs, value& tmp) const override;
  void store(runstate& rs, value&& v) const override;
};

// obj.member, obj.member(args), Class.Create(args).
struct membernode : expr {
  exprp base;
  std::string member, spelling;
  std::vector<exprp> args;
  bool statement = false;
  value eval(runstate& rs) const override;
  void assign(runstate& rs, const value& v) const;
};

struct assignstmt : stmt {
  exprp target, source;
  const membernode* member = nullptr;  // the target, when it is an object's property
  const namenode* variable = nullptr;  // the target, when it is a name
  flow exec(runstate& rs) const override;
};

// v := v + a + b ...: when v holds a text, the operands are appended to it where it is, so that a
// text grows in amortised constant time per append; otherwise it is the assignment it reads as.
struct appendstmt : assignstmt {
  std::vector<const expr*> operands;  // a, b, ... (parts of source)
  mutable int simple = -1;            // whether no operand calls a routine of the script; -1 unknown
  flow exec(runstate& rs) const override;
};

struct exprstmt : stmt {
  exprp call;
  flow exec(runstate& rs) const override {
    call->eval(rs);
    return flow::normal;
  }
};

struct blockstmt : stmt {
  std::vector<stmtp> list;
  flow exec(runstate& rs) const override { return runlist(list, rs); }
};

struct ifstmt : stmt {
  exprp cond;
  stmtp then, otherwise;
  flow exec(runstate& rs) const override;
};

struct casestmt : stmt {
  struct label {
    exprp lo, hi;  // hi null for a single value
  };
  struct branch {
    std::vector<label> labels;
    stmtp body;
  };
  exprp selector;
  std::vector<branch> branches;
  std::vector<stmtp> otherwise;
  bool hasotherwise = false;
  flow exec(runstate& rs) const override;
};

struct forstmt : stmt {
  exprp var, from, to;
  bool down = false;
  stmtp body;
  flow exec(runstate& rs) const override;
};

struct whilestmt : stmt {
  exprp cond;
  stmtp body;
  flow exec(runstate& rs) const override;
};

struct repeatstmt : stmt {
  std::vector<stmtp> body;
  exprp cond;
  flow exec(runstate& rs) const override;
};

// try ... except ... end and try ... finally ... end. A handler "on E: Exception do" gives E the
// exception; the run-time errors of the body and the messages of raise are caught alike.
struct trystmt : stmt {
  std::vector<stmtp> body;
  bool isfinally = false;
  std::vector<stmtp> handler;  // the except part, or the finally part
  exprp onvar;                 // E of "on E: Exception do", or null
  stmtp onbody;                // the statement of "on ... do", or null
  flow exec(runstate& rs) const override;
};

// raise with a message or an exception object; alone, inside a handler, raises its exception again.
struct raisestmt : stmt {
  exprp what;
  flow exec(runstate& rs) const override;
};

struct flowstmt : stmt {
  flow f;
  flow exec(runstate&) const override { return f; }
};

struct incdecstmt : stmt {
  exprp target, amount;  // amount null: 1
  bool dec = false;
  flow exec(runstate& rs) const override;
};

// A declared variable or constant taking its first value where the declaration stands.
struct declstmt : stmt {
  exprp target;
  std::shared_ptr<typedesc> type;  // a variable: arrays are made, other types start unassigned
  exprp init;                      // a constant's value or a variable's initial value
  flow exec(runstate& rs) const override;
};

// Operators on values, shared by the nodes and the library.
value binaryop(op o, const value& a, const value& b);
value unaryop(op o, const value& a);
value integerop(op o, int64_t x, int64_t y);
bool valuesequal(const value& a, const value& b);

}  // namespace lumo::script
