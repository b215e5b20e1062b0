// Radix-2 fast Fourier transforms and two small series helpers.
// Complex values are interleaved (real part, then imaginary part). The number of complex points
// must be a power of 2; it is not tested, but no length makes a routine touch memory outside the
// points it was given.
#pragma once

#include <cstdint>

#include "numlib/arrays.h"

namespace lumo {

// data[0 .. 2nn-1], point k at 2k, 2k+1. Kernel exp(+2 pi i jk/N) when forward, and then every
// double is scaled by 1/(2nn); the backward kernel scales by 2, so backward(forward(x)) = x.
void fft(TarrayD& data, std::int32_t nn, bool forward);
// Bit-reversal permutation of the complex points of data[0 .. n-1], n = 2nn doubles.
void fftreorder(TarrayD& data, std::int32_t n);

// data[1 .. 2n], point k at 2k+1, 2k+2; kernel exp(isign 2 pi i jk/n); no scaling.
void complexfft(TarrayD& data, std::int32_t n, std::int32_t isign);
// The same transform with the angle taken as 2 pi/(isign mmax); used by the outline analysis.
void complexfft2(TarrayD& data, std::int32_t n, std::int32_t isign);

// n real values in data[1 .. n]. isign = 1: the transform H (kernel exp(+2 pi i jk/n)) packed as
// data[1] = H_0, data[2] = H_(n/2), data[2k+1], data[2k+2] = H_k for k = 1 .. n/2-1. Any other
// isign: the inverse of that packing, without the factor 2/n.
void realfft(TarrayD& data, std::int32_t n, std::int32_t isign);

// x[0 .. n-1] padded with zeros to nfft values and transformed; out (at least nfft+1 doubles)
// receives out[0] = H_0, out[1] = H_(nfft/2), out[2k], out[2k+1] = H_k; out[nfft] keeps its value.
void paddedrealfft(const TarrayD& x, std::int32_t n, std::int32_t nfft, TarrayD& out);

// v[start .. stop-1] = 0, limited to the elements v has.
void zerofill(TarrayD& v, std::int32_t start, std::int32_t stop);

// y[1..n] minus its least-squares line on x[1..n]. With all x equal the slope is taken as 0,
// so y only loses its mean.
void removelineartrend(const TarrayD& x, TarrayD& y, std::int32_t n);

} // namespace lumo
