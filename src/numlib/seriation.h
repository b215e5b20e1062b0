// Seriation of a presence/absence matrix (a cell is a presence when above 0): rows, and optionally
// columns, are sorted again and again on the mean position of their presences until the order no
// longer changes, so that the presences of every row gather into one unbroken run. The criterion
// measures how unbroken the runs are; the Monte Carlo test compares it with shuffled matrices.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// Passes until nothing changes, at most maxpasses; the number of passes made. A pass sorts the rows
// by the mean column number of their presences (1e10 without any) and then, with columns, the
// columns by the mean row number; it changed something when a cell of data changed. roworder and
// colorder (when given, 1-based, element 0 unused) are permuted along with the rows and columns.
// step, when given, is called before each pass (and may end the work by throwing).
int seriate(TarrayDD& data, int M, int N, bool columns, std::vector<int>* roworder = nullptr,
            std::vector<int>* colorder = nullptr, int maxpasses = 50, const std::function<void()>& step = {});

// 1 - (holes inside the rows' runs) / (total length of the runs), 0 when no row has a presence.
double seriationcriterion(const TarrayDD& data, int M, int N);

// N swaps in every row of two distinct cells drawn from the second generator: rows keep their
// number of presences, columns do not.
void shufflerows(TarrayDD& data, int M, int N);

struct seriationtest {
  double mean = 0, stdev = 0, z = 0, p = 1;
};
// rounds times: shuffle data (each round starting from the previous round's result), seriate its
// rows and take the criterion; z of the observed criterion against those, p two-sided normal.
// step(done, total) is called before each round and each pass.
seriationtest seriationmontecarlo(TarrayDD data, int M, int N, double observed, int rounds = 30,
                                  const std::function<void(double done, double total)>& step = {});

}  // namespace lumo
