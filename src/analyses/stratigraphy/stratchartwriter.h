// The stratigraphic chart's own SVG and PDF text: its numbers, colours, texts, path runs and the
// PDF file frame. Both files are 8-bit, one byte per character, lines ended by CR LF, so that the
// offsets the PDF writer counts are the file's bytes.
#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "graph/grttfont.h"

class QIODevice;

namespace lumo {

// A path or polygon vertex, held in single precision as the files show it.
struct Tchartvertex {
  float x, y;
};

// The shortest general format of up to 15 significant digits with ".": 50, 187.5, 76.6666666666667.
std::string chartnumber(double x);
// The same digits, but plain decimals where the general format would write an exponent.
std::string pdfnumber(double x);

// "rgb(r,g,b)"; the alpha is ignored.
std::string svgcolor(const QColor& col);
// r/255, g/255 and b/255 with 3 significant digits, separated by blanks: "0.502 0.502 0.502".
std::string pdfcolor(const QColor& col);

// A text for an SVG attribute or element: "&", "<", ">" and the double quote as entity references,
// every character outside printable ASCII as a numeric character reference.
std::string svgtext(const QString& text);
// A text for a PDF string literal: in the code page ("?" for a character it lacks), with "\", "("
// and ")" escaped by a backslash.
std::string pdfstring(const QString& text);

// The first and last vertex index (from 0) of each run a path of n vertices is written in: the first
// vertex and at most 30,000 following ones, each later run starting at the last vertex written.
std::vector<std::pair<int, int>> pathruns(int n);

// An ellipse as PDF path text, four cubic arcs inside "q" ... "Q" (see the painting rule inside).
std::string pdfellipse(double x, double y, double xrad, double yrad, bool stroke, bool fill, bool mask,
                       const std::string& strokecolor, const std::string& fillcolor, double width,
                       const std::string& opaq, const std::string& trans);

// The SVG head line for a chart of w x h pixels.
std::string svghead(int w, int h);

// Writes line and CR LF to file and adds the bytes written to pos; false when the write failed.
bool pdfline(QIODevice& file, const std::string& line, int& pos);
// The offsets of the PDF file's objects 1 to 10 at index 0 to 9: the catalog, the page tree, the
// page, its resources, the font, the content and, for an embedded font, its four parts.
using Tpdfoffsets = std::array<int, 10>;
// The PDF file up to "6 0 obj" (the font, object 5, follows the content).
bool pdfhead(QIODevice& file, int w, int h, int& pos, Tpdfoffsets& offsets);
// The content object's dictionary and stream, the font (the subset of font as objects 5 and 7 to
// 10 when it is embedded, else fontname named), and the cross-reference table and trailer; then,
// when texts took fallback fonts, the update that adds them from object 11 on.
bool pdftail(QIODevice& file, const std::string& stream, int streamcnt, int& pos, Tpdfoffsets& offsets,
             const Tpdffont& font, const QString& fontname);

}  // namespace lumo
