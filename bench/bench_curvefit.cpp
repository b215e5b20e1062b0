#include <benchmark/benchmark.h>

#include <cmath>

#include "numlib/curvefit.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

struct pairs {
  TarrayD x, y;
  Twholedata whole;
  double minx = 0;
};

// n pairs over x in [lo, hi] of the curve of model eq, with a small deterministic scatter.
pairs curvedata(int eq, int n, double lo, double hi) {
  pairs d{TarrayD(n + 1), TarrayD(n + 1), {}, lo};
  for (int i = 1; i <= n; ++i) {
    const double x = lo + (hi - lo) * (i - 1) / (n - 1);
    double y;
    switch (eq) {
    case bertalanffycurve:
      y = 50 * (1 - 0.9 * std::exp(-0.3 * x));
      break;
    case michaeliscurve:
      y = 212.68 * x / (0.0641 + x);
      break;
    case logisticcurve:
      y = 100 / (1 + 30 * std::exp(-0.7 * x));
      break;
    case gompertzcurve:
      y = 80 * std::exp(-4 * std::exp(-0.4 * x));
      break;
    case gaussiancurve:
      y = 10 * std::exp(-(x - 5) * (x - 5) / 8);
      break;
    case hillcurve:
      y = 1 + 9 / (1 + std::pow(3 / x, 2));
      break;
    default:
      y = 2 + 3 * std::pow(x, 0.8);
      break;
    }
    d.x[i] = x;
    d.y[i] = y * (1 + 0.03 * std::sin(7.0 * i));
  }
  d.whole = {d.x[1], d.y[1], d.y[1], 0};
  for (int i = 2; i <= n; ++i) {
    d.whole.maxx = std::max(d.whole.maxx, d.x[i]);
    d.whole.maxy = std::max(d.whole.maxy, d.y[i]);
    d.whole.miny = std::min(d.whole.miny, d.y[i]);
  }
  return d;
}

// The fit of one model to 10,000 pairs with its residual sum of squares, as the window's compute
// does before it writes its labels.
void BM_compute(benchmark::State& state) {
  const int eq = static_cast<int>(state.range(0));
  const pairs d = curvedata(eq, 10000, 0.5, 10);
  for (auto _ : state) {
    Tcurveparams p;
    std::int32_t err = 0;
    const Tcurvefitresult r = fitcurve(eq, false, d.x, d.y, 10000, d.whole, p, err);
    if (!r.ok) state.SkipWithError("fit refused");
    benchmark::DoNotOptimize(curverss(eq, p, d.x, d.y, 10000, false));
  }
}
BENCHMARK(BM_compute)->DenseRange(0, curvemodelcount - 1)->Unit(benchmark::kMillisecond);

// One run of the window's bootstrap: 1999 refits of resampled pairs and the band at 200 points.
void bootstraprun(benchmark::State& state, int eq, double lo, double hi) {
  const pairs d = curvedata(eq, 1000, lo, hi);
  Tcurveparams p;
  std::int32_t err = 0;
  if (!fitcurve(eq, false, d.x, d.y, 1000, d.whole, p, err).ok) state.SkipWithError("fit refused");
  Twholedata whole = d.whole;
  whole.b = p.b;
  secondrandomseed(1);
  for (auto _ : state) {
    Tcurvebootstrap out;
    if (!curvebootstrap(eq, false, d.x, d.y, 1000, whole, lo, hi, 200, 1999, 9999, {}, out))
      state.SkipWithError("bootstrap failed");
    benchmark::DoNotOptimize(out.conflo.data());
  }
}

// Side by side with R on the same pairs: the ordinary resampling of boot::boot written out, with
// the same 1999 nls refits (a refit that fails counts as NA there):
//   i <- 1:1000; x <- 0.02 + 1.08 * (i - 1) / 999
//   y <- 212.68 * x / (0.0641 + x) * (1 + 0.03 * sin(7 * i)); d <- data.frame(x, y)
//   f <- function(d, k) tryCatch(coef(nls(y ~ a * x / (b + x), d[k, ], start = list(a = 200, b = 0.06))),
//                                error = function(e) c(NA, NA))
//   set.seed(1); system.time(sapply(1:1999, function(r) f(d, sample.int(1000, 1000, TRUE))))
void BM_bootstrap_michaelismenten(benchmark::State& state) { bootstraprun(state, michaeliscurve, 0.02, 1.1); }
BENCHMARK(BM_bootstrap_michaelismenten)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_bootstrap_hill(benchmark::State& state) { bootstraprun(state, hillcurve, 0.5, 10); }
BENCHMARK(BM_bootstrap_hill)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
