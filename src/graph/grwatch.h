// How the graphs take part in the program's rule that a command shows all or nothing. The rule lives
// with the commands, which set the hooks; the graph engine only reports to them, and while they are
// unset nothing happens.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "graph/grcontext.h"

namespace lumo {

// willchange is told before a graph's objects or picture change (clearing: all its objects are about
// to go, so a copy may take them rather than copy them), nonfinite of a value that is no finite
// number where an object is to be drawn, and shows of every text a render is to draw.
struct Tgraphwatch {
  void (*willchange)(grcontextP grc, bool clearing) = nullptr;
  void (*nonfinite)(double value) = nullptr;
  void (*shows)(const QString& text) = nullptr;
};
inline Tgraphwatch graphwatch;

// A graph made by newgraph and not freed yet has a serial number, never given twice, so that a saved
// state is never put back into a freed graph or another at its address; any other has 0.
std::uint64_t graphserial(grcontextP grc);
// The mark a command's scope leaves on a graph it has saved (0 for a graph without a serial).
unsigned& graphoutputmark(grcontextP grc);

// A copy of what a command may change in grc: its settings, objects, label lists, colours, name,
// bitmap and thumbnail; with take the objects are moved into it, leaving grc none. restoregraph puts
// such a copy back (taking its objects).
std::unique_ptr<grcontext> snapshotgraph(grcontextP grc, bool take = false);
void restoregraph(grcontextP grc, grcontext& snapshot);

}  // namespace lumo
