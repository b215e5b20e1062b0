// The multiple regression on a selection of 100,000 rows and 100 columns (one dependent, 99
// independent), and the multivariate multiple regression of 10 dependents on 40 independents over
// 10,000 rows with the Wilks test of every independent variable. bench/multiregress_lm.R times R on
// the same sizes.
#include <benchmark/benchmark.h>

#include "numlib/multifits.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// rows x cols of noise, each column leaning on the columns after it so that the fit has work to do.
TarrayDD makedata(int rows, int cols) {
  secondrandomseed(11);
  TarrayDD a(rows + 1, cols + 1);
  for (int r = 1; r <= rows; ++r) {
    for (int c = cols; c >= 1; --c) {
      a[r][c] = secondrandom() - 0.5;
      if (c < cols) a[r][c] += 0.3 * a[r][c + 1];
    }
  }
  return a;
}

void multipleregression(benchmark::State& state) {
  const int rows = 100000, cols = 100;
  const TarrayDD a = makedata(rows, cols);
  for (auto _ : state) {
    Tmultifit fit;
    benchmark::DoNotOptimize(multifit(a, rows, 1, 1, 2, cols - 1, fit));
    double s = 0;
    for (int j = 1; j <= cols; ++j)
      s += coefficientstats(fit, j, 1).p;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(multipleregression)->Unit(benchmark::kMillisecond);

void multivariatemultiple(benchmark::State& state) {
  const int rows = 10000, q = 10, p = 40;
  const TarrayDD a = makedata(rows, q + p);
  for (auto _ : state) {
    Tmultifit fit;
    multifit(a, rows, 1, q, q + 1, p, fit);
    const Tdeterminant detE = lufactordeterminant(fit.E, q);
    double s = 0;
    for (int j = 1; j <= p; ++j) {
      TarrayDD Hj, T(q + 1, q + 1);
      dropvariable(fit, j, Hj);
      for (int i = 1; i <= q; ++i)
        for (int l = 1; l <= q; ++l)
          T[i][l] = fit.E[i][l] + Hj[i][l];
      double lambda = 0;
      wilkslambda(detE, T, q, lambda);
      s += lambda;
    }
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(multivariatemultiple)->Unit(benchmark::kMillisecond);

}  // namespace
