#include "analyses/landmarks/landpca3dUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "analyses/landmarks/landviewport.h"
#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/view3d.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

namespace {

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

}  // namespace

Tlandpca3dForm::Tlandpca3dForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("landpca3dForm"), QStringLiteral("3D landmarks PCA"), 575, 460);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* summarytab = new QWidget;
  summaryGrid = withname(new Tresultgrid(summarytab), "summaryGrid");
  summaryGrid->setSelectionMode(QAbstractItemView::NoSelection);
  auto* options = new QWidget(summarytab);
  // At least the design width, wider when a caption or a combo's longest item needs it.
  options->setMinimumWidth(180);
  options->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* ol = new QVBoxLayout(options);
  groupsCombo = newcombo("groupsCombo", {"Disregard", "Within-group", "Between-group"});
  missingCombo =
      newcombo("missingCombo", {"Mean value imputation", "Iterative imputation", "Pairwise deletion"});
  bootEdit = withname(new QLineEdit(QStringLiteral("0")), "bootEdit");
  bootEdit->setAlignment(Qt::AlignRight);
  recomputeButton = withname(new QPushButton(QStringLiteral("Recompute")), "recomputeButton");
  recomputeButton->setAutoDefault(false);
  ol->addWidget(labelled("Groups", groupsCombo));
  ol->addWidget(labelled("Missing values", missingCombo));
  ol->addWidget(labelled("Bootstrap N:", bootEdit));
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
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Scatter plot"),
                          {labelled("X axis:", pc1Combo), labelled("Y axis:", pc2Combo), ellipseCheck,
                           convexCheck, mstCheck, labelsCheck, biplotCheck, scaleCheck, grouplabelsCheck},
                          graphsetButton);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Scores"));
  TMSFMXGrid1->setdefaultcolwidth(80);

  viewport = new Tlandviewport;
  compoCombo = withname(new QComboBox, "compoCombo");
  eigenvalCheck = namedcheckbox("eigenvalCheck", "Eigenvalue scale");
  scoreSpin = withname(new QDoubleSpinBox, "scoreSpin");
  scoreSpin->setRange(-10, 10);
  scoreSpin->setSingleStep(0.1);
  scoreSpin->setDecimals(2);
  scoreSpin->setValue(0.1);
  scoreSpin->setKeyboardTracking(true);
  viewport->controls->addWidget(labelled("Component", compoCombo));
  viewport->controls->addWidget(eigenvalCheck);
  viewport->controls->addWidget(labelled("Score", scoreSpin));
  viewport->shown = [this](int k) { return shownposition(k); };
  TabControl1->addTab(viewport, QStringLiteral("Deformations"));

  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Loadings"));
  TMSFMXGrid2->setdefaultcolwidth(80);

  brstickCheck = namedcheckbox("brstickCheck", "Broken stick");
  PaintBox3 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox3"), QStringLiteral("Scree plot"),
                          {brstickCheck}, graphsetButton3);
  graphsetButton3->setObjectName(QStringLiteral("graphsetButton3"));
  for (Tgraphbox* box : {PaintBox1, PaintBox3})
    box->setMinimumSize(381, 346);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("landpca3d.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, Layout1, bottomPanel);

  grc1 = PaintBox1->graph();
  grc1->axes = true;
  grc1->centerAx = true;
  grc3 = PaintBox3->graph();
  grc3->axes = true;
  grc3->xlabeltext = QStringLiteral("Component");
  grc3->ylabeltext = QStringLiteral("Eigenvalue %");
  grc1->plotcallback = [this] { columnsplot1(); };
  grc3->plotcallback = [this] { columnsplot3(); };

  connect(recomputeButton, &QPushButton::clicked, this, &Tlandpca3dForm::recomputeButtonClick);
  // recompute empties and refills the lists: their handlers wait for it.
  for (QComboBox* c : {pc1Combo, pc2Combo})
    connect(c, &QComboBox::currentIndexChanged, this, [this] {
      if (!computing) columnsplot1();
    });
  for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, biplotCheck, grouplabelsCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot1(); });
  connect(scaleCheck, &QCheckBox::toggled, this, [this] {
    columnsplot1();
    fillscoretable();
  });
  connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (!computing) setsticksize();
  });
  connect(eigenvalCheck, &QCheckBox::toggled, this, &Tlandpca3dForm::setsticksize);
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, &Tlandpca3dForm::setsticksize);
  connect(brstickCheck, &QCheckBox::toggled, this, [this] { columnsplot3(); });
}

Tlandpca3dForm::~Tlandpca3dForm() {
  if (orgarr && mainForm()) mainForm()->freearray(orgarr);
}

void Tlandpca3dForm::execute() {
  // The bootstrap lets events run: a start from the menu then would release the copy in use.
  if (processing || computing) return;
  err = 0;
  computing = false;
  if (!mainForm()->replacearray(orgarr, false)) return;
  M = orgarr->numrows;
  N = orgarr->numcolumns;
  auto fail = [this](const char* message) {
    if (message) showerror(QLatin1String(message));
    mainForm()->freearray(orgarr);
    res = Tshapepca();
    hide();
  };
  if (M < 2 || N < 3) return fail("At least 2 rows and 3 columns required");
  if (N > 10000) return fail("PCA handles maximum 10,000 columns");
  nmiss = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (orgarr->arr[i][j] == missingvalue) ++nmiss;
  missingCombo->setEnabled(nmiss > 0);
  groupsCombo->setEnabled(orgarr->numgroups1 > 1);
  // A new selection is a new first computation: a failure leaves nothing to show.
  res = Tshapepca();
  recompute();
  if (err || !ready()) return fail(nullptr);
  TabControl1->setCurrentIndex(0);
  show();
}

void Tlandpca3dForm::recompute() {
  if (!orgarr || processing || computing) return;
  int count = 0;
  // The conversion error is shown by the reader.
  if (!platform::readinteger(bootEdit->text(), count)) {
    err = 1;
    return;
  }
  // Every replicate keeps a share per component: more than the 2-D box allows would not fit.
  if (count > maxboot) {
    count = maxboot;
    bootEdit->setText(QString::number(maxboot));
  }
  computing = true;
  struct Tdone {
    bool& flag;
    ~Tdone() { flag = false; }
  } done{computing};
  err = 0;
  bootn = std::max(count, 0);
  ng = orgarr->numgroups1;
  const auto mode = ng > 1 ? static_cast<Tshapegroups>(groupsCombo->currentIndex()) : Tshapegroups::disregard;
  const auto imputation = static_cast<Tshapemissing>(missingCombo->currentIndex());
  Tshapepca next;
  TarrayDD bootfrom;
  if (!shapepcacompute(*orgarr, 1, N, mode, imputation, next, bootn > 0 ? &bootfrom : nullptr, err)) return;
  res = std::move(next);
  fillshapelists({pc1Combo, pc2Combo, compoCombo}, res);
  if (bootn > 0 && res.mode != Tshapegroups::disregard) {
    showerror(QStringLiteral("Bootstrapping not yet supported for within- or between-group PCA"));
    bootn = 0;
    bootEdit->setText(QStringLiteral("0"));
  }
  fillshapesummary(summaryGrid, res, bootn != 0);
  if (bootn > 0) bootstrap(bootfrom);
  columnsplot1();
  plotpoints();
  columnsplot3();
  fillscoretable();
  filloadtable();
}

void Tlandpca3dForm::bootstrap(const TarrayDD& from) {
  Tbusyguard busy(this, processing, {bottomPanel->closeButton, recomputeButton}, TMSFMXProgressBar1);
  if (shapebootstrap(from, res, bootn, [&busy](int percent) { busy.progress(percent); }))
    fillshapebootcolumns(summaryGrid, res);
}

void Tlandpca3dForm::fillscoretable() {
  if (ready()) fillshapescores(TMSFMXGrid1, res, orgarr->rownames, scaleCheck->isChecked());
}

void Tlandpca3dForm::filloadtable() {
  if (ready()) fillshapeloadings(TMSFMXGrid2, res, orgarr->colnames);
}

void Tlandpca3dForm::columnsplot1() {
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

void Tlandpca3dForm::columnsplot3() {
  if (!ready()) return;
  drawshapescree(grc3, res, brstickCheck->isChecked());
  PaintBox3->replot();
}

void Tlandpca3dForm::filllambdascaled() {
  const bool scaled = eigenvalCheck->isChecked();
  // As wide as V: the thin decomposition has no more components, and N x N would not fit at
  // 10,000 columns.
  const int columns = static_cast<int>(res.V.width()) - 1;
  lambdascaled = TarrayDD(N + 1, columns + 1);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= columns; ++j) {
      const double e = !scaled ? 1 : res.d[j] != 0 ? std::sqrt(res.d[j]) : 0;
      lambdascaled[i][j] = res.V[i][j] * e;
    }
}

Tvec3 Tlandpca3dForm::shownposition(int k) const {
  const int c = std::max(0, compoCombo->currentIndex()) + 1;
  const double s = scoreSpin->value();
  const TarrayD& m = res.meanshape;
  return {m[3 * k - 2] + s * lambdascaled[3 * k - 2][c], m[3 * k - 1] + s * lambdascaled[3 * k - 1][c],
          m[3 * k] + s * lambdascaled[3 * k][c]};
}

void Tlandpca3dForm::plotpoints() {
  if (!ready()) return;
  filllambdascaled();
  viewport->plotpoints(res.meanshape, N, mainForm()->landmarkpolygons);
  viewport->Viewport3D1->repaint3d();
}

void Tlandpca3dForm::setsticksize() {
  if (!ready() || compoCombo->count() == 0) return;
  filllambdascaled();
  viewport->setsticksize();
  viewport->Viewport3D1->repaint3d();
}

void Tlandpca3dForm::copyButtonClick() {
  if (TabControl1->currentWidget() == viewport)
    viewport->Viewport3D1->copytoclipboard();
  else
    copyshownresult(Layout1, {PaintBox1, PaintBox3});
}

}  // namespace lumo
