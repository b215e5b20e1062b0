// The Transform menu's commands that rewrite values of the spreadsheet in place: each reads the
// copy of the selection it is given and writes its results as text into the cells the values came
// from. The main window adds the messages, the update bracket and the undo state; everything here
// works on the grid and the copy alone.
//
// Each command has two forms. The one given a Tcellwrites reads only the copy, so it may run on any
// thread: it computes the values and lists the cells to write; made() then turns the numbers into
// cells (the costly part) and apply() writes them into the grid on the grid's thread. The form given
// the grid does all three at once.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "numlib/parallelfor.h"
#include "sheet/gridmodel.h"
#include "sheet/sheetcell.h"

namespace lumo {

struct Tcolumns;
struct Tmyarray;

// Leaves new elements of a trivial type unset: addnumbers sets them all on many cores, where zeroing
// them first would take one core through every page.
template <class T>
struct Tunsetallocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = Tunsetallocator<U>;
  };
  Tunsetallocator() = default;
  template <class U>
  Tunsetallocator(const Tunsetallocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

// The cells a command writes, in the order it gives them.
class Tcellwrites {
public:
  void number(int c, int r, double x) { add(c, r, x, number_); }
  // The missing-value mark "?", written only where the cell holds another text.
  void missing(int c, int r) { add(c, r, 0, missing_); }
  // Any other text, as typed.
  void text(int c, int r, const QString& text) {
    add(c, r, static_cast<double>(texts_.size()), text_);
    texts_.push_back(text);
  }
  std::size_t size() const { return writes_.size(); }
  // Room for n writes at once: growing step by step would copy millions of them, with no stop
  // prompt meanwhile.
  void reserve(std::size_t n) {
    writes_.reserve(n);
    kinds_.reserve(n);
  }
  // n number writes added at once, at indexes first to first + n - 1 (first is returned), each then
  // given by setnumber: different indexes may be set on different threads.
  std::size_t addnumbers(std::size_t n);
  void setnumber(std::size_t at, int c, int r, double x) { writes_[at] = {c, r, x}; }
  // Makes the numbers' cells on all cores; step, called between blocks with the blocks done and
  // their total, may end the work by throwing.
  void make(const Tstepfunction& step = {});
  // Puts every cell into the grid in the order given, as single writes would: the grid, its change
  // bracket and the result are those of the serial run. True when a cell changed.
  bool apply(Tgridmodel& grid);

private:
  // held_: the number the cell holds, made from the number written.
  enum : char { number_, held_, missing_, text_ };
  // Its held is the number written, the index of the text, or with held_ the number the cell holds.
  using Twrite = Tplacednumber;
  void add(int c, int r, double x, char kind) {
    writes_.push_back({c, r, x});
    kinds_.push_back(kind);
  }
  std::vector<Twrite, Tunsetallocator<Twrite>> writes_;
  std::vector<char> kinds_;     // of each write
  std::vector<QString> texts_;  // of the text writes, by the index each holds as its x
  bool madeall_ = false;
};

// The cells of a rewrite of known values: value v of each column j that admit accepts becomes
// value(j, v), the cells listed grid row by grid row, so that the hand-over fills the sheet's rows
// one after another; step as for make.
void rewriteknownvalues(const Tcolumns& columns, Tcellwrites& writes, const Tstepfunction& step,
                        const std::function<bool(const Tcolumn&)>& admit,
                        const std::function<double(std::size_t j, double v)>& value);

// log10 of every known value of each numeric column. Every value is checked first, so a zero or
// negative value anywhere writes nothing: false then.
bool log10columns(Tgridmodel& grid, const Tcolumns& columns);
bool log10columns(const Tcolumns& columns, Tcellwrites& writes, const Tstepfunction& step = {});
// Each known value of each numeric column minus its column's mean.
void subtractmeancolumns(Tgridmodel& grid, const Tcolumns& columns);
void subtractmeancolumns(const Tcolumns& columns, Tcellwrites& writes, const Tstepfunction& step = {});
// Each known value of each numeric column replaced by its rank in the column, tied values by the
// mean of their ranks.
void rankcolumns(Tgridmodel& grid, const Tcolumns& columns);
void rankcolumns(const Tcolumns& columns, Tcellwrites& writes, const Tstepfunction& step = {});

// The residuals from the least-squares line of y on x, written into the y column. With one numeric
// column x is the position in the block, with two the left one is x and the right one y. Both are
// read by spreadsheet row over the block's rows, so that each residual goes back to the row of its
// y value; a row where x or y is missing gets "?".
enum class Ttrendresult {
  refused,  // the input fails a check, with the message in error; nothing is written
  nofit,    // the complete pairs have no spread in x; nothing is written
  written
};
Ttrendresult removetrend(Tgridmodel& grid, const Tcolumns& columns, QString& error);
Ttrendresult removetrend(const Tcolumns& columns, Tcellwrites& writes, QString& error);

// Each known value as a percentage of its row's sum, rows summing to 0 left alone. True when a cell
// changed.
bool rowpercentage(Tgridmodel& grid, const Tmyarray& arr);
void rowpercentage(const Tmyarray& arr, Tcellwrites& writes, const Tstepfunction& step = {});
// Each known value divided by its row's Euclidean length, rows of length 0 left alone. True when a
// cell changed.
bool rownormalize(Tgridmodel& grid, const Tmyarray& arr);
void rownormalize(const Tmyarray& arr, Tcellwrites& writes, const Tstepfunction& step = {});

// Bookstein shape coordinates of the 2-D landmarks held as x, y column pairs: landmark 1 goes to
// (0, 0) and landmark 2 to (1, 0) in every row. Missing values take their column's mean first (in
// arr). A row whose first two landmarks coincide has no baseline and gets "?" in every landmark
// cell, as does a landmark whose column has no known value at all. An odd last column is left
// alone. False, with the message in error, for fewer than six columns.
bool bookstein(Tgridmodel& grid, Tmyarray& arr, QString& error);
bool bookstein(Tmyarray& arr, Tcellwrites& writes, QString& error, const Tstepfunction& step = {});

}  // namespace lumo
