#include "fileio/compoundfile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace lumo {

namespace {

constexpr int sectorsize = 512;
constexpr std::uint32_t freesect = 0xFFFFFFFF, endofchain = 0xFFFFFFFE, fatsect = 0xFFFFFFFD,
                        difsect = 0xFFFFFFFC, nostream = 0xFFFFFFFF;
constexpr int minisectorcutoff = 4096;
constexpr int headerdifat = 109;                  // FAT sector numbers in the header
constexpr int perfatsector = sectorsize / 4;      // 128 entries
constexpr int perdifatsector = perfatsector - 1;  // the last entry links to the next DIFAT sector

void put16(QByteArray& b, qsizetype at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void put32(QByteArray& b, qsizetype at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One 128-byte directory entry.
QByteArray direntry(const QString& name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                    std::uint32_t size) {
  QByteArray e(128, '\0');
  for (qsizetype i = 0; i < name.size(); ++i)
    put16(e, 2 * i, name[i].unicode());
  put16(e, 64, static_cast<std::uint16_t>(name.isEmpty() ? 0 : 2 * (name.size() + 1)));
  e[66] = static_cast<char>(type);
  e[67] = type ? 1 : 0;    // black in the red-black tree
  put32(e, 68, nostream);  // left sibling
  put32(e, 72, nostream);  // right sibling
  put32(e, 76, child);
  put32(e, 116, start);
  put32(e, 120, size);
  return e;
}

}  // namespace

QByteArray compoundfile(const QString& streamname, QByteArray stream) {
  if (stream.size() < minisectorcutoff) stream.append(QByteArray(minisectorcutoff - stream.size(), '\0'));
  const auto streamsize = static_cast<std::uint32_t>(stream.size());
  const std::uint32_t streamsectors = (streamsize + sectorsize - 1) / sectorsize;
  const std::uint32_t dirsectors = 1;  // root and stream: 2 of its 4 entries

  // The FAT covers every sector, its own and the DIFAT's among them.
  std::uint32_t fatsectors = 0, difatsectors = 0;
  while (true) {
    std::uint32_t total = streamsectors + dirsectors + fatsectors + difatsectors;
    std::uint32_t needfat = (total + perfatsector - 1) / perfatsector;
    std::uint32_t needdifat =
        needfat > headerdifat ? (needfat - headerdifat + perdifatsector - 1) / perdifatsector : 0;
    if (needfat == fatsectors && needdifat == difatsectors) break;
    fatsectors = needfat;
    difatsectors = needdifat;
  }
  // Sectors in file order: the stream, the directory, the FAT, the DIFAT.
  const std::uint32_t dirstart = streamsectors, fatstart = dirstart + dirsectors,
                      difatstart = fatstart + fatsectors;
  const std::uint32_t total = difatstart + difatsectors;

  std::vector<std::uint32_t> fat(static_cast<std::size_t>(fatsectors) * perfatsector, freesect);
  for (std::uint32_t s = 0; s < streamsectors; ++s)
    fat[s] = s + 1 < streamsectors ? s + 1 : endofchain;
  fat[dirstart] = endofchain;
  for (std::uint32_t s = 0; s < fatsectors; ++s)
    fat[fatstart + s] = fatsect;
  for (std::uint32_t s = 0; s < difatsectors; ++s)
    fat[difatstart + s] = difsect;

  QByteArray header(sectorsize, '\0');
  const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  std::memcpy(header.data(), signature, 8);
  put16(header, 24, 0x003E);  // minor version
  put16(header, 26, 0x0003);  // major version: 512-byte sectors
  put16(header, 28, 0xFFFE);  // little-endian
  put16(header, 30, 9);       // sector size 2^9
  put16(header, 32, 6);       // mini sector size 2^6
  put32(header, 44, fatsectors);
  put32(header, 48, dirstart);
  put32(header, 56, minisectorcutoff);
  put32(header, 60, endofchain);  // no mini FAT
  put32(header, 68, difatsectors ? difatstart : endofchain);
  put32(header, 72, difatsectors);
  for (int i = 0; i < headerdifat; ++i)
    put32(header, 76 + 4 * i, static_cast<std::uint32_t>(i) < fatsectors ? fatstart + i : freesect);

  QByteArray out;
  out.reserve(static_cast<qsizetype>(total + 1) * sectorsize);
  out += header;
  out += stream;
  out.append(QByteArray(static_cast<qsizetype>(streamsectors) * sectorsize - stream.size(), '\0'));

  QByteArray dir;
  dir += direntry(QStringLiteral("Root Entry"), 5, 1, endofchain, 0);
  dir += direntry(streamname, 2, nostream, 0, streamsize);
  dir += direntry(QString(), 0, nostream, 0, 0);
  dir += direntry(QString(), 0, nostream, 0, 0);
  out += dir;

  QByteArray fatbytes(static_cast<qsizetype>(fat.size()) * 4, '\0');
  for (std::size_t i = 0; i < fat.size(); ++i)
    put32(fatbytes, static_cast<qsizetype>(i) * 4, fat[i]);
  out += fatbytes;

  for (std::uint32_t d = 0; d < difatsectors; ++d) {
    QByteArray sector(sectorsize, '\0');
    for (int i = 0; i < perdifatsector; ++i) {
      std::uint32_t k = headerdifat + d * perdifatsector + i;
      put32(sector, 4 * i, k < fatsectors ? fatstart + k : freesect);
    }
    put32(sector, 4 * perdifatsector, d + 1 < difatsectors ? difatstart + d + 1 : endofchain);
    out += sector;
  }
  return out;
}

namespace {
namespace compoundcheck {

// Little-endian reads; a read outside the data is a fault of the file.
struct reader {
  const QByteArray& b;
  bool ok = true;
  std::uint32_t byte(qint64 at) {
    if (at < 0 || at >= b.size()) {
      ok = false;
      return 0;
    }
    return static_cast<unsigned char>(b[static_cast<qsizetype>(at)]);
  }
  std::uint32_t u16(qint64 at) { return byte(at) | (byte(at + 1) << 8); }
  std::uint32_t u32(qint64 at) { return u16(at) | (u16(at + 2) << 16); }
};

constexpr std::uint32_t maxregsect = 0xFFFFFFFA;
// The longest record data BIFF8 has (the CONTINUE records carry more).
constexpr std::uint32_t maxrecord = 8224;

class checker {
  struct entry {
    std::uint32_t type = 0, start = endofchain, size = 0;
    QString name;
  };

public:
  explicit checker(const QByteArray& f) : f_(f), r_{f} {}

  bool check(QString& why) {
    if (!header(why) || !fat(why) || !directory(why)) return false;
    return workbook(why);
  }

private:
  bool fail(QString& why, const QString& text) {
    why = text;
    return false;
  }

  qint64 offset(std::uint32_t sector) const { return (static_cast<qint64>(sector) + 1) << shift_; }

  bool header(QString& why) {
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (f_.size() < 512 || std::memcmp(f_.constData(), signature, 8) != 0)
      return fail(why, QStringLiteral("it is no Compound File"));
    const std::uint32_t major = r_.u16(26);
    shift_ = r_.u16(30);
    if (r_.u16(28) != 0xFFFE || !((major == 3 && shift_ == 9) || (major == 4 && shift_ == 12)) ||
        r_.u16(32) != 6 || r_.u32(56) != minisectorcutoff)
      return fail(why, QStringLiteral("its header is damaged"));
    const qint64 ssz = qint64(1) << shift_;
    // Only whole sectors count: a read of a sector cut off by the file's end would go past it.
    sectors_ = f_.size() < ssz
                   ? 0
                   : static_cast<std::uint32_t>(std::min<qint64>((f_.size() - ssz) / ssz, maxregsect));
    return true;
  }

  bool fat(QString& why) {
    const std::uint32_t perfat = (1u << shift_) / 4;
    const std::uint32_t numfat = r_.u32(44), numdifat = r_.u32(72);
    if (numfat > sectors_ || numdifat > sectors_)
      return fail(why, QStringLiteral("its sector tables do not fit it"));
    std::vector<std::uint32_t> fatsectors;
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(numfat, headerdifat); ++i)
      fatsectors.push_back(r_.u32(76 + 4 * i));
    std::uint32_t difat = r_.u32(68);
    std::vector<bool> seen(sectors_, false);
    for (std::uint32_t k = 0; k < numdifat && fatsectors.size() < numfat; ++k) {
      if (difat >= sectors_ || seen[difat]) return fail(why, QStringLiteral("its sector tables are damaged"));
      seen[difat] = true;
      const qint64 at = offset(difat);
      for (std::uint32_t i = 0; i + 1 < perfat && fatsectors.size() < numfat; ++i)
        fatsectors.push_back(r_.u32(at + 4 * i));
      difat = r_.u32(at + 4 * (perfat - 1));
    }
    if (fatsectors.size() != numfat) return fail(why, QStringLiteral("its sector tables are damaged"));
    fat_.reserve(static_cast<std::size_t>(numfat) * perfat);
    for (std::uint32_t s : fatsectors) {
      if (s >= sectors_ || seen[s]) return fail(why, QStringLiteral("its sector tables are damaged"));
      seen[s] = true;
      const qint64 at = offset(s);
      for (std::uint32_t i = 0; i < perfat; ++i)
        fat_.push_back(r_.u32(at + 4 * i));
    }
    return r_.ok || fail(why, QStringLiteral("its sector tables are damaged"));
  }

  // The sectors of a chain through table (the FAT or the mini FAT), each below limit; false when
  // it leaves them, runs in a loop or does not end.
  static bool chain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint32_t limit,
                    std::vector<std::uint32_t>& out) {
    out.clear();
    std::vector<bool> seen(std::min<std::size_t>(table.size(), limit), false);
    for (std::uint32_t s = start; s != endofchain;) {
      if (s >= seen.size() || seen[s]) return false;
      seen[s] = true;
      out.push_back(s);
      s = table[s];
    }
    return true;
  }

  bool directory(QString& why) {
    std::vector<std::uint32_t> dir;
    if (!chain(fat_, r_.u32(48), sectors_, dir) || dir.empty())
      return fail(why, QStringLiteral("its directory is damaged"));
    const std::uint32_t perdir = (1u << shift_) / 128;
    const std::uint32_t entries = static_cast<std::uint32_t>(dir.size()) * perdir;
    std::vector<int> references(entries, 0);
    for (std::uint32_t e = 0; e < entries; ++e) {
      const qint64 at = offset(dir[e / perdir]) + 128 * (e % perdir);
      entry d;
      d.type = r_.byte(at + 66);
      const std::uint32_t namelength = r_.u16(at + 64);
      if (d.type == 0) continue;
      if ((d.type != 1 && d.type != 2 && d.type != 5) || (e == 0) != (d.type == 5) || namelength > 64 ||
          namelength % 2 != 0)
        return fail(why, QStringLiteral("its directory is damaged"));
      for (int link : {68, 72, 76}) {
        const std::uint32_t id = r_.u32(at + link);
        if (id == nostream) continue;
        if (id >= entries || id == 0 || ++references[id] > 1)
          return fail(why, QStringLiteral("its directory is damaged"));
      }
      for (std::uint32_t i = 0; i + 2 < namelength; i += 2)
        d.name += QChar(static_cast<char16_t>(r_.u16(at + i)));
      d.start = r_.u32(at + 116);
      d.size = r_.u32(at + 120);
      if (shift_ == 12 && r_.u32(at + 124) != 0) return fail(why, QStringLiteral("its directory is damaged"));
      if (e == 0)
        root_ = d;
      else if (d.type == 2 && (d.name == QLatin1String("Workbook") || d.name == QLatin1String("Book")) &&
               !book_.type)
        book_ = d;
    }
    return r_.ok || fail(why, QStringLiteral("its directory is damaged"));
  }

  // The bytes of a stream, from its sectors or, when it is short, from the mini stream.
  bool stream(const entry& d, QByteArray& out, QString& why) {
    const qint64 ssz = qint64(1) << shift_;
    std::vector<std::uint32_t> sectors;
    if (d.size >= minisectorcutoff) {
      if (!chain(fat_, d.start, sectors_, sectors) || static_cast<qint64>(sectors.size()) * ssz < d.size)
        return fail(why, QStringLiteral("a stream runs outside it"));
      for (std::uint32_t s : sectors)
        out.append(f_.mid(offset(s), ssz));
      out.truncate(d.size);
      return true;
    }
    // The mini stream lives in the root entry's chain, the mini FAT in a chain of its own.
    std::vector<std::uint32_t> rootchain, minifatchain, minichain;
    std::vector<std::uint32_t> minifat;
    if (!chain(fat_, root_.start, sectors_, rootchain) ||
        static_cast<qint64>(rootchain.size()) * ssz < root_.size)
      return fail(why, QStringLiteral("its mini stream runs outside it"));
    const std::uint32_t numminifat = r_.u32(64);
    if (numminifat > 0) {
      if (!chain(fat_, r_.u32(60), sectors_, minifatchain) || minifatchain.size() < numminifat)
        return fail(why, QStringLiteral("its mini sector table is damaged"));
      for (std::uint32_t s : minifatchain)
        for (qint64 i = 0; i < ssz / 4; ++i)
          minifat.push_back(r_.u32(offset(s) + 4 * i));
    }
    const std::uint32_t minisectors = root_.size / 64;
    if (!chain(minifat, d.start, minisectors, minichain) ||
        static_cast<qint64>(minichain.size()) * 64 < d.size)
      return fail(why, QStringLiteral("a stream runs outside it"));
    QByteArray mini;
    for (std::uint32_t s : rootchain)
      mini.append(f_.mid(offset(s), ssz));
    for (std::uint32_t m : minichain)
      out.append(mini.mid(static_cast<qsizetype>(m) * 64, 64));
    out.truncate(d.size);
    return true;
  }

  bool workbook(QString& why) {
    if (!book_.type) return fail(why, QStringLiteral("it holds no workbook"));
    QByteArray b;
    if (!stream(book_, b, why)) return false;
    // The records: a type and a length each, the length within BIFF's bound and the stream.
    reader r{b};
    qint64 at = 0;
    // The shared strings: the SST record's data and that of the CONTINUE records after it.
    std::vector<std::pair<qint64, qint64>> sst;  // (start, length) of each piece
    bool insst = false;
    while (at + 4 <= b.size()) {
      const std::uint32_t type = r.u16(at), length = r.u16(at + 2);
      if (length > maxrecord || at + 4 + length > b.size())
        return fail(why, QStringLiteral("a record of its workbook is damaged"));
      if (type == 0x00FC) {
        if (!sst.empty()) return fail(why, QStringLiteral("a record of its workbook is damaged"));
        insst = true;
      } else if (type != 0x003C) {
        insst = false;
      }
      if (insst) sst.emplace_back(at + 4, length);
      at += 4 + length;
      // After an EOF comes the next sheet's BOF, or the padding of the stream, which may hold anything.
      if (type == 0x000A && (at + 4 > b.size() || r.u16(at) != 0x0809)) break;
    }
    return sst.empty() || sharedstrings(b, sst) ||
           fail(why, QStringLiteral("its shared strings are damaged"));
  }

  // Whether the shared-string table walks exactly: every string's header, characters, formatting
  // runs and extension inside the pieces, no flag beyond the three BIFF8 defines, and as many strings
  // as the table says. A reader trusting a damaged table reads past its buffers.
  static bool sharedstrings(const QByteArray& b, const std::vector<std::pair<qint64, qint64>>& pieces) {
    reader r{b};
    std::size_t piece = 0;
    qint64 at = pieces[0].first, end = pieces[0].first + pieces[0].second;
    // The next piece; false when there is none.
    auto next = [&] {
      if (++piece >= pieces.size()) return false;
      at = pieces[piece].first;
      end = at + pieces[piece].second;
      return true;
    };
    // n bytes that may run on into the following pieces (formatting runs, extensions).
    auto skip = [&](qint64 n) {
      while (n > end - at) {
        n -= end - at;
        if (!next()) return false;
      }
      at += n;
      return true;
    };
    // n bytes that must lie in one piece (a string's header); a header starts a piece when the last
    // one is used up.
    auto whole = [&](qint64 n) {
      if (at == end && !next()) return false;
      if (end - at < n) return false;
      return true;
    };
    if (!whole(8)) return false;
    const std::uint32_t unique = r.u32(at + 4);
    at += 8;
    for (std::uint32_t k = 0; k < unique; ++k) {
      if (!whole(3)) return false;
      qint64 chars = r.u16(at);
      std::uint32_t flags = r.byte(at + 2);
      at += 3;
      if (flags & ~0x0Du) return false;
      qint64 runs = 0, ext = 0;
      if (flags & 0x08) {
        if (!whole(2)) return false;
        runs = r.u16(at);
        at += 2;
      }
      if (flags & 0x04) {
        if (!whole(4)) return false;
        ext = r.u32(at);
        at += 4;
        if (ext > b.size()) return false;
      }
      // The characters; where they run on into the next piece, it starts with their width again.
      while (chars > 0) {
        if (at == end) {
          if (!next() || end - at < 1) return false;
          flags = r.byte(at);
          if (flags & ~0x01u) return false;
          ++at;
        }
        const qint64 width = (flags & 0x01) ? 2 : 1;
        const qint64 fit = std::min(chars, (end - at) / width);
        if (fit == 0) return false;
        at += fit * width;
        chars -= fit;
      }
      if (!skip(4 * runs) || !skip(ext)) return false;
    }
    return r.ok;
  }

  const QByteArray& f_;
  reader r_;
  std::uint32_t shift_ = 9, sectors_ = 0;
  std::vector<std::uint32_t> fat_;
  entry root_, book_;
};

}  // namespace compoundcheck
}  // namespace

bool issoundworkbook(const QByteArray& file, QString& why) {
  compoundcheck::checker c(file);
  return c.check(why);
}

}  // namespace lumo
