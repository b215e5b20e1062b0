/*
 * Searches for the shortest trees of a data matrix and draws them, their consensus and the
 * distribution of tree lengths. open prepares the data and builds an engine from it.
 * computeButtonClick gives a pool task its own copy of the data and its own engine; when the run
 * completes, both replace the window's and showsearch draws the results. While the search runs,
 * its counts and messages reach the window through a Tparsimonyrun under a lock. The plots and the
 * transfer to the collection read the forest of the window's engine, so they do nothing until a
 * search has filled it.
 */
#include "analyses/phylogenetic/parsimonyUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "fileio/filetext.h"
#include "fileio/nexusUnit.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

namespace {

namespace parsimonyunit {
constexpr int bitmapwidth = 392, bitmapheight = 343;
}  // namespace parsimonyunit

// The root has no parent and counts as not right. The drawings use the side to put a label on the
// outer or inner side of a branch.
bool isrightchild(const nodeT* n) { return n->parent && n->parent->right == n; }

// The integer part of a branch length or state, as the drawings and the file show it.
QString integertext(double v) { return QString::number(static_cast<long long>(std::trunc(v))); }

void line(grcontextP grc, double x1, double y1, double x2, double y2) {
  addline(grc, x1, y1, x2, y2, 1, blue, Tstrokedash::solid, -1);
}

// A caption and the label that shows its value, side by side in a grid row.
QLabel* valuerow(QGridLayout* grid, QWidget* parent, const char* caption, const char* name) {
  const int row = grid->rowCount();
  grid->addWidget(new QLabel(QLatin1String(caption), parent), row, 0);
  auto* value = withname(new QLabel(parent), name);
  grid->addWidget(value, row, 1);
  return value;
}

// The caption is handed back only where the caller asks for it, so that updatealgo can disable it
// together with its box.
Tnumberbox* numberrow(QGridLayout* grid, QWidget* parent, const char* caption, const char* name, double max,
                      double value, QLabel** label = nullptr) {
  const int row = grid->rowCount();
  auto* l = new QLabel(QLatin1String(caption), parent);
  grid->addWidget(l, row, 0);
  auto* box = withname(new Tnumberbox(0, max, value, parent), name);
  grid->addWidget(box, row, 1);
  if (label) *label = l;
  return box;
}

// The integer part of a box's value; a negative one is refused with the message and taken as 0.
std::int32_t nonnegative(const Tnumberbox* box, const char* message) {
  // Truncated before the sign is tested, so -0.5 becomes 0 and passes without a message, while
  // -1.2 becomes -1 and is refused.
  const double v = std::trunc(box->value());
  if (v < 0) {
    showerror(QLatin1String(message));
    return 0;
  }
  return static_cast<std::int32_t>(v);
}

}  // namespace

// What a search shares with the window while it runs: the counts as the labels show them, and
// the messages of the search.
struct Tparsimonyrun {
  // Guards the four texts, changed and errors, which the search writes while the window may read
  // them. The data, engine, bootlist and counted need no lock, because the window reads them only
  // after the search has ended.
  std::mutex lock;
  QString evaluated, shortest, stored, replicate;
  bool changed = false;
  std::vector<std::string> errors;
  QString before[4];  // the labels as the search found them
  // The search's own copy of the data (a bootstrap resamples it) and its engine, which the
  // hand-over gives the window.
  std::shared_ptr<Tparsimonydata> data;
  // Declared after data, from which it is built, so it is destroyed before it.
  std::unique_ptr<Tparsimony> engine;
  Tbootgroups bootlist;
  bool counted = false;  // the search ran through, so an exhaustive one has its lengths
  // Called on the search's thread, so it only stores the text and raises the flag; the window's
  // timer carries it to the label. The member pointer lets one function serve all four texts.
  void show(QString Tparsimonyrun::*label, const std::string& text) {
    std::lock_guard hold(lock);
    this->*label = QString::fromStdString(text);
    changed = true;
  }
};

// Builds the four tabs, then the task and the timer that follow a search. Most signals are
// connected at the end, after the initial values are set, so that building the window starts no
// drawing.
TparsimonyForm::TparsimonyForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("parsimonyForm"), QStringLiteral("Parsimony (cladistic)"), 620,
                     470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  // Search
  auto* search = new QWidget;
  auto* sl = new QHBoxLayout(search);
  auto* left = new QVBoxLayout;
  auto* algo = withname(new QGroupBox(QStringLiteral("Algorithm"), search), "algoGroup");
  auto* al = new QVBoxLayout(algo);
  exhaustiveRadio = withname(new QRadioButton(QStringLiteral("Exhaustive"), algo), "exhaustiveRadio");
  branchboundRadio = withname(new QRadioButton(QStringLiteral("Branch and bound"), algo), "branchboundRadio");
  nniRadio = withname(new QRadioButton(QStringLiteral("Heuristic, NNI"), algo), "nniRadio");
  sprRadio = withname(new QRadioButton(QStringLiteral("Heuristic, SPR"), algo), "sprRadio");
  tbrRadio = withname(new QRadioButton(QStringLiteral("Heuristic, TBR"), algo), "tbrRadio");
  // Checked before the toggled signals are connected below: updatealgo reaches for the reordering
  // and seed boxes, which do not exist yet at this point.
  branchboundRadio->setChecked(true);
  for (QRadioButton* r : {exhaustiveRadio, branchboundRadio, nniRadio, sprRadio, tbrRadio}) {
    al->addWidget(r);
    connect(r, &QRadioButton::toggled, this, &TparsimonyForm::updatealgo);
  }
  left->addWidget(algo);
  auto* chars = withname(new QGroupBox(QStringLiteral("Characters"), search), "charGroup");
  auto* cl = new QVBoxLayout(chars);
  unorderedRadio = withname(new QRadioButton(QStringLiteral("Unordered"), chars), "unorderedRadio");
  orderedRadio = withname(new QRadioButton(QStringLiteral("Ordered"), chars), "orderedRadio");
  unorderedRadio->setChecked(true);
  cl->addWidget(unorderedRadio);
  cl->addWidget(orderedRadio);
  left->addWidget(chars);
  left->addStretch(1);
  sl->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* boxes = new QGridLayout;
  bootNumber = numberrow(boxes, search, "Bootstrap replicates:", "bootNumber", 100000, 0);
  bremerNumber = numberrow(boxes, search, "Longest tree kept:", "bremerNumber", 100000, 0);
  reorderNumber = numberrow(boxes, search, "No. of reorderings:", "reorderNumber", 100000, 9, &reorderLabel);
  seedNumber = numberrow(boxes, search, "Random seed:", "seedNumber", 99999, 0, &seedLabel);
  right->addLayout(boxes);
  computeButton = withname(new QPushButton(QStringLiteral("Compute"), search), "computeButton");
  computeButton->setAutoDefault(false);
  right->addWidget(computeButton);
  auto* output = withname(new QGroupBox(QStringLiteral("Output"), search), "outputGroup");
  auto* ol = new QGridLayout(output);
  evaLabel = valuerow(ol, output, "Trees evaluated:", "evaLabel");
  sLabel = valuerow(ol, output, "Shortest tree:", "sLabel");
  nsLabel = valuerow(ol, output, "# trees stored:", "nsLabel");
  bootLabel = valuerow(ol, output, "Bootstrap replicates:", "bootLabel");
  right->addWidget(output);
  right->addStretch(1);
  sl->addLayout(right);
  TabControl1->addTab(search, QStringLiteral("Search"));

  // Trees
  auto* treeopts = new QWidget;
  auto* tg = new QGridLayout(treeopts);
  tg->setContentsMargins(0, 0, 0, 0);
  nmptLabel = valuerow(tg, treeopts, "Number of trees:", "nmptLabel");
  tg->addWidget(new QLabel(QStringLiteral("View tree no.:"), treeopts), tg->rowCount(), 0);
  treeSpin = withname(new QSpinBox(treeopts), "treeSpin");
  treeSpin->setMinimum(1);
  treeSpin->setMaximum(1);
  treeSpin->setValue(1);
  // The caption just added has opened a new row, so rowCount() - 1 is that row and the spin lands
  // beside it.
  tg->addWidget(treeSpin, tg->rowCount() - 1, 1);
  lengthLabel = valuerow(tg, treeopts, "Tree length:", "lengthLabel");
  ensembleCILabel = valuerow(tg, treeopts, "Ensemble CI:", "ensembleCILabel");
  ensembleRILabel = valuerow(tg, treeopts, "Ensemble RI:", "ensembleRILabel");
  branchCheck = namedcheckbox("branchCheck", "Branch lengths");
  phyloCheck = namedcheckbox("phyloCheck", "Phylogram");
  tg->addWidget(branchCheck, tg->rowCount(), 0, 1, 2);
  tg->addWidget(phyloCheck, tg->rowCount(), 0, 1, 2);
  tg->addWidget(new QLabel(QStringLiteral("Character:"), treeopts), tg->rowCount(), 0);
  charCombo = withname(new QComboBox(treeopts), "charCombo");
  charCombo->addItem(QStringLiteral("None"));
  tg->addWidget(charCombo, tg->rowCount() - 1, 1);
  ciLabel = valuerow(tg, treeopts, "Consistency index:", "ciLabel");
  riLabel = valuerow(tg, treeopts, "Retention index:", "riLabel");
  savenexusButton = withname(new QPushButton(QStringLiteral("Save Nexus file")), "savenexusButton");
  addcollectionButton = withname(new QPushButton(QStringLiteral("Add to coll.")), "addcollectionButton");
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Trees"),
                          {treeopts, savenexusButton, addcollectionButton}, graphsetButton);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));

  // Consensus
  strictRadio = withname(new QRadioButton(QStringLiteral("Strict")), "strictRadio");
  majorityRadio = withname(new QRadioButton(QStringLiteral("Majority")), "majorityRadio");
  strictRadio->setChecked(true);
  PaintBox2 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Consensus"),
                          {strictRadio, majorityRadio}, graphsetButton2);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));

  // Lengths
  PaintBox3 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox3"), QStringLiteral("Lengths"), {},
                          graphsetButton3);
  graphsetButton3->setObjectName(QStringLiteral("graphsetButton3"));
  for (Tgraphbox* box : {PaintBox1, PaintBox2, PaintBox3})
    box->resize(parsimonyunit::bitmapwidth, parsimonyunit::bitmapheight);
  // The trees stand on their own without axes; their labels keep their places.
  for (Tgraphbox* box : {PaintBox1, PaintBox2}) {
    grcontextP grc = box->graph();
    grc->axes = false;
    grc->frame = false;
    grc->fixedlabels = true;
    grc->vertfontrotation = 45;
  }
  {
    grcontextP grc = PaintBox3->graph();
    grc->axes = true;
    grc->frame = true;
    grc->xlabeltext = QStringLiteral("Tree length");
    grc->ylabeltext = QStringLiteral("Number of trees");
  }
  for (QPushButton* b :
       {savenexusButton, addcollectionButton, graphsetButton, graphsetButton2, graphsetButton3})
    b->setAutoDefault(false);
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("parsimony.html"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, computing, ProgressBar1);
  // A stopped search leaves the counts of the search before it.
  connect(task_->addstopbutton(), &QPushButton::clicked, this, [this] {
    if (!live_) return;
    // The order of before is that of the list in computeButtonClick: evaluated, shortest, stored,
    // replicates. The two must change together.
    evaLabel->setText(live_->before[0]);
    sLabel->setText(live_->before[1]);
    nsLabel->setText(live_->before[2]);
    bootLabel->setText(live_->before[3]);
    // Lets go of the window's share only. The task's own functions hold the run as well, so a
    // search still winding down keeps valid data to work on.
    live_.reset();
    livetimer_->stop();
  });
  // The counts of a running search, taken from it a few times a second.
  livetimer_ = new QTimer(this);
  livetimer_->setInterval(100);
  connect(livetimer_, &QTimer::timeout, this, [this] {
    if (live_) showcounts(*live_);
    // The completion of a run resets live_ but leaves the timer going; the first tick that finds
    // no computation ends it here.
    if (!computing) {
      livetimer_->stop();
      live_.reset();
    }
  });

  for (QLabel* l : {evaLabel, sLabel, nsLabel, bootLabel, nmptLabel})
    l->setText(QStringLiteral("0"));
  updatealgo();

  connect(computeButton, &QPushButton::clicked, this, &TparsimonyForm::computeButtonClick);
  connect(treeSpin, &QSpinBox::valueChanged, this, &TparsimonyForm::treeSpinChange);
  connect(phyloCheck, &QCheckBox::toggled, this, &TparsimonyForm::treeSpinChange);
  connect(branchCheck, &QCheckBox::toggled, this, &TparsimonyForm::treeSpinChange);
  connect(charCombo, &QComboBox::currentIndexChanged, this, &TparsimonyForm::charComboChange);
  for (QRadioButton* r : {strictRadio, majorityRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // A switch between the two radios sends a signal from each, one going off and one going on;
      // acting on the second alone draws the consensus once.
      if (on) ctreeplot();
    });
  connect(savenexusButton, &QPushButton::clicked, this, &TparsimonyForm::savenexusButtonClick);
  connect(addcollectionButton, &QPushButton::clicked, this, &TparsimonyForm::addcollectionButtonClick);
}

TparsimonyForm::~TparsimonyForm() {
  // The task goes first, while the window it reports to is still whole, then the engine with its
  // trees, and last the data array.
  task_.reset();
  engine.reset();
  if (orgarr && mainForm()) mainForm()->freearray(orgarr);
}

void TparsimonyForm::newengine() {
  // Built from the data that prepared holds at this moment, so prepared must be replaced before
  // the call, as open does.
  engine = std::make_unique<Tparsimony>(*prepared);
  engine->showerror = [](const std::string& s) { showerror(QString::fromStdString(s)); };
}

void TparsimonyForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP temp;
  if (m->getarray(temp, false)) open(std::move(temp));
}

// Takes over the selection and puts the window back to its state before any search: no trees, no
// consensus, no bootstrap groups and zero counts. Nothing in the window changes until the
// preparation has succeeded.
void TparsimonyForm::open(TmyarrayP temp) {
  // Prepared apart, so that a refused selection leaves an open window with the data it searches.
  auto fresh = std::make_shared<Tparsimonydata>();
  std::string error;
  if (!prepareparsimony(temp->arr, temp->numrows, temp->numcolumns, *fresh, error)) {
    showerror(QString::fromStdString(error));
    return;
  }
  // A search of the old data gives way to the new data, whose trees it would not fit.
  task_->stop();
  live_.reset();
  // The stored trees carry arrays sized for the old characters and taxa of the old rows.
  engine.reset();
  ctree = Tconsensus{};
  orgarr = std::move(temp);
  prepared = std::move(fresh);
  newengine();
  havehisto = false;
  haveforest = false;
  allbootlist.clear();
  numbootrep = 0;
  for (QLabel* l : {evaLabel, nsLabel, sLabel, bootLabel, nmptLabel})
    l->setText(QStringLiteral("0"));
  {
    // Clearing and refilling the list moves its current index, and each move would otherwise call
    // charComboChange while the list is half built.
    const QSignalBlocker blocker(charCombo);
    charCombo->clear();
    charCombo->addItem(QStringLiteral("None"));
    // With "None" at index 0, the item at index c is column c of the data, which lets treeplot use
    // the combo's index directly as the character number.
    for (const QString& name : orgarr->colnames)
      charCombo->addItem(name);
    charCombo->setCurrentIndex(0);
  }
  QRadioButton* radios[] = {exhaustiveRadio, branchboundRadio, nniRadio, sprRadio};
  // The result indexes this array, so its order must match the codes of defaultalgorithm, 0 to 3.
  // TBR is not among the defaults.
  radios[defaultalgorithm(prepared->M)]->setChecked(true);
  // Called directly as well, because setting a radio that is already checked sends no signal.
  updatealgo();
  show();
  bringtofront(this);
}

void TparsimonyForm::updatealgo() {
  const bool heuristic = nniRadio->isChecked() || sprRadio->isChecked() || tbrRadio->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{reorderNumber, seedNumber, reorderLabel, seedLabel})
    w->setEnabled(heuristic);
}

// Reads all the options on the window's thread, starts the search on the pool, and installs its
// results when it completes. The window's own data, engine and trees stay in place until then, so
// a stopped search loses nothing but its own work.
void TparsimonyForm::computeButtonClick() {
  if (!engine) return;
  // The options as they stand; a bad one is said and read as 0, as ever.
  struct Toptions {
    std::int32_t boot = 0, bremer = 0, reorderings = 0, swap = 0;
    std::uint32_t seed = 0;
    bool ordered = false, exhaustive = false, branchbound = false;
  } o;
  o.boot = nonnegative(bootNumber, "Invalid numerical value");
  o.exhaustive = exhaustiveRadio->isChecked();
  if (o.exhaustive && o.boot >= 1) {
    showerror(QStringLiteral("Exhaustive bootstrap is a bad idea."));
    // The refusal also drops the trees of the last search, and the flags are lowered with them so
    // that no plot or export takes the emptied forest for a result.
    engine->clearforest();
    haveforest = false;
    havehisto = false;
    allbootlist.clear();
    numbootrep = o.boot;
    return;
  }
  // Reseeded at every run, also when the box is disabled, so equal settings give equal trees.
  o.seed = static_cast<std::uint32_t>(nonnegative(seedNumber, "Invalid random seed"));
  o.bremer = nonnegative(bremerNumber, "Invalid longest tree value");
  o.ordered = orderedRadio->isChecked();
  o.branchbound = branchboundRadio->isChecked();
  const bool heuristic = nniRadio->isChecked() || sprRadio->isChecked() || tbrRadio->isChecked();
  o.reorderings = heuristic ? nonnegative(reorderNumber, "Invalid numerical value") : 0;
  // 1 is NNI, 2 is SPR and 3 is TBR. The exact searches also arrive at 3, which has no effect,
  // since they never reach the call of heuristic.
  o.swap = nniRadio->isChecked() ? 1 : sprRadio->isChecked() ? 2 : 3;

  auto run = std::make_shared<Tparsimonyrun>();
  run->data = std::make_shared<Tparsimonydata>(*prepared);
  run->engine = std::make_unique<Tparsimony>(*run->data);
  // A search that replaces a running one keeps the counts that one found.
  if (live_)
    std::copy(std::begin(live_->before), std::end(live_->before), std::begin(run->before));
  else
    for (int k = 0; QLabel * l : {evaLabel, sLabel, nsLabel, bootLabel})
      run->before[k++] = l->text();
  // From here on the timer and the stop button work with this run. A replaced run is no longer
  // reachable from the window, so its late counts cannot overwrite the labels.
  live_ = run;
  // The search and every control that reads or rewrites the stored trees wait for the run; its
  // counts reach the labels a few times a second.
  task_->start(
      {bottomPanel->closeButton, computeButton, treeSpin, phyloCheck, branchCheck, charCombo, strictRadio,
       majorityRadio, savenexusButton, addcollectionButton},
      [run, o](Ttaskcontrol& control) {
        // Runs on the pool, so it works through the run and its copy of the options and touches no
        // widget.
        Tparsimony& p = *run->engine;
        p.showevaluated = [&run = *run](const std::string& s) { run.show(&Tparsimonyrun::evaluated, s); };
        p.showshortest = [&run = *run](const std::string& s) { run.show(&Tparsimonyrun::shortest, s); };
        p.showstored = [&run = *run](const std::string& s) { run.show(&Tparsimonyrun::stored, s); };
        p.showerror = [&run = *run](const std::string& s) {
          std::lock_guard hold(run.lock);
          run.errors.push_back(s);
        };
        // The bar: each bootstrap replicate and the last search an equal share.
        const double searches = o.boot + 1.0;
        std::int32_t searched = 0;
        p.yield = [&] { control.step(searched + p.progress(), searches); };
        secondrandomseed(o.seed);
        p.bremer = o.bremer;
        p.ordered = o.ordered;
        p.resetorder();
        p.err = 0;
        // Shared by the bootstrap replicates and the last search. An exhaustive run never
        // bootstraps, as that was refused above, so only the two other kinds need to be told
        // apart.
        auto search = [&] {
          if (o.branchbound)
            p.exhaustive(true);
          else
            p.heuristic(o.swap, o.reorderings);
        };
        if (o.boot > 0)
          bootstrap(
              *run->data, p, o.boot, run->bootlist, search,
              [&](std::int32_t j) {
                // j counts from 1, so during replicate j there are j - 1 searches complete.
                searched = j - 1;
                run->show(&Tparsimonyrun::replicate, std::to_string(j) + "  ");
              },
              [] {});
        searched = o.boot;
        // The largest signed 32-bit number, so that the first tree found counts as the shortest so
        // far. Together with the emptied forest and the zero count it keeps the replicates from
        // influencing the last search.
        p.shortest = 2147483647;
        p.clearforest();
        p.numshortest = 0;
        if (o.exhaustive)
          p.exhaustive(false);
        else
          search();
        // Read before the next line, which sets err for a search that stored no tree as well. Such
        // a search has still counted its lengths, and counted keeps that apart from a failure.
        run->counted = p.err == 0;
        if (p.numshortest == 0) p.err = 1;
        // These functions refer to the run, the control and locals of this task, while the engine
        // lives on in the window. They are taken off before the task returns, or a later call of
        // the engine would reach objects that are gone.
        p.showevaluated = p.showshortest = p.showstored = nullptr;
        p.showerror = nullptr;
        p.yield = nullptr;
      },
      [this, run, o](bool completed) {
        // Fetches the counts reported since the last tick of the timer; without it the labels
        // could stay slightly behind the final result.
        showcounts(*run);
        live_.reset();
        if (!completed) return;
        for (const std::string& e : run->errors)
          showerror(QString::fromStdString(e));
        // The data and the engine built from it move into the window together; an engine beside
        // other data would not match the taxa and characters its trees were made for.
        prepared = run->data;
        engine = std::move(run->engine);
        // During the run the messages were collected for later. Now that the engine works on the
        // window's thread they can be shown at once.
        engine->showerror = [](const std::string& s) { showerror(QString::fromStdString(s)); };
        allbootlist = std::move(run->bootlist);
        numbootrep = o.boot;
        haveforest = true;
        havehisto = o.exhaustive;
        // Interrupted optimisations leave undefined values behind that no comparison picks.
        runguarded([this, counted = run->counted] { showsearch(counted); }, {}, fpcheck::off);
      });
  livetimer_->start();
}

void TparsimonyForm::showcounts(Tparsimonyrun& run) {
  std::lock_guard hold(run.lock);
  // The texts of a new run are empty, so until its first report the labels keep what they show.
  if (!run.changed) return;
  run.changed = false;
  evaLabel->setText(run.evaluated);
  sLabel->setText(run.shortest);
  nsLabel->setText(run.stored);
  if (!run.replicate.isEmpty()) bootLabel->setText(run.replicate);
}

// Shows a finished search. The lengths come before the test of err, because an exhaustive search
// that counted its trees but stored none still has a distribution to draw.
void TparsimonyForm::showsearch(bool counted) {
  Tparsimony& p = *engine;
  if (havehisto && counted) plotlengths();
  if (p.err != 0) return;
  const int n = static_cast<int>(p.forest.size());
  nmptLabel->setText(QString::number(n));
  {
    // Without the block a changed value would draw the tree once here and again in the call below.
    const QSignalBlocker blocker(treeSpin);
    treeSpin->setMaximum(n);
    treeSpin->setValue(1);
  }
  treeplot();
  for (treeP t : p.forest)
    Tparsimony::set_taxasets(t->root);
  ctreeplot();
}

// Taxa count from 1 and the names from 0, so taxon 3 reads entry 2. A taxon beyond the list gives
// an empty name.
QString TparsimonyForm::rowname(std::int32_t taxon) const { return orgarr->rownames.value(taxon - 1); }

Talphacolor TparsimonyForm::rowcolor(std::int32_t taxon) const {
  // The colours are indexed by the taxon number itself, without the shift the names need; a taxon
  // outside the array is drawn black.
  return taxon >= 1 && taxon < orgarr->rowcolors.length() ? orgarr->rowcolors[taxon] : black;
}

// Draws the tree the spin names and refreshes the labels that depend on it. The spin, both check
// boxes and the character list all end up here, and each call rebuilds the whole graph.
void TparsimonyForm::treeplot() {
  if (!engine || engine->forest.empty()) return;
  Tparsimony& p = *engine;
  const int n = treeSpin->value();
  if (n < 1 || n > static_cast<int>(p.forest.size())) return;
  runguarded(
      [&] {
        grcontextP grc = PaintBox1->graph();
        cleargraph(grc);
        setscale(grc);
        treeT& tree = *p.forest[static_cast<std::size_t>(n - 1)];
        p.ordered = orderedRadio->isChecked();
        // Works the tree out anew under the character setting as it stands now. It has to come
        // before the length, the branch lengths and the states are read.
        p.rederive(tree);
        lengthLabel->setText(QString::number(tree.length));
        set_node_xy(tree.root);
        const bool phylogram = phyloCheck->isChecked();
        if (phylogram)
          plot_phylo(tree.root);
        else
          plotree(tree.root);
        autoscale(grc, true, false);
        // The autoscaled x range is replaced so that names at positions 1 to M keep a margin of
        // one on each side: 8 taxa give 0 to 9. The second setscale puts the new range into effect
        // before the texts are placed.
        grc->xscalestart = 0;
        grc->xscaleend = prepared->M + 1;
        setscale(grc);
        // The phylogram writes each name at the end of its own branch, so only the other drawing
        // needs the names in a row along the top.
        if (!phylogram) plotnames(PaintBox1, tree.root);
        const std::int32_t c = charCombo->currentIndex();
        const auto st = p.treestatistics(tree.root, c);
        ensembleCILabel->setText(QString::fromStdString(st.ensembleCI));
        ensembleRILabel->setText(QString::fromStdString(st.ensembleRI));
        ciLabel->setText(QString::fromStdString(st.CI));
        riLabel->setText(QString::fromStdString(st.RI));
        if (c > 0 && c <= prepared->Norg) plotchars(tree.root, c, prepared->fulltored[c]);
        PaintBox1->replot();
      },
      {}, fpcheck::off);
}

void TparsimonyForm::plotree(nodeP root) {
  grcontextP grc = PaintBox1->graph();
  const bool lengths = branchCheck->isChecked();
  std::vector<nodeP> stack{root};
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    const bool right = isrightchild(n);
    if (n != root && lengths)
      addtext(grc, n->x + (right ? -0.4 : 0.3), n->y - 0.1, 2, blue, integertext(n->branchlength), true);
    // The left child alone decides what a leaf is: the code relies on a node having both children
    // or neither.
    if (!n->left) continue;
    line(grc, n->x, n->y, n->left->x, n->left->y);
    line(grc, n->x, n->y, n->right->x, n->right->y);
    // The root is passed over because its group holds all taxa, which every tree supports.
    if (n != root && numbootrep > 0)
      addtext(grc, n->x + (right ? 0.1 : -0.4), n->y, 2, black,
              QString::number(bootval(allbootlist, n->taxa, numbootrep)), true);
    stack.push_back(n->right);
    stack.push_back(n->left);
  }
}

void TparsimonyForm::plot_phylo(nodeP root) {
  grcontextP grc = PaintBox1->graph();
  const bool lengths = branchCheck->isChecked();
  // Has to run before the drawing, which takes y as the distance from the root measured in branch
  // lengths.
  phylopositions(root);
  std::vector<nodeP> stack{root};
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    // Halfway along the branch leading to the node: a node at y 10 with a branch of length 4 has
    // its branch from 6 to 10 and its label at 8.
    const double mid = n->y - n->branchlength / 2;
    if (!n->left) {
      // A leaf with a branch of length 0 gets no number, as there is no line to put it beside;
      // inner nodes show their 0.
      if (lengths && n->branchlength > 0)
        addtext(grc, n->x + 0.2, mid, 2, blue, integertext(n->branchlength), true);
      addtextrot(grc, n->x, n->y, 1, 0, rowcolor(n->taxon), rowname(n->taxon));
      continue;
    }
    if (n != root && lengths) addtext(grc, n->x + 0.2, mid, 2, blue, integertext(n->branchlength), true);
    // A horizontal bar at the node's height spans its two children, and a vertical line as long as
    // the branch runs from it to each of them.
    line(grc, n->left->x, n->y, n->right->x, n->y);
    for (nodeP child : {n->left, n->right})
      line(grc, child->x, n->y, child->x, n->y + child->branchlength);
    if (n != root && numbootrep > 0)
      addtext(grc, n->x - 0.4, mid, 2, black, QString::number(bootval(allbootlist, n->taxa, numbootrep)),
              true);
    stack.push_back(n->right);
    stack.push_back(n->left);
  }
}

void TparsimonyForm::plotnames(Tgraphbox* box, nodeP root) {
  int clevel = 1;
  std::vector<nodeP> stack{root};
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    if (n->left) {
      // The right child goes on the stack first so that the left one comes off first. The leaves
      // are then met from left to right and clevel numbers them 1, 2, 3 in the order they are
      // drawn; the other order would put names on the wrong leaves.
      stack.push_back(n->right);
      stack.push_back(n->left);
      continue;
    }
    addtoplabel(box->graph(), clevel++, prepared->M, 10, rowcolor(n->taxon), rowname(n->taxon));
  }
}

// Writes the states of one character on the tree. cnorg is its column in the selection and cnred
// its column in the reduced data; when cnred is not above 0 there are no inner states to show, and
// only the leaves get their values, straight from the selection.
void TparsimonyForm::plotchars(nodeP root, std::int32_t cnorg, std::int32_t cnred) {
  grcontextP grc = PaintBox1->graph();
  const bool phylogram = phyloCheck->isChecked();
  std::vector<nodeP> stack{root};
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    const bool leaf = !n->left;
    if (!leaf) {
      stack.push_back(n->right);
      stack.push_back(n->left);
    }
    // The root has no branch of its own to label and no parent, which the comparison below reads.
    if (n == root) continue;
    QString text;
    if (cnred > 0) {
      // An inner node is labelled only where the state changes: below a parent with state 1, a
      // node with 1 stays blank and one with 2 shows "2". Leaves always show theirs.
      if (!leaf && n->lostate[cnred] == n->parent->lostate[cnred]) continue;
      if (n->misschar[cnred])
        text = QStringLiteral("?");
      else
        text = QString::number(leaf ? prepared->redarr[n->taxon][cnred] : n->lostate[cnred]);
    } else {
      if (!leaf) continue;
      const double v = orgarr->arr[n->taxon][cnorg];
      text = v == missingvalue ? QStringLiteral("?") : integertext(v);
    }
    // The phylogram's branches are vertical, so one offset suits them all; on slanting branches
    // the label goes to the outer side.
    const double dx = phylogram ? 0.2 : isrightchild(n) ? -0.4 : 0.3;
    addtext(grc, n->x + dx, n->y, 2, red, text, true);
  }
}

void TparsimonyForm::ctreeplot() {
  if (!engine || engine->forest.empty()) return;
  runguarded(
      [&] {
        grcontextP grc = PaintBox2->graph();
        cleargraph(grc);
        setscale(grc);
        // The first stored tree sets the order of the leaves for the consensus and for its names.
        // Its positions are computed again because a phylogram drawn by treeplot may have moved
        // them.
        nodeP first = engine->forest.front()->root;
        set_node_xy(first);
        strictconsensus(engine->forest, majorityRadio->isChecked(), ctree);
        std::vector<pnodeP> stack{ctree.root};
        while (!stack.empty()) {
          pnodeP n = stack.back();
          stack.pop_back();
          // A consensus node can have more than two children where the trees disagree, so the loop
          // takes the whole list rather than a left and a right one.
          for (pnodeP child : n->children) {
            line(grc, n->x, n->y, child->x, child->y);
            stack.push_back(child);
          }
        }
        autoscale(grc, true, false);
        grc->xscalestart = 0;
        grc->xscaleend = prepared->M + 1;
        setscale(grc);
        plotnames(PaintBox2, first);
        PaintBox2->replot();
      },
      {}, fpcheck::off);
}

void TparsimonyForm::plotlengths() {
  if (!havehisto || !engine) return;
  const std::vector<double>& counts = engine->lengthcounts;
  // counts is indexed by tree length. If the nonzero entries run from 12 to 14, first is 12, last
  // is 14 and there are three bars, the middle one being empty if no tree has length 13.
  std::size_t first = 1, last = 0;
  while (first < counts.size() && counts[first] == 0)
    ++first;
  for (std::size_t l = first; l < counts.size(); ++l)
    if (counts[l] != 0) last = l;
  grcontextP grc = PaintBox3->graph();
  cleargraph(grc);
  setscale(grc);
  // Trees of length 0 only (no character varies): the axes without a bar.
  if (first < counts.size()) {
    const auto n = static_cast<std::ptrdiff_t>(last - first + 1);
    // The series is read from index 1, so each array has one more element than there are bars and
    // slot 0 stays unused.
    TarrayD values(n + 1, 0.0);
    TarrayCol colors(n + 1, blue);
    for (std::ptrdiff_t i = 1; i <= n; ++i)
      values[i] = counts[first + static_cast<std::size_t>(i) - 1];
    addbarseries(grc, values, static_cast<double>(first), 1, 1, colors, false);
  }
  autoscale(grc, true, false);
  PaintBox3->replot();
}

// Writes the original characters, not the reduced ones, as a data block, followed by a block with
// the stored trees if there are any. The whole text is built in memory before the file is written.
void TparsimonyForm::savenexusButtonClick() {
  if (computing || !engine) return;
  const QString filename = platform::getsavefilename(QStringLiteral("Save Nexus file"), QString());
  if (filename.isEmpty()) return;
  QString out;
  auto put = [&out](const QString& s) {
    out += s;
    out += QStringLiteral("\r\n");
  };
  const std::int32_t M = prepared->M, Norg = prepared->Norg;
  put(QStringLiteral("#NEXUS"));
  put(QStringLiteral("begin data;"));
  put(QStringLiteral("  dimensions ntax=%1 nchar=%2;").arg(M).arg(Norg));
  put(QStringLiteral("  format missing=?;"));
  put(QStringLiteral("  matrix"));
  std::vector<QString> names, values(static_cast<std::size_t>(Norg));
  for (std::int32_t i = 1; i <= M; ++i) {
    // The names are collected in taxon order because the translate table of the trees block is
    // made from the same list.
    names.push_back(rowname(i));
    for (std::int32_t c = 1; c <= Norg; ++c) {
      const double v = orgarr->arr[i][c];
      values[static_cast<std::size_t>(c - 1)] = v == missingvalue ? QStringLiteral("?") : integertext(v);
    }
    put(nexusmatrixrow(names.back(), values, false));
  }
  put(QStringLiteral(";"));
  if (haveforest) {
    // Closes the data block before the trees begin. The "end;" at the bottom closes whichever
    // block is the last, so a file without trees gets exactly one end as well.
    put(QStringLiteral("endblock;"));
    put(QStringLiteral("begin trees;"));
    out += nexustranslate(names);
    const Tgridmodel& grid = mainForm()->grid();
    int k = 1;
    for (const treeT* t : engine->forest) {
      QString newick;
      writenexusnode(newick, t->root, false, grid);
      out += nexustreeline(QStringLiteral("LUMO_%1").arg(k++), newick, false);
    }
  }
  put(QStringLiteral("end;"));
  savetextfile(filename, out);
}

void TparsimonyForm::addcollectionButtonClick() {
  if (computing || !engine || engine->forest.empty()) return;
  TmainForm* m = mainForm();
  if (!m) return;
  const int n = treeSpin->value();
  if (n < 1 || n > static_cast<int>(engine->forest.size())) return;
  runguarded(
      [&] {
        Tparsimony& p = *engine;
        treeP copy = nullptr;
        // The collection receives a copy of its own, since the engine's trees go when a new search
        // or selection replaces the engine.
        copytree(*p.forest[static_cast<std::size_t>(n - 1)], copy);
        // Disposes of the copy if one of the steps below throws; release then hands it over to the
        // collection.
        std::unique_ptr<treeT, void (*)(treeP)> owned(copy, disposetree);
        p.ordered = orderedRadio->isChecked();
        p.rederive(*copy);
        std::vector<nodeP> stack{copy->root};
        while (!stack.empty()) {
          nodeP node = stack.back();
          stack.pop_back();
          if (node->left) {
            stack.push_back(node->right);
            stack.push_back(node->left);
          } else {
            // The collection outlives this window's selection, so each leaf carries its name with
            // it instead of relying on the row number.
            node->leafname = rowname(node->taxon).toStdString();
          }
        }
        if (!m->mainForest) m->mainForest = new Ttreelist;
        m->mainForest->push_back(owned.release());
      },
      {}, fpcheck::off);
}

void TparsimonyForm::treeSpinChange() { treeplot(); }

void TparsimonyForm::charComboChange() {
  // With "None" as the only item no selection has been opened, so there is nothing to draw.
  if (charCombo->count() > 1) treeplot();
}

void TparsimonyForm::copyButtonClick() {
  // The numbers follow the order in which the constructor adds the tabs. Tab 0 holds the search
  // options and has no picture, so copying does nothing there.
  const int tab = TabControl1->currentIndex();
  if (tab == 1) PaintBox1->copybitmap();
  if (tab == 2) PaintBox2->copybitmap();
  if (tab == 3) PaintBox3->copybitmap();
}

}  // namespace lumo
