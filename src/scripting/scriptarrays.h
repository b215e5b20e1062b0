// Script values as the program's one-based arrays: what a routine reads from the vectors and
// matrices a script hands it, and the integers it reads where the program takes 32 bits.
#pragma once

#include <cstdint>

#include "numlib/arrays.h"
#include "scripting/scriptvalue.h"

namespace lumo {

// The values of a vector argument as doubles, one-based: a one-dimensional array's elements 1 to
// its upper bound, or the first column of a two-dimensional array; element 0 is never read. Not an
// array, or an element that is no number, raises the script's run-time error.
TarrayD scriptvector(const script::value& v);
// The first n values in the same way (a y beside an x of n values): fewer is a run-time error.
TarrayD scriptvector(const script::value& v, std::int64_t n);
// The elements [1..m, 1..n] of a two-dimensional array as doubles, m and n its upper bounds.
TarrayDD scriptmatrix(const script::value& v);

// The integer conversion of every routine argument, where the program holds a 32-bit integer:
// a value outside that range is a range error.
std::int32_t scriptint32(const script::value& v);

}  // namespace lumo
