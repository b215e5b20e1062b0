/*
 * Computes the statistics of distance-based tests and finds p values by rearranging labels or
 * objects at random and counting how often the observed statistic is reached. anosimtest,
 * permanovatest and twowaypermanovatest hand their steps to blockedpermutations: drawing stays on
 * the caller's thread, evaluation runs in parallel on copied labels, and the tally follows in
 * order. anosimlevel and manteltest run their own serial loops; the first adds to Rsum level by
 * level until averagedanosimp turns the sums into a p. The Mantel functions expect matrices that
 * have been through standardize.
 */
#include "numlib/permtests.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numlib/parallelfor.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

// The permutations of a test on all cores, with the same draws as one loop: the arrangements of a
// block are drawn one after the other on the caller's thread from the shared generator, each going
// on from the last, then their statistics are evaluated in parallel and tallied in order. labels
// are the arrays one permutation rearranges; evaluate(k, copies) reads block copy k of them.
// progress(k), at every k that is a multiple of every, is called before the k-th draw.
template <class Result, class Permute, class Evaluate, class Tally>
void blockedpermutations(std::vector<TarrayI*> labels, std::int32_t n, std::int64_t P,
                         const std::function<void(std::int64_t)>& progress, std::int64_t every, Permute permute,
                         Evaluate evaluate, Tally tally) {
  // This also keeps the std::clamp below valid: with P = 0 its upper bound would be 0, under its
  // lower bound of 1.
  if (P <= 0) return;
  // About 2^22 pairs of rows per core and block, so that a stop waits little and the copies stay
  // small; at most 1024 arrangements.
  const double pairs = 0.5 * static_cast<double>(n) * static_cast<double>(n) + 1.0;
  // For n = 1000 one arrangement costs 500001 pairs, so a worker gets 8 per block; for n = 4000 it
  // costs 8000001, more than the whole budget, and the max keeps the share at 1.
  const std::int64_t perworker = std::max<std::int64_t>(1, static_cast<std::int64_t>(4194304.0 / pairs));
  const std::int64_t block = std::clamp<std::int64_t>(perworker * parallelworkers(), 1, std::min<std::int64_t>(P, 1024));
  const std::size_t arrays = labels.size();
  // Arrangement i takes the entries from i * arrays on, so the two label arrays of a two-way test
  // lie side by side and evaluate reaches both from one pointer.
  std::vector<TarrayI> copies(static_cast<std::size_t>(block) * arrays);
  std::vector<Result> results(static_cast<std::size_t>(block));
  const Tdrawahead ahead;
  for (std::int64_t first = 1; first <= P; first += block) {
    // The last block may be short: P = 2500 in blocks of 1024 gives 1024, 1024 and 452
    // arrangements.
    const std::int64_t m = std::min(block, P - first + 1);
    for (std::int64_t i = 0; i < m; ++i) {
      const std::int64_t k = first + i;
      // This runs while the block is being drawn, so the counts tallied at that moment cover the
      // earlier blocks only, not all k - 1 arrangements before this one.
      if (progress && k % every == 0) progress(k);
      permute();
      for (std::size_t a = 0; a < arrays; ++a) {
        TarrayI& copy = copies[static_cast<std::size_t>(i) * arrays + a];
        if (copy.length() != labels[a]->length()) copy.setlength(labels[a]->length());
        std::copy(labels[a]->begin(), labels[a]->end(), copy.begin());
      }
    }
    parallelfor(m, [&](std::int64_t i) {
      // Each index writes its own slot, so the workers need no lock. Result must not be bool:
      // std::vector<bool> packs neighbouring slots into shared storage and the writes would
      // collide, which is why yes/no results travel as char.
      results[static_cast<std::size_t>(i)] = evaluate(&copies[static_cast<std::size_t>(i) * arrays]);
    });
    // Back on the caller's thread, so tally may add to plain counters.
    for (std::int64_t i = 0; i < m; ++i)
      tally(results[static_cast<std::size_t>(i)]);
  }
}

}  // namespace

std::int32_t randomposition(double u, std::int32_t n) {
  // With n = 10, u = 0.05 gives 1 and u = 0.999 gives 1 + trunc(9.99) = 10. A u of exactly 1 would
  // give n + 1, so the deviate has to stay below 1.
  return 1 + static_cast<std::int32_t>(std::trunc(u * n));
}

void fisheryatesshuffle(TarrayI& g, std::int32_t n) {
  // With fewer than two labels there is nothing to swap, and n - 1 would not be a usable count of
  // deviates.
  if (n < 2) return;
  // The deviates of one shuffle under one hold of the shared generator: the same draws as one call
  // per swap, without taking its lock n times.
  thread_local std::vector<double> u;
  u.resize(static_cast<std::size_t>(n - 1));
  uniformrandoms(u.data(), n - 1);
  for (std::int32_t j = n; j >= 2; --j) {
    // n - j runs from 0 to n - 2 as j falls from n to 2, so the deviates are used in the order
    // they were drawn. The position may equal j, which leaves that label in place.
    const std::int32_t a = randomposition(u[static_cast<std::size_t>(n - j)], j);
    std::swap(g[a], g[j]);
  }
}

void randomtranspositions(TarrayI& h, std::int32_t n) { randomtranspositions(h, n, n); }

void randomtranspositions(TarrayI& h, std::int32_t n, std::int64_t count) {
  for (std::int64_t k = 0; k < count; ++k) {
    // Two deviates are spent per transposition, a before b, even when the positions agree; the
    // number of draws therefore depends on count alone and later draws stay in step.
    const std::int32_t a = randomposition(uniformrandom(), n);
    const std::int32_t b = randomposition(uniformrandom(), n);
    std::swap(h[a], h[b]);
  }
}

double permutationp(std::int64_t c, std::int64_t P) {
  // The observed arrangement is counted among the P + 1, so with c >= 0 the p cannot reach 0: c =
  // 4 of P = 99 gives 5/100 = 0.05, and c = 0 with P = 0 gives 1.
  return (static_cast<double>(c) + 1.0) / (static_cast<double>(std::max<std::int64_t>(P, 0)) + 1.0);
}

// The counts depend on the group sizes and T on c alone, so they hold for any rearrangement of the
// same labels. The tests take them once and pass them to anosimranks each time.
void anosimcounts(const TarrayDD& c, const TarrayI& g, std::int32_t n, std::int32_t& nw, std::int32_t& nb,
                  double& T) {
  nw = 0;
  nb = 0;
  T = 0;
  for (std::int32_t i = 2; i <= n; ++i)
    for (std::int32_t j = 1; j < i; ++j) {
      if (g[i] == g[j])
        ++nw;
      else
        ++nb;
      T += c[i][j];
    }
}

double anosimr(double rb, double rw, std::int32_t n) {
  // The divisor is half the number of pairs, 7.5 for n = 6 with its 15 pairs. n becomes a double
  // before the product, which would overflow 32 bits for large n.
  return (rb - rw) / (static_cast<double>(n) * (static_cast<double>(n) - 1.0) / 4.0);
}

anosimresult anosimtest(const TarrayDD& c, TarrayI& g, std::int32_t n, std::int64_t P,
                        permutationscheme scheme, const std::function<void(std::int64_t)>& progress) {
  anosimresult r;
  std::int32_t nw = 0, nb = 0;
  double T = 0;
  anosimcounts(c, g, n, nw, nb, T);
  anosimranks(c, g, n, nw, nb, r.rb, r.rw, T);
  r.R = anosimr(r.rb, r.rw, n);
  blockedpermutations<char>(
      {&g}, n, P, progress, 1,
      [&] {
        if (scheme == permutationscheme::shuffle)
          fisheryatesshuffle(g, n);
        else
          randomtranspositions(g, n);
      },
      [&](const TarrayI* h) {
        double rb = 0, rw = 0;
        anosimranks(c, h[0], n, nw, nb, rb, rw, T);
        // The workers only read r.R here; r.count changes in the tally, after they have finished.
        // An equal R counts as reached.
        return static_cast<char>(anosimr(rb, rw, n) >= r.R);
      },
      [&](char reached) { r.count += reached; });
  r.p = permutationp(r.count, P);
  return r;
}

void dostat(const TarrayDD& D, const TarrayI& group, const TarrayI& groupn, std::int32_t M, std::int32_t a,
            std::int32_t k, double& sst, double& ssw, double& ssbsub) {
  double total = 0, within = 0, subjects = 0;
  for (std::int32_t i = 2; i <= M; ++i) {
    // Only the part of D below the diagonal is read.
    const auto row = D[i];
    const std::int32_t gi = group[i];
    const double ni = groupn[gi];
    for (std::int32_t j = 1; j < i; ++j) {
      total += row[j];
      if (group[j] == gi) within += row[j] / ni;
      // Rows come in blocks of a, one block per group, so equal remainders mean the same subject:
      // with a = 3, rows 2, 5 and 8 all give 1.
      if (a > 0 && (i - 1) % a == (j - 1) % a) subjects += row[j];
    }
  }
  sst = total / M;
  ssw = within;
  ssbsub = a > 0 ? sst - subjects / k : 0.0;
}

namespace {

// Fisher-Yates over the pg blocks of a rows, separately for each subject position s.
void shufflewithinsubjects(TarrayI& g, std::int32_t a, std::int32_t pg) {
  for (std::int32_t s = 1; s <= a; ++s)
    for (std::int32_t c = pg; c >= 2; --c) {
      // Row s of block b, counted from 0, is b * a + s: with a = 3, s = 2 and c = 3, a draw of b =
      // 0 swaps g[2] and g[8]. Labels stay within one subject's rows, so the pairing dostat reads
      // from positions remains valid.
      const std::int32_t b = randomposition(uniformrandom(), c) - 1;
      std::swap(g[b * a + s], g[(c - 1) * a + s]);
    }
}

}  // namespace

permanovaresult permanovatest(const TarrayDD& D, TarrayI& g, const TarrayI& groupn, std::int32_t M,
                              std::int32_t pg, bool repeated, std::int64_t P,
                              const std::function<void(std::int64_t)>& progress, permutationscheme scheme) {
  permanovaresult r;
  // The size of the first group stands for all groups under repeated measures, so they must be
  // equal in size. 0 switches the subject sum in dostat off.
  const std::int32_t a = repeated ? groupn[1] : 0;
  const double dfa = pg - 1.0;
  // With 3 groups of 4 rows this is 3 * 2 = 6 under repeated measures and 12 - 3 = 9 without.
  const double dfe = repeated ? (a - 1.0) * (pg - 1.0) : double(M - pg);
  double ssbsub = 0;
  dostat(D, g, groupn, M, a, pg, r.sst, r.ssw, ssbsub);
  r.sse = r.ssw - ssbsub;
  const double error = repeated ? r.sse : r.ssw;
  // The within sum alone decides a zero for the plain design; under repeated measures the error
  // term does.
  if (r.ssw == 0 || (repeated && r.sse == 0)) {
    // The sums of squares are already filled in, while F stays 0 and p stays 1.
    r.zeroerror = true;
    return r;
  }
  r.F = ((r.sst - r.ssw) / dfa) / (error / dfe);
  blockedpermutations<char>(
      {&g}, M, P, progress, 1,
      [&] {
        if (repeated)
          shufflewithinsubjects(g, a, pg);
        else if (scheme == permutationscheme::transpositions)
          randomtranspositions(g, M);
        else
          fisheryatesshuffle(g, M);
      },
      [&](const TarrayI* h) {
        double sst = 0, ssw = 0, sb = 0;
        dostat(D, h[0], groupn, M, a, pg, sst, ssw, sb);
        const double e = repeated ? ssw - sb : ssw;
        // The test for e == 0 comes first so that the division by e is not reached then.
        return static_cast<char>(e == 0 || ((sst - ssw) / dfa) / (e / dfe) >= r.F);
      },
      [&](char reached) { r.count += reached; });
  r.p = permutationp(r.count, P);
  return r;
}

bool anosimlevel(const TarrayDD& c, TarrayI& h, std::int32_t n, std::int64_t swaps, std::int64_t P,
                 std::vector<double>& Rsum, double& R, const std::function<void(std::int64_t)>& progress) {
  std::int32_t nw = 0, nb = 0;
  double T = 0;
  anosimcounts(c, h, n, nw, nb, T);
  // Without a pair between groups there is no rb to compare; R, Rsum and h are left as they came.
  if (nb == 0) return false;
  double rb = 0, rw = 0;
  anosimranks(c, h, n, nw, nb, rb, rw, T);
  // R is set for this level alone, whereas Rsum accumulates over calls. The caller has to add up R
  // over the levels itself, since averagedanosimp divides both by the number of levels.
  R = anosimr(rb, rw, n);
  for (std::int64_t k = 1; k <= P; ++k) {
    if (progress) progress(k);
    randomtranspositions(h, n, swaps);
    anosimranks(c, h, n, nw, nb, rb, rw, T);
    Rsum[static_cast<std::size_t>(k - 1)] += anosimr(rb, rw, n);
  }
  return true;
}

double averagedanosimp(double& R, std::vector<double>& Rsum, std::int32_t levels) {
  // Sums are overwritten by means, so a second call would divide again. With 3 levels, an R of 1.2
  // becomes 0.4, and a permuted sum of 1.5 becomes 0.5 and counts.
  R = std::min(1.0, R / levels);
  std::int64_t count = 0;
  for (double& r : Rsum) {
    r = std::min(1.0, r / levels);
    if (r >= R) ++count;
  }
  // The size of Rsum is taken as the number of permutations, so spare entries would count as
  // permutations too.
  return permutationp(count, static_cast<std::int64_t>(Rsum.size()));
}

void lowerranks(const TarrayDD& c, std::int32_t n, TarrayDD& V, std::int32_t col) {
  // Pair (i, j) lands in row (i - 1)(i - 2)/2 + j, (4, 2) in row 5 for instance. The order is the
  // same for each column, so meanspearman compares like pairs row by row.
  std::int32_t k = 0;
  for (std::int32_t i = 2; i <= n; ++i)
    for (std::int32_t j = 1; j < i; ++j)
      V[++k][col] = c[i][j];
}

double meanspearman(const TarrayDD& V, std::int32_t K, std::int32_t L) {
  // For K = 3 this is 24; two columns in reverse order have S = 4 + 0 + 4 = 8 and give 1 - 48/24 =
  // -1.
  const double denominator = (static_cast<double>(K) * K - 1.0) * K;
  double sum = 0;
  std::int64_t pairs = 0;
  for (std::int32_t b1 = 2; b1 <= L; ++b1)
    for (std::int32_t b2 = 1; b2 < b1; ++b2) {
      double S = 0;
      for (std::int32_t k = 1; k <= K; ++k) {
        const double d = V[k][b1] - V[k][b2];
        S += d * d;
      }
      sum += 1.0 - 6.0 * S / denominator;
      ++pairs;
    }
  // L has to be at least 2, because the mean is taken over pairs of columns.
  return sum / static_cast<double>(pairs);
}

twowaysizes countlevels(const TarrayI& A, const TarrayI& B, std::int32_t M, std::int32_t nfacA,
                        std::int32_t nfacB) {
  twowaysizes s;
  s.nfacA = nfacA;
  s.nfacB = nfacB;
  s.nA = TarrayI(nfacA + 1, 0);
  s.nB = TarrayI(nfacB + 1, 0);
  s.nAB = TarrayII(nfacA + 1, nfacB + 1, 0);
  // The labels serve directly as indices, so they must lie in 1..nfacA and 1..nfacB; entry 0 stays
  // 0.
  for (std::int32_t i = 1; i <= M; ++i) {
    ++s.nA[A[i]];
    ++s.nB[B[i]];
    ++s.nAB[A[i]][B[i]];
  }
  return s;
}

twowaysums twowaysumsofsquares(const TarrayDD& D, const TarrayI& A, const TarrayI& B, std::int32_t M,
                               const twowaysizes& sizes) {
  const std::int32_t na = sizes.nfacA, nb = sizes.nfacB;
  // The sums of each level and cell first, divided by their sizes once at the end.
  std::vector<double> sa(static_cast<std::size_t>(na) + 1, 0.0), sb(static_cast<std::size_t>(nb) + 1, 0.0),
      sab(static_cast<std::size_t>(na + 1) * static_cast<std::size_t>(nb + 1), 0.0);
  double total = 0;
  for (std::int32_t i = 2; i <= M; ++i) {
    const auto row = D[i];
    const std::int32_t ai = A[i], bi = B[i];
    // Each pair is visited once, from its later row i, and adds to that row's level or cell only
    // where row j shares it.
    double inA = 0, inB = 0, inAB = 0;
    for (std::int32_t j = 1; j < i; ++j) {
      const double d = row[j];
      total += d;
      const bool sameA = A[j] == ai, sameB = B[j] == bi;
      if (sameA) inA += d;
      if (sameB) inB += d;
      if (sameA && sameB) inAB += d;
    }
    sa[static_cast<std::size_t>(ai)] += inA;
    sb[static_cast<std::size_t>(bi)] += inB;
    // Cell (a, b) is entry a * (nb + 1) + b of the flat array: with nb = 3, cell (2, 1) is entry
    // 9.
    sab[static_cast<std::size_t>(ai) * static_cast<std::size_t>(nb + 1) + static_cast<std::size_t>(bi)] +=
        inAB;
  }
  twowaysums r;
  r.sst = total / M;
  double withinA = 0, withinB = 0;
  // An empty level has no sum to add, and skipping it avoids a division by 0.
  for (std::int32_t a = 1; a <= na; ++a)
    if (sizes.nA[a] > 0) withinA += sa[static_cast<std::size_t>(a)] / sizes.nA[a];
  for (std::int32_t b = 1; b <= nb; ++b)
    if (sizes.nB[b] > 0) withinB += sb[static_cast<std::size_t>(b)] / sizes.nB[b];
  for (std::int32_t a = 1; a <= na; ++a)
    for (std::int32_t b = 1; b <= nb; ++b)
      if (sizes.nAB[a][b] > 0)
        r.ssr += sab[static_cast<std::size_t>(a) * static_cast<std::size_t>(nb + 1) +
                     static_cast<std::size_t>(b)] /
                 sizes.nAB[a][b];
  r.ssa = r.sst - withinA;
  r.ssb = r.sst - withinB;
  // Written out this is withinA + withinB - sst - ssr, so it can be negative when the cells differ
  // in size.
  r.ssab = r.sst - r.ssa - r.ssb - r.ssr;
  return r;
}

twowaypermanovaresult twowaypermanovatest(const TarrayDD& D, TarrayI& A, TarrayI& B, std::int32_t M,
                                          std::int32_t nfacA, std::int32_t nfacB, std::int64_t P,
                                          const std::function<void(std::int64_t)>& progress) {
  twowaypermanovaresult r;
  const twowaysizes sizes = countlevels(A, B, M, nfacA, nfacB);
  r.dfA = nfacA - 1;
  r.dfB = nfacB - 1;
  // Only the cells that hold rows have a mean of their own: an empty cell takes a degree of freedom
  // from neither the residual nor the interaction.
  std::int32_t cells = 0;
  for (std::int32_t a = 1; a <= nfacA; ++a)
    for (std::int32_t b = 1; b <= nfacB; ++b)
      if (sizes.nAB[a][b] > 0) ++cells;
  // A 3 x 2 design with one empty cell has 5 cells, hence 5 - 3 - 2 + 1 = 1 degree of freedom here
  // instead of 2; with 20 rows the residual keeps 15.
  r.dfAB = cells - nfacA - nfacB + 1;
  r.dfR = M - cells;
  r.ss = twowaysumsofsquares(D, A, B, M, sizes);
  if (r.ss.ssr == 0) {
    r.zeroerror = true;
    return r;
  }
  auto ratios = [&](const twowaysums& s, double& fa, double& fb, double& fab) {
    const double msr = s.ssr / r.dfR;
    fa = (s.ssa / r.dfA) / msr;
    fb = (s.ssb / r.dfB) / msr;
    fab = r.dfAB > 0 ? (s.ssab / r.dfAB) / msr : 0;
  };
  ratios(r.ss, r.FA, r.FB, r.FAB);
  // Which of the three F a permutation reaches, one bit each.
  blockedpermutations<int>(
      {&A, &B}, M, P, progress, 1,
      [&] {
        for (std::int32_t j = M; j >= 2; --j) {
          // One position serves both swaps, so the A and B labels of a row travel as a pair. Every
          // cell keeps its number of rows, and sizes fits each rearrangement.
          const std::int32_t b = randomposition(uniformrandom(), j);
          std::swap(A[b], A[j]);
          std::swap(B[b], B[j]);
        }
      },
      [&](const TarrayI* labels) {
        const twowaysums s = twowaysumsofsquares(D, labels[0], labels[1], M, sizes);
        if (s.ssr == 0) return 7;
        double fa = 0, fb = 0, fab = 0;
        ratios(s, fa, fb, fab);
        return (fa >= r.FA ? 1 : 0) | (fb >= r.FB ? 2 : 0) | (r.dfAB > 0 && fab >= r.FAB ? 4 : 0);
      },
      [&](int reached) {
        // A value of 5 adds one to cA and one to cAB but none to cB.
        r.cA += reached & 1;
        r.cB += (reached >> 1) & 1;
        r.cAB += (reached >> 2) & 1;
      });
  r.pA = permutationp(r.cA, P);
  r.pB = permutationp(r.cB, P);
  r.pAB = permutationp(r.cAB, P);
  return r;
}

std::int32_t findN(const TarrayDD& X, std::int32_t first, std::int32_t last, std::int32_t ncols) {
  // Going from the right drops trailing columns without known values, while gaps further left
  // stay: known values in columns 1 and 4 of 6 give 4.
  for (std::int32_t j = ncols; j >= 1; --j)
    for (std::int32_t i = first; i <= last; ++i)
      if (!ismissing(X[i][j])) return j;
  return 0;
}

bool standardize(TarrayDD& c, std::int32_t n) {
  const double a = static_cast<double>(n) * (n - 1) / 2;
  double sum = 0;
  for (std::int32_t i = 2; i <= n; ++i)
    for (std::int32_t j = 1; j < i; ++j)
      sum += c[i][j];
  const double mean = sum / a;
  double ss = 0;
  for (std::int32_t i = 2; i <= n; ++i)
    for (std::int32_t j = 1; j < i; ++j)
      ss += (c[i][j] - mean) * (c[i][j] - mean);
  const double s = std::sqrt(ss / (a - 1));
  // Written as a negation so that NaN fails too: n = 2 has a single element, and s is then the
  // root of 0/0.
  if (!(s > 0)) return false;
  // Only elements below the diagonal are read and each is read before it is replaced, so this
  // works in place. The mirrored half is needed by manteltest, whose swaps carry elements across
  // the diagonal.
  for (std::int32_t i = 2; i <= n; ++i)
    for (std::int32_t j = 1; j < i; ++j)
      c[j][i] = c[i][j] = (c[i][j] - mean) / s;
  return true;
}

double matrixcorr(const TarrayDD& c1, const TarrayDD& c2, std::int32_t n) {
  const double a = static_cast<double>(n) * (n - 1) / 2;
  double sum = 0;
  for (std::int32_t i = 2; i <= n; ++i)
    for (std::int32_t j = 1; j < i; ++j)
      sum += c1[i][j] * c2[i][j];
  // The divisor matches the one in standardize, so a standardized matrix against itself gives 1.
  return sum / (a - 1);
}

namespace {

double mantelr(const TarrayDD& c1, const TarrayDD& c2, const TarrayDD* c3, std::int32_t n, double r23) {
  const double r12 = matrixcorr(c1, c2, n);
  if (!c3) return r12;
  const double r13 = matrixcorr(c1, *c3, n);
  if (r13 == 1 || r23 == 1) return 0;
  return (r12 - r13 * r23) / (std::sqrt(1 - r13 * r13) * std::sqrt(1 - r23 * r23));
}

}  // namespace

mantelresult manteltest(TarrayDD& c1, const TarrayDD& c2, const TarrayDD* c3, std::int32_t n,
                        std::int64_t P, const std::function<void(std::int64_t)>& progress) {
  mantelresult r;
  // Only c1 is rearranged, so the correlation of c2 and c3 is taken once for all permutations.
  const double r23 = c3 ? matrixcorr(c2, *c3, n) : 0;
  r.R = mantelr(c1, c2, c3, n, r23);
  for (std::int64_t k = 1; k <= P; ++k) {
    if (progress) progress(k);
    for (std::int32_t t = 0; t < n; ++t) {
      const std::int32_t a = randomposition(uniformrandom(), n);
      const std::int32_t b = randomposition(uniformrandom(), n);
      // Swapping two rows and then the same two columns renames two objects: c1 stays symmetric
      // and its diagonal moves along. Doing only one of the two would mix distances of different
      // objects. c1 is left in its last arrangement.
      for (std::int32_t j = 1; j <= n; ++j)
        std::swap(c1[a][j], c1[b][j]);
      for (std::int32_t i = 1; i <= n; ++i)
        std::swap(c1[i][a], c1[i][b]);
    }
    if (mantelr(c1, c2, c3, n, r23) >= r.R) ++r.count;
  }
  r.p = permutationp(r.count, P);
  return r;
}

}  // namespace lumo
