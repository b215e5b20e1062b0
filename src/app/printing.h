// Printing a picture of a window's content: the print dialog, then the picture on one page at
// 1200 dpi.
#pragma once

#include <QRectF>

class QPrinter;
class QWidget;

namespace lumo {

// Where a picture of w x h pixels goes on a page of PW x PH printer pixels: from 20 % of the page
// width and height, 60 % of the page width wide, reduced (with its aspect ratio kept) when it would
// run below the bottom of the page. An empty picture gets an empty rectangle at that corner.
QRectF printrect(double PW, double PH, double w, double h);

// A picture of layout, printed after the print dialog on printer; nothing when the dialog is
// cancelled. A printing error aborts the job and is shown as an error message.
void printlayout(QWidget* layout, QPrinter& printer);

}  // namespace lumo
