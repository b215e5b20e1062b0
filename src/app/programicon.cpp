#include "app/programicon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace lumo {

namespace {

// A scatter of points with its fitted line on a dark blue tile.
const char iconsvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
<rect x="2" y="2" width="60" height="60" rx="12" fill="#1d3557"/>
<path d="M12 52 H54 M12 52 V10" stroke="#a8dadc" stroke-width="2.5" fill="none" stroke-linecap="round"/>
<path d="M16 46 L52 16" stroke="#f1c40f" stroke-width="3" stroke-linecap="round"/>
<g fill="#ffffff">
<circle cx="19" cy="40" r="3.2"/><circle cx="25" cy="44" r="3.2"/><circle cx="30" cy="33" r="3.2"/>
<circle cx="37" cy="35" r="3.2"/><circle cx="41" cy="24" r="3.2"/><circle cx="48" cy="22" r="3.2"/>
</g>
</svg>)";

}  // namespace

QPixmap programiconpixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(QByteArray::fromRawData(iconsvg, sizeof iconsvg - 1));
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
