// Rendering a graph context: onto its bitmap, and while the context's svg or pdf switch is on, into
// an SVG document or a one-page PDF 1.4 document written by our own writers.
//
// Both files are CR LF text. SVG is pure ASCII: every character outside printable ASCII becomes a
// numeric character reference, so the file is valid XML whatever its labels hold. The PDF's text
// shows glyphs of a subset of the graph font embedded in the file, with a map back to Unicode, so
// every character prints and can be copied; its other lines are ASCII.
//
// Every number a render writes goes through rendernumber: "." as separator whatever the program's
// setting, which a render never touches (pool tasks format numbers meanwhile). Renders run on the
// UI thread only, one at a time.
#pragma once

#include <QByteArray>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <stdexcept>

#include "graph/grcontext.h"

namespace lumo {

// A write to svgfile or pdffile failed; what() is the file system's message.
class outputerror : public std::runtime_error {
public:
  explicit outputerror(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Renders grc onto its bitmap, and into svgfile (svg on) or else pdffile (pdf on); the caller opens
// and closes the file. Returns false, with a white bitmap, nothing written and the thumbnail kept,
// when the bitmap is smaller than 120 x 140 px or the viewport is empty. Throws outputerror.
bool drawgraph(grcontextP grc);

// x in the render's number format: general format, "." as separator, 15 significant digits
// unless a caller names fewer.
QString rendernumber(double x, int precision = 15);

// text as SVG file bytes: characters outside printable ASCII as "&#N;", those XML cannot carry at
// all as "?". Markup characters are the caller's to escape.
QByteArray svgascii(const QString& text);

// "rgb(r,g,b)" of an alpha colour; alpha is ignored.
QString svgrgb(Talphacolor color);
// "r g b", each channel / 255 to 3 significant digits; alpha is ignored.
QString pdfrgb(Talphacolor color);

// Writes one SVG line (CR LF added) to svgfile as ASCII: characters outside U+0020..U+007E as
// "&#N;", those XML cannot carry at all as "?".
void svgwriteline(grcontextP grc, const QString& line);
// As svgwriteline without the line end: for elements written piece by piece, and for those the
// next element continues on the same line.
void svgwrite(grcontextP grc, const QString& text);

// Appends line + CR LF to the page content of the PDF being written (nothing outside a PDF render).
void pdfaddcontent(grcontextP grc, const QString& line);
// Writes line + CR LF to pdffile and advances the running byte offset.
void pdfwriteline(grcontextP grc, const QString& line);
// The operand and operator that show text in the PDF being written: glyph ids of the embedded
// font as a hex string, or, when the font cannot be embedded, a literal string in the code page.
QString pdfshowtext(grcontextP grc, const QString& text);
// Appends a text run at PDF coordinates (x, y) in points, text as a PDF literal string.
void pdftextrun(grcontextP grc, const QString& text, double x, double y, Talphacolor color, double size);
// text with every backslash, "(" and ")" preceded by a backslash.
QString pdfescape(const QString& text);

// Width and height of text in the canvas's font.
QSizeF textextent(QPainter& canvas, const QString& text);
// The ascent of the canvas font: from the top of a text's box to its baseline.
double textascent(QPainter& canvas);

}  // namespace lumo
