// The sums of the Lomb periodogram for a run of evenly spaced frequencies, the inner loop of the
// simple periodogram: about 2n frequencies over n points each.
#pragma once

#include <cstdint>

namespace lumo {

// For the n points of centred times t[0..n-1] (time minus the span's middle) and centred values
// y[0..n-1], the power 0.5 (C^2 / sum cos^2 + S^2 / sum sin^2) at the count frequencies
// f0, f0 + df, ..., written to power[0..count-1] (not yet divided by the variance). The phases
// start from their sines and cosines at f0 and move on by the trigonometric recurrence, whose
// factors wpr = -2 sin^2(pi t df) and wpi = sin(2 pi t df) the caller gives for every point.
void lombsums(const double* t, const double* y, const double* wpr, const double* wpi, std::int32_t n,
              double f0, std::int32_t count, double* power);

}  // namespace lumo
