// Histograms of one data vector, with exact confidence bars on the counts and fitted normal and
// kernel density curves scaled to counts; the default number of bins and the kernel bandwidth,
// which the rose diagram and the box-plot window use as well.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/grcontext.h"
#include "numlib/descriptivestats.h"

namespace lumo {

// Series series (from 0) of seriescount sharing the graph: its bars move series fifths of a bin
// width, divided among the series, to the right, unless mirrored (drawn downwards, not moved).
// color 0 takes the series colour from the graph's discrete scheme; the curves always do. A start
// or end of 2147483647 or more is taken from the known values and written back. start = end, or
// no known value, shows "No spread in data"; start > end adds nothing. Missing values are skipped:
// the bars, limits and curves all count the known values. flip lays the histogram on its side.
void addhistogram(grcontextP grc, const TarrayD& values, std::int32_t series, std::int32_t seriescount,
                  Talphacolor color, std::int32_t bins, double& start, double& end, bool normalcurve,
                  bool kernelcurve, bool flip, bool confidencebars, bool mirrored);

// The bars addhistogram draws for one series of one, not flipped, from counts[1..bins] of values
// already binned by histogrambin over start..end (the bin addhistogram counts a value in);
// start = end shows "No spread in data", start > end adds nothing.
void addcountbars(grcontextP grc, const std::vector<std::int64_t>& counts, std::int32_t bins, double start,
                  double end, Talphacolor color);

// How many of the known values addhistogram counts in its bars over start < end.
std::int64_t histogramcount(const TarrayD& values, std::int32_t bins, double start, double end);

// The exact (Clopper-Pearson) 95 % limits of a count of c among m values, in counts: 0 for c = 0
// and m for c = m at the open ends.
void countlimits(std::int64_t c, std::int64_t m, double& lower, double& upper);

// The default number of bins for the known values: their range over the normal-reference bin
// width, at least 2 and at most 1000000.
std::int32_t histogrambins(const TarrayD& values);

// The Gaussian kernel bandwidth of values[1..N] (all taken as numbers); 0 for an empty vector.
double kernelbandwidth(const TarrayD& values);
// The unscaled Gaussian kernel density of values[1..N] (h > 0) at the count points first + k step,
// k = 0 .. count - 1: out[k] := the sum over the values x of exp(-0.5 ((point - x) / h)^2).
void gaussiankernelsums(const TarrayD& values, double h, double first, double step, int count, double* out);

}  // namespace lumo
