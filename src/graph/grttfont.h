// A TrueType font read from its tables, for embedding in a PDF: the glyph of a character, the
// glyph's advance, and a subset font file that holds only the glyphs a document uses. Glyph ids
// are kept as they are in the full font, so the subset is addressed with the same ids; unused
// glyphs are left empty and the glyph count ends at the highest id used.
//
// Every read is bounds-checked: a damaged or truncated table makes the font unusable (read
// returns false), never a read outside the data.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QMap>
#include <QRawFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace lumo {

class Tttfont {
public:
  // Reads the tables through table(tag), the tag as its four ASCII letters ("glyf"). False when a
  // table the subset needs is missing or damaged, or when the font's licence forbids embedding. A
  // font without a character map reads, with no glyph for any character.
  bool read(const std::function<QByteArray(const char*)>& table);
  // Reads a whole font file (its table directory first).
  bool readfile(const QByteArray& file);

  // The glyph of a Unicode code point; 0 (the font's missing-glyph box) when it has none.
  std::uint16_t glyph(char32_t c) const;
  // The advance of a glyph in thousandths of the em, as the PDF widths count it.
  int advance(std::uint16_t gid) const;

  int unitsperem() const { return unitsperem_; }
  int ascent() const { return ascent_; }    // in thousandths of the em
  int descent() const { return descent_; }  // negative, in thousandths
  int capheight() const { return capheight_; }
  // xmin, ymin, xmax, ymax of every glyph, in thousandths of the em.
  const int* bbox() const { return bbox_; }
  int glyphcount() const { return numglyphs_; }

  // A complete font file holding the glyphs given (and the missing glyph, and every component of a
  // composite glyph among them), at their own ids.
  QByteArray subset(const std::set<std::uint16_t>& glyphs) const;

private:
  QMap<QByteArray, QByteArray> tables_;
  int unitsperem_ = 1000, ascent_ = 0, descent_ = 0, capheight_ = 0;
  int bbox_[4] = {0, 0, 0, 0};
  int numglyphs_ = 0, numhmetrics_ = 0;
  bool longloca_ = false;
  // The character map as ranges of codes: in a delta range the glyph is (code + base) mod 65536,
  // in an array range it is read from the cmap subtable at byte base + 2 (code - first), in a
  // linear range it is base + code - first.
  enum class rangekind { delta, array, linear };
  struct cmaprange {
    char32_t first = 0, last = 0;
    rangekind kind = rangekind::delta;
    std::uint32_t base = 0;
    int delta = 0;  // added to an array glyph
  };
  std::vector<cmaprange> cmap_;  // ascending, not overlapping
  QByteArray cmaptable_;
  std::int64_t glyphstart(int gid) const;  // byte offset of a glyph in glyf, -1 when out of range
  bool readcmap(const QByteArray& cmap);
  std::uint16_t rawadvance(int gid) const;
};

// The font of a PDF page: the TrueType font's own outlines embedded as a subset, a CID font with
// the glyph ids as its codes and a map back to Unicode, so that every character the screen shows
// prints and can be copied out of the file. The graph writer and the stratigraphic chart's own
// writer both use it.
class Tpdffont {
public:
  // The outlines of the font as Qt resolves it, when it is a TrueType font whose licence lets it be
  // embedded and that maps characters; false, and nothing to embed, otherwise (the writer then only
  // names the font and writes its text in the code page).
  bool load(const QFont& font);
  bool embedded() const { return main_.has_value(); }

  // The glyph ids of the text as a hex string operand, "<0024004F>", remembering each glyph for the
  // subset and the map back to characters. Only for an embedded font.
  QString glyphrun(const QString& text);
  // The operators that show the text with the font selected as /F1 at size: its glyph runs, and
  // where the font lacks a character, runs of the fallback font the screen draws it with (in the
  // order and the shapes the screen gives them, for scripts written right to left or joined), each
  // selected as /F2, /F3... and /F1 selected again after. Only for an embedded font.
  QString showtext(const QString& text, const QString& size);
  // The fallback fonts the texts shown took.
  int fallbacks() const { return int(fallbacks_.size()); }
  // The fallback fonts are known only once the page's content is written: they come as an update
  // at the end of the file (the PDF's own way of changing a written file), after its "%%EOF". It
  // gives the page's resources (object 4) again, written by resources with the font entries it is
  // handed ("/F1 5 0 R /F2 11 0 R"), the fallback fonts' objects from first on, each as write
  // writes a font, and a cross-reference section whose trailer points back to the one at
  // previous. offset() is the file's length so far. Nothing when no fallback was taken.
  void writefallbackupdate(int first, std::int64_t previous, const std::function<std::int64_t()>& offset,
                           const std::function<void(const QString&)>& resources,
                           const std::function<void(const QString&)>& line,
                           const std::function<void(const QByteArray&)>& bytes) const;

  // The objects of the embedded font, written as the file's lines through line (CR LF added) and
  // its raw bytes through bytes, with mark(k) called before object k's first byte: the Type 0 font
  // as object fontobject, then first (its CID font), first + 1 (the descriptor), first + 2 (the
  // subset font file) and first + 3 (the map back to Unicode).
  void write(int fontobject, int first, const std::function<void(int)>& mark,
             const std::function<void(const QString&)>& line,
             const std::function<void(const QByteArray&)>& bytes) const;

private:
  // A font embedded with the glyphs the texts took and the characters each stands for.
  struct Tsubset {
    Tttfont font;
    QString name;  // its PostScript name
    QString key;   // family and style, as Qt names it
    std::map<std::uint16_t, QString> used;
  };
  static void writesubset(const Tsubset& f, int fontobject, int first, const std::function<void(int)>& mark,
                          const std::function<void(const QString&)>& line,
                          const std::function<void(const QByteArray&)>& bytes);
  // The subset of the main font (index 0) or the fallback (1, 2...) that holds raw's glyphs; -1 when
  // raw cannot be embedded.
  int subsetfor(const QRawFont& raw);

  std::optional<Tsubset> main_;
  std::vector<Tsubset> fallbacks_;
  std::vector<QString> refused_;  // keys of fonts that cannot be embedded
  QFont qfont_;
};

}  // namespace lumo
