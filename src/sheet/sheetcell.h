// One spreadsheet cell in eight bytes: empty, a number, or a text. A text that is the general
// format of a finite number (15 significant digits, "." as separator, as formatgeneral writes it)
// is held as that number, since writing the number gives the same text back; every other text
// ("007", "1E3", "1,5", "-0", names) is held as typed. Numbers are the common case in a data sheet
// and take no memory beyond the cell; texts live on the heap.
//
// The cell's eight bytes are the double itself when it holds a number; an empty cell and a text
// use NaN bit patterns, which no held number has (only finite numbers are held).
#pragma once

#include <QString>
#include <cstdint>

namespace lumo {

class Tsheetcell {
public:
  Tsheetcell() = default;
  explicit Tsheetcell(const QString& text) { settext(text); }
  Tsheetcell(const Tsheetcell& other) { copyfrom(other); }
  Tsheetcell(Tsheetcell&& other) noexcept : bits_(other.bits_) { other.bits_ = emptybits; }
  Tsheetcell& operator=(const Tsheetcell& other) {
    if (this != &other) {
      release();
      copyfrom(other);
    }
    return *this;
  }
  Tsheetcell& operator=(Tsheetcell&& other) noexcept {
    if (this != &other) {
      release();
      bits_ = other.bits_;
      other.bits_ = emptybits;
    }
    return *this;
  }
  ~Tsheetcell() { release(); }

  bool isempty() const { return bits_ == emptybits; }
  bool isnumber() const { return (bits_ & exponentmask) != exponentmask; }
  // The held number; only for a cell that isnumber.
  double number() const;
  // The text the cell stands for: as typed, or the general format of its number.
  QString text() const;
  // The held text of a text cell, read in place (no copy, nothing changed, so other threads may read
  // it while the grid stands still); empty for an empty or a number cell.
  QStringView textview() const { return istext() ? QStringView(*textptr()) : QStringView(); }
  // The same text as text() gives, compared without making it.
  bool equals(const QString& text) const;
  bool equals(const Tsheetcell& other) const;

  void settext(const QString& text);
  // Holds exactly the text formatgeneral(x, 15, 0, '.') would write; false (cell unchanged) when
  // that text does not read back as a number that writes it again (non-finite, subnormal).
  bool setnumber(double x);

  // The general-format text of x with "." as separator, as formatgeneral(x, 15, 0, '.'), and the
  // number a cell holding that text holds (through the text's own value): false when no number
  // stands for it.
  static bool heldnumber(double x, double& held);
  // The cell of a number heldnumber gave, made without the check.
  static Tsheetcell ofheld(double held);
  // The number a text stands for when it is the general format of that number.
  static bool canonicalnumber(const QString& text, double& value);

private:
  static constexpr std::uint64_t exponentmask = 0x7FF0000000000000ull;
  static constexpr std::uint64_t emptybits = 0xFFF9000000000000ull;
  static constexpr std::uint64_t texttag = 0xFFFA000000000000ull;
  static constexpr std::uint64_t pointermask = 0x0000FFFFFFFFFFFFull;

  const QString* textptr() const { return reinterpret_cast<const QString*>(bits_ & pointermask); }
  bool istext() const { return (bits_ & ~pointermask) == texttag; }
  void release() {
    if (istext()) delete textptr();
    bits_ = emptybits;
  }
  void copyfrom(const Tsheetcell& other) {
    bits_ = other.istext() ? encode(new QString(*other.textptr())) : other.bits_;
  }
  static std::uint64_t encode(const QString* p);

  std::uint64_t bits_ = emptybits;
};

static_assert(sizeof(Tsheetcell) == 8);

}  // namespace lumo
