// One-based dynamic arrays as the numeric routines use them: the length counts element 0,
// which is allocated but holds no data, so an array for n values has length n + 1.
// operator[] is unchecked (the numeric library runs unchecked); at() is checked and throws
// rangeerror, which the command guard reports as "Range check error".
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace lumo {

class rangeerror : public std::out_of_range {
public:
  rangeerror() : std::out_of_range("Range check error") {}
};

// Storage is a plain heap block, not std::vector, so that an array of bool is an array of bools.
template <class T>
class Tarray {
public:
  Tarray() = default;
  explicit Tarray(std::ptrdiff_t len, const T& init = T{}) { setlength(len, init); }
  Tarray(std::initializer_list<T> values) {
    p_ = allocate(static_cast<std::ptrdiff_t>(values.size()), false);
    n_ = static_cast<std::ptrdiff_t>(values.size());
    std::copy(values.begin(), values.end(), p_.get());
  }
  Tarray(const Tarray& o) : p_(clone(o.p_.get(), o.n_)), n_(o.n_) {}
  Tarray(Tarray&& o) noexcept : p_(std::move(o.p_)), n_(o.n_) { o.n_ = 0; }
  Tarray& operator=(const Tarray& o) {
    if (this != &o) {
      p_ = clone(o.p_.get(), o.n_);
      n_ = o.n_;
    }
    return *this;
  }
  Tarray& operator=(Tarray&& o) noexcept {
    p_ = std::move(o.p_);
    n_ = o.n_;
    o.n_ = 0;
    return *this;
  }

  // Keeps the values that fit; new elements get init.
  void setlength(std::ptrdiff_t len, const T& init = T{}) {
    if (len < 0) throw rangeerror();
    if (len == n_) return;
    const std::ptrdiff_t keep = std::min(len, n_);
    block q = allocate(len, keep == 0 && iszero(init));
    if (keep > 0) std::copy(p_.get(), p_.get() + keep, q.get());
    if (len > keep && !(keep == 0 && iszero(init))) std::fill(q.get() + keep, q.get() + len, init);
    p_ = std::move(q);
    n_ = len;
  }
  std::ptrdiff_t length() const { return n_; }
  std::ptrdiff_t high() const { return n_ - 1; }
  bool empty() const { return n_ == 0; }

  T& operator[](std::ptrdiff_t i) noexcept { return p_[i]; }
  const T& operator[](std::ptrdiff_t i) const noexcept { return p_[i]; }
  T& at(std::ptrdiff_t i) {
    check(i);
    return p_[i];
  }
  const T& at(std::ptrdiff_t i) const {
    check(i);
    return p_[i];
  }

  T* data() { return p_.get(); }
  const T* data() const { return p_.get(); }
  T* begin() { return p_.get(); }
  T* end() { return p_.get() + n_; }
  const T* begin() const { return p_.get(); }
  const T* end() const { return p_.get() + n_; }
  void fill(const T& v) { std::fill(begin(), end(), v); }

private:
  void check(std::ptrdiff_t i) const {
    if (i < 0 || i >= n_) throw rangeerror();
  }
  // Numbers live in blocks from calloc: a large block of zeros then costs no time until its pages
  // are written, so a computation that allocates a big table can be stopped at once.
  static constexpr bool plain = std::is_arithmetic_v<T>;
  struct release {
    void operator()(T* p) const noexcept {
      if constexpr (plain)
        std::free(p);
      else
        delete[] p;
    }
  };
  using block = std::unique_ptr<T[], release>;
  static bool iszero(const T& v) {
    if constexpr (plain) {
      const T zero{};
      return std::memcmp(&v, &zero, sizeof(T)) == 0;  // -0.0 is not all zero bits
    } else {
      return false;
    }
  }
  static block allocate(std::ptrdiff_t n, bool zeroed) {
    if (n == 0) return block(nullptr);
    if constexpr (plain) {
      void* p = zeroed ? std::calloc(static_cast<std::size_t>(n), sizeof(T))
                       : std::malloc(static_cast<std::size_t>(n) * sizeof(T));
      if (!p) throw std::bad_alloc();
      return block(static_cast<T*>(p));
    } else {
      return block(new T[n]);
    }
  }
  static block clone(const T* src, std::ptrdiff_t n) {
    block q = allocate(n, false);
    if (n > 0) std::copy(src, src + n, q.get());
    return q;
  }
  block p_;
  std::ptrdiff_t n_ = 0;
};

// Rectangular matrix in one contiguous block, a[i][j] with i the row.
template <class T>
class Tarray2 {
public:
  Tarray2() = default;
  Tarray2(std::ptrdiff_t rows, std::ptrdiff_t cols, const T& init = T{}) { setlength(rows, cols, init); }

  // Keeps the values that fit, as a resize of a dynamic array of rows does.
  void setlength(std::ptrdiff_t rows, std::ptrdiff_t cols, const T& init = T{}) {
    if (rows < 0 || cols < 0) throw rangeerror();
    if (rows == rows_ && cols == cols_) return;
    Tarray<T> q(rows * cols, init);
    for (std::ptrdiff_t i = 0; i < std::min(rows, rows_); ++i)
      for (std::ptrdiff_t j = 0; j < std::min(cols, cols_); ++j)
        q[i * cols + j] = d_[i * cols_ + j];
    d_ = std::move(q);
    rows_ = rows;
    cols_ = cols;
  }
  std::ptrdiff_t length() const { return rows_; }  // number of rows, counting row 0
  std::ptrdiff_t width() const { return cols_; }   // number of columns, counting column 0

  T* operator[](std::ptrdiff_t i) noexcept { return d_.data() + i * cols_; }
  const T* operator[](std::ptrdiff_t i) const noexcept { return d_.data() + i * cols_; }
  T& at(std::ptrdiff_t i, std::ptrdiff_t j) {
    check(i, j);
    return d_[i * cols_ + j];
  }
  const T& at(std::ptrdiff_t i, std::ptrdiff_t j) const {
    check(i, j);
    return d_[i * cols_ + j];
  }
  T* data() { return d_.data(); }
  const T* data() const { return d_.data(); }
  void fill(const T& v) { d_.fill(v); }

private:
  void check(std::ptrdiff_t i, std::ptrdiff_t j) const {
    if (i < 0 || i >= rows_ || j < 0 || j >= cols_) throw rangeerror();
  }
  Tarray<T> d_;
  std::ptrdiff_t rows_ = 0, cols_ = 0;
};

// Three-dimensional block, a[i][j][k].
template <class T>
class Tarray3 {
public:
  class plane {
  public:
    plane(T* p, std::ptrdiff_t n3) : p_(p), n3_(n3) {}
    T* operator[](std::ptrdiff_t j) const noexcept { return p_ + j * n3_; }

  private:
    T* p_;
    std::ptrdiff_t n3_;
  };
  class constplane {
  public:
    constplane(const T* p, std::ptrdiff_t n3) : p_(p), n3_(n3) {}
    const T* operator[](std::ptrdiff_t j) const noexcept { return p_ + j * n3_; }

  private:
    const T* p_;
    std::ptrdiff_t n3_;
  };

  Tarray3() = default;
  Tarray3(std::ptrdiff_t n1, std::ptrdiff_t n2, std::ptrdiff_t n3, const T& init = T{}) {
    setlength(n1, n2, n3, init);
  }
  void setlength(std::ptrdiff_t n1, std::ptrdiff_t n2, std::ptrdiff_t n3, const T& init = T{}) {
    if (n1 < 0 || n2 < 0 || n3 < 0) throw rangeerror();
    if (n1 == n1_ && n2 == n2_ && n3 == n3_) return;
    Tarray<T> q(n1 * n2 * n3, init);
    for (std::ptrdiff_t i = 0; i < std::min(n1, n1_); ++i)
      for (std::ptrdiff_t j = 0; j < std::min(n2, n2_); ++j)
        for (std::ptrdiff_t k = 0; k < std::min(n3, n3_); ++k)
          q[(i * n2 + j) * n3 + k] = d_[(i * n2_ + j) * n3_ + k];
    d_ = std::move(q);
    n1_ = n1;
    n2_ = n2;
    n3_ = n3;
  }
  std::ptrdiff_t length() const { return n1_; }
  std::ptrdiff_t width() const { return n2_; }
  std::ptrdiff_t depth() const { return n3_; }

  plane operator[](std::ptrdiff_t i) noexcept { return plane(d_.data() + i * n2_ * n3_, n3_); }
  constplane operator[](std::ptrdiff_t i) const noexcept {
    return constplane(d_.data() + i * n2_ * n3_, n3_);
  }
  T& at(std::ptrdiff_t i, std::ptrdiff_t j, std::ptrdiff_t k) {
    check(i, j, k);
    return d_[(i * n2_ + j) * n3_ + k];
  }
  const T& at(std::ptrdiff_t i, std::ptrdiff_t j, std::ptrdiff_t k) const {
    check(i, j, k);
    return d_[(i * n2_ + j) * n3_ + k];
  }
  void fill(const T& v) { d_.fill(v); }

private:
  void check(std::ptrdiff_t i, std::ptrdiff_t j, std::ptrdiff_t k) const {
    if (i < 0 || i >= n1_ || j < 0 || j >= n2_ || k < 0 || k >= n3_) throw rangeerror();
  }
  Tarray<T> d_;
  std::ptrdiff_t n1_ = 0, n2_ = 0, n3_ = 0;
};

// The missing value, compared by exact equality.
inline constexpr double missingvalue = 2147483647.0;
inline bool ismissing(double x) { return x == missingvalue; }

// Alpha colour: 0xAARRGGBB.
using Talphacolor = std::uint32_t;
inline constexpr Talphacolor opaqueblack = 0xFF000000;
inline constexpr Talphacolor antiquewhite = 0xFFFAEBD7;  // the attribute cells and significant table cells
// The named colours the windows draw with.
inline constexpr Talphacolor black = 0xFF000000, white = 0xFFFFFFFF, red = 0xFFFF0000, blue = 0xFF0000FF,
                             green = 0xFF008000, grey = 0xFF808080;

using TarrayD = Tarray<double>;  // the vector of doubles, element 0 unused
using TarrayE = TarrayD;         // the same 64-bit doubles
using TarrayDD = Tarray2<double>;
using TarrayEE = TarrayDD;
using TarrayDDD = Tarray3<double>;
using TarrayI = Tarray<std::int32_t>;
using TarrayII = Tarray2<std::int32_t>;
using TarrayIII = Tarray3<std::int32_t>;
using TarrayCol = Tarray<Talphacolor>;
using TarrayWord = Tarray<std::uint16_t>;
using TarrayByte = Tarray<std::uint8_t>;
using TarrayBool = Tarray<bool>;

}  // namespace lumo
