#include "fileio/compoundfile.h"

#include <cstdint>
#include <cstring>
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

}  // namespace lumo
