// The engine's colour tables, free of any drawing: the spreadsheet's row colouring, the 3-D views
// and the map view read them as well.
#pragma once

#include <array>
#include <cstdint>

#include "numlib/arrays.h"

namespace lumo {

// The viridis colour map: 256 rows of red, green and blue, each 0 to 1, from dark violet at row 0
// to yellow at row 255. Read by the "Blue-yellow" gradient and palette and by other parts of the program.
extern const std::array<std::array<double, 3>, 256> gradienttable;

// The discrete colour schemes a graph context's discretecolorscheme names.
enum : std::int32_t { paletteblueyellow = 0, palettepastels = 1, paletteprimaries = 2, palettegrays = 3 };

// Writes n opaque colours of the scheme into entries 0 to n - 1 of colours, lengthening the array
// when it is shorter; an unknown scheme leaves the array as it is.
//   "Blue-yellow": n rows spread evenly over the viridis table (its middle row for n = 1);
//   "Pastels": a cycle of 8 colours; "Primaries": a cycle of 24; "Grays": from 200 towards 50.
void makepalette(TarrayCol& colours, int n, std::int32_t scheme);

// The opaque grey of a colour: each channel the mean of its red, green and blue (rounded down);
// its alpha is ignored.
Talphacolor grayvalue(Talphacolor color);

}  // namespace lumo
