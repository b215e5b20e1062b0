// Tangent-angle (Hangle) Fourier analysis of closed 2-D outlines: each outline is cleaned of
// repeated points, optionally smoothed, fitted with a smooth closed curve and resampled at NFFT
// points equally spaced in arc length; the tangent angle less the turn of a circle is transformed.
// The coefficients of frequencies 2 .. NCOEFF - 1 describe the shape independently of position,
// size and rotation, and can be normalised for the start point by one harmonic or by matching all
// outlines against each other. Vectors are indexed from 1.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// What one computation keeps from outline to outline: the quadrature rule and which of the
// once-per-computation messages were shown.
struct Thanglerun {
  TarrayD POS, W;  // five-point Gauss-Lobatto nodes and weights on [0, 1]
  bool duplicatewarning = false, exceededwarning = false, fitwarning = false;
};
// POS and W filled, the flags cleared.
void hanglestart(Thanglerun& run);

// The working vectors of one outline.
struct Thangleoutline {
  int N = 0, NM = 0, K0 = 0;
  TarrayD XVAL, YVAL, AVAL, AMEAN, SVAL, DSVAL, DDA, AOUT;
};

// Outline `row` (its name in the messages) of Narrthis values v[1..Narrthis] (x1, y1, x2, ...):
// repeats dropped, NADJ smoothing passes (at least enough for long outlines), tangent angles,
// segment curves and AOUT[1..NFFT]. IREV is 0: the points are taken in their order. False, after
// the error message, when fewer than three distinct points are left.
bool SUBFIT(Thanglerun& run, const TarrayD& v, int Narrthis, int NADJ, int IREV, int NFFT,
            const std::string& rowname, Thangleoutline& o);

// NADJ passes of the 1/4, 1/2, 1/4 neighbour average over the NM distinct points, P_N kept equal
// to P_1; XADJ, YADJ are scratch vectors of the points' size.
void SUBADJ(int NADJ, int NM, int N, TarrayD& XVAL, TarrayD& YVAL, TarrayD& XADJ, TarrayD& YADJ);

// The segment curve whose tangent angle runs quadratically from A0 to A1 about the direction
// AMEAN and ends on the chord: its curvature parameter in DDA, and DS turned from the chord length
// into the curve's length. False when 100 Newton steps did not reach convergence (DDA the last).
bool FITSPL(double A0, double A1, double AMEAN, double& DDA, double& DS, const TarrayD& POS,
            const TarrayD& W);
// The tangent angle at the fraction T of the fitted segment's length.
void GETSPL(double T, double& A, double A0, double A1, double AMEAN, double DDA, double DS,
            const TarrayD& POS, const TarrayD& W);

// (cre + i cim) to the power expo, in polar form.
void complexpow(double cre, double cim, int expo, double& outre, double& outim);

// The coefficients of AOUT[1..NFFT] into DOUTre, DOUTim[1..NFFT] (position p frequency p - 1),
// DEQV the 2 NFFT work vector; then, for INDEX > 0, the start point moved so that frequency INDEX
// is -i |c|. A zero coefficient there keeps the start point, after a warning.
void SUBPOS(int INDEX, int NCOEFF, int NFFT, const TarrayD& AOUT, TarrayD& DOUTre, TarrayD& DOUTim,
            TarrayD& DEQV);

// Start points of all Nr outlines chosen together; coeffsre, coeffsim[r][q] hold frequency q + 1 of
// outline r for q = 1 .. NCOEFF - 2 and are overwritten with the shifted coefficients.
// HMATCH: whole resampled points, each outline against the mean of the others, one by one.
void HMATCH(int NFFT, int NCOEFF, int Nr, TarrayDD& coeffsre, TarrayDD& coeffsim);
// HTREE: any shift, pairs joined into a tree of running means, nearest pair first.
void HTREE(int NFFT, int NCOEFF, int Nr, TarrayDD& coeffsre, TarrayDD& coeffsim);
// Least distance of node inj to node ini over all shifts of inj, and that shift, in (-pi, pi]
// mostly; Cre, Cim[p][node] with p = 3 .. IMAX the transform position.
void DIST(int IMAX, int ini, int inj, const TarrayDD& Cre, const TarrayDD& Cim, double& DMIN, double& SMIN);
// Node ini := FI ini shifted by SI + FJ inj shifted by SJ.
void CMEAN(int IMAX, int ini, int inj, TarrayDD& Cre, TarrayDD& Cim, double FI, double FJ, double SI,
           double SJ);

// The items of "Starting point normal.:" in their order.
enum class Thanglestart { none = 0, second = 1, third = 2, fourth = 3, hmatch = 4, htree = 5 };
// INDEX of an item.
int hangleindex(Thanglestart start);

// One computation over Marr outlines: rows[r][1..counts[r]] the packed values of outline r, names
// for the messages. Fills coeffsre, coeffsim (Marr + 1 by 511) and matches when asked. Without step
// events run before every outline; with it (in a background task) no events run, and step is told
// done of total instead, often enough to stop the run by throwing.
void hanglecoefficients(const TarrayDD& rows, const TarrayI& counts, int Marr,
                        const std::vector<std::string>& names, int NADJ, Thanglestart start,
                        TarrayDD& coeffsre, TarrayDD& coeffsim,
                        const std::function<void(double done, double total)>& step = {});

// The outline of the stored coefficients re, im[1 .. 23] (frequency q + 1 at q), of frequencies 2
// .. m + 1: the angle function rebuilt, closed by Newton steps on its frequency-1 terms and centred
// on the origin, as X, Y[1..1025] (the last point the first again). steps receives the number of
// closure steps. False, after an error message, when the closure cannot be solved or does not
// converge in 100 steps.
bool hangleshape(const TarrayD& re, const TarrayD& im, int m, TarrayD& X, TarrayD& Y, int& steps);

// Runs the event hook, at most once every 20 ms: enough for a responsive window inside loops that
// would otherwise call it millions of times. Inside a run of hanglecoefficients with a step, tells
// the step instead.
void hangleevents();

}  // namespace lumo
