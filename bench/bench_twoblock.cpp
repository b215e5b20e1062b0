// Discriminant analysis with its leave-one-out classification at 2,000 rows of 10 normal variables
// in 3 groups, and the two-block partial least squares permutation test at 1,000 rows with two
// blocks of 50 normal variables and 999 rounds. bench/pls_permutations.R times the same 999 rounds
// in R.
#include <benchmark/benchmark.h>

#include <random>

#include "numlib/discriminant.h"
#include "numlib/randomgenerators.h"
#include "numlib/twoblockpls.h"

using namespace lumo;

namespace {

TarrayDD normaltable(int rows, int cols, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> normal;
  TarrayDD a(rows + 1, cols + 1);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j)
      a[i][j] = normal(gen);
  return a;
}

void BM_ldajackknife(benchmark::State& state) {
  const int n = 2000, mk = 10, ng = 3;
  TarrayDD data = normaltable(n, mk, 1);
  TarrayI groups(n + 1);
  for (int i = 1; i <= n; ++i) {
    groups[i] = 1 + (i - 1) % ng;
    // Groups apart on the first two variables, so that the classification has something to find.
    data[i][1] += groups[i];
    data[i][2] -= 0.5 * groups[i];
  }
  for (auto _ : state) {
    TarrayDD B = data;
    Tcvaresult r;
    benchmark::DoNotOptimize(canonicalvariates(B, n, mk, groups, ng, r));
  }
}
BENCHMARK(BM_ldajackknife)->Unit(benchmark::kMillisecond);

void BM_plspermutation(benchmark::State& state) {
  const int M = 1000, p1 = 50, p2 = 50;
  TarrayDD arr = normaltable(M, p1 + p2, 2);
  for (int j = 1; j <= p1 + p2; ++j) {
    double m = 0;
    for (int i = 1; i <= M; ++i)
      m += arr[i][j];
    for (int i = 1; i <= M; ++i)
      arr[i][j] -= m / M;
  }
  TarrayI identity(M + 1);
  for (int k = 1; k <= M; ++k)
    identity[k] = k;
  TarrayDD R12, F1, F2;
  TarrayD D, p;
  plscovar(arr, M, p1, p2, identity, R12);
  plsdecompose(R12, p1, p2, F1, D, F2, true);
  setrandomseed(-2);
  for (auto _ : state) {
    plspermutationtest(arr, M, p1, p2, D, 999, p);
    benchmark::DoNotOptimize(p[1]);
  }
}
BENCHMARK(BM_plspermutation)->Unit(benchmark::kMillisecond);

}  // namespace
