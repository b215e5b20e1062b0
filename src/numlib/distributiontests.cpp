#include "numlib/distributiontests.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/parallelfor.h"
#include "numlib/permtests.h"
#include "numlib/randomgenerators.h"
#include "numlib/twosampletests.h"

namespace lumo {

namespace {

// The pooled values sorted ascending, and the runs of equal values among them: each pool entry's run,
// the length of every run and the cumulative counts.
struct Truns {
  TarrayD sorted;
  TarrayI run;     // [1..N] the run of pool entry i
  TarrayD length;  // [1..L] l_j
  TarrayD below;   // [1..L] B_j = l_1 + ... + l_j
  std::int32_t L = 0;
};

Truns runsof(const TarrayD& w, std::int32_t N) {
  Truns r;
  r.sorted = w;
  sortvector(N, r.sorted);
  std::vector<double> distinct;
  for (std::int32_t i = 1; i <= N; ++i)
    if (distinct.empty() || r.sorted[i] != distinct.back()) distinct.push_back(r.sorted[i]);
  r.L = static_cast<std::int32_t>(distinct.size());
  r.length.setlength(r.L + 1);
  r.below.setlength(r.L + 1);
  r.run.setlength(N + 1);
  for (std::int32_t i = 1; i <= N; ++i) {
    r.run[i] = static_cast<std::int32_t>(std::lower_bound(distinct.begin(), distinct.end(), w[i]) -
                                         distinct.begin()) +
               1;
    r.length[r.run[i]] += 1;
  }
  for (std::int32_t j = 1; j <= r.L; ++j)
    r.below[j] = r.below[j - 1] + r.length[j];
  return r;
}

// A2 from the number of first-sample values in each run, counts[1..L] (cleared on return).
double a2ofcounts(const Truns& r, TarrayD& counts, std::int32_t n1, std::int32_t n2) {
  const double N = n1 + n2;
  double M = 0, sum = 0;
  for (std::int32_t j = 1; j < r.L; ++j) {
    M += counts[j];
    const double B = r.below[j], d = N * M - n1 * B;
    sum += r.length[j] * d * d / (B * (N - B));
  }
  std::fill(&counts[1], &counts[1] + r.L, 0.0);
  return sum / (double(n1) * n2);
}

}  // namespace

void kstwoperm(std::int32_t n1, std::int32_t n2, std::int32_t NUMPERM, const TarrayD& x, const TarrayD& y,
               double dorg, double& p, const std::function<void(std::int64_t)>& progress) {
  const std::int32_t N = n1 + n2;
  p = 1;
  if (n1 < 1 || n2 < 1) return;
  // The permuted samples are never sorted: each pool entry keeps its place in the sorted pool, and a
  // permutation only marks the places of its first n1 entries. Walking the marked places in order
  // meets the values of each sample in ascending order, as the sorted copies would give them.
  const TarrayD w = pooledsamples(x, n1, y, n2);
  std::vector<std::int32_t> order(static_cast<std::size_t>(N));
  for (std::int32_t i = 0; i < N; ++i)
    order[i] = i + 1;
  std::stable_sort(order.begin(), order.end(), [&w](std::int32_t a, std::int32_t b) { return w[a] < w[b]; });
  TarrayD sorted(N + 1);
  TarrayI place(N + 1), shuffled(N + 1);
  for (std::int32_t k = 1; k <= N; ++k) {
    sorted[k] = w[order[k - 1]];
    place[order[k - 1]] = k;
    shuffled[k] = k;
  }
  // The D of one arrangement of the pool entries, first[] its scratch of N + 2 flags: first[k] tells
  // that place k holds a value of the permuted first sample.
  auto permutedD = [&](const std::int32_t* arrangement, char* first) {
    for (std::int32_t k = 1; k <= N; ++k)
      first[place[arrangement[k]]] = k <= n1;
    first[N + 1] = 2;  // stops both searches
    auto nextx = [first](std::int32_t k) {
      while (first[k] == 0)
        ++k;
      return k;
    };
    auto nexty = [first](std::int32_t k) {
      while (first[k] == 1)
        ++k;
      return k;
    };
    std::int32_t i = 1, j = 1, px = nextx(1), py = nexty(1);
    double F1 = 0, F2 = 0, Dp = 0;
    while (i <= n1 && j <= n2) {
      const double xv = sorted[px], yv = sorted[py];
      if (xv <= yv) {
        F1 = double(i++) / n1;
        px = nextx(px + 1);
      }
      if (xv >= yv) {
        F2 = double(j++) / n2;
        py = nexty(py + 1);
      }
      Dp = std::max(Dp, std::fabs(F2 - F1));
    }
    return Dp;
  };
  // Each shuffle goes on from the last, so they are drawn one after the other; a batch of them is
  // kept and its walks shared among the cores.
  const std::int32_t batch = std::clamp<std::int32_t>((1 << 22) / N, parallelworkers(), 256);
  const std::int32_t size = std::min(batch, NUMPERM);
  const std::size_t stride = static_cast<std::size_t>(N) + 2;
  std::vector<std::int32_t> arrangements(static_cast<std::size_t>(std::max(size, 0)) * stride);
  std::vector<char> flags(arrangements.size());
  std::vector<char> reached(static_cast<std::size_t>(std::max(size, 0)));
  std::int64_t count = 0;
  const Tdrawahead ahead;
  for (std::int32_t from = 0; from < NUMPERM; from += size) {
    const std::int32_t m = std::min(size, NUMPERM - from);
    for (std::int32_t b = 0; b < m; ++b) {
      fisheryatesshuffle(shuffled, N);
      std::copy(&shuffled[1], &shuffled[1] + N, &arrangements[b * stride + 1]);
      if (progress) progress(from + b);
    }
    parallelfor(m, [&](std::int64_t b) {
      const std::size_t at = static_cast<std::size_t>(b) * stride;
      reached[b] = permutedD(&arrangements[at], &flags[at]) >= dorg;
    });
    for (std::int32_t b = 0; b < m; ++b)
      count += reached[b];
    if (progress) progress(from + m);
  }
  p = permutationp(count, NUMPERM);
}

double andersondarlingcdf(double Z) {
  if (Z >= 5) return 1;
  if (Z >= 0.326) return 0.99638 * (1 - 0.3461 * std::exp(-1.0332 * Z));
  // The polynomial dips just below 0 at its lower end; a probability does not.
  if (Z >= -1.1)
    return std::max(
        0.0, ((((-0.200171 * Z + 0.0132095) * Z + 0.220207) * Z - 0.2269) * Z + 0.380208) * Z + 0.642981);
  return 0;
}

Tandersondarling andersondarling(const TarrayD& x, std::int32_t n1, const TarrayD& y, std::int32_t n2,
                                 std::int32_t P, const std::function<void(std::int64_t)>& progress) {
  Tandersondarling r;
  const std::int32_t N = n1 + n2;
  const double en = N, H = 1.0 / n1 + 1.0 / n2;
  // h = sum of 1/i to N - 1; g = sum over i < j < N of 1/((N - i) j), with the inner sums of 1/j
  // carried from the top so that g costs O(N).
  double h = 0, g = 0, inner = 0;
  for (std::int32_t i = 1; i <= N - 1; ++i)
    h += 1.0 / i;
  for (std::int32_t i = N - 2; i >= 1; --i) {
    inner += 1.0 / (i + 1);
    g += inner / (N - i);
  }
  const double a = 4 * g - 6 + (10 - 6 * g) * H;
  const double b = 4 * (2 * g - 4) + 16 * h + (2 * g - 14 * h - 4) * H - 8 * h + 4 * g - 6;
  const double c = 4 * (6 * h + 2 * g - 2) + 2 * (4 * h - 4 * g + 6) + (2 * h - 6) * H + 4 * h;
  const double d = 4 * (2 * h + 6) - 8 * h;
  r.sigma = std::sqrt((((a * en + b) * en + c) * en + d) / ((en - 1) * (en - 2) * (en - 3)));

  const TarrayD w = pooledsamples(x, n1, y, n2);
  const Truns runs = runsof(w, N);
  TarrayD counts(runs.L + 1);
  for (std::int32_t i = 1; i <= n1; ++i)
    counts[runs.run[i]] += 1;
  r.A2 = a2ofcounts(runs, counts, n1, n2);
  r.Z = (r.A2 - 1) / r.sigma;
  r.p = 1 - andersondarlingcdf(r.Z);

  if (P <= 0) return r;
  // Shuffling the runs of the pool entries draws as shuffling the values would; the first n1 of
  // them give the counts M_j in one pass.
  TarrayI shuffled(N + 1);
  for (std::int32_t i = 1; i <= N; ++i)
    shuffled[i] = runs.run[i];
  std::int64_t hits = 0;
  const Tdrawahead ahead;
  for (std::int32_t perm = 0; perm < P; ++perm) {
    fisheryatesshuffle(shuffled, N);
    for (std::int32_t i = 1; i <= n1; ++i)
      counts[shuffled[i]] += 1;
    if (a2ofcounts(runs, counts, n1, n2) >= r.A2) ++hits;
    if (progress) progress(perm + 1);
  }
  r.permp = permutationp(hits, P);
  return r;
}

Tcvranktest cvranktest(const TarrayD& x, std::int32_t n1, const TarrayD& y, std::int32_t n2) {
  Tcvranktest r;
  const std::int32_t M = n1 + n2 - 2, Q = n1 + n2 - 1;
  TarrayD e(M + 1);
  std::int32_t m = 0;
  // The deviations of one sample's logarithms from their median, without the smallest logarithm
  // not below the median (the first of equal ones), in the sample's order.
  auto deviations = [&e, &m](const TarrayD& v, std::int32_t n) {
    TarrayD l(n + 1);
    for (std::int32_t i = 1; i <= n; ++i)
      l[i] = std::log(v[i]);
    const double med = median(l);
    std::int32_t removed = 0;
    for (std::int32_t i = 1; i <= n; ++i)
      if (l[i] >= med && (removed == 0 || l[i] < l[removed])) removed = i;
    for (std::int32_t i = 1; i <= n; ++i)
      if (i != removed) e[++m] = std::fabs(l[i] - med);
  };
  deviations(x, n1);
  deviations(y, n2);

  TarrayD sorted = e, position(M + 1), a(M + 1);
  for (std::int32_t i = 1; i <= M; ++i)
    position[i] = i;
  sortpair(M, sorted, position);
  for (std::int32_t k = 1; k <= M; ++k) {
    double z = 0;
    invnormal((Q + k) / (2.0 * Q), z);
    a[static_cast<std::int32_t>(position[k])] = z * z;
  }
  // Equal deviations share the mean of their scores; sorted, they stand together.
  for (std::int32_t k = 1; k <= M;) {
    std::int32_t end = k;
    while (end < M && sorted[end + 1] == sorted[k])
      ++end;
    if (end > k) {
      double sum = 0;
      for (std::int32_t t = k; t <= end; ++t)
        sum += a[static_cast<std::int32_t>(position[t])];
      for (std::int32_t t = k; t <= end; ++t)
        a[static_cast<std::int32_t>(position[t])] = sum / (end - k + 1);
    }
    k = end + 1;
  }

  double sum = 0;
  for (std::int32_t i = 1; i <= M; ++i)
    sum += a[i];
  const bool firstsmaller = n1 < n2;
  const std::int32_t from = firstsmaller ? 1 : n1, to = firstsmaller ? n1 - 1 : M;
  for (std::int32_t i = from; i <= to; ++i)
    r.T += a[i];
  const double abar = sum / M;
  r.E = abar * (firstsmaller ? n1 - 1 : n2 - 1);
  double ss = 0;
  for (std::int32_t i = 1; i <= M; ++i)
    ss += (a[i] - abar) * (a[i] - abar);
  r.var = ss * (n1 - 1.0) * (n2 - 1.0) / ((M - 1.0) * M);
  if (r.var <= 0) return r;
  r.z = (r.T - r.E) / std::sqrt(r.var);
  r.p2 = lumo::erfc(std::fabs(r.z) / std::sqrt(2.0));
  r.p1 = r.p2 / 2;
  return r;
}

}  // namespace lumo
