/*
 * Runs a one-way analysis of covariance on x/y column pairs and shows it as a report, a plot with
 * one fitted line per group, and a table of means. Opening the window copies the selected columns,
 * checks them and fills the shared one-based arrays, from which everything later is computed. The
 * plotting method also does the statistics and writes the report, so each redraw repeats the
 * analysis. It leaves the group slopes and the pooled slope in members that the table needs, so it
 * must run before the table is filled. A pair counts in the statistics only when both its values
 * are known.
 */
#include "analyses/univariate/ancovaUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>
#include <algorithm>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "numlib/distributions.h"
#include "numlib/mathfunctions.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Value i of a column; a column of texts has no numbers, so all its values count as unknown.
double valueof(const Tcolumn& c, int i) { return i < c.vec.length() ? c.vec[i] : missingvalue; }

// Sums over complete pairs of x and y measured from the grand means, kept once per group and once
// for all groups together.
struct Tsums {
  double x = 0, y = 0, xx = 0, yy = 0, xy = 0;
};

}  // namespace

TancovaForm::TancovaForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("ancovaForm"), QStringLiteral("One-way ANCOVA"), 560, 440);
  Layout1 = new QWidget(this);
  Layout1->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(Layout1);
  ancova_HTMLText =
      addreporttab(TabControl1, QStringLiteral("ancova_HTMLText"), QStringLiteral("One-way ANCOVA"));
  labelsCheck = new QCheckBox(QStringLiteral("Row labels"));
  labelsCheck->setObjectName(QStringLiteral("labelsCheck"));
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                          {labelsCheck}, graphsetButton);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Groups"));
  TMSFMXGrid1->setsize(4, 1);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("ancova.html"));
  placecontent(this, Layout1, bottomPanel);

  grc = PaintBox1->graph();
  grc->axes = true;
  // A redraw asked for by the graph goes through the whole analysis again, under the same guard as
  // the first one.
  grc->plotcallback = [this] { guardedplot(); };
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  connect(labelsCheck, &QCheckBox::toggled, this, &TancovaForm::labelsCheckChange);
}

// The column copy is given back through the main form, which may already be gone when the program
// shuts down.
TancovaForm::~TancovaForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TancovaForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  if (!m->replacecolumns(columns)) return;
  auto fail = [this, m](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(columns);
    hide();
  };
  const int ncols = static_cast<int>(columns->columnlist.size());
  if (ncols < 3) return fail("At least four columns required");
  if (ncols % 2 != 0) return fail("Even number of columns required");
  // Each group takes two columns, so 6 columns make 3 groups.
  N2 = ncols / 2;
  int maxrows = 0;
  for (const TcolumnP& c : columns->columnlist)
    maxrows = std::max(maxrows, c->nall);
  // Row 0 and column 0 stay unused. Prefilling with missingvalue means that rows past the end of a
  // shorter group read as unknown.
  arr = TarrayDD(maxrows + 1, 2 * N2 + 1, missingvalue);
  Nall = TarrayI(N2 + 1);
  Nnonmiss = TarrayI(N2 + 1);
  rowoffset = TarrayI(N2 + 1);
  slopes = TarrayD(N2 + 1);
  for (int g = 1; g <= N2; ++g) {
    // The column list counts from 0 while groups and arr count from 1: group 2 reads list entries
    // 2 and 3 and fills arr columns 3 and 4.
    const Tcolumn& xc = *columns->columnlist[2 * g - 2];
    const Tcolumn& yc = *columns->columnlist[2 * g - 1];
    // Columns that start on different rows would pair values of different specimens.
    if (!samerows(xc, yc)) return fail("Unequal number of points in x/y columns");
    Nall[g] = xc.nall;
    // For a block starting on row 5 and a group starting on row 8 the offset is 3, so the group's
    // value 1 belongs to entry 3 of the row lists.
    rowoffset[g] = xc.firstrow - columns->firstrow;
    int complete = 0;
    for (int i = 1; i <= xc.nall; ++i) {
      arr[i][2 * g - 1] = valueof(xc, i);
      arr[i][2 * g] = valueof(yc, i);
      if (arr[i][2 * g - 1] != missingvalue && arr[i][2 * g] != missingvalue) ++complete;
    }
    Nnonmiss[g] = complete;
    // Fewer than three complete pairs leave no residual to test a slope against.
    if (complete < 3) return fail("At least three points are required in each group");
  }
  // The plotting method sets err but does not clear it, so a failure left from an earlier run must
  // be reset here.
  err = 0;
  if (!guardedplot() || err) {
    close();
    return;
  }
  // Needs slopes and bwg from the plot just made, hence the order.
  runguarded([this] { filltable(); });
  show();
  bringtofront(this);
}

bool TancovaForm::guardedplot() {
  if (!columns) return false;
  return runguarded([this] { columnsplot(); });
}

// After a failed analysis a toggle does nothing, which keeps the same error message from coming up
// again.
void TancovaForm::labelsCheckChange() {
  if (!err) guardedplot();
}

void TancovaForm::columnsplot() {
  cleargraph(grc);
  TarrayCol colours;
  makepalette(colours, N2, grc->discretecolorscheme);
  setscale(grc);
  const bool labels = labelsCheck->isChecked();
  Tsums T;
  double Exx = 0, Eyy = 0, Exy = 0, R = 0;
  int N = 0;
  // The sums of squares are taken about the grand means: raw sums of values near 1e15 lose every
  // digit of the differences, and the subtraction of a close mean is exact.
  double mx = 0, my = 0;
  {
    // This first pass covers the same complete pairs as the sums below; a mean that included
    // half-known pairs would not be the centre of the data analysed.
    double sx = 0, sy = 0;
    int count = 0;
    for (int g = 1; g <= N2; ++g)
      for (int i = 1; i <= Nall[g]; ++i) {
        const double xv = arr[i][2 * g - 1], yv = arr[i][2 * g];
        if (xv == missingvalue || yv == missingvalue) continue;
        sx += xv;
        sy += yv;
        ++count;
      }
    if (count > 0) {
      mx = sx / count;
      my = sy / count;
    }
  }
  for (int g = 1; g <= N2; ++g) {
    const int n = Nall[g];
    const Talphacolor colour = colours[g - 1];
    TarrayD x(n + 1), y(n + 1);
    Tsums S;
    for (int i = 1; i <= n; ++i) {
      x[i] = arr[i][2 * g - 1];
      y[i] = arr[i][2 * g];
      if (x[i] == missingvalue || y[i] == missingvalue) continue;
      const int row = rowoffset[g] + i - 1;
      addsymbol(grc, x[i], y[i], 1, columns->rowsymbols.value(row), columns->rownames.value(row), colour);
      const double dx = x[i] - mx, dy = y[i] - my;
      S.x += dx;
      S.y += dy;
      S.xx += dx * dx;
      S.yy += dy * dy;
      S.xy += dx * dy;
    }
    const double ng = Nnonmiss[g];
    // Removes the group's own mean from its sums. For dx of -1, 0 and 4 the sum is 3 and the sum
    // of squares 17, so Cxx = 17 - 9 / 3 = 14, the same as about their mean of 1.
    const double Cxx = S.xx - S.x * S.x / ng, Cyy = S.yy - S.y * S.y / ng, Cxy = S.xy - S.x * S.y / ng;
    Exx += Cxx;
    Eyy += Cyy;
    Exy += Cxy;
    T.x += S.x;
    T.y += S.y;
    T.xx += S.xx;
    T.yy += S.yy;
    T.xy += S.xy;
    N += Nnonmiss[g];
    // With no spread in x the group has no slope, and the division for R below would be by zero.
    // Leaving here skips the report and the final scaling.
    if (Cxx == 0) {
      platform::showerror(QStringLiteral("Group contains all equal x values"));
      err = 1;
      return;
    }
    // Accumulates the variation in y that each group's own slope explains, for the slope test
    // further down.
    R += Cxy * Cxy / Cxx;
    double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
    bool fiterr = false;
    linefit(x, y, n, TarrayD(), 0, a, b, siga, sigb, chi2, q, false, fiterr);
    slopes[g] = b;
    // Rows without y still place the line's ends.
    double xmin = missingvalue, xmax = -missingvalue;
    for (int i = 1; i <= n; ++i)
      if (x[i] != missingvalue) {
        xmin = std::min(xmin, x[i]);
        xmax = std::max(xmax, x[i]);
      }
    addlabelsoffset(grc, x, y, blue, columns->rownames, rowoffset[g], labels, false);
    addline(grc, xmin, a + b * xmin, xmax, a + b * xmax, 1, colour, Tstrokedash::solid, -1);
  }
  // Tested once over all groups: a first group lying exactly on a line is valid data.
  if (Eyy - Exy * Exy / Exx == 0) {
    // No residual is left about the common slope, so MSE would be 0 and F could not be formed.
    platform::showerror(QStringLiteral("Group contains all equal y values"));
    err = 1;
    return;
  }
  // Treats all pairs as one sample with a single line. What this line leaves unexplained beyond
  // the common-slope lines, SST - SSE, is due to the adjusted means.
  const double Qxx = T.xx - T.x * T.x / N, Qyy = T.yy - T.y * T.y / N, Qxy = T.xy - T.x * T.y / N;
  const double SST = Qyy - Qxy * Qxy / Qxx;
  const double SSE = Eyy - Exy * Exy / Exx;
  const double SSA = SST - SSE;
  // The common slope costs one degree of freedom on top of one mean per group: 3 groups with 15
  // pairs give dfA = 2 and dfE = 11.
  const int dfA = N2 - 1, dfE = N - N2 - 1;
  const double MSA = SSA / dfA, MSE = SSE / dfE;
  const double F = MSA / MSE;
  // The upper tail of the F distribution, written as an incomplete beta function. With dfA = 2,
  // dfE = 11 and F = 4 the argument is 11 / 19 and p is about 0.049; F = 0 gives argument 1 and p
  // = 1.
  const double p = incompletebeta(dfE / 2.0, dfA / 2.0, dfE / (dfE + dfA * F));
  bwg = Exy / Exx;
  // The gain from giving each group its own slope instead of the common one; taking it from SSE
  // leaves the residual about the separate lines.
  const double SSslopes = R - Exy * Exy / Exx;
  const double SSres = SSE - SSslopes;
  // Separate lines use two parameters per group, so 15 pairs in 3 groups leave 9 degrees of
  // freedom.
  const int df1 = N2 - 1, df2 = N - 2 * N2;
  // Groups each exactly on a line of its own (or of two complete pairs) leave no residual about
  // their own lines to test the slopes against.
  const bool slopestest = SSres > 0 && df2 > 0;
  const double Fs = slopestest ? (SSslopes / df1) / (SSres / df2) : 0;
  const double ps = slopestest ? incompletebeta(df2 / 2.0, df1 / 2.0, df2 / (df2 + df1 * Fs)) : 0;

  auto ss = [](double v) { return formatnumber(v, 6); };
  auto f4 = [](double v) { return formatnumber(v, 4); };
  QString s = QStringLiteral(
      "<b>Test for equal means, adjusted for covariate</b><br><br><b><ind x=\"100\">Sum of sqrs<ind "
      "x=\"200\">df<ind x=\"250\">Mean square<ind x=\"350\"><i>F</i><ind x=\"450\"><i>p</i> (same)</b><br>"
      "<b>Adj. mean:</b><ind x=\"100\">");
  s += ss(SSA) + "<ind x=\"200\">" + QString::number(dfA) + "<ind x=\"250\">" + ss(MSA) + "<ind x=\"350\">" +
       f4(F) + "<ind x=\"450\">" + f4(p) + "<br>";
  s += "<b>Adj. error:</b><ind x=\"100\">" + ss(SSE) + "<ind x=\"200\">" + QString::number(dfE) +
       "<ind x=\"250\">" + ss(MSE) + "<br>";
  s += "<b>Adj. total:</b><ind x=\"100\">" + ss(SST) + "<ind x=\"200\">" + QString::number(dfA + dfE) +
       "<br><br>";
  const QString na = QStringLiteral("N/A");
  s += "<b>Homogeneity (equality) of slopes:</b><br><b><i>F</i> :</b><ind x=\"100\">" +
       (slopestest ? f4(Fs) : na) + "<br><b><i>p</i> (same)</b><ind x=\"100\">" + (slopestest ? f4(ps) : na) +
       "<br>";
  ancova_HTMLText->settext(s);
  autoscale(grc, true, true);
  PaintBox1->replot();
}

void TancovaForm::filltable() {
  Tresultgrid& grid = *TMSFMXGrid1;
  Tresultupdate bracket(grid);
  grid.setsize(4, N2 + 1);
  grid.clearcells();
  grid.Cells(1, 0) = QStringLiteral("Mean");
  grid.Cells(2, 0) = QStringLiteral("Adjusted mean");
  grid.Cells(3, 0) = QStringLiteral("Slope");
  TarrayD meanx(N2 + 1), meany(N2 + 1);
  double totalx = 0;
  int N = 0;
  for (int g = 1; g <= N2; ++g) {
    double sx = 0, sy = 0;
    for (int i = 1; i <= Nall[g]; ++i) {
      const double x = arr[i][2 * g - 1], y = arr[i][2 * g];
      if (x == missingvalue || y == missingvalue) continue;
      sx += x;
      sy += y;
    }
    meanx[g] = sx / Nnonmiss[g];
    meany[g] = sy / Nnonmiss[g];
    totalx += sx;
    N += Nnonmiss[g];
  }
  // Weighted by group size, since it is the mean over all complete pairs and not the mean of the
  // group means.
  const double grandx = totalx / N;
  for (int g = 1; g <= N2; ++g) {
    // A group goes by the name of its y column, the second of the pair.
    grid.Cells(0, g) = columns->columnlist[2 * g - 1]->name;
    grid.Cells(1, g) = formatnumber(meany[g], 5);
    // Moves the mean of y along the common slope to the grand mean of x: mean y 10, slope 2, group
    // mean x 4 and grand mean 3 give 10 - 2 * (4 - 3) = 8.
    grid.Cells(2, g) = formatnumber(meany[g] - bwg * (meanx[g] - grandx), 5);
    grid.Cells(3, g) = formatnumber(slopes[g], 5);
  }
}

void TancovaForm::copyButtonClick() {
  // The tab page is the graph's parent widget, not the graph itself, so the parent is what the
  // current page is compared with.
  if (TabControl1->currentWidget() == PaintBox1->parentWidget()) {
    PaintBox1->copybitmap();
    return;
  }
  QString text;
  // The clipboard keeps its contents when the shown page yields no text.
  if (shownresulttext(Layout1, text)) QGuiApplication::clipboard()->setText(text);
}

}  // namespace lumo
