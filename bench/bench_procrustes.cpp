// The 2-D Procrustes fit of 1,000 configurations of 50 landmarks and the 3-D fit of 500 of 30, each
// configuration a random similarity transform of one base shape with noise added. The same
// configurations in R: LUMO_PROCRUSTES_EXPORT=/tmp/procrustes build/bench_procrustes, then
// Rscript bench/procrustes_procgpa.R /tmp/procrustes
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <random>
#include <string>

#include "numlib/procrustes.h"

using namespace lumo;

namespace {

// M configurations of N landmarks in dim dimensions: the base shape turned about a random axis by
// a random angle, scaled by 0.5 to 2, moved, and every coordinate given noise of 2% of the base.
TarrayDD configurations(int M, int N, int dim, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(0, 1);
  TarrayDD base(N + 1, dim + 1), X(M + 1, dim * N + 1);
  for (int j = 1; j <= N; ++j)
    for (int d = 1; d <= dim; ++d)
      base[j][d] = normal(gen);
  for (int i = 1; i <= M; ++i) {
    double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double a = 2 * std::numbers::pi * uniform(gen), c = std::cos(a), s = std::sin(a);
    if (dim == 2) {
      R[0][0] = c, R[0][1] = -s, R[1][0] = s, R[1][1] = c;
    } else {
      // Rodrigues' rotation about a random unit axis.
      double u[3] = {normal(gen), normal(gen), normal(gen)};
      const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
      for (double& v : u)
        v /= len;
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
          const double cross = r == k ? 0 : ((k - r + 3) % 3 == 1 ? -u[3 - r - k] : u[3 - r - k]);
          R[r][k] = (r == k ? c : 0) + (1 - c) * u[r] * u[k] + s * cross;
        }
    }
    const double scale = 0.5 + 1.5 * uniform(gen);
    double shift[3];
    for (double& v : shift)
      v = 10 * normal(gen);
    for (int j = 1; j <= N; ++j)
      for (int r = 0; r < dim; ++r) {
        double v = 0;
        for (int k = 0; k < dim; ++k)
          v += R[r][k] * base[j][k + 1];
        X[i][dim * (j - 1) + r + 1] = scale * v + shift[r] + 0.02 * normal(gen);
      }
  }
  return X;
}

// Writes the configurations for the R script, one per line.
void exportconfigurations(const TarrayDD& X, int M, int n, const std::string& path) {
  std::ofstream out(path);
  out.precision(17);
  for (int i = 1; i <= M; ++i)
    for (int c = 1; c <= n; ++c)
      out << X[i][c] << (c == n ? '\n' : '\t');
}

void BM_procrustes2d(benchmark::State& state) {
  const int M = 1000, N = 50;
  const TarrayDD data = configurations(M, N, 2, 1);
  if (const char* path = std::getenv("LUMO_PROCRUSTES_EXPORT"))
    exportconfigurations(data, M, 2 * N, std::string(path) + "2d.txt");
  int iterations = 0;
  for (auto _ : state) {
    TarrayDD X = data;
    TarrayD S;
    iterations = procrustes2d(X, M, N, Tprocrustesoptions{}, S);
  }
  state.counters["fit iterations"] = iterations;
}
BENCHMARK(BM_procrustes2d)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_procrustes3d(benchmark::State& state) {
  const int M = 500, N = 30;
  const TarrayDD data = configurations(M, N, 3, 2);
  if (const char* path = std::getenv("LUMO_PROCRUSTES_EXPORT"))
    exportconfigurations(data, M, 3 * N, std::string(path) + "3d.txt");
  for (auto _ : state) {
    TarrayDD X = data;
    TarrayD S;
    benchmark::DoNotOptimize(procrustes3d(X, M, N, Tprocrustesoptions{}, S));
  }
}
BENCHMARK(BM_procrustes3d)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
