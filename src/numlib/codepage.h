// The program's 8-bit code page, Windows-1252, so that data files move between machines unchanged.
#pragma once

#include <string>
#include <string_view>

namespace lumo {

// The character of one byte. The five bytes Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) read as the C1 controls of the same value, so no byte is lost.
char32_t cp1252tounicode(unsigned char byte);
// The byte of a character, or -1 when the code page has none.
int unicodetocp1252(char32_t c);

// Whole texts: bytes in the code page to UTF-8, and UTF-8 to bytes, where a character outside the
// code page becomes "?".
std::string cp1252toutf8(std::string_view bytes);
std::string utf8tocp1252(std::string_view utf8);

// Checks that bytes are well-formed UTF-8 (no overlong form, surrogate or value past U+10FFFF), a
// piece at a time, so that a file can be checked without holding it whole: feed the pieces in
// order, then valid() tells whether the whole was well-formed.
class Tutf8check {
public:
  void feed(std::string_view bytes);
  bool valid() const { return ok_ && need_ == 0; }
  bool failed() const { return !ok_; }

private:
  bool ok_ = true;
  int need_ = 0;  // continuation bytes still to come
  int length_ = 0;
  char32_t c_ = 0;
};
bool isvalidutf8(std::string_view bytes);

}  // namespace lumo
