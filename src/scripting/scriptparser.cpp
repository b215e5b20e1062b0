/*
 * Turns script text into a program tree in two passes. The parser walks the tokens by recursive
 * descent, building nodes, giving declared names their slots and listing the names and calls it
 * meets. When the whole text is read, the resolver binds those listed nodes to slots, routines,
 * constants or classes, so a routine may be called above its definition and an undeclared name can
 * become a variable. Both passes write into one program object, and an error in either throws a
 * compilefault with a line and column.
 */
#include "scripting/scriptparser.h"

#include <set>

#include "scripting/scriptnodes.h"

namespace lumo::script {

namespace {

// The limit on depth_, which keeps deeply nested text from exhausting the native stack. statement,
// expression and factor each count one, so "x := 1" reaches 3 and "x := (1)" reaches 5; a pair of
// parentheses costs two.
constexpr int maxnesting = 200;

class parser {
public:
  parser(std::vector<token> toks, const engine& eng, program& prog)
      : t_(std::move(toks)), eng_(eng), prog_(prog) {}

  // Declarations, routines and statements may be mixed at the top level. Variable and constant
  // declarations become statements of main too, so they take effect in the order of the text. A
  // closing "begin ... end." is simply a block followed by a full stop.
  void parseprogram() {
    if (peek().iskw("program")) {
      next();
      expectname();
      expect(";");
    }
    while (peek().kind != tokkind::eof) {
      const token& t = peek();
      if (t.iskw("var")) {
        varsection();
      } else if (t.iskw("const")) {
        constsection();
      } else if (t.iskw("procedure") || t.iskw("function")) {
        routine();
      } else if (t.issym(";")) {
        next();
      } else {
        prog_.main.push_back(statement());
        if (accept(";")) continue;
        if (peek().issym(".")) break;  // "end." closes the text
        if (peek().kind == tokkind::eof) break;
        fail("';' expected", peek());
      }
    }
  }

private:
  // Must end with an eof token, because peek and next stop at the last element. The vector is not
  // changed during parsing, so references returned by peek and next stay valid while p_ moves on.
  std::vector<token> t_;
  size_t p_ = 0;
  const engine& eng_;
  program& prog_;
  // The routine whose local declarations and body are being parsed, null in the main program. It
  // decides where slots, types, names and calls are recorded.
  scriptroutine* cur_ = nullptr;
  int depth_ = 0;
  int loops_ = 0;  // loops around the statement being parsed, within its routine

  // Looking past the end gives the last token again; the vector must not be empty, as size() - 1
  // would wrap.
  const token& peek(size_t k = 0) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
  // At the last token the position stays put, so repeated calls keep returning it.
  const token& next() {
    const token& t = t_[p_];
    if (p_ + 1 < t_.size()) ++p_;
    return t;
  }
  bool accept(const char* sym) {
    if (!peek().issym(sym)) return false;
    next();
    return true;
  }
  void expect(const char* sym) {
    if (!accept(sym)) fail(std::string("'") + sym + "' expected", peek());
  }
  void expectkw(const char* kw) {
    if (!peek().iskw(kw)) fail(std::string("'") + kw + "' expected", peek());
    next();
  }
  const token& expectname() {
    if (peek().kind != tokkind::name) fail("Identifier expected", peek());
    return next();
  }
  [[noreturn]] void fail(const std::string& msg, const token& t) { throw compilefault{msg, t.line, t.col}; }

  // Creates a node at the token's position, which the resolver later uses for its error messages.
  template <class N>
  std::unique_ptr<N> make(const token& t) {
    auto n = std::make_unique<N>();
    n->line = t.line;
    n->col = t.col;
    return n;
  }

  // Counts one level for as long as it lives. When the constructor throws, the destructor does not
  // run and depth_ stays one too high, which does no harm because the exception ends the parse.
  struct nestguard {
    explicit nestguard(parser& p) : p_(p) {
      if (++p_.depth_ > maxnesting) p_.fail("Expression or statement nested too deeply", p_.peek());
    }
    ~nestguard() { --p_.depth_; }
    parser& p_;
  };

  // Declarations

  std::map<std::string, int>& slots() { return cur_ ? cur_->locals : prog_.globals; }
  std::map<std::string, bool>& constflags() { return cur_ ? cur_->declaredconst : prog_.globalconst; }
  // Where declaration statements are appended: ahead of the begin block in a routine, among the
  // other statements in the main program.
  std::vector<stmtp>& declarations() { return cur_ ? cur_->body : prog_.main; }

  // Holds just the names with an integer or real type; a name without an entry is untyped.
  std::map<std::string, vtype>& types() { return cur_ ? cur_->localtypes : prog_.globaltypes; }

  // Gives a name the next free slot of the current scope and returns a node that is already
  // resolved, so it is not passed to collect. A routine's name clashes with a global variable but
  // may be hidden by a local one.
  std::unique_ptr<namenode> declare(const token& name, bool isconst, vtype t = vtype::any) {
    auto& s = slots();
    if (s.count(name.text) || (!cur_ && prog_.byname.count(name.text)))
      fail("Identifier redeclared: '" + name.spelling + "'", name);
    const int slot = cur_ ? cur_->nlocals++ : prog_.nglobals++;
    s[name.text] = slot;
    constflags()[name.text] = isconst;
    if (t != vtype::any) types()[name.text] = t;
    auto n = make<namenode>(name);
    n->decl = t;
    n->name = name.text;
    n->spelling = name.spelling;
    n->kind = cur_ ? namekind::local : namekind::global;
    n->slot = slot;
    return n;
  }

  // Array bounds are kept as expressions, not numbers: "array[1..n, 1..4] of double" gives two
  // bound pairs and an element named "double". Without brackets the bounds stay empty. Any name is
  // accepted as a type; one that typeofname does not know leaves the variable untyped.
  std::shared_ptr<typedesc> type() {
    auto d = std::make_shared<typedesc>();
    if (peek().iskw("array")) {
      next();
      d->name = "array";
      if (accept("[")) {
        do {
          auto lo = expression();
          expect("..");
          auto hi = expression();
          d->bounds.emplace_back(std::move(lo), std::move(hi));
        } while (accept(","));
        if (d->bounds.size() > 2) fail("Arrays have one or two dimensions", peek());
        expect("]");
      }
      expectkw("of");
      auto el = type();
      // type() returns a shared pointer but an element is held by a unique one, so the parts are
      // moved into a new description.
      d->element = std::make_unique<typedesc>();
      d->element->name = el->name;
      d->element->bounds = std::move(el->bounds);
      d->element->element = std::move(el->element);
    } else if (peek().kind == tokkind::name) {
      d->name = next().text;
    } else {
      fail("Type expected", peek());
    }
    return d;
  }

  // The section continues while a name is followed by "," or ":". In "x := 1" the ":=" is a symbol
  // of its own, so that statement ends the section.
  void varsection() {
    next();
    do {
      std::vector<token> names{expectname()};
      while (accept(","))
        names.push_back(expectname());
      expect(":");
      auto ty = type();
      exprp init;
      if (accept("=")) init = expression();
      expect(";");
      for (auto& nm : names) {
        auto d = make<declstmt>(nm);
        d->target = declare(nm, false, typeofname(ty->name));
        // Names declared together share one type description.
        d->type = ty;
        if (init && names.size() == 1) d->init = std::move(init);
        declarations().push_back(std::move(d));
      }
    } while (peek().kind == tokkind::name && (peek(1).issym(",") || peek(1).issym(":")));
  }

  // A constant is a slot that a declaration statement fills at run time, so its value may be any
  // expression. The flag set by declare is what makes the resolver refuse assignments to it. A
  // type after the name is parsed and then dropped.
  void constsection() {
    next();
    do {
      const token& nm = expectname();
      if (accept(":")) type();
      expect("=");
      auto d = make<declstmt>(nm);
      d->init = expression();
      expect(";");
      d->target = declare(nm, true);
      declarations().push_back(std::move(d));
    } while (peek().kind == tokkind::name && (peek(1).issym("=") || peek(1).issym(":")));
  }

  // Parses a header, its directives and, unless the routine is declared forward, its local
  // declarations and body. The header is built in a separate object first, because a body may
  // belong to a routine that is already registered.
  void routine() {
    const bool isfunction = next().iskw("function");
    const token& nm = expectname();
    if (prog_.globals.count(nm.text)) fail("Identifier redeclared: '" + nm.spelling + "'", nm);
    auto r = std::make_unique<scriptroutine>();
    r->name = nm.text;
    r->spelling = nm.spelling;
    r->isfunction = isfunction;
    r->line = nm.line;
    r->col = nm.col;
    if (accept("(")) {
      if (!peek().issym(")")) {
        do {
          bool byref = false;
          if (peek().iskw("var") || peek().is(tokkind::name, "out")) {
            byref = true;
            next();
          } else if (peek().iskw("const")) {
            next();
          }
          std::vector<token> names{expectname()};
          while (accept(","))
            names.push_back(expectname());
          const vtype pt = accept(":") ? typeofname(type()->name) : vtype::any;
          for (auto& p : names) {
            if (r->locals.count(p.text)) fail("Identifier redeclared: '" + p.spelling + "'", p);
            // Parameters take the first slots in order, so params[k] is slot k; the resolver
            // relies on this to recognise reference parameters. "f(a, b: double; var c)" gives a
            // 0, b 1, c 2, and the result slot is 3.
            r->locals[p.text] = r->nlocals++;
            r->params.push_back({p.text, byref, pt});
            if (pt != vtype::any) r->localtypes[p.text] = pt;
          }
        } while (accept(";"));
      }
      expect(")");
    }
    if (isfunction) {
      expect(":");
      const vtype rt = typeofname(type()->name);
      r->resultslot = r->nlocals++;
      r->locals["result"] = r->resultslot;
      if (rt != vtype::any) r->localtypes["result"] = rt;
    }
    expect(";");
    bool forward = false;
    static const char* directives[] = {"stdcall", "cdecl", "register", "pascal", "safecall", "overload"};
    // Directives arrive as ordinary names. The calling conventions and "overload" are accepted
    // without effect, "forward" is noted, and "external" is refused.
    for (;;) {
      const token& d = peek();
      if (d.is(tokkind::name, "external")) fail("External library calls are not supported", d);
      bool known = d.is(tokkind::name, "forward");
      for (const char* w : directives)
        known = known || d.is(tokkind::name, w);
      if (!known) break;
      forward = forward || d.text == "forward";
      next();
      // A declaration naming its library after the directives is refused the same way.
      if (peek().is(tokkind::name, "external")) fail("External library calls are not supported", peek());
      expect(";");
    }
    auto found = prog_.byname.find(r->name);
    // A body that is not empty means the routine was already defined; an empty one is a forward
    // declaration still waiting.
    if (found != prog_.byname.end() && !found->second->body.empty())
      fail("Identifier redeclared: '" + nm.spelling + "'", nm);
    if (forward) {
      // A repeated forward declaration is dropped. byname holds bare pointers, while routines owns
      // the objects.
      if (found == prog_.byname.end()) {
        prog_.byname[r->name] = r.get();
        prog_.routines.push_back(std::move(r));
      }
      return;
    }
    // For a routine declared forward, the new contents are moved into the existing object, so the
    // pointer in byname stays valid. The later header replaces the forward one, and calls are
    // checked against it.
    scriptroutine* target = r.get();
    if (found != prog_.byname.end()) {
      // The body of a routine declared forward.
      *found->second = std::move(*r);
      target = found->second;
    } else {
      prog_.byname[r->name] = target;
      prog_.routines.push_back(std::move(r));
    }
    cur_ = target;
    const int outerloops = loops_;
    // A break in the body may refer just to loops of this routine, so the count starts again from
    // zero.
    loops_ = 0;
    // The declarations are appended to the body before the begin block and therefore run first in
    // each call.
    while (peek().iskw("var") || peek().iskw("const")) {
      if (peek().iskw("var"))
        varsection();
      else
        constsection();
    }
    if (!peek().iskw("begin")) fail("'begin' expected", peek());
    auto body = statement();
    target->body.push_back(std::move(body));
    cur_ = nullptr;
    loops_ = outerloops;
    if (!peek().issym(".")) expect(";");
  }

  // Statements

  void collect(namenode* n) { (cur_ ? cur_->names : prog_.names).push_back(n); }
  // These lists hold bare pointers to nodes the tree owns. Moving an exprp leaves its node where
  // it is, so the pointers stay good while the tree is assembled around them. Each routine has its
  // own lists, since names are resolved per scope.
  void collect(callnode* c) { (cur_ ? cur_->calls : prog_.calls).push_back(c); }

  // Stops in front of the closing keyword and leaves it to the caller. "a; end" is valid because
  // the statement after the semicolon is then an empty one.
  std::vector<stmtp> statementlist(const char* endkw, const char* orkw = nullptr) {
    std::vector<stmtp> list;
    for (;;) {
      list.push_back(statement());
      if (accept(";")) continue;
      if (peek().iskw(endkw) || (orkw && peek().iskw(orkw))) break;
      fail("';' expected", peek());
    }
    return list;
  }

  stmtp loopbody() {
    ++loops_;
    auto s = statement();
    --loops_;
    return s;
  }

  // After "on", the statement goes to onbody and an "else" part to handler; without "on", handler
  // is the whole except or finally part.
  stmtp trystatement() {
    const token& t = next();
    auto s = make<trystmt>(t);
    s->body = statementlist("except", "finally");
    s->isfinally = next().text == "finally";
    if (s->isfinally) {
      s->handler = statementlist("end");
    } else if (peek().is(tokkind::name, "on")) {
      next();
      const token& v = expectname();
      // In "on Exception do" the first name is the class itself; with a colon it is the variable
      // and the class follows.
      const token* cls = &v;
      if (accept(":")) {
        cls = &expectname();
        auto n = make<namenode>(v);
        n->name = v.text;
        n->spelling = v.spelling;
        n->target = true;
        // The variable need not be declared: if the scope lacks it, it gets a slot here, and a
        // variable of that name already in the scope is reused.
        if (!slots().count(v.text)) declare(v, false);
        collect(n.get());
        s->onvar = std::move(n);
      }
      if (cls->text != "exception") fail("Unknown exception class '" + cls->spelling + "'", *cls);
      expectkw("do");
      s->onbody = statement();
      // A semicolon is allowed before "else" or "end" here.
      accept(";");
      if (peek().iskw("else")) {
        next();
        s->handler = statementlist("end");
      }
    } else {
      s->handler = statementlist("end");
    }
    expectkw("end");
    return s;
  }

  // Chooses by the first token. The closing word of a surrounding construct is not consumed, so
  // that the caller can check it.
  stmtp statement() {
    nestguard guard(*this);
    const token& t = peek();
    if (t.iskw("begin")) {
      next();
      auto b = make<blockstmt>(t);
      b->list = statementlist("end");
      // statementlist returns just when "end" is next, so no test is needed.
      next();
      return b;
    }
    if (t.iskw("if")) {
      next();
      auto s = make<ifstmt>(t);
      s->cond = expression();
      expectkw("then");
      s->then = statement();
      // The inner statement sees "else" first, so in "if a then if b then s else t" it belongs to
      // the second if.
      if (peek().iskw("else")) {
        next();
        s->otherwise = statement();
      }
      return s;
    }
    if (t.iskw("case")) return casestatement();
    if (t.iskw("for")) {
      next();
      auto s = make<forstmt>(t);
      const token& v = expectname();
      auto n = make<namenode>(v);
      n->name = v.text;
      n->spelling = v.spelling;
      // The loop writes its variable, so the resolver refuses a constant here and counts the name
      // as assigned.
      n->target = true;
      collect(n.get());
      s->var = std::move(n);
      expect(":=");
      s->from = expression();
      if (peek().iskw("downto"))
        s->down = true;
      else if (!peek().iskw("to"))
        fail("'to' or 'downto' expected", peek());
      next();
      s->to = expression();
      expectkw("do");
      s->body = loopbody();
      return s;
    }
    if (t.iskw("while")) {
      next();
      auto s = make<whilestmt>(t);
      s->cond = expression();
      expectkw("do");
      s->body = loopbody();
      return s;
    }
    if (t.iskw("repeat")) {
      next();
      auto s = make<repeatstmt>(t);
      // Counted by hand because the body is a list rather than one statement; the condition after
      // "until" lies outside the count.
      ++loops_;
      s->body = statementlist("until");
      --loops_;
      next();
      s->cond = expression();
      return s;
    }
    if (t.iskw("try")) return trystatement();
    if (t.iskw("raise")) {
      next();
      // A bare raise is recognised by what follows it: a separator, a closing word or the end of
      // the text leaves the expression null.
      auto s = make<raisestmt>(t);
      if (!peek().issym(";") && !peek().iskw("end") && !peek().iskw("else") && !peek().iskw("until") &&
          !peek().iskw("except") && !peek().iskw("finally") && peek().kind != tokkind::eof)
        s->what = expression();
      return s;
    }
    if ((t.iskw("break") || t.iskw("continue")) && loops_ == 0)
      fail("'" + t.text + "' is allowed only inside a loop", t);
    if (t.iskw("break") || t.iskw("continue") || t.iskw("exit")) {
      next();
      auto s = make<flowstmt>(t);
      s->f = t.text == "break" ? flow::brk : t.text == "continue" ? flow::cont : flow::exit;
      return s;
    }
    // An empty statement becomes an empty block, and its token stays for the caller.
    if (t.issym(";") || t.iskw("end") || t.iskw("until") || t.iskw("else") || t.iskw("except") ||
        t.iskw("finally") || t.kind == tokkind::eof)
      return make<blockstmt>(t);
    if (t.kind == tokkind::name) {
      // inc and dec are ordinary names, treated specially just before "(", so a variable may bear
      // either name.
      if ((t.text == "inc" || t.text == "dec") && peek(1).issym("(")) return incdec();
      // An assignment and a call both begin with a designator; the token after it decides which
      // one this is.
      auto d = designator();
      if (peek().issym(":=")) {
        const token& at = next();
        marktarget(d.get(), at);
        auto source = expression();
        if (auto a = appending(d.get(), source.get())) {
          a->line = t.line;
          a->col = t.col;
          // appending returns a statement just when the target is a namenode, so the cast holds.
          // The pointers to target and operands survive the moves below, which pass on ownership
          // without moving the nodes.
          a->variable = static_cast<const namenode*>(d.get());
          a->target = std::move(d);
          a->source = std::move(source);
          return a;
        }
        auto s = make<assignstmt>(t);
        s->member = dynamic_cast<const membernode*>(d.get());
        s->variable = dynamic_cast<const namenode*>(d.get());
        s->target = std::move(d);
        s->source = std::move(source);
        return s;
      }
      // The flag tells the resolver that no result is needed: it admits procedures, and makes a
      // bare variable name an error.
      if (auto* n = dynamic_cast<namenode*>(d.get()))
        n->statement = true;
      else if (auto* c = dynamic_cast<callnode*>(d.get()))
        c->statement = true;
      else if (auto* m = dynamic_cast<membernode*>(d.get()))
        m->statement = true;
      else
        fail("Statement expected", t);
      auto s = make<exprstmt>(t);
      s->call = std::move(d);
      return s;
    }
    fail("Statement expected", t);
  }

  // v := v + a + ...: the operands a, ... when the source has that form, else null.
  static std::unique_ptr<appendstmt> appending(expr* target, expr* source) {
    // "v + a + b" is parsed as (v + a) + b, so the walk down the left side collects b, then a, and
    // ends at v; the list is reversed at the end. "v - a + b" is refused at the minus, and "v :=
    // v" for lack of operands.
    auto* v = dynamic_cast<namenode*>(target);
    if (!v) return nullptr;
    std::vector<const expr*> operands;
    expr* e = source;
    while (auto* b = dynamic_cast<binarynode*>(e)) {
      if (b->o != op::add) return nullptr;
      operands.push_back(b->b.get());
      e = b->a.get();
    }
    auto* first = dynamic_cast<namenode*>(e);
    if (operands.empty() || !first || first->name != v->name) return nullptr;
    auto a = std::make_unique<appendstmt>();
    a->operands.assign(operands.rbegin(), operands.rend());
    return a;
  }

  // Marks the variable an assignment writes; what cannot be assigned is refused here.
  void marktarget(expr* d, const token& at) {
    // Follows indexes down to the name, so "a[i] := 1" marks a. A property target marks no
    // variable, because the object's property is written and not the variable holding it. The
    // resolver uses the mark to refuse constants and to find the variables main assigns.
    if (auto* n = dynamic_cast<namenode*>(d)) {
      n->target = true;
    } else if (auto* ix = dynamic_cast<indexnode*>(d)) {
      marktarget(ix->base.get(), at);
    } else if (auto* m = dynamic_cast<membernode*>(d)) {
      if (!m->args.empty()) fail("Left side cannot be assigned to", at);
    } else {
      fail("Left side cannot be assigned to", at);
    }
  }

  // The target must be a name or an indexed element; a property is refused, although an ordinary
  // assignment accepts one.
  stmtp incdec() {
    const token& t = next();
    auto s = make<incdecstmt>(t);
    s->dec = t.text == "dec";
    expect("(");
    const token& at = peek();
    s->target = designator();
    if (!dynamic_cast<namenode*>(s->target.get()) && !dynamic_cast<indexnode*>(s->target.get()))
      fail("Variable required", at);
    marktarget(s->target.get(), at);
    if (accept(",")) s->amount = expression();
    expect(")");
    return s;
  }

  stmtp casestatement() {
    const token& t = next();
    auto s = make<casestmt>(t);
    s->selector = expression();
    expectkw("of");
    while (!peek().iskw("else") && !peek().iskw("end")) {
      casestmt::branch b;
      // "1, 3..5:" gives two labels: one with lo 1 and no hi, and one with lo 3 and hi 5.
      do {
        casestmt::label l;
        l.lo = expression();
        if (accept("..")) l.hi = expression();
        b.labels.push_back(std::move(l));
      } while (accept(","));
      expect(":");
      b.body = statement();
      s->branches.push_back(std::move(b));
      // The last branch may omit its semicolon before "else" or "end".
      if (!accept(";")) {
        if (!peek().iskw("else") && !peek().iskw("end")) fail("';' expected", peek());
      }
    }
    if (peek().iskw("else")) {
      next();
      s->hasotherwise = true;
      s->otherwise = statementlist("end");
    }
    expectkw("end");
    return s;
  }

  // Expressions, in Pascal's four levels of precedence.

  exprp expression() {
    // Takes at most one comparison. As "and" binds tighter, "a = 1 and b = 2" is read as a = (1
    // and b), and the second "=" is left for the caller to reject; the comparisons need
    // parentheses.
    nestguard guard(*this);
    auto a = simple();
    static const std::pair<const char*, op> rel[] = {{"=", op::eq}, {"<>", op::ne}, {"<", op::lt},
                                                     {">", op::gt}, {"<=", op::le}, {">=", op::ge}};
    for (auto& [s, o] : rel)
      if (peek().issym(s)) {
        const token& t = next();
        auto n = make<binarynode>(t);
        n->o = o;
        n->a = std::move(a);
        n->b = simple();
        // Comes after both operands are in place, since link looks at them for names and
        // constants.
        n->link();
        return n;
      }
    return a;
  }

  // The loop makes the operators left-associative: "a - b - c" becomes (a - b) - c.
  exprp simple() {
    auto a = term();
    for (;;) {
      const token& t = peek();
      if (t.issym("+") || t.issym("-") || t.iskw("xor")) {
        next();
        auto n = make<binarynode>(t);
        n->o = t.text == "+" ? op::add : t.text == "-" ? op::sub : op::bxor;
        n->a = std::move(a);
        n->b = term();
        n->link();
        a = std::move(n);
      } else if (t.iskw("or")) {
        // Has a node type of its own because the right operand may have to stay unevaluated.
        next();
        auto n = make<andornode>(t);
        n->isand = false;
        n->a = std::move(a);
        n->b = term();
        a = std::move(n);
      } else {
        return a;
      }
    }
  }

  // Works like simple, one level tighter, with factors as operands.
  exprp term() {
    auto a = factor();
    for (;;) {
      const token& t = peek();
      op o;
      if (t.issym("*"))
        o = op::mul;
      else if (t.issym("/"))
        o = op::fdiv;
      else if (t.iskw("div"))
        o = op::idiv;
      else if (t.iskw("mod"))
        o = op::mod;
      else if (t.iskw("shl"))
        o = op::shl;
      else if (t.iskw("shr"))
        o = op::shr;
      else if (t.iskw("and")) {
        next();
        auto n = make<andornode>(t);
        n->isand = true;
        n->a = std::move(a);
        n->b = factor();
        a = std::move(n);
        continue;
      } else
        return a;
      next();
      auto n = make<binarynode>(t);
      n->o = o;
      n->a = std::move(a);
      n->b = factor();
      n->link();
      a = std::move(n);
    }
  }

  exprp factor() {
    // Guarded separately, as a run such as "- - - x" recurses here without passing through
    // expression. A sign or "not" binds tightest: "-a * b" is (-a) * b, and "not a = b" is (not a)
    // = b.
    nestguard guard(*this);
    const token& t = peek();
    if (t.iskw("not") || t.issym("-") || t.issym("+")) {
      next();
      auto n = make<unarynode>(t);
      n->o = t.iskw("not") ? op::lnot : t.issym("-") ? op::neg : op::pos;
      n->a = factor();
      return n;
    }
    return primary();
  }

  exprp constant(const token& t, value v) {
    auto n = make<constnode>(t);
    n->v = std::move(v);
    return n;
  }

  exprp primary() {
    const token& t = peek();
    switch (t.kind) {
    case tokkind::integer:
      next();
      return constant(t, value(t.integer));
    case tokkind::real:
      next();
      return constant(t, value(t.real));
    case tokkind::string:
      next();
      return constant(t, value(t.text));
    case tokkind::name:
      return designator();
    default:
      break;
    }
    if (t.iskw("true") || t.iskw("false")) {
      next();
      return constant(t, value(t.text == "true"));
    }
    if (t.iskw("nil")) {
      next();
      return constant(t, value());
    }
    if (t.issym("(")) {
      next();
      // Parentheses leave no node behind; they affect just the shape of the tree.
      auto e = expression();
      expect(")");
      return e;
    }
    if (t.issym("[")) {
      next();
      auto s = make<setnode>(t);
      if (!peek().issym("]")) {
        do
          s->items.push_back(expression());
        while (accept(","));
      }
      expect("]");
      return s;
    }
    // A registered routine may bear a keyword's name: array(2, 3).
    if (t.kind == tokkind::keyword && peek(1).issym("(") && eng_.findroutine(t.text)) return designator();
    fail("Expression expected", t);
  }

  // Empty parentheses give an empty list, so "f()" has no arguments.
  std::vector<exprp> arguments() {
    std::vector<exprp> args;
    expect("(");
    if (!peek().issym(")")) {
      do
        args.push_back(expression());
      while (accept(","));
    }
    expect(")");
    return args;
  }

  // Reads a name or call and then its suffixes, each wrapping what stands before it: in
  // "a[1].b(2)" the member node has the index node as its base.
  exprp designator() {
    const token& t = next();
    exprp d;
    if (peek().issym("(")) {
      auto c = make<callnode>(t);
      c->name = t.text;
      c->spelling = t.spelling.empty() ? t.text : t.spelling;
      c->args = arguments();
      collect(c.get());
      d = std::move(c);
    } else {
      auto n = make<namenode>(t);
      n->name = t.text;
      n->spelling = t.spelling;
      collect(n.get());
      d = std::move(n);
    }
    for (;;) {
      const token& p = peek();
      if (p.issym("[")) {
        next();
        auto ix = make<indexnode>(p);
        ix->base = std::move(d);
        // "a[i, j]" is one node with two indexes, while "a[i][j]" is two nested nodes.
        do
          ix->index.push_back(expression());
        while (accept(","));
        expect("]");
        d = std::move(ix);
      } else if (p.issym(".")) {
        next();
        const token& m = peek();
        // After a full stop a keyword is a valid member name.
        if (m.kind != tokkind::name && m.kind != tokkind::keyword) fail("Identifier expected", m);
        next();
        auto mn = make<membernode>(m);
        mn->base = std::move(d);
        mn->member = m.text;
        mn->spelling = m.spelling.empty() ? m.text : m.spelling;
        if (peek().issym("(")) mn->args = arguments();
        d = std::move(mn);
      } else {
        return d;
      }
    }
  }
};

// Resolution: every name to a slot, constant, routine or class.
class resolver {
public:
  resolver(program& prog, const engine& eng) : prog_(prog), eng_(eng) {}

  // Calls go before names: resolving a call marks the variables passed by reference as targets,
  // and the scan for names that main assigns, like the checks on constants, depends on those
  // marks.
  void run() {
    for (auto* c : prog_.calls)
      call(*c, nullptr);
    for (auto& r : prog_.routines) {
      // A body is empty just when a forward declaration was not followed by a definition.
      if (r->body.empty()) fail("Unsatisfied forward declaration: '" + r->spelling + "'", r->line, r->col);
      for (auto* c : r->calls)
        call(*c, r.get());
    }
    // The main block first: the names it assigns are the script's variables, which routines share;
    // a name it only reads stays its own, and a routine assigning that name has a local of its own.
    for (auto* n : prog_.names)
      if (n->target) assignedinmain_.insert(n->name);
    for (auto* n : prog_.names)
      name(*n, nullptr);
    for (auto& r : prog_.routines)
      for (auto* n : r->names)
        name(*n, r.get());
  }

private:
  program& prog_;
  const engine& eng_;
  // The names main assigns, and the undeclared names it merely reads; routines do not see the
  // global slots of the latter.
  std::set<std::string> assignedinmain_, readonly_;

  [[noreturn]] void fail(const std::string& msg, int line, int col) { throw compilefault{msg, line, col}; }

  // The script's own routines are looked up first and so hide registered ones of the same name.
  // The number of arguments must match exactly in both cases.
  void call(callnode& c, scriptroutine*) {
    auto s = prog_.byname.find(c.name);
    if (s != prog_.byname.end()) {
      const scriptroutine& r = *s->second;
      if (c.args.size() != r.params.size())
        fail("Wrong number of arguments for '" + c.spelling + "'", c.line, c.col);
      if (!r.isfunction && !c.statement) fail("'" + c.spelling + "' gives no result", c.line, c.col);
      for (size_t k = 0; k < r.params.size(); ++k) {
        if (!r.params[k].byref) continue;
        // A reference argument must be a variable or an element of one: for "a[i]" the indexes are
        // peeled off and a is marked as written. An expression such as "a + 1" is refused.
        expr* a = c.args[k].get();
        while (auto* ix = dynamic_cast<indexnode*>(a))
          a = ix->base.get();
        auto* n = dynamic_cast<namenode*>(a);
        if (!n) fail("Variable required", c.args[k]->line, c.args[k]->col);
        n->target = true;
      }
      c.script = &r;
      return;
    }
    if (const auto* reg = eng_.findroutine(c.name)) {
      if (int(c.args.size()) != reg->argcount)
        fail("Wrong number of arguments for '" + c.spelling + "'", c.line, c.col);
      if (reg->kind == resultkind::none && !c.statement)
        fail("'" + c.spelling + "' gives no result", c.line, c.col);
      c.routine = reg;
      return;
    }
    fail("Unknown routine '" + c.spelling + "'", c.line, c.col);
  }

  // Looks a name up as a local, a global, a script routine, a registered constant, a registered
  // routine and a class, in that order; the first match wins. A name found nowhere becomes a
  // variable, unless it stands alone as a statement.
  void name(namenode& n, scriptroutine* r) {
    if (n.kind != namekind::unresolved) return;
    auto cannotassign = [&] { fail("Cannot assign to '" + n.spelling + "'", n.line, n.col); };
    if (r) {
      auto l = r->locals.find(n.name);
      if (l != r->locals.end()) {
        if (n.target && r->declaredconst.count(n.name) && r->declaredconst[n.name]) cannotassign();
        return variable(n, *r, l->second);
      }
      // Inside function f, "f := 5" sets the result. Reading f there falls through to the script
      // routines below and is a recursive call. The node is renamed so that the type lookup finds
      // the entry of "result".
      if (r->isfunction && n.name == r->name && n.target) {
        n.name = "result";
        return variable(n, *r, r->resultslot);
      }
    }
    auto g = prog_.globals.find(n.name);
    // If main merely reads an undeclared x, a routine using x skips main's slot and gets a local
    // of its own.
    if (g != prog_.globals.end() && !(r && readonly_.count(n.name))) {
      if (n.target && prog_.globalconst[n.name]) cannotassign();
      if (n.statement) fail("Unknown routine '" + n.spelling + "'", n.line, n.col);
      n.kind = namekind::global;
      n.slot = g->second;
      auto t = prog_.globaltypes.find(n.name);
      if (t != prog_.globaltypes.end()) n.decl = t->second;
      return;
    }
    auto s = prog_.byname.find(n.name);
    if (s != prog_.byname.end()) {
      if (n.target) cannotassign();
      // A bare name carries no arguments, so it can call just a routine without parameters.
      if (!s->second->params.empty())
        fail("Wrong number of arguments for '" + n.spelling + "'", n.line, n.col);
      if (!s->second->isfunction && !n.statement) fail("'" + n.spelling + "' gives no result", n.line, n.col);
      n.kind = namekind::scriptcall;
      n.script = s->second;
      return;
    }
    if (const value* c = eng_.findconstant(n.name)) {
      if (n.target) cannotassign();
      if (n.statement) fail("Statement expected", n.line, n.col);
      n.kind = namekind::constant;
      n.constant = *c;
      return;
    }
    if (const auto* reg = eng_.findroutine(n.name)) {
      if (n.target) cannotassign();
      if (reg->argcount != 0) fail("Wrong number of arguments for '" + n.spelling + "'", n.line, n.col);
      if (reg->kind == resultkind::none && !n.statement)
        fail("'" + n.spelling + "' gives no result", n.line, n.col);
      n.kind = namekind::routine;
      n.routine = reg;
      return;
    }
    if (const auto* cls = eng_.findclass(n.name)) {
      if (n.target || n.statement) fail("Statement expected", n.line, n.col);
      n.kind = namekind::classref;
      n.cls = cls;
      return;
    }
    if (n.statement) fail("Unknown routine '" + n.spelling + "'", n.line, n.col);
    // A name used without declaration: a variable of the script, or of the routine's call.
    if (!r) {
      // Reached at the first use; later uses in main find the slot in globals.
      if (!assignedinmain_.count(n.name)) readonly_.insert(n.name);
      n.kind = namekind::global;
      n.slot = prog_.globals[n.name] = prog_.nglobals++;
      return;
    }
    // Later uses in the same routine find this slot among its locals. It lies beyond the
    // parameters, so it is not mistaken for a reference.
    const int slot = r->locals[n.name] = r->nlocals++;
    variable(n, *r, slot);
  }

  // A slot below the parameter count is a parameter; one passed by reference is read and written
  // through localref.
  void variable(namenode& n, const scriptroutine& r, int slot) {
    if (n.statement) fail("Unknown routine '" + n.spelling + "'", n.line, n.col);
    n.slot = slot;
    n.kind =
        slot < int(r.params.size()) && r.params[size_t(slot)].byref ? namekind::localref : namekind::local;
    auto t = r.localtypes.find(n.name);
    if (t != r.localtypes.end()) n.decl = t->second;
  }
};

}  // namespace

// Compares with lower-case names. Other types, such as "string" or "array", give any, which the
// callers treat as no declared type.
vtype typeofname(const std::string& name) {
  static const char* integers[] = {"integer", "int64",    "longint",  "cardinal", "byte",
                                   "word",    "smallint", "shortint", "longword", "uint64"};
  static const char* reals[] = {"double", "real", "single", "extended", "currency"};
  for (const char* t : integers)
    if (name == t) return vtype::integer;
  for (const char* t : reals)
    if (name == t) return vtype::real;
  return vtype::any;
}

// The tree keeps pointers to the engine's registered routines and classes, so the engine must
// outlive the program. If either pass throws, the unique pointer frees the partly built tree.
std::unique_ptr<program> compileprogram(const std::string& source, const engine& eng) {
  auto prog = std::make_unique<program>();
  parser(tokenize(source), eng, *prog).parseprogram();
  resolver(*prog, eng).run();
  return prog;
}

}  // namespace lumo::script
