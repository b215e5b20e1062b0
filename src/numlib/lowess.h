// Robust locally weighted linear regression (LOWESS): tricube distance weights over the nearest
// fraction f of the points, bisquare robustness weights from six times the median absolute residual.
// With it the residual bootstrap band and the five-fold cross-validated choice of f.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

// The local fit at xs over the points nleft..nright of x (sorted ascending), extended to the right
// by ties; w is a work vector of at least n + 1 elements, rw the robustness weights that multiply
// the distance weights when userw. ok is false, and ys untouched, when all weights are 0.
void lowest(const TarrayD& x, const TarrayD& y, std::int32_t n, double xs, double& ys, std::int32_t nleft,
            std::int32_t nright, TarrayD& w, bool userw, const TarrayD& rw, bool& ok);

// Smooths y[1..n] against the sorted x[1..n] with nsteps robustness passes after the first fit;
// points within delta of the last fitted one are interpolated. ys, rw and res (n + 1 elements each)
// receive the smoothed values, the last robustness weights and the residuals. The passes end early
// when the robustness scale vanishes against the residuals (a fit that is exact up to rounding).
void lowess(const TarrayD& x, const TarrayD& y, std::int32_t n, double f, std::int32_t nsteps, double delta,
            TarrayD& ys, TarrayD& rw, TarrayD& res);

// lowess with 2 robustness passes and delta 0, the local fits of several points computed side by
// side (with AVX2 where the processor has it); the same numbers to the bit.
// tick, when given, is called every few hundred local fits (it may end the smooth by throwing).
void lowessbatched(const TarrayD& x, const TarrayD& y, std::int32_t n, double f, TarrayD& ys, TarrayD& rw,
                   TarrayD& res, const std::function<void()>& tick = {});

// The window's use: 2 robustness passes, no skipping; lowess's numbers, by the batched fits.
inline void lowess2(const TarrayD& x, const TarrayD& y, std::int32_t n, double f, TarrayD& ys, TarrayD& rw,
                    TarrayD& res) {
  lowessbatched(x, y, n, f, ys, rw, res);
}

constexpr std::int32_t loessbootreplicates = 999;

// The residual bootstrap of a fit ys, res of x, y (n points, factor f): 999 replicates y + res[k] -
// mean(res), k drawn with uniformrandom, each smoothed; lo and hi the limits 2 ys - v(975) and
// 2 ys - v(25) of the sorted replicate values. progress(percent) lets the caller's events run every
// 200 replicates.
void loessbootstrap(const TarrayD& x, const TarrayD& y, std::int32_t n, double f, const TarrayD& ys,
                    const TarrayD& res, TarrayD& lo, TarrayD& hi, const std::function<void(int)>& progress);

// The five-fold cross-validated factor among 0.15, 0.16, .., 0.95 for the sorted pairs x, y (n >= 5):
// one random order drawn first with uniformrandom, folds of consecutive runs of it, each held-out
// point predicted from the smooth of the others (outside the training range by the line through the
// two end training points' observations, or the end's smoothed value when their x are equal). The
// smallest sum of fold mean squared errors wins, the smaller factor on a tie. step(done, total) is
// called before each smooth and often within it.
double loesscrossvalidate(const TarrayD& x, const TarrayD& y, std::int32_t n, const Tstepfunction& step = {});

// The 81 scores of loesscrossvalidate, for 0.15 first. Each fold's training set is formed and
// sorted once; a neighbourhood size that two factors share is smoothed once; the last robustness
// pass fits only the training points the predictions read; the smooths (lowessbatched) run on all
// cores. The same numbers as smoothing every candidate and fold in turn with lowess.
std::vector<double> loesscvscores(const TarrayD& x, const TarrayD& y, std::int32_t n,
                                  const Tstepfunction& step = {});

// With on, the batched fits keep to the instructions of every x86-64 (no AVX2), to check that both
// give the same numbers.
void lowessportablebatches(bool on);

}  // namespace lumo
