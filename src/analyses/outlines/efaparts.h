// What the elliptic Fourier windows share: the checks of an outline selection, each outline's
// normalised coefficients, the titles of the coefficient columns and the outline rebuilt from
// coefficients as the one shape of a graph.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

namespace lumo {

// The message of the first check an outline selection fails, or empty: fewer than 20 columns, an odd
// number of columns, with forpca fewer than two rows or more than 10,000 columns; lastly a missing
// cell, which would otherwise be taken as a coordinate.
QString efaselectionproblem(const Tmyarray& copy, bool forpca);

// One outline's harmonics 1..nh, normalised by the semi-major axis of the first ellipse (size) and,
// on request, turned onto that axis and started at its end; A0, C0 are the normalised constant terms
// of the first point relative to the centroid.
struct Tefaoutline {
  int nh = 0;
  TarrayD a, b, c, d;  // cosx, sinx, cosy, siny of harmonic k at [k]
  double size = 1, A0 = 0, C0 = 0;
};

// Outline `specimen` (a row of arr from 1): its npic points (x, y) from columns 2i - 1, 2i, closed
// back to the first. False, after the message of a zero-length step, with out untouched.
bool computefourier(const TarrayDD& arr, int specimen, int npic, int nh, bool rotinv, Tefaoutline& out);

// How a message names row i of copy: its row name, else its number in the sheet.
QString outlinerowname(const Tmyarray& copy, int i);

// Every outline of copy in row order: coeffs rows 1..M with a_k, b_k, c_k, d_k at 4k - 3 .. 4k,
// sizes[i] the size of outline i and last the outline computed last. after(i) runs after outline i
// (to let events run). False at the first outline that fails, after its message and "Error in EFA
// of row" naming it.
bool efacoefficientmatrix(const Tmyarray& copy, int nh, bool rotinv, const std::function<void(int)>& after,
                          TarrayDD& coeffs, TarrayD& sizes, Tefaoutline& last);

// The outline of nh harmonics whose coefficients (laid out as in efacoefficientmatrix) are mean +
// amount direction, from the constant terms A0, C0.
Tefaoutline efaoutlinealong(const TarrayD& mean, const TarrayD& direction, double amount, int nh, double A0,
                            double C0);

// "cosx 1", "sinx 1", "cosy 1", "siny 1", "cosx 2", ... for nh harmonics.
QStringList efacoefficientnames(int nh);

// The one shape of an outline graph: a closed Polygon through the points (layer 0, opaque blue, no
// fill colour of its own, so "Filled regions" fills it), autoscaled and with the x and y ranges made
// equal about their middles so the outline is not distorted.
void drawoutlinepolygon(grcontextP grc, std::vector<double> x, std::vector<double> y);

// The harmonics 1..h of shape rebuilt as one closed Polygon of 100 points (layer 0, opaque blue, no
// fill colour of its own, so "Filled regions" fills it), autoscaled and with the x and y ranges made
// equal about their middles so the outline is not distorted.
void drawefaoutline(grcontextP grc, const Tefaoutline& shape, int h);

}  // namespace lumo
