// The sizes that matter to the callers: principal coordinates switches from the Jacobi solver to
// the QL solver at 501 objects, and principal components decompose tall data matrices.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "../tests/numlib/linalgtesting.h"
#include "numlib/eigen.h"
#include "numlib/svd.h"

using namespace lumo;
using lumo::test::randommatrix;
using lumo::test::randomsymmetric;

namespace {

void BM_jacobieigen(benchmark::State& state) {
  const int n = int(state.range(0));
  const TarrayDD input = randomsymmetric(n, 1);
  TarrayD d(n + 1);
  TarrayDD v(n + 1, n + 1);
  std::int32_t nrot = 0;
  for (auto _ : state) {
    // A fresh copy for each iteration keeps the solver's changes out of the next one. The copying
    // is timed too, but moves only n * n values.
    TarrayDD a = input;
    jacobieigen(a, n, d, v, nrot, false);
    benchmark::DoNotOptimize(d.data());
  }
  // Set after the loop, so it is the value left by the last call.
  state.counters["rotations"] = nrot;
}

void BM_eigensymmetric(benchmark::State& state) {
  const int n = int(state.range(0));
  // The same size and seed as in BM_jacobieigen, so both solvers are timed on the same matrix.
  const TarrayDD input = randomsymmetric(n, 1);
  TarrayD d;
  TarrayDD v(n + 1, n + 1);
  std::int32_t iter = 0;
  for (auto _ : state) {
    TarrayDD a = input;
    eigensymmetric(a, n, d, v, iter, true);
    benchmark::DoNotOptimize(d.data());
  }
}

void BM_svdecompose(benchmark::State& state) {
  // The first argument is the rows, the second the columns. w and v depend on the columns alone:
  // 2000 x 200 gives w 201 places and v 201 x 201, index 0 included.
  const int m = int(state.range(0)), n = int(state.range(1));
  const TarrayDD input = randommatrix(m, n, 2);
  TarrayD w(n + 1);
  TarrayDD v(n + 1, n + 1);
  for (auto _ : state) {
    TarrayDD a = input;
    std::int32_t err = 0;
    svdecompose(a, m, n, w, v, err, false, true);
    benchmark::DoNotOptimize(w.data());
  }
}

}  // namespace

// 500 is the last size before the switch, where the Jacobi solver has its largest matrix.
BENCHMARK(BM_jacobieigen)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_eigensymmetric)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_svdecompose)->Args({2000, 200})->Unit(benchmark::kMillisecond);
