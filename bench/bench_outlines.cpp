// The tangent-angle analysis of outlines: the preparation (SUBFIT) and coefficients (SUBPOS) of
// 1000 outlines of 500 points; the start-point matching (HMATCH, HTREE) of 200 sand grains (R's
// shapes::sand, tests/data/sand.txt, cycled) each started at a random point; and the eigenshape
// search for the number of resampled points on 50 jagged outlines of 2000 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numlib/hangle.h"
#include "numlib/outline.h"

using namespace lumo;

namespace {

constexpr double pi = std::numbers::pi;

// n points of a smooth random star, counter-clockwise.
TarrayD starpoints(int n, std::mt19937& gen) {
  std::uniform_real_distribution<double> phase(0, 2 * pi);
  const double p3 = phase(gen), p5 = phase(gen);
  TarrayD v(2 * n + 1);
  for (int k = 0; k < n; ++k) {
    const double t = 2 * pi * k / n, r = 1 + 0.2 * std::cos(3 * t + p3) + 0.1 * std::cos(5 * t + p5);
    v[2 * k + 1] = r * std::cos(t);
    v[2 * k + 2] = r * std::sin(t);
  }
  return v;
}

void BM_subfitsubpos(benchmark::State& state) {
  std::mt19937 gen(1);
  std::vector<TarrayD> outlines;
  for (int i = 0; i < 1000; ++i)
    outlines.push_back(starpoints(500, gen));
  for (auto _ : state) {
    Thanglerun run;
    hanglestart(run);
    Thangleoutline o;
    TarrayD re, im, work;
    for (const TarrayD& v : outlines) {
      SUBFIT(run, v, 1000, 5, 0, 1024, "S", o);
      SUBPOS(0, 25, 1024, o.AOUT, re, im, work);
    }
    benchmark::DoNotOptimize(re[3]);
  }
}
BENCHMARK(BM_subfitsubpos)->Unit(benchmark::kMillisecond);

// The coefficients of 200 grains, each started at a random point, normalised as the matching
// expects (INDEX 0 for HMATCH, 5 for HTREE).
void sandcoefficients(int INDEX, TarrayDD& re, TarrayDD& im) {
  std::ifstream f(std::string(LUMO_BENCH_DATA) + "/sand.txt");
  std::string line;
  std::getline(f, line);
  std::vector<std::vector<double>> grains;
  while (std::getline(f, line)) {
    std::istringstream cells(line);
    std::string group;
    cells >> group;
    std::vector<double> xy;
    for (double v; cells >> v;)
      xy.push_back(v);
    grains.push_back(xy);
  }
  constexpr int Nr = 200;
  std::mt19937 gen(2);
  re = TarrayDD(Nr + 1, 511);
  im = TarrayDD(Nr + 1, 511);
  Thanglerun run;
  hanglestart(run);
  Thangleoutline o;
  TarrayD r, i, work;
  for (int g = 1; g <= Nr; ++g) {
    const std::vector<double>& xy = grains[(g - 1) % grains.size()];
    const int n = static_cast<int>(xy.size() / 2), start = std::uniform_int_distribution<int>(0, n - 1)(gen);
    TarrayD v(2 * n + 1);
    for (int k = 0; k < n; ++k) {
      v[2 * k + 1] = xy[2 * ((k + start) % n)];
      v[2 * k + 2] = xy[2 * ((k + start) % n) + 1];
    }
    SUBFIT(run, v, 2 * n, 5, 0, 1024, "S", o);
    SUBPOS(INDEX, 25, 1024, o.AOUT, r, i, work);
    for (int q = 1; q <= 23; ++q) {
      re[g][q] = r[q + 2];
      im[g][q] = i[q + 2];
    }
  }
}

void BM_hmatch(benchmark::State& state) {
  TarrayDD re0, im0;
  sandcoefficients(0, re0, im0);
  for (auto _ : state) {
    TarrayDD re = re0, im = im0;
    HMATCH(1024, 25, 200, re, im);
    benchmark::DoNotOptimize(re[1][1]);
  }
}
BENCHMARK(BM_hmatch)->Unit(benchmark::kMillisecond);

// Goal: under 10 s on one core.
void BM_htree(benchmark::State& state) {
  TarrayDD re0, im0;
  sandcoefficients(5, re0, im0);
  for (auto _ : state) {
    TarrayDD re = re0, im = im0;
    HTREE(1024, 25, 200, re, im);
    benchmark::DoNotOptimize(re[1][1]);
  }
}
BENCHMARK(BM_htree)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_eigenshapepoints(benchmark::State& state) {
  constexpr int M = 50, n = 2000;
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> jitter(-0.05, 0.05);
  TarrayDD data(M + 1, 2 * n + 1);
  for (int m = 1; m <= M; ++m)
    for (int k = 0; k < n; ++k) {
      const double t = 2 * pi * k / n, r = 1 + jitter(gen);
      data[m][2 * k + 1] = r * std::cos(t);
      data[m][2 * k + 2] = r * std::sin(t);
    }
  for (auto _ : state)
    benchmark::DoNotOptimize(eigenshapepoints(data, M, n));
}
BENCHMARK(BM_eigenshapepoints)->Unit(benchmark::kMillisecond);

}  // namespace
