// The computing half of the network plot: similarities in percent of their range, the edges a cutoff
// keeps, each node's number of edges, and the node layouts (circle, force-directed, principal
// coordinates), plus the link counts of a rows-by-columns incidence table. Arrays are one-based;
// the similarity matrix is M x M because every pair of rows may become a drawn edge.
#pragma once

#include <cstdint>

#include "numlib/arrays.h"
#include "numlib/eigenprogress.h"

namespace lumo {

// Every element s of carr[1..M][1..M] (the diagonal included) becomes 100 (s - smallest)/(largest -
// smallest); when all are equal, every one is 100.
void percentofrange(TarrayDD& carr, std::int32_t M);

// cardinality[i] (sized here) = the number of j other than i with carr[i][j] >= cutoff; maxcard their
// largest, or 1 when every count is 0.
void edgecounts(const TarrayDD& carr, std::int32_t M, double cutoff, TarrayI& cardinality,
                std::int32_t& maxcard);

// The force-directed layout's forces for the ideal edge length k among M nodes: repulsion 0.5 k^2/x
// (none beyond 10/sqrt(M)), attraction 0.5 x^2/k.
double networkrepulsion(double x, double k, std::int32_t M);
double networkattraction(double x, double k);

// Node i at angle 2 pi (i - 1)/M on the unit circle, node 1 at (1, 0), counter-clockwise.
void circularlayout(std::int32_t M, TarrayD& x, TarrayD& y);

// Fruchterman-Reingold in a frame of area 100: a start from the second generator (u then v per
// node), 200 iterations with the edges carr[v][u] >= cutoff (u < v) pulling in four of every five,
// then each axis spread over [-1, 1]. progress, when given, is told the iterations done of 200 before
// each and may end the layout by throwing.
void frlayout(const TarrayDD& carr, std::int32_t M, double cutoff, TarrayD& x, TarrayD& y,
              const eigenprogress& progress = {});

// Classical scaling of the distances 100 - carr by Jacobi (no event-loop calls): node i at the first
// two principal coordinates, each axis spread over [-1, 1]; an axis whose eigenvalue is at most 1e-10
// of the first carries no spread and puts every node at 0. False, with x and y untouched, when the
// eigen-decomposition refused the matrix (it has said why). progress, when given, is told how far the
// decomposition has come and may end it by throwing.
bool pcolayout(const TarrayDD& carr, std::int32_t M, TarrayD& x, TarrayD& y,
               const eigenprogress& progress = {});

// v[1..M] spread over [-1, 1] by its own minimum and maximum; all at 0 when flat or when they are
// all equal.
void spreadunit(TarrayD& v, std::int32_t M, bool flat = false);

// Counts of an incidence table a[1..M][1..N]: per row and per column the cells known and above 0,
// each maximum at least 1.
void bipartitecounts(const TarrayDD& a, std::int32_t M, std::int32_t N, TarrayI& cardinality,
                     std::int32_t& maxcard, TarrayI& cardinalitycol, std::int32_t& maxcardcol);

}  // namespace lumo
