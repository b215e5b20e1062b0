/*
 * Builds a graph on a white bitmap, renders it to SVG or PDF in a temporary directory and reads
 * the file back as bytes. Both exports go through one routine, which uses the graph's own file
 * object and switch. The bytes then go to helpers that cut out the lines drawn inside the plot
 * clip, the numbers or the xref offsets, while the raster helpers turn a file into an image that
 * can be compared pixel by pixel. Outside tools run through one wrapper, so a nonzero result means
 * either that the tool rejected the file or that it never finished normally.
 */
#include "renderfixture.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "graph/grrender.h"
#include "graph/grscale.h"

namespace lumo::test {

rendergraph::rendergraph(int w, int h) {
  QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::white);
  grc = newgraph(bitmap, nullptr, nullptr);
  setscale(grc);
}

// The fixture owns grc, and its copy operations are deleted, so the graph is freed once.
rendergraph::~rendergraph() { freegraph(grc); }

void rendergraph::viewport(double x0, double x1, double y0, double y1) {
  grc->xscalestart = x0;
  grc->xscaleend = x1;
  grc->yscalestart = y0;
  grc->yscaleend = y1;
  setscale(grc);
}

namespace {

// file and flag are members of g's own graph, so drawgraph sees the open file while flag is set.
// If the file cannot be opened, the result is empty and g.drew keeps its earlier value.
QByteArray exportto(rendergraph& g, QFile& file, bool& flag, const QString& name) {
  file.setFileName(name);
  if (!file.open(QIODevice::WriteOnly)) return {};
  flag = true;
  g.drew = drawgraph(g.grc);
  flag = false;
  // Closing flushes the buffered bytes; the second QFile below would otherwise read a short file.
  file.close();
  QFile in(name);
  in.open(QIODevice::ReadOnly);
  return in.readAll();
}

// Gives the tool's exit code, or -1 when it did not start, crashed or ran longer than 30 seconds.
// The channels are merged so that the warning also shows what the tool wrote to stderr.
int run(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(30000)) return -1;
  if (p.exitStatus() != QProcess::NormalExit) return -1;
  if (p.exitCode() != 0) qWarning("%s: %s", qPrintable(program), p.readAll().constData());
  return p.exitCode();
}

}  // namespace

QByteArray rendergraph::exportsvg() { return exportto(*this, grc->svgfile, grc->svg, path("graph.svg")); }
QByteArray rendergraph::exportpdf() { return exportto(*this, grc->pdffile, grc->pdf, path("graph.pdf")); }

QList<QByteArray> crlflines(const QByteArray& bytes, bool* ok) {
  QList<QByteArray> lines;
  bool good = bytes.isEmpty() || bytes.endsWith("\r\n");
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype end = bytes.indexOf("\r\n", start);
    // A last line without an end is still returned: "a\r\nb" gives "a" and "b", with ok false.
    if (end < 0) end = bytes.size();
    const QByteArray line = bytes.mid(start, end - start);
    if (line.contains('\n') || line.contains('\r')) good = false;
    lines.append(line);
    start = end + 2;
  }
  if (ok) *ok = good;
  return lines;
}

QByteArray pdfglyphs(const QString& text) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  const QRawFont raw = QRawFont::fromFont(font);
  QByteArray out = "<";
  // Each id is padded to four upper-case hex digits, so glyph 36 becomes 0024.
  for (quint32 gid : raw.glyphIndexesForString(text))
    out += QByteArray::number(gid, 16).rightJustified(4, '0').toUpper();
  return out + ">Tj";
}

QImage pdfraster(const QString& path) {
  // With -singlefile pdftoppm adds only ".png" to the stem, with no page number, so the name read
  // below is known.
  const QString stem = path + QStringLiteral(".raster");
  if (run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                       QStringLiteral("-singlefile"), path, stem}) != 0)
    return {};
  return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_ARGB32);
}

QImage svgraster(const QString& path, QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  // A new QImage has uninitialised pixels, so areas the SVG leaves unpainted need this fill.
  image.fill(Qt::white);
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return {};
  QPainter p(&image);
  renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
  return image;
}

// The count goes one way: ink in b that a lacks is not counted, so a full comparison needs a
// second call with the images swapped.
int unmatchedink(const QImage& a, const QImage& b, int slack) {
  auto inked = [](const QImage& image, int x, int y) {
    const QRgb c = image.pixel(x, y);
    return qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200;
  };
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (!inked(a, x, y)) continue;
      bool found = false;
      // The window is clipped to b, so the images may differ in size. With slack 1, pixel (0, 0)
      // looks at columns and rows 0 to 1.
      for (int v = std::max(0, y - slack); v <= std::min(b.height() - 1, y + slack) && !found; ++v)
        for (int u = std::max(0, x - slack); u <= std::min(b.width() - 1, x + slack) && !found; ++u)
          found = inked(b, u, v);
      if (!found) ++count;
    }
  return count;
}

int xmllint(const QString& path) { return run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}); }
int qpdfcheck(const QString& path) { return run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}); }

QByteArray pdfcontent(const QByteArray& pdf) {
  // The content stream is looked for in the last object of the file.
  const qsizetype length = pdf.indexOf("<< /Length ", pdf.lastIndexOf(" 0 obj\r\n"));
  const qsizetype start = pdf.indexOf("stream\r\n", length) + 8;
  const qsizetype end = pdf.indexOf("\r\nendstream", start);
  return pdf.mid(start, end - start);
}

QList<QByteArray> svgplotlines(const QByteArray& svg) {
  const QList<QByteArray> lines = crlflines(svg);
  const qsizetype open = lines.indexOf("<g clip-path=\"url(#cliprect)\">");
  // Whole lines are compared, so the first line that is just "</g>" after the opening ends the
  // group.
  const qsizetype close = lines.indexOf("</g>", open);
  if (open < 0 || close < 0) return {};
  return lines.mid(open + 1, close - open - 1);
}

QList<QByteArray> pdfplotlines(const QByteArray& pdf) {
  const QList<QByteArray> lines = crlflines(pdfcontent(pdf));
  qsizetype open = 0;
  // Only the clip's corner, 60 70, and its operators are matched; the width and height between
  // them may vary.
  while (open < lines.size() && !(lines[open].startsWith("q 60 70 ") && lines[open].endsWith(" re W n ")))
    ++open;
  const qsizetype close = lines.indexOf("Q ", open);
  if (open >= lines.size() || close < 0) return {};
  return lines.mid(open + 1, close - open - 1);
}

// Any pixel other than opaque white counts as ink. The box starts null and stays null when there
// is none.
QRect inkbox(const QImage& image, const QRect& region) {
  QRect box;
  for (int y = region.top(); y <= region.bottom(); ++y)
    for (int x = region.left(); x <= region.right(); ++x)
      if (image.pixel(x, y) != 0xFFFFFFFF) box |= QRect(x, y, 1, 1);
  return box;
}

std::vector<double> textnumbers(const QByteArray& text) {
  // Digits inside words count too: "x1=-2.5E3" gives 1 and -2500.
  static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?(E[-+]?[0-9]+)?"));
  std::vector<double> out;
  for (auto it = number.globalMatch(QString::fromLatin1(text)); it.hasNext();)
    out.push_back(it.next().captured().toDouble());
  return out;
}

QList<std::pair<int, qint64>> pdfxref(const QByteArray& pdf) {
  QList<std::pair<int, qint64>> out;
  const qsizetype xref = pdf.lastIndexOf("\r\nxref\r\n");
  const QList<QByteArray> lines = crlflines(pdf.mid(xref + 8));
  // The first line after "xref" holds the first object number and the entry count. Entry k is at
  // lines[1 + k], and the loop starts at 1 to pass over object 0, the head of the free list.
  const int count = lines[0].split(' ')[1].toInt();
  for (int k = 1; k < count; ++k)
    out.append({k, lines[1 + k].left(10).toLongLong()});
  return out;
}

}  // namespace lumo::test
