// Result table cells that hold a link: a cell whose whole text is the markup <a href="target">word</a>
// shows the word as a link, and a click on it can be answered. The cell's text, and so gridtotext,
// stays the markup.
#pragma once

#include <QString>
#include <functional>

namespace lumo {

class Tresultgrid;

// Whether text is such a link, with its target and word; false for any other text.
bool anchorof(const QString& text, QString* target = nullptr, QString* word = nullptr);
// Calls handler with the grid column, row and target of each link cell of grid that is clicked.
void onanchorclick(Tresultgrid& grid, std::function<void(int c, int r, const QString& anchor)> handler);

}  // namespace lumo
