/*
 * Runs a redundancy analysis and shows it as a report, a triplot and two tables. The sheet holds M
 * explanatory columns followed by P responses, and N analysed rows followed by Nmyst mystery rows;
 * every offset in the code rests on that order. execute() takes the input and fixes the number of
 * axes, then compute() centres the blocks, fills a local result and moves it into res only on
 * success. The plot and the tables read res, so switching scaling or fitted scores needs no new
 * computation.
 */
#include "analyses/ordination/rdaUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QProgressBar>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Columns first..first + width - 1 of rows from..from + count - 1, missing values replaced within
// the block, centred with the block's own means (handed back in means) or with given ones.
TarrayDD centredblock(const TarrayDD& a, int from, int count, int first, int width, TarrayD* means,
                      const TarrayD* given = nullptr) {
  // The block counts from 1 whatever its place in the sheet: with M = 3 the responses start at
  // sheet column 4, which becomes column 1 here.
  TarrayDD b(count + 1, width + 1);
  for (int i = 1; i <= count; ++i)
    for (int j = 1; j <= width; ++j)
      b[i][j] = a.at(from + i - 1, first + j - 1);
  // Gaps are filled before the means are taken, so that no missing value code enters a sum. An
  // empty block has nothing to fill from and is skipped.
  if (count > 0) meansubstitute(b);
  TarrayD m(width + 1);
  for (int j = 1; j <= width; ++j) {
    // Mystery rows are shifted by the means of the analysed rows, which puts both on the same
    // origin. It also keeps a block of no rows away from the division by count below.
    if (given) {
      m[j] = (*given)[j];
    } else {
      for (int i = 1; i <= count; ++i)
        m[j] += b[i][j];
      m[j] /= count;
    }
    for (int i = 1; i <= count; ++i)
      b[i][j] -= m[j];
  }
  if (means) *means = std::move(m);
  return b;
}

// Divides by the square root of an axis's variance; an axis without variance has no scaled score.
double unscaled(double v, double variance) { return variance > 0 ? v / std::sqrt(variance) : 0; }

}  // namespace

TrdaForm::TrdaForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("rdaForm"), QStringLiteral("Redundancy analysis"), 660, 530);
  buildpages(this, {"Explanatory vars", true, "Expl. amp:", 10, true}, QSize(470, 432));
  TMSFMXHTMLText1 =
      addreporttab(TabControl1, QStringLiteral("TMSFMXHTMLText1"), QStringLiteral("Statistics"));

  // Only the plot and the score table are handed over for refreshing. fillgrid2() reads neither
  // the scaling nor the fitted switch, so compute() is its only caller.
  buildpanel(
      this, QStringLiteral("rda.html"), [this] { copyButtonClick(); }, [this] { scatplot(); },
      [this] { fillgrid1(); });
}

bool TrdaForm::scaling() const { return options.scalingCheck->isChecked(); }
bool TrdaForm::fitted() const { return options.fittedCheck->isChecked(); }

void TrdaForm::execute() {
  // A true result means that the input was not accepted, and the command ends here.
  if (!takeinput(this,
                 {QStringLiteral("Redundancy analysis"), QStringLiteral("No. of explanatory vars:"),
                  QStringLiteral("Mystery rows (all ? for explanatory variables) must be at the "
                                 "bottom of the matrix"),
                  QStringLiteral("At least 2 rows, 2 explanatory and 2 response data columns required")}))
    return;
  // Canonical axes are limited by the responses, the explanatory variables and the rows less one.
  // With N = 10, M = 3 and P = 5 there are 3 canonical and min(5, 6) = 5 residual axes; with N = 5
  // and M = 4 no residual axis is left.
  numaxes = std::min({P, M, N - 1});
  // The residual table has rank N - 1 - M at most; further axes would be rounding noise.
  numnon = std::max(0, std::min(P, N - 1 - M));
  showandcompute(this, [this] { compute(); });
}

void TrdaForm::compute() {
  // Set at the end of the guarded block, so it stays false if the block is left early. That case
  // is turned into an error below, and res keeps its earlier content.
  bool ran = false;
  Trdaresult r;
  runguarded(
      [&] {
        Tbusyguard busy(this, processing, {bottomPanel->closeButton}, TMSFMXProgressBar1);
        TMSFMXProgressBar1->setValue(0);
        TarrayD ymeans;
        X = centredblock(arr->arr, 1, N, 1, M, nullptr);
        // This call must come before the one for Ymyst, because it fills the ymeans that the
        // mystery rows are centred with.
        Y = centredblock(arr->arr, 1, N, M + 1, P, &ymeans);
        Ymyst = centredblock(arr->arr, N + 1, Nmyst, M + 1, P, nullptr, &ymeans);
        rdacompute(X, Y, Ymyst, N, M, P, Nmyst, numaxes, r, err,
                   [&busy](int percent) { busy.progress(percent); });
        ran = true;
      },
      {}, fpcheck::off);
  if (!ran) err = 1;
  if (err) return;
  res = std::move(r);

  auto line = [](const char* label, bool known, double value) {
    return QLatin1String(label) + QStringLiteral("<ind x=\"100\">") +
           (known ? formatnumber(value, 4) : QStringLiteral("-")) + QStringLiteral("<br>");
  };
  // The adjustment divides by the residual degrees of freedom, N - M - 1. With 6 rows and 5
  // explanatory variables that is 0, and the report shows a dash.
  const bool adjusted = res.hasR2 && N - M - 1 > 0;
  TMSFMXHTMLText1->settext(QStringLiteral("<b>Overall test</b><br><br>") +
                           line("<b>R<sup>2</sup> :</b>", res.hasR2, res.R2) +
                           line("<b>R<sup>2</sup><sub>adj</sub> :</b>", adjusted, res.R2adj) +
                           line("<b><i>F</i> :</b>", res.hastest, res.Fstat) +
                           line("<b>Perm <i>p</i>, n=999:</b>", res.hastest, res.p));
  computed = true;
  scatplot();
  fillgrid1();
  fillgrid2();
}

void TrdaForm::scatplot() {
  const bool scal = scaling();
  // The spin box only lengthens the arrows in the plot; fillgrid1() writes the same scores without
  // it.
  auto response = [&](int j, int k) {
    const double u = res.U[j][k] * options.colSpin->value();
    return scal ? u * std::sqrt(res.d[k]) : u;
  };
  // Indices above N are mystery rows, kept in a table of their own that starts again at 1: with N
  // = 20, site 22 is row 2 of Fmyst.
  auto site = [&](int i, int k) {
    const double v = i > N ? res.Fmyst[i - N][k] : fitted() ? res.Z[i][k] : res.F[i][k];
    return scal ? unscaled(v, res.d[k]) : v;
  };
  // Unlike the other scores, these are multiplied by the axis's share when scaling is off and left
  // alone when it is on. fillgrid1() follows the same rule.
  auto explanatory = [&](int j, int k, double a) {
    double v = res.Rxz[j][k] * a;
    if (!scal) v *= shareof(std::sqrt(res.d[k]), std::sqrt(res.sumeig));
    return v;
  };
  // Mystery rows have no fitted scores, so the fitted plot stops at row N.
  plottriplot(fitted() ? N : N + Nmyst, response, site, explanatory);
}

void TrdaForm::fillgrid1() {
  const bool scal = scaling(), fit = fitted();
  Tresultgrid* g = TMSFMXGrid1;
  g->beginupdate();
  g->clearcells();
  // The 4 extra rows are the header and three captions. With P = 3, N = 5, Nmyst = 1 and M = 2
  // there are 15 rows: responses in 2 to 4, the site caption in 5, sites in 6 to 11, the
  // explanatory caption in 12 and its variables in 13 and 14.
  g->setsize(numaxes + numnon + 1, P + N + Nmyst + M + 4);
  g->setfixedrows(1);
  g->setfixedcols(1);
  for (int k = 1; k <= numaxes + numnon; ++k)
    g->Cells(k, 0) = QStringLiteral("Axis ") + QString::number(k);
  const int siterow = P + 2, explrow = P + N + Nmyst + 3;
  g->Cells(0, 1) = QStringLiteral("Response");
  g->Cells(0, siterow) = QStringLiteral("Site");
  g->Cells(0, explrow) = QStringLiteral("Explanatory");
  // Response names follow the M explanatory ones in the sheet, hence the offset into the list,
  // which counts from 0.
  for (int j = 1; j <= P; ++j)
    g->Cells(0, j + 1) = arr->colnames.value(M + j - 1);
  for (int i = 1; i <= N + Nmyst; ++i)
    g->Cells(0, siterow + i) = arr->rownames.value(i - 1);
  for (int j = 1; j <= M; ++j)
    g->Cells(0, explrow + j) = arr->colnames.value(j - 1);

  for (int k = 1; k <= numaxes; ++k) {
    const double d = res.d[k], s = std::sqrt(d);
    for (int j = 1; j <= P; ++j)
      g->Cells(k, j + 1) = formatnumber(scal ? res.U[j][k] * s : res.U[j][k], 6);
    for (int i = 1; i <= N; ++i) {
      const double v = fit ? res.Z[i][k] : res.F[i][k];
      g->Cells(k, siterow + i) = formatnumber(scal ? unscaled(v, d) : v, 6);
    }
    // A question mark holds the place of a mystery row in fitted mode, so the row layout is the
    // same in both modes.
    for (int i = 1; i <= Nmyst; ++i)
      g->Cells(k, siterow + N + i) =
          fit ? QStringLiteral("?") : formatnumber(scal ? unscaled(res.Fmyst[i][k], d) : res.Fmyst[i][k], 6);
    for (int j = 1; j <= M; ++j)
      g->Cells(k, explrow + j) =
          formatnumber(scal ? res.Rxz[j][k] : res.Rxz[j][k] * shareof(s, std::sqrt(res.sumeig)), 6);
  }
  // Residual axes stand to the right of the canonical ones. Their site scores come from Fnon
  // whatever the fitted switch says, and their mystery and explanatory cells stay empty.
  for (int l = 1; l <= numnon; ++l) {
    const int c = numaxes + l;
    const double d = res.dnon[l];
    for (int j = 1; j <= P; ++j)
      g->Cells(c, j + 1) = formatnumber(scal ? res.Unon[j][l] * std::sqrt(d) : res.Unon[j][l], 6);
    for (int i = 1; i <= N; ++i)
      g->Cells(c, siterow + i) = formatnumber(scal ? unscaled(res.Fnon[i][l], d) : res.Fnon[i][l], 6);
  }
  g->endupdate();
}

void TrdaForm::fillgrid2() {
  Tresultgrid* g = TMSFMXGrid2;
  g->beginupdate();
  g->clearcells();
  g->setsize(5, numaxes + numnon + 3);
  g->setfixedrows(1);
  const char* header[] = {"Axis", "Eigenvalue", "%", "Cumulative %", "XY corr. (R)"};
  for (int c = 0; c < 5; ++c)
    g->Cells(c, 0) = QLatin1String(header[c]);
  // The total covers canonical and residual axes together, so percentages can be compared between
  // the two groups.
  double s = 0;
  for (int k = 1; k <= numaxes; ++k)
    s += res.d[k];
  for (int l = 1; l <= numnon; ++l)
    s += res.dnon[l];
  double cumulative = 0;
  // Each call adds to the running total, so rows must be written in axis order. Canonical 5 and 3
  // with residual 2 give 50, 30 and 20 percent, cumulating to 50, 80 and 100.
  auto axisrow = [&](int row, int axis, double d) {
    const double percent = 100 * shareof(d, s);
    cumulative += percent;
    g->Cells(0, row) = QString::number(axis);
    g->Cells(1, row) = formatnumber(d, 5);
    g->Cells(2, row) = formatnumber(percent, 4);
    g->Cells(3, row) = formatnumber(cumulative, 4);
  };
  g->Cells(0, 1) = QStringLiteral("Canonical");
  for (int k = 1; k <= numaxes; ++k) {
    axisrow(k + 1, k, res.d[k]);
    g->Cells(4, k + 1) = formatnumber(res.corr[k], 4);
  }
  // With 2 canonical axes this caption lands in row 4, and the residual axes follow from row 5,
  // numbered on from 3. Their correlation column is left blank.
  g->Cells(0, numaxes + 2) = QStringLiteral("Residual");
  for (int l = 1; l <= numnon; ++l)
    axisrow(numaxes + 2 + l, numaxes + l, res.dnon[l]);
  g->endupdate();
}

// The report tab is known here by its fixed position, so adding or moving tabs means changing the
// number too.
void TrdaForm::copyButtonClick() {
  // The overall test is read off its tab; only the plot and the two tables are copied.
  if (TabControl1->currentIndex() == 3) return;
  copyshownresult(Layout1, {PaintBox1});
}

}  // namespace lumo
