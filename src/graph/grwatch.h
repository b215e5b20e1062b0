// How the graphs take part in the program's rule that a command shows all or nothing. The rule lives
// with the commands, which set the hooks; the graph engine only reports to them, and while they are
// unset nothing happens.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "graph/grcontext.h"

namespace lumo {

// What is about to change in a graph: its picture only (a render, which also lays out the labels
// afresh), its objects, or all its objects are about to go (so that a copy may take them rather
// than copy them).
enum class Tgraphchange { picture, objects, clearing };

// willchange is told before a graph's objects or picture change, nonfinite of a value that is no
// finite number where an object is to be drawn, and shows of every text a render is to draw.
struct Tgraphwatch {
  void (*willchange)(grcontextP grc, Tgraphchange change) = nullptr;
  void (*nonfinite)(double value) = nullptr;
  void (*shows)(const QString& text) = nullptr;
};
inline Tgraphwatch graphwatch;

// A graph made by newgraph and not freed yet has a serial number, never given twice, so that a saved
// state is never put back into a freed graph or another at its address; any other has 0.
std::uint64_t graphserial(grcontextP grc);
// The marks a command's scope leaves on a graph whose objects, and whose picture and settings, it
// has saved (0 for a graph without a serial).
unsigned& graphoutputmark(grcontextP grc);
unsigned& graphpicturemark(grcontextP grc);

// A copy of what a command may change in grc: its settings, label lists, colours, name, bitmap and
// thumbnail, and its objects: copied, taken (moved into the copy, leaving grc none) or left out.
// Without the objects the copy keeps the places the label layout gives the text objects, the one
// change a render makes to them. restoregraph puts such a copy back, taking its objects when it has
// them.
enum class Tsnapshotobjects { copy, take, none };
struct Tgraphsnapshot {
  std::unique_ptr<grcontext> state;
  bool objects = true;
  struct labelplace {
    std::size_t index;
    double x1, y1;
  };
  std::vector<labelplace> labels;
};
Tgraphsnapshot snapshotgraph(grcontextP grc, Tsnapshotobjects objects = Tsnapshotobjects::copy);
void restoregraph(grcontextP grc, Tgraphsnapshot& snapshot);

}  // namespace lumo
