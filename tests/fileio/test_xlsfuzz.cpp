// Damaged workbooks: every one is refused with a message or read, never read outside its data.
// Run under the sanitizer build (scripts/fuzz-xls.sh) this is the check that the library is never
// let at a damaged file; LUMO_XLS_FUZZ_COUNT sets how many files are made (300 by default).
#include <gtest/gtest.h>

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "fileio/compoundfile.h"
#include "fileio/excelUnit.h"
#include "support/sheetfiletest.h"

using namespace lumo;

namespace test_xlsfuzz {

class xlsfuzz : public test::sheetfiletest {};

// The damage done to a file: bytes overwritten, a 32-bit field of the header, a sector table or the
// directory set to a value that points elsewhere, the file cut short, a record's length changed.
QByteArray damaged(const QByteArray& seed, std::mt19937& rng) {
  QByteArray b = seed;
  auto pick = [&rng](qsizetype n) { return static_cast<qsizetype>(rng() % static_cast<std::uint32_t>(n)); };
  auto put32 = [&b](qsizetype at, std::uint32_t v) {
    for (int i = 0; i < 4 && at + i < b.size(); ++i)
      b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  static const std::uint32_t values[] = {0,          1,          0x7F,       0x200,      0xFFFF, 0x7FFFFFFF,
                                         0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFA, 0x10000};
  switch (rng() % 5) {
  case 0:  // a few bytes anywhere
    for (int k = 1 + pick(8); k > 0; --k)
      b[pick(b.size())] = static_cast<char>(rng());
    break;
  case 1:  // a field of the header
    put32(4 * pick(128), rng() % 2 ? values[pick(std::size(values))] : rng());
    break;
  case 2:  // a field of the sector tables or the directory, in the first sectors or the last
    put32(rng() % 2 ? 512 + 4 * pick(512) : b.size() - 4 - 4 * pick(256), values[pick(std::size(values))]);
    break;
  case 3:  // cut short
    b.truncate(pick(b.size()));
    break;
  default: {  // a record's length in the workbook stream, which starts at the second sector
    const qsizetype at = 512 + 2 + 2 * pick(1024);
    if (at + 1 < b.size()) {
      const std::uint32_t v = values[pick(std::size(values))] ^ static_cast<std::uint32_t>(rng() % 64);
      b[at] = static_cast<char>(v & 0xFF);
      b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
  }
  }
  return b;
}

TEST_F(xlsfuzz, damagedworkbooks) {
  // A seed with numbers, many shared texts (across record boundaries) and several sectors of FAT.
  {
    Tgridupdate bracket(grid());
    grid().setsize(40, 300);
    for (int r = 3; r < 300; ++r)
      for (int c = 4; c < 40; ++c)
        grid().setcell(c, r,
                       (r + c) % 3 ? QString::number(r * 0.5 + c) : QStringLiteral("t%1 %2").arg(r).arg(c));
  }
  const QString seedpath = path("seed.xls");
  ASSERT_EQ(writeExcel(seedpath, grid(), 1, 1), 0);
  QFile f(seedpath);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray seed = f.readAll();
  QString why;
  ASSERT_TRUE(issoundworkbook(seed, why)) << why.toStdString();

  const char* env = std::getenv("LUMO_XLS_FUZZ_COUNT");
  const int count = env ? std::atoi(env) : 300;
  std::mt19937 rng(165);
  int refused = 0, read = 0;
  const QString target = path("damaged.xls");
  for (int k = 0; k < count; ++k) {
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(damaged(seed, rng));
    out.close();
    Tgridmodel sheet;
    sheet.setsize(30, 102);
    try {
      readexcelsheet(target, sheet, 1, 1);
      ++read;
    } catch (const excelerror&) {
      ++refused;
    }
  }
  std::printf("xls fuzz: %d damaged files, %d refused, %d read\n", count, refused, read);
  EXPECT_EQ(refused + read, count);
  EXPECT_GT(refused, 0);

  // The shared strings: the first string's header just after the SST record's 8-byte counts, in the
  // workbook stream that the writer puts in the file's first sectors from offset 512.
  qsizetype sst = -1;
  for (qsizetype at = 512; at + 4 <= seed.size();) {
    const int type = static_cast<unsigned char>(seed[at]) | static_cast<unsigned char>(seed[at + 1]) << 8;
    const int length = static_cast<unsigned char>(seed[at + 2]) | static_cast<unsigned char>(seed[at + 3])
                                                                      << 8;
    if (type == 0x00FC) {
      sst = at + 4;
      break;
    }
    at += 4 + length;
  }
  ASSERT_GT(sst, 0);
  const struct {
    const char* what;
    qsizetype offset;
    unsigned char value;
  } damage[] = {
      {"a flag BIFF does not define", sst + 8 + 2, 0xAF},  // what made the library read past its buffer
      {"formatting runs claimed", sst + 8 + 2, 0x08},      // the run count is then read from the text
      {"a string longer than the table", sst + 8 + 1, 0xFF},
      {"more strings than the table holds", sst + 7, 0x7F},
  };
  for (const auto& d : damage) {
    QByteArray b = seed;
    b[d.offset] = static_cast<char>(d.value);
    EXPECT_FALSE(issoundworkbook(b, why)) << d.what;
    EXPECT_EQ(why, "its shared strings are damaged") << d.what;
  }
}

}  // namespace test_xlsfuzz
