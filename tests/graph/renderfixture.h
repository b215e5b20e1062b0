// A graph on a white bitmap and its exports, read back as bytes, with the outside validators.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <vector>

#include "graph/grcontext.h"
#include "support/pdfpicture.h"

namespace lumo::test {

struct rendergraph {
  grcontextP grc;
  QTemporaryDir dir;
  bool drew = false;  // what the last export's drawgraph returned

  explicit rendergraph(int w = 400, int h = 300);
  ~rendergraph();
  rendergraph(const rendergraph&) = delete;
  rendergraph& operator=(const rendergraph&) = delete;

  // Sets the viewport and calls setscale.
  void viewport(double x0, double x1, double y0, double y1);
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // Renders with the switch on into a new file and returns its bytes.
  QByteArray exportsvg();
  QByteArray exportpdf();
};

// The lines of a CR LF text, without their ends; false in ok when a line ends otherwise.
QList<QByteArray> crlflines(const QByteArray& bytes, bool* ok = nullptr);
// Exit status of the tool on the file: 0 is a pass.
int xmllint(const QString& path);
int qpdfcheck(const QString& path);
// The text operand and operator a PDF run of text shows in the graph font: its glyph ids as Qt
// finds them in the font's character map, "<0024...>Tj".
QByteArray pdfglyphs(const QString& text);
// The PDF's page rasterised by pdftoppm at 72 dpi (one pixel per page unit); null when it fails.
QImage pdfraster(const QString& path);
// The SVG at path rasterised by Qt's SVG renderer to an image of that size on white.
QImage svgraster(const QString& path, QSize size);
// Pixels inked (darker than light grey in any channel) in a with no inked pixel of b within
// slack pixels: how far two renderings of one graph disagree beyond their edges.
int unmatchedink(const QImage& a, const QImage& b, int slack);
// The page content stream of a PDF (between "stream" CR LF and CR LF "endstream" of the content object).
QByteArray pdfcontent(const QByteArray& pdf);
// The SVG lines written inside the plot area's clip group; empty when it is not closed on a line
// of its own.
QList<QByteArray> svgplotlines(const QByteArray& svg);
// The PDF content lines written inside the plot area's clip.
QList<QByteArray> pdfplotlines(const QByteArray& pdf);
// The smallest rectangle holding every non-white pixel of the image within region.
QRect inkbox(const QImage& image, const QRect& region);
// The numbers of a text, in order (general format, "." as separator).
std::vector<double> textnumbers(const QByteArray& text);
// Every xref entry's offset paired with the object number it should point at.
QList<std::pair<int, qint64>> pdfxref(const QByteArray& pdf);

}  // namespace lumo::test
