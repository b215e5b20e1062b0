// The script routines that write to the output window: each reads its arguments, turns colour
// codes into colours and hands them to one method of the window.
#include <QPlainTextEdit>
#include <QStringList>
#include <chrono>
#include <thread>

#include "graph/symbolnames.h"
#include "numlib/numtext.h"
#include "scripting/scriptUnit.h"
#include "scripting/scriptarrays.h"
#include "scripting/scriptoutputUnit.h"

namespace lumo {

namespace {

// Throwing instead of returning null lets each routine use the window in one expression without a
// test of its own.
TscriptoutputForm& output(const TscriptForm& form) {
  TscriptoutputForm* out = form.outputform();
  if (!out) throw script::scriptfault("The script output window is missing");
  return *out;
}

// The code is passed on in 64 bits, not through intarg, so a code that fits no colour gives black
// and no error of the script.
QRgb colourarg(script::machine& m, int k) { return TscriptForm::inttocolor(m.arginteger(k)); }
int intarg(script::machine& m, int k) { return scriptint32(m.arg(k)); }
QString textarg(script::machine& m, int k) { return QString::fromStdString(m.argstring(k)); }

}  // namespace

void TscriptForm::textoutProc(script::machine& m) {
  const script::value& x = m.arg(0);
  // A single value takes the engine's own string conversion; only arrays go through formatg.
  if (!x.isarray()) {
    output(*this).appendtext(textarg(m, 0));
    return;
  }
  // Every line is made before any is shown: one append for the whole array keeps long vectors fast.
  const script::scriptarray& a = *x.array();
  QStringList lines;
  // A vector gives one line per element. Script arrays are read from index 1 up to and including
  // high.
  if (a.dimcount() == 1) {
    for (int64_t i = 1; i <= a.high(1); ++i)
      lines << QString::fromStdString(formatg(script::tofloat(a.get(i))));
  } else {
    for (int64_t i = 1; i <= a.high(1); ++i) {
      std::string line;
      // Each number is followed by a tab, the last one too, so a row of two numbers ends in a tab.
      for (int64_t j = 1; j <= a.high(2); ++j)
        line += formatg(script::tofloat(a.get(i, j))) + '\t';
      lines << QString::fromStdString(line);
    }
  }
  // An array without elements appends nothing, not even an empty line, and does not ask for the
  // window.
  if (!lines.isEmpty()) output(*this).appendtext(lines.join(QLatin1Char('\n')));
}

void TscriptForm::cleartextProc(script::machine&) { output(*this).cleartext(); }

void TscriptForm::sleepProc(script::machine& m) {
  const int ms = intarg(m, 0);
  // sleep_for would simply return at once for a negative time; here it is an error of the script.
  if (ms < 0) throw rangeerror();
  // The wait holds the thread that runs the script, so a Stop clicked meanwhile takes effect after
  // it.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TscriptForm::cleargraphicProc(script::machine&) { output(*this).cleargraphic(); }

void TscriptForm::redrawProc(script::machine&) { output(*this).redrawgraphic(); }

void TscriptForm::savegraphicProc(script::machine& m) { output(*this).savegraphic(textarg(m, 0)); }

void TscriptForm::setaxesProc(script::machine& m) {
  output(*this).setaxes(m.argfloat(0), m.argfloat(1), m.argfloat(2), m.argfloat(3));
}

void TscriptForm::drawlineProc(script::machine& m) {
  output(*this).drawline(m.argfloat(0), m.argfloat(1), m.argfloat(2), m.argfloat(3), colourarg(m, 4));
}

void TscriptForm::drawpolylineProc(script::machine& m) {
  const TarrayD x = scriptvector(m.arg(0));
  // Slot 0 of these arrays is not used, so x.length() - 1 is the number of points, and y is read
  // with that count.
  const TarrayD y = scriptvector(m.arg(1), x.length() - 1);
  const QRgb colour = colourarg(m, 2);
  TscriptoutputForm& out = output(*this);
  // Each step joins point i to the next. Three points give a length of 4 and segments 1-2 and 2-3;
  // a single point gives a length of 2 and draws nothing.
  for (std::ptrdiff_t i = 1; i + 1 < x.length(); ++i)
    out.drawline(x[i], y[i], x[i + 1], y[i + 1], colour);
}

void TscriptForm::drawtextProc(script::machine& m) {
  output(*this).drawtext(m.argfloat(0), m.argfloat(1), textarg(m, 2), colourarg(m, 3));
}

void TscriptForm::drawpointsProc(script::machine& m) {
  // The coordinates go on as script values, not as vectors converted here as in drawpolylineProc,
  // so reading them is left to the window.
  output(*this).drawpoints(m.arg(0), m.arg(1), colourarg(m, 2));
}

void TscriptForm::drawconvexhullProc(script::machine& m) {
  output(*this).drawconvexhull(m.arg(0), m.arg(1), colourarg(m, 2));
}

void TscriptForm::drawsymbolsProc(script::machine& m) {
  // A code without a symbol leaves the name empty, which draws nothing.
  QString name;
  symbolname(intarg(m, 3), name);
  output(*this).drawsymbols(m.arg(0), m.arg(1), colourarg(m, 2), name);
}

void TscriptForm::drawmatrixProc(script::machine& m) {
  const TarrayDD a = scriptmatrix(m.arg(0));
  const bool interpol = m.argboolean(1);
  // Row and column 0 are unused, so the sizes passed are one less than the stored ones: a 3 by 4
  // matrix has length 4 and width 5 and goes out as 3 and 4.
  output(*this).drawmatrix(a, int(a.length() - 1), int(a.width() - 1), interpol);
}

void TscriptForm::drawhistogramProc(script::machine& m) {
  output(*this).drawhistogram(m.arg(0), intarg(m, 1), colourarg(m, 2), m.argboolean(3));
}

void TscriptForm::drawbarsProc(script::machine& m) { output(*this).drawbars(m.arg(0), colourarg(m, 1)); }

void TscriptForm::drawboxplotProc(script::machine& m) {
  // The second argument is read as a whole number first and only then widened to a double.
  output(*this).drawboxplot(m.arg(0), double(intarg(m, 1)), m.argboolean(2));
}

void TscriptForm::drawroseProc(script::machine& m) {
  output(*this).drawrose(m.arg(0), intarg(m, 1), m.argboolean(2), m.argboolean(3));
}

void TscriptForm::drawellipseProc(script::machine& m) {
  output(*this).drawellipse(m.argfloat(0), m.argfloat(1), m.argfloat(2), m.argfloat(3), m.argfloat(4),
                            colourarg(m, 5));
}

void TscriptForm::drawrectangleProc(script::machine& m) {
  output(*this).drawrectangle(m.argfloat(0), m.argfloat(1), m.argfloat(2), m.argfloat(3), colourarg(m, 4));
}

void TscriptForm::tablesizeProc(script::machine& m) { output(*this).tablesize(intarg(m, 0), intarg(m, 1)); }

void TscriptForm::tableoutProc(script::machine& m) {
  // The cell's text is converted as textout converts a single value, so a number reads the same in
  // both places.
  output(*this).tableout(intarg(m, 0), intarg(m, 1), textarg(m, 2));
}

}  // namespace lumo
