/*
 * Copies script arrays into one-based numeric arrays and narrows script integers to 32 bits. The
 * readers check for an array first, count a negative upper bound as zero and convert element by
 * element, so a bad element raises its fault before anything is returned.
 */
#include "scripting/scriptarrays.h"

#include <limits>

namespace lumo {

using script::scriptarray;
using script::scriptfault;

namespace {

const scriptarray& arrayof(const script::value& v) {
  if (!v.isarray()) throw scriptfault("Variant is not an array");
  return *v.array();
}

// Upper bound, and the element i of the vector or of the matrix's first column.
std::int64_t valuecount(const scriptarray& a) { return std::max<std::int64_t>(a.high(1), 0); }
double element(const scriptarray& a, std::int64_t i) {
  return script::tofloat(a.dimcount() == 1 ? a.get(i) : a.get(i, 1));
}

}  // namespace

TarrayD scriptvector(const script::value& v) {
  const scriptarray& a = arrayof(v);
  return scriptvector(v, valuecount(a));
}

TarrayD scriptvector(const script::value& v, std::int64_t n) {
  const scriptarray& a = arrayof(v);
  // One slot more than n, as index 0 holds no value: three values fill x[1] to x[3] of four slots.
  TarrayD x(n + 1);
  for (std::int64_t i = 1; i <= n; ++i)
    x[i] = element(a, i);
  return x;
}

TarrayDD scriptmatrix(const script::value& v) {
  const scriptarray& a = arrayof(v);
  if (a.dimcount() != 2) throw scriptfault("Variant is not a two-dimensional array");
  const std::int64_t m = std::max<std::int64_t>(a.high(1), 0), n = std::max<std::int64_t>(a.high(2), 0);
  TarrayDD x(m + 1, n + 1);
  for (std::int64_t i = 1; i <= m; ++i)
    for (std::int64_t j = 1; j <= n; ++j)
      x[i][j] = script::tofloat(a.get(i, j));
  return x;
}

std::int32_t scriptint32(const script::value& v) {
  const std::int64_t k = script::tointeger(v);
  // Compared while still 64 bits wide, because after the cast 2147483648 would pass as a negative
  // number.
  if (k < std::numeric_limits<std::int32_t>::min() || k > std::numeric_limits<std::int32_t>::max())
    throw rangeerror();
  return static_cast<std::int32_t>(k);
}

}  // namespace lumo
