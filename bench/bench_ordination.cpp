// Principal coordinates of Euclidean distances between rows of 10 normal deviates at 500 rows
// (cyclic Jacobi) and 2,000 rows (QL), the whole computation from data to sorted eigenvectors; and
// one non-metric MDS run from the principal coordinates start at 100 and 300 rows, and the
// non-metric MDS window's eleven runs at 1,000 rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "analyses/ordination/nmdsUnit.h"
#include "guibench.h"
#include "numlib/distances.h"
#include "numlib/nonlinearembed.h"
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
BENCHMARK(BM_pcoa)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// UMAP's spectral start on the Euclidean distances of n points: only its two vectors are found.
void BM_umapspectralstart(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const TarrayDD data = normaldata(n, 10, 3);
  TarrayDD carr(n + 1, n + 1);
  std::int32_t err = 0;
  euclideandist(data, carr, n, 10, err);
  for (auto _ : state) {
    TarrayDD y(n + 1, 3);
    umap::SpectralEmbedding(carr, y, n, 15, false);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_umapspectralstart)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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

// The window's eleven runs on the generated community of 1,000 sites (tests/data, made and run
// through vegan by bench/nmds_metamds.R), Bray-Curtis. The counters are the best run's Kruskal
// stress beside metaMDS's best (0.0804718, its points in the last two columns) and the symmetric
// Procrustes correlation with those points.
void BM_nmdscommunity1000(benchmark::State& state) {
  const int n = 1000, species = 30;
  std::ifstream f(std::string(LUMO_BENCH_DATA) + "/nmds_community1000.txt");
  std::string line;
  std::getline(f, line);
  std::getline(f, line);
  TarrayDD data(n + 1, species + 1);
  TarrayD v1(n + 1), v2(n + 1), none;
  for (int i = 1; i <= n; ++i) {
    std::string name;
    double x = 0, y = 0;
    f >> name >> x >> y;
    for (int j = 1; j <= species; ++j)
      f >> data[i][j];
    f >> v1[i] >> v2[i];
  }
  TarrayDD carr;
  std::int32_t err = 0;
  braycurtisdist(data, carr, n, species, err, true);
  TnmdsForm::Tbestrun best;
  for (auto _ : state)
    best = TnmdsForm::bestrun(carr, n, 2, {});
  state.counters["kruskal"] = TnmdsForm::kruskalstress(best.vec1, best.vec2, none, 2, carr, n);
  state.counters["vegan"] = TnmdsForm::kruskalstress(v1, v2, none, 2, carr, n);
  auto centred = [n](const TarrayD& v) {
    std::vector<double> u(v.begin() + 1, v.end());
    double m = 0;
    for (double x : u)
      m += x / n;
    for (double& x : u)
      x -= m;
    return u;
  };
  const std::vector<double> x1 = centred(best.vec1), x2 = centred(best.vec2), y1 = centred(v1),
                            y2 = centred(v2);
  auto dot = [](const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      s += a[i] * b[i];
    return s;
  };
  const double sx = std::sqrt(dot(x1, x1) + dot(x2, x2)), sy = std::sqrt(dot(y1, y1) + dot(y2, y2));
  const double a = dot(x1, y1) / (sx * sy), b = dot(x1, y2) / (sx * sy), c = dot(x2, y1) / (sx * sy),
               d = dot(x2, y2) / (sx * sy);
  state.counters["procrustes"] = std::sqrt(a * a + b * b + c * c + d * d + 2 * std::fabs(a * d - b * c));
}
BENCHMARK(BM_nmdscommunity1000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
