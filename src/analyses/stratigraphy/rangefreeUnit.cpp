/*
 * Estimates how far the range of each taxon may extend beyond its observed levels, without
 * assuming a distribution for the gaps between them. Each selected column is sorted and reduced to
 * its gaps, and binomial ranks pick the gaps that serve as lower and upper bounds at three
 * confidence levels. The grid and the bound arrays are filled for all three levels at once, so
 * switching level only redraws the plot from stored values. A flag set after the last column keeps
 * the plot from being drawn out of incomplete results.
 */
#include "analyses/stratigraphy/rangefreeUnit.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "fileio/layoutchoice.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
namespace rangefreeunit {
constexpr double levels[3] = {0.5, 0.8, 0.95};
const char* const levelnames[3] = {"C=0.5", "C=0.8", "C=0.95"};
}  // namespace rangefreeunit
// These four rows repeat for every confidence level, the block of level k starting at grid row 1 +
// 4 * k.
const char* const rowlabels[4] = {"Lower rank", "Upper rank", "Lower bound", "Upper bound"};

}  // namespace

TrangefreeForm::TrangefreeForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("rangefreeForm"),
                     QStringLiteral("Distrib. free range conf. intervals"), 560, 440);
  auto* content = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(content);
  stringgrid1 = addgridtab(TabControl1, QStringLiteral("stringgrid1"), QStringLiteral("Numbers"));

  QGroupBox* group = choicegroup(nullptr, "confGroup", "Confidence level");
  Radio50 = addchoice(group, "Radio50", "0.50");
  Radio80 = addchoice(group, "Radio80", "0.80");
  Radio95 = addchoice(group, "Radio95", "0.95");
  Radio50->setChecked(true);
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"), {group},
                          graphsetButton);

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("rangefree.html"),
                                 Tbottompanel::closebutton | Tbottompanel::copybutton |
                                     Tbottompanel::printbutton | Tbottompanel::helpbutton);
  bottomPanel->copyhandler = [this, content] { copyshownresult(content, {PaintBox1}); };
  placecontent(this, content, bottomPanel);

  grc = PaintBox1->graph();
  grc->axes = true;
  grc->xlabels = true;
  // A change in the graph's settings only needs a redraw from the stored bounds. Before a
  // calculation has succeeded there are no matching columns and bounds to draw.
  grc->plotcallback = [this] {
    if (computed_) runguarded([this] { columnsplot(); });
  };
  for (QRadioButton* r : {Radio50, Radio80, Radio95})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // A change of level toggles two buttons, one off and one on; reacting only to the one
      // switched on gives a single redraw.
      if (on && computed_) runguarded([this] { columnsplot(); });
    });
}

// The graph belongs to a child widget that is deleted after this body, so the callback holding
// this window is removed first.
TrangefreeForm::~TrangefreeForm() {
  grc->plotcallback = nullptr;
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

// The logarithm of the number of combinations, n! / ((n - r)! r!), and not of permutations: n = 6
// and r = 2 give ln 15. It uses the fact that the log gamma of n + 1 is ln n!.
double TrangefreeForm::LnPermute(int n, int r) {
  return loggammalanczos(n + 1.0) - loggammalanczos(n - r + 1.0) - loggammalanczos(r + 1.0);
}

// Finds the largest i whose cumulative binomial probability is still below gamma, and the smallest
// whose probability exceeds 1 - gamma. The starting values -1 and N + 1 remain when no i
// qualifies.
void TrangefreeForm::computeranks(double C, double gamma, int N, int& xlow, int& xup) {
  xlow = -1;
  xup = N + 1;
  // Each term in logarithms: from about a thousand gaps the coefficient alone overflows and the
  // powers underflow, while their product is an ordinary number.
  const double lnC = std::log(C), ln1C = std::log(1 - C);
  double F = 0;
  for (int i = 0; i <= N; ++i) {
    F += std::exp(LnPermute(N, i) + i * lnC + (N - i) * ln1C);
    // With N = 6, C = 0.5 and gamma = 0.025, F is 1/64 = 0.016 at i = 0 and 0.109 at 1, so xlow is
    // 0. It reaches 63/64 = 0.984, the first value above 0.975, at i = 5, so xup is 5.
    if (gamma > F && i > xlow) xlow = i;
    if (F > 1 - gamma && i < xup) xup = i;
  }
}

void TrangefreeForm::execute() {
  TmainForm* m = mainForm();
  // Cleared before the columns are replaced, so that any early return below leaves the plot
  // callbacks idle instead of pairing new columns with old bounds.
  computed_ = false;
  if (!m || !m->replacecolumns(columns)) return;
  cols = columns->numcolumns;
  for (TarrayD* v : {&lo50, &hi50, &lo80, &hi80, &lo95, &hi95})
    *v = TarrayD(cols + 1);
  TarrayD* lows[3] = {&lo50, &lo80, &lo95};
  TarrayD* highs[3] = {&hi50, &hi80, &hi95};
  Tresultgrid& grid = *stringgrid1;
  Tresultupdate bracket(grid);
  grid.clearcells();
  // Two label columns come before the data, and 13 rows are the header plus three levels of four
  // rows.
  grid.setsize(cols + 2, 13);
  grid.setfixedrows(1);
  grid.setfixedcols(2);
  for (int k = 0; k < 3; ++k) {
    grid.Cells(0, 1 + 4 * k) = QLatin1String(rangefreeunit::levelnames[k]);
    for (int r = 0; r < 4; ++r)
      grid.Cells(1, 1 + 4 * k + r) = QLatin1String(rowlabels[r]);
  }
  constexpr double gamma = (1 - 0.95) * 0.5;
  for (int i = 1; i <= cols; ++i) {
    const Tcolumn& c = *columns->columnlist[i - 1];
    // A text column holds no levels.
    int n = 0;
    for (int k = 1; k < c.vec.length(); ++k)
      if (c.vec[k] != missingvalue) ++n;
    // One short column ends the whole command, even if earlier columns are already in the grid;
    // the window is hidden and computed_ stays false.
    if (n < 6) {
      platform::showerror(QStringLiteral("At least 6 levels must be given in each column"));
      hide();
      return;
    }
    TarrayD x(n + 1);
    n = 0;
    for (int k = 1; k < c.vec.length(); ++k)
      if (c.vec[k] != missingvalue) x[++n] = c.vec[k];
    sortvector(n, x);
    // Sorted levels give one gap fewer than their number, so at least 5 here, and repeated levels
    // give gaps of 0. The gaps are then sorted themselves, so that a rank can be used directly as
    // an index.
    const int M = n - 1;
    TarrayD gaps(M + 1);
    for (int l = 1; l <= M; ++l)
      gaps[l] = x[l + 1] - x[l];
    sortvector(M, gaps);
    grid.Cells(i + 1, 0) = c.name;
    for (int k = 0; k < 3; ++k) {
      int xlow = 0, xup = 0;
      computeranks(rangefreeunit::levels[k], gamma, M, xlow, xup);
      const int row = 1 + 4 * k;
      // No rank is low enough, as with 5 gaps at C = 0.5, where F(0) = 1/32 = 0.031 is already
      // above 0.025. The lower bound is then 0, meaning no extension.
      if (xlow == -1) {
        grid.Cells(i + 1, row) = QStringLiteral("*");
        grid.Cells(i + 1, row + 2) = QStringLiteral("0");
        (*lows[k])[i] = 0;
      } else {
        grid.Cells(i + 1, row) = QString::number(xlow + 1);
        grid.Cells(i + 1, row + 2) = formatnumber(gaps[xlow + 1], 15);
        (*lows[k])[i] = gaps[xlow + 1];
      }
      // Rank xup + 1 would lie beyond the last of the M gaps, so there is no upper bound. It is
      // stored as -1, which cannot be mistaken for a gap, since sorted levels never give a
      // negative one.
      if (xup >= M) {
        grid.Cells(i + 1, row + 1) = QStringLiteral("*");
        grid.Cells(i + 1, row + 3) = QStringLiteral("*");
        (*highs[k])[i] = -1;
      } else {
        grid.Cells(i + 1, row + 1) = QString::number(xup + 1);
        grid.Cells(i + 1, row + 3) = formatnumber(gaps[xup + 1], 15);
        (*highs[k])[i] = gaps[xup + 1];
      }
    }
  }
  computed_ = true;
  runguarded([this] { columnsplot(); });
  show();
  bringtofront(this);
}

// Draws from the columns and the bound arrays without recalculating, so it may be repeated at will
// once execute has finished.
void TrangefreeForm::columnsplot() {
  cleargraph(grc);
  if (!grc->xlabelstringlist) grc->xlabelstringlist = std::make_unique<QStringList>();
  grc->xlabelstringlist->clear();
  for (const auto& c : columns->columnlist)
    grc->xlabelstringlist->append(c->name);
  grc->M = cols;
  setscale(grc);
  const TarrayD* lov = Radio50->isChecked()   ? &lo50
                       : Radio80->isChecked() ? &lo80
                       : Radio95->isChecked() ? &lo95
                                              : nullptr;
  const TarrayD* hiv = Radio50->isChecked()   ? &hi50
                       : Radio80->isChecked() ? &hi80
                       : Radio95->isChecked() ? &hi95
                                              : nullptr;
  for (int i = 1; i <= cols; ++i) {
    const Tcolumn& col = *columns->columnlist[i - 1];
    const double lo = lov ? (*lov)[i] : 0, hi = hiv ? (*hiv)[i] : 0;
    double c = 0, d = 0;
    bool any = false;
    for (int k = 1; k < col.vec.length(); ++k) {
      const double v = col.vec[k];
      if (v == missingvalue) continue;
      adddot(grc, i, v, 1, black);
      if (!any || v < c) c = v;
      if (!any || v > d) d = v;
      any = true;
    }
    // Below the range the extension down from the lowest level, above it up from the highest; without
    // an upper limit the line runs on half as far again as the lower one.
    for (const double sign : {-1.0, 1.0}) {
      // With a lowest level of 10, lo = 2 and hi = 5, ticks are drawn at 8 and 5 with a line
      // between them. Without an upper bound the line runs from 8 to 10 - 1.5 * 2 = 7 and has no
      // closing tick.
      const double end = sign < 0 ? c : d;
      addline(grc, i - 0.1, end + sign * lo, i + 0.1, end + sign * lo, 2, black, Tstrokedash::solid, -1);
      if (hi != -1) {
        addline(grc, i - 0.1, end + sign * hi, i + 0.1, end + sign * hi, 2, black, Tstrokedash::solid, -1);
        addline(grc, i, end + sign * lo, i, end + sign * hi, 2, black, Tstrokedash::solid, -1);
      } else {
        addline(grc, i, end + sign * lo, i, end + sign * 1.5 * lo, 2, black, Tstrokedash::solid, -1);
      }
    }
  }
  autoscale(grc, true, true);
  // Set after autoscale so that it holds: the columns stand at 1 to cols, with one unit free on
  // either side.
  grc->xscalestart = 0;
  grc->xscaleend = cols + 1;
  PaintBox1->replot();
}

}  // namespace lumo
