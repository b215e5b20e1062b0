// Rendering a graph context: onto its bitmap, and while the context's svg or pdf switch is on, into
// an SVG document or a one-page PDF 1.4 document written by our own writers.
//
// Both files are CR LF text. SVG is pure ASCII: every character outside printable ASCII becomes a
// numeric character reference, so the file is valid XML whatever its labels hold. The PDF's text
// shows glyphs of a subset of the graph font embedded in the file, with a map back to Unicode, so
// every character prints and can be copied; its other lines are ASCII.
//
// Every number a render writes goes through rendernumber: "." as separator whatever the program's
// setting, which a render never touches (pool tasks format numbers meanwhile). Renders run on the
// UI thread only, one at a time.
#pragma once

#include <QImage>
#include <vector>

#include "graph/grcontext.h"
#include "graph/groutput.h"

namespace lumo {

// Renders grc onto its bitmap, and into svgfile (svg on) or else pdffile (pdf on); the caller opens
// and closes the file. Returns false, with a white bitmap, nothing written and the thumbnail kept,
// when the bitmap is smaller than 120 x 140 px or the viewport is empty. Throws outputerror.
bool drawgraph(grcontextP grc);
// What the commands' rule asks of a graph about to be drawn, told to the graph watch as drawgraph
// tells it: its coordinates finite, its texts without a value that is not a number, and its picture
// about to change. For a render put off to a later paint, so that the command that asked for it
// still meets a fault of it.
void watchrender(grcontextP grc);

// A group key alone, every entry, drawn as a graph draws its own in a graph's default font and
// symbol size, on a white picture just its size; a null image without keys. For the views that are
// no graphs of the engine (the 3-D scenes).
QImage groupkeyimage(const std::vector<grcontext::groupkey>& keys);

}  // namespace lumo
