// The program's icon, drawn from its own SVG: the window icon and the picture of the about box.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace lumo {

QIcon programicon();
QPixmap programiconpixmap(int size);

}  // namespace lumo
