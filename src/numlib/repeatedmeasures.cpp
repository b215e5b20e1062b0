/*
 * Computes tests on a table of n subjects by k treatments held in 1-based arrays. The analysis of
 * variance comes first: its F, grand mean and subject sum of squares are what the permutation test
 * takes as arguments. The Greenhouse-Geisser epsilon feeds the Huynh-Feldt one, and either can
 * then shrink the degrees of freedom for a corrected p. The Friedman test ranks within subjects
 * and, for small designs, enumerates the exact distribution and interpolates in it. The Wilcoxon
 * test stands apart and compares just two columns.
 */
#include "numlib/repeatedmeasures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/mathfunctions.h"
#include "numlib/permtests.h"
#include "numlib/randomgenerators.h"
#include "numlib/signedrank.h"

namespace lumo {

namespace {

constexpr double missingF = 2147483647.0;

// The between-treatment and within-treatment sums of y, the column at hand copied into col. The
// observed and every permuted F come from this one routine, so that an arrangement equal to the
// observed one gives the observed F to the last bit.
void treatmentsums(const TarrayDD& y, std::int32_t n, std::int32_t k, double G, TarrayD& col, double& between,
                   double& within) {
  between = 0;
  within = 0;
  for (std::int32_t j = 1; j <= k; ++j) {
    for (std::int32_t i = 1; i <= n; ++i)
      col[i] = y[i][j];
    // mean and variance get no count, so col must be sized for exactly n values, as both callers
    // do with n + 1 slots.
    const double m = mean(col);
    between += n * (m - G) * (m - G);
    within += (n - 1) * variance(col);
  }
}

// Reflects a p above 1 back below it: 1.25 becomes 0.75.
double foldedp(double p) { return p > 1 ? 2 - p : p; }

// Upper tail of the F distribution through the incomplete beta function. F = 0 makes the last
// argument 1, hence p = 1; a growing F drives it towards 0.
double fp(double F, double df1, double df2) {
  return foldedp(incompletebeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * F)));
}

double round3(double x) { return std::round(x * 1000) / 1000; }

// Two significant digits: for 0.00327, e is -3 and scale 10^4, so 32.7 rounds to 33 and gives
// 0.0033. Zero and below return early because they have no logarithm.
double roundsignificant2(double x) {
  if (x <= 0) return 0;
  const int e = static_cast<int>(std::floor(std::log10(x)));
  const double scale = std::pow(10.0, 1 - e);
  return std::round(x * scale) / scale;
}

}  // namespace

// Needs n and k of at least 2, otherwise some degrees of freedom used as divisors are 0.
Trmanova repmeasanova(const TarrayDD& y, std::int32_t n, std::int32_t k) {
  Trmanova a;
  const std::int32_t N = n * k;
  double total = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 1; j <= k; ++j)
      total += y[i][j];
  a.G = total / N;
  TarrayD col(n + 1);
  treatmentsums(y, n, k, a.G, col, a.ssb, a.ssw);
  for (std::int32_t i = 1; i <= n; ++i) {
    double r = 0;
    for (std::int32_t j = 1; j <= k; ++j)
      r += y[i][j];
    r /= k;
    a.sss += k * (r - a.G) * (r - a.G);
  }
  // Differences between subjects are taken out of the within sum, so that they do not inflate the
  // error.
  a.sse = a.ssw - a.sss;
  a.sst = a.ssb + a.ssw;
  a.dfb = k - 1;
  a.dfw = N - k;
  a.dfs = n - 1;
  // Equals (n - 1)(k - 1): with n = 5 and k = 3, dfw is 12, dfs is 4 and dfe is 8.
  a.dfe = a.dfw - a.dfs;
  a.dft = a.dfb + a.dfw;
  a.msb = a.ssb / a.dfb;
  a.msw = a.ssw / a.dfw;
  a.mse = a.sse / a.dfe;
  a.mss = a.sss / a.dfs;
  a.F = a.mse == 0 ? 0 : a.msb / a.mse;
  a.p = fp(a.F, a.dfb, a.dfe);
  return a;
}

// Shuffling inside a row changes neither the grand mean nor any subject's mean, so totmean and
// sssubjects stay valid for every permutation and only the treatment sums are recomputed.
double permutest(const TarrayDD& y, std::int32_t n, std::int32_t k, double F, double totmean,
                 double sssubjects, std::int32_t P, const std::function<void(std::int64_t)>& progress) {
  // Each repetition shuffles what the previous one left; a uniform shuffle of any order is again
  // uniform, so y need not be copied back.
  TarrayDD w = y;
  TarrayD col(n + 1);
  // The draws of a run of rows at a time: few holds of the generator, and no buffer of a tall
  // selection's size.
  const std::int32_t perrow = k - 1;
  // With k = 5 a row takes 4 draws and a block holds 16384 rows. The inner max avoids dividing by
  // 0 when k is 1.
  const std::int32_t rowsperblock = std::max<std::int32_t>(1, 65536 / std::max<std::int32_t>(perrow, 1));
  std::vector<double> draws(static_cast<std::size_t>(std::min(rowsperblock, n)) * perrow);
  const double dfe = n * k - k - n + 1;
  std::int64_t count = 0;
  const Tdrawahead ahead;
  for (std::int32_t rep = 0; rep < P; ++rep) {
    for (std::int32_t first = 1; first <= n; first += rowsperblock) {
      const std::int32_t rows = std::min(rowsperblock, n - first + 1);
      uniformrandoms(draws.data(), static_cast<std::int64_t>(rows) * perrow);
      for (std::int32_t r = 0; r < rows; ++r) {
        double* row = w[first + r];
        const double* u = draws.data() + static_cast<std::size_t>(r) * perrow;
        // l falls from k to 2 while d rises from 0 to k - 2, using exactly the row's k - 1 draws.
        for (std::int32_t l = k, d = 0; l >= 2; --l, ++d)
          std::swap(row[l], row[randomposition(u[d], l)]);
      }
    }
    double between = 0, within = 0;
    treatmentsums(w, n, k, totmean, col, between, within);
    // Keep the same order of operations as in repmeasanova: a rounding difference could make an
    // arrangement equal to the observed one miss the >= below.
    const double e = (within - sssubjects) / dfe;
    const double Fp = e == 0 ? missingF : (between / (k - 1)) / e;
    if (Fp >= F) ++count;
    if (progress) progress(rep + 1);
  }
  return permutationp(count, P);
}

bool greenhouse_geisser(const TarrayDD& y, std::int32_t n, std::int32_t k, double& eps) {
  TarrayD m(k + 1);
  for (std::int32_t j = 1; j <= k; ++j) {
    for (std::int32_t i = 1; i <= n; ++i)
      m[j] += y[i][j];
    m[j] /= n;
  }
  TarrayDD S(k + 1, k + 1);
  for (std::int32_t a = 1; a <= k; ++a)
    for (std::int32_t b = a; b <= k; ++b) {
      double s = 0;
      for (std::int32_t i = 1; i <= n; ++i)
        s += (y[i][a] - m[a]) * (y[i][b] - m[b]);
      S[a][b] = S[b][a] = s / (n - 1);
    }
  TarrayD r(k + 1);
  double all = 0;
  for (std::int32_t a = 1; a <= k; ++a) {
    for (std::int32_t b = 1; b <= k; ++b)
      r[a] += S[a][b];
    // all takes the row's total before r[a] is turned into a mean, which is why it is later
    // divided by k * k.
    all += r[a];
    r[a] /= k;
  }
  all /= double(k) * k;
  double trace = 0, squares = 0;
  for (std::int32_t a = 1; a <= k; ++a)
    for (std::int32_t b = 1; b <= k; ++b) {
      // S is symmetric, so r serves as both the row and the column means.
      const double D = S[a][b] - r[a] - r[b] + all;
      squares += D * D;
      if (a == b) trace += D;
    }
  if (squares == 0) return false;
  // Lies between 1 / (k - 1) and 1. For k = 3, eigenvalues 1 and 1 of D give 4 / (2 * 2) = 1,
  // while a single eigenvalue 2 gives 4 / (2 * 4) = 0.5.
  eps = trace * trace / ((k - 1) * squares);
  return true;
}

double huynhfeldt(double gg, std::int32_t n, std::int32_t k) {
  const double den = (k - 1) * (n - 1 - (k - 1) * gg);
  if (den <= 0) return 1;
  // With n = 10 and k = 3, gg = 0.7 gives 12 / 15.2 = 0.789, while gg = 0.9 gives 16 / 14.4 and is
  // cut to 1.
  return std::min(1.0, (n * (k - 1) * gg - 2) / den);
}

// F itself is unchanged. With eps = 0.5, k = 3 and n = 10 the degrees of freedom drop from 2 and
// 18 to 1 and 9.
double correctedp(double F, double eps, std::int32_t n, std::int32_t k) {
  const double df1 = eps * (k - 1);
  return fp(F, df1, df1 * (n - 1));
}

bool friedmanhastable(std::int32_t k, std::int32_t n) {
  return (k == 3 && n >= 3 && n <= 9) || (k == 4 && n >= 3 && n <= 7);
}

bool friedmanexactlist(std::int32_t k, std::int32_t n, std::vector<double>& v, std::vector<double>& P) {
  v.clear();
  P.clear();
  if (!friedmanhastable(k, n)) return false;
  // Counts over the rank sums of the first k - 1 treatments (the last follows from them), each sum
  // a digit of base kn + 1: at most 29^3 states for the largest design.
  const std::int64_t base = std::int64_t(k) * n + 1;
  std::int64_t states = 1;
  for (std::int32_t j = 1; j < k; ++j)
    states *= base;
  std::vector<std::vector<std::int32_t>> perms;
  std::vector<std::int32_t> p(k);
  std::iota(p.begin(), p.end(), 1);
  do
    perms.push_back(p);
  while (std::next_permutation(p.begin(), p.end()));
  // A step packs one subject's ranks into the digits of a state, leaving out the last rank. For k
  // = 3, n = 3 the base is 10 and ranks 2, 3, 1 become 32. No sum exceeds kn, so adding steps
  // never carries between digits.
  std::vector<std::int64_t> steps(perms.size(), 0);
  for (std::size_t q = 0; q < perms.size(); ++q)
    for (std::int32_t j = k - 2; j >= 0; --j)
      steps[q] = steps[q] * base + perms[q][j];
  std::vector<std::uint64_t> ways(states, 0), next(states, 0);
  ways[0] = 1;
  // After each pass ways[st] counts the rank arrangements of the subjects so far that lead to st.
  for (std::int32_t s = 0; s < n; ++s) {
    std::fill(next.begin(), next.end(), 0);
    for (std::int64_t st = 0; st < states; ++st)
      if (ways[st])
        for (std::int64_t step : steps)
          next[st + step] += ways[st];
    ways.swap(next);
  }
  // 4 S = sum over treatments of (2 R - n (k + 1))^2, a whole number.
  std::map<std::int64_t, std::uint64_t> bys;
  const std::int64_t ranksum = std::int64_t(n) * k * (k + 1) / 2;
  for (std::int64_t st = 0; st < states; ++st) {
    if (!ways[st]) continue;
    std::int64_t rest = st, last = ranksum, s4 = 0;
    for (std::int32_t j = 1; j < k; ++j) {
      const std::int64_t R = rest % base;
      rest /= base;
      last -= R;
      s4 += (2 * R - n * (k + 1)) * (2 * R - n * (k + 1));
    }
    s4 += (2 * last - n * (k + 1)) * (2 * last - n * (k + 1));
    // Whole-number keys let equal statistics merge exactly, and the map keeps them ascending for
    // the tail sums.
    bys[s4] += ways[st];
  }
  double total = 1;
  for (std::int32_t s = 0; s < n; ++s)
    total *= static_cast<double>(perms.size());
  std::uint64_t tail = 0;
  for (const auto& [s4, c] : bys)
    tail += c;
  const bool twodecimals = k == 3 && n == 6;
  for (const auto& [s4, c] : bys) {
    // For k = 3, n = 3 and full agreement the rank sums are 3, 6, 9, so s4 = 72 and chi2 = 6; 6 of
    // 216 arrangements reach it, printed as 0.028.
    const double chi2 = 12.0 * (s4 / 4.0) / (double(n) * k * (k + 1));
    const double shown = twodecimals ? std::round(chi2 * 100) / 100 : round3(chi2);
    const double prob = tail / total;
    // Subtracted after prob is read, so prob includes the value itself, and before the skip below,
    // so later rows keep the right tail.
    tail -= c;
    // The printed table of this design has no row for 14.4.
    if (k == 4 && n == 6 && shown == 14.4) continue;
    double pshown = prob >= 0.01 ? round3(prob) : roundsignificant2(prob);
    // The two smallest four-treatment tables print three decimals throughout, except where that
    // would print an exact p of 0.
    if (k == 4 && n <= 4 && round3(prob) > 0) pshown = round3(prob);
    // With k = 4 and odd n the mean rank sum 5n / 2 is not whole, so 0 cannot occur; this row
    // gives the interpolation its lower end.
    if (v.empty() && shown != 0) {
      v.push_back(0);
      P.push_back(1);
    }
    v.push_back(shown);
    P.push_back(pshown);
  }
  return true;
}

// Expects non-empty ascending lists starting at 0 and chi2 not negative. The first test guarantees
// that the loop stops inside the list; a chi2 equal to an entry returns that entry's P.
double friedmanexactp(const std::vector<double>& v, const std::vector<double>& P, double chi2) {
  if (chi2 >= v.back()) return P.back();
  std::size_t j = 1;
  while (v[j] <= chi2)
    ++j;
  return P[j - 1] + (chi2 - v[j - 1]) * (P[j] - P[j - 1]) / (v[j] - v[j - 1]);
}

Tfriedman friedmantest(const TarrayDD& y, std::int32_t n, std::int32_t k) {
  Tfriedman f;
  TarrayD w(k + 1), which(k + 1), R(k + 1);
  double T = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= k; ++j) {
      w[j] = y[i][j];
      which[j] = j;
    }
    // which travels with the sorted values, so each rank can be credited to its own treatment
    // afterwards.
    sortpair(k, w, which);
    double t = 0;
    rankties(k, w, t);
    T += t;
    for (std::int32_t j = 1; j <= k; ++j)
      R[static_cast<std::int32_t>(which[j])] += w[j];
  }
  double S = 0;
  const double centre = n * (k + 1) / 2.0;
  for (std::int32_t j = 1; j <= k; ++j)
    S += (R[j] - centre) * (R[j] - centre);
  const double nk = double(n) * k, k21 = double(k) * k - 1;
  f.chi2 = 12 * S / (nk * (k + 1));
  const double factor = 1 - T / (nk * k21);
  f.tiecorrected = factor > 0;
  // Leaves before the divisions by factor.
  if (!f.tiecorrected) return f;
  f.chi2t = f.chi2 / factor;
  // The continuity correction takes 1 from S, which would turn negative for S below 1, hence the
  // floor at 0.
  f.chi2c = std::max(0.0, 12 * n * (k - 1) * (S - 1) / (double(n) * n * k * k21 + 24) / factor);
  f.p = GAMMQ((k - 1) / 2.0, f.chi2c / 2);
  std::vector<double> v, P;
  f.hasexact = friedmanexactlist(k, n, v, P);
  // The exact p is looked up with the tie-corrected statistic, without the continuity correction
  // behind f.p.
  if (f.hasexact) f.exactp = friedmanexactp(v, P, f.chi2t);
  return f;
}

Twilcoxonpair wilcoxonpair(const TarrayDD& y, std::int32_t n, std::int32_t a, std::int32_t b) {
  Twilcoxonpair r;
  TarrayD d(n + 1), ranks;
  for (std::int32_t i = 1; i <= n; ++i)
    if (y[i][a] != y[i][b]) d[++r.m] = y[i][a] - y[i][b];
  if (r.m == 0) return r;
  const Tsignedrank s = signedrank(r.m, d, ranks);
  r.W = s.W;
  if (r.m < 20) {
    const double patterns = double(std::int64_t{1} << r.m);
    // Five differences of one sign give W = 15, reached by 2 of 32 patterns, so p = 3 / 33 =
    // 0.091.
    r.p = (double(signedrankexactcount(r.m, ranks, s.W)) + 1) / (patterns + 1);
  } else {
    // Two-sided normal tail: |z| = 1.96 gives about 0.05.
    r.p = erfc(std::fabs(s.z) / std::sqrt(2.0));
  }
  return r;
}

}  // namespace lumo
