/*
 * Turns numbers, colours, texts and shapes into SVG and PDF text, and writes the frame of a
 * one-page PDF file. The PDF calls share pos, the count of bytes so far, and offsets, the start of
 * each object, from which the cross-reference table is made. pdfhead must come first and stops
 * inside object 6; pdftail then completes that object with the gathered stream and adds the font,
 * the table and the trailer. Anything written to the file without advancing pos would make every
 * later offset wrong.
 */
#include "analyses/stratigraphy/stratchartwriter.h"

#include <QIODevice>
#include <cstdio>
#include <cstdlib>

#include "numlib/codepage.h"
#include "numlib/numtext.h"

namespace lumo {

// The result can hold an exponent, so numbers for a PDF content stream go through pdfnumber
// instead.
std::string chartnumber(double x) { return formatgeneral(x, 15, 0, '.'); }

std::string pdfnumber(double x) {
  std::string text = chartnumber(x);
  const std::size_t e = text.find('E');
  if (e == std::string::npos) return text;
  // PDF readers take no exponent: the mantissa's digits are moved to where the exponent puts them.
  std::string sign, digits;
  // Stops before the E, so that the exponent's minus is not taken for the number's sign; the
  // decimal point is dropped here.
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] == '-')
      sign = "-";
    else if (text[i] >= '0' && text[i] <= '9')
      digits += text[i];
  }
  const int exponent = std::atoi(text.c_str() + e + 1);
  // "1.5E-7" has the digits 15 and gets 7 - 1 = 6 zeros after the point: 0.00000015.
  if (exponent < 0) return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  // "1.25E20" needs 21 digits before the point, so 125 is followed by 18 zeros. Digits reaching
  // past that place keep a point, as "1.2345E2" would give 123.45.
  if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0');
  return sign + digits.substr(0, whole) + '.' + digits.substr(whole);
}

std::string svgcolor(const QColor& col) {
  return "rgb(" + std::to_string(col.red()) + ',' + std::to_string(col.green()) + ',' +
         std::to_string(col.blue()) + ')';
}

// Gives the operands only; the caller adds the operator, as pdfellipse does with RG for lines and
// rg for fills.
std::string pdfcolor(const QColor& col) {
  return formatgeneral(col.red() / 255.0, 3, 0, '.') + ' ' + formatgeneral(col.green() / 255.0, 3, 0, '.') +
         ' ' + formatgeneral(col.blue() / 255.0, 3, 0, '.');
}

std::string svgtext(const QString& text) {
  std::string out;
  // Goes by whole code points, so a character stored as a surrogate pair becomes one reference and
  // not two invalid ones.
  for (char32_t c : text.toUcs4()) {
    switch (c) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    case U'"':
      out += "&quot;";
      break;
    default:
      if (c >= 0x20 && c < 0x7F)
        out += static_cast<char>(c);
      else
        out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ';';
    }
  }
  return out;
}

// Converts to the code page first and escapes the resulting bytes: a(b) becomes a\(b\). The
// enclosing parentheses are left to the caller.
std::string pdfstring(const QString& text) {
  std::string out;
  for (char c : utf8tocp1252(text.toStdString())) {
    if (c == '\\' || c == '(' || c == ')') out += '\\';
    out += c;
  }
  return out;
}

// 70000 vertices give 0 to 30000, 30000 to 60000 and 60000 to 69999; the shared vertex keeps the
// line unbroken between runs. A single vertex still gives one run, 0 to 0.
std::vector<std::pair<int, int>> pathruns(int n) {
  constexpr int runlength = 30000;
  std::vector<std::pair<int, int>> runs;
  if (n <= 0) return runs;
  int start = 0;
  do {
    const int end = std::min(start + runlength, n - 1);
    runs.emplace_back(start, end);
    start = end;
  } while (start < n - 1);
  return runs;
}

std::string pdfellipse(double x, double y, double xrad, double yrad, bool stroke, bool fill, bool mask,
                       const std::string& strokecolor, const std::string& fillcolor, double width,
                       const std::string& opaq, const std::string& trans) {
  // The q here and the Q at the end keep the width, colours and opacity from reaching what is
  // drawn next.
  std::string s = "q ";
  if (!trans.empty()) s += trans + ' ';
  // A width of 1 is PDF's initial line width and is left out, which relies on the surrounding
  // stream not having set another.
  if (width != 1) s += pdfnumber(width) + " w ";
  if (stroke) s += strokecolor + " RG ";
  if (fill) s += fillcolor + " rg ";
  // opaq serves only as a switch and its text is not written, whereas trans goes in as it stands.
  // The name GS1 must match the entry in pdfresources, whose ca value applies to fills and not to
  // strokes.
  if (!opaq.empty()) s += "/GS1 gs ";
  s += pdfnumber(x - xrad) + ' ' + pdfnumber(y) + " m ";
  // Distance of the control points from the ends of each quarter arc, along the tangent; an xrad
  // of 10 gives 5.51784. The arcs start at the leftmost point and return to it.
  const double kx = 0.551784 * xrad, ky = 0.551784 * yrad;
  auto arc = [&s](double x1, double y1, double x2, double y2, double x3, double y3) {
    s += pdfnumber(x1) + ' ' + pdfnumber(y1) + ' ' + pdfnumber(x2) + ' ' + pdfnumber(y2) + ' ' +
         pdfnumber(x3) + ' ' + pdfnumber(y3) + " c ";
  };
  arc(x - xrad, y + ky, x - kx, y + yrad, x, y + yrad);
  arc(x + kx, y + yrad, x + xrad, y + ky, x + xrad, y);
  arc(x + xrad, y - ky, x + kx, y - yrad, x, y - yrad);
  arc(x - kx, y - yrad, x - xrad, y - ky, x - xrad, y);
  // mask is tested first and overrides stroke and fill. At least one of the three has to be set,
  // because a path needs a closing operator before Q.
  if (mask)
    s += "W n ";
  else if (fill && !stroke)
    s += "f ";
  else if (stroke && !fill)
    s += "S ";
  else if (stroke && fill)
    s += "B ";
  return s + "Q ";
}

// The svg element is left open, so the caller has to write its end tag after the drawing.
std::string svghead(int w, int h) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "viewBox=\"0 0 " +
         std::to_string(w) + ' ' + std::to_string(h) + "\" width=\"100%\" height=\"100%\">";
}

bool pdfline(QIODevice& file, const std::string& line, int& pos) {
  const std::string bytes = line + "\r\n";
  const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  // Advances by the full line even after a short write; only the false result tells that the
  // offsets no longer fit the file.
  pos += static_cast<int>(bytes.size());
  return written == static_cast<qint64>(bytes.size());
}

// Object 4, the page's resources, with the fonts given.
bool pdfresources(QIODevice& file, const std::string& fonts, int& pos) {
  bool ok = pdfline(file, "4 0 obj<</Font <<" + fonts + ">> /ExtGState << /GS1 <</ca 0.25>> >>", pos);
  // The call stands before && ok, so that writing and counting go on after a failure while the
  // failure is kept.
  ok = pdfline(file, ">>", pos) && ok;
  return pdfline(file, "endobj", pos) && ok;
}

bool pdfhead(QIODevice& file, int w, int h, int& pos, Tpdfoffsets& offsets) {
  bool ok = pdfline(file, "%PDF-1.4", pos);
  auto object = [&](int k, std::initializer_list<std::string> lines) {
    // Taken before the object's first line is written, because the table must point at the "k 0
    // obj" itself.
    offsets[k - 1] = pos;
    for (const std::string& line : lines)
      ok = pdfline(file, line, pos) && ok;
  };
  object(1, {"1 0 obj <</Type /Catalog /Pages 2 0 R>>", "endobj"});
  object(2, {"2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>>", "endobj"});
  object(3, {"3 0 obj<</Type /Page /Parent 2 0 R /Resources 4 0 R /MediaBox [0 0 " + std::to_string(w) + ' ' +
                 std::to_string(h) + "] /Contents 6 0 R>>",
             "endobj"});
  offsets[3] = pos;
  ok = pdfresources(file, "/F1 5 0 R", pos) && ok;
  object(6, {"6 0 obj"});
  return ok;
}

bool pdftail(QIODevice& file, const std::string& stream, int streamcnt, int& pos, Tpdfoffsets& offsets,
             const Tpdffont& font, const QString& fontname) {
  // streamcnt is written as given, so it must be the byte count of stream; the line end added
  // after the stream is not part of it.
  bool ok = pdfline(file, "<< /Length " + std::to_string(streamcnt) + ">>", pos);
  ok = pdfline(file, "stream", pos) && ok;
  ok = pdfline(file, stream, pos) && ok;
  ok = pdfline(file, "endstream", pos) && ok;
  ok = pdfline(file, "endobj", pos) && ok;
  auto line = [&](const QString& text) { ok = pdfline(file, utf8tocp1252(text.toStdString()), pos) && ok; };
  // Raw font data gets no line end and bypasses pdfline, so pos has to be advanced here.
  auto bytes = [&](const QByteArray& raw) {
    ok = file.write(raw) == raw.size() && ok;
    pos += static_cast<int>(raw.size());
  };
  if (font.embedded()) {
    font.write(5, 7, [&](int k) { offsets[k - 1] = pos; }, line, bytes);
  } else {
    QString name = fontname;
    // A blank would end a PDF name, so "Some Font" is written as SomeFont.
    name.remove(u' ');
    offsets[4] = pos;
    ok = pdfline(file, "5 0 obj<</Type /Font /Subtype /TrueType /BaseFont /" + utf8tocp1252(name.toStdString()) +
                           ">>",
                 pos) &&
         ok;
    ok = pdfline(file, "endobj", pos) && ok;
  }
  // Without an embedded font, objects 7 to 10 do not exist and their offsets are not listed. The
  // table and /Size count one more, for the free entry 0.
  const int count = font.embedded() ? 10 : 6;
  const int xref = pos;
  ok = pdfline(file, "xref", pos) && ok;
  ok = pdfline(file, "0 " + std::to_string(count + 1), pos) && ok;
  ok = pdfline(file, "0000000000 65535 f", pos) && ok;
  for (int k = 0; k < count; ++k) {
    char entry[32];
    // The format makes 18 characters and CR LF brings the entry to the 20 bytes PDF requires:
    // offset 10 becomes "0000000010 00000 n".
    std::snprintf(entry, sizeof entry, "%010d 00000 n", offsets[k]);
    ok = pdfline(file, entry, pos) && ok;
  }
  ok = pdfline(file, "trailer <</Size " + std::to_string(count + 1) + "/Root 1 0 R>>", pos) && ok;
  ok = pdfline(file, "startxref", pos) && ok;
  ok = pdfline(file, std::to_string(xref), pos) && ok;
  // The file is complete at this point. The fallback update goes behind it and writes object 4
  // again with more fonts, so it needs the final pos and the xref offset kept above.
  ok = pdfline(file, "%%EOF", pos) && ok;
  // Texts in characters the font lacks took the fonts the screen falls back on.
  font.writefallbackupdate(
      count + 1, xref, [&] { return std::int64_t(pos); },
      [&](const QString& fonts) { ok = pdfresources(file, fonts.toStdString(), pos) && ok; }, line, bytes);
  return ok;
}

}  // namespace lumo
