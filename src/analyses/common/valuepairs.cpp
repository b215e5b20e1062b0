/*
 * Gathers the rows in which two columns both have a value into matching arrays, counting them
 * first to size the arrays.
 */
#include "analyses/common/valuepairs.h"

#include <algorithm>

namespace lumo {

int completepairs(const Tcolumn& x, const Tcolumn& y, TarrayD& xs, TarrayD& ys) {
  // Positions past the end of vec read as missing, so a short column is not overrun.
  auto value = [](const Tcolumn& c, int k) { return k < c.vec.length() ? c.vec[k] : missingvalue; };
  auto complete = [&](int k) { return !ismissing(value(x, k)) && !ismissing(value(y, k)); };
  const int nall = std::min(x.nall, y.nall);
  int n = 0;
  for (int k = 1; k <= nall; ++k)
    if (complete(k)) ++n;
  xs = TarrayD(n + 1);
  ys = TarrayD(n + 1);
  for (int k = 1, i = 0; k <= nall; ++k)
    if (complete(k)) {
      ++i;
      xs[i] = value(x, k);
      ys[i] = value(y, k);
    }
  return n;
}

}  // namespace lumo
