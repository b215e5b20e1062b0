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
                              const std::function<void(std::int64_t)>& progress,
                              permutationscheme scheme) {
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

}  // namespace lumo
