#include "analyses/clustering/neighjoinUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "analyses/clustering/clusterUnit.h"
#include "analyses/clustering/treewindow.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "fileio/nexusUnit.h"
#include "fileio/nexustreefile.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "graph/zoomgraphbox.h"
#include "numlib/distanceprogress.h"
#include "numlib/distances.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

namespace {

namespace neighjoinunit {
constexpr int bitmapwidth = 391, bitmapheight = 380;
}  // namespace neighjoinunit
constexpr Talphacolor linecolor = 0xFF0000FF;

namespace neighjoinunit {
enum index { mixedindex = 22, usersimilarity = 23, userdistance = 24 };
}  // namespace neighjoinunit

}  // namespace

std::string neighjointreetext(const nj::nodetype* root, std::vector<std::string>& names) {
  std::string out;
  if (!root) return out;
  // An explicit stack in place of recursion: stage 0 opens a node, 1 goes right, 2 closes it.
  struct frame {
    const nj::nodetype* node;
    double length;
    int stage;
  };
  std::vector<frame> stack{{root, 0.0, 0}};
  while (!stack.empty()) {
    frame& f = stack.back();
    const nj::nodetype* n = f.node;
    if (!n->left) {
      out += nexustreeleaf(names, n->name) + ':' + nexuslength(f.length);
      stack.pop_back();
    } else if (f.stage == 0) {
      out += '(';
      f.stage = 1;
      stack.push_back({n->left, n->lbranchlength, 0});
    } else if (f.stage == 1) {
      out += ',';
      f.stage = 2;
      stack.push_back({n->right, n->rbranchlength, 0});
    } else {
      out += "):" + nexuslength(f.length);
      stack.pop_back();
    }
  }
  return out;
}

TneighjoinForm::TneighjoinForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("neighjoinForm"), QStringLiteral("Neighbour joining clustering"),
                     591, 500);
  const Ttreeview view = buildtreeview(this, {neighjoinunit::bitmapwidth, neighjoinunit::bitmapheight});
  ScrollBox1 = view.ScrollBox1;
  PaintBox1 = view.PaintBox1;
  grc = view.grc;
  QWidget* panel = view.panel;
  QVBoxLayout* pl = view.options;
  corrCombo = addindexlist(view);
  corrCombo->setMaxVisibleItems(25);
  pl->addWidget(new QLabel(QStringLiteral("Root"), panel));
  rootCombo = withname(new QComboBox(panel), "rootCombo");
  rootCombo->addItem(QStringLiteral("Final branch"));
  pl->addWidget(rootCombo);
  bootEdit = addbootbox(view, "bootEdit", 100000);
  recomputeButton = withname(new QPushButton(QStringLiteral("Compute"), panel), "recomputeButton");
  flipCheck = withname(new QCheckBox(QStringLiteral("Rotate tree"), panel), "flipCheck");
  saveButton = withname(new QPushButton(QStringLiteral("Save Nexus"), panel), "saveButton");
  addcollectionButton =
      withname(new QPushButton(QStringLiteral("Add to collection"), panel), "addcollectionButton");
  graphsetButton = withname(new QPushButton(QStringLiteral("Graph settings"), panel), "graphsetButton");
  pl->addWidget(recomputeButton);
  pl->addWidget(flipCheck);
  for (QPushButton* b : {recomputeButton, saveButton, addcollectionButton, graphsetButton}) {
    b->setAutoDefault(false);
    if (b != recomputeButton) pl->addWidget(b);
  }
  placetreeview(view);

  bottomPanel = new Tbottompanel(this, view.content, QStringLiteral("neighborjoin.html"));
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, view.content, bottomPanel);

  // The index, the root and Boot N count from the next "Compute".
  connect(recomputeButton, &QPushButton::clicked, this, &TneighjoinForm::rerun);
  connect(flipCheck, &QCheckBox::toggled, this, &TneighjoinForm::flipCheckChange);
  connect(saveButton, &QPushButton::clicked, this, &TneighjoinForm::saveButtonClick);
  connect(addcollectionButton, &QPushButton::clicked, this, &TneighjoinForm::addcollectionButtonClick);
  connect(graphsetButton, &QPushButton::clicked, this, &TneighjoinForm::graphsetButtonClick);
}

TneighjoinForm::~TneighjoinForm() {
  nj::freetree(root);
  if (data && mainForm()) mainForm()->freearray(data);
}

void TneighjoinForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TneighjoinForm::execute() {
  // The new selection replaces the copy, the tree and the root list only once it passes, so that
  // a refused one leaves an open window working on what it shows.
  TmyarrayP temp = taketreeselection();
  if (!temp) return;
  TmainForm* m = mainForm();
  // A new copy replaces the run on the old one, which holds copies of its own and is dropped.
  task_->stop();
  nj::freetree(root);
  m->freearray(data);
  data = std::move(temp);
  M = data->numrows;
  N = data->numcolumns;
  bigdata = M > 800;
  if (bigdata)
    platform::showwarning(
        QStringLiteral("Showing compressed plot (N>800), export as SVG or PDF for full resolution"));
  rootCombo->clear();
  rootCombo->addItem(QStringLiteral("Final branch"));
  for (int i = 0; i < M; ++i)
    rootCombo->addItem(data->rownames.value(i));
  rootCombo->setCurrentIndex(0);
  rerun();
  // A window whose run has begun shows its bar and Stop button while it computes.
  if (task_->running() || errflag == 0) {
    show();
    bringtofront(this);
  }
}

bool TneighjoinForm::bootrefused() {
  const int idx = corrCombo->currentIndex();
  QString refusal;
  if (M >= 4096)
    refusal = QStringLiteral("Maximum 4095 rows in bootstrap mode");
  else if (idx == neighjoinunit::usersimilarity || idx == neighjoinunit::userdistance)
    refusal = QStringLiteral("Cannot bootstrap a user-defined distance matrix");
  else if (idx == neighjoinunit::mixedindex)
    refusal = QStringLiteral("Cannot bootstrap in mixed-distance mode");
  if (refusal.isEmpty()) return false;
  showerror(refusal);
  bootn = 0;
  bootEdit->setvalue(0);
  return true;
}

namespace {

// The M x M distances of index idx on items[1..M][1..N]; false when its routine could not form
// them. "Mixed" asks nothing here: it uses the indices mixed, asked before on the window's thread.
bool njdistances(int idx, const std::vector<std::string>& types, std::array<std::int32_t, 4>& mixed,
                 const TarrayDD& items, int M, int N, TarrayDD& d) {
  const distanceindex& entry = distanceindices().at(static_cast<std::size_t>(idx));
  distanceoptions options;
  options.quiet = false;
  options.datatypes = &types;
  options.reuse = true;
  options.mixedpositions = &mixed;
  std::int32_t err = 0;
  entry.distance(items, d, M, N, err, options);
  return err == 0;
}

}  // namespace

// What one run reads and makes: the window fills it on the UI thread, the task works on it alone,
// and the hand-over moves the tree into the window. A stopped or replaced run frees what it holds.
struct Tneighjoinrun {
  ~Tneighjoinrun() {
    nj::freetrees(leaves);
    nj::freetree(root);
  }

  int idx = 0, M = 0, N = 0, outgroup = 0, bootn = 0;
  TarrayDD arr;
  std::vector<std::string> types;
  TarrayDD d;                           // the rows' distances
  std::array<std::int32_t, 4> mixed{};  // the indices "Mixed" was given on the window's thread
  std::vector<nj::nodetypeP> leaves;
  nj::nodetypeP root = nullptr;
  bool failed = false, bootfailed = false;

  // One bar for the run: the tree of the rows is the first part, each replicate one part more.
  void work(Ttaskcontrol& control) {
    const double parts = 1.0 + bootn;
    {
      const Tdistanceprogress scope([&control, parts](double done, double total) {
        control.step(total > 0 ? 0.1 * done / total : 0, parts);
      });
      if (!njdistances(idx, types, mixed, arr, M, N, d)) {
        failed = true;
        return;
      }
    }
    nj::neighjoin(root, leaves, d, M, outgroup,
                  [&control, parts](double share) { control.step(0.1 + 0.9 * share, parts); });
    d = TarrayDD();
    if (bootn == 0) return;
    double at = 1;  // where the replicate under way begins
    const bool done = nj::clusterboot(
        arr, M, N, bootn, root, outgroup,
        [&](const TarrayDD& replicate, TarrayDD& rd) {
          const Tdistanceprogress scope([&control, &at, parts](double, double) { control.step(at, parts); });
          return njdistances(idx, types, mixed, replicate, M, N, rd);
        },
        [&control, &at, parts](std::int32_t replicate, double share) {
          at = replicate;
          control.step(at + share, parts);
        });
    bootfailed = !done;
  }
};

void TneighjoinForm::rerun() {
  if (!data) return;
  errflag = 0;
  const int shownboot = bootn;
  bootn = static_cast<int>(std::trunc(bootEdit->value()));
  if (bootn > 0 && bootrefused()) return;
  auto run = std::make_shared<Tneighjoinrun>();
  run->bootn = bootn;
  // Until the run ends, the window shows the tree it showed, with its supports.
  bootn = shownboot;
  run->idx = corrCombo->currentIndex();
  run->M = M;
  run->N = N;
  run->outgroup = rootCombo->currentIndex();
  run->arr = data->arr;
  for (const QString& t : data->datatypes)
    run->types.push_back(t.toStdString());
  run->leaves.reserve(static_cast<std::size_t>(M));
  for (int i = 1; i <= M; ++i)
    run->leaves.push_back(nj::newleaf(i, data->rownames.value(i - 1).toStdString(), data->rowcolors.at(i)));
  // Joining relies on NaN comparing false; only an index fault ends the command.
  runguarded(
      [&] {
        // "Mixed" asks for the indices of its column types in a dialog of its own, on this thread,
        // at every computation; the distances are the task's.
        if (run->idx == neighjoinunit::mixedindex) choosemixedindices(run->types, N, run->mixed, this);
        task_->start(
            {recomputeButton, corrCombo, rootCombo, bootEdit},
            [run](Ttaskcontrol& control) { run->work(control); },
            [this, run](bool completed) {
              if (!completed) {
                errflag = 1;
                return;
              }
              if (run->failed) {
                errflag = 1;
                showerror(QStringLiteral("Ill conditioned data, cannot cluster"));
                return;
              }
              nj::freetree(root);
              root = std::exchange(run->root, nullptr);
              bootn = run->bootn;
              errflag = 0;
              if (run->bootfailed) {
                errflag = 1;
                showerror(QStringLiteral("Ill conditioned replicate, cannot cluster"));
              }
              replot();
            });
      },
      {}, fpcheck::off);
}

void TneighjoinForm::replot() {
  if (!root) return;
  const bool rotated = flipCheck->isChecked();
  if (graphmade_)
    cleargraph(grc);
  else {
    grc->frame = false;
    grc->axes = false;
    grc->fixedlabels = true;
    grc->scrollbox = true;
    // Set once with the graph: later turns of the tree keep it.
    grc->vertfontrotation = rotated ? 0 : 90;
    graphmade_ = true;
  }
  setscale(grc);
  index = 0;
  plot_tree(root);
  autoscale(grc, false, false);
  if (rotated) {
    grc->xscalestart = -0.2;
    grc->xscaleend *= 1.2;
    grc->yscalestart -= 1;
    grc->yscaleend += 1;
  } else {
    grc->yscalestart = -0.2;
    grc->yscaleend *= 1.2;
    grc->xscaleend += 1;
  }
  PaintBox1->replot();
  FormResize();
}

void TneighjoinForm::plot_tree(nodetypeP node) {
  const bool rotated = flipCheck->isChecked();
  const double width = bigdata ? (grc->penwidth == 2 ? 1.0 : 0.5) : -1.0;
  const double top = M + 1;
  // Upright (x = leaf position, y = depth) becomes (depth, M + 1 - position) when turned.
  auto line = [&](double x1, double y1, double x2, double y2) {
    if (rotated)
      addline(grc, y1, top - x1, y2, top - x2, 1, linecolor, Tstrokedash::solid, width);
    else
      addline(grc, x1, y1, x2, y2, 1, linecolor, Tstrokedash::solid, width);
  };
  // Post-order without recursion; the child with more leaves is drawn first, the right one on ties.
  struct frame {
    nodetypeP node;
    double depth;
    bool expanded;
  };
  std::vector<frame> stack{{node, 0.0, false}};
  while (!stack.empty()) {
    const frame f = stack.back();
    stack.pop_back();
    nodetypeP n = f.node;
    if (!n->left) {
      n->xpos = ++index;
      const QString name = QString::fromStdString(n->name);
      if (rotated)
        addtext(grc, f.depth, top - n->xpos, 1, n->color, QStringLiteral(" ") + name, true);
      else
        addtextrot(grc, n->xpos, f.depth, 1, 0, n->color, name);
      continue;
    }
    if (!f.expanded) {
      const bool leftfirst = n->left->nodesabove > n->right->nodesabove;
      const frame l{n->left, f.depth + n->lbranchlength, false};
      const frame r{n->right, f.depth + n->rbranchlength, false};
      stack.push_back({n, f.depth, true});
      stack.push_back(leftfirst ? r : l);
      stack.push_back(leftfirst ? l : r);
      continue;
    }
    n->xpos = (n->left->xpos + n->right->xpos) / 2;
    const double ld = f.depth + n->lbranchlength, rd = f.depth + n->rbranchlength;
    line(n->left->xpos, f.depth, n->right->xpos, f.depth);
    line(n->left->xpos, f.depth, n->left->xpos, ld);
    line(n->right->xpos, f.depth, n->right->xpos, rd);
    if (bootn > 0) {
      const QString support = QString::number(nj::bootsupport(*n, bootn));
      if (rotated)
        addtext(grc, f.depth, top - n->xpos, 1, opaqueblack, support, true);
      else
        addtext(grc, n->xpos, f.depth, 1, opaqueblack, support, true);
    }
  }
}

void TneighjoinForm::FormResize() {
  if (!graphmade_) return;
  fittreebitmap(this, ScrollBox1, PaintBox1, grc, false, flipCheck->isChecked(), bigdata, M, N, 0, 0, 1);
}

void TneighjoinForm::flipCheckChange() {
  if (!root) return;
  replot();
}

void TneighjoinForm::saveButtonClick() {
  if (!root) return;
  savetreenexus([this](std::vector<std::string>& names) { return neighjointreetext(root, names); }, false);
}

void TneighjoinForm::addcollectionButtonClick() {
  TmainForm* m = mainForm();
  if (!root || !m) return;
  if (!m->mainForest) m->mainForest = new Ttreelist;
  m->mainForest->push_back(nj::copytree_nj(root));
}

void TneighjoinForm::graphsetButtonClick() {
  if (graphmade_) PaintBox1->graphsettingsButtonClick();
}

void TneighjoinForm::copyButtonClick() { PaintBox1->copybitmap(); }

}  // namespace lumo
