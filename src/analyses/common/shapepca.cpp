/*
 * Reduces a table of shape variables to principal components and shows them as tables and graphs.
 * shapepcacompute fills or keeps missing cells, removes means, decomposes the result and leaves a
 * Tshapepca, which the table and drawing functions then read. Arrays are one-based, with index 0
 * unused, while name lists are zero-based. shapebootstrap needs a finished computation, because it
 * matches its replicates to r.V, and it has to run before the limit columns and bars, which are
 * skipped while bootn is 0.
 */
#include "analyses/common/shapepca.h"

#include <QComboBox>
#include <algorithm>
#include <cmath>

#include "app/resultgrid.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "graph/grtpsgrid.h"
#include "numlib/descriptivestats.h"
#include "numlib/distances.h"
#include "numlib/eigen.h"
#include "numlib/numtext.h"
#include "numlib/pcacore.h"
#include "numlib/randomgenerators.h"
#include "numlib/svd.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

namespace {

QString num(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

// Mean of the known cells of column j over the rows whose group is g (every row for g = 0).
double knownmean(const TarrayDD& a, int M, int j, const TarrayI* groups, int g, int& count) {
  // Both a true mean of 0 and a column without known cells return 0; count tells them apart.
  // groups is read only when g is not 0, so it may be null otherwise.
  double s = 0;
  count = 0;
  for (int i = 1; i <= M; ++i)
    if ((g == 0 || (*groups)[i] == g) && a[i][j] != missingvalue) {
      s += a[i][j];
      ++count;
    }
  return count > 0 ? s / count : 0;
}

// Missing cells keep their mark and do not influence the mean: 2, missing, 4 becomes -1, missing,
// 1.
void centreknown(TarrayDD& a, int rows, int N) {
  for (int j = 1; j <= N; ++j) {
    int c;
    const double m = knownmean(a, rows, j, nullptr, 0, c);
    for (int i = 1; i <= rows; ++i)
      if (a[i][j] != missingvalue) a[i][j] -= m;
  }
}

// The decomposition takes a missing cell of centred data as 0, its column's mean.
void zeromissing(TarrayDD& a, int rows, int N) {
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= N; ++j)
      if (a[i][j] == missingvalue) a[i][j] = 0;
}

}  // namespace

const TarrayDD& Tshapepca::distances() {
  if (!distdone_) {
    // Set before the attempt, so a failure is remembered too and its message is not repeated at
    // each redraw.
    distdone_ = true;
    std::int32_t e = 0;
    distmat_ = TarrayDD(M + 1, M + 1);
    euclideandist(arr, distmat_, M, N, e);
    // The empty matrix marks the failure; drawshapescatter tests its length before drawing the
    // tree.
    if (e) distmat_ = TarrayDD();
  }
  return distmat_;
}

bool shapepcacompute(const Tmyarray& copy, int first, int N, Tshapegroups mode, Tshapemissing missingmode,
                     Tshapepca& out, TarrayDD* bootfrom, std::int32_t& err,
                     const std::function<void(double, double)>& step) {
  const int M = copy.numrows, ng = copy.numgroups1;
  // A single group would give the between-group mode one row and a divisor R - 1 of 0.
  if (ng < 2) mode = Tshapegroups::disregard;
  const TarrayI& groups = copy.group1nums;
  // An empty message ends the computation without another dialog, for the routines that report
  // through err.
  auto fail = [&err](const QString& message) {
    if (!message.isEmpty()) showerror(message);
    err = 1;
    return false;
  };

  // Results collect in a fresh object, so an early return cannot leave out half changed, and a
  // success also replaces the cached distances and bootstrap limits of the previous run.
  Tshapepca r;
  r.M = M;
  r.N = N;
  r.mode = mode;
  r.arr = TarrayDD(M + 1, N + 1);
  int nmiss = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if ((r.arr[i][j] = copy.arr[i][j + first - 1]) == missingvalue) ++nmiss;

  // Before any imputation: an imputed column or group would otherwise hide that it had no values.
  for (int j = 1; j <= N; ++j) {
    // The names are zero-based while j and first are one-based: j = 1 with first = 3 reads data
    // column 3 and name index 2.
    const QString name = copy.colnames.value(j + first - 2);
    int c;
    knownmean(r.arr, M, j, nullptr, 0, c);
    if (c == 0) return fail(QStringLiteral("No values for variable ") + name);
    if (mode != Tshapegroups::disregard)
      for (int g = 1; g <= ng; ++g) {
        knownmean(r.arr, M, j, &groups, g, c);
        if (c == 0)
          return fail(QStringLiteral("No values for variable ") + name + QStringLiteral(" in group ") +
                      copy.group1names.value(g - 1));
      }
  }

  // Pairwise mode matches neither branch, so its cells stay missing and are skipped in means and
  // scores.
  if (nmiss > 0) {
    if (missingmode == Tshapemissing::mean)
      meansubstitute(r.arr);
    else if (missingmode == Tshapemissing::iterative) {
      TarrayD w;
      TarrayDD v;
      iteratemissing(r.arr, M, N, false, w, v, err);
      if (err) return fail(QString());
    }
  }
  // Has to precede the centring of r.arr below, after which the column means would be 0.
  r.meanshape = TarrayD(N + 1);
  for (int j = 1; j <= N; ++j) {
    int c;
    r.meanshape[j] = knownmean(r.arr, M, j, nullptr, 0, c);
  }
  // Handed over uncentred because each bootstrap replicate is centred on its own means.
  if (bootfrom) *bootfrom = r.arr;

  TarrayDD X;  // what is decomposed
  // The number of rows in X: the M specimens, or one row per group in the between-group mode.
  int R = M;
  if (mode == Tshapegroups::withingroup) {
    // Subtracting each group's own mean leaves only the variation inside groups: 1, 3 in one group
    // and 10, 14 in another become -1, 1 and -2, 2. The means are read from r.arr, not from the X
    // being changed.
    X = r.arr;
    for (int g = 1; g <= ng; ++g)
      for (int j = 1; j <= N; ++j) {
        int c;
        const double m = knownmean(r.arr, M, j, &groups, g, c);
        for (int i = 1; i <= M; ++i)
          if (groups[i] == g && X[i][j] != missingvalue) X[i][j] -= m;
      }
    // Where each row belongs to one of the groups the means are already 0 apart from rounding; a
    // row numbered outside 1..ng gets its only shift here.
    centreknown(X, M, N);
  } else if (mode == Tshapegroups::betweengroup) {
    // Each group contributes one row of means, so a group of 2 rows weighs as much as one of 20.
    // The checks above ensure that each of these means has at least one known value.
    R = ng;
    X = TarrayDD(ng + 1, N + 1);
    for (int g = 1; g <= ng; ++g)
      for (int j = 1; j <= N; ++j) {
        int c;
        X[g][j] = knownmean(r.arr, M, j, &groups, g, c);
      }
    centreknown(X, ng, N);
  }
  // Done in all modes, since shapescore projects the M single rows on the components even when X
  // holds residuals or group means.
  centreknown(r.arr, M, N);
  if (mode == Tshapegroups::disregard) X = r.arr;
  // Must follow the centring: a 0 put in earlier would count as a measured value and pull the
  // column's mean.
  zeromissing(X, R, N);

  // Coordinates or coefficients that overflowed on the way (a value of 1e300) leave nothing to
  // decompose: the command ends with the floating-point message instead of showing empty lists.
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= N; ++j)
      if (!std::isfinite(X[i][j]))
        return fail(std::isnan(X[i][j]) ? QStringLiteral("Invalid floating point operation")
                                        : QStringLiteral("Floating point overflow"));
  r.d = TarrayD(N + 1);
  r.V = TarrayDD(N + 1, N + 1);
  if (step)
    svdecompose(X, R, N, r.d, r.V, err, step, false);
  else
    svdecompose(X, R, N, r.d, r.V, err, false, false);
  if (err) return fail(QString());
  // Singular values become variances: 6 from 10 rows gives 36 / 9 = 4.
  for (int j = 1; j <= N; ++j)
    r.d[j] = r.d[j] * r.d[j] / (R - 1);
  // Values so large that their squares overflow leave no components either.
  for (int j = 1; j <= N; ++j)
    if (!std::isfinite(r.d[j]))
      return fail(std::isnan(r.d[j]) ? QStringLiteral("Invalid floating point operation")
                                     : QStringLiteral("Floating point overflow"));
  // The counts below rely on descending order, and the vectors have to move along with their
  // values.
  sorteigen(r.d, r.V, N);
  // Centring takes away one dimension, so R rows span at most R - 1 directions: 5 rows of 8
  // variables report 4 components.
  r.numcomp = std::min(N, R - 1);
  // The bound is tested first, which keeps the index listed + 1 within the reported components.
  while (r.listed < r.numcomp && r.d[r.listed + 1] >= 1e-30)
    ++r.listed;
  for (int j = 1; j <= r.numcomp; ++j)
    r.total += std::fabs(r.d[j]);
  // Identical shapes differ by rounding alone; a variance that small beside the mean shape's own
  // size is none.
  double size = 0;
  for (int j = 1; j <= N; ++j)
    if (r.meanshape[j] != missingvalue) size += r.meanshape[j] * r.meanshape[j];
  // Both sides are squared lengths, so the test does not depend on the unit of measurement. With a
  // size of 100, a total up to 1e-22 counts as zero. Passing it also makes total a valid divisor
  // for the percentages.
  if (r.total == 0 || r.total <= 1e-24 * size) return fail(QStringLiteral("Total variance is zero"));
  // The sign of an eigenvector is arbitrary, and this rule fixes it: (0.6, -0.8) sums to -0.2 and
  // becomes (-0.6, 0.8). Scores are computed from V later and so turn with it.
  for (int k = 1; k <= N; ++k) {
    double s = 0;
    for (int i = 1; i <= N; ++i)
      s += r.V[i][k];
    if (s < 0)
      for (int i = 1; i <= N; ++i)
        r.V[i][k] = -r.V[i][k];
  }
  out = std::move(r);
  return true;
}

bool shapebootstrap(const TarrayDD& from, Tshapepca& r, int B,
                    const std::function<void(double, double)>& step) {
  const int M = r.M, N = r.N;
  // Cleared first and set again only at the end, so a bootstrap that fails or is stopped by step
  // leaves no limits to show.
  r.bootn = 0;
  // Percentage of component j in replicate b at share[(j - 1) B + b]: N x B values in one block.
  std::vector<double> share(static_cast<std::size_t>(N) * B);
  TarrayDD Y(M + 1, N + 1), Vb(N + 1, N + 1);
  TarrayD w(N + 1);
  // With fewer rows than columns a replicate spans at most M directions: its transpose is
  // decomposed instead, which gives only those M vectors rather than a full N x N basis, and only
  // the components with variance are matched. The rest stay at zero share.
  const bool wide = M < N;
  TarrayDD Yt, Wt;
  TarrayD wt;
  std::vector<int> order;
  if (wide) {
    Yt = TarrayDD(N + 1, M + 1);
    Wt = TarrayDD(M + 1, M + 1);
    wt = TarrayD(M + 1);
    order.resize(M);
  }
  for (int b = 1; b <= B; ++b) {
    step(b - 1, B);
    // Rows are drawn with replacement, so one may occur several times and another not at all. The
    // draw k is zero-based, hence k + 1.
    for (int i = 1; i <= M; ++i) {
      const int k = secondrandomint(M);
      for (int j = 1; j <= N; ++j)
        Y[i][j] = from[k + 1][j];
    }
    // A replicate has its own column means, and missing cells may become 0 only after these are
    // removed.
    centreknown(Y, M, N);
    zeromissing(Y, M, N);
    std::int32_t e = 0;
    if (!wide) {
      svdecompose(Y, M, N, w, Vb, e, false, false);
      if (e) return false;
      for (int j = 1; j <= N; ++j)
        w[j] = w[j] * w[j] / (M - 1);
      sorteigen(w, Vb, N);
      // Components of similar variance can change places between replicates; matching to r.V keeps
      // share j with the same component throughout.
      matchcomponents(w, Vb, r.V, N);
    } else {
      for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
          Yt[j][i] = Y[i][j];
      svdecompose(Yt, N, M, wt, Wt, e, false, false);
      if (e) return false;
      // Descending, equal values in their order; the left vectors of the transpose are the
      // replicate's loadings.
      for (int k = 0; k < M; ++k)
        order[k] = k + 1;
      // Only the index list is sorted; wt and the columns of Yt stay where they are and are
      // reached through order.
      std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return wt[x] > wt[y]; });
      // Directions whose singular value is this far below the largest are rounding noise of the
      // null space (repeated rows leave many); a real one there would hold under 1e-16 % anyway.
      const double tol = wt[order[0]] * 1e-9;
      int count = 0;
      for (int k = 1; k <= N; ++k)
        w[k] = 0;
      // If the largest singular value is 0, tol is 0 too and nothing is kept, so S below becomes 0
      // and the replicate is refused.
      while (count < M && wt[order[count]] > tol) {
        const int c = order[count++];
        // A matrix and its transpose have the same singular values, so the divisor is still the
        // number of rows less one.
        w[count] = wt[c] * wt[c] / (M - 1);
        for (int i = 1; i <= N; ++i)
          Vb[i][count] = Yt[i][c];
      }
      // Vb is reused, so its columns beyond count may hold vectors of an earlier replicate; count
      // limits the matching to the current ones.
      matchcomponents(w, Vb, r.V, N, count);
    }
    // Shares are relative to the replicate's own total: variances 3 and 1 give 75 and 25.
    double S = 0;
    for (int j = 1; j <= r.numcomp; ++j)
      S += std::fabs(w[j]);
    // This happens, for example, when the same row was drawn M times.
    if (S == 0) {
      showerror(QStringLiteral("Total variance is zero in bootstrap replicate"));
      return false;
    }
    for (int j = 1; j <= N; ++j)
      share[static_cast<std::size_t>(j - 1) * B + (b - 1)] = 100 * w[j] / S;
  }
  // Positions counted from 1, kept inside 1..B so that one replicate gives both limits its value.
  const int lo = std::clamp(static_cast<int>(std::floor(0.025 * B)) + 1, 1, B);
  // With 100 replicates lo is floor(2.5) + 1 = 3 and hi is floor(97.5) = 97, the 3rd and 97th of
  // the sorted shares.
  const int hi = std::clamp(static_cast<int>(std::floor(0.975 * B)), 1, B);
  r.booteiglo = TarrayD(N + 1);
  r.booteighi = TarrayD(N + 1);
  for (int j = 1; j <= r.numcomp; ++j) {
    // The shares of component j lie next to each other, so sorting this stretch leaves the other
    // components alone.
    auto begin = share.begin() + static_cast<std::ptrdiff_t>(j - 1) * B;
    std::sort(begin, begin + B);
    r.booteiglo[j] = begin[lo - 1];
    r.booteighi[j] = begin[hi - 1];
  }
  r.bootn = B;
  return true;
}

void fillshapelists(std::initializer_list<QComboBox*> lists, const Tshapepca& r) {
  int index = 0;
  for (QComboBox* c : lists) {
    // Keeps clearing and refilling from triggering the handlers connected to the list.
    const QSignalBlocker quiet(c);
    c->clear();
    for (int k = 1; k <= r.listed; ++k)
      c->addItem(QStringLiteral("PC ") + QString::number(k));
    c->setCurrentIndex(index == 1 && c->count() > 1 ? 1 : 0);
    ++index;
  }
}

void fillshapesummary(Tresultgrid* g, const Tshapepca& r, bool bootcolumns) {
  g->beginupdate();
  g->clearcells();
  // The two extra columns stay blank until fillshapebootcolumns, which recognises them by the
  // column count.
  g->setsize(bootcolumns ? 5 : 3, r.numcomp + 1);
  g->setfixedrows(1);
  g->Cells(0, 0) = QStringLiteral("PC");
  g->Cells(1, 0) = QStringLiteral("Eigenvalue");
  g->Cells(2, 0) = QStringLiteral("% variance");
  for (int k = 1; k <= r.numcomp; ++k) {
    g->Cells(0, k) = QString::number(k);
    g->Cells(1, k) = num(r.d[k], 6);
    g->Cells(2, k) = num(100 * r.d[k] / r.total, 5);
  }
  g->endupdate();
}

void fillshapebootcolumns(Tresultgrid* g, const Tshapepca& r) {
  if (g->colcount() < 5 || r.bootn == 0) return;
  g->Cells(3, 0) = QStringLiteral("Eig 2.5%");
  g->Cells(4, 0) = QStringLiteral("Eig 97.5%");
  for (int k = 1; k <= r.numcomp; ++k) {
    g->Cells(3, k) = num(r.booteiglo[k], 5);
    g->Cells(4, k) = num(r.booteighi[k], 5);
  }
}

double shapescalefactor(const Tshapepca& r, int c, bool scaled) {
  if (!scaled) return 1;
  // A component without variance gets factor 0, so its scaled scores become 0 instead of infinite;
  // a variance of 4 gives 0.5.
  return r.d[c] > 0 ? 1 / std::sqrt(r.d[c]) : 0;
}

double shapescore(const Tshapepca& r, int i, int c, bool scaled) {
  // The product of the centred row with the component's vector. Skipping a missing cell amounts to
  // giving it the column mean, which is 0 here.
  double s = 0;
  for (int j = 1; j <= r.N; ++j)
    if (r.arr[i][j] != missingvalue) s += r.arr[i][j] * r.V[j][c];
  return s * shapescalefactor(r, c, scaled);
}

void fillshapescores(Tresultgrid* g, const Tshapepca& r, const QStringList& rownames, bool scaled,
                     const QString& header) {
  g->beginupdate();
  g->clearcells();
  g->setsize(r.numcomp + 1, r.M + 1);
  g->setfixedrows(1);
  g->setfixedcols(1);
  for (int c = 1; c <= r.numcomp; ++c)
    g->Cells(c, 0) = header + QString::number(c);
  for (int i = 1; i <= r.M; ++i) {
    g->Cells(0, i) = rownames.value(i - 1);
    for (int c = 1; c <= r.numcomp; ++c)
      g->Cells(c, i) = num(shapescore(r, i, c, scaled), 5);
  }
  g->endupdate();
}

void fillshapeloadings(Tresultgrid* g, const Tshapepca& r, const QStringList& colnames,
                       const QString& header) {
  g->beginupdate();
  g->clearcells();
  g->setsize(r.numcomp + 1, r.N + 1);
  g->setfixedrows(1);
  g->setfixedcols(1);
  for (int c = 1; c <= r.numcomp; ++c)
    g->Cells(c, 0) = header + QString::number(c);
  for (int j = 1; j <= r.N; ++j) {
    // Expects names starting at the first analysed variable, unlike copy.colnames in
    // shapepcacompute, which is offset by first.
    g->Cells(0, j) = colnames.value(j - 1);
    for (int c = 1; c <= r.numcomp; ++c)
      g->Cells(c, j) = num(r.V[j][c], 5);
  }
  g->endupdate();
}

void drawshapescatter(grcontextP grc, Tshapepca& r, const Tmyarray& copy, const QStringList& varnames,
                      const Tshapescatter& o) {
  cleargraph(grc);
  setscale(grc);
  grc->xlabeltext = QStringLiteral("Component ") + QString::number(o.cx);
  grc->ylabeltext = QStringLiteral("Component ") + QString::number(o.cy);
  // The same factors scale the points and the biplot lines, so the scores below are requested
  // unscaled.
  const double fx = shapescalefactor(r, o.cx, o.scaled), fy = shapescalefactor(r, o.cy, o.scaled);
  TarrayD x(r.M + 1), y(r.M + 1);
  for (int i = 1; i <= r.M; ++i) {
    x[i] = shapescore(r, i, o.cx, false) * fx;
    y[i] = shapescore(r, i, o.cy, false) * fy;
  }
  addpoints(grc, x, y, 1, copy.rowsymbols, copy.rownames, copy.rowcolors, false);
  addgroupkey(grc, copy.group1nums, copy.group1names, copy.rowsymbols, copy.rowcolors);
  // Without rows the range would be empty and its minimum and maximum could not be read.
  if (o.biplot && r.M > 0) {
    const auto [ylo, yhi] = std::minmax_element(y.begin() + 1, y.end());
    // Ties the line lengths to the vertical spread of the scores: from -5 to 5, u is 7 and an
    // unscaled loading of 0.5 reaches 3.5.
    const double u = 0.7 * (*yhi - *ylo);
    for (int j = 1; j <= r.N; ++j) {
      const double ex = u * fx * r.V[j][o.cx], ey = u * fy * r.V[j][o.cy];
      addline(grc, 0, 0, ex, ey, 1, green, Tstrokedash::solid, -1);
      addtext(grc, ex, ey, 1, blue, varnames.value(j - 1), true);
    }
  }
  addlabels(grc, x, y, blue, copy.rownames, o.rowlabels, false);
  if (o.hulls) addgrouphulls(grc, x, y, copy.group1nums, copy.numgroups1, copy.rowcolors, false);
  if (o.ellipses) addgroupellipses(grc, x, y, copy.group1nums, copy.rowcolors, false);
  if (o.tree) {
    // The in-plane tree passes an empty matrix and uses the plotted coordinates. The other one
    // links points by their distances over all variables, so its lines need not join neighbours on
    // the plot; it is omitted if the distances failed.
    if (o.treeinplane)
      addspanningtree(grc, x, y, r.M, TarrayDD(), false, false);
    else if (const TarrayDD& dist = r.distances(); dist.length() > r.M)
      addspanningtree(grc, x, y, r.M, dist, true, false);
  }
  if (o.grouplabels) addgrouplabels(grc, x, y, copy.group1nums, copy.group1names, false);
  autoscale(grc, true, true);
}

void drawshapescree(grcontextP grc, const Tshapepca& r, bool withbrokenstick) {
  cleargraph(grc);
  setscale(grc);
  const int n = r.numcomp;
  TarrayD x(n + 1), p(n + 1);
  for (int k = 1; k <= n; ++k) {
    x[k] = k;
    p[k] = 100 * r.d[k] / r.total;
  }
  addlineseries(grc, p, 1, blue, Tstrokedash::solid, false);
  adddots(grc, x, p, blue, false);
  // The limits are percentages like p, so they share its axis.
  if (r.bootn > 0)
    for (int k = 1; k <= n; ++k)
      addvertbarline(grc, r.booteiglo[k], r.booteighi[k], k, 1, black, Tstrokedash::solid);
  if (withbrokenstick) addlineseries(grc, brokenstick(n), 1, red, Tstrokedash::dashdot, false);
  autoscale(grc, true, true);
  // Replaces the automatic x range by 0 to n + 1, leaving a free position on either side of the
  // components; the closing setscale comes after these changes.
  grc->xscalestart = 0;
  grc->xscaleend = n + 1;
  // The axis has n + 2 whole numbers: for n = 5 these are 0 to 6, seven in all.
  if (n <= 18) grc->mintick = n + 2;
  setscale(grc);
}

void addlandmarklinks2d(grcontextP grc, const TarrayD& tx, const TarrayD& ty, int L,
                        const std::vector<std::vector<int>>& polygons) {
  for (const std::vector<int>& poly : polygons) {
    // The whole list is checked before anything is drawn, since the numbers index tx and ty
    // directly.
    if (poly.size() < 2 || std::any_of(poly.begin(), poly.end(), [L](int l) { return l < 1 || l > L; }))
      continue;
    if (poly.size() == 2) {
      addline(grc, tx[poly[0]], ty[poly[0]], tx[poly[1]], ty[poly[1]], 1, black, Tstrokedash::solid, -1);
      continue;
    }
    // The outline comes from the point lists filled below, in the order of the landmarks; the four
    // coordinates here stay 0.
    grobject* o = addobject(grc, otype::Polygon, 0, 0, 0, 0, 1, black);
    o->fillColor = 0;
    o->style = Tstrokedash::solid;
    o->colormapped = false;
    o->transparent = false;
    o->nostroke = false;
    o->force_nofill = false;
    for (int l : poly) {
      o->pointlistx.push_back(tx[l]);
      o->pointlisty.push_back(ty[l]);
    }
  }
}

void drawdeformation2d(grcontextP grc, const TarrayD& mx, const TarrayD& my, const TarrayD& tx,
                       const TarrayD& ty, int L, const std::vector<std::vector<int>>& polygons,
                       const Tdeformview& view, bool takeextent, double (&extent)[4]) {
  cleargraph(grc);
  grc->equalscales = true;  // the landmarks keep the shape's proportions
  setscale(grc);
  adddots(grc, tx, ty, black, false);
  if (view.links) addlandmarklinks2d(grc, tx, ty, L, polygons);
  // Without takeextent the extent of an earlier call is reused, which keeps the grid's frame fixed
  // while the target changes. The first call that draws a grid therefore needs takeextent or an
  // extent already filled.
  if (takeextent) {
    autoscale(grc, true, true);
    extent[0] = grc->xscalestart;
    extent[1] = grc->xscaleend;
    extent[2] = grc->yscalestart;
    extent[3] = grc->yscaleend;
  }
  // extent holds both x limits and then both y limits, while the grid takes the two starts before
  // the two ends, hence the order 0, 2, 1, 3.
  if (view.grid)
    addtpsgrid(grc, mx, my, tx, ty, L, view.expansion, extent[0], extent[2], extent[1], extent[3],
               view.gridlines);
  if (view.vectors)
    for (int l = 1; l <= L; ++l)
      addline(grc, mx[l], my[l], tx[l], ty[l], 1, view.vectorcolor, Tstrokedash::solid, view.vectorwidth);
  // Scales again, now that the grid and the vectors may reach beyond the dots.
  autoscale(grc, true, true);
}

}  // namespace lumo
