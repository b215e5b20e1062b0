// The interpreter's speed on the loops users write: ten million turns of two simple statements,
// one million turns of an array read and an addition, a million appends to a text, and a hundred
// thousand textout lines through the script window. The same loops in CPython, timed on the same
// machine, are in script_loops.py, which times each at module level, as a script's own variables
// are, and inside a function.
#include <benchmark/benchmark.h>

#include <QPlainTextEdit>

#include "app/mainUnit.h"
#include "app/startupforms.h"
#include "guibench.h"
#include "scripting/scriptUnit.h"
#include "scripting/scripteditor.h"
#include "scripting/scriptengine.h"
#include "scripting/scriptoutputUnit.h"

namespace {

void runscript(benchmark::State& state, const char* text) {
  lumo::script::engine e;
  e.setsource(text);
  e.compile();
  for (auto _ : state)
    if (e.execute() != lumo::script::engine::outcome::finished) state.SkipWithError("script failed");
}

// python: s = 0; j = 0; for i in range(1, 10000001): s = s + i; j = j + 2
void BM_ScriptTwoStatementLoop(benchmark::State& state) {
  runscript(state, "s := 0; j := 0;\nfor i := 1 to 10000000 do begin s := s + i; j := j + 2 end");
}
BENCHMARK(BM_ScriptTwoStatementLoop)->Unit(benchmark::kMillisecond);

// The same loop over variables declared Integer and Double.
void BM_ScriptTwoStatementLoopDeclared(benchmark::State& state) {
  runscript(state,
            "var s: Double; j, i: Integer;\n"
            "begin s := 0; j := 0;\nfor i := 1 to 10000000 do begin s := s + i; j := j + 2 end end.");
}
BENCHMARK(BM_ScriptTwoStatementLoopDeclared)->Unit(benchmark::kMillisecond);

// python: b = 0; for i in range(1, 10000001): a = i % 7; b = b + a * 2
void BM_ScriptTwoStatementLoopMixed(benchmark::State& state) {
  runscript(state, "b := 0;\nfor i := 1 to 10000000 do begin a := i mod 7; b := b + a * 2 end");
}
BENCHMARK(BM_ScriptTwoStatementLoopMixed)->Unit(benchmark::kMillisecond);

// python: i = 0; while i < 10000000: i = i + 1; x = i * 0.5
void BM_ScriptWhileLoop(benchmark::State& state) {
  runscript(state, "i := 0;\nwhile i < 10000000 do begin i := i + 1; x := i * 0.5 end");
}
BENCHMARK(BM_ScriptWhileLoop)->Unit(benchmark::kMillisecond);

void BM_ScriptArrayLoop(benchmark::State& state) {
  runscript(state,
            "var a: array[1..100] of Double;\n"
            "for i := 1 to 100 do a[i] := i / 7;\n"
            "s := 0;\n"
            "for i := 1 to 1000000 do s := s + a[i mod 100 + 1]");
}
BENCHMARK(BM_ScriptArrayLoop)->Unit(benchmark::kMillisecond);

// python: x = ''; for i in range(1, 1000001): x = x + 'x'
void BM_ScriptAppends(benchmark::State& state) {
  runscript(state, "s := ''; for i := 1 to 1000000 do s := s + 'x'");
}
BENCHMARK(BM_ScriptAppends)->Unit(benchmark::kMillisecond);

// Through the script window and its output text, as a user runs it.
void BM_ScriptTextoutLines(benchmark::State& state) {
  lumo::TmainForm form;
  lumo::createstartupforms(&form);
  auto* script = form.findChild<lumo::TscriptForm*>();
  auto* out = form.findChild<lumo::TscriptoutputForm*>();
  script->TMSFMXMemo1->setPlainText(QStringLiteral("for i := 1 to 100000 do textout(i)"));
  for (auto _ : state) {
    state.PauseTiming();
    out->cleartext();
    state.ResumeTiming();
    script->runSpeedButtonClick();
    if (out->Memo1->blockCount() < 100000) state.SkipWithError("lines missing");
  }
}
BENCHMARK(BM_ScriptTextoutLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return lumo::guibenchmain(argc, argv); }
