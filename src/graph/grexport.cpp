/*
 * Turns a graph into a file. exportgraph sends SVG and PDF to rendervectorfile, which redraws the
 * graph with an export switch on; the other formats start from the graph's bitmap, or from a
 * temporary SVG enlarged by the scale, and go through writebitmapfile and encodebitmap. GIF has
 * its own encoder here, which first reduces the image to at most 256 colours. Failures come back
 * as false with a message in error.
 */
#include "graph/grexport.h"

#include <gif_lib.h>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <array>
#include <vector>

#include "graph/graphbox.h"
#include "graph/grellipse.h"
#include "graph/grrender.h"
#include "numlib/numtext.h"
#include "platform/savefile.h"

namespace lumo {

namespace {

// Sets an export switch for the length of one render, and clears it and closes the file whichever
// way the render ends.
class exportswitch {
public:
  // The flag is held by reference, so it must outlive this object; it ends up false whatever it
  // was before.
  explicit exportswitch(bool& flag) : flag_(flag) { flag_ = true; }
  ~exportswitch() { flag_ = false; }
  exportswitch(const exportswitch&) = delete;
  exportswitch& operator=(const exportswitch&) = delete;

private:
  bool& flag_;
};

// Median cut over the distinct colours, each weighted by its pixel count.
struct colourcount {
  QRgb colour;
  qint64 count;
};

int channel(QRgb c, int k) { return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c); }

// Sorts colours in place, so that each box is a half-open range of the list, and fills index with
// the palette position of every colour. The list must not be empty, or the averaging at the end
// would divide by zero.
std::vector<QRgb> mediancut(std::vector<colourcount>& colours, QHash<QRgb, int>& index, int target) {
  struct box {
    std::size_t begin, end;
  };
  std::vector<box> boxes{{0, colours.size()}};
  // Returns the largest channel range in the box and puts that channel in axis; on a tie the
  // earlier of red, green and blue wins. Starting from -1 makes sure axis is set even when the
  // range is 0.
  auto widest = [&](const box& b, int& axis) {
    int best = -1;
    for (int k = 0; k < 3; ++k) {
      int lo = 255, hi = 0;
      for (std::size_t i = b.begin; i < b.end; ++i) {
        lo = std::min(lo, channel(colours[i].colour, k));
        hi = std::max(hi, channel(colours[i].colour, k));
      }
      if (hi - lo > best) {
        best = hi - lo;
        axis = k;
      }
    }
    return best;
  };
  while (static_cast<int>(boxes.size()) < target) {
    int pick = -1, pickaxis = 0, pickrange = 0;
    for (std::size_t j = 0; j < boxes.size(); ++j) {
      if (boxes[j].end - boxes[j].begin < 2) continue;
      int axis = 0;
      const int range = widest(boxes[j], axis);
      if (range > pickrange) {
        pick = static_cast<int>(j);
        pickaxis = axis;
        pickrange = range;
      }
    }
    // The colours are distinct, so a box of two or more has a range above 0; nothing is picked
    // only when each box is down to one colour.
    if (pick < 0) break;
    box& b = boxes[pick];
    // Only this box's part of the list is sorted, which leaves the ranges of the other boxes
    // valid.
    std::sort(colours.begin() + b.begin, colours.begin() + b.end,
              [&](const colourcount& u, const colourcount& v) {
                return channel(u.colour, pickaxis) < channel(v.colour, pickaxis);
              });
    qint64 total = 0;
    for (std::size_t i = b.begin; i < b.end; ++i)
      total += colours[i].count;
    // The split at the weighted median, leaving at least one colour on each side.
    std::size_t split = b.begin + 1;
    // With counts 1, 1, 8, 2 the total is 12 and below grows 1, 2, 10; the split then stands
    // before the last colour, giving boxes of three colours and one.
    qint64 below = colours[b.begin].count;
    while (split < b.end - 1 && 2 * below < total) {
      below += colours[split].count;
      ++split;
    }
    // The upper half needs the old end, so it is made before b shrinks. The push comes last
    // because it may move the boxes and leave the reference b dangling.
    const box upper{split, b.end};
    b.end = split;
    boxes.push_back(upper);
  }
  std::vector<QRgb> palette;
  for (const box& b : boxes) {
    double r = 0, g = 0, bl = 0, n = 0;
    for (std::size_t i = b.begin; i < b.end; ++i) {
      const double w = static_cast<double>(colours[i].count);
      r += w * qRed(colours[i].colour);
      g += w * qGreen(colours[i].colour);
      bl += w * qBlue(colours[i].colour);
      n += w;
      // The palette entry is pushed after this loop, so the present size is the position it will
      // get.
      index.insert(colours[i].colour, static_cast<int>(palette.size()));
    }
    palette.push_back(qRgb(qRound(r / n), qRound(g / n), qRound(bl / n)));
  }
  return palette;
}

// The library's write callback: UserData is the byte array handed to EGifOpen, and returning the
// full length reports success.
int gifoutput(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

}  // namespace

QString exportsuffix(exportformat format) {
  // The order must match the exportformat enum, whose value is the position here.
  static const std::array<const char*, 7> suffixes = {"svg", "pdf", "jpg", "tif", "gif", "png", "bmp"};
  return QString::fromLatin1(suffixes[static_cast<std::size_t>(format)]);
}

bool graphexportable(grcontextP grc) {
  return grc->bitmap.width() >= 120 && grc->bitmap.height() >= 140 && grc->xscalestart < grc->xscaleend &&
         grc->yscalestart < grc->yscaleend;
}

// Counts the colours, builds the palette and the index from colour to palette position, then
// writes the image row by row into bytes.
bool encodegif(const QImage& source, QByteArray& bytes, QString& error) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  QHash<QRgb, qint64> counts;
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // The alpha byte is forced to 255 here and again when the rows are written. Both must agree,
    // since a colour missing from index would silently become entry 0.
    for (int x = 0; x < w; ++x)
      ++counts[line[x] | 0xFF000000u];
  }
  std::vector<colourcount> colours;
  colours.reserve(counts.size());
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    colours.push_back({it.key(), it.value()});
  QHash<QRgb, int> index;
  std::vector<QRgb> palette;
  if (colours.size() <= 256) {
    // QHash has no fixed order; sorting makes the palette depend on the colours alone.
    std::sort(colours.begin(), colours.end(),
              [](const colourcount& u, const colourcount& v) { return u.colour < v.colour; });
    for (const colourcount& c : colours) {
      index.insert(c.colour, static_cast<int>(palette.size()));
      palette.push_back(c.colour);
    }
  } else {
    palette = mediancut(colours, index, 256);
  }
  // A GIF colour table has a power of two entries, at least two.
  int size = 2;
  // 5 colours give a table of 8 and 1 colour gives 2; the unused entries stay black. The palette
  // never exceeds 256, so a position fits in one byte.
  while (size < static_cast<int>(palette.size()))
    size *= 2;
  std::vector<GifColorType> table(size, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.size(); ++i)
    table[i] = {static_cast<GifByteType>(qRed(palette[i])), static_cast<GifByteType>(qGreen(palette[i])),
                static_cast<GifByteType>(qBlue(palette[i]))};

  bytes.clear();
  int code = 0;
  GifFileType* gif = EGifOpen(&bytes, gifoutput, &code);
  if (!gif) {
    error = QString::fromLatin1(GifErrorString(code));
    return false;
  }
  ColorMapObject* map = GifMakeMapObject(size, table.data());
  // The screen descriptor must come before the image descriptor, and both before the rows. The
  // image passes no colour map of its own, so the global one applies.
  bool ok = map && EGifPutScreenDesc(gif, w, h, GifBitSize(size), 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> row(w);
  for (int y = 0; ok && y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x)
      row[x] = static_cast<GifPixelType>(index.value(line[x] | 0xFF000000u));
    ok = EGifPutLine(gif, row.data(), w) == GIF_OK;
  }
  // The error is read before the close, which frees gif.
  if (!ok) code = gif->Error;
  GifFreeMapObject(map);
  int closecode = 0;
  // Closing writes the end of the file and can fail too; an earlier error keeps its own code.
  if (EGifCloseFile(gif, &closecode) != GIF_OK && ok) {
    ok = false;
    code = closecode;
  }
  if (!ok) error = QString::fromLatin1(GifErrorString(code));
  return ok;
}

bool encodebitmap(const QImage& image, const QString& suffix, QByteArray& bytes, QString& error) {
  const QByteArray format = suffix.toLower().toLatin1();
  // Qt can read GIF but has no writer for it, so this format never reaches QImageWriter.
  if (format == "gif") return encodegif(image, bytes, error);
  bytes.clear();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (format == "jpg" || format == "jpeg") writer.setQuality(90);
  if (format.isEmpty() || !writer.write(image)) {
    error = format.isEmpty() ? QStringLiteral("Unsupported image format") : writer.errorString();
    return false;
  }
  return true;
}

QByteArray ellipsetext(grcontextP grc) {
  std::string out;
  for (const auto& o : grc->grobjects) {
    double a, b;
    // The order of the tests matters: a and b are set only once ellipsesemiaxes has returned true.
    if (o->otyp != otype::Ellipse || !(o->a1 > 0) || !ellipsesemiaxes(grc, *o, a, b)) continue;
    out += formatg(o->x1) + ' ' + formatg(o->y1) + ' ' + formatg(a, 6) + ' ' + formatg(b, 6) + ' ' +
           formatg(o->r) + "\r\n";
  }
  return QByteArray::fromStdString(out);
}

bool rendervectorfile(grcontextP grc, const QString& path, bool pdf, QString& error) {
  platform::Tsavefile save(path, pdf ? grc->pdffile : grc->svgfile);
  if (!save.open()) {
    error = save.error();
    return false;
  }
  {
    // Both choices are bool members, so the switch binds to the graph's own flag. The inner block
    // ends before the commit, so the flag is already cleared by then.
    const exportswitch on(pdf ? grc->pdf : grc->svg);
    try {
      drawgraph(grc);
    } catch (const outputerror& e) {
      error = QStringLiteral("Could not save \"%1\": %2").arg(QDir::toNativeSeparators(path), e.what());
      return false;
    }
  }
  if (!save.commit()) {
    error = save.error();
    return false;
  }
  return true;
}

bool exportgraph(grcontextP grc, const QString& path, exportformat format, QString& error, int scale,
                 int dpi) {
  if (!graphexportable(grc)) {
    error = QStringLiteral("Nothing to export: the graph is too small or its axis range is empty");
    return false;
  }
  // Scale and dpi have no effect on the vector formats. For the others, format is not looked at
  // again: the extension of path decides the encoding.
  if (format == exportformat::svg || format == exportformat::pdf)
    return rendervectorfile(grc, path, format == exportformat::pdf, error);
  // A render its paint box has left waiting is done first: the file holds what the box shows.
  if (auto* box = qobject_cast<Tgraphbox*>(grc->paintbox)) box->rendernow();
  QImage image = grc->bitmap;
  // The SVG lives in a temporary folder that is removed at the end of this block, after the image
  // has been painted.
  if (scale > 1) {
    QTemporaryDir dir;
    const QString svgpath = dir.filePath(QStringLiteral("graph.svg"));
    if (!dir.isValid() || !rendervectorfile(grc, svgpath, false, error)) {
      // Keeps a message rendervectorfile has left; with an invalid folder that call is skipped.
      if (error.isEmpty()) error = QStringLiteral("No temporary folder for the scaled image");
      return false;
    }
    QSvgRenderer renderer(svgpath);
    image = QImage(grc->bitmap.size() * scale, QImage::Format_ARGB32_Premultiplied);
    // QImage is null when its memory cannot be had: 800 x 600 at scale 4 already means 3200 x 2400
    // pixels.
    if (image.isNull()) {
      error = QStringLiteral("The image is too large at %1 times the graph's size").arg(scale);
      return false;
    }
    // A new QImage holds undefined pixels, so it needs a background before the SVG is painted over
    // it.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
  }
  // The resolution the scale gives (96 dpi on the screen), so that a print check reads 192 or 384 dpi,
  // unless the user chose one.
  const double inch = dpi > 0 ? dpi : 96.0 * scale;
  // 96 dpi gives 3780 dots per metre, 192 gives 7559. This only tags the image; the number of
  // pixels stays the same.
  const int dotspermetre = static_cast<int>(std::lround(inch / 0.0254));
  image.setDotsPerMeterX(dotspermetre);
  image.setDotsPerMeterY(dotspermetre);
  return writebitmapfile(image, path, error);
}

// The image is encoded in memory first, so an encoder failure is reported before path is touched.
bool writebitmapfile(const QImage& image, const QString& path, QString& error) {
  QByteArray bytes;
  QString encodererror;
  if (!encodebitmap(image, QFileInfo(path).suffix(), bytes, encodererror)) {
    error = QStringLiteral("The graph could not be saved as \"%1\": %2")
                .arg(QFileInfo(path).fileName(), encodererror);
    return false;
  }
  // Written whole or not at all: a failure leaves an existing file as it was.
  error = platform::savefile(path, bytes);
  return error.isEmpty();
}

}  // namespace lumo
