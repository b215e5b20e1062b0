/*
 * Times levmarfit on two fixed, noise-free or deterministically scattered curves of 1000 points.
 * Each benchmark pairs a data set with a model number and a starting guess, and fitloop runs the
 * fit again and again from that guess. Data arrays count from 1, hence their length of 1001, while
 * the parameters count from 0.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "numlib/levenbergUnit.h"

using namespace lumo;

namespace {

struct points {
  TarrayD x, y;
};

// The UMAP command's kernel data: 1 up to 0.1, then exp(-(x - 0.1)), on 1000 points over [0, 3].
points umapdata() {
  points d{TarrayD(1001), TarrayD(1001)};
  for (int i = 1; i <= 1000; ++i) {
    d.x[i] = 3.0 * (i - 1) / 999;
    // The flat part ends between points: i = 34 gives x = 0.0991 and y = 1, i = 35 gives x =
    // 0.1021 and y = exp(-0.0021).
    d.y[i] = d.x[i] < 0.1 ? 1 : std::exp(-(d.x[i] - 0.1));
  }
  return d;
}

// A logistic curve 10 / (1 + 5 exp(-0.8 x)) on [0, 10] with a small deterministic scatter.
points logisticdata() {
  points d{TarrayD(1001), TarrayD(1001)};
  for (int i = 1; i <= 1000; ++i) {
    d.x[i] = 10.0 * (i - 1) / 999;
    d.y[i] = 10 / (1 + 5 * std::exp(-0.8 * d.x[i])) + 0.05 * std::sin(7.0 * i);
  }
  return d;
}

void fitloop(benchmark::State& state, const points& d, int model, bool zeroconst, int n,
             const double* start) {
  levmarcontrol control;
  for (auto _ : state) {
    // Refilled in each iteration, so that no fit starts from the result of the one before.
    TarrayD p(n);
    for (int j = 0; j < n; ++j)
      p[j] = start[j];
    levmarstatus status;
    levmarfit(n, p, d.x, d.y, 1000, model, zeroconst, control, status);
    benchmark::DoNotOptimize(p.data());
    // Overwritten each time: the counter shows the last fit's evaluations, not their sum.
    state.counters["nfev"] = status.nfev;
  }
}

void BM_levmarfit_umapkernel(benchmark::State& state) {
  static const points d = umapdata();
  const double start[] = {1, 1};
  fitloop(state, d, 99, true, 2, start);
}
BENCHMARK(BM_levmarfit_umapkernel);

void BM_levmarfit_logistic(benchmark::State& state) {
  static const points d = logisticdata();
  const double start[] = {8, 3, 1};
  fitloop(state, d, 6, false, 3, start);
}
BENCHMARK(BM_levmarfit_logistic);

} // namespace
