// Splits a script's text into tokens, each with its one-based line and column. Names and keywords
// are case-insensitive and arrive in lower case; comments ("//", "{ }", "(* *)") are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumo::script {

enum class tokkind { eof, name, keyword, integer, real, string, symbol };

struct token {
  tokkind kind = tokkind::eof;
  std::string text;      // the name or keyword in lower case, the string's value, the symbol
  std::string spelling;  // a name as written, for messages
  int64_t integer = 0;
  double real = 0;
  int line = 1, col = 1;

  bool is(tokkind k, const char* t) const { return kind == k && text == t; }
  bool issym(const char* t) const { return is(tokkind::symbol, t); }
  bool iskw(const char* t) const { return is(tokkind::keyword, t); }
};

// A fault in the text, at its line and column.
struct compilefault {
  std::string message;
  int line, col;
};

// Throws compilefault for an unterminated string or comment or a character the language lacks.
std::vector<token> tokenize(const std::string& source);

bool iskeyword(const std::string& lowername);

}  // namespace lumo::script
