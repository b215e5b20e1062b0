#include "analyses/landmarks/landpcaUnit.h"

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
#include <cmath>

#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grscale.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

namespace {

namespace landpcaunit {
QWidget* labelled(const char* caption, QWidget* control) {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new QLabel(QLatin1String(caption)));
  l->addWidget(control);
  return box;
}

QComboBox* newcombo(const char* name, std::initializer_list<const char*> items) {
  auto* c = withname(new QComboBox, name);
  for (const char* item : items)
    c->addItem(QLatin1String(item));
  return c;
}
}  // namespace landpcaunit

}  // namespace

TlandpcaForm::TlandpcaForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("landpcaForm"), QStringLiteral("Landmarks PCA"), 640, 470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  // Summary: the eigenvalue table beside the options that take effect at "Recompute".
  auto* summarytab = new QWidget;
  summaryGrid = withname(new Tresultgrid(summarytab), "summaryGrid");
  summaryGrid->setSelectionMode(QAbstractItemView::NoSelection);
  auto* options = new QWidget(summarytab);
  // At least the design width, wider when a caption or a combo's longest item needs it.
  options->setMinimumWidth(180);
  options->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* ol = new QVBoxLayout(options);
  groupsCombo = landpcaunit::newcombo("groupsCombo", {"Disregard", "Within-group", "Between-group"});
  missingCombo = landpcaunit::newcombo(
      "missingCombo", {"Mean value imputation", "Iterative imputation", "Pairwise deletion"});
  bootNumber = withname(new QSpinBox, "bootNumber");
  bootNumber->setRange(0, 100000);
  recomputeButton = withname(new QPushButton(QStringLiteral("Recompute")), "recomputeButton");
  recomputeButton->setAutoDefault(false);
  ol->addWidget(landpcaunit::labelled("Groups", groupsCombo));
  ol->addWidget(landpcaunit::labelled("Missing values", missingCombo));
  ol->addWidget(landpcaunit::labelled("Bootstrap N:", bootNumber));
  ol->addWidget(recomputeButton);
  ol->addStretch();
  auto* sl = new QHBoxLayout(summarytab);
  sl->addWidget(summaryGrid, 1);
  sl->addWidget(options);
  TabControl1->addTab(summarytab, QStringLiteral("Summary"));

  pc1Combo = withname(new QComboBox, "pc1Combo");
  pc2Combo = withname(new QComboBox, "pc2Combo");
  ellipseCheck = namedcheckbox("ellipseCheck", "95% ellipses");
  convexCheck = namedcheckbox("convexCheck", "Convex hulls");
  mstCheck = namedcheckbox("mstCheck", "Min. spanning tree");
  labelsCheck = namedcheckbox("labelsCheck", "Row labels");
  biplotCheck = namedcheckbox("biplotCheck", "Biplot");
  scaleCheck = namedcheckbox("scaleCheck", "Eigenvalue scale");
  grouplabelsCheck = namedcheckbox("grouplabelsCheck", "Group labels");
  PaintBox1 = addgraphtab(
      TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Scatter plot"),
      {landpcaunit::labelled("X axis:", pc1Combo), landpcaunit::labelled("Y axis:", pc2Combo), ellipseCheck,
       convexCheck, mstCheck, labelsCheck, biplotCheck, scaleCheck, grouplabelsCheck},
      graphsetButton);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Scores"));
  TMSFMXGrid1->setdefaultcolwidth(80);

  compoCombo = withname(new QComboBox, "compoCombo");
  scoreSpin = withname(new QDoubleSpinBox, "scoreSpin");
  scoreSpin->setRange(-10, 10);
  scoreSpin->setSingleStep(0.1);
  scoreSpin->setDecimals(2);
  scoreSpin->setKeyboardTracking(true);
  splineCheck = namedcheckbox("splineCheck", "Grid (relative warp)", true);
  eigenvalCheck = namedcheckbox("eigenvalCheck", "Eigenvalue scale");
  jacobiCheck = namedcheckbox("jacobiCheck", "Expansion factors");
  linkCheck = namedcheckbox("linkCheck", "Links", true);
  vectorCheck = namedcheckbox("vectorCheck", "Vectors", true);
  gridlinesSpin = withname(new QSpinBox, "gridlinesSpin");
  gridlinesSpin->setRange(4, 50);
  gridlinesSpin->setValue(20);
  gridlinesSpin->setKeyboardTracking(true);
  PaintBox2 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Deformations"),
                          {landpcaunit::labelled("Component", compoCombo),
                           landpcaunit::labelled("Score", scoreSpin), splineCheck, eigenvalCheck, jacobiCheck,
                           linkCheck, vectorCheck, landpcaunit::labelled("Grid lines", gridlinesSpin)},
                          graphsetButton2);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));

  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Loadings"));
  TMSFMXGrid2->setdefaultcolwidth(80);

  brstickCheck = namedcheckbox("brstickCheck", "Broken stick");
  PaintBox3 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox3"), QStringLiteral("Scree plot"),
                          {brstickCheck}, graphsetButton3);
  graphsetButton3->setObjectName(QStringLiteral("graphsetButton3"));
  for (Tgraphbox* box : {PaintBox1, PaintBox2, PaintBox3})
    box->setMinimumSize(381, 346);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("landpca.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, Layout1, bottomPanel);

  grc1 = PaintBox1->graph();
  grc1->axes = true;
  grc1->centerAx = true;
  grc2 = PaintBox2->graph();
  grc2->axes = false;
  grc2->frame = false;
  grc2->colorscheme = 0;
  grc3 = PaintBox3->graph();
  grc3->axes = true;
  grc3->xlabeltext = QStringLiteral("Component");
  grc3->ylabeltext = QStringLiteral("Eigenvalue %");
  grc1->plotcallback = [this] { columnsplot1(); };
  grc2->plotcallback = [this] { columnsplot2(); };
  grc3->plotcallback = [this] { columnsplot3(); };

  connect(recomputeButton, &QPushButton::clicked, this, &TlandpcaForm::recomputeButtonClick);
  for (QComboBox* c : {pc1Combo, pc2Combo})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { columnsplot1(); });
  for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, biplotCheck, grouplabelsCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot1(); });
  connect(scaleCheck, &QCheckBox::toggled, this, [this] {
    columnsplot1();
    fillscoretable();
  });
  connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot2(); });
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, [this] { columnsplot2(); });
  connect(gridlinesSpin, &QSpinBox::valueChanged, this, [this] { columnsplot2(); });
  for (QCheckBox* c : {splineCheck, eigenvalCheck, jacobiCheck, linkCheck, vectorCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot2(); });
  connect(brstickCheck, &QCheckBox::toggled, this, [this] { columnsplot3(); });
}

TlandpcaForm::~TlandpcaForm() {
  if (orgarr && mainForm()) mainForm()->freearray(orgarr);
}

void TlandpcaForm::execute() {
  // The bootstrap lets events run: a second start would replace the copy its loop reads.
  if (processing) return;
  err = 0;
  if (!mainForm()->replacearray(orgarr, false)) return;
  M = orgarr->numrows;
  N = orgarr->numcolumns;
  auto fail = [this](const char* message) {
    if (message) showerror(QLatin1String(message));
    mainForm()->freearray(orgarr);
    res = Tshapepca();
    hide();
  };
  if (M < 2 || N < 2) return fail("At least two rows and two columns must be selected");
  if (N > 10000) return fail("PCA handles maximum 10,000 columns");
  nmiss = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (orgarr->arr[i][j] == missingvalue) ++nmiss;
  missingCombo->setEnabled(nmiss > 0);
  groupsCombo->setEnabled(orgarr->numgroups1 > 1);
  recompute();
  if (err) return fail(nullptr);
  TabControl1->setCurrentIndex(0);
  show();
}

void TlandpcaForm::recompute() {
  if (!orgarr || processing) return;
  err = 0;
  bootn = bootNumber->value();
  ng = orgarr->numgroups1;
  const auto mode = ng > 1 ? static_cast<Tshapegroups>(groupsCombo->currentIndex()) : Tshapegroups::disregard;
  const auto imputation = static_cast<Tshapemissing>(missingCombo->currentIndex());
  Tshapepca next;
  TarrayDD bootfrom;
  // A failed run leaves the earlier results, tables and graphs as they were.
  if (!shapepcacompute(*orgarr, 1, N, mode, imputation, next, bootn > 0 ? &bootfrom : nullptr, err)) return;
  res = std::move(next);
  first = true;
  fillshapelists({pc1Combo, pc2Combo, compoCombo}, res);
  if (bootn > 0 && res.mode != Tshapegroups::disregard) {
    showerror(QStringLiteral("Bootstrapping not yet supported for within- or between-group PCA"));
    bootn = 0;
    const QSignalBlocker quiet(bootNumber);
    bootNumber->setValue(0);
  }
  fillshapesummary(summaryGrid, res, bootn != 0);
  if (bootn > 0) bootstrap(bootfrom);
  columnsplot1();
  columnsplot2();
  columnsplot3();
  fillscoretable();
  filloadtable();
}

void TlandpcaForm::bootstrap(const TarrayDD& from) {
  Tbusyguard busy(this, processing, {bottomPanel->closeButton, recomputeButton}, TMSFMXProgressBar1);
  if (shapebootstrap(from, res, bootn, [&busy](int percent) { busy.progress(percent); }))
    fillshapebootcolumns(summaryGrid, res);
}

void TlandpcaForm::fillscoretable() {
  if (ready()) fillshapescores(TMSFMXGrid1, res, orgarr->rownames, scaleCheck->isChecked());
}

void TlandpcaForm::filloadtable() {
  if (ready()) fillshapeloadings(TMSFMXGrid2, res, orgarr->colnames);
}

void TlandpcaForm::columnsplot1() {
  if (!ready() || pc1Combo->count() == 0) return;
  Tshapescatter o;
  o.cx = std::max(0, pc1Combo->currentIndex()) + 1;
  o.cy = std::max(0, pc2Combo->currentIndex()) + 1;
  o.scaled = scaleCheck->isChecked();
  o.biplot = biplotCheck->isChecked();
  o.rowlabels = labelsCheck->isChecked();
  o.hulls = convexCheck->isChecked();
  o.ellipses = ellipseCheck->isChecked();
  o.tree = mstCheck->isChecked();
  o.grouplabels = grouplabelsCheck->isChecked();
  drawshapescatter(grc1, res, *orgarr, orgarr->colnames, o);
  PaintBox1->replot();
}

void TlandpcaForm::columnsplot2() {
  if (!ready() || compoCombo->count() == 0) return;
  if (first) {
    const QSignalBlocker quiet(scoreSpin);
    scoreSpin->setValue(0);
  }
  const double t = scoreSpin->value();
  const int c = std::max(0, compoCombo->currentIndex()) + 1;
  const double e = !eigenvalCheck->isChecked() ? 1 : res.d[c] > 0 ? std::sqrt(res.d[c]) : 0;
  jacobiCheck->setEnabled(splineCheck->isChecked());
  gridlinesSpin->setEnabled(splineCheck->isChecked());
  // An odd last column is no landmark.
  const int L = N / 2;
  TarrayD mx(L + 1), my(L + 1), tx(L + 1), ty(L + 1);
  for (int l = 1; l <= L; ++l) {
    mx[l] = res.meanshape[2 * l - 1];
    my[l] = res.meanshape[2 * l];
    tx[l] = mx[l] + t * e * res.V[2 * l - 1][c];
    ty[l] = my[l] + t * e * res.V[2 * l][c];
  }
  Tdeformview view;
  view.links = linkCheck->isChecked();
  view.grid = splineCheck->isChecked();
  view.expansion = jacobiCheck->isChecked() && t != 0;
  view.vectors = vectorCheck->isChecked();
  view.gridlines = gridlinesSpin->value();
  double extent[4] = {xstart, xend, ystart, yend};
  drawdeformation2d(grc2, mx, my, tx, ty, L, mainForm()->landmarkpolygons, view, first, extent);
  xstart = extent[0];
  xend = extent[1];
  ystart = extent[2];
  yend = extent[3];
  PaintBox2->replot();
  first = false;
}

void TlandpcaForm::columnsplot3() {
  if (!ready()) return;
  drawshapescree(grc3, res, brstickCheck->isChecked());
  PaintBox3->replot();
}

void TlandpcaForm::copyButtonClick() { copyshownresult(Layout1, {PaintBox1, PaintBox2, PaintBox3}); }

}  // namespace lumo
