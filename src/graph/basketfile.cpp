/*
 * Turns a list of graphs into a flat sequence of tagged values and back. writebasket writes a
 * count and then passes each graph through writegraph and writeobject to a Twriter, which picks a
 * tag for each value; readbasket walks the same sequence through readgraph, readobject and a
 * Treader. Values carry their type but no field name, so the order of calls is the format, and the
 * writing and reading functions must change together. Counts and lengths are tested before they
 * size a buffer or matrix, and failures are thrown as basketerror.
 */
#include "graph/basketfile.h"

#include <QBuffer>
#include <bit>
#include <cstring>
#include <memory>

#include "numlib/codepage.h"

namespace lumo {

namespace {

// These numbers are the bytes stored in the file, so changing one makes existing baskets
// unreadable.
enum tag : unsigned char {
  tagint8 = 2,
  tagint16 = 3,
  tagint32 = 4,
  tagansi = 6,
  tagfalse = 8,
  tagtrue = 9,
  taglongansi = 12,
  tagsingle = 15,
  tagutf16 = 18,
  tagint64 = 19,
  tagutf8 = 20,
  tagdouble = 21,
};

constexpr qint64 piece = 16384;  // image bytes are copied in pieces of at most this size
constexpr qint64 maxmatrixcells = 10000000;
// Divides the bytes left in the file to bound a coordinate list or matrix: 90 bytes can hold at
// most 10 values.
constexpr qint64 doublebytes = 9;  // a double and its tag

const char* const readerror = "Stream read error";
const char* const invalidvalue = "Invalid property value";

// The image blocks are encoded from one pixel format, so a graph read back saves to the same bytes.
QByteArray encodepng(const QImage& image) {
  QByteArray bytes;
  // A null image becomes an empty byte array, stored as length 0 and read back as a null image.
  if (image.isNull()) return bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
  return bytes;
}

class Twriter {
public:
  explicit Twriter(QIODevice& dev) : dev_(dev) {}

  // A short write counts as a failure. A length of zero writes nothing, so empty strings and
  // images need no special case.
  void raw(const void* data, qint64 n) {
    if (n > 0 && dev_.write(static_cast<const char*>(data), n) != n) throw basketerror("Stream write error");
  }
  void byte(unsigned char b) { raw(&b, 1); }
  template <class T>
  void little(T v) {
    // The value's memory is written as it stands, which matches the file's byte order only on a
    // little-endian machine; elsewhere the build stops here.
    static_assert(std::endian::native == std::endian::little);
    raw(&v, sizeof v);
  }

  // Takes the narrowest tag that holds the value, tested from small to large. For example 100
  // becomes tag 2 and one byte, while 200 is beyond 127 and becomes tag 3 and two bytes.
  void integer(qint64 v) {
    if (v >= -128 && v <= 127) {
      byte(tagint8);
      little(static_cast<qint8>(v));
    } else if (v >= -32768 && v <= 32767) {
      byte(tagint16);
      little(static_cast<qint16>(v));
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
      byte(tagint32);
      little(static_cast<qint32>(v));
    } else {
      byte(tagint64);
      little(static_cast<qint64>(v));
    }
  }
  void real(double v) {
    byte(tagdouble);
    little(v);
  }
  void single(float v) {
    byte(tagsingle);
    little(v);
  }
  void boolean(bool v) { byte(v ? tagtrue : tagfalse); }

  // The shortest form for the text: 8-bit when every character is ASCII, UTF-8 when that is
  // shorter than UTF-16, else UTF-16 (the empty string too).
  void string(const QString& s) {
    // Sizes are compared in bytes: "abc" has 3 against 6 and is stored as 8-bit text; "né" has 3
    // against 4 and is stored as UTF-8; "é" alone has 2 against 2 and falls to UTF-16.
    const QByteArray u = s.toUtf8();
    const qint64 w = s.size();
    if (u.size() < 2 * w) {
      bool high = false;
      for (char c : u)
        high = high || static_cast<unsigned char>(c) >= 128;
      if (high) {
        byte(tagutf8);
        little(static_cast<qint32>(u.size()));
      } else if (u.size() >= 256) {
        // The short form keeps its length in one byte, so texts of 256 bytes or more need the form
        // with a 32-bit length.
        byte(taglongansi);
        little(static_cast<qint32>(u.size()));
      } else {
        byte(tagansi);
        byte(static_cast<unsigned char>(u.size()));
      }
      raw(u.constData(), u.size());
    } else {
      byte(tagutf16);
      // This length counts 16-bit units, not bytes; the reader therefore checks it at two bytes
      // per unit.
      little(static_cast<qint32>(w));
      for (QChar c : s)
        little(static_cast<quint16>(c.unicode()));
    }
  }

  // The length is a tagged integer but the bytes after it have no tags. An image of 40000 bytes
  // goes out as pieces of 16384, 16384 and 7232.
  void WriteStreamToWriter(const QByteArray& bytes) {
    integer(bytes.size());
    for (qint64 at = 0; at < bytes.size(); at += piece)
      raw(bytes.constData() + at, std::min(piece, bytes.size() - at));
  }
  void WriteBitmapToWriter(const QImage& image) { WriteStreamToWriter(encodepng(image)); }

private:
  QIODevice& dev_;
};

class Treader {
public:
  explicit Treader(QIODevice& dev) : dev_(dev) {}

  qint64 left() const { return dev_.bytesAvailable(); }

  // Fewer bytes than asked for is an error, so callers never go on with a partly filled value.
  void raw(void* data, qint64 n) {
    if (n > 0 && dev_.read(static_cast<char*>(data), n) != n) throw basketerror(readerror);
  }
  unsigned char byte() {
    unsigned char b;
    raw(&b, 1);
    return b;
  }
  template <class T>
  T little() {
    T v;
    raw(&v, sizeof v);
    return v;
  }

  // The value of an integer tag already read; false for any other tag.
  bool integervalue(unsigned char t, qint64& v, bool wide) {
    switch (t) {
    case tagint8:
      v = little<qint8>();
      return true;
    case tagint16:
      v = little<qint16>();
      return true;
    case tagint32:
      v = little<qint32>();
      return true;
    // A 64-bit integer is accepted only where the caller asks for it; otherwise it is refused like
    // a wrong tag, without its bytes being read.
    case tagint64:
      if (!wide) return false;
      v = little<qint64>();
      return true;
    default:
      return false;
    }
  }

  qint64 integer(bool wide = false) {
    qint64 v;
    if (!integervalue(byte(), v, wide)) throw basketerror(invalidvalue);
    return v;
  }
  // A count that must fit in what is left of the file at bytes per item.
  qint64 count(qint64 bytesperitem, bool wide = false) {
    const qint64 n = integer(wide);
    // Dividing the bytes left, rather than multiplying n, keeps a huge count from overflowing the
    // test.
    if (n < 0 || n > left() / bytesperitem) throw basketerror(invalidvalue);
    return n;
  }
  // Integer tags are accepted too, in any width, and converted; a single-precision tag is not.
  double real() {
    const unsigned char t = byte();
    if (t == tagdouble) return little<double>();
    qint64 v;
    if (!integervalue(t, v, true)) throw basketerror(invalidvalue);
    return static_cast<double>(v);
  }
  float single() {
    const unsigned char t = byte();
    if (t == tagsingle) return little<float>();
    qint64 v;
    if (!integervalue(t, v, true)) throw basketerror(invalidvalue);
    return static_cast<float>(v);
  }
  bool boolean() {
    const unsigned char t = byte();
    if (t != tagfalse && t != tagtrue) throw basketerror(invalidvalue);
    return t == tagtrue;
  }
  QString string() {
    const unsigned char t = byte();
    switch (t) {
    case tagansi: {
      const qint64 n = byte();
      return ansi(bytes(n));
    }
    case taglongansi:
      // Both 8-bit forms are decoded as code page 1252, so bytes from 128 up are readable here
      // although the writer uses these forms for ASCII only.
      return ansi(bytes(length(1)));
    case tagutf8:
      return QString::fromUtf8(bytes(length(1)));
    case tagutf16: {
      const qint64 n = length(2);
      QString s(n, Qt::Uninitialized);
      for (qint64 i = 0; i < n; ++i)
        s[i] = QChar(little<quint16>());
      return s;
    }
    default:
      throw basketerror(invalidvalue);
    }
  }

  QByteArray ReadStreamFromReader() {
    // The length may be 64 bits wide but must not exceed what is left of the file, which also
    // bounds the growth of the result.
    const qint64 n = count(1, true);
    QByteArray out;
    while (out.size() < n) {
      const QByteArray part = bytes(std::min(piece, n - out.size()));
      out.append(part);
    }
    return out;
  }
  QImage ReadBitmapFromReader() {
    const QByteArray png = ReadStreamFromReader();
    QImage image;
    if (!png.isEmpty()) image.loadFromData(png, "PNG");
    return image;
  }

private:
  // Reads the untagged 32-bit length that follows a string tag, unlike count, which expects a
  // tagged integer. With 10 bytes left and a unit of 2, at most 5 is accepted.
  qint64 length(qint64 unit) {
    const qint64 n = little<qint32>();
    if (n < 0 || n > left() / unit) throw basketerror(invalidvalue);
    return n;
  }
  // Allocates before reading, so n must already be bounded: callers pass a checked length, a
  // one-byte length or a piece of limited size.
  QByteArray bytes(qint64 n) {
    QByteArray b(n, Qt::Uninitialized);
    raw(b.data(), n);
    return b;
  }
  static QString ansi(const QByteArray& b) {
    return QString::fromStdString(cp1252toutf8(std::string_view(b.constData(), b.size())));
  }

  QIODevice& dev_;
};

void writeobject(Twriter& w, const grobject& o) {
  for (double v : {o.x1, o.y1, o.z1, o.x2, o.y2, o.z2, o.x1r, o.x2r, o.y1r, o.y2r, o.z1r, o.z2r, o.r, o.a1,
                   o.a2, o.fillValue})
    w.real(v);
  // The colour is split into its low 24 bits and its top byte: 0xFF102030 is stored as 0x102030
  // and 255. Whole, such a value would exceed INT32_MAX and get the 64-bit tag, which the reader
  // does not accept here.
  for (Talphacolor c : {o.Color, o.fillColor}) {
    w.integer(c & 0xFFFFFF);
    w.integer(c >> 24);
  }
  w.integer(static_cast<qint64>(o.style));
  w.string(o.text);
  w.integer(o.tag);
  w.integer(static_cast<qint64>(o.otyp));
  // A constant that the reader reads and drops; removing it on one side only would shift all the
  // values after it.
  w.integer(0);
  const bool isbitmap = o.otyp == otype::Bbitmap;
  w.boolean(isbitmap);
  if (isbitmap) w.WriteBitmapToWriter(o.bitmap);
  w.integer(o.symbol);
  w.boolean(o.visible);
  w.boolean(o.colormapped);
  w.real(o.width);
  for (const std::vector<double>* list : {&o.pointlistx, &o.pointlisty}) {
    // The highest index is stored, not the size: three points give 2 and an empty list gives -1.
    w.integer(static_cast<qint64>(list->size()) - 1);
    for (double v : *list)
      w.real(v);
  }
  const bool ismatrix = o.otyp == otype::Matrix;
  w.boolean(ismatrix);
  if (ismatrix) {
    // The width is asked for only when there are rows; an empty matrix is stored as -1 and -1.
    const qint64 rows = o.matrix.length(), cols = rows > 0 ? o.matrix.width() : 0;
    w.integer(rows - 1);
    w.integer(cols - 1);
    for (qint64 i = 0; i < rows; ++i)
      for (qint64 j = 0; j < cols; ++j)
        w.real(o.matrix[i][j]);
  }
}

std::unique_ptr<grobject> readobject(Treader& r) {
  auto o = std::make_unique<grobject>();
  for (double* v : {&o->x1, &o->y1, &o->z1, &o->x2, &o->y2, &o->z2, &o->x1r, &o->x2r, &o->y1r, &o->y2r,
                    &o->z1r, &o->z2r, &o->r, &o->a1, &o->a2, &o->fillValue})
    *v = r.real();
  for (Talphacolor* c : {&o->Color, &o->fillColor}) {
    const auto low = static_cast<std::uint32_t>(r.integer());
    const auto alpha = static_cast<std::uint32_t>(r.integer());
    *c = (alpha << 24) + low;
  }
  o->style = static_cast<Tstrokedash>(r.integer());
  o->text = r.string();
  o->tag = static_cast<std::int32_t>(r.integer());
  const qint64 kind = r.integer();
  r.integer();
  // The renderer draws by kind: one it does not know would make a graph nobody can draw.
  if (kind < 0 || kind > static_cast<qint64>(otype::Lineset)) throw basketerror(invalidvalue);
  o->otyp = static_cast<otype>(kind);
  if (r.boolean()) o->bitmap = r.ReadBitmapFromReader();
  o->symbol = static_cast<std::int32_t>(r.integer());
  o->visible = r.boolean();
  o->colormapped = r.boolean();
  o->width = r.real();
  for (std::vector<double>* list : {&o->pointlistx, &o->pointlisty}) {
    const qint64 h = r.integer();
    // -1 is the valid mark of an empty list; the test is on h + 1, the number of values.
    if (h < -1 || h + 1 > r.left() / doublebytes) throw basketerror(invalidvalue);
    // Grown as read: the count has passed the size check, but the doubles may still be short.
    for (qint64 i = 0; i <= h; ++i)
      list->push_back(r.real());
  }
  if (r.boolean()) {
    const qint64 rows = r.integer() + 1, cols = r.integer() + 1;
    // The limit is divided by rows so that the product below cannot overflow. For 4000 rows the
    // limit is 2500 columns, so 4000 by 3000 is refused before anything is allocated.
    if (rows < 0 || cols < 0 || (rows > 0 && cols > maxmatrixcells / rows)) throw basketerror(invalidvalue);
    if (rows * cols > r.left() / doublebytes) throw basketerror(invalidvalue);
    o->matrix.setlength(rows, cols);
    for (qint64 i = 0; i < rows; ++i)
      for (qint64 j = 0; j < cols; ++j)
        o->matrix[i][j] = r.real();
  }
  return o;
}

// The order inside these lists is the file order and must match readgraph exactly. Swapping two
// fields of one type on one side would raise no error and merely exchange their values.
void writegraph(Twriter& w, const grcontext& g) {
  w.string(g.name);
  w.WriteBitmapToWriter(g.thumbnail);
  w.integer(static_cast<qint64>(g.grobjects.size()));
  for (const auto& o : g.grobjects)
    writeobject(w, *o);
  for (double v :
       {g.height, g.width, g.xscalestart, g.yscalestart, g.ellipselevel, g.symbolsize, g.xscaleend,
        g.yscaleend, g.doublescalefact, g.colorscalemin, g.colorscalemax, g.scalex, g.scaley, g.xlabeloffset})
    w.real(v);
  for (std::int32_t v : {g.M, g.vertfontrotation, g.mintick, g.mintick2, g.penwidth, g.colorscheme})
    w.integer(v);
  w.single(g.fontsize);
  for (bool v : {g.xlabels, g.grid, g.axes, g.centerAx, g.colors, g.polargrid, g.colorscale, g.ternary,
                 g.legend, g.absolutey, g.negativey, g.pointsymbols, g.filledpoly, g.frame, g.blue,
                 g.nohorizaxis, g.doublescale, g.flipaxes, g.svg})
    w.boolean(v);
  for (const QString* s : {&g.xlabeltext, &g.ylabeltext, &g.title, &g.ternarylabel1, &g.ternarylabel2,
                           &g.ternarylabel3, &g.font})
    w.string(*s);
}

// Fills g field by field; an exception leaves it partly filled, and readbasket then discards it.
void readgraph(Treader& r, grcontext& g) {
  g.name = r.string();
  g.thumbnail = r.ReadBitmapFromReader();
  // The list grows as objects arrive; a count larger than the file only ends in a read error.
  const qint64 n = r.integer();
  if (n < 0) throw basketerror(invalidvalue);
  for (qint64 i = 0; i < n; ++i)
    g.grobjects.push_back(readobject(r));
  for (double* v : {&g.height, &g.width, &g.xscalestart, &g.yscalestart, &g.ellipselevel, &g.symbolsize,
                    &g.xscaleend, &g.yscaleend, &g.doublescalefact, &g.colorscalemin, &g.colorscalemax,
                    &g.scalex, &g.scaley, &g.xlabeloffset})
    *v = r.real();
  for (std::int32_t* v : {&g.M, &g.vertfontrotation, &g.mintick, &g.mintick2, &g.penwidth, &g.colorscheme})
    *v = static_cast<std::int32_t>(r.integer());
  g.fontsize = r.single();
  for (bool* v : {&g.xlabels, &g.grid, &g.axes, &g.centerAx, &g.colors, &g.polargrid, &g.colorscale,
                  &g.ternary, &g.legend, &g.absolutey, &g.negativey, &g.pointsymbols, &g.filledpoly, &g.frame,
                  &g.blue, &g.nohorizaxis, &g.doublescale, &g.flipaxes, &g.svg})
    *v = r.boolean();
  for (QString* s : {&g.xlabeltext, &g.ylabeltext, &g.title, &g.ternarylabel1, &g.ternarylabel2,
                     &g.ternarylabel3, &g.font})
    *s = r.string();
}

}  // namespace

void writebasket(QIODevice& dev, const std::vector<grcontextP>& graphs) {
  Twriter w(dev);
  w.integer(static_cast<qint64>(graphs.size()));
  for (grcontextP g : graphs)
    writegraph(w, *g);
}

// Graphs are handed over one at a time, so a failure in the third comes after add has received the
// first two. Bytes behind the last graph are not looked at.
void readbasket(QIODevice& dev, const std::function<void(grcontextP)>& add) {
  Treader r(dev);
  // Nothing is reserved from the count: a count larger than the file only ends in a read error.
  const qint64 n = r.integer();
  if (n < 0) throw basketerror(invalidvalue);
  for (qint64 i = 0; i < n; ++i) {
    auto g = std::make_unique<grcontext>();
    readgraph(r, *g);
    add(g.get());
  }
}

}  // namespace lumo
