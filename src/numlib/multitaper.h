// Thomson's multitaper spectral estimate with discrete prolate spheroidal (Slepian) tapers.
//
// Layouts: series x[0..n-1]; tapers one vector, taper k (k = 0..K-1) at [k*n + t]; taper sums
// sums[0..K-1]; concentrations lambda[1..K]; eigenspectra, eigencoefficients and weights K*nf
// values, taper k at [k*nf + f]; results spectrum, dof, F with frequency index f at [f + 1].
// nfft is the transform length (a power of 2, at least n), nf = nfft/2 + 1, and frequency index f
// stands for f/nfft cycles per sample.
#pragma once

#include <cstdint>

#include "numlib/arrays.h"

namespace lumo {

// Shown once by whoever ran the spectra when the high-resolution average came out negative.
inline constexpr const char* hiressqrtproblem = "sqrt problem in hires";

// The first k Slepian tapers of length n for time-bandwidth product nw, each scaled to mean
// square 1, with their concentrations (asymptotic formulas) and sums. Arrays shorter than the
// layouts need are lengthened. A taper that could not be computed stays all zeros with sum 0.
// Returns 1.
std::int32_t dpsstapers(std::int32_t n, std::int32_t k, TarrayD& lambda, double nw, TarrayD& tapers,
                        TarrayD& sums);

// Bisection (Sturm sequences) for eigenvalues m11 .. m11+m-1, counted from the smallest, of the
// symmetric tridiagonal matrix of order n with diagonal d[1..n], subdiagonal e[2..n] (e[1] not
// used) and its squares e2[2..n]. e2 entries of negligible subdiagonals are set to 0, which is how
// the matrix is split into submatrices. w[1..m] receives the values ascending and ind[1..m] the
// number of the submatrix of each. Returns 0, or 3n + 1 / 3n + 2 when no interval holds exactly
// the wanted values.
std::int32_t tridiagvalues(std::int32_t n, double eps1, const TarrayD& d, const TarrayD& e, TarrayD& e2,
                           std::int32_t m11, std::int32_t m, TarrayD& w, TarrayI& ind);

// Inverse iteration for the eigenvectors of the same matrix (e2 as tridiagvalues left it) that
// belong to w[1..m] and ind[1..m]: z[1..n][r] is vector r, of unit length. Returns 0, or -r when
// vector r (the last such) did not converge; that vector is returned as zeros.
std::int32_t tridiagvectors(std::int32_t n, const TarrayD& d, const TarrayD& e, const TarrayD& e2,
                            std::int32_t m, const TarrayD& w, const TarrayI& ind, TarrayDD& z);

// The spectrum of x[0..n-1] with K tapers: method 1 the high-resolution estimate (the square root
// of the averaged power, dof K-1), method 2 Thomson's adaptive power; any other method writes
// nothing. F is the harmonic F statistic. normalisation 0..3 divides the transforms by 1, n, 1/dt
// or sqrt(n). nw and extra are not used. Arrays too short for n, K and nfft give "Error in index"
// and nothing is written.
// A negative high-resolution average gives 0 there; with sqrtproblem given it is only flagged
// (the flag is set, never cleared, so a caller running many windows shows one message at the
// end); without it the message is shown once for this call.
void multitaperspectrum(const TarrayD& x, std::int32_t n, std::int32_t method, std::int32_t K, double nw,
                        std::int32_t normalisation, double dt, TarrayD& spectrum, TarrayD& dof, TarrayD& F,
                        const TarrayD& lambda, const TarrayD& tapers, const TarrayD& sums, std::int32_t nfft,
                        std::int32_t extra, bool* sqrtproblem = nullptr);

// Thomson's adaptive weighting at each of nf frequencies: weights (K*nf), S and dof (nf values
// from index 0). variance scales the eigenspectra. Where the variance or the starting estimate
// is 0 (or not a number) the estimate and weights are 0 and dof is 2.
void adaptivespectrum(const TarrayD& eigenspectra, TarrayD& weights, const TarrayD& lambda, std::int32_t K,
                      std::int32_t nf, TarrayD& S, TarrayD& dof, double variance);

// Harmonic F statistic for a line component at each of nf frequencies (F from index 0); 0 where
// its denominator is 0.
void harmonicftest(const TarrayD& re, const TarrayD& im, std::int32_t nf, std::int32_t K, TarrayD& F,
                   const TarrayD& sums);

// High-resolution estimate: S[f] = sqrt of the concentration-weighted average power (nf values
// from index 0). Where that average is negative S[f] = 0 and sqrtproblem is set.
void hires(const TarrayD& eigenspectra, const TarrayD& lambda, std::int32_t K, std::int32_t nf, TarrayD& S,
           bool& sqrtproblem);

} // namespace lumo
