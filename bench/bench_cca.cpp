// Constrained ordination with its permutation tests: canonical correspondence analysis of a seeded
// 100 x 300 table of Poisson(2) counts on 3 normal variables with 999 permutations, and redundancy
// analysis of 500 x 200 normal responses on 3 normal variables, whose compute always runs 999.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "numlib/constrained.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

TarrayDD normaltable(int rows, int cols, std::mt19937& gen) {
  std::normal_distribution<double> normal;
  TarrayDD a(rows + 1, cols + 1);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j)
      a[i][j] = normal(gen);
  return a;
}

void BM_ccapermutation(benchmark::State& state) {
  const int N = 100, P = 300, M = 3;
  std::mt19937 gen(1);
  std::poisson_distribution<int> poisson(2.0);
  TarrayDD Y(N + 1, P + 1);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= P; ++j)
      Y[i][j] = poisson(gen);
  const TarrayDD X = normaltable(N, M, gen);
  secondrandomseed(7);
  for (auto _ : state) {
    // Masses and the chi-square table as the window forms them (every total is non-zero here).
    TarrayD fi(N + 1), fj(P + 1), w(N + 1);
    double fpp = 0;
    for (int i = 1; i <= N; ++i)
      for (int j = 1; j <= P; ++j) {
        fi[i] += Y[i][j];
        fj[j] += Y[i][j];
        fpp += Y[i][j];
      }
    TarrayDD Qb(N + 1, P + 1);
    for (int i = 1; i <= N; ++i) {
      w[i] = fi[i] / fpp;
      for (int j = 1; j <= P; ++j)
        Qb[i][j] = (Y[i][j] * fpp - fi[i] * fj[j]) / (fpp * std::sqrt(fi[i] * fj[j]));
    }
    TarrayDD Xs, U;
    TarrayD lambda, p;
    ccastandardize(X, w, N, M, Xs);
    ccaaxes(Xs, w, Qb, N, M, P, lambda, &U);
    double trace = 0, tracep = 0;
    ccapermutation(X, w, Qb, N, M, P, M, lambda, 999, p, trace, tracep, {});
    benchmark::DoNotOptimize(tracep);
  }
}
BENCHMARK(BM_ccapermutation)->Unit(benchmark::kMillisecond);

void BM_rda(benchmark::State& state) {
  const int N = 500, P = 200, M = 3;
  std::mt19937 gen(2);
  TarrayDD Y = normaltable(N, P, gen), X = normaltable(N, M, gen);
  // Centred, as the window hands them on.
  for (TarrayDD* a : {&X, &Y}) {
    const int cols = static_cast<int>(a->width()) - 1;
    for (int j = 1; j <= cols; ++j) {
      double m = 0;
      for (int i = 1; i <= N; ++i)
        m += (*a)[i][j];
      for (int i = 1; i <= N; ++i)
        (*a)[i][j] -= m / N;
    }
  }
  const TarrayDD none(1, P + 1);
  secondrandomseed(7);
  for (auto _ : state) {
    Trdaresult r;
    std::int32_t err = 0;
    rdacompute(X, Y, none, N, M, P, 0, M, r, err, {});
    benchmark::DoNotOptimize(r.p);
  }
}
BENCHMARK(BM_rda)->Unit(benchmark::kMillisecond);

}  // namespace
