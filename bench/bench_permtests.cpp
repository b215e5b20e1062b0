/*
 * Times permutation tests of 9,999 rounds on seeded tables of Poisson counts with balanced group
 * labels. The 200-row runs rebuild their distances in every iteration, so that work is part of
 * their figures; the 3,000-row runs prepare the matrix before the loop and time the test alone.
 * Both tables are made on first use and then shared, and making one reseeds and advances the
 * common generator. For that reason every iteration sets the seed again once its table exists, and
 * so repeats the same draws. Rows and columns count from 1, with element 0 as padding.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "numlib/dispersion.h"
#include "numlib/distances.h"
#include "numlib/matrixhelpers.h"
#include "numlib/pcoord.h"
#include "numlib/permtests.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// groups has to divide rows: with 3 groups the size would be 66, and row 200 would get label 1 +
// 199 / 66 = 4.
constexpr int rows = 200, columns = 50, groups = 4, permutations = 9999;

// Poisson(3) by multiplying uniform deviates until the product falls below e^-3.
int poisson3() {
  const double limit = std::exp(-3.0);
  // k counts the products still above e^-3, about 0.0498: deviates 0.5, 0.2, 0.3 give 0.5, 0.1,
  // 0.03 and so k = 2. A count of k uses k + 1 deviates.
  int k = 0;
  for (double p = uniformrandom(); p > limit; p *= uniformrandom())
    ++k;
  return k;
}

// A seeded table of n rows of Poisson(3) counts, written as tab-separated text to
// $LUMO_PERMTESTS_EXPORT (with suffix appended) when that is set, for the same test in R.
TarrayDD counts(int n, std::int32_t seed, const std::string& suffix) {
  setrandomseed(seed);
  TarrayDD x(n + 1, columns + 1, 0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= columns; ++j)
      x[i][j] = poisson3();
  if (const char* path = std::getenv("LUMO_PERMTESTS_EXPORT")) {
    std::ofstream out(std::string(path) + suffix);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= columns; ++j)
        out << x[i][j] << (j == columns ? '\n' : '\t');
  }
  return x;
}

const TarrayDD& table() {
  static const TarrayDD X = counts(rows, -2, "");
  return X;
}

TarrayI labels() {
  TarrayI g(rows + 1, 0);
  // Integer division makes blocks of 50: row 50 gives 1 + 49 / 50 = 1, row 51 gives 1 + 50 / 50 =
  // 2.
  for (int i = 1; i <= rows; ++i)
    g[i] = 1 + (i - 1) / (rows / groups);
  return g;
}

// The second factor: five levels of 10 rows within each group of 50.
TarrayI sublevels() {
  TarrayI b(rows + 1, 0);
  // Row 61 gives 1 + (60 % 50) / 10 = 2. The levels repeat in each group, so the two factors are
  // crossed with 10 rows in each cell.
  for (int i = 1; i <= rows; ++i)
    b[i] = 1 + ((i - 1) % (rows / groups)) / 10;
  return b;
}

// Returns a fresh matrix on each call, because the callers overwrite it with ranks, squares or
// standardized values.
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
  // The fill also put 50 into element 0; only elements 1 to 4 are group sizes.
  groupn[0] = 0;
  for (auto _ : state) {
    TarrayDD D = braycurtis();
    // PERMANOVA partitions sums of squared distances, so the whole matrix is squared in place
    // first.
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= rows; ++j)
        D[i][j] *= D[i][j];
    TarrayI g = labels();
    setrandomseed(-2);
    benchmark::DoNotOptimize(permanovatest(D, g, groupn, rows, groups, false, permutations));
  }
}

void BM_twowaypermanova200x50(benchmark::State& state) {
  for (auto _ : state) {
    TarrayDD D = braycurtis();
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= rows; ++j)
        D[i][j] *= D[i][j];
    TarrayI A = labels(), B = sublevels();
    setrandomseed(-2);
    benchmark::DoNotOptimize(twowaypermanovatest(D, A, B, rows, groups, 5, permutations));
  }
}

// The whole overall test: distances, principal coordinates, distances to centroids, permutations.
void BM_permdisp200x50(benchmark::State& state) {
  TarrayI groupn(groups + 1, rows / groups);
  groupn[0] = 0;
  for (auto _ : state) {
    TarrayDD A = centreddistances(braycurtis(), rows, 2);
    TarrayD d;
    TarrayDD v;
    pcoeigen(A, rows, d, v);
    const TarrayI g0 = labels();
    // The distances to the centroids are computed once, from the observed labels. dispersiontest
    // receives z and no coordinates, so its permutations work on these values.
    const TarrayD z = centroiddistances(v, d, rows, dispersionaxes(d, rows, columns), g0, groups, groupn);
    TarrayI g = g0;
    setrandomseed(-2);
    benchmark::DoNotOptimize(dispersiontest(z, g, rows, groups, groupn, permutations));
  }
}

// Two-way ANOSIM, both factors: A within the 5 levels of B (40 rows each), B within the 4 groups.
void BM_twowayanosim200x50(benchmark::State& state) {
  const TarrayDD X = table();
  const TarrayI A = labels(), B = sublevels();
  // Tests one factor within each level of the other: the rows of a level get their own distances,
  // ranks and R. Rsum has one element per permutation and passes from level to level without a
  // reset, as R is summed alongside it; averagedanosimp then gets both sums and the number of
  // levels.
  auto factor = [&](const TarrayI& levels, int nlevels, const TarrayI& tested) {
    std::vector<double> Rsum(permutations, 0.0);
    double R = 0;
    for (int b = 1; b <= nlevels; ++b) {
      std::vector<int> members;
      for (int i = 1; i <= rows; ++i)
        if (levels[i] == b) members.push_back(i);
      const int n = static_cast<int>(members.size());
      TarrayDD x(n + 1, columns + 1, 0.0), c(n + 1, n + 1, 0.0);
      TarrayI h(n + 1, 0);
      for (int r = 0; r < n; ++r) {
        // members counts from 0 and the arrays from 1, hence r + 1. h carries the labels of the
        // tested factor for just these rows.
        h[r + 1] = tested[members[static_cast<std::size_t>(r)]];
        for (int j = 1; j <= columns; ++j)
          x[r + 1][j] = X[members[static_cast<std::size_t>(r)]][j];
      }
      std::int32_t err = 0;
      braycurtisdist(x, c, n, columns, err, true);
      // Ranking follows the selection, so ranks are among the level's own pairs: 780 for 40 rows,
      // 1,225 for 50.
      rankdistances(c, n);
      double Rb = 0;
      anosimlevel(c, h, n, rows, permutations, Rsum, Rb);
      R += Rb;
    }
    return averagedanosimp(R, Rsum, nlevels);
  };
  for (auto _ : state) {
    // One seed serves both factors; the second continues the sequence where the first stopped.
    setrandomseed(-2);
    benchmark::DoNotOptimize(factor(B, 5, A));
    benchmark::DoNotOptimize(factor(A, groups, B));
  }
}

// Bray-Curtis of the counts against Euclidean distances of 200 x 3 normal values (written to
// $LUMO_PERMTESTS_EXPORT with ".xyz" appended).
void BM_mantel200(benchmark::State& state) {
  // The normal values are drawn before the first call of braycurtis(), which may reseed the
  // generator to build the table.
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

// The one-way tests at 3,000 samples: a seeded table of Poisson(3) counts of 50 species (written to
// $LUMO_PERMTESTS_EXPORT with ".3000" appended), Bray-Curtis, four groups of 750, 9,999
// permutations. Their statistics are evaluated on all cores.
constexpr int bigrows = 3000;

// Holds about 9 million elements until the program ends, so both 3,000-row tests share one
// computation; they copy it before changing it.
const TarrayDD& bigdistances() {
  static const TarrayDD d = [] {
    const TarrayDD x = counts(bigrows, -5, ".3000");
    TarrayDD r(bigrows + 1, bigrows + 1, 0.0);
    std::int32_t err = 0;
    braycurtisdist(x, r, bigrows, columns, err, true);
    return r;
  }();
  return d;
}

TarrayI biglabels() {
  TarrayI g(bigrows + 1, 0);
  for (int i = 1; i <= bigrows; ++i)
    g[i] = 1 + (i - 1) / (bigrows / groups);
  return g;
}

void BM_anosim3000(benchmark::State& state) {
  TarrayDD c = bigdistances();
  // Ranking overwrites c, so it is done once on the copy, outside the timed loop.
  rankdistances(c, bigrows);
  for (auto _ : state) {
    TarrayI g = biglabels();
    setrandomseed(-2);
    const anosimresult r = anosimtest(c, g, bigrows, permutations, permutationscheme::shuffle);
    state.counters["R"] = r.R;
    state.counters["p"] = r.p;
  }
}

void BM_permanova3000(benchmark::State& state) {
  TarrayDD D = bigdistances();
  for (int i = 1; i <= bigrows; ++i)
    for (int j = 1; j <= bigrows; ++j)
      D[i][j] *= D[i][j];
  TarrayI groupn(groups + 1, bigrows / groups);
  groupn[0] = 0;
  for (auto _ : state) {
    TarrayI g = biglabels();
    setrandomseed(-2);
    const permanovaresult r = permanovatest(D, g, groupn, bigrows, groups, false, permutations);
    state.counters["F"] = r.F;
    state.counters["p"] = r.p;
  }
}

}  // namespace

// Wall-clock time is reported because the work is spread over threads, which the main thread's CPU
// time would leave out.
BENCHMARK(BM_anosim3000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_permanova3000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_anosim200x50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_permanova200x50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mantel200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_twowaypermanova200x50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_permdisp200x50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_twowayanosim200x50)->Unit(benchmark::kMillisecond);
