#include "app/printing.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

#include "platform/dialogs.h"

namespace lumo {

QRectF printrect(double PW, double PH, double w, double h) {
  const double left = 0.2 * PW, top = 0.2 * PH, right = 0.8 * PW;
  if (w <= 0 || h <= 0) return QRectF(left, top, 0, 0);
  const double width = right - left, height = PH - top;
  if (width * h <= height * w) return QRectF(QPointF(left, top), QPointF(right, top + width * h / w));
  return QRectF(QPointF(left, top), QPointF(left + height * w / h, PH));
}

namespace {

void printfailed(QPrinter& printer) {
  printer.abort();
  platform::showerror(QStringLiteral("Printing failed"));
}

}  // namespace

void printlayout(QWidget* layout, QPrinter& printer) {
  const QPixmap shot = layout->grab();
  if (!platform::printdialog(printer)) return;
  printer.setResolution(1200);
  printer.setFullPage(true);  // the page's own corner is the origin of the placement
  QPainter painter;
  if (!painter.begin(&printer)) {
    printfailed(printer);
    return;
  }
  // The driver may not give 1200 dpi; the page size in its pixels is what counts.
  QRectF target = printrect(printer.width(), printer.height(), shot.width(), shot.height());
  painter.setOpacity(1);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(target, shot, QRectF(0, 0, shot.width(), shot.height()));
  if (!painter.end() || printer.printerState() == QPrinter::Error) printfailed(printer);
}

}  // namespace lumo
