#include "analyses/clustering/clusterUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <map>
#include <string>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/windoworder.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "numlib/distances.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

using namespace linkage;
using platform::showerror;

namespace {

constexpr double missing = 2147483647.0;
constexpr int bitmapwidth = 391, bitmapheight = 380;

enum algorithm { upgma = 0, singlelinkage = 1, wardsmethod = 2, completelinkage = 3 };
enum index { euclidean = 0, tamura = 21, mixedindex = 22, usersimilarity = 23, userdistance = 24 };

// The entries whose similarity is a negated distance: their leaves sit at 0.
bool distancetype(int idx) {
  return (idx >= 0 && idx <= 3) || idx == 8 || (idx >= 17 && idx <= 21) || idx == usersimilarity ||
         idx == userdistance;
}

template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

// Frees the nodes of a working list on every way out of a computation, unless a method took them.
struct leafguard {
  std::vector<nodetypeP> list;
  ~leafguard() { freetrees(list); }
};

}  // namespace

TclusterForm::TclusterForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("clusterForm"));
  setWindowTitle(QStringLiteral("Hierarchical clustering"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(591, 500);

  auto* content = named(new QWidget(this), "Layout1");
  ScrollBox1 = named(new QScrollArea(content), "ScrollBox1");
  ScrollBox1->setWidgetResizable(false);
  PaintBox1 = named(new Tgraphbox(this), "PaintBox1");
  PaintBox1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  PaintBox1->setFixedSize(bitmapwidth, bitmapheight);
  ScrollBox1->setWidget(PaintBox1);
  grc = PaintBox1->graph();

  auto* panel = named(new QWidget(content), "optionPanel");
  panel->setFixedWidth(200);
  auto* pl = new QVBoxLayout(panel);
  pl->addWidget(new QLabel(QStringLiteral("Algorithm"), panel));
  algoCombo = named(new QComboBox(panel), "algoCombo");
  algoCombo->addItems({QStringLiteral("Paired group (UPGMA)"), QStringLiteral("Single linkage"),
                       QStringLiteral("Ward's method"), QStringLiteral("Complete linkage")});
  pl->addWidget(algoCombo);
  pl->addWidget(new QLabel(QStringLiteral("Similarity index"), panel));
  corrCombo = named(new QComboBox(panel), "corrCombo");
  for (const std::string& label : distancelabels())
    corrCombo->addItem(QString::fromStdString(label));
  pl->addWidget(corrCombo);
  twowayCheck = named(new QCheckBox(QStringLiteral("Two-way"), panel), "twowayCheck");
  pl->addWidget(twowayCheck);
  constraintBox = named(new QGroupBox(QStringLiteral("Constraints"), panel), "constraintBox");
  auto* cl = new QVBoxLayout(constraintBox);
  noneRadio = named(new QRadioButton(QStringLiteral("None"), constraintBox), "noneRadio");
  stratRadio = named(new QRadioButton(QStringLiteral("Stratigraphic"), constraintBox), "stratRadio");
  groupRadio = named(new QRadioButton(QStringLiteral("Groups"), constraintBox), "groupRadio");
  noneRadio->setChecked(true);
  for (QRadioButton* r : {noneRadio, stratRadio, groupRadio})
    cl->addWidget(r);
  pl->addWidget(constraintBox);
  collapseCheck = named(new QCheckBox(QStringLiteral("Collapse to groups"), panel), "collapseCheck");
  collapseCheck->setEnabled(false);
  pl->addWidget(collapseCheck);
  auto* bootrow = new QHBoxLayout;
  bootrow->addWidget(new QLabel(QStringLiteral("Boot N:"), panel));
  bootNumber = named(new Tnumberbox(0, 99999, 0, panel), "bootNumber");
  bootrow->addWidget(bootNumber);
  pl->addLayout(bootrow);
  recomputeButton = named(new QPushButton(QStringLiteral("Compute"), panel), "recomputeButton");
  recomputeButton->setAutoDefault(false);
  pl->addWidget(recomputeButton);
  flipCheck = named(new QCheckBox(QStringLiteral("Rotate dendrogram"), panel), "flipCheck");
  pl->addWidget(flipCheck);
  auto* zoomrow = new QHBoxLayout;
  zoomrow->addWidget(new QLabel(QStringLiteral("Zoom:"), panel));
  plusButton = named(new QPushButton(QStringLiteral("+"), panel), "plusButton");
  minusButton = named(new QPushButton(QStringLiteral("-"), panel), "minusButton");
  for (QPushButton* b : {plusButton, minusButton}) {
    b->setAutoDefault(false);
    zoomrow->addWidget(b);
  }
  pl->addLayout(zoomrow);
  cophLabel1 = named(new QLabel(QStringLiteral("Cophen. corr.:"), panel), "cophLabel1");
  cophLabel2 = named(new QLabel(panel), "cophLabel2");
  pl->addWidget(cophLabel1);
  pl->addWidget(cophLabel2);
  saveButton = named(new QPushButton(QStringLiteral("Save Nexus"), panel), "saveButton");
  savematButton = named(new QPushButton(QStringLiteral("Save matrix"), panel), "savematButton");
  savematButton->setEnabled(false);
  graphsetButton = PaintBox1->makesettingsbutton(panel);
  for (QPushButton* b : {saveButton, savematButton, graphsetButton}) {
    b->setAutoDefault(false);
    pl->addWidget(b);
  }
  pl->addStretch(1);

  auto* hl = new QHBoxLayout(content);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->addWidget(ScrollBox1, 1);
  hl->addWidget(panel);

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("clustering.html"));
  bottomPanel->setFixedHeight(40);
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  main->addWidget(content, 1);
  main->addWidget(bottomPanel);

  connect(algoCombo, &QComboBox::currentIndexChanged, this, &TclusterForm::algoComboChange);
  connect(groupRadio, &QRadioButton::toggled, this, &TclusterForm::groupRadioChange);
  connect(recomputeButton, &QPushButton::clicked, this, &TclusterForm::recomputeButtonClick);
  connect(flipCheck, &QCheckBox::toggled, this, &TclusterForm::flipCheckChange);
  connect(plusButton, &QPushButton::clicked, this, &TclusterForm::plusButtonClick);
  connect(minusButton, &QPushButton::clicked, this, &TclusterForm::minusButtonClick);
}

TclusterForm::~TclusterForm() {
  freetree(root);
  freetree(root2);
  if (data && mainForm()) mainForm()->freearray(data);
}

void TclusterForm::closeEvent(QCloseEvent* event) {
  if (processing) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TclusterForm::execute() {
  if (processing) return;
  TmainForm* m = mainForm();
  if (!m) return;
  // The new selection replaces the window's copy only once it passes, so that a refused one leaves
  // an open window with the results it shows.
  TmyarrayP temp;
  if (!m->getarray(temp, false)) return;
  const int rows = temp->numrows;
  if (rows < 2 || rows > 8000) {
    showerror(rows < 2 ? QStringLiteral("At least 2 rows required")
                       : QStringLiteral("Can not cluster more than 8000 rows"));
    m->freearray(temp);
    return;
  }
  freetree(root);
  freetree(root2);
  m->freearray(data);
  data = std::move(temp);
  M = data->numrows;
  N = data->numcolumns;
  bigdata = M > 800;
  if (bigdata)
    platform::showwarning(
        QStringLiteral("Showing compressed dendrogram (N>800), export as SVG or PDF for full resolution"));
  varmeans(*data);
  algoComboChange();
  dendroplot();
  if (errflag == 0) {
    show();
    bringtofront(this);
  }
}

void TclusterForm::varmeans(const Tmyarray& a) {
  colmeans.assign(static_cast<std::size_t>(a.numcolumns) + 1, 0.0);
  for (int j = 1; j <= a.numcolumns; ++j) {
    double sum = 0;
    int count = 0;
    for (int i = 1; i <= a.numrows; ++i)
      if (const double x = a.arr.at(i, j); x != missing) {
        sum += x;
        ++count;
      }
    colmeans[j] = count > 0 ? sum / count : 0;
  }
}

void TclusterForm::recomputeButtonClick() {
  zoom = 1;
  applyzoom();
  dendroplot();
}

void TclusterForm::algoComboChange() {
  corrCombo->setEnabled(!(algoCombo->currentIndex() == wardsmethod || N == 1));
}

void TclusterForm::groupRadioChange() { collapseCheck->setEnabled(groupRadio->isChecked()); }

void TclusterForm::plusButtonClick() {
  if (zoom >= 1) return;
  zoom *= 2;
  applyzoom();
}

void TclusterForm::minusButtonClick() {
  zoom /= 2;
  applyzoom();
}

void TclusterForm::applyzoom() {
  PaintBox1->setFixedSize(std::max(1, static_cast<int>(bitmapwidth * zoom)),
                          std::max(1, static_cast<int>(bitmapheight * zoom)));
}

void TclusterForm::copyButtonClick() {
  if (QClipboard* clip = QGuiApplication::clipboard()) clip->setImage(grc->bitmap);
}

void TclusterForm::dendroplot() {
  if (!data) return;
  // The methods rely on NaN and infinity comparing false; only an index fault ends the command.
  runguarded([this] { compute(); }, {}, fpcheck::off);
}

bool TclusterForm::optionsrefused() {
  const bool twoway = twowayCheck->isChecked();
  const int idx = corrCombo->currentIndex();
  auto noboot = [this] {
    bootn = 0;
    bootNumber->setvalue(0);
  };
  if (twoway && N < 2) {
    showerror(QStringLiteral("At least 2 columns required in two-way mode"));
    return true;
  }
  if (bootn > 0 && M > 4095) {
    showerror(QStringLiteral("Maximum 4095 rows in bootstrap mode"));
    noboot();
    return true;
  }
  if (bootn > 0 && (idx == usersimilarity || idx == userdistance)) {
    showerror(QStringLiteral("Can not bootstrap a user-defined distance matrix"));
    noboot();
    return true;
  }
  if (twoway && bootn > 0) {
    showerror(QStringLiteral("Bootstrapping not supported in two-way mode"));
    noboot();
    return true;
  }
  if (twoway && groupRadio->isChecked()) {
    showerror(QStringLiteral("Group-constrained clustering not supported in two-way mode"));
    return true;
  }
  if (bootn > 0 && idx == mixedindex) {
    showerror(QStringLiteral("Bootstrapping not supported for mixed data"));
    noboot();
    return true;
  }
  if (twoway && idx == mixedindex) {
    showerror(QStringLiteral("Mixed data not supported in two-way mode"));
    twowayCheck->setChecked(false);
    return true;
  }
  return false;
}

std::vector<nodetypeP> TclusterForm::makeleaves(int qr) const {
  std::vector<nodetypeP> list;
  if (qr == 0) {
    std::map<std::int32_t, int> counts;
    for (int i = 1; i <= M; ++i)
      ++counts[data->group1nums.at(i)];
    for (int i = 1; i <= M; ++i) {
      nodetypeP leaf = newleaf(i, 0);
      leaf->name = data->rownames.value(i - 1).toStdString();
      leaf->color = data->rowcolors.at(i);
      const std::int32_t g = data->group1nums.at(i);
      leaf->groupn = counts[g];
      leaf->group = leaf->groupn == 1 ? 0 : g;
      list.push_back(leaf);
    }
  } else {
    for (int j = 1; j <= N; ++j) {
      nodetypeP leaf = newleaf(j, 0);
      leaf->name = data->colnames.value(j - 1).toStdString();
      leaf->color = opaqueblack;
      list.push_back(leaf);
    }
  }
  return list;
}

bool TclusterForm::similarity(const TarrayDD& items, int n, int m, TarrayDD& S) {
  const int idx = corrCombo->currentIndex();
  const distanceindex& entry = distanceindices().at(static_cast<std::size_t>(idx));
  std::vector<std::string> types;
  for (const QString& t : data->datatypes)
    types.push_back(t.toStdString());
  distanceoptions options;
  options.quiet = false;
  options.datatypes = &types;
  options.reuse = false;
  options.owner = this;
  std::int32_t err = 0;
  entry.similarity(items, S, n, m, err, options);
  if (err != 0) return false;
  // The list's Tamura entry has only its distance; clustering needs it as a negated distance.
  if (idx == tamura)
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        S.at(i, j) = -S.at(i, j);
  return true;
}

nodetypeP TclusterForm::cluster(const TarrayDD& S, const TarrayDD& items, const std::vector<double>& means,
                                int n, int m, std::vector<nodetypeP>& leaves) {
  const constraint c = stratRadio->isChecked()   ? constraint::stratigraphic
                       : groupRadio->isChecked() ? constraint::groups
                                                 : constraint::none;
  nodetypeP tree = nullptr;
  switch (algoCombo->currentIndex()) {
  case upgma:
    pairgroup3(S, leaves, c, tree, errflag);
    break;
  case singlelinkage:
    singlelink(S, leaves, c, tree, errflag);
    break;
  case completelinkage:
    completelink(S, leaves, c, tree, errflag);
    break;
  case wardsmethod: {
    // A missing value counts as the mean of its variable over all items.
    TarrayDD filled(n + 1, m + 1);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= m; ++j) {
        const double x = items.at(i, j);
        filled.at(i, j) = x == missing ? means.at(static_cast<std::size_t>(j)) : x;
      }
    ward(filled, m, leaves, tree, errflag);
    break;
  }
  }
  return tree;
}

void TclusterForm::compute() {
  errflag = 1;
  const double boot = bootNumber->value();
  bootn = static_cast<int>(std::trunc(boot));
  if (boot < 0 || boot > 100000) {
    showerror(QStringLiteral("Invalid bootstrap value"));
    bootn = 0;
    bootNumber->setvalue(0);
  }
  if (optionsrefused()) return;
  const bool ward = algoCombo->currentIndex() == wardsmethod;
  if (ward) corrCombo->setCurrentIndex(euclidean);
  const int idx = corrCombo->currentIndex();
  const bool twoway = twowayCheck->isChecked();

  leafguard rows{makeleaves(0)};
  freetree(root);
  if (graphmade_)
    cleargraph(grc);
  else {
    grc->frame = false;
    grc->axes = true;
    grc->fixedlabels = true;
    grc->filledpoly = true;
    grc->scrollbox = true;
    graphmade_ = true;
  }
  setscale(grc);
  leaflevel = ward || distancetype(idx) ? 0.0 : 1.0;
  for (nodetypeP leaf : rows.list)
    leaf->level = leaflevel;

  errflag = 0;
  // Later commands that draw from the second generator without seeding it get this sequence.
  secondrandomseed(5);

  TarrayDD S;
  if (!similarity(data->arr, M, N, S))
    errflag = 1;
  else
    root = cluster(S, data->arr, colmeans, M, N, rows.list);
  if (root && stratRadio->isChecked()) {
    set_tree_ordpos(root);
    fixconstraintree(root);
  }
  if (errflag == 1) {
    freetree(root);
    showerror(QStringLiteral("Ill conditioned data, cannot cluster"));
  } else if (!twoway) {
    double r = 0;
    cophLabel2->setText(cophenetic(S, root, M, r)
                            ? QString::fromStdString(formatgeneral(r, 4, 2, decimalseparator()))
                            : QStringLiteral("Undef"));
    S = TarrayDD();
    plotpage();
    cophLabel1->setVisible(true);
    cophLabel2->setVisible(true);
    flipCheck->setEnabled(true);
    savematButton->setEnabled(false);
  }

  if (twoway && root) {
    cophLabel1->setVisible(false);
    cophLabel2->setVisible(false);
    flipCheck->setChecked(false);
    flipCheck->setEnabled(false);
    savematButton->setEnabled(true);
    mincolscale = 2147483647.0;
    maxcolscale = -2147483647.0;
    // The columns as items of M variables; a missing value stands for its row's known mean.
    TarrayDD transposed(N + 1, M + 1);
    std::vector<double> rowmeans(static_cast<std::size_t>(M) + 1, 0.0);
    for (int i = 1; i <= M; ++i) {
      double sum = 0;
      int count = 0;
      for (int j = 1; j <= N; ++j) {
        const double x = data->arr.at(i, j);
        transposed.at(j, i) = x;
        if (x == missing) continue;
        mincolscale = std::min(mincolscale, x);
        maxcolscale = std::max(maxcolscale, x);
        sum += x;
        ++count;
      }
      rowmeans[i] = count > 0 ? sum / count : 0;
    }
    leafguard columns{makeleaves(1)};
    freetree(root2);
    setscale(grc);
    for (nodetypeP leaf : columns.list)
      leaf->level = leaflevel;
    errflag = 0;
    TarrayDD S2;
    if (!ward && !similarity(transposed, N, M, S2))
      errflag = 1;
    else
      root2 = cluster(S2, transposed, rowmeans, N, M, columns.list);
    if (errflag == 1) {
      freetree(root2);
      showerror(QStringLiteral("Ill conditioned data, cannot cluster"));
    }
  }
  PaintBox1->replot();
}

void TclusterForm::flipCheckChange() {
  if (!root || twowayCheck->isChecked()) return;
  grc->vertfontrotation = flipCheck->isChecked() ? 0 : 90;
  plotpage();
  PaintBox1->replot();
}

void TclusterForm::set_tree_xpos(nodetypeP node) {
  // Post-order meets the leaves from left to right and every child before its parent.
  double clevel = 1;
  for (nodetypeP n : postorder(node)) {
    if (!n->left) {
      n->leftx = n->rightx = clevel;
      clevel += 1;
    } else {
      n->leftx = (n->left->leftx + n->left->rightx) / 2;
      n->rightx = (n->right->leftx + n->right->rightx) / 2;
    }
  }
}

double TclusterForm::find_leftmost(nodetypeP node) {
  while (node->left)
    node = node->left;
  return node->leftx;
}

double TclusterForm::find_rightmost(nodetypeP node) {
  while (node->right)
    node = node->right;
  return node->rightx;
}

void TclusterForm::plotpage() {
  if (!root) return;
  const bool rotated = flipCheck->isChecked();
  grc->axes = true;
  grc->colorscale = false;
  const bool distance = distancetype(corrCombo->currentIndex());
  const QString title = distance ? QStringLiteral("Distance") : QStringLiteral("Similarity");
  grc->negativex = rotated && distance;
  grc->negativey = !rotated && distance;
  grc->xlabeltext = rotated ? title : QString();
  grc->ylabeltext = rotated ? QString() : title;
  grc->nohorizaxis = !rotated;
  grc->novertaxis = rotated;
  qpermut.assign(static_cast<std::size_t>(M) + 1, 0);
  set_tree_xpos(root);
  cleargraph(grc);
  plotree(root);
  autoscale(grc, true, true);
  if (rotated) {
    grc->yscalestart = 0;
    grc->yscaleend = M + 1;
    grc->xscaleend = leaflevel;
  } else {
    grc->xscalestart = 0;
    grc->xscaleend = M + 1;
    grc->yscaleend = leaflevel;
  }
  setscale(grc);
  plotnames(root);
}

void TclusterForm::plotree(nodetypeP node) {
  const bool rotated = flipCheck->isChecked();
  const bool collapse = groupRadio->isChecked() && collapseCheck->isChecked();
  const double width = bigdata ? (grc->penwidth == 2 ? 1.0 : 0.5) : -1.0;
  const double top = M + 1;
  // Upright (x, y) becomes (y, M + 1 - x) when turned.
  auto line = [&](double x1, double y1, double x2, double y2) {
    if (rotated)
      addline(grc, y1, top - x1, y2, top - x2, 1, 0xFF0000FF, Tstrokedash::solid, width);
    else
      addline(grc, x1, y1, x2, y2, 1, 0xFF0000FF, Tstrokedash::solid, width);
  };
  // Pre-order without recursion: the right child waits below the left one.
  std::vector<nodetypeP> stack{node};
  while (!stack.empty()) {
    nodetypeP n = stack.back();
    stack.pop_back();
    if (!n->left) continue;
    const double mid = (n->leftx + n->rightx) / 2;
    if (collapse && n->group == 0 && n->left->group != 0) {
      // Where a group became complete, its subtree is drawn as one triangle.
      const double a = find_leftmost(n->left), b = find_rightmost(n->right);
      grobject* o = addobject(grc, otype::Polygon, 0, 0, 0, 0, 0, n->color);
      o->fillColor = 0;
      o->style = Tstrokedash::solid;
      o->colormapped = false;
      o->transparent = false;
      o->nostroke = false;
      o->force_nofill = false;
      if (rotated) {
        o->pointlistx = {n->level, leaflevel, leaflevel};
        o->pointlisty = {top - mid, top - a, top - b};
      } else {
        o->pointlistx = {mid, a, b};
        o->pointlisty = {n->level, leaflevel, leaflevel};
      }
      continue;
    }
    line(n->leftx, n->level, n->rightx, n->level);
    line(n->leftx, n->level, n->leftx, n->left->level);
    line(n->rightx, n->level, n->rightx, n->right->level);
    stack.push_back(n->right);
    stack.push_back(n->left);
  }
}

void TclusterForm::plotnames(nodetypeP node) {
  const bool rotated = flipCheck->isChecked();
  int clevel = 1;
  for (nodetypeP n : postorder(node)) {
    if (n->left) continue;
    const QString name = QString::fromStdString(n->name);
    if (rotated)
      addrightlabel(grc, clevel, M, 10, n->color, name);
    else
      addtoplabel(grc, clevel, M, 10, n->color, name);
    qpermut[static_cast<std::size_t>(clevel)] = n->indx;
    ++clevel;
  }
}

}  // namespace lumo
