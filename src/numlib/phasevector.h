// The mean phase vector of event times at a trial period, the inner loop of the point events
// spectrum: one sine and cosine for every event, period and simulated series.
#pragma once

#include <cstdint>

namespace lumo {

// R and the mean phase angle of the times t[1..N] from origin at trial period p, of which the span
// holds M whole cycles and a part cycle reaching phase U; with wrap the events in that part cycle
// weigh M / (M + 1).
void phasevector(const double* t, std::int32_t N, double origin, double p, double M, double U, bool wrap,
                 double& R, double& angle);

}  // namespace lumo
