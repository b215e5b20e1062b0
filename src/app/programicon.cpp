#include "app/programicon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace lumo {

QPixmap programiconpixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  // The same drawing the installed desktop entry shows.
  QSvgRenderer renderer(QStringLiteral(":/icons/lumo.svg"));
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

QIcon programicon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256})
    icon.addPixmap(programiconpixmap(size));
  return icon;
}

}  // namespace lumo
