// The run of a Transform command that rewrites the selection. The copy of the selection is taken on
// the UI thread; the values and the cells to write are made from it off that thread, and the cells go
// into the sheet at the hand-over as one undo state. A run on many values shows, once it has gone on
// for half a second, a small modal window with one bar and Stop; Stop leaves the sheet, its undo
// states and its changed flag as they were. A run on a small selection is done at once.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "numlib/parallelfor.h"
#include "sheet/transforms.h"

namespace lumo {

class TmainForm;
class Tgridmodel;

// What a command's work hands over.
struct Ttransformplan {
  Tcellwrites writes;
  QString error;            // the message of an input it refused: nothing is written then
  bool markchanged = true;  // the sheet counts as changed even where no cell did
  // Said by the work's routine itself (a message of its own): nothing is written, nothing shown.
  bool refused = false;
  // What the sheet needs before the cells go in (rows added, a column inserted), done on the UI
  // thread in the same update; it counts as a change.
  std::function<void(Tgridmodel&)> reshape;
};

// Fills the plan from the copy the work holds; step may end it by throwing.
using Tplanwork = std::function<void(Ttransformplan& plan, const Tstepfunction& step)>;

// What a window that started the run does once its plan has been written (true) or refused with its
// message (false); nothing runs after Stop.
using Tplanended = std::function<void(bool written)>;

// Runs work for a copy of values values: at once when they are few, otherwise in the background.
// A start while a run goes on does nothing.
void runtransform(TmainForm& form, std::int64_t values, Tplanwork work, Tplanended ended = {});
// Lets events run until the form's Transform run has ended (written, or stopped), as a script needs
// before it reads the sheet.
void waittransformrun(TmainForm& form);
// A selection of more values than this runs in the background.
inline constexpr std::int64_t foregroundtransformvalues = 50000;

}  // namespace lumo
