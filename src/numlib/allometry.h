// Allometry of shapes and of measurements: the common allometric component of landmark or outline
// coordinates with the principal components of what size leaves, and the allometric coefficients of
// log measurements from their first principal component with bootstrap limits.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

// What the common allometric component leaves for the tables and drawings; all one-based.
struct Tcommonallometry {
  int M = 0, N = 0;
  TarrayD meanshape;    // column means of the coordinates
  TarrayDD landcenter;  // the coordinates less their means: the scores are taken from them
  TarrayD a;            // the component, a unit vector (0 when nothing varies)
  TarrayD d;            // eigenvalues of the residual shape components, descending
  TarrayDD v;           // their vectors in columns, each column's sum made >= 0
  int numcomp = 0;      // the component and up to numcomp - 1 residual components
  double total = 0;     // sum of |d| over those residual components
  double R2 = 0;        // share of the within-group shape variance that size explains
};

enum class Tallometrystatus { ok, sizeconstant, failed, zerovariance };

// The coordinates are columns first .. first + N - 1 of coords (rows 1..M), sizes[1..M] the size of
// each row (already logged when it should be). Rows of group g = 1..ng are centred on their group,
// rows of other groups left at 0, then every column on its mean; the component is the normalised
// regression of those shapes on the uncentred size, and what it leaves is decomposed.
// Components are counted up to cap (the coordinates' degrees of freedom left after superimposition)
// or M - 1, whichever is fewer. sizeconstant: the sizes do not vary within any group, nothing is set. failed:
// the decomposition did not converge (its message shown unless quiet), nothing is set. zerovariance: the
// residual components have no variance; out is set apart from R2. A variance that overflows throws
// std::domain_error with the floating-point message. step, where given, is told how far the
// decomposition has come (and may throw to end it).
Tallometrystatus commonallometry(const TarrayDD& coords, int first, int M, int N, const TarrayD& sizes,
                                 const TarrayI& groups, int ng, int cap,
                                 const std::function<void(double done, double total)>& step,
                                 Tcommonallometry& out);

// Allometric coefficients of the log measurements logged (rows 1..M, columns 1..N): the first
// principal component's loadings over their mean, and that component's percentage of the variance.
// checkpoint (when given) is called every column or so of the decomposition and may end it by
// throwing.
enum class Tcoefficientstatus { ok, failed, zeromean };
Tcoefficientstatus allometrycoefficients(const TarrayDD& logged, int M, int N, TarrayD& coeffs,
                                         double& percent, bool quiet,
                                         const std::function<void()>& checkpoint = {});

// B replicates of M rows drawn with the second generator, their coefficients sorted per measurement;
// lo[i] and hi[i] the values at positions floor((B + 1) 0.025) and floor((B + 1) 0.975). False
// when a replicate's decomposition fails (message shown unless quiet); a replicate whose mean loading
// is 0 counts with coefficients of 0. step (when given) gets the replicates done, before each
// replicate and within one, and may end the run by throwing.
bool allometrybootstrap(const TarrayDD& logged, int M, int N, int B, TarrayD& lo, TarrayD& hi, bool quiet,
                        const Tstepfunction& step = {});

}  // namespace lumo
