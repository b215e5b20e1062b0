/*
 * Turns a taxon hierarchy into class numbers per level, derives pair weights and pair sums from
 * them, and scores each sample against random subsamples with those sums. The constructor also
 * finds out whether the levels nest, which decides how sums obtains A. taxonomicdistinctness calls
 * sums on the observed column, then on the counts of each replicate, drawn from one array of
 * pooled individuals. That array stays permuted between replicates and samples, so the limits
 * depend on the order in which samples are worked.
 */
#include "numlib/distinctness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "numlib/randomgenerators.h"

namespace lumo {

Ttaxonomy::Ttaxonomy(const std::vector<TarrayI>& groups, std::int32_t taxa)
    : levels_(static_cast<std::int32_t>(groups.size())), taxa_(taxa) {
  cls_.assign(static_cast<std::size_t>(taxa + 1) * levels_, 0);
  classes_.assign(levels_, 0);
  for (std::int32_t k = 0; k < levels_; ++k) {
    std::unordered_map<std::int32_t, std::int32_t> number;
    std::int32_t& n = classes_[k];
    for (std::int32_t t = 1; t <= taxa; ++t) {
      const std::int32_t g = groups[k][t];
      std::int32_t c;
      // A taxon without a group takes a number that never enters the map, so no later taxon can
      // match it. Groups 7, 0, 7, 0 become classes 0, 1, 0, 2.
      if (g < 1) {
        c = n++;
      } else {
        auto [it, fresh] = number.try_emplace(g, n);
        if (fresh) ++n;
        c = it->second;
      }
      cls_[static_cast<std::size_t>(t) * levels_ + k] = c;
    }
  }
  // Where every group lies within one group of the level above, the first shared level is one more
  // than the number of levels at which two taxa differ, and the sums need no loop over pairs.
  for (std::int32_t k = 0; k + 1 < levels_ && nested_; ++k) {
    // Holds, per class of level k, the class one level up of the first taxon seen in it; a later
    // member with a different one breaks the nesting.
    std::vector<std::int32_t> above(classes_[k], -1);
    for (std::int32_t t = 1; t <= taxa && nested_; ++t) {
      const std::size_t at = static_cast<std::size_t>(t) * levels_ + k;
      std::int32_t& up = above[cls_[at]];
      if (up < 0) up = cls_[at + 1];
      nested_ = up == cls_[at + 1];
    }
  }
  std::int32_t most = 0;
  for (std::int32_t c : classes_)
    most = std::max(most, c);
  // Sized for the level with the most classes so that sums can reuse it at every level. Being
  // shared, it serves one call of sums at a time.
  work_.assign(most, 0);
}

std::int32_t Ttaxonomy::weight(std::int32_t i, std::int32_t j) const {
  const std::int32_t *a = cls_.data() + static_cast<std::size_t>(i) * levels_,
                     *b = cls_.data() + static_cast<std::size_t>(j) * levels_;
  for (std::int32_t k = 0; k < levels_; ++k)
    if (a[k] == b[k]) return k + 1;
  return levels_ + 1;
}

Ttaxonomy::Tsums Ttaxonomy::sums(const TarrayD& y) const {
  Tsums s;
  double total = 0, squares = 0;
  for (std::int32_t t = 1; t <= taxa_; ++t) {
    total += y[t];
    squares += y[t] * y[t];
    s.C += y[t] * (y[t] - 1) / 2;
  }
  s.B = (total * total - squares) / 2;
  if (nested_) {
    // Every pair starts with weight 1, and each level adds the products of the pairs it separates.
    // With y = 2, 3, 1 and one level joining the first two taxa, B = (36 - 14) / 2 = 11 and A = 11
    // + 11 - (26 - 14) / 2 = 16.
    s.A = s.B;
    for (std::int32_t k = 0; k < levels_; ++k) {
      std::fill(work_.begin(), work_.begin() + classes_[k], 0.0);
      for (std::int32_t t = 1; t <= taxa_; ++t)
        work_[cls_[static_cast<std::size_t>(t) * levels_ + k]] += y[t];
      double same = 0;
      for (std::int32_t c = 0; c < classes_[k]; ++c)
        same += work_[c] * work_[c];
      s.A += s.B - (same - squares) / 2;
    }
    return s;
  }
  std::vector<std::int32_t> present;
  for (std::int32_t t = 1; t <= taxa_; ++t)
    if (y[t] != 0) present.push_back(t);
  for (std::size_t i = 1; i < present.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      s.A += weight(present[i], present[j]) * y[present[i]] * y[present[j]];
  return s;
}

std::vector<Tdistinctness> taxonomicdistinctness(const Ttaxonomy& taxonomy, const TarrayDD& a,
                                                 std::int32_t samples, std::int32_t reps,
                                                 const Tstepfunction& step) {
  const std::int32_t M = taxonomy.taxa();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto known = [&](std::int32_t t, std::int32_t s) {
    const double v = a[t][s];
    return ismissing(v) ? 0.0 : v;
  };
  // The pooled abundances as running maxima of their cumulative sums: the first taxon whose running
  // maximum reaches an individual's number is the first whose cumulative sum does, and a binary
  // search finds it.
  std::vector<double> reach(M + 1, 0);
  std::int64_t Ntot = 0;
  double cumulative = 0;
  for (std::int32_t t = 1; t <= M; ++t) {
    for (std::int32_t s = 1; s <= samples; ++s) {
      cumulative += known(t, s);
      Ntot += static_cast<std::int64_t>(known(t, s));
    }
    reach[t] = std::max(reach[t - 1], cumulative);
  }
  Ntot = std::max<std::int64_t>(Ntot, 0);
  // Every individual of all samples: tens of millions at real sizes, so the run may stop meanwhile.
  std::vector<std::int64_t> individuals(Ntot + 1);
  for (std::int64_t k = 0; k <= Ntot; ++k) {
    if (step && k % (std::int64_t{1} << 20) == 0) step(0, static_cast<double>(samples) * reps);
    individuals[k] = k;
  }

  std::vector<Tdistinctness> result(samples + 1);
  TarrayD y(M + 1), counts(M + 1);
  std::vector<double> deltas, stars, u;
  for (std::int32_t s = 1; s <= samples; ++s) {
    Tdistinctness& r = result[s];
    std::int64_t ns = 0;
    for (std::int32_t t = 1; t <= M; ++t) {
      y[t] = known(t, s);
      ns += static_cast<std::int64_t>(y[t]);
    }
    const Ttaxonomy::Tsums o = taxonomy.sums(y);
    // B is the divisor of Delta*. A sample without it keeps its default entry and draws no random
    // numbers.
    if (o.B == 0) continue;
    r.observed = true;
    r.delta = o.A / (o.B + o.C);
    r.deltastar = o.A / o.B;
    ns = std::clamp<std::int64_t>(ns, 0, Ntot);
    deltas.clear();
    stars.clear();
    u.resize(static_cast<std::size_t>(ns));
    for (std::int32_t rep = 1; rep <= reps; ++rep) {
      if (step) step(static_cast<double>(s - 1) * reps + (rep - 1), static_cast<double>(samples) * reps);
      uniformrandoms(u.data(), ns);
      for (std::int64_t k = 1; k <= ns; ++k) {
        // With Ntot = 10 a draw of 0.37 gives position 4, and min keeps a draw of 1 inside the
        // array. Swaps only permute the array, so its first ns entries are distinct individuals.
        const auto q = static_cast<std::int64_t>(u[k - 1] * static_cast<double>(Ntot)) + 1;
        std::swap(individuals[k], individuals[std::min(q, Ntot)]);
      }
      counts.fill(0);
      for (std::int64_t k = 1; k <= ns; ++k) {
        const auto v = static_cast<double>(individuals[k]);
        // Pooled abundances 3, 0, 2 give running totals 3, 3, 5: individual 3 belongs to taxon 1
        // and individual 4 to taxon 3, while the empty taxon 2 is passed over.
        const auto t = std::lower_bound(reach.begin() + 1, reach.end(), v) - reach.begin();
        if (t <= M) counts[t] += 1;
      }
      const Ttaxonomy::Tsums c = taxonomy.sums(counts);
      // A subsample of a single taxon has neither index.
      if (c.B > 0) {
        deltas.push_back(c.A / (c.B + c.C));
        stars.push_back(c.A / c.B);
      }
    }
    const auto kept = static_cast<std::int32_t>(deltas.size());
    if (kept == 0) {
      r.deltalo = r.deltahi = r.starlo = r.starhi = nan;
      continue;
    }
    // Each list is sorted by itself, so the limits of Delta and Delta* may come from different
    // subsamples. Ten kept values give positions 1 and 9.
    std::sort(deltas.begin(), deltas.end());
    std::sort(stars.begin(), stars.end());
    const std::int32_t lo = std::max(1, static_cast<std::int32_t>(0.025 * kept)),
                       hi = std::max(1, static_cast<std::int32_t>(0.975 * kept));
    r.deltalo = deltas[lo - 1];
    r.deltahi = deltas[hi - 1];
    r.starlo = stars[lo - 1];
    r.starhi = stars[hi - 1];
  }
  // Samples were counted from 1; dropping the unused first element puts sample s at index s - 1.
  result.erase(result.begin());
  return result;
}

}  // namespace lumo
