// The six windows made at start, which live for the whole run: the expression evaluator, the graphics
// basket, the Excel import settings, the stratigraphic chart, the script editor and the script output.
#pragma once

class QWidget;

namespace lumo {

// Each is created hidden, owned by owner (the main window).
void createstartupforms(QWidget* owner);

}  // namespace lumo
