// The writers a render's SVG and PDF output goes through, and the text measures every drawing
// routine shares: the renderer and each object's draw routine write through them, so they stand
// apart from both.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <array>
#include <cstdint>
#include <stdexcept>

#include "graph/grcontext.h"
#include "graph/grttfont.h"

namespace lumo {

// A write to svgfile or pdffile failed; what() is the file system's message.
class outputerror : public std::runtime_error {
public:
  explicit outputerror(const QString& message) : std::runtime_error(message.toStdString()) {}
};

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
// The operands and operators that show text in the PDF being written, with /F1 selected at size:
// glyph ids of the embedded font (and of fallback fonts for characters it lacks) as hex strings,
// or, when the font cannot be embedded, a literal string in the code page.
QString pdfshowtext(grcontextP grc, const QString& text, const QString& size);
// Appends a text run at PDF coordinates (x, y) in points, text as a PDF literal string.
void pdftextrun(grcontextP grc, const QString& text, double x, double y, Talphacolor color, double size);
// text with every backslash, "(" and ")" preceded by a backslash.
QString pdfescape(const QString& text);

// Width and height of text in the canvas's font.
QSizeF textextent(QPainter& canvas, const QString& text);

// While one lives on a thread, textextent keeps the last text it measured there, with the font and
// the resolution it was measured in, and gives its size again when the same text is asked next in
// the same font: a render asks each label's size where it decides whether the label reaches past
// the frame and again where it draws it, and shaping a text is most of a label's cost. Scoped to
// one render, so that no font outlives the application.
class Ttextextentmemo {
public:
  Ttextextentmemo();
  ~Ttextextentmemo();
  Ttextextentmemo(const Ttextextentmemo&) = delete;
  Ttextextentmemo& operator=(const Ttextextentmemo&) = delete;
  // The size of text, measured only when it is not the text, font and resolution of the last call.
  QSizeF extent(QPainter& canvas, const QString& text);

private:
  Ttextextentmemo* outer_;
  QFont font_;
  int dpi_ = 0;
  QString text_;
  QSizeF size_;
  bool kept_ = false;
};

// The ascent of the canvas font: from the top of a text's box to its baseline.
double textascent(QPainter& canvas);

// The PDF being written by the one render that writes one: the running byte offset of the file,
// the page content (its length is its size, in code-page bytes), whether the graph has a Matrix,
// the offsets of the objects, and the embedded font with the glyphs the text used and the
// characters each stands for. It lives for one render only.
struct pdfwriter {
  grcontextP grc = nullptr;
  std::int64_t offset = 0;
  QByteArray content;
  bool hasmatrix = false;
  std::array<std::int64_t, 12> objectoffset{};
  Tpdffont font;  // not embedded: the font is named only, the text in the code page
};

// Makes a writer the active one for the length of a render, also when the render throws.
class pdfscope {
public:
  explicit pdfscope(pdfwriter& w);
  ~pdfscope();
  pdfscope(const pdfscope&) = delete;
  pdfscope& operator=(const pdfscope&) = delete;
};

// The active writer when it writes grc's PDF, else nullptr.
pdfwriter* pdffor(grcontextP grc);

// The line end of both files.
inline const QByteArray crlf("\r\n");

// Writes bytes to file; throws outputerror with the file system's message.
void writeout(QFile& file, const QByteArray& bytes);
// Buffered bytes reach the disk only when flushed; a full disk shows there, still inside the render.
void flushout(QFile& file);
// text in the code page of the PDF's literal strings.
QByteArray codepagebytes(const QString& text);
// Writes bytes to pdffile and advances the running byte offset.
void pdfwritebytes(grcontextP grc, const QByteArray& bytes);

}  // namespace lumo
