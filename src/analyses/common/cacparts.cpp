/*
 * Shows a common allometry result through the general shape component functions. cacasshapes is
 * the hinge: it puts the common component in column 1 and shifts the residual ones up by one, so
 * component c reads residual c - 1. Scores, loadings and scatter go through it and then get their
 * own column or axis names. The lists, the summary and the scree plot read the residual
 * eigenvalues directly, without that shift in storage.
 */
#include "analyses/common/cacparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/numtext.h"

namespace lumo {

QWidget* captionabove(const char* caption, QWidget* control) {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new QLabel(QLatin1String(caption)));
  l->addWidget(control);
  return box;
}

// A combo's index counts from 0 and components from 1. An empty list has index -1, which is raised
// to 0 and so gives component 1.
Tshapescatter cacscatteroptions(const Tcaccontrols& c) {
  Tshapescatter o;
  o.cx = std::max(0, c.pc1Combo->currentIndex()) + 1;
  o.cy = std::max(0, c.pc2Combo->currentIndex()) + 1;
  o.scaled = c.scaleCheck->isChecked();
  o.rowlabels = c.labelsCheck->isChecked();
  o.hulls = c.convexCheck->isChecked();
  o.ellipses = c.ellipseCheck->isChecked();
  o.tree = c.mstCheck->isChecked();
  o.grouplabels = c.grouplabelsCheck->isChecked();
  return o;
}

// Creates the controls and stores them in c, but connects no signals; that is left to the caller.
// The component lists start empty until fillcaclists runs.
void addcactabs(QWidget* owner, QTabWidget* tabs, Tcaccontrols& c, const QString& scattercaption) {
  auto* summarytab = new QWidget;
  c.summaryGrid = withname(new Tresultgrid(summarytab), "summaryGrid");
  c.summaryGrid->setSelectionMode(QAbstractItemView::NoSelection);
  auto* options = new QWidget(summarytab);
  // At least the design width, wider when a caption or a combo's longest item needs it.
  options->setMinimumWidth(180);
  options->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* ol = new QVBoxLayout(options);
  c.logCheck = namedcheckbox("logCheck", "Log transform sizes", true);
  c.recomputeButton = withname(new QPushButton(QStringLiteral("Recompute")), "recomputeButton");
  // Keeps Enter from pressing the button when the window is a dialog, where push buttons are
  // otherwise auto-default.
  c.recomputeButton->setAutoDefault(false);
  c.R2Label = withname(new QLabel(QStringLiteral("-")), "R2Label");
  auto* r2row = new QHBoxLayout;
  r2row->addWidget(withname(new QLabel(QStringLiteral("CAC R2:")), "Label1"));
  r2row->addWidget(c.R2Label, 1);
  ol->addWidget(c.logCheck);
  ol->addWidget(c.recomputeButton);
  ol->addLayout(r2row);
  ol->addStretch();
  auto* sl = new QHBoxLayout(summarytab);
  sl->addWidget(c.summaryGrid, 1);
  sl->addWidget(options);
  tabs->addTab(summarytab, QStringLiteral("Summary"));

  c.pc1Combo = withname(new QComboBox, "pc1Combo");
  c.pc2Combo = withname(new QComboBox, "pc2Combo");
  c.scaleCheck = namedcheckbox("scaleCheck", "Eigenvalue scale");
  c.ellipseCheck = namedcheckbox("ellipseCheck", "95% ellipses");
  c.convexCheck = namedcheckbox("convexCheck", "Convex hulls");
  c.mstCheck = namedcheckbox("mstCheck", "Min. spanning tree");
  c.labelsCheck = namedcheckbox("labelsCheck", "Row labels");
  c.grouplabelsCheck = namedcheckbox("grouplabelsCheck", "Group labels");
  c.PaintBox1 = addgraphtab(tabs, owner, QStringLiteral("PaintBox1"), scattercaption,
                            {captionabove("X axis:", c.pc1Combo), captionabove("Y axis:", c.pc2Combo), c.scaleCheck,
                             c.ellipseCheck, c.convexCheck, c.mstCheck, c.labelsCheck, c.grouplabelsCheck},
                            c.graphsetButton);
  // Possible only now, as addgraphtab is what sets graphsetButton.
  c.graphsetButton->setObjectName(QStringLiteral("graphsetButton"));

  c.TMSFMXGrid1 = addgridtab(tabs, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Scores"));
  c.TMSFMXGrid1->setdefaultcolwidth(80);
}

// Component 1 is the common one, so the residual numbers lag by one: component 3 is "RSC 2".
QString cacname(int c) { return c == 1 ? QStringLiteral("CAC") : QStringLiteral("RSC ") + QString::number(c - 1); }

// Copies the result into the form the shape functions take. r.a becomes column 1 of V and is never
// scaled. s.d[1] gets no value from r, since r.d holds residual eigenvalues only, from index 1.
// The total is not carried over either, so whoever needs percentages must take it from r.
Tshapepca cacasshapes(const Tcommonallometry& r, bool scaled) {
  const int N = r.N;
  Tshapepca s;
  s.M = r.M;
  s.N = N;
  s.arr = r.landcenter;
  s.meanshape = r.meanshape;
  s.numcomp = s.listed = r.numcomp;
  s.V = TarrayDD(N + 1, r.numcomp + 1);
  s.d = TarrayD(r.numcomp + 1);
  for (int j = 1; j <= N; ++j)
    s.V[j][1] = r.a[j];
  for (int c = 2; c <= r.numcomp; ++c) {
    const double dk = r.d[c - 1];
    s.d[c] = dk;
    // An eigenvalue of 4 gives the factor 0.5. One of 0 or below gives 0, which turns the column
    // into zeros rather than dividing by zero or taking the root of a negative number.
    const double f = !scaled ? 1 : dk > 0 ? 1 / std::sqrt(dk) : 0;
    for (int j = 1; j <= N; ++j)
      s.V[j][c] = f * r.v[j][c - 1];
  }
  return s;
}

// Refilling resets the choices, so the user's former components are lost. When only the common
// component is listed, y falls back to it, the same as x.
void fillcaclists(QComboBox* x, QComboBox* y, QComboBox* component, const Tcommonallometry& r) {
  for (QComboBox* list : {x, y, component}) {
    // Lives for one pass of the loop, so each list gets its signals back as soon as it is
    // refilled.
    const QSignalBlocker quiet(list);
    list->clear();
    for (int c = 1; c <= r.numcomp; ++c) {
      // Stops at the first negligible eigenvalue, so list positions stay equal to component
      // numbers less 1. With numcomp = 4 and eigenvalues 0.02, 0.001 and 0, the list holds CAC,
      // RSC 1 and RSC 2. The common component has no eigenvalue to test, hence c > 1.
      if (c > 1 && r.d[c - 1] < 1e-30) break;
      list->addItem(cacname(c));
    }
    list->setCurrentIndex(list == y && list->count() > 1 ? 1 : 0);
  }
}

// numcomp counts the common component, which has no row here; its place goes to the header, so
// numcomp rows hold the header and numcomp - 1 residuals.
void fillcacsummary(Tresultgrid* g, const Tcommonallometry& r) {
  g->beginupdate();
  g->clearcells();
  g->setsize(3, r.numcomp);
  g->setfixedrows(1);
  g->Cells(0, 0) = QStringLiteral("RSC");
  g->Cells(1, 0) = QStringLiteral("Eigenvalue");
  g->Cells(2, 0) = QStringLiteral("% variance");
  for (int k = 1; k <= r.numcomp - 1; ++k) {
    g->Cells(0, k) = QString::number(k);
    g->Cells(1, k) = QString::fromStdString(formatg(r.d[k], 6));
    // A share of r.total: an eigenvalue of 0.03 in a total of 0.04 gives 75. The total must not be
    // 0.
    g->Cells(2, k) = QString::fromStdString(formatg(100 * r.d[k] / r.total, 5));
  }
  g->endupdate();
}

namespace {

// The common component's column keeps its header; the others are named after their residual component.
void namecolumns(Tresultgrid* g, int numcomp) {
  // Overwrites row 0 from column 1 on, leaving column 0 alone, so it has to follow the call that
  // fills the table.
  for (int c = 1; c <= numcomp; ++c)
    g->Cells(c, 0) = cacname(c);
}

}  // namespace

void fillcacscores(Tresultgrid* g, const Tcommonallometry& r, const QStringList& rownames, bool scaled) {
  fillshapescores(g, cacasshapes(r, scaled), rownames, false);
  namecolumns(g, r.numcomp);
}

// Always taken unscaled, so the loadings do not change with the eigenvalue scale option that
// affects scores and scatter.
void fillcacloadings(Tresultgrid* g, const Tcommonallometry& r, const QStringList& names) {
  fillshapeloadings(g, cacasshapes(r, false), names);
  namecolumns(g, r.numcomp);
}

// o is taken by value because it is changed here before being passed on; the caller's options stay
// as they were.
void drawcacscatter(grcontextP grc, const Tcommonallometry& r, const Tmyarray& copy, const QStringList& names,
                    Tshapescatter o) {
  Tshapepca s = cacasshapes(r, o.scaled);
  // The scaling is in the components already.
  o.scaled = false;
  o.treeinplane = true;
  drawshapescatter(grc, s, copy, names, o);
  auto axistext = [](int c) {
    return c == 1 ? QStringLiteral("Commmon Allometric Component")
                  : QStringLiteral("Residual Shape Component ") + QString::number(c - 1);
  };
  // Set after the drawing, so that these names are the ones that stay on the axes.
  grc->xlabeltext = axistext(o.cx);
  grc->ylabeltext = axistext(o.cy);
}

// Fills just the three fields set here. r.d already starts at the first residual, so it is passed
// unshifted, and numcomp drops by one to leave out the common component.
void drawcacscree(grcontextP grc, const Tcommonallometry& r, bool withbrokenstick) {
  Tshapepca s;
  s.numcomp = r.numcomp - 1;
  s.d = r.d;
  s.total = r.total;
  drawshapescree(grc, s, withbrokenstick);
}

}  // namespace lumo
