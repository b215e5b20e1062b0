// The thin-plate spline window's work for 200 landmarks and 100 specimens at 20 grid lines: the
// deformation redraw (spline, net with area factors, principal strains), a step of the partial-warp
// amplification (target, its spline and net), the same after a change of From shape (with the
// principal warps), and the warp-score table. R for the solve and decomposition of the same size:
// bench/tps_solve.R (solve(L) and eigen(Be, symmetric = TRUE)).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "numlib/tpsspline.h"

using namespace lumo;

namespace {

constexpr int k = 200, M = 100, gridlines = 20;

// Landmarks scattered over a disc, each specimen the same set moved by noise.
struct sample {
  TarrayDD data = TarrayDD(M + 1, 2 * k + 1, 0.0);
  TarrayD mx = TarrayD(k + 1, 0.0), my = TarrayD(k + 1, 0.0), tx = TarrayD(k + 1, 0.0),
          ty = TarrayD(k + 1, 0.0);
  sample() {
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> noise(0, 0.02);
    TarrayD bx(k + 1), by(k + 1);
    for (int j = 1; j <= k; ++j) {
      const double r = std::sqrt(unit(gen)), a = 6.283185307179586 * unit(gen);
      bx[j] = r * std::cos(a);
      by[j] = r * std::sin(a);
    }
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= k; ++j) {
        data[i][2 * j - 1] = bx[j] + noise(gen);
        data[i][2 * j] = by[j] + noise(gen);
      }
    for (int j = 1; j <= k; ++j) {
      for (int i = 1; i <= M; ++i) {
        mx[j] += data[i][2 * j - 1] / M;
        my[j] += data[i][2 * j] / M;
      }
      tx[j] = data[1][2 * j - 1];
      ty[j] = data[1][2 * j];
    }
  }
};

const sample& data() {
  static const sample s;
  return s;
}

// The spline from the mean shape onto the first specimen and the warps of the mean shape.
void fitwithwarps(const sample& d, Ttpsspline& s, TarrayD& lambda, TarrayDD& gamma) {
  std::int32_t err = 0;
  tpsfit(d.mx, d.my, d.tx, d.ty, k, s, err, true);
  tpsprincipalwarps(s.Be, k, lambda, gamma);
}

void grid(const Ttpsspline& s, const TarrayD& x, const TarrayD& y, const TarrayD& tx, const TarrayD& ty) {
  double box[4];
  tpsbox(x, y, tx, ty, k, box);
  const double w = box[1] - box[0], h = box[3] - box[2];
  Ttpsnet net;
  tpsnet(s, box[0] - 0.25 * w, box[1] + 0.25 * w, box[2] - 0.25 * h, box[3] + 0.25 * h, gridlines, true, net);
  benchmark::DoNotOptimize(net.emax);
}

void BM_tpsdeformationredraw(benchmark::State& state) {
  const sample& d = data();
  for (auto _ : state) {
    Ttpsspline s;
    std::int32_t err = 0;
    tpsfit(d.mx, d.my, d.tx, d.ty, k, s, err, true);
    grid(s, d.mx, d.my, d.tx, d.ty);
    for (int j = 1; j <= k; ++j) {
      Ttpsstrain st;
      tpsstrain(s, j, st, err);
      benchmark::DoNotOptimize(st.w1);
    }
  }
}
BENCHMARK(BM_tpsdeformationredraw)->Unit(benchmark::kMillisecond);

// withwarps: the redraw after a change of From shape, which decomposes Be again.
void partialwarpredraw(benchmark::State& state, bool withwarps) {
  const sample& d = data();
  Ttpsspline s;
  std::int32_t err = 0;
  TarrayD lambda;
  TarrayDD gamma;
  fitwithwarps(d, s, lambda, gamma);
  for (auto _ : state) {
    if (withwarps) tpsprincipalwarps(s.Be, k, lambda, gamma);
    TarrayD px, py;
    tpspartialtarget(s, lambda, gamma, 1, 1.5, d.tx, d.ty, px, py);
    Ttpsspline p;
    tpsfit(d.mx, d.my, px, py, k, p, err, true);
    grid(p, d.mx, d.my, px, py);
  }
}
void BM_tpsamplificationstep(benchmark::State& state) { partialwarpredraw(state, false); }
void BM_tpspartialwarpnewfrom(benchmark::State& state) { partialwarpredraw(state, true); }
BENCHMARK(BM_tpsamplificationstep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tpspartialwarpnewfrom)->Unit(benchmark::kMillisecond);

void BM_tpswarpscores(benchmark::State& state) {
  const sample& d = data();
  Ttpsspline s;
  TarrayD lambda;
  TarrayDD gamma;
  fitwithwarps(d, s, lambda, gamma);
  for (auto _ : state) {
    TarrayDD scores;
    tpswarpscores(d.data, M, k, d.mx, d.my, gamma, scores);
    benchmark::DoNotOptimize(scores[M][2 * k - 4]);
  }
}
BENCHMARK(BM_tpswarpscores)->Unit(benchmark::kMillisecond);

}  // namespace
