// The language as scripts use it, without any window: programs and the lines they print through a
// routine the test registers.
#include <gtest/gtest.h>

#include "numlib/numtext.h"
#include "scripting/scriptengine.h"

namespace lumo::script {
namespace test_scriptengine {

// Runs small programs through the script engine and compares what they leave behind with expected
// text. Each test puts a script into a runner, whose print routine collects the printed texts
// while two engine callbacks turn reported errors into plain event records. The tests then compare
// the joined prints, the kind, message and place of the errors, or the outcome that run returns.
// The tables of cases come first; single tests follow for handler messages, the decimal separator,
// registered routines and stopping a loop.
struct event {
  std::string kind;  // "compile" or "runtime"
  std::string message;
  int line, col;
};

// The routine and both callbacks capture this, so a runner has to stay at the address where it was
// constructed; a copy or a move would leave them writing into the old object.
struct runner {
  engine eng;
  std::vector<std::string> printed;
  std::vector<event> errors;

  runner() {
    // The 1 is the number of arguments a call must have, which is why print(1, 2) is expected to
    // fail at compile time. Numbers reach the list through argstring, so the expected outputs also
    // pin down how the engine turns numbers and Booleans into text.
    eng.defineroutine("print", 1, resultkind::none,
                      [this](machine& m) { printed.push_back(m.argstring(0)); });
    // A registered constant can be read under any capitalisation, as PRINT(PI) shows, but
    // assigning to it is a compile error.
    eng.addconstant("pi", value(3.141592653589793));
    // Compile and run-time errors go into one list in order of arrival, with the kind telling them
    // apart, so one size check covers both sorts.
    eng.oncompileerror = [this](const scripterror& e) {
      errors.push_back({"compile", e.message, e.line, e.col});
    };
    eng.onruntimeerror = [this](const scripterror& e) {
      errors.push_back({"runtime", e.message, e.line, e.col});
    };
  }
  // Neither list is cleared here, so a second run on the same runner appends to what the first one
  // left. Tests that run twice clear errors themselves where the count matters.
  engine::outcome run(const std::string& text) {
    eng.setsource(text);
    return eng.execute();
  }
};

// The bar follows each text instead of standing between texts. That keeps no output ("") apart
// from one empty text ("|"), which is what printing the unassigned u in the first table relies on.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v)
    s += x + "|";
  return s;
}

// These scripts must end normally as well as print the right text. Several results hang on one
// rule: -7 mod 3 is -1 because the quotient is cut to -2 and -7 + 6 remains, Round(2.5) is 2 and
// Round(3.5) is 4 because halves go to the even number, and 1 shl 4 + 1 is 17 because shl binds
// tighter than the plus.
TEST(ScriptLanguage, ProgramsPrintWhatPascalGives) {
  // Pairs of script and expected joined prints. The recursive functions cover both ways to return
  // a value, through Result and through the function's own name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x := 7; print(x div 2); print(x / 2); print(-7 mod 3)", "3|3.5|-1|"},
      {"s := 0; for i := 1 to 10 do s := s + i; print(s)", "55|"},
      {"for i := 3 downto 1 do print(i)", "3|2|1|"},
      {"i := 10; repeat i := i - 3 until i < 0; print(i)", "-2|"},
      {"function f(n: Integer): Integer;\nbegin\n  if n <= 1 then Result := 1 else Result := n * f(n - "
       "1)\nend;\n"
       "print(f(10))",
       "3628800|"},
      {"function g(n: Integer): Integer; begin if n = 0 then g := 1 else g := 2 * g(n - 1) end; print(g(5))",
       "32|"},
      {"procedure p(var a: Integer; b: Integer); begin a := a + b; b := 0 end;\nk := 1; m := 2; p(k, m); "
       "print(k); print(m)",
       "3|2|"},
      {"print('it''s' + \"a\" + #66 + 1.5)", "it'saB1.5|"},
      {"print((1 < 2) and not (3 = 4)); print(0.1 + 0.2)", "True|0.3|"},
      {"var a: array[0..2] of Double; a[2] := 1.5; print(a[0] + a[2]); print(VarArrayLowBound(a, 1))",
       "1.5|0|"},
      {"case 3 of 1: print('one'); 2, 3: print('two or three') else print('other') end", "two or three|"},
      {"i := 0; while True do begin i := i + 1; if i = 5 then break end; print(i)", "5|"},
      {"print(u); print(Round(2.5)); print(Round(3.5)); PRINT(PI)", "|2|4|3.14159265358979|"},
      // Precedence, integer division toward zero, shifts and bitwise operators on integers.
      {"print(2 + 3 * 4); print(-2 * 3); print(-7 div 2); print(7 mod -3); print(1 shl 4 + 1); print(6 and "
       "3); "
       "print(6 or 3); print(6 xor 3); print(not 0)",
       "14|-6|-3|1|17|2|7|5|-1|"},
      {"print($FF); print(1/3); print(2.5e3); print(Trunc(-2.7)); print(Int(-2.7)); print(Frac(2.25))",
       "255|0.333333333333333|2500|-2|-2|0.25|"},
      // Comments of the three kinds, a program line and the closing "end.".
      {"program demo;\n{ a comment }\n(* another\n one *)\nbegin // the end\n  print(1)\nend.\nprint(2)",
       "1|"},
      {"for i := 1 to 5 do begin if i = 2 then continue; if i = 4 then break; print(i) end", "1|3|"},
      {"procedure q; begin print('a'); exit; print('b') end; q; print('c')", "a|c|"},
      {"const n = 3; var m: array[1..n, 1..2] of Integer; m[n, 2] := 7; print(m[3, 2] + m[1, 1]); "
       "print(VarArrayHighBound(m, 2)); print(VarArrayDimCount(m))",
       "7|2|2|"},
      {"var t: array[1..2] of string; print(Length(t[1])); t[1] := 'abc'; print(Copy(t[1], 2, 5)); "
       "print(Pos('c', t[1])); print(UpperCase(t[1]) + LowerCase('XY') + Trim('  z '))",
       "0|bc|3|ABCxyz|"},
      {"print(IntToStr(12) + FloatToStr(0.5)); print(StrToInt('-42') + 1); print(StrToFloat('2.5') * 2); "
       "print(Chr(65) + IntToStr(Ord('a'))); print(Odd(3)); print(Abs(-4)); print(Sqr(1.5))",
       "120.5|-41|5|A97|True|4|2.25|"},
      // A text compares with a text; case labels may be ranges.
      {"if 'abc' < 'abd' then print('less'); case 7 of 1..5: print('low'); 6..9: print('high') end",
       "less|high|"},
      // Arrays are values: a copy does not change with the original.
      {"var a: array[1..2] of Integer; b := a; a[1] := 5; print(b[1]); print(a[1]); print(VarIsArray(b)); "
       "print(VarIsEmpty(zz))",
       "0|5|True|True|"},
      // An undeclared name first assigned in a routine is that call's own; one the main block uses is shared.
      {"procedure r; begin t := 5; shared := 9 end; shared := 1; r; print(t); print(shared)", "|9|"},
      // Characters beyond ASCII count as one, read and written alike.
      {"s := 'añb'; print(s[2]); print(Length(s)); s[2] := 'n'; print(s); s[3] := 'é'; print(s); print(s[3] "
       "+ s[1])",
       "ñ|3|anb|ané|éa|"},
      {"x := 1; Inc(x); Inc(x, 10); Dec(x, 2); print(x); var v: array[1..2] of Integer; Inc(v[2], 3); "
       "print(v[2])",
       "10|3|"},
  };
  for (auto& [text, expected] : cases) {
    // A fresh runner for each case keeps variables and printed texts of one script out of the
    // next.
    runner r;
    // The outcome may differ from finished without an error having been reported, so the message
    // looks at the list before reading its first entry.
    EXPECT_EQ(r.run(text), engine::outcome::finished)
        << text << (r.errors.empty() ? "" : " " + r.errors[0].message);
    EXPECT_EQ(joined(r.printed), expected) << text;
  }
}

// Programs that Free Pascal runs as well, with what it printed: each program was compiled once with
// "fpc -Mdelphi" under {$R+}{$Q+} and "uses SysUtils", print being a procedure that calls writeln,
// and its output pasted here. Where Free Pascal stops with a run-time error, the script ends with
// the same error at the same line.
TEST(ScriptLanguage, ProgramsPrintWhatFreePascalPrints) {
  // One program with its expected prints and, where it has one, the error that ends it.
  struct fpcase {
    const char* name;
    const char* text;
    // Written in the form joined gives, with a bar after each printed text.
    const char* printed;
    struct {
      // Null when the program is to end without an error; the empty braces in the table leave it
      // so, and the loop below branches on it.
      const char* message;
      int line;
    } error;
  };
  const std::vector<fpcase> cases = {
      {"fact",
       "var f: real; i: integer;\n"
       "begin\n"
       "  f := 1;\n"
       "  for i := 1 to 25 do f := f * i;\n"
       "  print(FloatToStr(f));\n"
       "end.\n",
       "1.5511210043331E25|",
       {}},
      {"pow2",
       "var x: double; i: integer;\n"
       "begin\n"
       "  x := 1;\n"
       "  for i := 1 to 64 do x := x * 2;\n"
       "  print(FloatToStr(x));\n"
       "end.\n",
       "1.84467440737096E19|",
       {}},
      {"pow10",
       "var x: real; i: integer;\n"
       "begin\n"
       "  x := 1;\n"
       "  for i := 1 to 300 do x := x * 10;\n"
       "  print(FloatToStr(x));\n"
       "  for i := 1 to 100 do x := x * 10;\n"
       "  print(FloatToStr(x));\n"
       "end.\n",
       "1E300|",
       {"Floating point overflow", 6}},
      {"intsem",
       "var n, k: integer; r: real; s: single;\n"
       "begin\n"
       "  n := 17; k := -17;\n"
       "  print(IntToStr(n div 5) + ' ' + IntToStr(n mod 5) + ' ' + IntToStr(k div 5) + ' ' + IntToStr(k mod "
       "5));\n"
       "  r := 7; s := 3;\n"
       "  print(FloatToStr(r / 2) + ' ' + FloatToStr(r * 1e300) + ' ' + FloatToStr(s / 4));\n"
       "end.\n",
       "3 2 -3 -2|3.5 7E300 0.75|",
       {}},
      {"strix",
       "var s, t: string; i: integer;\n"
       "begin\n"
       "  s := 'hello';\n"
       "  t := '';\n"
       "  for i := Length(s) downto 1 do t := t + s[i];\n"
       "  print(t);\n"
       "  s[1] := 'J';\n"
       "  s[Length(s)] := '!';\n"
       "  print(s + ' ' + s[2] + IntToStr(Ord(s[3])));\n"
       "end.\n",
       "olleh|Jell! e108|",
       {}},
      {"tryforms",
       "var x: integer;\n"
       "begin\n"
       "  try\n"
       "    x := 0;\n"
       "    print(IntToStr(10 div x));\n"
       "    print('not reached');\n"
       "  except\n"
       "    on E: Exception do print('caught: ' + E.Message);\n"
       "  end;\n"
       "  try\n"
       "    print('body');\n"
       "  finally\n"
       "    print('finally');\n"
       "  end;\n"
       "  try\n"
       "    try\n"
       "      raise Exception.Create('boom');\n"
       "    finally\n"
       "      print('cleanup');\n"
       "    end;\n"
       "  except\n"
       "    on E: Exception do print('outer: ' + E.Message);\n"
       "  end;\n"
       "  for x := 1 to 3 do\n"
       "    try\n"
       "      if x = 2 then continue;\n"
       "      print(IntToStr(x));\n"
       "    finally\n"
       "      print('f' + IntToStr(x));\n"
       "    end;\n"
       "  print('end');\n"
       "end.\n",
       "caught: Division by zero|body|finally|cleanup|outer: boom|1|f1|f2|3|f3|end|",
       {}},
      {"reraise",
       "procedure check(n: integer);\n"
       "begin\n"
       "  if n > 2 then raise Exception.Create('too big: ' + IntToStr(n));\n"
       "  print('ok ' + IntToStr(n));\n"
       "end;\n"
       "var i: integer;\n"
       "begin\n"
       "  try\n"
       "    for i := 1 to 5 do\n"
       "      try\n"
       "        check(i);\n"
       "      except\n"
       "        on E: Exception do begin print('inner ' + E.Message); if i = 4 then raise; end;\n"
       "      end;\n"
       "  except\n"
       "    on E: Exception do print('outer ' + E.Message);\n"
       "  end;\n"
       "end.\n",
       "ok 1|ok 2|inner too big: 3|inner too big: 4|outer too big: 4|",
       {}},
      {"deep",
       "function depth(n: integer): integer;\n"
       "begin\n"
       "  if n = 0 then depth := 0 else depth := depth(n - 1) + 1;\n"
       "end;\n"
       "begin\n"
       "  print(IntToStr(depth(100000)));\n"
       "end.\n",
       "100000|",
       {}},
      {"appends",
       "var s: string; i: integer;\n"
       "begin\n"
       "  s := '';\n"
       "  for i := 1 to 1000000 do s := s + Chr(65 + i mod 26);\n"
       "  print(IntToStr(Length(s)) + ' ' + Copy(s, 999990, 11));\n"
       "end.\n",
       "1000000 EFGHIJKLMNO|",
       {}},
      {"uncaught",
       "begin\n"
       "  print('a');\n"
       "  raise Exception.Create('boom');\n"
       "  print('b');\n"
       "end.\n",
       "a|",
       {"boom", 3}},
  };
  // The program "deep" starts at n = 100000 and calls itself down to n = 0, which makes 100001
  // calls nested in one another. It is skipped where maxcalldepth is smaller than that. The name
  // is wrapped in a std::string because comparing two char pointers would compare addresses.
  for (auto& c : cases) {
    // Builds with the address sanitizer nest calls less deeply.
    if (std::string(c.name) == "deep" && engine::maxcalldepth < 100001) continue;
    runner r;
    // The outcome is left unchecked because pow10 and uncaught are meant to end in an error; the
    // error list decides below.
    r.run(c.text);
    // Checked for failing programs too: what was printed before the error has to be there, and
    // nothing after it.
    EXPECT_EQ(joined(r.printed), c.printed) << c.name;
    if (c.error.message) {
      // ASSERT leaves the test at once, which protects the reads of errors[0] that follow when the
      // list is empty.
      ASSERT_EQ(r.errors.size(), 1u) << c.name;
      EXPECT_EQ(r.errors[0].kind, "runtime") << c.name;
      EXPECT_EQ(r.errors[0].message, c.error.message) << c.name;
      EXPECT_EQ(r.errors[0].line, c.error.line) << c.name;
    } else {
      // The streamed text is evaluated only when the expectation fails, and then the list has a
      // first entry, so reading errors[0] here is sound.
      EXPECT_TRUE(r.errors.empty()) << c.name << ": " << r.errors[0].message << " line " << r.errors[0].line;
    }
  }
}

// Numbers as the script holds them: undeclared variables follow what they are given, integers
// going on in doubles past the 64-bit range; declared ones keep their type.
TEST(ScriptLanguage, NumbersKeepTheirDeclaredTypeAndIntegersGrowIntoDoubles) {
  // In the second case x / 2 is 2^63, and 9223372036854775807 becomes the same double when the two
  // are subtracted, hence 0. Abs of -2^63 gives 2^63, one more than an Int64 holds, so it too
  // turns into a double, as does 4294967296 squared, which is 2^64. In a variable declared
  // Integer, 7.0 still works with div and mod, and 2.5 is stored as 2.
  const std::vector<std::pair<std::string, std::string>> cases = {
      // 25! = 15511210043330985984000000; 2^64 = 18446744073709551616; 10^400 overflows a double.
      {"f := 1; for i := 1 to 25 do f := f * i; print(f)", "1.5511210043331E25|"},
      {"x := 1; for i := 1 to 64 do x := x * 2; print(x); print(x / 2 - 9223372036854775807)",
       "1.84467440737096E19|0|"},
      {"x := 9223372036854775807; print(x); x := x + 1; print(x); y := -x - 1; print(y)",
       "9223372036854775807|9.22337203685478E18|-9.22337203685478E18|"},
      {"var r: Double; r := 7; print(r / 2); r := 7 div 2; print(r); print(VarIsArray(r))", "3.5|3|False|"},
      {"var n: Integer; n := 7.0; print(n div 2); print(n mod 4); n := 2.5; print(n)", "3|3|2|"},
      {"function half(x: Double): Double; begin half := x / 2 end; print(half(3))", "1.5|"},
      {"var a: array[1..2] of Double; a[1] := 1; a[2] := 3; print(a[1] + a[2] / 2)", "2.5|"},
      {"print(Abs(-9223372036854775807 - 1)); print(Sqr(4294967296))",
       "9.22337203685478E18|1.84467440737096E19|"},
  };
  for (auto& [text, expected] : cases) {
    runner r;
    r.run(text);
    EXPECT_TRUE(r.errors.empty()) << text << ": " << (r.errors.empty() ? "" : r.errors[0].message);
    EXPECT_EQ(joined(r.printed), expected) << text;
  }
}

// The handler's text is the run-time error's own, the one a script without a try shows before "; Line".
TEST(ScriptLanguage, AnExceptHandlerReadsTheErrorsMessage) {
  // One script runs through four separate rules, so a change in any of them shows up in the single
  // joined text below.
  runner r;
  // The var parameter carries the changed character back, making 'bat' into 'but'. The message is
  // readable inside the handlers and empty again after them, so the fifth line prints just the
  // full stop. In the loop, break at i = 2 still passes through finally, which gives 1 and 2 but
  // no 3.
  r.run(
      "procedure p(var s: string); begin s[2] := 'u' end;\n"
      "s := 'bat'; p(s); print(s);\n"
      "try x := StrToInt('1x') except print(ExceptionMessage) end;\n"
      "try s := s[9] except print(ExceptionMessage) end;\n"
      "print(ExceptionMessage + '.');\n"
      "for i := 1 to 3 do try if i = 2 then break finally print(i) end");
  EXPECT_TRUE(r.errors.empty()) << r.errors[0].message;
  EXPECT_EQ(joined(r.printed),
            "but|'1x' is not a valid integer value|String index 9 is out of range: the string has 3 "
            "characters|.|1|2|");
}

TEST(ScriptLanguage, NumbersBecomeTextWithTheProgramsSeparator) {
  // The separator is shared by the whole program, not held by the engine, so the test must put the
  // old one back or later tests would print commas.
  const char before = decimalseparator();
  setdecimalseparator(',');
  runner r;
  // The literal 2.5 in the source keeps its point whatever the separator is; the comma applies to
  // printed numbers and to the text given to StrToFloat, so 1,25 + 1 prints as 2,25.
  r.run("print(2.5); print(StrToFloat('1,25') + 1)");
  // Restoring before the comparison is fine, because the numbers became text while the script ran.
  setdecimalseparator(before);
  EXPECT_EQ(joined(r.printed), "2,5|2,25|");
}

TEST(ScriptLanguage, RoutinesMayBearKeywordNamesAndShadowTheEnginesOwn) {
  runner r;
  // The script also uses array as a keyword in declarations; in an expression the same word has to
  // reach this routine. The matrix counts from 1, so a[2, 3] is its last element, and a[1, 1],
  // never assigned, adds 0 to the 4.
  r.eng.defineroutine("array", 2, resultkind::variant, [](machine& m) {
    m.setresult(value(scriptarray::matrix(m.arginteger(0), m.arginteger(1))));
  });
  // Adding 100 makes the replacement visible: Sqrt(4) prints 104, where the engine's own routine
  // would give 2.
  r.eng.defineroutine("Sqrt", 1, resultkind::real,
                      [](machine& m) { m.setresult(value(m.argfloat(0) + 100)); });
  // Declared with a string result but setting none, so the call yields an empty variant and
  // VarIsEmpty prints True.
  r.eng.defineroutine("nothing", 0, resultkind::string, [](machine&) {});
  // The routines have to be registered before this call, since an unknown name is refused when the
  // script is compiled. Round was not replaced and still gives 3.
  r.run(
      "a := array(2, 3); a[2, 3] := 4; print(VarArrayHighBound(a, 2)); print(a[2, 3] + a[1, 1]); "
      "print(Sqrt(4)); print(VarIsEmpty(nothing)); print(Round(2.6))");
  EXPECT_EQ(joined(r.printed), "3|4|104|True|3|");
}

TEST(ScriptLanguage, ErrorsArriveWithTheirPlaceAndNothingAfterThemRuns) {
  // One failing script with the kind, text and place of the single error it must report.
  struct errcase {
    std::string text;
    std::string kind;
    std::string message;  // empty: any
    int line, col;        // col 0: any
  };
  const std::vector<errcase> cases = {
      {"x := 1;\ny := ;", "compile", "", 2, 6},
      {"print(1);\nvar a: array[1..3] of Double;\na[4] := 1;\nprint(2)", "runtime", "", 3, 0},
      {"print(1);\nfoo(1)", "compile", "", 2, 1},
      {"print(1, 2)", "compile", "", 1, 1},
      {"print(1);\npi := 3", "compile", "", 2, 1},
      {"function Beep(f: Integer): Boolean; stdcall; external 'kernel32.dll';\nprint(1)", "compile",
       "External library calls are not supported", 1, 0},
      {"procedure Beep; external 'user32.dll';", "compile", "External library calls are not supported", 1, 0},
      {"print(1); x := 1 div 0; print(2)", "runtime", "Division by zero", 1, 0},
      {"x := 5 mod 0", "runtime", "Division by zero", 1, 0},
      {"print(1); x := Sqrt(-1); print(2)", "runtime", "Invalid floating point operation", 1, 0},
      {"x := 0.0; y := x / x", "runtime", "Invalid floating point operation", 1, 0},
      {"x := 1 / 0", "runtime", "Floating point division by zero", 1, 0},
      {"x := 1e300 * 1e300", "runtime", "Floating point overflow", 1, 0},
      {"x := Exp(1000)", "runtime", "Floating point overflow", 1, 0},
      {"procedure p; begin p end;\np;\nprint(2)", "runtime",
       "Stack overflow: more than " + std::to_string(engine::maxcalldepth) + " nested calls", 1, 0},
      {"x := StrToInt('12a')", "runtime", "'12a' is not a valid integer value", 1, 0},
      {"x := 'abc' * 2", "runtime", "'abc' is not a valid floating point value", 1, 0},
      {"var m: array[1..2, 1..2] of Integer;\nx := m[1]", "runtime", "", 2, 0},
      {"var big: array[1..20000000] of Integer;", "runtime", "Array too large", 1, 0},
      {"x := cleartext + 1", "compile", "", 1, 6},
      {"x := 'abc", "compile", "", 1, 6},
      {"{ open comment", "compile", "", 1, 1},
      {"begin\n  x := 1\n  y := 2\nend.", "compile", "", 3, 3},
      // Free Pascal refuses these two at the same line and column ("BREAK not allowed").
      {"var i: integer;\nbegin\n  i := 1;\n  if i = 1 then\n    break;\n  print('x');\nend.", "compile",
       "'break' is allowed only inside a loop", 5, 5},
      {"procedure p;\nbegin\n  continue;\nend;\nvar i: integer;\nbegin\n  for i := 1 to 2 do p;\nend.",
       "compile", "'continue' is allowed only inside a loop", 3, 3},
      {"print(1);\nx := Ln(0)", "runtime", "Ln of zero: the logarithm is defined for positive numbers only",
       2, 0},
      {"x := Ln(-2)", "runtime",
       "Ln of a negative number: the logarithm is defined for positive numbers only", 1, 0},
      // A number no Int64 holds, stored in a variable declared Integer.
      {"var n: Int64;\nn := 1;\nfor i := 1 to 25 do\n  n := n * i", "runtime", "Integer overflow", 4, 0},
      {"s := 'abc';\nprint(s[4])", "runtime", "String index 4 is out of range: the string has 3 characters",
       2, 0},
      {"s := 'abc';\ns[0] := 'x'", "runtime", "String index 0 is out of range: the string has 3 characters",
       2, 0},
      {"s := 'abc';\ns[1] := 'xy'", "runtime", "One character is required, not 'xy'", 2, 0},
      {"try\n  x := 1\nexcept\n  on E: EMathError do print(1)\nend", "compile",
       "Unknown exception class 'EMathError'", 4, 9},
      {"print(1);\nraise 'stopped here'", "runtime", "stopped here", 2, 1},
      {"print(1);\n  raise", "runtime", "raise without an exception outside an exception handler", 2, 3},
  };
  for (auto& c : cases) {
    runner r;
    // Registered without a result, so that using it as a value in x := cleartext + 1 is refused,
    // at column 6 where the name stands.
    r.eng.defineroutine("cleartext", 0, resultkind::none, [](machine&) {});
    r.run(c.text);
    // Exactly one error is allowed, so the engine may neither go on after the first nor report it
    // through both callbacks.
    ASSERT_EQ(r.errors.size(), 1u) << c.text;
    EXPECT_EQ(r.errors[0].kind, c.kind) << c.text;
    if (!c.message.empty()) {
      EXPECT_EQ(r.errors[0].message, c.message) << c.text;
    }
    EXPECT_EQ(r.errors[0].line, c.line) << c.text << ": " << r.errors[0].message;
    // Zero marks the cases that fix just the line; real columns start at 1, so it cannot be
    // mistaken for one.
    if (c.col) {
      EXPECT_EQ(r.errors[0].col, c.col) << c.text << ": " << r.errors[0].message;
    }
    // Compile errors stop everything; run-time errors stop the statements after them.
    EXPECT_LE(r.printed.size(), 1u) << c.text;
    if (c.kind == "compile") {
      EXPECT_TRUE(r.printed.empty()) << c.text;
    }
  }
}

TEST(ScriptLanguage, AHandlersExceptionIsARunTimeErrorAtTheCall) {
  runner r;
  // A C++ exception thrown by a registered routine must not leave run; the engine turns its what()
  // text into the message of a run-time error. The argument 7 arrives as text, giving "bad 7".
  r.eng.defineroutine("fails", 1, resultkind::none,
                      [](machine& m) { throw std::runtime_error("bad " + m.argstring(0)); });
  // The call is indented by two blanks so that the expected column, 3, differs from the start of
  // the line.
  r.run("print(1);\n  fails(7);\nprint(2)");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].message, "bad 7");
  EXPECT_EQ(r.errors[0].line, 2);
  EXPECT_EQ(r.errors[0].col, 3);
  EXPECT_EQ(joined(r.printed), "1|");
  // The engine lives on after a stack overflow and runs the next script.
  r.errors.clear();
  // The same runner is used on purpose, since the call stack of the failed script has to be
  // unwound completely before the engine can take another one.
  r.run("procedure p; begin p end; p;");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].message,
            "Stack overflow: more than " + std::to_string(engine::maxcalldepth) + " nested calls");
  // The outcome alone is compared here, because printed still holds the 1 from the first script.
  EXPECT_EQ(r.run("print(3)"), engine::outcome::finished);
}

TEST(ScriptLanguage, AStopRequestEndsARunningLoopSilently) {
  runner r;
  int idles = 0;
  // With a short interval the endless loop reaches onidle quickly, which keeps the test fast.
  r.eng.idleintervalms = 1;
  // The comparison with exactly 3 matters for the second run below: the handler stays installed
  // and idles goes on counting from 3, so it asks for no further stop.
  r.eng.onidle = [&] {
    if (++idles == 3) r.eng.requeststop();
  };
  // The loop has an empty body, so the request must be noticed between passes of the loop itself,
  // not just at a routine call.
  EXPECT_EQ(r.run("while True do ;"), engine::outcome::stopped);
  EXPECT_TRUE(r.errors.empty());
  // No idle call may follow the one that asked for the stop.
  EXPECT_EQ(idles, 3);
  EXPECT_FALSE(r.eng.running());
  // The next run starts afresh.
  EXPECT_EQ(r.run("print(1)"), engine::outcome::finished);
}

}  // namespace test_scriptengine
}  // namespace lumo::script
