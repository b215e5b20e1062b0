#include "numlib/permtests.h"

#include <algorithm>
#include <cmath>

#include "numlib/randomgenerators.h"

namespace lumo {

std::int32_t randomposition(double u, std::int32_t n) {
  return 1 + static_cast<std::int32_t>(std::trunc(u * n));
}

void fisheryatesshuffle(TarrayI& g, std::int32_t n) {
  for (std::int32_t j = n; j >= 2; --j) {
    const std::int32_t a = randomposition(uniformrandom(), j);
    std::swap(g[a], g[j]);
  }
}

void randomtranspositions(TarrayI& h, std::int32_t n) {
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t a = randomposition(uniformrandom(), n);
    const std::int32_t b = randomposition(uniformrandom(), n);
    std::swap(h[a], h[b]);
  }
}

double permutationp(std::int64_t c, std::int64_t P) {
  return (static_cast<double>(c) + 1.0) / (static_cast<double>(std::max<std::int64_t>(P, 0)) + 1.0);
}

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
  for (std::int64_t k = 1; k <= P; ++k) {
    if (progress && k % 1000 == 0) progress(k);
    if (scheme == permutationscheme::shuffle)
      fisheryatesshuffle(g, n);
    else
      randomtranspositions(g, n);
    double rb = 0, rw = 0;
    anosimranks(c, g, n, nw, nb, rb, rw, T);
    if (anosimr(rb, rw, n) >= r.R) ++r.count;
  }
  r.p = permutationp(r.count, P);
  return r;
}

void dostat(const TarrayDD& D, const TarrayI& group, const TarrayI& groupn, std::int32_t M, std::int32_t a,
            std::int32_t k, double& sst, double& ssw, double& ssbsub) {
  double total = 0, within = 0, subjects = 0;
  for (std::int32_t i = 2; i <= M; ++i) {
    const auto row = D[i];
    const std::int32_t gi = group[i];
    const double ni = groupn[gi];
    for (std::int32_t j = 1; j < i; ++j) {
      total += row[j];
      if (group[j] == gi) within += row[j] / ni;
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
      const std::int32_t b = randomposition(uniformrandom(), c) - 1;
      std::swap(g[b * a + s], g[(c - 1) * a + s]);
    }
}

}  // namespace

permanovaresult permanovatest(const TarrayDD& D, TarrayI& g, const TarrayI& groupn, std::int32_t M,
                              std::int32_t pg, bool repeated, std::int64_t P,
                              const std::function<void(std::int64_t)>& progress, permutationscheme scheme) {
  permanovaresult r;
  const std::int32_t a = repeated ? groupn[1] : 0;
  const double dfa = pg - 1.0;
  const double dfe = repeated ? (a - 1.0) * (pg - 1.0) : double(M - pg);
  double ssbsub = 0;
  dostat(D, g, groupn, M, a, pg, r.sst, r.ssw, ssbsub);
  r.sse = r.ssw - ssbsub;
  const double error = repeated ? r.sse : r.ssw;
  // The within sum alone decides a zero for the plain design; under repeated measures the error
  // term does.
  if (r.ssw == 0 || (repeated && r.sse == 0)) {
    r.zeroerror = true;
    return r;
  }
  r.F = ((r.sst - r.ssw) / dfa) / (error / dfe);
  for (std::int64_t k = 1; k <= P; ++k) {
    if (progress && k % 1000 == 0) progress(k);
    if (repeated)
      shufflewithinsubjects(g, a, pg);
    else if (scheme == permutationscheme::transpositions)
      randomtranspositions(g, M);
    else
      fisheryatesshuffle(g, M);
    double sst = 0, ssw = 0, sb = 0;
    dostat(D, g, groupn, M, a, pg, sst, ssw, sb);
    const double e = repeated ? ssw - sb : ssw;
    if (e == 0 || ((sst - ssw) / dfa) / (e / dfe) >= r.F) ++r.count;
  }
  r.p = permutationp(r.count, P);
  return r;
}

std::int32_t findN(const TarrayDD& X, std::int32_t first, std::int32_t last, std::int32_t ncols) {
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
  if (!(s > 0)) return false;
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
                        std::int64_t P) {
  mantelresult r;
  const double r23 = c3 ? matrixcorr(c2, *c3, n) : 0;
  r.R = mantelr(c1, c2, c3, n, r23);
  for (std::int64_t k = 1; k <= P; ++k) {
    for (std::int32_t t = 0; t < n; ++t) {
      const std::int32_t a = randomposition(uniformrandom(), n);
      const std::int32_t b = randomposition(uniformrandom(), n);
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
