// Reading back what a print to a PDF file put on its pages.
#pragma once

#include <QRectF>
#include <QString>

namespace lumo::test {

// The pages of the PDF and the image drawn on its only page, in printer pixels: "a 0 0 d e f cm" then
// the image's own "w 0 0 -h 0 h cm" in front of "Do". Needs qpdf.
struct pdfpicture {
  int pages = 0;
  QRectF rect;
};

pdfpicture readpdf(const QString& path);

}  // namespace lumo::test
