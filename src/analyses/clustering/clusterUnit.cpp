#include "analyses/clustering/clusterUnit.h"
#include "analyses/clustering/treewindow.h"
#include "app/windowparts.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/windoworder.h"
#include "fileio/filetext.h"
#include "fileio/nexusUnit.h"
#include "fileio/nexustreefile.h"
#include "graph/grcontext.h"
#include "graph/grfont.h"
#include "graph/grlines.h"
#include "graph/grraster.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "graph/zoomgraphbox.h"
#include "numlib/distances.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

using namespace linkage;
using platform::showerror;

namespace {

constexpr int bitmapwidth = 391, bitmapheight = 380;
constexpr int largestside = 8100;  // px: the leaf axis of more than 800 rows, and every side's limit

enum algorithm { upgma = 0, singlelinkage = 1, wardsmethod = 2, completelinkage = 3 };
enum index { euclidean = 0, tamura = 21, mixedindex = 22, usersimilarity = 23, userdistance = 24 };

// The entries whose similarity is a negated distance: their leaves sit at 0.
bool distancetype(int idx) {
  return (idx >= 0 && idx <= 3) || idx == 8 || (idx >= 17 && idx <= 21) || idx == usersimilarity ||
         idx == userdistance;
}

// The mean of the known values of each column of a[1..n][1..m], element j; 0 for a column without any.
std::vector<double> knownmeans(const TarrayDD& a, int n, int m) {
  std::vector<double> means(static_cast<std::size_t>(m) + 1, 0.0);
  for (int j = 1; j <= m; ++j) {
    double sum = 0;
    int count = 0;
    for (int i = 1; i <= n; ++i)
      if (const double x = a.at(i, j); x != missingvalue) {
        sum += x;
        ++count;
      }
    means[static_cast<std::size_t>(j)] = count > 0 ? sum / count : 0;
  }
  return means;
}

}  // namespace

clusterbitmap clusterbitmapsize(bool twoway, bool rotated, bool bigdata, int M, int N, double maxqlabelwidth,
                                double maxrlabelwidth, int boxwidth, int boxheight, double fontsize) {
  double width = boxwidth, height = boxheight;
  auto atleast = [bigdata](double box, double need) { return bigdata ? largestside : std::max(box, need); };
  if (twoway) {
    width = atleast(width, 10.0 * (M + N + 1) + maxrlabelwidth + 100);
    height = atleast(height, 10.0 * (M + N + 1) + maxqlabelwidth + 100);
  } else if (rotated)
    height = atleast(height, 10.0 * M + 100);
  else
    width = atleast(width, 10.0 * M + 100);
  // A bitmap of tens of thousands of pixels a side cannot be allocated; the SVG and PDF exports of
  // the graph carry the full resolution.
  clusterbitmap b;
  b.width = static_cast<int>(std::trunc(std::min(width, static_cast<double>(largestside))));
  b.height = static_cast<int>(std::trunc(std::min(height, static_cast<double>(largestside))));
  b.fontsize = bigdata ? std::max(1.0, 11 - (M - 800) / 320.0) : fontsize;
  return b;
}

std::string clustertreetext(const linkage::nodetype* root, int bootn, std::vector<std::string>& names) {
  std::string out;
  if (!root) return out;
  // An explicit stack in place of recursion: stage 0 opens a node, 1 goes right, 2 closes it.
  struct frame {
    const linkage::nodetype* node;
    double parentlevel;
    int stage;
  };
  std::vector<frame> stack{{root, root->level, 0}};
  while (!stack.empty()) {
    const frame f = stack.back();
    const linkage::nodetype* n = f.node;
    if (!n->left) {
      out += nexustreeleaf(names, n->name) + ':' + nexuslength(n->level - f.parentlevel);
      stack.pop_back();
    } else if (f.stage == 0) {
      out += '(';
      stack.back().stage = 1;
      stack.push_back({n->left, n->level, 0});
    } else if (f.stage == 1) {
      out += ',';
      stack.back().stage = 2;
      stack.push_back({n->right, n->level, 0});
    } else {
      out += ')';
      if (bootn >= 1) out += std::to_string(bootsupport(*n, bootn));
      out += ':' + nexuslength(n->level - f.parentlevel);
      stack.pop_back();
    }
  }
  return out;
}

TclusterForm::TclusterForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("clusterForm"), QStringLiteral("Hierarchical clustering"), 591,
                     500);

  const Ttreeview view = buildtreeview(this, {bitmapwidth, bitmapheight});
  ScrollBox1 = view.ScrollBox1;
  PaintBox1 = view.PaintBox1;
  grc = view.grc;
  QWidget* panel = view.panel;
  QVBoxLayout* pl = view.options;
  pl->addWidget(new QLabel(QStringLiteral("Algorithm"), panel));
  algoCombo = named(new QComboBox(panel), "algoCombo");
  algoCombo->addItems({QStringLiteral("Paired group (UPGMA)"), QStringLiteral("Single linkage"),
                       QStringLiteral("Ward's method"), QStringLiteral("Complete linkage")});
  pl->addWidget(algoCombo);
  corrCombo = addindexlist(view);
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
  bootNumber = addbootbox(view, "bootNumber", 99999);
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
  placetreeview(view);

  bottomPanel = new Tbottompanel(this, view.content, QStringLiteral("clustering.html"));
  bottomPanel->setFixedHeight(40);
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, view.content, bottomPanel);

  connect(algoCombo, &QComboBox::currentIndexChanged, this, &TclusterForm::algoComboChange);
  connect(groupRadio, &QRadioButton::toggled, this, &TclusterForm::groupRadioChange);
  connect(recomputeButton, &QPushButton::clicked, this, &TclusterForm::recomputeButtonClick);
  connect(flipCheck, &QCheckBox::toggled, this, &TclusterForm::flipCheckChange);
  connect(plusButton, &QPushButton::clicked, this, &TclusterForm::plusButtonClick);
  connect(minusButton, &QPushButton::clicked, this, &TclusterForm::minusButtonClick);
  connect(saveButton, &QPushButton::clicked, this, &TclusterForm::saveButtonClick);
  connect(savematButton, &QPushButton::clicked, this, &TclusterForm::savematButtonClick);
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

void TclusterForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TclusterForm::execute() {
  // The new selection replaces the window's copy only once it passes, so that a refused one leaves
  // an open window with the results it shows.
  TmyarrayP temp = taketreeselection();
  if (!temp) return;
  TmainForm* m = mainForm();
  // A new copy replaces the run on the old one, which holds copies of its own and is dropped.
  task_->stop();
  freetree(root);
  freetree(root2);
  m->freearray(data);
  keptrows_.reset();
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
  // A window whose run has begun shows its bar and Stop button while it computes.
  if (task_->running() || errflag == 0) {
    show();
    bringtofront(this);
  }
}

void TclusterForm::varmeans(const Tmyarray& a) { colmeans = knownmeans(a.arr, a.numrows, a.numcolumns); }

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

void TclusterForm::applyzoom() { PaintBox1->setbitmapsize(grc->bitmap.size(), zoom); }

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

std::vector<nodetypeP> TclusterForm::makeleaves(int qr, bool named) const {
  std::vector<nodetypeP> list;
  if (qr == 0) {
    std::map<std::int32_t, int> counts;
    for (int i = 1; i <= M; ++i)
      ++counts[data->group1nums.at(i)];
    for (int i = 1; i <= M; ++i) {
      nodetypeP leaf = newleaf(i, 0);
      if (named) leaf->name = data->rownames.value(i - 1).toStdString();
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

namespace {

// Fills S with index idx on items[1..n][1..m]; false when the index could not compute. owner is
// the window the index's own dialog belongs to (only "Mixed" has one, and it runs on the UI thread).
bool clustersimilarity(int idx, const std::vector<std::string>& types, void* owner, const TarrayDD& items,
                       int n, int m, TarrayDD& S) {
  const distanceindex& entry = distanceindices().at(static_cast<std::size_t>(idx));
  distanceoptions options;
  options.quiet = false;
  options.datatypes = &types;
  options.reuse = false;
  options.owner = owner;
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

// What one computation reads and makes. The window fills it on the UI thread; the task works on it
// alone, and the hand-over moves its results into the window. The trees it still holds when it goes
// (those of a stopped or replaced run) go with it.
}  // namespace

struct Tclusterrun {
  ~Tclusterrun() {
    freetrees(rows);
    freetrees(columns);
    freetrees(bootleaves);
    freetree(root);
    freetree(root2);
  }

  // The options and the copy's data, as they stood at the start.
  int algo = upgma, idx = euclidean, bootn = 0;
  constraint c = constraint::none;
  bool twoway = false, keep = false;
  int M = 0, N = 0;
  TarrayDD arr;  // the bootstrap replaces its columns in turn
  std::vector<double> colmeans;
  std::vector<std::string> types;
  std::vector<nodetypeP> rows, columns, bootleaves;  // the leaves of each pass
  // The rows' similarities: the window's kept ones, taken on the UI thread ("Mixed"), or made by the
  // work. Never written once made, so that the window and a run can both hold them.
  std::shared_ptr<const TarrayDD> S;

  // The results.
  nodetypeP root = nullptr, root2 = nullptr;
  bool rowsfailed = false, bootfailed = false, columnsfailed = false;
  bool cophok = false;
  double coph = 0;
  double mincolscale = 0, maxcolscale = 0;

  // The tree of the method on S (items and means for Ward's), null when it failed. progress gets
  // the steps of the joining and may throw to end it.
  nodetypeP cluster(const TarrayDD& sim, const TarrayDD& items, const std::vector<double>& means, int n,
                    int m, std::vector<nodetypeP>& leaves, const linkprogress& progress) const {
    nodetypeP tree = nullptr;
    std::int32_t err = 0;
    switch (algo) {
    case upgma:
      linkcluster(sim, leaves, linkrule::average, c, tree, err, progress);
      break;
    case singlelinkage:
      linkcluster(sim, leaves, linkrule::single, c, tree, err, progress);
      break;
    case completelinkage:
      linkcluster(sim, leaves, linkrule::complete, c, tree, err, progress);
      break;
    case wardsmethod: {
      // A missing value counts as the mean of its variable over all items.
      TarrayDD filled(n + 1, m + 1);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) {
          const double x = items.at(i, j);
          filled.at(i, j) = x == missingvalue ? means.at(static_cast<std::size_t>(j)) : x;
        }
      ward(filled, m, leaves, tree, err, progress);
      break;
    }
    }
    if (err != 0) freetree(tree);
    return tree;
  }

  // The whole computation, on a pool thread. One bar for the run: the joining of the rows is the
  // first part, then each bootstrap replicate or the joining of the columns one part more.
  void work(Ttaskcontrol& control) {
    const bool ward = algo == wardsmethod;
    const double parts = 1.0 + (twoway ? 1 : bootn);
    auto part = [&control, parts](double k) {
      return [&control, parts, k](double done, double total) {
        control.step(k + (total > 0 ? done / total : 0), parts);
      };
    };
    if (!S) {
      auto made = std::make_shared<TarrayDD>();
      if (!clustersimilarity(idx, types, nullptr, arr, M, N, *made)) {
        rowsfailed = true;
        return;
      }
      S = std::move(made);
    }
    control.step(0, parts);
    root = cluster(*S, arr, colmeans, M, N, rows, part(0));
    if (!root) {
      rowsfailed = true;
      return;
    }
    if (c == constraint::stratigraphic) {
      set_tree_ordpos(root);
      fixconstraintree(root);
    }
    if (!twoway) {
      if (bootn > 0) {
        int replicate = 0;
        auto tree = [&]() -> nodetypeP {
          const linkprogress progress = part(1.0 + replicate++);
          // The replicate's leaves are the row leaves without their names.
          std::vector<nodetypeP> leaves;
          leaves.reserve(bootleaves.size());
          for (const nodetypeP leaf : bootleaves)
            leaves.push_back(new nodetype(*leaf));
          struct guard {
            std::vector<nodetypeP>& list;
            ~guard() { freetrees(list); }
          } freed{leaves};
          TarrayDD sim;
          nodetypeP t = nullptr;
          if (ward)
            // The means of the replicate's own columns stand for their missing values.
            t = cluster(sim, arr, knownmeans(arr, M, N), M, N, leaves, progress);
          else if (clustersimilarity(idx, types, nullptr, arr, M, N, sim))
            t = cluster(sim, arr, colmeans, M, N, leaves, progress);
          if (!t) bootfailed = true;
          return t;
        };
        linkage::clusterboot(arr, M, N, bootn, root, tree, [&](std::int32_t r) { control.step(r, parts); });
      }
      control.step(parts, parts);
      cophok = cophenetic(*S, root, M, coph);
      return;
    }
    mincolscale = 2147483647.0;
    maxcolscale = -2147483647.0;
    // The columns as items of M variables; a missing value stands for its row's known mean.
    TarrayDD transposed(N + 1, M + 1);
    std::vector<double> rowmeans(static_cast<std::size_t>(M) + 1, 0.0);
    for (int i = 1; i <= M; ++i) {
      double sum = 0;
      int count = 0;
      for (int j = 1; j <= N; ++j) {
        const double x = arr.at(i, j);
        transposed.at(j, i) = x;
        if (x == missingvalue) continue;
        mincolscale = std::min(mincolscale, x);
        maxcolscale = std::max(maxcolscale, x);
        sum += x;
        ++count;
      }
      rowmeans[static_cast<std::size_t>(i)] = count > 0 ? sum / count : 0;
    }
    TarrayDD S2;
    if (ward || clustersimilarity(idx, types, nullptr, transposed, N, M, S2))
      root2 = cluster(S2, transposed, rowmeans, N, M, columns, part(1));
    columnsfailed = !root2;
  }
};

void TclusterForm::compute() {
  const int shownboot = bootn;
  const std::int32_t shownerr = errflag;
  errflag = 1;
  const double boot = bootNumber->value();
  bootn = static_cast<int>(std::trunc(boot));
  if (boot < 0 || boot > 100000) {
    showerror(QStringLiteral("Invalid bootstrap value"));
    bootn = 0;
    bootNumber->setvalue(0);
  }
  if (optionsrefused()) return;
  auto run = std::make_shared<Tclusterrun>();
  run->bootn = bootn;
  // Until the run ends, the window shows the tree it showed, with its supports.
  bootn = shownboot;
  errflag = shownerr;
  run->algo = algoCombo->currentIndex();
  const bool ward = run->algo == wardsmethod;
  if (ward) corrCombo->setCurrentIndex(euclidean);
  run->idx = corrCombo->currentIndex();
  run->twoway = twowayCheck->isChecked();
  run->c = stratRadio->isChecked()   ? constraint::stratigraphic
           : groupRadio->isChecked() ? constraint::groups
                                     : constraint::none;
  run->M = M;
  run->N = N;
  run->arr = data->arr;
  run->colmeans = colmeans;
  for (const QString& t : data->datatypes)
    run->types.push_back(t.toStdString());
  const double level = ward || distancetype(run->idx) ? 0.0 : 1.0;
  run->rows = makeleaves(0);
  for (nodetypeP leaf : run->rows)
    leaf->level = level;
  if (run->bootn > 0) {
    run->bootleaves = makeleaves(0, false);
    for (nodetypeP leaf : run->bootleaves)
      leaf->level = level;
  }
  if (run->twoway) {
    run->columns = makeleaves(1);
    for (nodetypeP leaf : run->columns)
      leaf->level = level;
  }

  // Later commands that draw from the second generator without seeding it get this sequence.
  secondrandomseed(5);

  // The Euclidean matrix of the rows is kept for the next computation on the same copy: the window
  // opens with it, and Ward's method needs it again for the cophenetic correlation.
  run->keep = run->idx == euclidean;
  if (run->keep) run->S = keptrows_;
  // "Mixed" asks for the types of its columns in a dialog of its own, on this thread.
  if (run->idx == mixedindex) {
    auto made = std::make_shared<TarrayDD>();
    if (!clustersimilarity(run->idx, run->types, this, run->arr, M, N, *made)) {
      run->rowsfailed = true;
      showrun(*run, level);
      return;
    }
    run->S = std::move(made);
  }

  task_->start(
      {recomputeButton, saveButton, algoCombo, corrCombo, twowayCheck, constraintBox, bootNumber},
      [run](Ttaskcontrol& control) { run->work(control); },
      [this, run, level](bool completed) {
        if (completed) showrun(*run, level);
      });
}

void TclusterForm::showrun(Tclusterrun& run, double level) {
  freetree(root);
  root = std::exchange(run.root, nullptr);
  bootn = run.bootn;
  leaflevel = level;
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
  errflag = run.rowsfailed ? 1 : 0;
  // Kept for the next run on this copy after a one-way tree, as the one-way run alone reuses them.
  if (run.keep) keptrows_ = errflag == 0 && !run.twoway ? run.S : nullptr;
  if (errflag == 1) {
    showerror(QStringLiteral("Ill conditioned data, cannot cluster"));
  } else if (!run.twoway) {
    if (run.bootfailed) {
      errflag = 1;
      showerror(QStringLiteral("Ill conditioned data, cannot cluster"));
    }
    cophLabel2->setText(run.cophok ? QString::fromStdString(formatgeneral(run.coph, 4, 2, decimalseparator()))
                                   : QStringLiteral("Undef"));
    plotpage();
    cophLabel1->setVisible(true);
    cophLabel2->setVisible(true);
    flipCheck->setEnabled(true);
    savematButton->setEnabled(false);
  } else {
    cophLabel1->setVisible(false);
    cophLabel2->setVisible(false);
    flipCheck->setChecked(false);
    flipCheck->setEnabled(false);
    savematButton->setEnabled(true);
    mincolscale = run.mincolscale;
    maxcolscale = run.maxcolscale;
    freetree(root2);
    root2 = std::exchange(run.root2, nullptr);
    setscale(grc);
    errflag = run.columnsfailed ? 1 : 0;
    if (errflag == 1)
      showerror(QStringLiteral("Ill conditioned data, cannot cluster"));
    else
      plotpagetwoway(data->arr);
  }
  PaintBox1->replot();
  FormResize();
  // The names take room by the scale, which the new size changed.
  if (run.twoway && root && root2 && errflag == 0) {
    plotpagetwoway(data->arr);
    PaintBox1->replot();
  }
}

void TclusterForm::flipCheckChange() {
  if (!root || twowayCheck->isChecked()) return;
  grc->vertfontrotation = flipCheck->isChecked() ? 0 : 90;
  plotpage();
  FormResize();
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
  twowaydrawn = false;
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
    if (bootn > 0) {
      const QString support = QString::fromStdString(std::to_string(bootsupport(*n, bootn)));
      if (rotated)
        addtext(grc, n->level, top - mid, 1, opaqueblack, support, true);
      else
        addtext(grc, mid, n->level, 1, opaqueblack, support, true);
    }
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

double TclusterForm::textwidth(const QString& text) const {
  QPainter canvas(&grc->bitmap);
  canvas.setFont(graphfont(grc));
  return textextent(canvas, text).width();
}

void TclusterForm::minmax_xpos(nodetypeP node, double& minx, double& maxx) {
  for (nodetypeP n : postorder(node)) {
    minx = std::min(minx, n->level);
    maxx = std::max(maxx, n->level);
  }
}

void TclusterForm::scale_xpos(nodetypeP node, double bias, double factor) {
  for (nodetypeP n : postorder(node))
    n->level = (n->level - bias) * factor;
}

void TclusterForm::plotpagetwoway(const TarrayDD& arr) {
  if (!root || !root2) return;
  cleargraph(grc);
  twowaydrawn = true;
  qpermut.assign(static_cast<std::size_t>(M) + 1, 0);
  rpermut.assign(static_cast<std::size_t>(N) + 1, 0);
  grc->axes = false;
  grc->xlabeltext.clear();
  grc->ylabeltext.clear();
  grc->vertfontrotation = 90;
  grc->colorscale = true;
  grc->colorscalemin = mincolscale;
  grc->colorscalemax = maxcolscale;
  set_tree_xpos(root);
  set_tree_xpos(root2);
  maxqlabelwidth = maxrlabelwidth = 0;
  plotnames_q(root);
  plotnames_r(root2, false);
  // The names' extent in plot units follows the scale it changes; ten rounds settle it.
  grc->xscalestart = grc->yscalestart = 0;
  for (int k = 0; k < 10; ++k) {
    grc->xscaleend = M + N + maxrlabelwidth / grc->scalex + 2;
    grc->yscaleend = M + N + maxqlabelwidth / grc->scaley + 2;
    setscale(grc);
  }
  plotnames_r(root2, true);
  // Both trees from 0 at the root to M (N) at the leaves.
  const std::pair<nodetypeP, int> trees[] = {{root, M}, {root2, N}};
  for (const auto& [tree, extent] : trees) {
    double lo = 2147483647.0, hi = -2147483647.0;
    minmax_xpos(tree, lo, hi);
    scale_xpos(tree, lo, hi == lo ? 1.0 : extent / (hi - lo));
  }
  plotree_q(root);
  plotree_r(root2);
  plotmatrix(arr);
}

void TclusterForm::plotnames_q(nodetypeP node) {
  int clevel = 1;
  for (nodetypeP n : postorder(node)) {
    if (n->left) continue;
    const QString name = QString::fromStdString(n->name);
    addtextrot(grc, clevel, M + 0.5, 2, 0, n->color, name);
    maxqlabelwidth = std::max(maxqlabelwidth, textwidth(name));
    qpermut[static_cast<std::size_t>(clevel)] = n->indx;
    ++clevel;
  }
}

void TclusterForm::plotnames_r(nodetypeP node, bool plotit) {
  const double qprime = maxqlabelwidth / grc->scaley;
  int clevel = 1;
  for (nodetypeP n : postorder(node)) {
    if (n->left) continue;
    const QString name = QString::fromStdString(n->name);
    if (plotit)
      addtext(grc, M + 1, M + clevel + qprime + 1, 2, n->color, name, true);
    else {
      maxrlabelwidth = std::max(maxrlabelwidth, textwidth(name));
      rpermut[static_cast<std::size_t>(clevel)] = n->indx;
    }
    ++clevel;
  }
}

void TclusterForm::plotree_q(nodetypeP node) {
  for (nodetypeP n : postorder(node)) {
    if (!n->left) continue;
    addline(grc, n->leftx, n->level, n->rightx, n->level, 1, 0xFF0000FF, Tstrokedash::solid, -1);
    addline(grc, n->leftx, n->level, n->leftx, n->left->level, 1, 0xFF0000FF, Tstrokedash::solid, -1);
    addline(grc, n->rightx, n->level, n->rightx, n->right->level, 1, 0xFF0000FF, Tstrokedash::solid, -1);
  }
}

void TclusterForm::plotree_r(nodetypeP node) {
  // Leaves towards the matrix, the root at the far right, beside the column names.
  const double rprime = maxrlabelwidth / grc->scalex, qprime = maxqlabelwidth / grc->scaley;
  auto X = [&](double l) { return M + N + 1 + rprime - l; };
  auto Y = [&](double p) { return p + M + qprime + 1; };
  for (nodetypeP n : postorder(node)) {
    if (!n->left) continue;
    const double x = X(n->level);
    addline(grc, x, Y(n->leftx), x, Y(n->rightx), 1, 0xFF0000FF, Tstrokedash::solid, -1);
    addline(grc, x, Y(n->leftx), X(n->left->level), Y(n->leftx), 1, 0xFF0000FF, Tstrokedash::solid, -1);
    addline(grc, x, Y(n->rightx), X(n->right->level), Y(n->rightx), 1, 0xFF0000FF, Tstrokedash::solid, -1);
  }
}

void TclusterForm::plotmatrix(const TarrayDD& arr) {
  // Raster column i above row name i, raster row r beside the r-th column name from the top.
  TarrayDD cells(N + 1, M + 1);
  for (int r = 1; r <= N; ++r)
    for (int i = 1; i <= M; ++i)
      cells.at(r, i) =
          arr.at(qpermut.at(static_cast<std::size_t>(i)), rpermut.at(static_cast<std::size_t>(N - r + 1)));
  const double qprime = maxqlabelwidth / grc->scaley;
  addmatrix(grc, cells, 0.5, M + qprime + 1.5, M + 0.5, M + N + qprime + 1.5, 0, rasternoclip, false);
}

void TclusterForm::FormResize() {
  if (!graphmade_ || !root) return;
  fittreebitmap(this, ScrollBox1, PaintBox1, grc, twowaydrawn, flipCheck->isChecked(), bigdata, M, N,
                maxqlabelwidth, maxrlabelwidth, zoom);
}

void TclusterForm::saveButtonClick() {
  if (errflag == 1 || !root) return;
  savetreenexus([this](std::vector<std::string>& names) { return clustertreetext(root, bootn, names); },
                true);
}

void TclusterForm::savematButtonClick() {
  if (errflag == 1 || !data || qpermut.size() != static_cast<std::size_t>(M) + 1 ||
      rpermut.size() != static_cast<std::size_t>(N) + 1)
    return;
  const QString filename = platform::getsavefilename(QStringLiteral("Save matrix"), QString());
  if (filename.isEmpty()) return;
  // The data transposed in the order of the two-way plot: its matrix from the top row down, each
  // line one column, each spreadsheet column one row.
  QString out = QStringLiteral(":\t\t\t");
  for (int i = 1; i <= M; ++i)
    out += QStringLiteral("-\t");
  out += QStringLiteral("\r\n\t\t\t");
  for (int i = 1; i <= M; ++i)
    out += data->rownames.value(qpermut[static_cast<std::size_t>(i)] - 1) + u'\t';
  out += QStringLiteral("\r\n");
  for (int r = 1; r <= N; ++r) {
    const int c = rpermut[static_cast<std::size_t>(N - r + 1)];
    out += QStringLiteral("#FF000000\tDot\t") + data->colnames.value(c - 1) + u'\t';
    for (int j = 1; j <= M; ++j)
      out += QString::fromStdString(formatg(data->arr.at(qpermut[static_cast<std::size_t>(j)], c))) + u'\t';
    out += QStringLiteral("\r\n");
  }
  savetextfile(filename, out);
}

}  // namespace lumo
