#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "numlib/distances.h"
#include "numlib/matrixhelpers.h"
#include "numlib/permtests.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

constexpr int rows = 200, columns = 50, groups = 4, permutations = 9999;

// Poisson(3) by multiplying uniform deviates until the product falls below e^-3.
int poisson3() {
  const double limit = std::exp(-3.0);
  int k = 0;
  for (double p = uniformrandom(); p > limit; p *= uniformrandom())
    ++k;
  return k;
}

// The seeded table of counts, written as tab-separated text to $LUMO_PERMTESTS_EXPORT when that is
// set, for the same test in R.
const TarrayDD& table() {
  static const TarrayDD X = [] {
    setrandomseed(-2);
    TarrayDD x(rows + 1, columns + 1, 0.0);
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= columns; ++j)
        x[i][j] = poisson3();
    if (const char* path = std::getenv("LUMO_PERMTESTS_EXPORT")) {
      std::ofstream out(path);
      for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j)
          out << x[i][j] << (j == columns ? '\n' : '\t');
    }
    return x;
  }();
  return X;
}

TarrayI labels() {
  TarrayI g(rows + 1, 0);
  for (int i = 1; i <= rows; ++i)
    g[i] = 1 + (i - 1) / (rows / groups);
  return g;
}

TarrayDD braycurtis() {
  TarrayDD d(rows + 1, rows + 1, 0.0);
  std::int32_t err = 0;
  braycurtisdist(table(), d, rows, columns, err, true);
  return d;
}

void BM_anosim200x50(benchmark::State& state) {
  for (auto _ : state) {
    TarrayDD c = braycurtis();
    rankdistances(c, rows);
    TarrayI g = labels();
    setrandomseed(-2);
    benchmark::DoNotOptimize(anosimtest(c, g, rows, permutations, permutationscheme::shuffle));
  }
}

void BM_permanova200x50(benchmark::State& state) {
  TarrayI groupn(groups + 1, rows / groups);
  groupn[0] = 0;
  for (auto _ : state) {
    TarrayDD D = braycurtis();
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= rows; ++j)
        D[i][j] *= D[i][j];
    TarrayI g = labels();
    setrandomseed(-2);
    benchmark::DoNotOptimize(permanovatest(D, g, groupn, rows, groups, false, permutations));
  }
}

}  // namespace

BENCHMARK(BM_anosim200x50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_permanova200x50)->Unit(benchmark::kMillisecond);
