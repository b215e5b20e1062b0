// Change points shared by several sequences: a reversible-jump Markov chain Monte Carlo sampler over
// the positions at which every column of a matrix changes level at once, each column with its own
// level in each segment and its own noise scale. After the burn-in it counts how often each position
// is a change point, averages the segment means per position and keeps a thinned trace of the
// log-likelihood. Uniform deviates come from the second generator, normal ones from the shared
// generator, so runs differ.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

struct Tchangepoints {
  int R = 0, C = 0;
  TarrayI histogram;         // [1..R]: iterations after the burn-in with a change point after row i
  TarrayDD meanmodel;        // [1..C][1..R]: the averaged segment mean, in standardised units
  TarrayD colmeans, colstd;  // [1..C]: each column's mean and standard deviation
  TarrayD history;           // [1..nhistory]: the log-likelihood every thinning iterations
  int nupdated = 0, nhistory = 0, thinning = 10, burnin = 20000;
  double avchp = 0;  // average number of change points after the burn-in
};

// The sampler over arr (rows 1..R, columns 1..C, no missing values) with at most maxchp change
// points (R - 1 when below 1) for nsims iterations. progress(t) is called before every
// iteration t from 0 (a stop point: on large blocks one iteration takes milliseconds). The arithmetic relies
// on IEEE rules without traps: a segment of one row has no deviation, its proposal a likelihood that is not a
// number, and every test of it fails.
void computechangepoint(const TarrayDD& arr, int R, int C, int maxchp, int nsims, Tchangepoints& out,
                        const std::function<void(int t)>& progress = {});

// The pieces of the sampler, on zero-based arrays with column c of a rows x columns block at
// c * rows. The missing value 2147483647 is skipped where said.

// Mean of the present values of x[nstart .. nstart + n - 1]; not a number when there are none.
double nanmean(const double* x, int nstart, int n);
// That mean, and the standard deviation of the k present values by the corrected two-pass sum
// (not a number for k = 1).
void Offset_nanstd(const double* x, int nstart, int n, double& mu, double& sigma);
// -1/2 the sum of the squared scaled residuals of d from m, column c scaled by s[c].
double log_likelihood(const double* d, const double* m, const double* s, int rows, int columns);
// New levels in m for the partition bnd[0 .. np + 1]: in each column and segment, from its mean mu,
// deviation sd and length L, mu + z sd / sqrt(L) with z a normal deviate drawn for it.
void update_model(const std::int32_t* bnd, int np, int rows, int columns, const double* d, double* m);
// The proposal density of a split at segment pick of partition: per column the log normal density of
// the segment's first value under its mean and deviation, plus the log of the column's range.
double lqxz(const double* d, const std::int32_t* partition, int pick, int rows, int columns);
// Sorts a[0 .. np - 1] ascending by a heap sort, moves the distinct values to the front and returns
// their number; the entries behind them stay as the sort left them.
int unique_uints(std::int32_t* a, int np);

// Fills the missing values of each column of a (rows 1..M, columns 1..N) by its row number: before
// the first value with that value, after the last with that one, between two values linearly. False,
// with nothing changed, when a column has no value at all.
bool interimpute(TarrayDD& a, int M, int N);

}  // namespace lumo
