/*
 * Reads TrueType fonts, cuts them down to the glyphs a document uses and embeds them in a PDF as
 * Type 0 fonts addressed by glyph number. Tttfont checks and keeps the font's tables, maps
 * characters to glyphs and builds the subset file; Tpdffont holds one main font and the fallback
 * fonts Qt chose for characters the main one lacks. Order matters: load comes first, then glyphrun
 * and showtext return text operators and record each glyph they use, and only afterwards do write
 * and writefallbackupdate emit the fonts, because the subset, widths and text map come from those
 * records.
 */
#include "graph/grttfont.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <deque>

#include "numlib/numtext.h"

namespace lumo {

namespace {

// Big-endian reads from a table; a read past its end yields 0 and clears ok.
struct bereader {
  // A reference, so the array has to outlive the reader; callers therefore keep a table in a named
  // local before reading it.
  const QByteArray& b;
  // Stays false once cleared, so a caller can make several reads and test once at the end.
  bool ok = true;
  std::uint32_t byte(std::int64_t at) {
    if (at < 0 || at >= b.size()) {
      ok = false;
      return 0;
    }
    return static_cast<unsigned char>(b[static_cast<qsizetype>(at)]);
  }
  std::uint32_t u16(std::int64_t at) { return (byte(at) << 8) | byte(at + 1); }
  // The detour through 16 bits brings the sign out: 0xFFFE becomes -2, not 65534.
  int s16(std::int64_t at) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16(at))); }
  std::uint32_t u32(std::int64_t at) { return (u16(at) << 16) | u16(at + 2); }
};

// Overwrites two bytes in place and does not grow the array, so at + 1 must already exist.
void put16(QByteArray& b, qsizetype at, std::uint32_t v) {
  b[at] = static_cast<char>((v >> 8) & 0xFF);
  b[at + 1] = static_cast<char>(v & 0xFF);
}
void put32(QByteArray& b, qsizetype at, std::uint32_t v) {
  put16(b, at, v >> 16);
  put16(b, at + 2, v & 0xFFFF);
}
void append16(QByteArray& b, std::uint32_t v) {
  b.append(static_cast<char>((v >> 8) & 0xFF));
  b.append(static_cast<char>(v & 0xFF));
}
void append32(QByteArray& b, std::uint32_t v) {
  append16(b, v >> 16);
  append16(b, v & 0xFFFF);
}

// Adds the data as big-endian 32-bit words, wrapping on overflow, with a short last word filled up
// with zeros: the bytes 01 02 03 04 05 give 0x01020304 + 0x05000000 = 0x06020304.
std::uint32_t checksum(const QByteArray& data) {
  std::uint32_t sum = 0;
  const qsizetype n = data.size();
  for (qsizetype i = 0; i < n; i += 4) {
    std::uint32_t word = 0;
    for (int k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < n ? static_cast<unsigned char>(data[i + k]) : 0u);
    sum += word;
  }
  return sum;
}

// The tables a TrueType subset carries: the glyphs and their metrics, and the hinting programs
// the glyph instructions may call.
const char* const keptoptional[] = {"cvt ", "fpgm", "prep"};

}  // namespace

// Splits a font file into its tables through the directory, 12 bytes of header and then 16 for
// each table, and leaves the checking of their contents to read. If a tag occurs twice the later
// table replaces the earlier.
bool Tttfont::readfile(const QByteArray& file) {
  bereader r{file};
  const std::uint32_t version = r.u32(0);
  if (version != 0x00010000u && version != 0x74727565u) return false;  // 'true'
  const std::uint32_t count = r.u16(4);
  QMap<QByteArray, QByteArray> found;
  for (std::uint32_t i = 0; i < count && r.ok; ++i) {
    const std::int64_t rec = 12 + 16 * static_cast<std::int64_t>(i);
    // The start is held within the file, so a directory that runs past the end yields a short tag,
    // which the next test refuses.
    const QByteArray tag = file.mid(static_cast<qsizetype>(std::min<std::int64_t>(rec, file.size())), 4);
    // 64-bit values keep offset + length from wrapping, so the comparison with the file size holds
    // for large 32-bit fields too.
    const std::int64_t offset = r.u32(rec + 8), length = r.u32(rec + 12);
    if (!r.ok || tag.size() != 4 || offset + length > file.size()) return false;
    found.insert(tag, file.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(length)));
  }
  if (!r.ok) return false;
  return read([&](const char* tag) { return found.value(QByteArray(tag, 4)); });
}

// Takes the tables from a callback, so a file and a QRawFont share this code; an empty array means
// the table is absent. On false the members may be partly filled, so the object should be dropped,
// as load and subsetfor do with their local one.
bool Tttfont::read(const std::function<QByteArray(const char*)>& table) {
  tables_.clear();
  cmap_.clear();
  // All six are needed to cut a subset. A font with another kind of outline has no glyf table and
  // is refused here.
  for (const char* tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf"}) {
    const QByteArray t = table(tag);
    if (t.isEmpty()) return false;
    tables_.insert(QByteArray(tag, 4), t);
  }
  for (const char* tag : keptoptional) {
    const QByteArray t = table(tag);
    if (!t.isEmpty()) tables_.insert(QByteArray(tag, 4), t);
  }

  const QByteArray &head = tables_["head"], &hhea = tables_["hhea"], &maxp = tables_["maxp"];
  bereader h{head}, hh{hhea}, mp{maxp};
  unitsperem_ = static_cast<int>(h.u16(18));
  const int xmin = h.s16(36), ymin = h.s16(38), xmax = h.s16(40), ymax = h.s16(42);
  longloca_ = h.s16(50) == 1;
  const int rawascent = hh.s16(4), rawdescent = hh.s16(6);
  numhmetrics_ = static_cast<int>(hh.u16(34));
  numglyphs_ = static_cast<int>(mp.u16(4));
  // The size test also serves subset, which writes into head at offsets 8 and 50 without checking.
  if (!h.ok || !hh.ok || !mp.ok || head.size() < 54 || unitsperem_ < 16 || unitsperem_ > 16384) return false;
  // At least one metrics pair has to exist, because rawadvance falls back on the last one.
  if (numglyphs_ < 1 || numhmetrics_ < 1 || numhmetrics_ > numglyphs_) return false;
  if (tables_["hmtx"].size() < 4LL * numhmetrics_) return false;
  if (tables_["loca"].size() < (longloca_ ? 4LL : 2LL) * (numglyphs_ + 1)) return false;

  // PDF measures glyphs in thousandths of the font size: 1536 units of 2048 to the em become 750.
  auto scaled = [this](int v) { return static_cast<int>(std::lround(v * 1000.0 / unitsperem_)); };
  bbox_[0] = scaled(xmin);
  bbox_[1] = scaled(ymin);
  bbox_[2] = scaled(xmax);
  bbox_[3] = scaled(ymax);
  ascent_ = scaled(rawascent);
  descent_ = scaled(rawdescent);
  // The ascent stands in for the capital height until an OS/2 table of version 2 or later supplies
  // a positive one.
  capheight_ = ascent_;

  const QByteArray os2 = table("OS/2");
  if (!os2.isEmpty()) {
    bereader o{os2};
    const std::uint32_t fstype = o.u16(8);
    // A restricted licence, or one that allows only the bitmaps, forbids embedding the outlines.
    if (o.ok && ((fstype & 0x000F) == 0x0002 || (fstype & 0x0200))) return false;
    if (o.u16(0) >= 2 && os2.size() >= 90) {
      const int cap = o.s16(88);
      if (o.ok && cap > 0) capheight_ = scaled(cap);
    }
  }
  // A subset made for a PDF carries no character map: its glyphs are addressed by id.
  const QByteArray cmap = table("cmap");
  // Without a map glyph returns 0 for every character, yet the font still counts as read;
  // Tpdffont::load makes its own test for a usable map.
  return cmap.isEmpty() || readcmap(cmap);
}

bool Tttfont::readcmap(const QByteArray& cmap) {
  bereader r{cmap};
  const std::uint32_t count = r.u16(2);
  // The Unicode subtable: one of all planes (format 12) before one of the basic plane (format 4).
  std::int64_t best = -1;
  int bestscore = 0;
  for (std::uint32_t i = 0; i < count && r.ok; ++i) {
    const std::int64_t rec = 4 + 8 * static_cast<std::int64_t>(i);
    const std::uint32_t platform = r.u16(rec), encoding = r.u16(rec + 2);
    const std::int64_t offset = r.u32(rec + 4);
    const std::uint32_t format = r.u16(offset);
    if (!r.ok) return false;
    const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    // Only a strictly higher score replaces the choice, so among equals the first subtable stays.
    // A table with neither format under a Unicode platform leaves best at -1 and fails.
    const int score = !unicode ? 0 : format == 12 ? 2 : format == 4 ? 1 : 0;
    if (score > bestscore) {
      bestscore = score;
      best = offset;
    }
  }
  if (best < 0) return false;
  // Ranges of the array kind hold only a position, so glyph needs the table itself later on.
  cmaptable_ = cmap;

  if (bestscore == 2) {
    const std::int64_t groups = r.u32(best + 12);
    // Tests the whole list of 12-byte groups before the loop, so a damaged count cannot start a
    // long run of failing reads.
    if (!r.ok || best + 16 + 12 * groups > cmap.size()) return false;
    for (std::int64_t g = 0; g < groups; ++g) {
      const std::int64_t at = best + 16 + 12 * g;
      cmaprange range;
      range.first = r.u32(at);
      range.last = r.u32(at + 4);
      range.kind = rangekind::linear;
      range.base = r.u32(at + 8);
      // Reversed ranges and those beyond the last Unicode code point are left out without failing
      // the font.
      if (range.first <= range.last && range.last <= 0x10FFFF) cmap_.push_back(range);
    }
  } else {
    const std::int64_t segx2 = r.u16(best + 6);
    // Four parallel arrays follow one another, with a spare word after the first. For four
    // segments segx2 is 8, and from the subtable's start ends is at 14, starts at 24, deltas at 32
    // and offsets at 40.
    const std::int64_t ends = best + 14, starts = ends + segx2 + 2, deltas = starts + segx2,
                       offsets = deltas + segx2;
    if (!r.ok || offsets + segx2 > cmap.size()) return false;
    for (std::int64_t s = 0; s < segx2 / 2; ++s) {
      cmaprange range;
      range.last = r.u16(ends + 2 * s);
      range.first = r.u16(starts + 2 * s);
      const int delta = r.s16(deltas + 2 * s);
      const std::uint32_t ro = r.u16(offsets + 2 * s);
      if (range.first > range.last) continue;
      if (ro == 0) {
        range.kind = rangekind::delta;
        range.delta = delta;
      } else {
        range.kind = rangekind::array;
        // The offset counts from the place where it is itself stored. Stored at 100 with the value
        // 20, it puts the glyph of the range's first character at 120 and that of the fourth at
        // 126.
        range.base = static_cast<std::uint32_t>(offsets + 2 * s + ro);
        range.delta = delta;
      }
      cmap_.push_back(range);
    }
  }
  // glyph searches by halving, which needs the ranges in ascending order of their first character,
  // whatever order the font has.
  std::sort(cmap_.begin(), cmap_.end(),
            [](const cmaprange& a, const cmaprange& b) { return a.first < b.first; });
  return r.ok;
}

std::uint16_t Tttfont::glyph(char32_t c) const {
  // Finds the first range that starts after c; the one before it is the only candidate. With
  // ranges 32..126 and 160..255, the character 130 leads to the first range, lies past its end and
  // gets 0.
  auto it = std::upper_bound(cmap_.begin(), cmap_.end(), c,
                             [](char32_t v, const cmaprange& range) { return v < range.first; });
  if (it == cmap_.begin()) return 0;
  const cmaprange& range = *(it - 1);
  if (c > range.last) return 0;
  std::uint32_t gid = 0;
  switch (range.kind) {
  case rangekind::delta:
    // The sum wraps at 65536, as the format intends: character 65 with delta -29 gives glyph 36.
    gid = static_cast<std::uint32_t>(static_cast<int>(c) + range.delta) & 0xFFFF;
    break;
  case rangekind::array: {
    bereader r{cmaptable_};
    gid = r.u16(range.base + 2 * static_cast<std::int64_t>(c - range.first));
    if (!r.ok) return 0;
    // Zero already means a missing glyph; adding the delta would turn it into some unrelated one.
    if (gid != 0) gid = static_cast<std::uint32_t>(static_cast<int>(gid) + range.delta) & 0xFFFF;
    break;
  }
  case rangekind::linear:
    gid = range.base + (c - range.first);
    break;
  }
  // A glyph number outside the font becomes 0 as well, so callers get a number below numglyphs_.
  return gid < static_cast<std::uint32_t>(numglyphs_) ? static_cast<std::uint16_t>(gid) : 0;
}

std::uint16_t Tttfont::rawadvance(int gid) const {
  const QByteArray hmtx = tables_.value("hmtx");
  bereader r{hmtx};
  // Glyphs past the last full pair share its advance: with 100 pairs, glyph 150 reads pair 99.
  const int k = std::min(gid, numhmetrics_ - 1);
  return static_cast<std::uint16_t>(r.u16(4LL * k));
}

int Tttfont::advance(std::uint16_t gid) const {
  return static_cast<int>(std::lround(rawadvance(gid) * 1000.0 / unitsperem_));
}

std::int64_t Tttfont::glyphstart(int gid) const {
  if (gid < 0 || gid >= numglyphs_) return -1;
  const QByteArray loca = tables_.value("loca");
  bereader r{loca};
  // Short entries hold half the offset, so a stored 50 means byte 100.
  return longloca_ ? static_cast<std::int64_t>(r.u32(4LL * gid)) : 2LL * r.u16(2LL * gid);
}

// Builds a complete font file in which the glyphs keep their numbers, because the text already
// written and the identity map in the PDF refer to them. Glyphs that are dropped stay as empty
// entries below the highest one kept.
QByteArray Tttfont::subset(const std::set<std::uint16_t>& glyphs) const {
  const QByteArray glyf = tables_.value("glyf");
  // The bytes of a glyph; empty for a glyph without outline or one whose place is damaged.
  auto glyphbytes = [&](int gid) {
    const std::int64_t start = glyphstart(gid), end = glyphstart(gid + 1);
    if (start < 0 || end < start || end > glyf.size()) return QByteArray();
    return glyf.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(end - start));
  };

  // The glyphs kept: those asked for, the missing glyph, and the components of composites, found
  // by a work list so that a deep or cyclic composite costs nothing but its own glyphs.
  std::set<std::uint16_t> keep{0};
  std::deque<std::uint16_t> work{0};
  // The insert's result keeps a glyph from entering the work list twice, which is also what ends a
  // cycle of composites.
  for (std::uint16_t g : glyphs)
    if (g < numglyphs_ && keep.insert(g).second) work.push_back(g);
  while (!work.empty()) {
    const QByteArray bytes = glyphbytes(work.front());
    work.pop_front();
    bereader r{bytes};
    // A negative contour count marks a composite; anything else has no components to follow.
    if (bytes.size() < 10 || r.s16(0) >= 0) continue;
    std::int64_t at = 10;
    for (;;) {
      const std::uint32_t flags = r.u16(at), component = r.u16(at + 2);
      // A composite cut short ends the walk but keeps the components found so far.
      if (!r.ok) break;
      if (component < static_cast<std::uint32_t>(numglyphs_) &&
          keep.insert(static_cast<std::uint16_t>(component)).second)
        work.push_back(static_cast<std::uint16_t>(component));
      // A component record varies in length by its flags, and a wrong step would read arguments as
      // glyph numbers. Flags 0x0029 mean word arguments, a single scale and another record to
      // come, so at moves on by 4 + 4 + 2 = 10.
      at += 4 + ((flags & 0x0001) ? 4 : 2);
      if (flags & 0x0008)
        at += 2;
      else if (flags & 0x0040)
        at += 4;
      else if (flags & 0x0080)
        at += 8;
      if (!(flags & 0x0020)) break;
    }
  }

  // keep holds at least glyph 0, so rbegin is valid. Keeping 0, 3 and 7 gives a count of 8 and
  // nine offsets in loca.
  const int count = *keep.rbegin() + 1;
  QByteArray newglyf, newloca;
  for (int gid = 0; gid < count; ++gid) {
    // Written for dropped glyphs too: their offset equals the next one, which marks them as empty.
    append32(newloca, static_cast<std::uint32_t>(newglyf.size()));
    if (keep.count(static_cast<std::uint16_t>(gid))) {
      newglyf += glyphbytes(gid);
      while (newglyf.size() % 4)
        newglyf.append('\0');
    }
  }
  append32(newloca, static_cast<std::uint32_t>(newglyf.size()));

  // Metrics up to the last glyph kept: whole pairs while the font has them, then side bearings.
  const QByteArray hmtx = tables_.value("hmtx");
  // With 100 pairs in the font, a count of 40 keeps 40 pairs, and a count of 120 keeps 100 pairs
  // and 20 side bearings. hhea must state the same number of pairs.
  const int pairs = std::min(count, numhmetrics_);
  QByteArray newhmtx = hmtx.left(4 * pairs);
  bereader hr{hmtx};
  // A side bearing beyond the end of the table reads as 0, which keeps the new table at its full
  // length.
  for (int gid = pairs; gid < count; ++gid)
    append16(newhmtx, hr.u16(4LL * numhmetrics_ + 2LL * (gid - numhmetrics_)));

  // Copies, so the patches below leave the font's own tables as they were and subset can be called
  // again.
  QByteArray head = tables_.value("head"), hhea = tables_.value("hhea"), maxp = tables_.value("maxp");
  put32(head, 8, 0);   // checkSumAdjustment, set below
  put16(head, 50, 1);  // long offsets in loca
  put16(hhea, 34, static_cast<std::uint32_t>(pairs));
  put16(maxp, 4, static_cast<std::uint32_t>(count));

  QMap<QByteArray, QByteArray> out;
  out.insert("head", head);
  out.insert("hhea", hhea);
  out.insert("maxp", maxp);
  out.insert("hmtx", newhmtx);
  out.insert("loca", newloca);
  out.insert("glyf", newglyf);
  for (const char* tag : keptoptional)
    if (tables_.contains(QByteArray(tag, 4)))
      out.insert(QByteArray(tag, 4), tables_.value(QByteArray(tag, 4)));

  const int n = static_cast<int>(out.size());
  // The directory header wants the largest power of two that fits: for nine tables power is 8 and
  // selector 3, and the fields become 128, 3 and 16.
  int power = 1, selector = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++selector;
  }
  QByteArray file;
  append32(file, 0x00010000u);
  append16(file, static_cast<std::uint32_t>(n));
  append16(file, static_cast<std::uint32_t>(16 * power));
  append16(file, static_cast<std::uint32_t>(selector));
  append16(file, static_cast<std::uint32_t>(16 * n - 16 * power));
  std::uint32_t offset = 12 + 16 * static_cast<std::uint32_t>(n);
  qsizetype headentry = -1;
  // The map iterates in ascending order of tag, the order the directory needs, and the loop that
  // writes the data repeats it so that the offsets come true.
  for (auto it = out.cbegin(); it != out.cend(); ++it) {
    if (it.key() == "head") headentry = file.size();
    file += it.key();
    append32(file, checksum(it.value()));
    append32(file, offset);
    append32(file, static_cast<std::uint32_t>(it.value().size()));
    // Each table takes its length rounded up to four bytes, 10 becoming 12, to match the padding
    // written after its data.
    offset += static_cast<std::uint32_t>((it.value().size() + 3) / 4 * 4);
  }
  qsizetype headat = -1;
  for (auto it = out.cbegin(); it != out.cend(); ++it) {
    if (it.key() == "head") headat = file.size();
    file += it.value();
    while (file.size() % 4)
      file.append('\0');
  }
  // Taken over the finished file while the field still holds the 0 put there earlier; any change
  // to the bytes after this would make it wrong.
  if (headentry >= 0 && headat >= 0) put32(file, headat + 8, 0xB1B0AFBAu - checksum(file));
  return file;
}

namespace {

// A font's PostScript name from its family and style: letters, digits and hyphens.
QString postscriptname(const QRawFont& raw) {
  // Spaces and other signs are dropped, so the family Open Face with the style Bold Italic gives
  // OpenFace-BoldItalic. A name with nothing left becomes Font, since a PDF name must not be empty
  // here.
  QString name;
  const QString style = raw.styleName();
  for (QChar c :
       raw.familyName() + (style.isEmpty() || style == QLatin1String("Regular") ? QString() : "-" + style))
    if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-')) name += c;
  return name.isEmpty() ? QStringLiteral("Font") : name;
}

// Leaves the size out, so one font used at several sizes shares a subset.
QString fontkey(const QRawFont& raw) { return raw.familyName() + QLatin1Char('|') + raw.styleName(); }

// Four digits make the two-byte code that Identity-H expects: glyph 300 is 012C.
QString hexglyph(std::uint16_t gid) {
  return QStringLiteral("%1").arg(gid, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

// Starts afresh, dropping all recorded glyphs and fallbacks, so it must not be called between
// showing text and writing the fonts. On false main_ stays empty, and the other public methods
// then yield an empty string or write nothing.
bool Tpdffont::load(const QFont& qfont) {
  main_.reset();
  fallbacks_.clear();
  refused_.clear();
  qfont_ = qfont;
  const QRawFont raw = QRawFont::fromFont(qfont);
  if (!raw.isValid()) return false;
  Tttfont font;
  if (!font.read([&](const char* tag) { return raw.fontTable(tag); })) return false;
  if (font.glyph(U'0') == 0 && font.glyph(U'a') == 0) return false;  // no map from characters
  main_ = Tsubset{std::move(font), postscriptname(raw), fontkey(raw), {}};
  return true;
}

QString Tpdffont::glyphrun(const QString& text) {
  QString out = QStringLiteral("<");
  if (!main_) return out + ">";
  const QList<uint> codes = text.toUcs4();
  for (uint c : codes) {
    const std::uint16_t gid = main_->font.glyph(c);
    // Records the glyph for the subset and its character for the map back to text. When two
    // characters share a glyph the first one seen stays.
    main_->used.try_emplace(gid, QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
    out += hexglyph(gid);
  }
  return out + ">";
}

// Returns 0 for the main font, k + 1 for fallback k and -1 for a font that cannot be embedded.
// Fallbacks are only appended until the next load, so a number already written into text stays
// valid. main_ must be set.
int Tpdffont::subsetfor(const QRawFont& raw) {
  const QString key = fontkey(raw);
  if (key == main_->key) return 0;
  for (std::size_t k = 0; k < fallbacks_.size(); ++k)
    if (fallbacks_[k].key == key) return int(k) + 1;
  if (std::find(refused_.begin(), refused_.end(), key) != refused_.end()) return -1;
  Tttfont font;
  if (!font.read([&](const char* tag) { return raw.fontTable(tag); })) {
    // Remembered by key, so later text in the same font does not read its tables again.
    refused_.push_back(key);
    return -1;
  }
  fallbacks_.push_back(Tsubset{std::move(font), postscriptname(raw), key, {}});
  return int(fallbacks_.size());
}

// Returns operators ready for a text object, with size as already formatted text. It expects F1 to
// be the selected font and leaves it selected. The layout is made only if the main font lacks a
// printable character.
QString Tpdffont::showtext(const QString& text, const QString& size) {
  if (!main_) return QStringLiteral("<>Tj");
  bool lacking = false;
  for (uint c : text.toUcs4())
    lacking = lacking || (main_->font.glyph(c) == 0 && !QChar::isSpace(c) && QChar::isPrint(c));
  if (!lacking) return glyphrun(text) + "Tj";
  // The text laid out as the screen lays it out: Qt's choice of a font for each character, and the
  // glyphs of joined and right-to-left scripts in their shapes and their order on the line.
  auto layout = [&](QTextLayout& l) {
    l.setCacheEnabled(true);
    l.beginLayout();
    QTextLine line = l.createLine();
    // Only one line is created, so it is given a width that ordinary text will not reach and wrap
    // at.
    if (line.isValid()) line.setLineWidth(1e6);
    l.endLayout();
  };
  QTextLayout whole(text, qfont_);
  layout(whole);
  // Each glyph stands for the characters that make it, for the map back to text.
  std::map<std::pair<int, std::uint16_t>, QString> chars;
  // Asks the layout for the glyphs of one character at a time, taking both halves of a surrogate
  // pair together, since half a pair has no glyph of its own.
  for (int i = 0; i < text.size();) {
    const int n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    for (const QGlyphRun& run : whole.glyphRuns(i, n)) {
      const int k = subsetfor(run.rawFont());
      for (quint32 gid : run.glyphIndexes())
        chars.try_emplace({k, std::uint16_t(gid)}, text.mid(i, n));
    }
    i += n;
  }
  struct Tpiece {
    double x;
    int subset;
    QString glyphs;
  };
  std::vector<Tpiece> pieces;
  for (const QGlyphRun& run : whole.glyphRuns()) {
    int k = subsetfor(run.rawFont());
    const QList<quint32> ids = run.glyphIndexes();
    const QList<QPointF> at = run.positions();
    std::vector<int> order(std::size_t(ids.size()));
    for (std::size_t j = 0; j < order.size(); ++j)
      order[j] = int(j);
    // Each glyph shown moves the PDF position to the right, so glyphs have to be written from left
    // to right even where the run is read the other way. The stable sort keeps marks at the same x
    // in their given order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return at[a].x() < at[b].x(); });
    for (int j : order) {
      std::uint16_t gid = std::uint16_t(ids[j]);
      int subset = k;
      // A font that cannot be embedded: the main font's missing-glyph box in its place.
      if (subset < 0) subset = 0, gid = 0;
      Tsubset& f = subset == 0 ? *main_ : fallbacks_[std::size_t(subset - 1)];
      const auto c = chars.find({k, std::uint16_t(ids[j])});
      // Recorded under the glyph really written. The substitute box gets no text, as it stands for
      // no particular character.
      f.used.try_emplace(gid, c != chars.end() && k >= 0 ? c->second : QString());
      // A piece is a stretch in one font and keeps the x of its first glyph, by which the pieces
      // are ordered afterwards.
      if (pieces.empty() || pieces.back().subset != subset) pieces.push_back({at[j].x(), subset, {}});
      pieces.back().glyphs += hexglyph(gid);
    }
  }
  std::stable_sort(pieces.begin(), pieces.end(), [](const Tpiece& a, const Tpiece& b) { return a.x < b.x; });
  QString out;
  int selected = 0;
  for (const Tpiece& p : pieces) {
    // Subset 1 is named F2, so a line wholly in the first fallback at size 12 reads /F2 12 Tf, its
    // glyphs with Tj, then /F1 12 Tf.
    if (p.subset != selected) {
      out += QStringLiteral("/F%1 ").arg(p.subset + 1) + size + QStringLiteral(" Tf ");
      selected = p.subset;
    }
    out += "<" + p.glyphs + ">Tj ";
  }
  if (selected != 0) out += "/F1 " + size + " Tf";
  return out.trimmed();
}

void Tpdffont::write(int fontobject, int first, const std::function<void(int)>& mark,
                     const std::function<void(const QString&)>& line,
                     const std::function<void(const QByteArray&)>& bytes) const {
  if (main_) writesubset(*main_, fontobject, first, mark, line, bytes);
}

// Appends the fallback fonts as an incremental update: a new version of object 4 with the
// resources, five objects for each font, and a table and trailer covering only these. first has to
// be the next free object number and previous the offset of the earlier table. Without fallbacks
// nothing is written.
void Tpdffont::writefallbackupdate(int first, std::int64_t previous,
                                   const std::function<std::int64_t()>& offset,
                                   const std::function<void(const QString&)>& resources,
                                   const std::function<void(const QString&)>& line,
                                   const std::function<void(const QByteArray&)>& bytes) const {
  if (!main_ || fallbacks_.empty()) return;
  // Entries of the table have a fixed width, so offsets are filled up with zeros to ten digits.
  auto tendigits = [](std::int64_t at) {
    return QStringLiteral("%1").arg(static_cast<qlonglong>(at), 10, 10, QLatin1Char('0'));
  };
  QString fonts = QStringLiteral("/F1 5 0 R");
  for (std::size_t k = 0; k < fallbacks_.size(); ++k)
    fonts += QStringLiteral(" /F%1 %2 0 R").arg(k + 2).arg(first + 5 * int(k));
  // Taken before the callback writes, because the table needs the byte where the object begins.
  const std::int64_t resourcesat = offset();
  resources(fonts);
  // Each font takes five objects: the Type 0 font, its CID font, descriptor, file and map.
  std::vector<std::int64_t> offsets;
  for (std::size_t k = 0; k < fallbacks_.size(); ++k) {
    const int base = first + 5 * int(k);
    // writesubset marks base and then base + 1 to base + 4, which fill these five places exactly.
    std::int64_t at[5] = {0, 0, 0, 0, 0};
    writesubset(
        fallbacks_[k], base, base + 1, [&](int j) { at[j - base] = offset(); }, line, bytes);
    offsets.insert(offsets.end(), std::begin(at), std::end(at));
  }
  const std::int64_t xref = offset();
  line(QStringLiteral("xref"));
  line(QStringLiteral("4 1"));
  line(tendigits(resourcesat) + " 00000 n");
  line(QStringLiteral("%1 %2").arg(first).arg(offsets.size()));
  for (std::int64_t o : offsets)
    line(tendigits(o) + " 00000 n");
  // Size is one more than the highest object number: with first = 20 and two fallbacks the fonts
  // are objects 20 and 25, the last object is 29 and Size is 30.
  line(QStringLiteral("trailer <</Size %1/Root 1 0 R/Prev %2>>")
           .arg(first + qsizetype(offsets.size()))
           .arg(static_cast<qlonglong>(previous)));
  line(QStringLiteral("startxref"));
  line(QString::number(static_cast<qlonglong>(xref)));
  line(QStringLiteral("%%EOF"));
}

// Writes five objects: the font itself as fontobject and the four it refers to as first to first +
// 3. mark is called just before each so that the caller can note its offset; a line written
// between the two would spoil the table.
void Tpdffont::writesubset(const Tsubset& f, int fontobject, int first, const std::function<void(int)>& mark,
                           const std::function<void(const QString&)>& line,
                           const std::function<void(const QByteArray&)>& bytes) {
  auto num = [](double x) { return QString::fromStdString(formatgeneral(x, 15, 0, '.')); };
  const Tttfont& font = f.font;
  const QByteArray crlf("\r\n");
  std::set<std::uint16_t> glyphs;
  std::uint32_t hash = 2166136261u;  // the subset's tag tells different subsets of one font apart
  for (const auto& [gid, text] : f.used) {
    glyphs.insert(gid);
    hash = (hash ^ gid) * 16777619u;
  }
  QString tag;
  // Takes six digits in base 26 as capital letters, lowest first: a hash of 27 gives BBAAAA.
  for (int k = 0; k < 6; ++k, hash /= 26)
    tag += QChar('A' + static_cast<int>(hash % 26));
  const QString basefont = "/" + tag + "+" + f.name;
  const QString ref = QStringLiteral(" 0 R");
  const int cid = first, descriptor = first + 1, file = first + 2, tounicode = first + 3;

  mark(fontobject);
  line(num(fontobject) + " 0 obj<</Type /Font /Subtype /Type0 /BaseFont " + basefont +
       " /Encoding /Identity-H /DescendantFonts [" + num(cid) + ref + "] /ToUnicode " + num(tounicode) + ref +
       ">>");
  line(QStringLiteral("endobj"));

  mark(cid);
  QString widths;
  // Each used glyph states its own width, such as 36 [667]; others fall back on that of glyph 0.
  for (std::uint16_t gid : glyphs)
    widths += num(gid) + " [" + num(font.advance(gid)) + "] ";
  line(num(cid) + " 0 obj<</Type /Font /Subtype /CIDFontType2 /BaseFont " + basefont +
       " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor " +
       num(descriptor) + ref + " /CIDToGIDMap /Identity /DW " + num(font.advance(0)) + " /W [" +
       widths.trimmed() + "]>>");
  line(QStringLiteral("endobj"));

  mark(descriptor);
  const int* b = font.bbox();
  line(num(descriptor) + " 0 obj<</Type /FontDescriptor /FontName " + basefont + " /Flags 32 /FontBBox [" +
       num(b[0]) + " " + num(b[1]) + " " + num(b[2]) + " " + num(b[3]) + "] /ItalicAngle 0 /Ascent " +
       num(font.ascent()) + " /Descent " + num(font.descent()) + " /CapHeight " + num(font.capheight()) +
       " /StemV 80 /FontFile2 " + num(file) + ref + ">>");
  line(QStringLiteral("endobj"));

  mark(file);
  const QByteArray subset = font.subset(glyphs);
  const QByteArray packed = qCompress(subset, 9).mid(4);  // a zlib stream after Qt's length prefix
  line(num(file) + " 0 obj<</Length " + num(static_cast<double>(packed.size())) + " /Length1 " +
       num(static_cast<double>(subset.size())) + " /Filter /FlateDecode>>");
  line(QStringLiteral("stream"));
  // The line break after the data is not counted in Length, which covers the packed bytes alone.
  bytes(packed + crlf);
  line(QStringLiteral("endstream"));
  line(QStringLiteral("endobj"));

  mark(tounicode);
  QByteArray cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  auto hex4 = [](unsigned v) { return QByteArray::number(v, 16).rightJustified(4, '0').toUpper(); };
  std::vector<std::pair<std::uint16_t, QString>> mapped;
  // Glyph 0 and glyphs without a known character are left out, so a reader copies nothing for them
  // instead of a wrong letter.
  for (const auto& entry : f.used)
    if (entry.first != 0 && !entry.second.isEmpty()) mapped.push_back(entry);
  // With 250 glyphs the blocks hold 100, 100 and 50, and each states its own count.
  for (std::size_t i = 0; i < mapped.size(); i += 100) {  // at most 100 entries to a block
    const std::size_t n = std::min<std::size_t>(100, mapped.size() - i);
    cmap += QByteArray::number(static_cast<qulonglong>(n)) + " beginbfchar\n";
    for (std::size_t k = i; k < i + n; ++k) {
      cmap += "<" + hex4(mapped[k].first) + "> <";
      // Writes UTF-16 units, so a character beyond the basic plane takes eight digits: U+1F600
      // becomes D83DDE00.
      for (QChar unit : mapped[k].second)
        cmap += hex4(unit.unicode());
      cmap += ">\n";
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
  line(num(tounicode) + " 0 obj<</Length " + num(static_cast<double>(cmap.size())) + ">>");
  line(QStringLiteral("stream"));
  bytes(cmap + crlf);
  line(QStringLiteral("endstream"));
  line(QStringLiteral("endobj"));
}

}  // namespace lumo
