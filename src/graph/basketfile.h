// The basket file: every collected graph as a stream of tagged values, no signature. Each value
// starts with a one-byte tag naming its type; numbers are little-endian. Kept apart from the
// basket window so that it can be read and written without widgets.
#pragma once

#include <QIODevice>
#include <functional>
#include <stdexcept>
#include <vector>

#include "graph/grcontext.h"

namespace lumo {

// A read or write failure of a basket file; what() is the message the user sees ("Stream read
// error", "Invalid property value", "Stream write error").
class basketerror : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Writes the graphs, in order, to dev. Throws basketerror when the device refuses a write.
void writebasket(QIODevice& dev, const std::vector<grcontextP>& graphs);

// Reads a basket file from dev. Each graph read completely is handed to add (which keeps its own
// copy) and then released; on an error the graph being read is dropped and basketerror thrown,
// so the graphs handed over before it stay with the caller.
void readbasket(QIODevice& dev, const std::function<void(grcontextP)>& add);

}  // namespace lumo
