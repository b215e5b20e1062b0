/*
 * Fits a straight line for each dependent column on one shared independent column, then tests all
 * slopes together and presents the outcome. The fit fills a result structure with per-column
 * coefficients, pooled statistics and a ready-made report. The other functions build the tab pages
 * and show that structure as labels, a scatter plot or a table. Dependent j is stored in data
 * column j + 1 but at index j in the results, an offset that recurs throughout.
 */
#include "analyses/common/multivarregression.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/mathfunctions.h"
#include "numlib/matrixhelpers.h"
#include "numlib/multifits.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString g4(double x) { return formatnumber(x, 4); }
QString g5(double x) { return formatnumber(x, 5); }
const QString tab = QStringLiteral("<ind x=\"100\">");

}  // namespace

bool multivarregression(const TarrayDD& arr, const TarrayI& rows, int n, int p, Tmultivarregression& out,
                        const std::function<void(double, double)>& step) {
  // Results collect in a local and are moved to out at the very end, so a refusal, or an exception
  // thrown by step, leaves the caller's previous fit intact.
  Tmultivarregression r;
  r.n = n;
  r.p = p;
  TarrayD x(n + 1), y(n + 1), ymean(p + 1);
  for (int k = 1; k <= n; ++k)
    x[k] = arr[rows[k]][1];
  for (TarrayD* v : {&r.slopes, &r.intercepts, &r.errslopes, &r.errintercepts, &r.rs, &r.ps})
    *v = TarrayD(p + 1);
  const double sx = stdev(x);
  // A line uses up two degrees of freedom, one for the slope and one for the intercept.
  const double df = n - 2;
  if (sx == 0) {
    platform::showerror(QStringLiteral("Zero variance on X"));
    return false;
  }
  bool zerovariance = false;
  for (int j = 1; j <= p; ++j) {
    for (int k = 1; k <= n; ++k)
      y[k] = arr[rows[k]][j + 1];
    const double sy = stdev(y);
    double rj = 0;
    // Rounding can carry the quotient just past 1 or -1, which would put a negative number under
    // the square root below; the clamp prevents that.
    if (sy != 0)
      rj = std::clamp(covariance(x, y, n) / (sx * sy), -1.0, 1.0);
    else
      zerovariance = true;
    // The small terms keep t finite for a perfect correlation.
    const double t = rj * std::sqrt(df / ((1 - rj + 1e-15) * (1 + rj + 1e-15)));
    r.rs[j] = rj;
    // With two cases df is 0, which makes t 0 as well, so p is set to 1 without calling the t
    // distribution with no degrees of freedom.
    r.ps[j] = df + t * t == 0 ? 1 : tprobability(t, df);
    double chi2 = 0, q = 0;
    bool err = false;
    linefit(x, y, n, TarrayD(), 0, r.intercepts[j], r.slopes[j], r.errintercepts[j], r.errslopes[j], chi2, q,
            false, err);
    // The mean is kept because H measures the fitted values from it.
    ymean[j] = mean(y);
  }

  // Cross-products of the residuals (E) and of the fitted values about the dependents' means (H).
  TarrayDD E(p + 1, p + 1), H(p + 1, p + 1), T(p + 1, p + 1);
  TarrayD e(p + 1), h(p + 1);
  // All deviations of a row are computed before any products, since the entry for dependents i and
  // j needs both of them from the same row.
  for (int k = 1; k <= n; ++k) {
    // Reported before the row is handled, so the count runs from 0 to n - 1.
    if (step) step(k - 1, n);
    const double* values = arr[rows[k]];
    for (int j = 1; j <= p; ++j) {
      const double fitted = r.intercepts[j] + r.slopes[j] * x[k];
      e[j] = values[j + 1] - fitted;
      h[j] = fitted - ymean[j];
    }
    for (int i = 1; i <= p; ++i)
      for (int j = i; j <= p; ++j) {
        // Both matrices are symmetric, so only the part with j >= i is summed here; the loop after
        // this one mirrors it.
        E[i][j] += e[i] * e[j];
        H[i][j] += h[i] * h[j];
      }
  }
  double trE = 0, trH = 0;
  for (int i = 1; i <= p; ++i) {
    trE += E[i][i];
    trH += H[i][i];
    for (int j = i; j <= p; ++j) {
      E[j][i] = E[i][j];
      H[j][i] = H[i][j];
      // T is the total cross-product matrix, the residual part plus the fitted part.
      T[i][j] = T[j][i] = E[i][j] + H[i][j];
    }
  }
  // The traces pool the sums of squares over the dependents: trH = 6 and trE = 2 give 0.75.
  // Nothing is standardised, so a dependent with a large variance weighs more than one with a
  // small variance.
  r.R2 = trH / (trE + trH);
  // Each of the p lines leaves df residual degrees of freedom, so n = 10 and p = 3 divide by 3 * 8
  // = 24.
  r.MSE = trE / (p * df);

  // Any of the checks below can switch the test off, and more than one message may appear. The
  // lines, R2 and MSE stay valid, so the function still returns true.
  bool manova = true;
  if (zerovariance) {
    platform::showerror(QStringLiteral("Zero variance on a dependent variable, can not run MANOVA"));
    manova = false;
  }
  const Tdeterminant detE = lufactordeterminant(E, p);
  if (!detE.ok) manova = false;
  // E has rank n - 2 at most and must reach p to be invertible: three dependents need at least
  // five cases.
  if (n < p + 2) {
    platform::showerror(QStringLiteral("Need two more cases than variables for MANOVA"));
    manova = false;
  }
  // Residuals confined to fewer dimensions than the dependents (Procrustes coordinates) leave det E
  // as rounding noise, and so any lambda made from it.
  const std::int32_t rankE = manova ? covariancerank(E, p) : p;
  if (rankE < p) manova = false;
  // Lambda is det E divided by det T; values near 0 mean that the lines explain most of the
  // variation. The factored determinant of E is handed in, not computed again.
  if (manova && !wilkslambda(detE, T, p, r.lambda)) manova = false;
  r.manova = manova;

  QString s = QStringLiteral("<b>Overall statistics</b><br><b><i>R</i><sup>2</sup>:</b>") + tab + g4(r.R2) +
              QStringLiteral("<br><b>MSE:</b>") + tab + g4(r.MSE) +
              QStringLiteral("<br><br><b>MANOVA</b><br>");
  if (rankE < p) {
    s += QStringLiteral(
             "The residual matrix is singular (rank %1 of %2), as for Procrustes coordinates: "
             "no Wilks\u00B4 lambda")
             .arg(rankE)
             .arg(p);
  } else if (!manova) {
    s += QStringLiteral("<b>FAILED</b>");
  } else {
    // The hypothesis has one degree of freedom because there is a single independent variable.
    const Traodf rao = raodf(p, 1, df);
    r.F = raoF(r.lambda, rao);
    r.df1 = rao.df1;
    r.df2 = rao.df2;
    s += QStringLiteral("<b>Wilks\u00B4 lambda:</b>") + tab + g4(r.lambda) + QStringLiteral("<br>");
    // Without a positive F the report keeps lambda but ends in "FAILED", and pregr stays 0
    // although manova is true. Test F before reading pregr.
    if (r.F > 0) {
      r.pregr = fprobability(r.F, rao.df1, rao.df2);
      s += QStringLiteral("<b><i>F</i>:</b>") + tab + g4(r.F) + QStringLiteral("<br><b>df1:</b>") + tab +
           QString::number(p) + QStringLiteral("<br><b>df2:</b>") + tab + g4(rao.df2) +
           QStringLiteral("<br><b><i>p</i>(regr):</b>") + tab + g4(r.pregr) + QStringLiteral("<br>");
    } else {
      s += QStringLiteral("<b>FAILED</b>");
    }
  }
  r.report = s;
  out = std::move(r);
  return true;
}

// valuenames is a reference to an array of exactly six, so a list of another length does not
// compile.
Tregressionpages addregressionpages(QTabWidget* tabs, QWidget* owner, const char* const (&valuenames)[6]) {
  Tregressionpages g;
  // Made without a parent: addTab hands the page, and with it the widgets inside, to the tab
  // widget.
  auto* plotpage = new QWidget;
  auto* row = new QHBoxLayout(plotpage);
  g.PaintBox1 = withname(new Tgraphbox(owner, plotpage), "PaintBox1");
  g.PaintBox1->resize(376, 345);
  row->addWidget(g.PaintBox1, 1);
  auto* column = new QWidget(plotpage);
  column->setFixedWidth(150);
  auto* options = new QVBoxLayout(column);
  g.varCombo = withname(new QComboBox(column), "varCombo");
  g.labelsCheck = withname(new QCheckBox(QStringLiteral("Labels"), column), "labelsCheck");
  g.graphsetButton = withname(g.PaintBox1->makesettingsbutton(column), "graphsetButton");
  options->addWidget(g.varCombo);
  options->addWidget(g.labelsCheck);
  options->addWidget(g.graphsetButton);
  auto* numbers = new QGridLayout;
  // The order must match the values array in showregressionlabels, which fills these labels by
  // position.
  const char* captions[] = {"Slope a:", "Intercept b:", "Stderr a:", "Stderr b:", "r:", "p(uncorr.):"};
  const char* captionnames[] = {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"};
  for (int k = 0; k < 6; ++k) {
    g.captions[k] = withname(new QLabel(QLatin1String(captions[k]), column), captionnames[k]);
    g.values[k] = withname(new QLabel(column), valuenames[k]);
    numbers->addWidget(g.captions[k], k, 0);
    numbers->addWidget(g.values[k], k, 1);
  }
  options->addLayout(numbers);
  options->addStretch();
  row->addWidget(column);
  tabs->addTab(plotpage, QStringLiteral("Plot"));

  g.stat_HTMLText = addreporttab(tabs, QStringLiteral("stat_HTMLText"), QStringLiteral("Statistics"));

  auto* tablepage = new QWidget;
  auto* tl = new QVBoxLayout(tablepage);
  g.gridCombo = withname(new QComboBox(tablepage), "gridCombo");
  // The item positions serve as the modes of fillregressiontable, so the two must change together.
  g.gridCombo->addItems(
      {QStringLiteral("Slopes and intercepts"), QStringLiteral("Residuals"), QStringLiteral("Predictions")});
  g.TMSFMXGrid1 = withname(new Tresultgrid(tablepage), "TMSFMXGrid1");
  g.TMSFMXGrid1->setSelectionMode(QAbstractItemView::NoSelection);
  tl->addWidget(g.TMSFMXGrid1, 1);
  auto* choice = new QHBoxLayout;
  choice->addWidget(g.gridCombo);
  choice->addStretch();
  tl->addLayout(choice);
  tabs->addTab(tablepage, QStringLiteral("Numbers"));
  return g;
}

void showregressionlabels(QLabel* const (&labels)[6], const Tmultivarregression& r, int j) {
  // Same order as the captions that addregressionpages puts beside these labels.
  const double values[] = {r.slopes[j],        r.intercepts[j], r.errslopes[j],
                           r.errintercepts[j], r.rs[j],         r.ps[j]};
  for (int k = 0; k < 6; ++k)
    labels[k]->setText(g5(values[k]));
}

void drawregressionscatter(grcontextP grc, const TarrayDD& arr, const TarrayI& rows, int n, int j,
                           const Tmyarray& copy, const Tmultivarregression& r, bool labels) {
  cleargraph(grc);
  grc->axes = true;
  // Column names count from 0 and data columns from 1: dependent 2 is data column 3 and its name
  // is at position 2.
  grc->xlabeltext = copy.colnames.value(0);
  grc->ylabeltext = copy.colnames.value(j);
  setscale(grc);
  TarrayD x(n + 1), y(n + 1);
  QStringList symbols, names;
  TarrayCol colors(n + 1);
  for (int k = 1; k <= n; ++k) {
    const int row = rows[k];
    x[k] = arr[row][1];
    y[k] = arr[row][j + 1];
    // Symbols and names are 0-based lists, hence row - 1, while rowcolors is indexed by the row
    // itself. value() yields an empty string for a row beyond the list.
    symbols << copy.rowsymbols.value(row - 1);
    names << copy.rownames.value(row - 1);
    colors[k] = copy.rowcolors[row];
  }
  // Here a is the intercept and b the slope, the reverse of the letters in the tab's captions.
  const double a = r.intercepts[j], b = r.slopes[j];
  // Element 0 is unused padding and would distort the range, so the search starts at 1. At least
  // one row is required, or there is nothing to dereference.
  const double minx = *std::min_element(x.begin() + 1, x.end());
  const double maxx = *std::max_element(x.begin() + 1, x.end());
  addline(grc, minx, a + b * minx, maxx, a + b * maxx, 1, red, Tstrokedash::solid, -1);
  addpoints(grc, x, y, 1, symbols, names, colors, false);
  addlabels(grc, x, y, blue, names, labels, false);
  // Scaling comes last so that it can take in the line, points and labels added above.
  autoscale(grc, true, true);
}

void fillregressiontable(Tresultgrid& g, int mode, const TarrayDD& arr, int M, const Tmultivarregression& r,
                         const QStringList& names, std::function<bool(int)> xmissing) {
  const int p = r.p, N = p + 1;
  // A combo box with nothing selected reports -1, and that also gives the table of coefficients.
  if (mode <= 0) {
    Tresultupdate bracket(g);
    g.setsize(7, N);
    g.setfixedrows(1);
    g.setfixedcols(1);
    g.clearcells();
    const char* headers[] = {"Variable", "Slope", "Error", "Intercept", "Error", "r", "p"};
    for (int c = 0; c < 7; ++c)
      g.Cells(c, 0) = QLatin1String(headers[c]);
    for (int j = 1; j <= p; ++j) {
      // names holds the independent variable at 0, so dependent j is simply names.value(j).
      g.Cells(0, j) = names.value(j);
      g.Cells(1, j) = g5(r.slopes[j]);
      g.Cells(2, j) = g5(r.errslopes[j]);
      g.Cells(3, j) = g5(r.intercepts[j]);
      g.Cells(4, j) = g5(r.errintercepts[j]);
      g.Cells(5, j) = g5(r.rs[j]);
      g.Cells(6, j) = g5(r.ps[j]);
    }
    return;
  }
  // One cell per value of the selection: made when shown, from the data kept while they last.
  const bool residuals = mode == 1;
  g.setsize(0, 0);
  g.setfixedrows(1);
  g.setfixedcols(1);
  // The closure outlives this call, so it stores the addresses of arr and r instead of references
  // to the parameters. names and xmissing are copied into it, but whatever xmissing itself refers
  // to must last as long as the grid's cells.
  const TarrayDD* data = &arr;
  const Tmultivarregression* fit = &r;
  g.setcellsource(N, M + 1, [data, fit, M, N, residuals, names, xmissing](int c, int row) -> QString {
    if (row == 0) return names.value(c);
    // Requests outside the table get an empty string before they can index past the arrays.
    if (row > M || c >= N) return {};
    // Tested before x is read, because a fitted value from a missing x would be meaningless.
    if (xmissing(row)) return c == 0 ? QStringLiteral("?") : QString();
    const double x = (*data)[row][1];
    if (c == 0) return g5(x);
    // Grid column c is dependent c, whose observed value lies in data column c + 1.
    const double fitted = fit->intercepts[c] + fit->slopes[c] * x;
    return g5(residuals ? (*data)[row][c + 1] - fitted : fitted);
  });
}

}  // namespace lumo
