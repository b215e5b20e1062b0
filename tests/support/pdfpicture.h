// Reading back what a print or an export to a PDF file put on its pages.
#pragma once

#include <QRectF>
#include <QString>
#include <vector>

namespace lumo::test {

// The pages of the PDF and the image drawn on its only page, in printer pixels: "a 0 0 d e f cm" then
// the image's own "w 0 0 -h 0 h cm" in front of "Do". Needs qpdf.
struct pdfpicture {
  int pages = 0;
  QRectF rect;
};

pdfpicture readpdf(const QString& path);

// The text pdftotext reads from the PDF at path, in the order it was written (UTF-8 decoded);
// empty when it fails.
QString pdftext(const QString& path);
// What pdffonts lists for the PDF at path (empty when it fails).
QString pdffonts(const QString& path);
// The fonts of that list: name, and whether each is embedded, a subset and has a map to Unicode.
struct pdffontrow {
  QString name;
  bool embedded = false, subset = false, unicode = false;
};
std::vector<pdffontrow> pdffontrows(const QString& path);

}  // namespace lumo::test
