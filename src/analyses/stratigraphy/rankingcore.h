// The computations of the ranking-scaling window: the pair frequencies of events observed in wells,
// their ranking by presorting and the modified Hay method (with the breaking of cycles), the
// ranges of the positions, the scaling of the optimum sequence by normal z-values of the pair
// frequencies, and the quadratic line of correlation of one well. Every array is one-based.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// The z-value of a pair seen in one order in every common well, the clipped value.
inline constexpr double saturatedz = 1.645;

// A level that says the event was seen in the well: 0 means not seen, and so does an empty or "?"
// cell, which must not become an occurrence at an immense depth.
inline bool observedlevel(double v) { return v != 0 && v != missingvalue; }

// Called in the loops of the long routines below with the share of the routine done, 0 to 1: where a
// run in the background shows how far it has come, and ends when stopped (by throwing).
using Trankingstep = std::function<void(double done)>;

// Pair frequencies of the events 1..N over the wells of events (wells x events, 0 where absent):
// s[i][j] counts the wells in which i lies below j (0.5 for equal levels); pairs seen together in
// fewer than threshold wells end as 0 both ways. With order, event i is order[i].
void compute_s(const TarrayDD& events, int N, int threshold, TarrayDD& s, const Trankingstep& step = {});
void compute_s_again(const TarrayDD& events, int N, int threshold, const TarrayD& order, TarrayDD& s,
                     const Trankingstep& step = {});

// The presorting score Ai, the first sequence rank (decreasing score) and s2, s in its order.
void presort(const TarrayDD& s, int N, TarrayD& Ai, TarrayD& rank, TarrayDD& s2);

// The working memory of the modified Hay method: the broken links (events A[k], B[k] and the two
// frequencies CC[k], CC[k + 1] removed, at odd k), the next free slot IA and the exchanges made.
struct Thaystate {
  Thaystate();
  TarrayD A, B, CC;
  int IA = 1;
  int exchanges = 0;
};

enum class Thayend { normal, toomanycycles, toomanyexchanges };

// Improves rank and s2 by exchanges; on a normal end the broken links are restored. After either
// limit (its message shown) the sequence stays as reached, the links still broken.
Thayend haymethod(TarrayDD& s2, TarrayD& rank, int N, double tol, Thaystate& state,
                  const Trankingstep& step = {});
// With ICORT 1 restores every broken link; otherwise breaks the cycle of the events
// WVEC[1..ICYC] at its weakest link.
void CYCLE(int ICORT, int ICYC, const TarrayD& WVEC, Thaystate& state, const TarrayD& IPOS, TarrayDD& s2,
           int N);

// irange[p][1], irange[p][2]: the positions bounding the range of position p.
void computeranges(const TarrayDD& s2, int N, TarrayII& irange);
// The range cell of a position: empty when both ends are 0, else lo and hi run together.
QString rangetext(int lo, int hi);

// The standard normal distribution function.
double ZTOF(double Z);
// z-values from the frequencies in z (upper triangle z-values, lower triangle the complementary
// frequencies; 9 for a pair without information).
void compute_z(TarrayDD& z, int N, double AAA);
// Unweighted distances of successive positions into QDAR and their term counts into MPAIR.
void dist(const TarrayDD& z, int N, TarrayD& QDAR, TarrayI& MPAIR, double AAA);
// Sorts QDAR ascending by exchanges of neighbours, carrying ircode; temporder[p] is where the entry
// now at p stood before.
void ORDER(TarrayD& QDAR, int N, TarrayI& ircode, TarrayI& temporder);
// Weighted distances into QDAR with the standard deviation st, weight wgt and sample size ssize of
// each interval; ircode := JIRCOD first.
void wdist(const TarrayDD& z, int N, const TarrayI& JIRCOD, TarrayD& QDAR, const TarrayI& MPAIR, double AAA,
           TarrayD& st, TarrayD& wgt, TarrayI& ssize, TarrayI& ircode);
// Turns the z-values back into frequencies and rearranges them in the order left by the last sort.
void REORD(TarrayDD& z, int N, double AAA, const TarrayI& temporder);

// The scaling of the sequence rank: z-values, distances and up to five reordering passes. Returns
// the number of the last pass.
struct Tscaling {
  TarrayDD z;
  TarrayD qdar, st, wgt;
  TarrayI mpair, ircode, jircod, ssize;
};
int scalesequence(const TarrayDD& s, int N, const TarrayD& rank, Tscaling& out, const Trankingstep& step = {});

// y = a[1] + a[2] x + a[3] x^2 fitted to vec2 against the ascending vec1 over 1..n; a straight
// line when the parabola turns strictly inside the positions. Two points at different positions
// give their line; fewer, or all at one position, the mean level.
void fitquad(const TarrayD& vec1, const TarrayD& vec2, TarrayD& a, int n);

// The dense ranks of levels 1..n: 1 for the smallest, one more for each larger distinct level.
TarrayD denseranks(const TarrayD& levels, int n);

}  // namespace lumo
