#include "fileio/xlsformulas.h"

#include <QByteArray>
#include <QFile>
#include <cstring>
#include <vector>

namespace lumo {

namespace xlsformulasunit {

constexpr qint64 maxworkbookbytes = 512LL * 1024 * 1024;
constexpr std::uint32_t endofchain = 0xFFFFFFFE, lastregular = 0xFFFFFFFA;

std::uint16_t u16(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                            << 8);
}
std::uint32_t u32(const QByteArray& b, qsizetype at) {
  return u16(b, at) | std::uint32_t(u16(b, at + 2)) << 16;
}

// The compound file's sectors and allocation tables, each read with its bounds checked; a chain
// that loops or leaves the file ends the reading.
class Tcompound {
public:
  explicit Tcompound(QByteArray file) : f_(std::move(file)) {}

  bool open() {
    if (f_.size() < 512 || !f_.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) return false;
    const int shift = u16(f_, 0x1E), minishift = u16(f_, 0x20);
    if (shift < 9 || shift > 12 || minishift != 6) return false;
    sector_ = qsizetype(1) << shift;
    cutoff_ = u32(f_, 0x38);
    // The allocation table's sectors: 109 in the header, the rest in a chain of DIFAT sectors.
    std::vector<std::uint32_t> fatsectors;
    const std::uint32_t nfat = u32(f_, 0x2C);
    for (int i = 0; i < 109 && fatsectors.size() < nfat; ++i)
      fatsectors.push_back(u32(f_, 0x4C + 4 * i));
    std::uint32_t difat = u32(f_, 0x44);
    for (std::uint32_t n = 0; fatsectors.size() < nfat && difat <= lastregular; ++n) {
      QByteArray s;
      if (n > sectors() || !readsector(difat, s)) return false;
      for (qsizetype i = 0; i + 4 < sector_ && fatsectors.size() < nfat; i += 4)
        fatsectors.push_back(u32(s, i));
      difat = u32(s, sector_ - 4);
    }
    for (std::uint32_t id : fatsectors) {
      QByteArray s;
      if (!readsector(id, s)) return false;
      for (qsizetype i = 0; i < sector_; i += 4)
        fat_.push_back(u32(s, i));
    }
    return readchain(u32(f_, 0x30), fat_, directory_, false) && readminitables();
  }

  // The stream of the first directory entry with one of the names, compared without case.
  bool stream(std::initializer_list<const char*> names, QByteArray& out) {
    for (qsizetype e = 0; e + 128 <= directory_.size(); e += 128) {
      if (directory_[e + 66] != 2) continue;  // not a stream
      const int length = std::min<int>(u16(directory_, e + 64), 64);
      QString name;
      for (int i = 0; i + 2 < length; i += 2)
        name += QChar(u16(directory_, e + i));
      for (const char* wanted : names)
        if (name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0) {
          const std::uint32_t start = u32(directory_, e + 116), size = u32(directory_, e + 120);
          const bool mini = size < cutoff_;
          if (!readchain(start, mini ? minifat_ : fat_, out, mini)) return false;
          if (out.size() < qsizetype(size)) return false;
          out.truncate(size);
          return true;
        }
    }
    return false;
  }

private:
  std::uint32_t sectors() const { return static_cast<std::uint32_t>(f_.size() / sector_); }

  bool readsector(std::uint32_t id, QByteArray& out) const {
    const qint64 at = (qint64(id) + 1) * sector_;
    if (id > lastregular || at + sector_ > f_.size()) return false;
    out = f_.mid(at, sector_);
    return true;
  }

  bool readchain(std::uint32_t id, const std::vector<std::uint32_t>& table, QByteArray& out,
                 bool mini) const {
    out.clear();
    const qsizetype size = mini ? 64 : sector_;
    for (std::size_t steps = 0; id != endofchain; ++steps) {
      if (id >= table.size() || steps > table.size() || out.size() + size > maxworkbookbytes) return false;
      if (mini) {
        const qsizetype at = qsizetype(id) * 64;
        if (at + 64 > ministream_.size()) return false;
        out += ministream_.mid(at, 64);
      } else {
        QByteArray s;
        if (!readsector(id, s)) return false;
        out += s;
      }
      id = table[id];
    }
    return true;
  }

  bool readminitables() {
    QByteArray bytes;
    const std::uint32_t first = u32(f_, 0x3C);
    if (first <= lastregular) {
      if (!readchain(first, fat_, bytes, false)) return false;
      for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
        minifat_.push_back(u32(bytes, i));
    }
    // The root entry's stream holds the small streams.
    if (directory_.size() >= 128 && directory_[66] == 5 && u32(directory_, 116) <= lastregular)
      return readchain(u32(directory_, 116), fat_, ministream_, false);
    return true;
  }

  QByteArray f_, directory_, ministream_;
  qsizetype sector_ = 512;
  std::uint32_t cutoff_ = 4096;
  std::vector<std::uint32_t> fat_, minifat_;
};

// The characters of a BIFF8 string from at on: 8-bit or 16-bit by the flags byte before them, a run
// that goes on in CONTINUE records taking their own flags.
struct Tbiffstring {
  QString text;
  int missing = 0;  // characters still to come in a CONTINUE record
  void take(const QByteArray& data, qsizetype at) {
    if (at >= data.size()) return;
    const bool wide = data[at] & 1;
    ++at;
    while (missing > 0 && at + (wide ? 1 : 0) < data.size()) {
      text += wide ? QChar(u16(data, at)) : QChar(static_cast<unsigned char>(data[at]));
      at += wide ? 2 : 1;
      --missing;
    }
  }
};

}  // namespace xlsformulasunit

QHash<std::uint32_t, Tformularesult> readformularesults(const QString& fname) {
  using namespace xlsformulasunit;
  QHash<std::uint32_t, Tformularesult> results;
  QFile file(fname);
  if (!file.open(QIODevice::ReadOnly) || file.size() > maxworkbookbytes) return results;
  Tcompound cf(file.readAll());
  QByteArray book;
  if (!cf.open() || !cf.stream({"Workbook", "Book"}, book)) return results;

  // The first BOUNDSHEET record gives where the first sheet's records begin.
  qsizetype pos = 0, sheet = -1;
  while (pos + 4 <= book.size()) {
    const std::uint16_t type = u16(book, pos), length = u16(book, pos + 2);
    if (type == 0x0085 && length >= 4) {
      sheet = u32(book, pos + 4);
      break;
    }
    if (type == 0x000A) break;  // the end of the globals
    pos += 4 + length;
  }
  if (sheet < 0 || sheet + 4 > book.size() || u16(book, sheet) != 0x0809) return results;

  // FORMULA records, each with the STRING record that follows a text result.
  std::uint32_t pending = 0;
  bool awaiting = false, continuing = false;
  Tbiffstring s;
  for (pos = sheet; pos + 4 <= book.size();) {
    const std::uint16_t type = u16(book, pos), length = u16(book, pos + 2);
    if (pos + 4 + length > book.size()) break;
    const QByteArray data = book.mid(pos + 4, length);
    pos += 4 + length;
    if (type == 0x000A) break;  // the end of the sheet
    if (type == 0x003C && continuing) {
      s.take(data, 0);
      if (s.missing == 0) {
        results[pending] = {Tformularesult::kind::text, 0, s.text};
        continuing = false;
      }
      continue;
    }
    continuing = false;
    if (type == 0x0006 && length >= 20) {
      const std::uint32_t key = formulacell(u16(data, 0), u16(data, 2));
      awaiting = false;
      if (u16(data, 12) != 0xFFFF) {
        double x = 0;
        std::memcpy(&x, data.constData() + 6, 8);
        results[key] = {Tformularesult::kind::number, x, {}};
      } else if (data[6] == 0) {
        pending = key;  // the text follows in a STRING record
        awaiting = true;
      } else if (data[6] == 1) {
        results[key] = {Tformularesult::kind::boolean, data[8] ? 1.0 : 0.0, {}};
      } else if (data[6] == 3) {
        results[key] = {Tformularesult::kind::text, 0, QString()};
      } else {
        results[key] = {Tformularesult::kind::error, 0, {}};
      }
    } else if (type == 0x0207 && awaiting && length >= 3) {
      awaiting = false;
      s = Tbiffstring();
      s.missing = u16(data, 0);
      s.take(data, 2);
      if (s.missing == 0)
        results[pending] = {Tformularesult::kind::text, 0, s.text};
      else
        continuing = true;
    }
  }
  return results;
}

}  // namespace lumo
