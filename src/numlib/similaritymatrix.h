// The matrix of one index between all pairs of rows as a reader wants to see it: the similarity
// indices as similarities, every other index as a distance ("User-supplied similarity" as its
// distance s[1][1] - s, "Geographical distance" in metres).
#pragma once

#include <cstdint>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/distances.h"

namespace lumo {

// Whether entry index of list is shown through its similarity form.
bool shownassimilarity(int index, distancelist list = distancelist::withgeographic);

// d[1..n][1..n] by entry index of list; false when the routine set its error flag (and has said
// why unless options are quiet).
bool similaritymatrix(int index, const TarrayDD& data, std::int32_t n, std::int32_t m, TarrayDD& d,
                      const distanceoptions& options, distancelist list = distancelist::withgeographic);

}  // namespace lumo
