/*
 * Creates the widgets of the result tabs, records them in a Tefacontrols and ties their signals to
 * redraw functions supplied by the window. buildefatabs has to run first, because connectefatabs,
 * clearefatabs and shownscatter use the pointers it stores. No analysis or drawing of results
 * happens here: a change in a control calls one of the window's functions, which can read the
 * scatter settings back through shownscatter. Without harmonics, modesSpin, rotCheck and
 * TMSFMXGrid2 stay null.
 */
#include "analyses/outlines/efatabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/bottompanel.h"
#include "app/optionrows.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"

namespace lumo {

// The tabs appear in the order in which they are added, so moving a block moves its tab. The
// option widgets handed in are placed in layouts, which gives them a Qt parent that deletes them.
void buildefatabs(QWidget* window, Tefacontrols& c, std::initializer_list<QWidget*> summaryoptions,
                  std::initializer_list<QWidget*> scatteroptions, int width, int height,
                  const QString& helppage, bool harmonics) {
  c.Layout1 = withname(new QWidget(window), "Layout1");
  c.TabControl1 = addtabcontrol(c.Layout1);

  auto* summarytab = new QWidget;
  c.summaryGrid = withname(new Tresultgrid(summarytab), "summaryGrid");
  c.summaryGrid->setSelectionMode(QAbstractItemView::NoSelection);
  auto* options = new QWidget(summarytab);
  options->setFixedWidth(190);
  auto* ol = new QVBoxLayout(options);
  c.recomputeButton = withname(new QPushButton(QStringLiteral("Compute")), "recomputeButton");
  c.recomputeButton->setAutoDefault(false);
  if (harmonics) {
    c.modesSpin = withname(new QSpinBox, "modesSpin");
    // Each mode adds four coefficient columns, so the range spans 16 to 160 columns and the preset
    // of 20 gives 80.
    c.modesSpin->setRange(4, 40);
    c.modesSpin->setValue(20);
    c.rotCheck = namedcheckbox("rotCheck", "Invariant to rotation+start");
    ol->addWidget(captionedrow(QStringLiteral("Modes:"), c.modesSpin));
    ol->addWidget(c.rotCheck);
  }
  for (QWidget* w : summaryoptions)
    ol->addWidget(w);
  ol->addWidget(c.recomputeButton);
  ol->addStretch();
  auto* sl = new QHBoxLayout(summarytab);
  // The stretch of 1 gives all spare width to the table, as the option column beside it is fixed.
  sl->addWidget(c.summaryGrid, 1);
  sl->addWidget(options);
  c.TabControl1->addTab(summarytab, QStringLiteral("Summary"));

  c.pc1Combo = withname(new QComboBox, "pc1Combo");
  c.pc2Combo = withname(new QComboBox, "pc2Combo");
  c.scaleCheck = namedcheckbox("scaleCheck", "Eigenvalue scale");
  c.ellipseCheck = namedcheckbox("ellipseCheck", "95% ellipses");
  c.convexCheck = namedcheckbox("convexCheck", "Convex hulls");
  c.mstCheck = namedcheckbox("mstCheck", "Min. spanning tree");
  c.labelsCheck = namedcheckbox("labelsCheck", "Row labels");
  auto* scattercolumn = new QWidget;
  auto* scl = new QVBoxLayout(scattercolumn);
  scl->setContentsMargins(0, 0, 0, 0);
  // The casts give the elements one common type; a braced list in a range-based for cannot be
  // deduced from mixed pointer types.
  for (QWidget* w : {captionedrow(QStringLiteral("X axis:"), c.pc1Combo),
                     captionedrow(QStringLiteral("Y axis:"), c.pc2Combo), static_cast<QWidget*>(c.scaleCheck),
                     static_cast<QWidget*>(c.ellipseCheck), static_cast<QWidget*>(c.convexCheck),
                     static_cast<QWidget*>(c.mstCheck), static_cast<QWidget*>(c.labelsCheck)})
    scl->addWidget(w);
  for (QWidget* w : scatteroptions)
    scl->addWidget(w);
  c.PaintBox1 = addgraphtab(c.TabControl1, window, QStringLiteral("PaintBox1"),
                            QStringLiteral("Scatter plot"), {scattercolumn}, c.graphsetButton);
  // addgraphtab sets graphsetButton through its last argument, so the button can be named only
  // after that call.
  c.graphsetButton->setObjectName(QStringLiteral("graphsetButton"));

  c.TMSFMXGrid1 = addgridtab(c.TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Scores"));
  c.TMSFMXGrid1->setdefaultcolwidth(80);

  // Only the object name differs between the two kinds of window; the code reaches the list
  // through compoCombo in both.
  c.compoCombo = withname(new QComboBox, harmonics ? "compoCombo" : "shapeCombo");
  c.scoreSpin = withname(new QDoubleSpinBox, "scoreSpin");
  // A negative score deforms the mean shape in the opposite direction, hence a range symmetric
  // about 0. A window may change the step after this call, as long as the score fits two decimals.
  c.scoreSpin->setRange(-10, 10);
  c.scoreSpin->setSingleStep(0.01);
  c.scoreSpin->setDecimals(2);
  c.scoreSpin->setValue(0.1);
  c.eigenvalCheck = namedcheckbox("eigenvalCheck", "Eigenvalue scale");
  c.PaintBox2 =
      addgraphtab(c.TabControl1, window, QStringLiteral("PaintBox2"), QStringLiteral("Deformations"),
                  {captionedrow(QStringLiteral("Component:"), c.compoCombo),
                   captionedrow(QStringLiteral("Score"), c.scoreSpin), c.eigenvalCheck},
                  c.graphsetButton2);
  c.graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));

  if (harmonics) {
    c.TMSFMXGrid2 = addgridtab(c.TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Loadings"));
    c.TMSFMXGrid2->setdefaultcolwidth(80);
  }

  c.brstickCheck = namedcheckbox("brstickCheck", "Broken stick");
  c.PaintBox3 = addgraphtab(c.TabControl1, window, QStringLiteral("PaintBox3"), QStringLiteral("Scree plot"),
                            {c.brstickCheck}, c.graphsetButton3);
  c.graphsetButton3->setObjectName(QStringLiteral("graphsetButton3"));
  for (Tgraphbox* box : {c.PaintBox1, c.PaintBox2, c.PaintBox3})
    box->setMinimumSize(width, height);
  c.TabControl1->setCurrentIndex(0);

  c.bottomPanel =
      new Tbottompanel(window, c.Layout1, helppage,
                       Tbottompanel::closebutton | Tbottompanel::copybutton | Tbottompanel::printbutton |
                           (helppage.isEmpty() ? 0 : Tbottompanel::helpbutton));
  c.AniIndicator1 = c.bottomPanel->progressbar(QStringLiteral("AniIndicator1"));
  c.AniIndicator1->setRange(0, 0);
  // The handler holds a reference to c, so c must live as long as the panel can call it; a window
  // that inherits Tefacontrols and passes itself meets this.
  c.bottomPanel->copyhandler = [&c] { copyshownresult(c.Layout1, {c.PaintBox1, c.PaintBox2, c.PaintBox3}); };
  placecontent(window, c.Layout1, c.bottomPanel);

  // The graph pointers are taken here because connectefatabs and the window's plot methods work
  // through them.
  c.grc1 = c.PaintBox1->graph();
  c.grc1->axes = true;
  c.grc1->centerAx = true;
  c.grc2 = c.PaintBox2->graph();
  c.grc2->axes = false;
  c.grc2->filledpoly = true;
  c.grc3 = c.PaintBox3->graph();
  c.grc3->axes = true;
  c.grc3->xlabeltext = QStringLiteral("Component");
  c.grc3->ylabeltext = QStringLiteral("Eigenvalue %");
}

// Each connection captures its own copy of r, so the caller may pass a temporary. With window as
// the context object, Qt drops the connections when the window is destroyed.
void connectefatabs(QWidget* window, Tefacontrols& c, const Tefaredraw& r) {
  c.grc1->plotcallback = r.scatter;
  c.grc2->plotcallback = r.outline;
  c.grc3->plotcallback = r.scree;
  // listsidle and the redraw functions must all be set, since calling an empty std::function
  // throws.
  for (QComboBox* list : {c.pc1Combo, c.pc2Combo})
    QObject::connect(list, &QComboBox::currentIndexChanged, window, [r] {
      if (!r.listsidle()) r.scatter();
    });
  QObject::connect(c.compoCombo, &QComboBox::currentIndexChanged, window, [r] {
    if (!r.listsidle()) r.outline();
  });
  for (QCheckBox* box : {c.ellipseCheck, c.convexCheck, c.mstCheck, c.labelsCheck})
    QObject::connect(box, &QCheckBox::toggled, window, [r] { r.scatter(); });
  // The scale alters the scores themselves, so plot and table have to be refreshed together or
  // they would disagree; the other check boxes change only the plot.
  QObject::connect(c.scaleCheck, &QCheckBox::toggled, window, [r] {
    r.scatter();
    r.scores();
  });
  QObject::connect(c.scoreSpin, &QDoubleSpinBox::valueChanged, window, [r] { r.outline(); });
  QObject::connect(c.eigenvalCheck, &QCheckBox::toggled, window, [r] { r.outline(); });
  QObject::connect(c.brstickCheck, &QCheckBox::toggled, window, [r] { r.scree(); });
}

void clearefatabs(Tefacontrols& c) {
  for (Tresultgrid* g : {c.summaryGrid, c.TMSFMXGrid1, c.TMSFMXGrid2}) {
    // TMSFMXGrid2 is null in a window built without harmonics.
    if (!g) continue;
    g->clearcells();
    g->setsize(0, 0);
  }
  for (QComboBox* list : {c.pc1Combo, c.pc2Combo, c.compoCombo}) {
    // Clearing a list changes its current index, which would otherwise call the redraw functions
    // while the results are being taken away.
    const QSignalBlocker quiet(list);
    list->clear();
  }
  for (Tgraphbox* box : {c.PaintBox1, c.PaintBox2, c.PaintBox3}) {
    // The graph's contents go first, so that replot paints it without the old objects.
    cleargraph(box->graph());
    box->replot();
  }
}

Tshapescatter shownscatter(const Tefacontrols& c) {
  Tshapescatter o;
  // Combo items count from 0 and components from 1: index 2 means component 3. An empty list has
  // index -1, which max lifts to 0, so component 1 is returned; callers check for an empty list
  // themselves.
  o.cx = std::max(0, c.pc1Combo->currentIndex()) + 1;
  o.cy = std::max(0, c.pc2Combo->currentIndex()) + 1;
  o.scaled = c.scaleCheck->isChecked();
  o.rowlabels = c.labelsCheck->isChecked();
  o.hulls = c.convexCheck->isChecked();
  o.ellipses = c.ellipseCheck->isChecked();
  o.tree = c.mstCheck->isChecked();
  return o;
}

}  // namespace lumo
