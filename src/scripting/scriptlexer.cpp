/*
 * Turns a script's source text into a flat list of tokens in one pass from left to right. The main
 * loop skips blanks and comments, notes the position, then lets the first character choose how the
 * token is read, and ends the list with an eof token. The scanning methods share one read position
 * and the start of the current line, so whatever steps over a line break has to update the line
 * count as well. Every fault is thrown at once as a compilefault, so a caller gets either the
 * whole list or none of it.
 */
#include "scripting/scriptlexer.h"

#include <charconv>
#include <unordered_set>

#include "scripting/scriptvalue.h"

namespace lumo::script {

// Expects a word already in lower case, since the set is searched by exact match: "begin" is
// found, "Begin" is not. The set is built once, on the first call.
bool iskeyword(const std::string& s) {
  static const std::unordered_set<std::string> words = {
      "and",   "array", "begin",     "break",   "case",   "const",    "continue", "div",  "do",  "downto",
      "else",  "end",   "exit",      "false",   "for",    "function", "if",       "mod",  "nil", "not",
      "of",    "or",    "procedure", "program", "repeat", "shl",      "shr",      "then", "to",  "true",
      "until", "var",   "while",     "xor",     "try",    "except",   "finally",  "raise"};
  return words.count(s) > 0;
}

namespace {

// Only ASCII letters and the underscore count, whatever the locale. A byte of an accented letter
// therefore ends a name and, outside strings and comments, is refused by symbol().
bool isletter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isdigit(char c) { return c >= '0' && c <= '9'; }
bool ishex(char c) { return isdigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

class lexer {
public:
  // Keeps a reference to the text rather than a copy, so the text must outlive the lexer.
  explicit lexer(const std::string& s) : s_(s) {}

  std::vector<token> run() {
    std::vector<token> out;
    for (;;) {
      // Blanks go first so that the line and column stored in the token are those of its first
      // character, not of the gap before it.
      skipblank();
      token t;
      t.line = line_;
      t.col = col();
      // A fresh token already has the kind eof, so at the end of the text it is stored as it
      // stands. The list is thus never empty, and a message about a missing piece has a position
      // to show.
      if (i_ >= s_.size()) {
        out.push_back(t);
        return out;
      }
      const char c = s_[i_];
      // Each branch consumes at least one character or throws, which is what makes the loop end.
      // Letters are tested before digits, so "x1" is one name while "1x" gives the number 1 and
      // then the name x.
      if (isletter(c)) {
        size_t j = i_;
        while (j < s_.size() && (isletter(s_[j]) || isdigit(s_[j])))
          ++j;
        t.spelling = s_.substr(i_, j - i_);
        for (char ch : t.spelling)
          t.text += char(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        t.kind = iskeyword(t.text) ? tokkind::keyword : tokkind::name;
        i_ = j;
      } else if (isdigit(c) || c == '$') {
        number(t);
      } else if (c == '\'' || c == '"' || c == '#') {
        text(t);
      } else {
        symbol(t);
      }
      out.push_back(std::move(t));
    }
  }

private:
  const std::string& s_;
  size_t i_ = 0, linestart_ = 0;
  int line_ = 1;

  // One-based and counted in bytes: a two-byte UTF-8 character earlier on the line moves the
  // column by two, and a tab by one.
  int col() const { return int(i_ - linestart_) + 1; }
  [[noreturn]] void fail(const std::string& msg, int line, int col) { throw compilefault{msg, line, col}; }

  // Must be called while i_ still stands on the line break, before it is advanced, because the
  // next line starts at i_ + 1. For "a" and "b" on two lines the break is at index 1, linestart_
  // becomes 2, and b at index 2 gets column 1.
  void newline() {
    ++line_;
    linestart_ = i_ + 1;
  }

  void skipblank() {
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '\n') {
        newline();
        ++i_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
        ++i_;
      } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
        // Stops on the line break without consuming it, so that the next turn of the outer loop
        // counts the line.
        while (i_ < s_.size() && s_[i_] != '\n')
          ++i_;
      } else if (c == '{' || (c == '(' && i_ + 1 < s_.size() && s_[i_ + 1] == '*')) {
        // Kept from before the scan, because an unterminated comment is reported where it opens
        // and not at the end of the text.
        const int line = line_, column = col();
        const bool brace = c == '{';
        // Steps over the whole opener, so the star of "(*" can't also serve as the star of the
        // closing "*)": the text "(*)" is still open. A comment ends only with the mark that
        // matches its opener and does not nest, so "{ (* }" is complete.
        i_ += brace ? 1 : 2;
        for (;;) {
          if (i_ >= s_.size()) fail("Unterminated comment", line, column);
          if (brace && s_[i_] == '}') {
            ++i_;
            break;
          }
          if (!brace && s_[i_] == '*' && i_ + 1 < s_.size() && s_[i_ + 1] == ')') {
            i_ += 2;
            break;
          }
          if (s_[i_] == '\n') newline();
          ++i_;
        }
      } else {
        return;
      }
    }
  }

  void number(token& t) {
    const size_t start = i_;
    if (s_[i_] == '$') {
      ++i_;
      uint64_t v = 0;
      const size_t first = i_;
      while (i_ < s_.size() && ishex(s_[i_])) {
        const char h = s_[i_++];
        // Setting bit 0x20 lowers a letter, so one formula serves both cases: for $1F the value
        // goes 1, then 1 * 16 + 15 = 31.
        v = v * 16 + uint64_t(isdigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
      }
      if (i_ == first) fail("Invalid number", t.line, t.col);
      t.kind = tokkind::integer;
      // The digits are taken as a bit pattern, so sixteen F digits give -1.
      t.integer = int64_t(v);
      return;
    }
    bool isreal = false;
    while (i_ < s_.size() && isdigit(s_[i_]))
      ++i_;
    // "1..5" is a range: the point belongs to "..".
    if (i_ + 1 < s_.size() && s_[i_] == '.' && isdigit(s_[i_ + 1])) {
      isreal = true;
      ++i_;
      while (i_ < s_.size() && isdigit(s_[i_]))
        ++i_;
    }
    // An exponent is taken only if a digit follows the e and its optional sign. In "2e5" j reaches
    // the 5 and the number is real; in "2exit" i_ stays on the e, which then starts a name.
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      size_t j = i_ + 1;
      if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
      if (j < s_.size() && isdigit(s_[j])) {
        isreal = true;
        i_ = j;
        while (i_ < s_.size() && isdigit(s_[i_]))
          ++i_;
      }
    }
    const char* b = s_.data() + start;
    const char* e = s_.data() + i_;
    // A whole number too large for int64 makes from_chars report an error and falls through to be
    // read as a real: 9223372036854775807 stays an integer, 9223372036854775808 becomes real.
    // from_chars ignores the locale, so the decimal mark in a script is always a point.
    if (!isreal) {
      auto r = std::from_chars(b, e, t.integer);
      if (r.ec == std::errc()) {
        t.kind = tokkind::integer;
        return;
      }
    }
    std::from_chars(b, e, t.real);
    t.kind = tokkind::real;
  }

  // Quoted pieces and #nn characters written next to each other form one string.
  void text(token& t) {
    t.kind = tokkind::string;
    // Each turn reads one piece, and the string ends at the first character that starts neither
    // kind. So 'A'#66'C' is the single value ABC, while a blank between two pieces makes them
    // separate tokens.
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '\'' || c == '"') {
        const int line = line_, column = col();
        ++i_;
        for (;;) {
          // A string can't span lines. That is also why this method never needs to call newline().
          if (i_ >= s_.size() || s_[i_] == '\n') fail("Unterminated string", line, column);
          // Only the quote that opened the piece can close it, and doubled it stands for itself:
          // 'It''s' gives It's, and a double quote inside single quotes is ordinary text.
          if (s_[i_] == c) {
            if (i_ + 1 < s_.size() && s_[i_ + 1] == c) {
              t.text += c;
              i_ += 2;
              continue;
            }
            ++i_;
            break;
          }
          t.text += s_[i_++];
        }
      } else if (c == '#') {
        const int column = col();
        ++i_;
        uint32_t code = 0;
        size_t first = i_;
        if (i_ < s_.size() && s_[i_] == '$') {
          // Moves first past the dollar sign, so that "#$" without digits is caught by the same
          // test below as a bare "#". With digits, #$41 and #65 both give the letter A.
          first = ++i_;
          while (i_ < s_.size() && ishex(s_[i_])) {
            const char h = s_[i_++];
            code = code * 16 + uint32_t(isdigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
          }
        } else {
          while (i_ < s_.size() && isdigit(s_[i_]))
            code = code * 10 + uint32_t(s_[i_++] - '0');
        }
        if (i_ == first || code > 0x10FFFF) fail("Invalid character code", line_, column);
        t.text += utf8char(code);
      } else {
        return;
      }
    }
  }

  void symbol(token& t) {
    static const char* twochar[] = {":=", "<>", "<=", ">=", ".."};
    t.kind = tokkind::symbol;
    // Pairs are tried before single characters, otherwise ":=" would come out as ":" and "=". At
    // the last character of the text compare() sees just one character, which can't equal a pair.
    for (const char* s : twochar)
      if (s_.compare(i_, 2, s) == 0) {
        t.text = s;
        i_ += 2;
        return;
      }
    const char c = s_[i_];
    if (std::string("+-*/=<>()[],;:.^@").find(c) == std::string::npos) {
      // A byte from 0x80 up is only part of a UTF-8 character, and alone it would make the message
      // malformed, so a question mark stands in for it.
      std::string shown = (static_cast<unsigned char>(c) < 0x80) ? std::string(1, c) : std::string("?");
      fail("Illegal character '" + shown + "'", t.line, t.col);
    }
    t.text = std::string(1, c);
    ++i_;
  }
};

}  // namespace

std::vector<token> tokenize(const std::string& source) { return lexer(source).run(); }

}  // namespace lumo::script
