// Generalized Procrustes superimposition of landmark configurations, in 2-D (least squares with a
// scale factor per configuration, after Rohlf and Slice) and in 3-D (rotations onto the mean of the
// others, scaling by the first eigenvector of the configurations' correlations after Ten Berge).
// A configuration is one row of a one-based matrix: in 2-D landmark j is (x, y) in columns 2j - 1
// and 2j, in 3-D (x, y, z) in columns 3j - 2 to 3j. Both fits work in place.
#pragma once

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

struct Tprocrustesoptions {
  bool majoraxis = true;    // turn the pooled landmarks onto their principal axes after the fit
  bool keepsize = false;    // give each configuration back its own centroid size after the fit
  bool allowmirror = true;  // 2-D: a fitted rotation may be a reflection (always so in 3-D)
};

// Moves each of the configurations in rows 1..M (N landmarks of dim coordinates) to its centroid and
// puts its centroid size, the root of the summed squared centred coordinates, in S[i] (S is sized
// here). Nothing is scaled.
void centreconfigurations(TarrayDD& X, int M, int N, int dim, TarrayD& S);

// The 2-D superimposition of M centred configurations of unit centroid size, N2 landmarks each, in
// the rows of Xp, replaced by the fitted coordinates. The first configuration is the first
// reference. Returns the number of iterations run (at most 1000); every iteration is judged against
// the residual of the starting mean, not against the iteration before. The configurations of a
// pass are taken on all cores, with the same results on any number. step(iterations done, 1000)
// before each iteration may end the fit by throwing.
int RohlfSliceLs2D(TarrayDD& Xp, int M, int N2, bool allowmirror = true, const Tstepfunction& step = {});

// The whole 2-D fit of the M configurations of N landmarks in the rows of X: centring, unit size,
// RohlfSliceLs2D and the options. S gets each configuration's centroid size before any scaling.
// Returns the iterations of RohlfSliceLs2D; step as there.
int procrustes2d(TarrayDD& X, int M, int N, const Tprocrustesoptions& options, TarrayD& S,
                 const Tstepfunction& step = {});

// The whole 3-D fit (reflections always allowed). False, after the message "Zero variance in column",
// when a configuration's coordinates are all equal during the scaling; X is then partly fitted.
// step(share done, 1) before each rotation pass may end the fit by throwing.
bool procrustes3d(TarrayDD& X, int M, int N, const Tprocrustesoptions& options, TarrayD& S,
                  const Tstepfunction& step = {});

}  // namespace lumo
