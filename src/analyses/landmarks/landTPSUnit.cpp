/*
 * Fits a thin-plate spline from a reference shape, the mean or one specimen, to a chosen specimen
 * and shows it as a deformed grid, as single partial warps and as a table of warp scores.
 * columnsplot sets the state the others build on: the reference in fx and fy, the target row in
 * shapenum, the spline and the fitted flag. columnsplot2 derives the principal warps from that
 * spline and notes their reference in warpsfrom, and warpscores uses those warps. After a new
 * selection or a change of shape the three must run in this order.
 */
#include "analyses/landmarks/landTPSUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

#include "analyses/common/shapepca.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/optionrows.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "graph/grtpsgrid.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr Talphacolor maroon = 0xFF800000;

QString num(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

// The grid's run along one axis: the landmarks' range widened by half of it each side with the
// extend box on, a quarter without.
void extendrange(double start, double end, bool wide, double& g0, double& g1) {
  // For landmarks from 0 to 8 the grid runs from -2 to 10, or from -4 to 12 when extended.
  const double e = wide ? 0.5 : 0.25, w = end - start;
  g0 = start - e * w;
  g1 = end + e * w;
}

QSpinBox* gridlinesbox(const char* name) {
  auto* s = withname(new QSpinBox, name);
  s->setRange(4, 50);
  s->setValue(20);
  // With keyboard tracking on, the plot follows each change while a number is being typed.
  s->setKeyboardTracking(true);
  return s;
}

}  // namespace

TlandTPSForm::TlandTPSForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("landTPSForm"), QStringLiteral("Thin-plate spline deformation"),
                     541, 435);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  fromCombo = withname(new QComboBox, "fromCombo");
  toCombo = withname(new QComboBox, "toCombo");
  vectorCheck = namedcheckbox("vectorCheck", "Vectors", true);
  splineCheck = namedcheckbox("splineCheck", "Grid", true);
  jacobiCheck = namedcheckbox("jacobiCheck", "Expansion factors");
  linkCheck = namedcheckbox("linkCheck", "Links", true);
  strainCheck = namedcheckbox("strainCheck", "Principal strains");
  gridlinesSpin = gridlinesbox("gridlinesSpin");
  extendxCheck = namedcheckbox("extendxCheck", "Extend grid x");
  extendyCheck = namedcheckbox("extendyCheck", "Extend grid y");
  PaintBox1 = addgraphtab(
      TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Deformation"),
      {captionedrow(QStringLiteral("From shape"), fromCombo),
       captionedrow(QStringLiteral("To shape"), toCombo), vectorCheck, splineCheck, jacobiCheck, linkCheck,
       strainCheck, captionedrow(QStringLiteral("Grid lines"), gridlinesSpin), extendxCheck, extendyCheck},
      graphsetButton);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));

  compoCombo = withname(new QComboBox, "compoCombo");
  scoreSpin = withname(new QDoubleSpinBox, "scoreSpin");
  scoreSpin->setRange(-10, 10);
  scoreSpin->setSingleStep(0.1);
  scoreSpin->setDecimals(1);
  scoreSpin->setValue(1.0);
  scoreSpin->setKeyboardTracking(true);
  vectorCheck2 = namedcheckbox("vectorCheck2", "Vectors", true);
  splineCheck2 = namedcheckbox("splineCheck2", "Grid", true);
  jacobiCheck2 = namedcheckbox("jacobiCheck2", "Expansion factors");
  linkCheck2 = namedcheckbox("linkCheck2", "Links", true);
  gridlinesSpin2 = gridlinesbox("gridlinesSpin2");
  PaintBox2 =
      addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Partial warps"),
                  {captionedrow(QStringLiteral("Partial warp"), compoCombo),
                   captionedrow(QStringLiteral("Amplification"), scoreSpin), vectorCheck2, splineCheck2,
                   jacobiCheck2, linkCheck2, captionedrow(QStringLiteral("Grid lines"), gridlinesSpin2)},
                  GraphSetButton2);
  GraphSetButton2->setObjectName(QStringLiteral("GraphSetButton2"));
  for (Tgraphbox* box : {PaintBox1, PaintBox2})
    box->setMinimumSize(381, 369);

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Warp scores"));
  TMSFMXGrid1->setSelectionMode(QAbstractItemView::NoSelection);
  TMSFMXGrid1->setdefaultrowheight(20);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("landspline.html"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, Layout1, bottomPanel);

  grc = PaintBox1->graph();
  grc->axes = false;
  grc->frame = false;
  grc2 = PaintBox2->graph();
  grc2->axes = false;
  grc2->frame = false;
  grc->plotcallback = [this] { columnsplot(); };
  grc2->plotcallback = [this] { columnsplot2(); };

  // The order matters: the first call fits the spline, the second takes the warps from it, and the
  // third needs those warps for the scores.
  auto all = [this] {
    columnsplot();
    columnsplot2();
    warpscores();
  };
  // Either combo changes the fit itself, so all three views are renewed. The handlers after this
  // one redraw a single plot.
  for (QComboBox* c : {fromCombo, toCombo})
    connect(c, &QComboBox::currentIndexChanged, this, all);
  connect(gridlinesSpin, &QSpinBox::valueChanged, this, [this] { columnsplot(); });
  for (QCheckBox* c :
       {vectorCheck, splineCheck, jacobiCheck, linkCheck, strainCheck, extendxCheck, extendyCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
  // The partial warp and its amplification leave the main fit alone, so only the second plot is
  // drawn again.
  connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot2(); });
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, [this] { columnsplot2(); });
  connect(gridlinesSpin2, &QSpinBox::valueChanged, this, [this] { columnsplot2(); });
  for (QCheckBox* c : {vectorCheck2, splineCheck2, jacobiCheck2, linkCheck2})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot2(); });
}

TlandTPSForm::~TlandTPSForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TlandTPSForm::execute() {
  if (!mainForm()->replacearray(arr, false)) return;
  auto fail = [this](const char* message) {
    platform::showerror(QLatin1String(message));
    mainForm()->freearray(arr);
    fitted = false;
    hide();
  };
  // Fewer than three landmarks span no spline; a missing cell would enter it as a coordinate.
  if (arr->numcolumns < 6) return fail("At least 6 columns required (three x/y pairs)");
  // Only complete x/y pairs are checked. With 7 columns the loop ends at column 6, k below becomes
  // 3, and the odd last column is never read.
  for (int i = 1; i <= arr->numrows; ++i)
    for (int j = 1; j <= 2 * (arr->numcolumns / 2); ++j)
      if (arr->arr[i][j] == missingvalue) return fail("Missing values not supported");
  M = arr->numrows;
  k = arr->numcolumns / 2;
  fx = TarrayD(k + 1, 0.0);
  fy = TarrayD(k + 1, 0.0);
  fitted = false;
  // No list index equals -1, so columnsplot2 computes the warps anew. Otherwise index 0 of this
  // selection could be taken for index 0 of the previous one, and the old warps would be kept.
  warpsfrom = -1;
  {
    // Clearing and filling the lists changes their index. Without the blockers each change would
    // draw from lists that are still incomplete; the three calls at the end do it once instead.
    const QSignalBlocker q1(fromCombo), q2(toCombo), q3(compoCombo);
    fromCombo->clear();
    toCombo->clear();
    // This extra first entry shifts the two lists against each other: the third specimen has index
    // 3 in fromCombo but index 2 in toCombo.
    fromCombo->addItem(QStringLiteral("Mean shape"));
    for (int i = 0; i < M; ++i) {
      fromCombo->addItem(arr->rownames.value(i));
      toCombo->addItem(arr->rownames.value(i));
    }
    fromCombo->setCurrentIndex(0);
    toCombo->setCurrentIndex(0);
    compoCombo->clear();
    compoCombo->addItem(QStringLiteral("Affine"));
    // k landmarks have k - 3 warps beside the affine part, so the list index is the warp number,
    // with 0 for affine. Five landmarks give warps 1 and 2; three give the affine entry alone.
    for (int m = 1; m <= k - 3; ++m)
      compoCombo->addItem(QStringLiteral("Warp ") + QString::number(m));
    compoCombo->setCurrentIndex(0);
  }
  columnsplot();
  columnsplot2();
  warpscores();
  show();
}

// Splits row i, counted from 1, into separate coordinate vectors that are also counted from 1.
// Landmark 2 comes from columns 3 and 4.
void TlandTPSForm::rowshape(int i, TarrayD& x, TarrayD& y) const {
  x = TarrayD(k + 1, 0.0);
  y = TarrayD(k + 1, 0.0);
  for (int j = 1; j <= k; ++j) {
    x[j] = arr->arr[i][2 * j - 1];
    y[j] = arr->arr[i][2 * j];
  }
}

// Refits the spline on each call, even for a mere display option, and leaves fx, fy, shapenum,
// spline and fitted for the other two views.
void TlandTPSForm::columnsplot() {
  if (!arr) return;
  cleargraph(grc);
  grc->equalscales = true;  // landmarks keep the shape's proportions
  setscale(grc);
  const int n = gridlinesSpin->value();
  // Turns the list index into a row number. An index of -1 is treated as the first row.
  shapenum = std::max(0, toCombo->currentIndex()) + 1;
  jacobiCheck->setEnabled(splineCheck->isChecked());
  gridlinesSpin->setEnabled(splineCheck->isChecked());

  const int from = fromCombo->currentIndex();
  // The mean is taken over the coordinates as they stand; no alignment of the specimens is done
  // here. x values of 2, 4 and 6 for a landmark give 4.
  if (from <= 0) {
    for (int j = 1; j <= k; ++j) {
      double sx = 0, sy = 0;
      for (int i = 1; i <= M; ++i) {
        sx += arr->arr[i][2 * j - 1];
        sy += arr->arr[i][2 * j];
      }
      fx[j] = sx / M;
      fy[j] = sy / M;
    }
  } else {
    TarrayD x, y;
    rowshape(from, x, y);
    fx = x;
    fy = y;
  }
  TarrayD tx, ty;
  rowshape(shapenum, tx, ty);
  error = 0;
  fitted = tpsfit(fx, fy, tx, ty, k, spline, error, false);
  // The warps are built from the spline, so after a failed fit they no longer count as valid and
  // the next good fit has to renew them.
  if (!fitted) warpsfrom = -1;

  adddots(grc, tx, ty, black, false);
  // The grid box is measured only with the mean as reference and is kept for the others, so the
  // grid stays in place when a specimen is chosen instead. execute selects the mean before its
  // first draw, so the box does not stem from an earlier selection.
  if (from == 0) {
    double box[4];
    tpsbox(fx, fy, tx, ty, k, box);
    xstart = box[0];
    xend = box[1];
    ystart = box[2];
    yend = box[3];
  }
  grc->colorscale = false;
  if (fitted && splineCheck->isChecked()) {
    double gx0, gx1, gy0, gy1;
    extendrange(xstart, xend, extendxCheck->isChecked(), gx0, gx1);
    extendrange(ystart, yend, extendyCheck->isChecked(), gy0, gy1);
    Ttpsnet net;
    tpsnet(spline, gx0, gx1, gy0, gy1, n, jacobiCheck->isChecked(), net);
    addtpscells(grc, net);
  }
  if (linkCheck->isChecked()) addlandmarklinks2d(grc, tx, ty, k, mainForm()->landmarkpolygons);
  if (fitted && strainCheck->isChecked())
    for (int j = 1; j <= k; ++j) {
      // The loop ends at the first landmark whose strain cannot be computed; the crosses already
      // added remain.
      Ttpsstrain st;
      if (!tpsstrain(spline, j, st, error)) break;
      // Each arm reaches 0.05 times the strain to both sides of the landmark, in coordinate units.
      // A strain of 1.2 along direction (1, 0) gives a line from 0.06 left of the landmark to 0.06
      // right of it.
      const double ax = 0.05 * st.w1 * st.u1x, ay = 0.05 * st.w1 * st.u1y;
      const double bx = 0.05 * st.w2 * st.u2x, by = 0.05 * st.w2 * st.u2y;
      addline(grc, tx[j] - ax, ty[j] - ay, tx[j] + ax, ty[j] + ay, 1, black, Tstrokedash::solid, -1);
      addtext(grc, tx[j] - ax, ty[j] - ay, 1, black, num(st.w1, 4), true);
      addline(grc, tx[j] - bx, ty[j] - by, tx[j] + bx, ty[j] + by, 1, maroon, Tstrokedash::solid, -1);
      addtext(grc, tx[j] - bx, ty[j] - by, 1, maroon, num(st.w2, 3), true);
    }
  // The vectors need only the two shapes, so they are drawn even when no spline could be fitted.
  if (vectorCheck->isChecked())
    for (int j = 1; j <= k; ++j)
      addline(grc, fx[j], fy[j], tx[j], ty[j], 1, black, Tstrokedash::solid, -1);
  autoscale(grc, true, true);
  PaintBox1->replot();
}

void TlandTPSForm::columnsplot2() {
  if (!arr) return;
  cleargraph(grc2);
  grc2->equalscales = true;
  setscale(grc2);
  const double a = scoreSpin->value();
  const int m = compoCombo->currentIndex();
  const int n = gridlinesSpin2->value();

  // The target starts as the reference itself, which is what remains on show if there is no fit.
  TarrayD tx = fx, ty = fy;
  Ttpsspline partial;
  bool partialfitted = false;
  // Without the From shape's spline there are no warps nor affine part: the reference alone.
  if (fitted) {
    // The warps are a function of the From shape; recomputing them for every other option would
    // give the same numbers.
    const int from = fromCombo->currentIndex();
    // The test works because the index identifies the reference, and because a new selection or a
    // failed fit sets warpsfrom to -1.
    if (warpsfrom != from) {
      tpsprincipalwarps(spline.Be, k, lambdaprin, gammaprin);
      warpsfrom = from;
    }
    TarrayD X, Y;
    rowshape(shapenum, X, Y);
    // Builds the target that shows only the chosen part, m = 0 being the affine one, amplified by
    // a. The index is limited to the last existing warp.
    tpspartialtarget(spline, lambdaprin, gammaprin, std::min(m, k - 3), a, X, Y, tx, ty);
    // The second fit goes into its own spline object. Writing it into the shared one would spoil
    // the warps and strains taken from the main fit.
    partialfitted = tpsfit(fx, fy, tx, ty, k, partial, error, false);
  }
  adddots(grc2, tx, ty, black, false);
  grc2->colorscale = false;
  if (partialfitted && splineCheck2->isChecked()) {
    // This box is measured on each draw, unlike the one of the first plot, because the
    // amplification moves the target. The extend boxes of the first tab apply here as well.
    double box[4], gx0, gx1, gy0, gy1;
    tpsbox(fx, fy, tx, ty, k, box);
    extendrange(box[0], box[1], extendxCheck->isChecked(), gx0, gx1);
    extendrange(box[2], box[3], extendyCheck->isChecked(), gy0, gy1);
    Ttpsnet net;
    tpsnet(partial, gx0, gx1, gy0, gy1, n, jacobiCheck2->isChecked(), net);
    addtpscells(grc2, net);
  }
  if (linkCheck2->isChecked()) addlandmarklinks2d(grc2, tx, ty, k, mainForm()->landmarkpolygons);
  // Without a fit the target equals the reference and the vectors would have no length.
  if (fitted && vectorCheck2->isChecked())
    for (int j = 1; j <= k; ++j)
      addline(grc2, fx[j], fy[j], tx[j], ty[j], 1, black, Tstrokedash::solid, -1);
  autoscale(grc2, true, true);
  PaintBox2->replot();
}

// Depends on gammaprin as columnsplot2 left it, so it must be called after that method whenever
// the reference changes.
void TlandTPSForm::warpscores() {
  if (!arr) return;
  Tresultgrid* g = TMSFMXGrid1;
  g->beginupdate();
  g->clearcells();
  // One column of names and two for each of the k - 2 warps numbered from 0: five landmarks give 7
  // columns, with the scores in columns 1 to 6.
  g->setsize(2 * k - 3, M + 1);
  g->setfixedrows(1);
  g->setfixedcols(1);
  for (int i = 1; i <= M; ++i)
    g->Cells(0, i) = arr->rownames.value(i - 1);
  // Each warp takes two columns and is named over the first; warp 2 stands over columns 5 and 6.
  for (int w = 0; w <= k - 3; ++w) {
    g->Cells(2 * w + 1, 0) = QStringLiteral("Warp ") + QString::number(w);
    g->Cells(2 * w + 2, 0) = QString();
  }
  // Scores from a half-reduced system would mean nothing: the cells stay empty.
  if (fitted && warpsfrom >= 0) {
    TarrayDD scores;
    tpswarpscores(arr->arr, M, k, fx, fy, gammaprin, scores);
    for (int i = 1; i <= M; ++i)
      for (int c = 1; c <= 2 * k - 4; ++c)
        g->Cells(c, i) = num(scores[i][c], 5);
  }
  // Closes the update opened above. A return added in between would have to close it too.
  g->endupdate();
}

void TlandTPSForm::copyButtonClick() { copyshownresult(Layout1, {PaintBox1, PaintBox2}); }

}  // namespace lumo
