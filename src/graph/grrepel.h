// The label repel: before each render, a short force simulation in pixel space pushes the visible
// point labels (Txt objects anchored in the viewport) apart. It starts every time from the
// anchors and draws no random numbers, so the same graph on the same bitmap gets the same layout;
// only the labels' drawing positions change, never their anchors.
#pragma once

#include <QPainter>

#include "graph/grcontext.h"

namespace lumo {

// More labels than this are left where they are: each pass costs the square of their number.
inline constexpr int maxrepellabels = 500;

// Moves x1, y1 of the labels taking part; canvas measures them in the graph's font.
void repellabels(grcontextP grc, QPainter& canvas);

}  // namespace lumo
