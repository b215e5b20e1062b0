// Principal coordinates of Euclidean distances between rows of 10 normal deviates at 500 rows
// (cyclic Jacobi) and 2,000 rows (QL), the whole computation from data to sorted eigenvectors; and
// one non-metric MDS run from the principal coordinates start at 100 and 300 rows.
#include <benchmark/benchmark.h>

#include <random>

#include "analyses/ordination/nmdsUnit.h"
#include "guibench.h"
#include "numlib/distances.h"
#include "numlib/pcoord.h"

using namespace lumo;

namespace {

TarrayDD normaldata(int n, int m, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> normal;
  TarrayDD a(n + 1, m + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j)
      a[i][j] = normal(gen);
  return a;
}

void BM_pcoa(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const TarrayDD data = normaldata(n, 10, 1);
  for (auto _ : state) {
    TarrayDD carr(n + 1, n + 1), v;
    TarrayD d;
    std::int32_t err = 0;
    euclideandist(data, carr, n, 10, err);
    TarrayDD A = centreddistances(carr, n, 2);
    benchmark::DoNotOptimize(pcoeigen(A, n, d, v));
  }
}
BENCHMARK(BM_pcoa)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_nmdsrun(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const TarrayDD data = normaldata(n, 10, 2);
  TnmdsForm form(nullptr);
  std::int32_t err = 0;
  euclideandist(data, form.carr, n, 10, err);
  TarrayD x(n + 1), y(n + 1), z(n + 1);
  for (auto _ : state)
    form.mds(x, y, z, n, true);
}
BENCHMARK(BM_nmdsrun)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
