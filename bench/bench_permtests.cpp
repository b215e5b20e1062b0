#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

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

// Bray-Curtis of the counts against Euclidean distances of 200 x 3 normal values (written to
// $LUMO_PERMTESTS_EXPORT with ".xyz" appended).
void BM_mantel200(benchmark::State& state) {
  setrandomseed(-3);
  TarrayDD xyz(rows + 1, 4, 0.0);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= 3; ++j)
      xyz[i][j] = normalrandom();
  if (const char* path = std::getenv("LUMO_PERMTESTS_EXPORT")) {
    std::ofstream out(std::string(path) + ".xyz");
    for (int i = 1; i <= rows; ++i)
      out << xyz[i][1] << '\t' << xyz[i][2] << '\t' << xyz[i][3] << '\n';
  }
  for (auto _ : state) {
    TarrayDD c1 = braycurtis(), c2(rows + 1, rows + 1, 0.0);
    std::int32_t err = 0;
    euclideandist(xyz, c2, rows, 3, err);
    standardize(c1, rows);
    standardize(c2, rows);
    setrandomseed(-2);
    benchmark::DoNotOptimize(manteltest(c1, c2, nullptr, rows, permutations));
  }
}

}  // namespace

BENCHMARK(BM_anosim200x50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_permanova200x50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mantel200)->Unit(benchmark::kMillisecond);
