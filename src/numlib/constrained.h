// Constrained ordination: canonical correspondence analysis of a chi-square standardised table on
// weighted explanatory variables, and redundancy analysis of centred responses, each with its
// permutation test. The windows check the data and show the results; these routines compute.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// Pearson correlation of column ca of a and column cb of b over rows 1..n; 0 when either column
// has no spread.
double columncorrelation(const TarrayDD& a, int ca, const TarrayDD& b, int cb, int n);

// Centres and scales the columns of X (N x M) with the row weights w (summing to 1): Xs := (X -
// m)/sd with the weighted mean m and weighted standard deviation sd. The regression of a weighted
// table only projects on the right space when the variables are centred with the same weights.
// Returns 0, or the number of the first column without spread (Xs is then incomplete).
int ccastandardize(const TarrayDD& X, const TarrayD& w, int N, int M, TarrayDD& Xs);

// The constrained axes of the chi-square table Qb (N x P) on the standardised Xs (N x M), rows
// weighted by w: the eigenvalues e[1..P] of Yfit'Yfit, Yfit the weighted least-squares fit of Qb,
// descending with negative ones set to 0. Directions of the cross-product matrix below 1e-6 of its
// largest singular value count as absent. The non-zero eigenvalues are those of an M x M matrix,
// so the P x P one is never formed. With U, its P x P eigenvectors in the order of e; those of the
// zero eigenvalues, which no score uses, are left 0. False when a decomposition failed (the
// routine's message shown). progress(percent) runs after each stage, at 35, 40, 45, 50 and 70.
bool ccaaxes(const TarrayDD& Xs, const TarrayD& w, const TarrayDD& Qb, int N, int M, int P, TarrayD& e,
             TarrayDD* U, const std::function<void(int)>& progress = {});

// Permutation test of the first numaxes eigenvalues lambda and their sum: n rounds, each of N
// transpositions of the rows of a working copy of X drawn from the second generator (the copy is
// never restored) before the axes are computed again. p[k] := (1 + rounds whose e[k] >= lambda[k])
// /(n + 1), tracep the same for the sums. progress(percent) runs at every hundredth round. False
// when a decomposition failed.
bool ccapermutation(const TarrayDD& X, const TarrayD& w, const TarrayDD& Qb, int N, int M, int P, int numaxes,
                    const TarrayD& lambda, int n, TarrayD& p, double& trace, double& tracep,
                    const std::function<void(int)>& progress);

// Redundancy analysis of Y (N x P) on X (N x M), both centred by the caller; Ymyst (Nmyst x P) is
// centred with Y's means.
struct Trdaresult {
  TarrayD d, dnon;      // canonical and residual eigenvalues, 1..P, descending (divisor N - 1)
  TarrayDD U, Unon;     // P x P axes in their order
  TarrayDD F, Z, Fnon;  // N x P: site scores, fitted site scores, residual site scores
  TarrayDD Fmyst;       // Nmyst x P
  TarrayD corr;         // 1..numaxes: correlation of F and Z on each axis
  TarrayDD Rxz;         // M x numaxes: correlations of X with Z
  double sumeig = 0;
  // The overall test; each flag is false where its divisor is 0, and no permutations then run.
  double R2 = 0, R2adj = 0, Fstat = 0, p = 0;
  bool hasR2 = false, hastest = false;
};
// err: 0, 1 when X'X cannot be inverted, 2 or 3 when the decomposition of the fitted or residual
// table failed (the routine's message shown). progress(percent) runs at every hundredth of the
// 999 permutations.
void rdacompute(const TarrayDD& X, const TarrayDD& Y, const TarrayDD& Ymyst, int N, int M, int P, int Nmyst,
                int numaxes, Trdaresult& r, std::int32_t& err, const std::function<void(int)>& progress);

}  // namespace lumo
