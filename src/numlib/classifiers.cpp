#include "numlib/classifiers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/descriptivestats.h"
#include "numlib/mathfunctions.h"
#include "numlib/parallelfor.h"
#include "numlib/rowtree.h"

namespace lumo {

using i32 = std::int32_t;

namespace {

// A k-d tree of the given rows where the distances are Euclidean ones of points and there are
// enough rows for it to pay; points then gets the data.
std::unique_ptr<Trowtree> rowindex(const Tdistancerows& d, std::vector<i32> rows, const TarrayDD*& points) {
  i32 columns = 0;
  if (d.count() < rowtreefrom || !d.points(points, columns)) return nullptr;
  return std::make_unique<Trowtree>(*points, columns, std::move(rows));
}

// The searches of a pass through the tree, run on all cores this many rows at a time (the progress
// is told before each block) in pieces of parallelpiece rows.
constexpr i32 parallelblock = 512, parallelpiece = 16;

std::vector<i32> allrows(i32 m) {
  std::vector<i32> rows(static_cast<std::size_t>(std::max(m, 0)));
  for (i32 i = 1; i <= m; ++i)
    rows[static_cast<std::size_t>(i - 1)] = i;
  return rows;
}

}  // namespace

std::int32_t dbscan(const Tdistancerows& d, double eps, i32 minpts, TarrayI& labels,
                    const std::function<void(double, double)>& step) {
  const i32 m = d.count();
  std::vector<double> buffer;
  labels = TarrayI(m + 1, 0);
  // queued[r] = c while row r is in the list of cluster c: a second entry of a row, or one of a
  // row already in a cluster, would only be passed over when the walk reached it.
  std::vector<i32> queued(static_cast<std::size_t>(m) + 1, 0), list, nb;
  list.reserve(static_cast<std::size_t>(m));
  nb.reserve(static_cast<std::size_t>(m));
  i32 labelled = 0;  // rows given a cluster or marked as noise, for step
  const TarrayDD* points = nullptr;
  const std::unique_ptr<Trowtree> tree = rowindex(d, allrows(m), points);
  auto neighbourhood = [&](i32 j) {
    if (step) step(labelled, m);
    if (tree) {
      tree->within((*points)[j], eps, nb);
      return;
    }
    nb.clear();
    const double* row = d.row(j, buffer);
    for (i32 k = 1; k <= m; ++k)
      if (row[k] <= eps) nb.push_back(k);
  };
  i32 c = 0;
  for (i32 j = 1; j <= m; ++j) {
    if (labels[j] != 0) continue;
    neighbourhood(j);
    ++labelled;
    if (static_cast<i32>(nb.size()) < minpts) {
      labels[j] = -1;
      continue;
    }
    ++c;
    labels[j] = c;
    list.assign(nb.begin(), nb.end());
    for (i32 r : nb)
      queued[static_cast<std::size_t>(r)] = c;
    for (std::size_t p = 0; p < list.size(); ++p) {
      const i32 q = list[p];
      if (labels[q] == -1) {
        labels[q] = c;
      } else if (labels[q] == 0) {
        labels[q] = c;
        ++labelled;
        neighbourhood(q);
        if (static_cast<i32>(nb.size()) >= minpts)
          for (i32 r : nb)
            if (queued[static_cast<std::size_t>(r)] != c && labels[r] <= 0) {
              queued[static_cast<std::size_t>(r)] = c;
              list.push_back(r);
            }
      }
    }
  }
  return c;
}

TarrayD kdistances(const Tdistancerows& d, i32 minpts, const std::function<void(double, double)>& step) {
  const i32 m = d.count();
  TarrayD kdist(m + 1);
  const auto pick = static_cast<std::ptrdiff_t>(std::clamp(minpts - 2, 0, std::max(m - 1, 0)));
  const TarrayDD* points = nullptr;
  const std::unique_ptr<Trowtree> tree = rowindex(d, allrows(m), points);
  if (tree) {
    // The row itself is among the nearest, at its distance 0, as in the row of distances. The rows
    // are independent searches: a block at a time on all cores, step told before each block.
    for (i32 first = 1; first <= m; first += parallelblock) {
      if (step) step(first - 1, m);
      const i32 last = std::min(m, first + parallelblock - 1);
      parallelfor((last - first + parallelpiece) / parallelpiece, [&](std::int64_t piece) {
        Trowtree::Tsearch search;
        std::vector<std::pair<double, i32>> nearest;
        const auto from = first + static_cast<i32>(piece) * parallelpiece;
        for (i32 i = from; i <= std::min(last, from + parallelpiece - 1); ++i) {
          tree->nearest((*points)[i], 0, static_cast<i32>(pick) + 1, std::numeric_limits<double>::infinity(),
                        nearest, search);
          kdist[i] = nearest.size() == static_cast<std::size_t>(pick) + 1 ? nearest.back().first
                                                                          : std::numeric_limits<double>::quiet_NaN();
        }
      });
    }
    sortvector(m, kdist);
    return kdist;
  }
  std::vector<double> row(static_cast<std::size_t>(m)), buffer;
  for (i32 i = 1; i <= m; ++i) {
    if (step) step(i - 1, m);
    const double* di = d.row(i, buffer);
    std::copy(di + 1, di + m + 1, row.begin());
    // NaN has no place in an ordering: the numbers come first.
    const auto numbers = std::partition(row.begin(), row.end(), [](double v) { return !std::isnan(v); });
    if (pick >= numbers - row.begin()) {
      kdist[i] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    std::nth_element(row.begin(), row.begin() + pick, numbers);
    kdist[i] = row[static_cast<std::size_t>(pick)];
  }
  sortvector(m, kdist);
  return kdist;
}

double largestdistance(const Tdistancerows& d) {
  const i32 m = d.count();
  double largest = -2147483647.0;
  std::vector<double> buffer;
  const TarrayDD* points = nullptr;
  i32 n = 0;
  if (m < rowtreefrom || !d.points(points, n)) {
    for (i32 i = 1; i <= m; ++i) {
      const double* row = d.row(i, buffer);
      for (i32 j = 1; j <= m - 1; ++j)
        largest = std::max(largest, row[j]);
    }
    return largest;
  }
  // Every distance from row i is at most r_i + R, r_i its distance from the centre and R the
  // largest r. Rows are read in full from the farthest from the centre, until r_i + R, with a
  // margin far above the rounding of those sums, falls below the largest distance found: no
  // later row can reach it, and the pairs of two such rows cannot either.
  const TarrayDD& x = *points;
  std::vector<double> centre(static_cast<std::size_t>(n) + 1, 0.0);
  for (i32 i = 1; i <= m; ++i)
    for (i32 k = 1; k <= n; ++k)
      centre[static_cast<std::size_t>(k)] += x[i][k];
  for (i32 k = 1; k <= n; ++k)
    centre[static_cast<std::size_t>(k)] /= m;
  std::vector<std::pair<double, i32>> reach(static_cast<std::size_t>(m));
  bool alike = true;  // every row the same point, every distance 0
  for (i32 i = 1; i <= m; ++i) {
    reach[static_cast<std::size_t>(i - 1)] = {euclideanrowdistance(x[i], centre.data(), n), i};
    for (i32 k = 1; k <= n && alike; ++k)
      alike = x[i][k] == x[1][k];
  }
  if (alike) return 0.0;
  std::sort(reach.begin(), reach.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  const double R = reach.front().first;
  for (const auto& [r, i] : reach) {
    if ((r + R) * (1 + 1e-9) < largest) break;
    const double* xi = x[i];
    for (i32 j = 1; j <= m; ++j)
      largest = std::max(largest, euclideanrowdistance(xi, x[j], n));
  }
  return largest;
}

void knnweights(const double* dist, i32 k, knnweighting w, double* weights) {
  const double d1 = dist[0], dk = dist[k - 1];
  for (i32 i = 0; i < k; ++i) {
    const double di = dist[i];
    switch (w) {
    case knnweighting::none:
      weights[i] = 1;
      break;
    case knnweighting::inverse:
      weights[i] = 1 / (di + 1e-6);
      break;
    case knnweighting::dudani:
      weights[i] = dk != d1 ? (dk - di) / (dk - d1) : 1.0;
      break;
    case knnweighting::gou:
      weights[i] = dk != d1 ? (dk - di) / (dk - d1) * (dk + d1) / (dk + di) : 1.0;
      break;
    }
  }
}

Tknnclassifier::Tknnclassifier(const TarrayDD& d, i32 m, const TarrayI& group, i32 ngroups)
    : matrix_(std::make_unique<Tmatrixrows>(d, m)), d_(matrix_.get()), group_(group), ngroups_(ngroups) {
  start();
}

Tknnclassifier::Tknnclassifier(const Tdistancerows& d, const TarrayI& group, i32 ngroups)
    : d_(&d), group_(group), ngroups_(ngroups) {
  start();
}

Tknnclassifier::~Tknnclassifier() = default;

void Tknnclassifier::start() {
  m_ = d_->count();
  scratch_.totals.assign(static_cast<std::size_t>(ngroups_) + 1, 0.0);
  for (i32 t = 1; t <= m_; ++t)
    if (group_[t] >= 1 && group_[t] <= ngroups_) training_.push_back(t);
  tree_ = rowindex(*d_, training_, points_);
  if (!tree_) scratch_.candidates.reserve(training_.size());
}

std::int32_t Tknnclassifier::classify(i32 u, i32 k, knnweighting w) { return vote(u, k, w, scratch_); }

std::int32_t Tknnclassifier::vote(i32 u, i32 k, knnweighting w, Tscratch& s) const {
  // Nearest first; among equal distances the later row, as a search that lets an equal distance
  // replace the best so far would take them.
  std::vector<std::pair<double, i32>>& candidates = s.candidates;
  std::ptrdiff_t K = 0;
  if (tree_) {
    tree_->nearest((*points_)[u], u, k, 2147483647.0, candidates, s.search);
    K = static_cast<std::ptrdiff_t>(candidates.size());
  } else {
    candidates.clear();
    const double* row = d_->row(u, s.row);
    for (i32 t : training_)
      if (t != u && row[t] <= 2147483647.0) candidates.emplace_back(row[t], t);
    auto before = [](const std::pair<double, i32>& a, const std::pair<double, i32>& b) {
      return a.first < b.first || (a.first == b.first && a.second > b.second);
    };
    K = static_cast<std::ptrdiff_t>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(k, 0)), candidates.size()));
    std::partial_sort(candidates.begin(), candidates.begin() + K, candidates.end(), before);
  }
  s.taken.clear();
  s.dist.clear();
  for (std::ptrdiff_t i = 0; i < K; ++i) {
    s.taken.push_back(candidates[static_cast<std::size_t>(i)].second);
    s.dist.push_back(candidates[static_cast<std::size_t>(i)].first);
  }
  if (K == 0) return 0;
  s.weights.resize(static_cast<std::size_t>(K));
  knnweights(s.dist.data(), static_cast<i32>(K), w, s.weights.data());
  s.totals.assign(static_cast<std::size_t>(ngroups_) + 1, 0.0);
  for (std::ptrdiff_t i = 0; i < K; ++i)
    s.totals[static_cast<std::size_t>(group_[s.taken[static_cast<std::size_t>(i)]])] +=
        s.weights[static_cast<std::size_t>(i)];
  double best = -1e50;
  i32 winner = 0;
  for (i32 g = 1; g <= ngroups_; ++g)
    if (s.totals[static_cast<std::size_t>(g)] > best) {
      best = s.totals[static_cast<std::size_t>(g)];
      winner = g;
    }
  return winner;
}

std::int32_t Tknnclassifier::leaveoneoutcorrect(i32 k, knnweighting w,
                                                const std::function<void(i32)>& onrow) {
  i32 correct = 0, done = 0;
  if (!tree_) {
    for (i32 t : training_) {
      if (onrow) onrow(done++);
      if (classify(t, k, w) == group_[t]) ++correct;
    }
    return correct;
  }
  // Through the tree the rows are independent searches: a block at a time on all cores, each piece
  // with room of its own, onrow told before each block.
  const auto rows = static_cast<std::int64_t>(training_.size());
  std::vector<char> right(static_cast<std::size_t>(std::min<std::int64_t>(rows, parallelblock)));
  for (std::int64_t first = 0; first < rows; first += parallelblock) {
    if (onrow) onrow(static_cast<i32>(first));
    const std::int64_t count = std::min<std::int64_t>(parallelblock, rows - first);
    parallelfor((count + parallelpiece - 1) / parallelpiece, [&](std::int64_t piece) {
      Tscratch s;
      for (std::int64_t i = piece * parallelpiece; i < std::min(count, (piece + 1) * parallelpiece); ++i) {
        const i32 t = training_[static_cast<std::size_t>(first + i)];
        right[static_cast<std::size_t>(i)] = vote(t, k, w, s) == group_[t];
      }
    });
    for (std::int64_t i = 0; i < count; ++i)
      correct += right[static_cast<std::size_t>(i)];
  }
  return correct;
}

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool present(double v) { return v != 2147483647.0; }

double logdensity(double v, double mu, double var) {
  const double dv = v - mu;
  return -(dv * dv) / (2 * var) - 0.5 * std::log(twopi * var);
}

}  // namespace

Tnaivebayes::Tnaivebayes(const TarrayDD& x, i32 m, i32 n, const TarrayI& group, i32 ngroups)
    : mean(ngroups + 1, n + 1),
      variance(ngroups + 1, n + 1),
      known(ngroups + 1, n + 1, 0),
      rows(ngroups + 1, 0),
      x_(x),
      m_(m),
      n_(n),
      G_(ngroups),
      group_(group),
      stats_(static_cast<std::size_t>(ngroups) * static_cast<std::size_t>(n)) {
  for (i32 i = 1; i <= m; ++i)
    if (group[i] >= 1 && group[i] <= ngroups) ++rows[group[i]];
  // Sums in row order, then the squares about the mean, then the extremes with their counts.
  for (i32 i = 1; i <= m; ++i) {
    const i32 g = group[i];
    if (g < 1 || g > ngroups) continue;
    for (i32 j = 1; j <= n; ++j)
      if (present(x[i][j])) {
        columnstats& s = at(g, j);
        s.sum += x[i][j];
        ++known[g][j];
      }
  }
  for (i32 g = 1; g <= ngroups; ++g)
    for (i32 j = 1; j <= n; ++j)
      mean[g][j] = at(g, j).sum / known[g][j];
  for (i32 i = 1; i <= m; ++i) {
    const i32 g = group[i];
    if (g < 1 || g > ngroups) continue;
    for (i32 j = 1; j <= n; ++j) {
      const double v = x[i][j];
      if (!present(v)) continue;
      columnstats& s = at(g, j);
      const double dv = v - mean[g][j];
      s.ss += dv * dv;
      if (s.nmin == 0) {
        s.min = s.max = v;
        s.nmin = s.nmax = 1;
        s.min2 = std::numeric_limits<double>::infinity();
        s.max2 = -std::numeric_limits<double>::infinity();
        continue;
      }
      if (v < s.min) {
        s.min2 = s.min;
        s.min = v;
        s.nmin = 1;
      } else if (v == s.min) {
        ++s.nmin;
      } else if (v < s.min2) {
        s.min2 = v;
      }
      if (v > s.max) {
        s.max2 = s.max;
        s.max = v;
        s.nmax = 1;
      } else if (v == s.max) {
        ++s.nmax;
      } else if (v > s.max2) {
        s.max2 = v;
      }
    }
  }
  for (i32 g = 1; g <= ngroups; ++g)
    for (i32 j = 1; j <= n; ++j) {
      const columnstats& s = at(g, j);
      const double ss = s.nmin > 0 && s.min == s.max ? 0.0 : s.ss;
      variance[g][j] = ss / (known[g][j] - 1);
    }
}

double Tnaivebayes::score(const double* row, i32 g, double logprior) const {
  double s = logprior;
  for (i32 j = 1; j <= n_; ++j)
    if (present(row[j])) s += logdensity(row[j], mean[g][j], variance[g][j]);
  return s;
}

std::int32_t Tnaivebayes::classify(const double* row) const {
  double best = -std::numeric_limits<double>::infinity();
  i32 winner = 0;
  for (i32 g = 1; g <= G_; ++g) {
    const double s = score(row, g, std::log(static_cast<double>(rows[g]) / m_));
    if (s > best) {
      best = s;
      winner = g;
    }
  }
  return winner;
}

void Tnaivebayes::without(i32 g, i32 j, i32 leftout, double v, double& mu, double& var) const {
  const columnstats& s = at(g, j);
  const i32 count = known[g][j] - 1;
  if (count == 0) {
    mu = var = nan;
    return;
  }
  mu = (s.sum - v) / count;
  // The values left: all equal exactly when the extremes left are one value.
  const double lo = v == s.min && s.nmin == 1 ? s.min2 : s.min;
  const double hi = v == s.max && s.nmax == 1 ? s.max2 : s.max;
  if (lo == hi) {
    var = 0.0 / (count - 1);
    return;
  }
  // The sum of squares about the new mean, down-dated; where that cancels (the values left far
  // closer together than the one taken out), summed again from the rows.
  double ss = s.ss - (v - mean[g][j]) * (v - mu);
  if (!(ss > 1e-8 * s.ss)) {
    double sum = 0;
    for (i32 i = 1; i <= m_; ++i)
      if (i != leftout && group_[i] == g && present(x_[i][j])) sum += x_[i][j];
    mu = sum / count;
    ss = 0;
    for (i32 i = 1; i <= m_; ++i)
      if (i != leftout && group_[i] == g && present(x_[i][j])) ss += (x_[i][j] - mu) * (x_[i][j] - mu);
  }
  var = ss / (count - 1);
}

std::int32_t Tnaivebayes::leaveoneoutcorrect() const {
  i32 correct = 0;
  const double divisor = m_ - 1;
  for (i32 t = 1; t <= m_; ++t) {
    const i32 own = group_[t];
    if (own < 1 || own > G_) continue;
    const double* row = x_[t];
    double best = -std::numeric_limits<double>::infinity();
    i32 winner = 0;
    for (i32 g = 1; g <= G_; ++g) {
      double s;
      if (g != own) {
        s = score(row, g, std::log(rows[g] / divisor));
      } else {
        s = std::log((rows[g] - 1) / divisor);
        for (i32 j = 1; j <= n_; ++j) {
          if (!present(row[j])) continue;
          double mu, var;
          without(g, j, t, row[j], mu, var);
          s += logdensity(row[j], mu, var);
        }
      }
      if (s > best) {
        best = s;
        winner = g;
      }
    }
    if (winner == own) ++correct;
  }
  return correct;
}

}  // namespace lumo
