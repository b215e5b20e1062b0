// Resampling of an unevenly spaced series at evenly spaced positions, for Transform > "Regular
// interpolation". The window reads the block and writes the result; this is the arithmetic alone.
#pragma once

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

enum class Tinterpolation { nearest, linear, quadratic, antialiasing };

// The block arr (rows 1..M; column 1 the positions, columns 2..N the series) resampled at newM
// points xvals[1], xvals[1] + newdt, ... xvals holds the positions sorted ascending (M >= 2) and
// index the row of arr each came from; meandt is the mean spacing of the input. out gets newM + 1
// rows and N + 1 columns: out[j][1] the position of point j, out[j][m] the value of column m there.
// "Quadratic" needs M >= 3. The search for the interval of each point moves forward with the
// position, so the work is linear in M + newM. The points are computed in blocks of resampleblock on
// all cores, the same values on any number; step, called between rounds of blocks with the blocks
// done and their total, may end the work by throwing.
void resampleseries(const TarrayDD& arr, const TarrayD& xvals, const TarrayD& index, int M, int N, int newM,
                    double newdt, double meandt, Tinterpolation method, TarrayDD& out,
                    const Tstepfunction& step = {});
inline constexpr int resampleblock = 2048;

}  // namespace lumo
