// Principal components of shape, as the landmark, outline and eigenshape windows compute and show
// them: the imputation and group modes, the thin decomposition of the centred data, the summary,
// score and loading tables, the bootstrap of the explained variance, and the scatter, scree and
// 2-D deformation drawings. Each window keeps one Tshapepca and calls these with its own options.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;

namespace lumo {

class Tresultgrid;

// Items of the "Groups" and "Missing values" lists, in their order.
enum class Tshapegroups { disregard = 0, withingroup = 1, betweengroup = 2 };
enum class Tshapemissing { mean = 0, iterative = 1, pairwise = 2 };

// What one computation leaves for the tables and drawings.
struct Tshapepca {
  int M = 0, N = 0;
  // The analysed columns, imputed (under pairwise deletion the missing cells stay) and centred on
  // their known means.
  TarrayDD arr;
  TarrayD meanshape;  // the column means after imputation
  TarrayD d;          // eigenvalues, descending
  TarrayDD V;         // their vectors in columns, each column's sum made >= 0
  int numcomp = 0;    // components reported: N, or fewer rows less one
  int listed = 0;     // components named in the lists: those before the first eigenvalue below 1e-30
  double total = 0;   // sum of |d| over the reported components
  Tshapegroups mode = Tshapegroups::disregard;  // the mode applied (none with fewer than two groups)
  int bootn = 0;                                // replicates behind the limits, 0 for none
  TarrayD booteiglo, booteighi;                 // 2.5 % and 97.5 % limits of each share

  // The Euclidean distances between the centred rows (missing cells pairwise), formed at the first
  // request after a computation, since only the spanning tree needs the M x M matrix. Empty when two
  // rows share no known column (the distance routine's message is then shown).
  const TarrayDD& distances();

private:
  TarrayDD distmat_;
  bool distdone_ = false;
};

// The computation from the selection copy's columns first .. first + N - 1: the checks for columns
// (and, in a group mode, groups) without known values, imputation, the mean shape, the group mode,
// centring, the decomposition d = w^2 / (R - 1), the component counts and the sign rule. With
// bootfrom the imputed, uncentred data are handed there. Every failure shows its message, sets err
// and returns false with out untouched.
// step, where given, is told how far the decomposition has come (and may throw to end it).
bool shapepcacompute(const Tmyarray& copy, int first, int N, Tshapegroups mode, Tshapemissing missing,
                     Tshapepca& out, TarrayDD* bootfrom, std::int32_t& err,
                     const std::function<void(double done, double total)>& step = {});

// The bootstrap of the explained variance from the imputed, uncentred rows: B replicates of M rows
// drawn with the second generator, each decomposed, matched to r.V and kept as percentages; then
// r.booteiglo, r.booteighi and r.bootn. step(done, B) is called before every replicate (and may
// throw to end the bootstrap). False, with the message shown and no limits, when a replicate has no
// variance or cannot be decomposed.
bool shapebootstrap(const TarrayDD& from, Tshapepca& r, int B,
                    const std::function<void(double done, double total)>& step);

// The component lists ("PC 1", "PC 2", ...) refilled, the first two selected in the first two lists
// (the first twice when there is only one) and the first in the others.
void fillshapelists(std::initializer_list<QComboBox*> lists, const Tshapepca& r);

// The summary table: "PC", "Eigenvalue", "% variance", with bootcolumns two more for the limits.
void fillshapesummary(Tresultgrid* g, const Tshapepca& r, bool bootcolumns);
// The limit columns of the summary, once the bootstrap is done.
void fillshapebootcolumns(Tresultgrid* g, const Tshapepca& r);

// Score of row i on component c over the known cells of the row; scaled divides by sqrt(d[c]) (0
// when d[c] is 0).
double shapescore(const Tshapepca& r, int i, int c, bool scaled);
// The factor 1 / sqrt(d[c]) of scaled scores, or 1.
double shapescalefactor(const Tshapepca& r, int c, bool scaled);
// Score and loading tables, headed by header + the component number.
void fillshapescores(Tresultgrid* g, const Tshapepca& r, const QStringList& rownames, bool scaled,
                     const QString& header = QStringLiteral("PC "));
void fillshapeloadings(Tresultgrid* g, const Tshapepca& r, const QStringList& colnames,
                       const QString& header = QStringLiteral("PC "));

// The scatter plot of scores on components cx, cy with its overlays.
struct Tshapescatter {
  int cx = 1, cy = 2;
  bool scaled = false, biplot = false, rowlabels = false, hulls = false, ellipses = false, tree = false,
       grouplabels = false;
  bool treeinplane = false;  // the spanning tree of the plotted points, not of the full data
};
void drawshapescatter(grcontextP grc, Tshapepca& r, const Tmyarray& copy, const QStringList& varnames,
                      const Tshapescatter& o);
// The scree plot of the percentages, with the bootstrap bars when r has limits and the broken stick.
void drawshapescree(grcontextP grc, const Tshapepca& r, bool withbrokenstick);

// The landmark lines and polygons on the points (tx, ty), L landmarks from 1: a polygon of two
// landmarks as a Line, a longer one as a closed Polygon, both black in layer 1; one naming a
// landmark outside 1..L, or fewer than two, is left out whole.
void addlandmarklinks2d(grcontextP grc, const TarrayD& tx, const TarrayD& ty, int L,
                        const std::vector<std::vector<int>>& polygons);

// The 2-D deformation plot: target landmarks (tx, ty) against the mean shape (mx, my), L landmarks
// from 1. Polygons are the main window's landmark lines and polygons; one naming a landmark outside
// 1..L is left out whole. With takeextent the viewport of the dots and links is kept in extent
// (xstart, xend, ystart, yend) before the grid is laid over it.
struct Tdeformview {
  bool links = true, grid = true, expansion = false, vectors = true;
  int gridlines = 20;
  double vectorwidth = 3;
  Talphacolor vectorcolor = 0xFF000000;
};
void drawdeformation2d(grcontextP grc, const TarrayD& mx, const TarrayD& my, const TarrayD& tx,
                       const TarrayD& ty, int L, const std::vector<std::vector<int>>& polygons,
                       const Tdeformview& view, bool takeextent, double (&extent)[4]);

}  // namespace lumo
