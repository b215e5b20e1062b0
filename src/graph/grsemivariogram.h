// The semivariogram plot that the windows fitting a model to one share: the model curve with the
// bin means, or the histogram of the pair distances, and the squared error of the model.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "graph/grcontext.h"

namespace lumo {

// Into the cleared graph grc, whose axis titles are the caller's: with semivariogram the model
// (100 red segments from 0 to maxd) and the bins' mean distances and semivariances bind, bins[1..bins]
// as blue dots, otherwise the histogram of the pair distances d[1..] in bins classes over 0..maxd.
// Then the axes autoscaled from 0, the 0 giving way only to a dot on or next to it. Returns the
// sum over the bins of (bins - model(bind))^2.
double addsemivariogram(grcontextP grc, bool semivariogram, const TarrayD& bind, const TarrayD& bins,
                        const TarrayD& d, double maxd, int numbins,
                        const std::function<double(double)>& model);

// The same with the histogram's counts histogram[1..numbins] of the pair distances over 0..maxd
// already made (as histogrambin bins them), for pairs too many to hold.
double addsemivariogram(grcontextP grc, bool semivariogram, const TarrayD& bind, const TarrayD& bins,
                        const std::vector<std::int64_t>& histogram, double maxd, int numbins,
                        const std::function<double(double)>& model);

}  // namespace lumo
