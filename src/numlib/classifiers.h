// Density-based clustering of rows (DBSCAN) on their distances with the sorted k-distances, and
// the two classifiers of rows of unknown group: the vote of the k nearest rows of known group, and
// the Gaussian naive Bayes rule.
//
// Distances are read a row at a time: row u of d holds the distances from row u to rows t = 1..m,
// from a matrix or computed when asked for, so that no m x m matrix need be held. Group
// numbers run 1..G; any other number (the unknown group) marks a row that is not in the training
// set. Missing data values are 2147483647.0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/distancerows.h"
#include "numlib/rowtree.h"

namespace lumo {

// Where the distances are Euclidean ones of rows (Tdistancerows::points), DBSCAN, the k-distances
// and the k-nearest-neighbour rule find the near rows through a k-d tree from this many rows on,
// with the same results as reading every distance.
inline constexpr std::int32_t rowtreefrom = 64;

// DBSCAN: labels[1..m] gets each row's cluster 1..c, or -1 for noise; returns c. A row's
// neighbourhood is every row k with d[j][k] <= eps, itself included; a row with at least minpts
// neighbours is a core point. Rows are seeded in order; a cluster grows through its core points,
// taking in noise rows as border points, and is numbered in the order it was seeded. Each row's
// neighbourhood is formed at most once per seed and the growing list holds every row at most once.
// step, when given, is told before each neighbourhood how many rows have a label (done of total),
// and may end the clustering by throwing.
std::int32_t dbscan(const Tdistancerows& d, double eps, std::int32_t minpts, TarrayI& labels,
                    const std::function<void(double done, double total)>& step = {});
inline std::int32_t dbscan(const TarrayDD& d, std::int32_t m, double eps, std::int32_t minpts,
                           TarrayI& labels) {
  return dbscan(Tmatrixrows(d, m), eps, minpts, labels);
}

// The k-distance of each row, the (minpts - 1)-th smallest value of its row d[i][1..m] counting its
// own distance 0 as the first (the nearest distance that is a number once minpts - 1 exceeds the
// count of numbers in the row is NaN), sorted ascending by sortvector: kdist[1..m].
// step, when given, is told before each row how many are done (before each block of rows where the
// tree serves, whose rows are then searched on all cores), and may end the work by throwing.
TarrayD kdistances(const Tdistancerows& d, std::int32_t minpts,
                   const std::function<void(double done, double total)>& step = {});
inline TarrayD kdistances(const TarrayDD& d, std::int32_t m, std::int32_t minpts) {
  return kdistances(Tmatrixrows(d, m), minpts);
}

// The largest of the distances d[i][j], i = 1..m, j = 1..m - 1 (the default eps of DBSCAN is a
// share of it); -2147483647.0 for fewer than two rows. Where the distances are Euclidean ones of
// points, only the rows far enough from the points' centre to reach it are read in full.
double largestdistance(const Tdistancerows& d);

enum class knnweighting { none, dudani, gou, inverse };

// The vote weight of each of k neighbours at distances dist[0] <= ... <= dist[k - 1]: "None" 1;
// "Inverse" 1 / (d + 1e-6); Dudani (dk - di) / (dk - d1) and Gou that times (dk + d1) / (dk + di),
// both 1 when dk = d1.
void knnweights(const double* dist, std::int32_t k, knnweighting w, double* weights);

// The k-nearest-neighbour rule on the rows of distances. Scratch space is kept between calls.
class Tknnclassifier {
public:
  // group[1..m]: the row's group 1..ngroups, anything else not a training row; d is held by reference.
  Tknnclassifier(const Tdistancerows& d, const TarrayI& group, std::int32_t ngroups);
  Tknnclassifier(const TarrayDD& d, std::int32_t m, const TarrayI& group, std::int32_t ngroups);
  ~Tknnclassifier();

  // The group of row u from its k nearest training rows other than itself: nearest first, a later
  // row before an earlier one at the same distance, a distance above 2147483647.0 or NaN never
  // taken (fewer neighbours vote when fewer are left). The group of the largest total of weights
  // wins, the lower group number on a tie; 0 when no total is a number above -1e50.
  std::int32_t classify(std::int32_t u, std::int32_t k, knnweighting w);
  // The rows of the last classify, nearest first.
  const std::vector<std::int32_t>& neighbours() const { return scratch_.taken; }
  // The training rows classified to their own group when each is left out. onrow, when given, is
  // called with the count of training rows done before each (before each block of them where the
  // tree serves, whose rows are then classified on all cores): where a caller shows progress or
  // ends the run by throwing.
  std::int32_t leaveoneoutcorrect(std::int32_t k, knnweighting w,
                                  const std::function<void(std::int32_t done)>& onrow = {});

private:
  // The room of one classification.
  struct Tscratch {
    std::vector<std::int32_t> taken;
    std::vector<std::pair<double, std::int32_t>> candidates;
    std::vector<double> dist, weights, totals, row;
    Trowtree::Tsearch search;
  };
  void start();
  std::int32_t vote(std::int32_t u, std::int32_t k, knnweighting w, Tscratch& s) const;

  std::unique_ptr<Tmatrixrows> matrix_;  // the rows of a matrix given as such
  const Tdistancerows* d_;
  const TarrayDD* points_ = nullptr;  // the rows as points, when tree_ indexes the training rows
  std::unique_ptr<Trowtree> tree_;
  std::int32_t m_ = 0;
  const TarrayI& group_;
  std::int32_t ngroups_;
  std::vector<std::int32_t> training_;
  Tscratch scratch_;
};

// Gaussian naive Bayes. For each group g and column j the mean and the variance (divisor count - 1)
// are taken over the group's training rows whose cell j is known, a column constant there having
// variance 0. The score of group g for a row is log(prior of g) plus, over the row's known cells,
// the log of the normal density with 2 pi as 6.283185307179586; an undefined (NaN) score never
// wins, the strictly largest from minus infinity does, and 0 means that no group has a score.
class Tnaivebayes {
public:
  // x[1..m][1..n]; group[1..m] as for Tknnclassifier. The priors are the group's row count over m.
  Tnaivebayes(const TarrayDD& x, std::int32_t m, std::int32_t n, const TarrayI& group, std::int32_t ngroups);

  std::int32_t classify(const double* row) const;  // row[1..n]
  // The training rows classified to their own group when each is left out: its group's statistics
  // without it, the priors the reduced counts over m - 1.
  std::int32_t leaveoneoutcorrect() const;

  // Per group g and column j, at [g][j].
  TarrayDD mean, variance;
  TarrayII known;  // the known values a mean is taken over
  TarrayI rows;    // training rows of each group [1..G]

private:
  struct columnstats {
    double sum = 0, ss = 0;                       // sum of the known values, sum of squares about their mean
    double min = 0, min2 = 0, max = 0, max2 = 0;  // extremes and the next distinct values
    std::int32_t nmin = 0, nmax = 0;              // how often the extremes occur
  };
  columnstats& at(std::int32_t g, std::int32_t j) { return stats_[index(g, j)]; }
  const columnstats& at(std::int32_t g, std::int32_t j) const { return stats_[index(g, j)]; }
  std::size_t index(std::int32_t g, std::int32_t j) const {
    return static_cast<std::size_t>(g - 1) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(j - 1);
  }
  double score(const double* row, std::int32_t g, double logprior) const;
  // Mean and variance of column j of group g without the known value v of one of its rows.
  void without(std::int32_t g, std::int32_t j, std::int32_t leftout, double v, double& mu, double& var) const;

  const TarrayDD& x_;
  std::int32_t m_, n_, G_;
  const TarrayI& group_;
  std::vector<columnstats> stats_;  // [(g - 1) * n + (j - 1)]
};

}  // namespace lumo
