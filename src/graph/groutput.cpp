/*
 * Turns text, numbers and colours into the bytes of the SVG and PDF exports and measures text on
 * the canvas. SVG text goes straight to its file as ASCII, while PDF drawing operators collect in
 * the active writer's content and other PDF bytes go to the file, with their offset counted. A
 * pdfscope must be alive for the same graph while PDF content is added, or that content is dropped
 * silently. Failed writes surface as outputerror.
 */
#include "graph/groutput.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>

#include "graph/grfont.h"
#include "numlib/codepage.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

namespace groutputunit {

pdfwriter* activepdf = nullptr;

// XML 1.0 cannot carry these even as character references.
bool xmlcancarry(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

}  // namespace groutputunit

}  // namespace

pdfscope::pdfscope(pdfwriter& w) { groutputunit::activepdf = &w; }
pdfscope::~pdfscope() { groutputunit::activepdf = nullptr; }

pdfwriter* pdffor(grcontextP grc) {
  // Comparing the graph keeps one graph's drawing out of a PDF being written for another.
  return groutputunit::activepdf && groutputunit::activepdf->grc == grc ? groutputunit::activepdf : nullptr;
}

void writeout(QFile& file, const QByteArray& bytes) {
  // A short write counts as a failure too, not only the -1 of an error.
  if (file.write(bytes) != bytes.size()) {
    const QString message = file.errorString();
    throw outputerror(message.isEmpty() || !file.isOpen()
                          ? QStringLiteral("File not open for writing: ") + file.fileName()
                          : message);
  }
}

void flushout(QFile& file) {
  // QFile buffers its writes, so a full disk may show up only here.
  if (!file.flush()) throw outputerror(file.errorString());
}

QByteArray codepagebytes(const QString& text) {
  return QByteArray::fromStdString(utf8tocp1252(text.toStdString()));
}

void pdfwritebytes(grcontextP grc, const QByteArray& bytes) {
  writeout(grc->pdffile, bytes);
  // Reached only when writeout has not thrown, so the offset never counts bytes of a failed write.
  if (auto* w = pdffor(grc)) w->offset += bytes.size();
}

QFont graphfont(grcontextP grc) {
  QFont font(grc->font);
  // A pixel size, so that the canvas measures text as the SVG's unitless font-size draws it.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(grc->fontsize))));
  return font;
}

QByteArray svgascii(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  // UTF-32 joins surrogate pairs, so a character beyond U+FFFF becomes one reference instead of
  // two invalid ones.
  const QList<uint> codes = text.toUcs4();
  for (uint c : codes) {
    // Markup characters such as < and & pass unchanged, since callers hand over whole elements; é
    // becomes &#233; and a line feed &#10;.
    if (c >= 0x20 && c <= 0x7E)
      out.append(static_cast<char>(c));
    else if (groutputunit::xmlcancarry(c))
      out.append("&#" + QByteArray::number(c) + ';');
    else
      out.append('?');
  }
  return out;
}

QString rendernumber(double x, int precision) {
  return QString::fromStdString(formatgeneral(x, precision, 0, '.'));
}

QString svgrgb(Talphacolor color) {
  // The alpha byte is dropped: 0x40FF8000 gives rgb(255,128,0).
  return QStringLiteral("rgb(%1,%2,%3)").arg((color >> 16) & 0xFF).arg((color >> 8) & 0xFF).arg(color & 0xFF);
}

QString pdfrgb(Talphacolor color) {
  auto channel = [](Talphacolor c) { return rendernumber((c & 0xFF) / 255.0, 3); };
  return channel(color >> 16) + " " + channel(color >> 8) + " " + channel(color);
}

void svgwriteline(grcontextP grc, const QString& line) { writeout(grc->svgfile, svgascii(line) + crlf); }

void svgwrite(grcontextP grc, const QString& text) { writeout(grc->svgfile, svgascii(text)); }

void pdfaddcontent(grcontextP grc, const QString& line) {
  if (auto* w = pdffor(grc)) w->content += codepagebytes(line) + crlf;
}

void pdfwriteline(grcontextP grc, const QString& line) { pdfwritebytes(grc, codepagebytes(line) + crlf); }

QString pdfescape(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    // Parentheses delimit a PDF string and the backslash escapes, so a(b) is written as a\(b\).
    if (c == QLatin1Char('\\') || c == QLatin1Char('(') || c == QLatin1Char(')')) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}

QString pdfshowtext(grcontextP grc, const QString& text, const QString& size) {
  pdfwriter* w = pdffor(grc);
  if (!w || !w->font.embedded()) return "(" + pdfescape(text) + ")Tj";
  return w->font.showtext(text, size);
}

void pdftextrun(grcontextP grc, const QString& text, double x, double y, Talphacolor color, double size) {
  // The position is written as given, so y must already be flipped to count upwards. The fill
  // colour stays in force afterwards, as no graphics state is saved.
  pdfaddcontent(grc, pdfrgb(color) + " rg BT /F1 " + rendernumber(size) + " Tf " + rendernumber(x) + " " +
                         rendernumber(y) + " Td " + pdfshowtext(grc, text, rendernumber(size)) + " ET ");
}

namespace {

QSizeF measuretext(QPainter& canvas, const QString& text) {
  const QFontMetricsF metrics(canvas.font(), canvas.device());
  return {metrics.horizontalAdvance(text), metrics.height()};
}

thread_local Ttextextentmemo* textmemo = nullptr;

}  // namespace

QSizeF textextent(QPainter& canvas, const QString& text) {
  return textmemo ? textmemo->extent(canvas, text) : measuretext(canvas, text);
}

// Memos nest as a stack through outer_, so they must end in reverse order, on the thread that
// created them.
Ttextextentmemo::Ttextextentmemo() : outer_(textmemo) { textmemo = this; }

Ttextextentmemo::~Ttextextentmemo() { textmemo = outer_; }

QSizeF Ttextextentmemo::extent(QPainter& canvas, const QString& text) {
  // The metrics take the font at the device's vertical resolution, as QFontMetricsF does.
  const QPaintDevice* device = canvas.device();
  const int dpi = device ? device->logicalDpiY() : -1;
  // Only the last measurement is kept; kept_ stops the initial members from passing for one.
  if (kept_ && dpi == dpi_ && text == text_ && canvas.font() == font_) return size_;
  // Calling textextent here would come straight back to this memo without end.
  size_ = measuretext(canvas, text);
  font_ = canvas.font();
  dpi_ = dpi;
  text_ = text;
  kept_ = true;
  return size_;
}

double textascent(QPainter& canvas) { return QFontMetricsF(canvas.font(), canvas.device()).ascent(); }

}  // namespace lumo
