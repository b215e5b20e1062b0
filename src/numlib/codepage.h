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

}  // namespace lumo
