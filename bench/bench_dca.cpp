// Detrended correspondence analysis of a seeded 1,000 x 400 table of Poisson(1) counts (the rows and
// columns left empty dropped), from the turned table to the integer scores, with detrending and
// rescaling on and, for comparison, as plain reciprocal averaging.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "numlib/dca.h"

using namespace lumo;

namespace {

// dcarr[j][i]: species j in sample i, as the window hands the table on.
struct poissontable {
  TarrayDD dcarr;
  int species = 0, samples = 0;
};

poissontable poissoncounts(int rows, int cols, unsigned seed) {
  std::mt19937 gen(seed);
  std::poisson_distribution<int> poisson(1.0);
  std::vector<std::vector<int>> x(rows, std::vector<int>(cols));
  std::vector<int> rowsum(rows), colsum(cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      x[i][j] = poisson(gen);
      rowsum[i] += x[i][j];
      colsum[j] += x[i][j];
    }
  std::vector<int> keptrows, keptcols;
  for (int i = 0; i < rows; ++i)
    if (rowsum[i] > 0) keptrows.push_back(i);
  for (int j = 0; j < cols; ++j)
    if (colsum[j] > 0) keptcols.push_back(j);
  poissontable t;
  t.samples = static_cast<int>(keptrows.size());
  t.species = static_cast<int>(keptcols.size());
  t.dcarr = TarrayDD(t.species + 1, t.samples + 1);
  for (int i = 1; i <= t.samples; ++i)
    for (int j = 1; j <= t.species; ++j)
      t.dcarr[j][i] = x[keptrows[i - 1]][keptcols[j - 1]];
  return t;
}

void BM_dca(benchmark::State& state) {
  const poissontable t = poissoncounts(1000, 400, 1);
  const int ira = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Tdetrendcomputation dca(t.dcarr, t.species, t.samples, ira, 30);
    benchmark::DoNotOptimize(dca.run());
  }
}
BENCHMARK(BM_dca)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
