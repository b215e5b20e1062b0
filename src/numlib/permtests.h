// Building blocks of the distance-based permutation tests (ANOSIM, PERMANOVA and the tests that
// reuse them): the pair counts and statistic of the analysis of similarities over a matrix ranked
// by rankdistances, and the two ways the group labels are permuted. Every random
// draw comes from the shared generator so that results repeat for the same sequence of commands.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/matrixhelpers.h"

namespace lumo {

// 1 + trunc(u x n): a position in 1..n drawn from a uniform deviate u in (0, 1).
std::int32_t randomposition(double u, std::int32_t n);

// Fisher-Yates shuffle of g[1..n]: for j = n down to 2, swap g[j] with g[1 + trunc(u j)].
// The shuffle starts from whatever order g holds, so successive calls continue from the last one.
void fisheryatesshuffle(TarrayI& g, std::int32_t n);
// n transpositions of two independently drawn positions of h[1..n] (equal positions leave h as is).
void randomtranspositions(TarrayI& h, std::int32_t n);
// The same with count transpositions, each of two positions drawn from 1..n.
void randomtranspositions(TarrayI& h, std::int32_t n, std::int64_t count);

// The permutation p value (c + 1)/(P + 1), where c counts the permuted statistics >= the observed.
// A negative count of permutations counts as none.
double permutationp(std::int64_t c, std::int64_t P);

// Over the pairs of rows below the diagonal of c: nw pairs in the same group of g, nb pairs in
// different groups, T the sum of all their values.
void anosimcounts(const TarrayDD& c, const TarrayI& g, std::int32_t n, std::int32_t& nw, std::int32_t& nb,
                  double& T);
// R = (rb - rw)/(n(n - 1)/4).
double anosimr(double rb, double rw, std::int32_t n);

// How the labels are rearranged between permutations: the overall tests shuffle, the pairwise
// tests make n transpositions.
enum class permutationscheme { shuffle, transpositions };

// The ANOSIM test on a ranked matrix c (rows 1..n, groups in g[1..n]): rb, rw and R of the
// observed groups, and the number of P arrangements of g whose R is >= R. g is left in the last
// arrangement. progress(k), when given, is called with k = 1..P before every k-th permutation, so
// that a caller can stop the run between any two of them.
struct anosimresult {
  double rb = 0, rw = 0, R = 0;
  std::int64_t count = 0;
  double p = 1;
};
anosimresult anosimtest(const TarrayDD& c, TarrayI& g, std::int32_t n, std::int64_t P,
                        permutationscheme scheme, const std::function<void(std::int64_t)>& progress = {});

// Sums of squares of one arrangement of group labels over squared distances D (rows 1..M, groups
// 1.. with sizes groupn): SST = (sum of D over pairs)/M, SSW = sum over pairs within a group g of
// D/n_g. With a > 0 rows are subjects by position, (r - 1) mod a, in a design of k groups, and
// ssbsub = SST - (sum of D over pairs of the same subject)/k; with a = 0 ssbsub is 0.
void dostat(const TarrayDD& D, const TarrayI& group, const TarrayI& groupn, std::int32_t M, std::int32_t a,
            std::int32_t k, double& sst, double& ssw, double& ssbsub);

// The overall PERMANOVA test on squared distances D with labels g[1..M] in pg groups of sizes
// groupn. Without repeated measures F = ((SST - SSW)/(pg - 1))/(SSW/(M - pg)) and the labels are
// shuffled over all rows; with them (a = groupn[1] rows per group, equal sizes, groups as blocks)
// SSE = SSW - ssbsub replaces SSW over (a - 1)(pg - 1) degrees of freedom and the labels are
// shuffled among the blocks within each subject. A permutation whose error term is 0 counts as
// reaching F. When the observed error term is 0, zeroerror is set and nothing is permuted.
// progress(k) as for anosimtest. The pairwise tests (pg = 2, labels the two groups' numbers in the
// full groupn) make n transpositions in place of the shuffle; under repeated measures the shuffle
// over two blocks is already their swap of h[s] and h[a + s] on one deviate per subject.
struct permanovaresult {
  double sst = 0, ssw = 0, sse = 0, F = 0;
  bool zeroerror = false;
  std::int64_t count = 0;
  double p = 1;
};
permanovaresult permanovatest(const TarrayDD& D, TarrayI& g, const TarrayI& groupn, std::int32_t M,
                              std::int32_t pg, bool repeated, std::int64_t P,
                              const std::function<void(std::int64_t)>& progress = {},
                              permutationscheme scheme = permutationscheme::shuffle);

// One level of the two-way ANOSIM: R of the labels h[1..n] on the ranked matrix c, then P
// permutations of h, each `swaps` random transpositions within 1..n that go on from the last
// arrangement, the k-th permutation's R added to Rsum[k - 1] (Rsum holds at least P values). False,
// with nothing permuted, when no pair of rows has different labels. progress(k), when given, is
// called before the k-th permutation: one permutation of a large level is milliseconds of work.
bool anosimlevel(const TarrayDD& c, TarrayI& h, std::int32_t n, std::int64_t swaps, std::int64_t P,
                 std::vector<double>& Rsum, double& R,
                 const std::function<void(std::int64_t)>& progress = {});
// The two-way ANOSIM statistic of one factor from the sums over the levels of the other: R and
// every permuted sum become their mean over `levels` levels, at most 1; the p of the means that
// reach R.
double averagedanosimp(double& R, std::vector<double>& Rsum, std::int32_t levels);

// Without replication: the ranks below the diagonal of the ranked n x n matrix c, in the order
// (2,1), (3,1), (3,2), (4,1) ..., into rows 1..n(n - 1)/2 of column col of V.
void lowerranks(const TarrayDD& c, std::int32_t n, TarrayDD& V, std::int32_t col);
// The mean over the pairs of columns b1 > b2 of V (K rows, L columns) of Spearman's
// 1 - 6S/((K^2 - 1)K), S the sum of squared differences of the two columns; no correction for ties.
double meanspearman(const TarrayDD& V, std::int32_t K, std::int32_t L);

// Two-way PERMANOVA over squared distances D (rows 1..M) with levels A[i] in 1..nfacA and B[i] in
// 1..nfacB: SST = (sum of D over pairs)/M; SSR the sum within each cell of D over the cell's size;
// SSA = SST - (sum within each level of A of D over the level's size), SSB likewise from B alone,
// SSAB what is left. The level and cell sizes are those of the unpermuted labels.
struct twowaysums {
  double sst = 0, ssa = 0, ssb = 0, ssab = 0, ssr = 0;
};
struct twowaysizes {
  TarrayI nA, nB;
  TarrayII nAB;
  std::int32_t nfacA = 0, nfacB = 0;
};
twowaysizes countlevels(const TarrayI& A, const TarrayI& B, std::int32_t M, std::int32_t nfacA,
                        std::int32_t nfacB);
twowaysums twowaysumsofsquares(const TarrayDD& D, const TarrayI& A, const TarrayI& B, std::int32_t M,
                               const twowaysizes& sizes);
// The F of A, B and the interaction over the residual mean square, with c the number of cells that
// hold rows: df_R = M - c, df_AB = c - nfacA - nfacB + 1 (the full (nfacA - 1)(nfacB - 1) without
// empty cells). With df_AB = 0 (an empty cell of a 2 x 2 design) the interaction has no F: FAB stays
// 0 and its count too. Then P shuffles (Fisher-Yates) of the label pairs together, each
// going on from the last, counting for each F the permuted F that reach it; a permutation whose
// residual sum is 0 reaches every F. An observed residual of 0 sets zeroerror and permutes
// nothing. A and B are left in the last arrangement.
struct twowaypermanovaresult {
  twowaysums ss;
  std::int32_t dfA = 0, dfB = 0, dfAB = 0, dfR = 0;
  double FA = 0, FB = 0, FAB = 0;
  bool zeroerror = false;
  std::int64_t cA = 0, cB = 0, cAB = 0;
  double pA = 1, pB = 1, pAB = 1;
};
twowaypermanovaresult twowaypermanovatest(const TarrayDD& D, TarrayI& A, TarrayI& B, std::int32_t M,
                                          std::int32_t nfacA, std::int32_t nfacB, std::int64_t P,
                                          const std::function<void(std::int64_t)>& progress = {});

// The Mantel test. findN: the last of the columns ncols down to 1 in which a row of first..last
// holds a known value, 0 when none does.
std::int32_t findN(const TarrayDD& X, std::int32_t first, std::int32_t last, std::int32_t ncols);
// Standardizes the a = n(n - 1)/2 elements below the diagonal of c (mean 0, standard deviation 1
// with divisor a - 1) and mirrors them above it. False, with c unchanged, when they are all equal.
bool standardize(TarrayDD& c, std::int32_t n);
// (sum of c1 x c2 below the diagonal)/(a - 1): the correlation of two standardized matrices.
double matrixcorr(const TarrayDD& c1, const TarrayDD& c2, std::int32_t n);
// R of standardized c1 and c2, or with c3 the partial R given c3 (0 when r13 or r23 is exactly 1);
// then P permutations of the objects of c1, each n transpositions of its rows and columns that
// go on from the last arrangement, counting R* >= R. progress(k) as for anosimtest.
struct mantelresult {
  double R = 0;
  std::int64_t count = 0;
  double p = 1;
};
mantelresult manteltest(TarrayDD& c1, const TarrayDD& c2, const TarrayDD* c3, std::int32_t n, std::int64_t P,
                        const std::function<void(std::int64_t)>& progress = {});

}  // namespace lumo
