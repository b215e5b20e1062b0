#include "numlib/normalitytests.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/mathfunctions.h"
#include "numlib/parallelfor.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

// Mean and sum of squared deviations of x[1..n]; both 0 for an empty sample.
double sumofsquares(const TarrayD& x, std::int32_t n, double& mean) {
  return rangesumofsquares(x, 1, n, mean);
}

// z[i] = (x[i] - mean) / s with the sample standard deviation (divisor n - 1).
void standardize(const TarrayD& x, std::int32_t n, double mean, double ss, TarrayD& z) {
  const double s = std::sqrt(ss / (n - 1));
  for (std::int32_t i = 1; i <= n; ++i)
    z[i] = (x[i] - mean) / s;
}

// y[0..n-1] ascending by a radix sort of the bit patterns, turned so that they order as the numbers
// do: about five times std::sort at the sizes the simulations draw. Numbers that are not NaN come
// out in the one ascending order any sort gives, but for the order of -0 and +0, which only a
// sample holding both could tell apart; a simulated normal deviate is never zero.
void radixsortdoubles(double* y, std::int32_t n) {
  if (n < 256) {
    std::sort(y, y + n);
    return;
  }
  thread_local std::vector<std::uint64_t> keys, other;
  keys.resize(static_cast<std::size_t>(n));
  other.resize(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    std::uint64_t b;
    std::memcpy(&b, &y[i], sizeof b);
    keys[i] = (b >> 63) != 0 ? ~b : b | (std::uint64_t{1} << 63);
  }
  constexpr int bits = 11, passes = 6, buckets = 1 << bits;
  std::uint64_t* from = keys.data();
  std::uint64_t* to = other.data();
  std::vector<std::int32_t> count(buckets);
  for (int pass = 0; pass < passes; ++pass) {
    const int shift = pass * bits;
    std::fill(count.begin(), count.end(), 0);
    for (std::int32_t i = 0; i < n; ++i)
      ++count[(from[i] >> shift) & (buckets - 1)];
    // A digit that every key shares moves nothing.
    if (count[(from[0] >> shift) & (buckets - 1)] == n) continue;
    std::int32_t start = 0;
    for (std::int32_t& c : count) {
      const std::int32_t k = c;
      c = start;
      start += k;
    }
    for (std::int32_t i = 0; i < n; ++i)
      to[count[(from[i] >> shift) & (buckets - 1)]++] = from[i];
    std::swap(from, to);
  }
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint64_t k = from[i];
    const std::uint64_t b = (k >> 63) != 0 ? k & ~(std::uint64_t{1} << 63) : ~k;
    std::memcpy(&y[i], &b, sizeof b);
  }
}

// A simulated sample for the tests on sorted data, drawn: sorted and standardized with its own
// mean and standard deviation.
void sortedstandardsample(TarrayD& y, std::int32_t n) {
  radixsortdoubles(&y[1], n);
  double mean = 0;
  const double ss = sumofsquares(y, n, mean);
  standardize(y, n, mean, ss, y);
}

// The number of N simulated samples of size n whose statistic reaches observed. The samples are
// drawn in their order, a batch at a time, and the statistics of one batch are found on the other
// cores while the next batch is drawn; prepare turns a drawn sample into what statistic reads, and
// statistic(y, work) may use work[1..n] freely.
template <class Tprepare, class Tstatistic>
std::int32_t montecarlocount(std::int32_t n, std::int32_t N, double observed, Tprepare prepare,
                             Tstatistic statistic, const std::function<void(std::int64_t)>& tick) {
  // About 4 million values per batch, and never fewer samples than cores to share them.
  const std::int32_t batch =
      std::clamp<std::int32_t>((1 << 22) / std::max<std::int32_t>(n, 1), parallelworkers(), 256);
  const std::int32_t size = std::min(batch, N);
  if (size <= 0) return 0;
  // Two sets of samples: one being drawn, one being evaluated.
  struct Tset {
    std::vector<TarrayD> samples, work;
    std::vector<char> reached;
  };
  Tset sets[2];
  for (Tset& set : sets) {
    set.samples.resize(static_cast<std::size_t>(size));
    set.work.resize(static_cast<std::size_t>(size));
    set.reached.resize(static_cast<std::size_t>(size));
    for (std::int32_t b = 0; b < size; ++b) {
      set.samples[b].setlength(n + 1);
      set.work[b].setlength(n + 1);
    }
  }
  std::int32_t count = 0;
  const Tdrawahead ahead;
  pipelinedbatches(
      N, size,
      [&](std::int64_t from, std::int64_t m, int slot) {
        // A tick per sample drawn as well, so that a stop comes soon on large samples.
        // Only the draws follow one another; the polar method's last step is taken on the other
        // cores, with the squared radii kept in the sample's work array until then.
        Tset& set = sets[slot];
        for (std::int64_t b = 0; b < m; ++b) {
          normalrandomspolar(&set.samples[b][1], &set.work[b][1], n);
          if (tick) tick(from + b);
        }
      },
      [&](int slot, std::int64_t m) {
        Tset& set = sets[slot];
        parallelfor(m, [&](std::int64_t b) {
          for (std::int32_t i = 1; i <= n; ++i)
            set.samples[b][i] = polardeviate(set.samples[b][i], set.work[b][i]);
          prepare(set.samples[b]);
          set.reached[b] = statistic(set.samples[b], set.work[b]) >= observed;
        });
      },
      [&](int slot, std::int64_t m) {
        for (std::int64_t b = 0; b < m; ++b)
          count += sets[slot].reached[b];
      });
  if (tick) tick(N);
  return count;
}

double jarqueberastatistic(const TarrayD& x, std::int32_t n, double& m2) {
  double mean = 0;
  m2 = sumofsquares(x, n, mean) / n;
  // No spread, no shape: the caller reports the missing value, and nothing divides by 0.
  if (m2 == 0) return 0;
  double m3 = 0, m4 = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const double d = x[i] - mean, d3 = d * d * d;
    m3 += d3;
    m4 += d3 * d;
  }
  m3 /= n;
  m4 /= n;
  const double s = m3 / std::pow(m2, 1.5);
  const double k = m4 / (m2 * m2);
  return n / 6.0 * (s * s + (k - 3) * (k - 3) / 4);
}

// Largest distance between the empirical distribution of the sorted z and the normal one.
double lillieforsstatistic(const TarrayD& z, std::int32_t n) {
  double d = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const double phi = normaltail(z[i], false);
    d = std::max(d, std::max(std::fabs(phi - double(i - 1) / n), std::fabs(double(i) / n - phi)));
  }
  return d;
}

// Molin and Abdi's polynomial approximation of the Lilliefors null distribution.
double lillieforsp(double d, std::int32_t n) {
  const double b0 = 0.37872256037043, b1 = 1.3074818507879, b2 = 0.08861783849346;
  const double a = (-(b1 + n) + std::sqrt((b1 + n) * (b1 + n) - 4 * b2 * (b0 - 1 / (d * d)))) / (2 * b2);
  const double c[11] = {-0.37782822932809, 1.67819837908004,  -3.02959249450445, 2.80015798142101,
                        -1.39874347510845, 0.40466213484419,  -0.06353440854207, 0.00287462087623,
                        0.0006965001311,   -0.00011872227037, 5.75586834e-6};
  double p = 0, power = 1;
  for (double coefficient : c) {
    p += coefficient * power;
    power *= a;
  }
  if (p < 0) return 0.0001;
  if (p > 1) return 1;
  return p;
}

// The Anderson-Darling statistic of the sorted z with the distribution function phi (each value
// is needed twice, so it is kept in work). The data's own statistic guards the logarithms against
// 0 (a far outlier); the simulated ones do not need to.
template <class Tphi>
double andersondarlingstatistic(const TarrayD& z, std::int32_t n, Tphi phi, bool guard, TarrayD& work) {
  for (std::int32_t i = 1; i <= n; ++i)
    work[i] = phi(z[i]);
  double sum = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    double lower = work[i];
    double upper = 1 - work[n + 1 - i];
    if (guard) {
      if (lower <= 0) lower = 1e-300;
      if (upper <= 0) upper = 1e-300;
    }
    sum += (2.0 * i - 1) * (std::log(lower) + std::log(upper));
  }
  return -n - sum / n;
}

// D'Agostino and Stephens, normal distribution with estimated mean and variance.
double andersondarlingp(double a) {
  if (a > 100) return 0;
  if (a >= 0.6) return std::exp(1.2937 - 5.709 * a + 0.0186 * a * a);
  if (a > 0.34) return std::exp(0.9177 - 4.279 * a - 1.38 * a * a);
  if (a > 0.2) return 1 - std::exp(-8.318 + 42.796 * a - 59.938 * a * a);
  return 1 - std::exp(-13.436 + 101.14 * a - 223.73 * a * a);
}

double montecarlop(std::int32_t count, std::int32_t N) { return (count + 1.0) / (N + 1.0); }

// Sorts x and writes its standardized values to z; false when x has no spread.
bool sortandstandardize(TarrayD& x, std::int32_t n, TarrayD& z) {
  sortvector(n, x);
  double mean = 0;
  const double ss = sumofsquares(x, n, mean);
  if (ss == 0) return false;
  standardize(x, n, mean, ss, z);
  return true;
}

// The Monte Carlo p value of a statistic of sorted, standardized samples: the share of N simulated
// samples whose statistic reaches the observed one, counting the data as one of them.
template <class Tstatistic>
double montecarlosorted(std::int32_t n, std::int32_t N, double observed, Tstatistic statistic,
                        const std::function<void(std::int64_t)>& tick) {
  if (N <= 1) return 1;
  const std::int32_t count = montecarlocount(
      n, N, observed, [n](TarrayD& y) { sortedstandardsample(y, n); }, statistic, tick);
  return montecarlop(count, N);
}

}  // namespace

void jarqueberatest(const TarrayD& x, std::int32_t n, std::int32_t N, double& JB, double& p, double& pmc,
                    const std::function<void(std::int64_t)>& tick) {
  double m2 = 0;
  const double statistic = n < 1 ? 0 : jarqueberastatistic(x, n, m2);
  if (m2 == 0) {
    JB = missingvalue;
    return;
  }
  JB = statistic;
  p = GAMMQ(1, JB / 2);
  if (N < 1) {
    pmc = 1;
    return;
  }
  const std::int32_t count = montecarlocount(
      n, N, JB, [](TarrayD&) {},
      [n](const TarrayD& y, TarrayD&) {
        double simm2 = 0;
        return jarqueberastatistic(y, n, simm2);
      },
      tick);
  pmc = montecarlop(count, N);
}

void lillieforstest(TarrayD& x, std::int32_t n, std::int32_t N, double& D, double& p, double& pmc,
                    const std::function<void(std::int64_t)>& tick) {
  TarrayD z(n + 1);
  if (!sortandstandardize(x, n, z)) {
    D = missingvalue;
    return;
  }
  D = lillieforsstatistic(z, n);
  p = lillieforsp(D, n);
  pmc = montecarlosorted(
      n, N, D, [n](const TarrayD& y, TarrayD&) { return lillieforsstatistic(y, n); }, tick);
}

void andersondarlingtest(TarrayD& x, std::int32_t n, std::int32_t N, double& A2, double& p, double& pmc,
                         const std::function<void(std::int64_t)>& tick) {
  TarrayD z(n + 1), work(n + 1);
  if (!sortandstandardize(x, n, z)) {
    A2 = missingvalue;
    return;
  }
  A2 = andersondarlingstatistic(
      z, n, [](double v) { return normaltail(v, false); }, true, work);
  p = andersondarlingp(A2 * (1 + 0.75 / n + 2.25 / (double(n) * n)));
  const double root2 = std::sqrt(2.0);
  pmc = montecarlosorted(
      n, N, A2,
      [n, root2](const TarrayD& y, TarrayD& scratch) {
        return andersondarlingstatistic(
            y, n, [root2](double v) { return erfc(-v / root2) / 2; }, false, scratch);
      },
      tick);
}

}  // namespace lumo
