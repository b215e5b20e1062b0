/*
 * Converts text between Windows-1252 bytes and UTF-8 by way of one Unicode value per character,
 * and checks byte streams for well-formed UTF-8. Both conversions rest on the table high, indexed
 * in one direction and searched in the other, so a change to an entry affects both. Malformed
 * UTF-8 raises no error in the conversion: what cannot be read, or has no byte, becomes a question
 * mark. The checker works apart from this and keeps its place in a sequence between pieces.
 */
#include "numlib/codepage.h"

namespace lumo {

namespace {

// 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr char32_t high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void appendutf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t cp1252tounicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return high[byte - 0x80];
  return byte;
}

int unicodetocp1252(char32_t c) {
  // Values 0x80 to 0x9F are not passed straight through, since most of those bytes stand for other
  // characters. They go to the table: U+0081 is found at index 1 and gives 0x81, while U+0080 is
  // not there and gives -1.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (high[i] == c) return 0x80 + i;
  return -1;
}

std::string cp1252toutf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes)
    appendutf8(out, cp1252tounicode(static_cast<unsigned char>(b)));
  return out;
}

std::string utf8tocp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t c;
    int extra;
    if (b < 0x80) {
      c = b;
      extra = 0;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      extra = 3;
    } else {  // a stray continuation or invalid lead byte
      out += '?';
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // For the bytes E2 82 AC, c goes from 2 to 0x82 to 0x20AC, which the table maps to byte
      // 0x80.
      c = (c << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
    }
    if (!ok) {
      out += '?';
      // Reading resumes at the byte that broke the sequence, so E2 82 41 gives "?A" and the letter
      // is kept.
      i = j;
      continue;
    }
    i = j;
    int byte = unicodetocp1252(c);
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

void Tutf8check::feed(std::string_view bytes) {
  for (char ch : bytes) {
    if (!ok_) return;
    const auto b = static_cast<unsigned char>(ch);
    if (need_ > 0) {
      if ((b & 0xC0) != 0x80) {
        ok_ = false;
        return;
      }
      c_ = (c_ << 6) | (b & 0x3F);
      if (--need_ == 0) {
        // Indexed by sequence length: a value below the entry would have fitted a shorter form. C1
        // 81 decodes to 0x41, below 0x80, and is refused.
        static constexpr char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (c_ < least[length_] || c_ > 0x10FFFF || (c_ >= 0xD800 && c_ <= 0xDFFF)) ok_ = false;
      }
      continue;
    }
    if (b < 0x80) continue;
    if ((b & 0xE0) == 0xC0) {
      c_ = b & 0x1F;
      need_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c_ = b & 0x0F;
      need_ = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c_ = b & 0x07;
      need_ = 3;
    } else {
      ok_ = false;
      return;
    }
    // Kept with the lead byte counted, because need_ is already 0 when the range test runs.
    length_ = need_ + 1;
  }
}

bool isvalidutf8(std::string_view bytes) {
  Tutf8check check;
  check.feed(bytes);
  return check.valid();
}

}  // namespace lumo
