#include "analyses/phylogenetic/parsimonyUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

namespace {

constexpr int bitmapwidth = 392, bitmapheight = 343;

// A caption and the label that shows its value, side by side in a grid row.
QLabel* valuerow(QGridLayout* grid, QWidget* parent, const char* caption, const char* name) {
  const int row = grid->rowCount();
  grid->addWidget(new QLabel(QLatin1String(caption), parent), row, 0);
  auto* value = withname(new QLabel(parent), name);
  grid->addWidget(value, row, 1);
  return value;
}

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
  const double v = std::trunc(box->value());
  if (v < 0) {
    showerror(QLatin1String(message));
    return 0;
  }
  return static_cast<std::int32_t>(v);
}

}  // namespace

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
    box->resize(bitmapwidth, bitmapheight);
  for (QPushButton* b :
       {savenexusButton, addcollectionButton, graphsetButton, graphsetButton2, graphsetButton3})
    b->setAutoDefault(false);
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("parsimony.html"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, Layout1, bottomPanel);

  for (QLabel* l : {evaLabel, sLabel, nsLabel, bootLabel, nmptLabel})
    l->setText(QStringLiteral("0"));
  updatealgo();

  connect(computeButton, &QPushButton::clicked, this, &TparsimonyForm::computeButtonClick);
  connect(treeSpin, &QSpinBox::valueChanged, this, &TparsimonyForm::treeSpinChange);
  connect(phyloCheck, &QCheckBox::toggled, this, &TparsimonyForm::treeSpinChange);
  connect(branchCheck, &QCheckBox::toggled, this, &TparsimonyForm::treeSpinChange);
  connect(charCombo, &QComboBox::currentIndexChanged, this, &TparsimonyForm::charComboChange);
}

TparsimonyForm::~TparsimonyForm() {
  engine.reset();
  if (orgarr && mainForm()) mainForm()->freearray(orgarr);
}

void TparsimonyForm::newengine() {
  engine = std::make_unique<Tparsimony>(prepared);
  engine->showevaluated = [this](const std::string& s) { evaLabel->setText(QString::fromStdString(s)); };
  engine->showshortest = [this](const std::string& s) { sLabel->setText(QString::fromStdString(s)); };
  engine->showstored = [this](const std::string& s) { nsLabel->setText(QString::fromStdString(s)); };
  engine->showerror = [](const std::string& s) { showerror(QString::fromStdString(s)); };
  engine->yield = [] { QCoreApplication::processEvents(); };
}

void TparsimonyForm::execute() {
  // The event loop runs during a search, which rebuilds the stored trees from the prepared data.
  if (computing) return;
  TmainForm* m = mainForm();
  if (!m) return;
  // Prepared apart, so that a refused selection leaves an open window with the data it searches.
  TmyarrayP temp;
  if (!m->getarray(temp, false)) return;
  Tparsimonydata fresh;
  std::string error;
  if (!prepareparsimony(temp->arr, temp->numrows, temp->numcolumns, fresh, error)) {
    showerror(QString::fromStdString(error));
    m->freearray(temp);
    return;
  }
  // The stored trees carry arrays sized for the old characters and taxa of the old rows.
  engine.reset();
  m->freearray(orgarr);
  orgarr = std::move(temp);
  prepared = std::move(fresh);
  newengine();
  havehisto = false;
  for (QLabel* l : {evaLabel, nsLabel, sLabel, bootLabel, nmptLabel})
    l->setText(QStringLiteral("0"));
  {
    const QSignalBlocker blocker(charCombo);
    charCombo->clear();
    charCombo->addItem(QStringLiteral("None"));
    for (const QString& name : orgarr->colnames)
      charCombo->addItem(name);
    charCombo->setCurrentIndex(0);
  }
  QRadioButton* radios[] = {exhaustiveRadio, branchboundRadio, nniRadio, sprRadio};
  radios[defaultalgorithm(prepared.M)]->setChecked(true);
  updatealgo();
  show();
  bringtofront(this);
}

void TparsimonyForm::updatealgo() {
  const bool heuristic = nniRadio->isChecked() || sprRadio->isChecked() || tbrRadio->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{reorderNumber, seedNumber, reorderLabel, seedLabel})
    w->setEnabled(heuristic);
}

void TparsimonyForm::computeButtonClick() {
  if (computing || !engine) return;
  // Close, Compute and every control that reads or rewrites the stored trees wait for the run.
  Tbusyguard guard(this, computing,
                   {bottomPanel->closeButton, computeButton, treeSpin, phyloCheck, branchCheck, charCombo,
                    strictRadio, majorityRadio, savenexusButton, addcollectionButton});
  // Interrupted optimisations leave undefined values behind that no comparison picks.
  runguarded([this] { run(); }, {}, fpcheck::off);
}

void TparsimonyForm::run() {
  Tparsimony& p = *engine;
  p.clearforest();
  p.numshortest = 0;
  havehisto = false;
  numbootrep = nonnegative(bootNumber, "Invalid numerical value");
  if (exhaustiveRadio->isChecked() && numbootrep >= 1) {
    showerror(QStringLiteral("Exhaustive bootstrap is a bad idea."));
    return;
  }
  // Reseeded at every run, also when the box is disabled, so equal settings give equal trees.
  secondrandomseed(static_cast<std::uint32_t>(nonnegative(seedNumber, "Invalid random seed")));
  p.bremer = nonnegative(bremerNumber, "Invalid longest tree value");
  p.ordered = orderedRadio->isChecked();
  p.resetorder();
  p.err = 0;
  p.shortest = 2147483647;
  if (exhaustiveRadio->isChecked()) {
    havehisto = true;
    p.exhaustive(false);
  } else if (branchboundRadio->isChecked()) {
    p.exhaustive(true);
  } else {
    const std::int32_t swapm = nniRadio->isChecked() ? 1 : sprRadio->isChecked() ? 2 : 3;
    p.heuristic(swapm, nonnegative(reorderNumber, "Invalid numerical value"));
  }
  if (p.numshortest == 0) p.err = 1;
  if (p.err == 0) {
    const int n = static_cast<int>(p.forest.size());
    nmptLabel->setText(QString::number(n));
    const QSignalBlocker blocker(treeSpin);
    treeSpin->setMaximum(n);
    treeSpin->setValue(1);
  }
}

void TparsimonyForm::treeplot() {
  if (!engine || engine->forest.empty()) return;
  Tparsimony& p = *engine;
  const int n = treeSpin->value();
  if (n < 1 || n > static_cast<int>(p.forest.size())) return;
  runguarded(
      [&] {
        treeT& tree = *p.forest[static_cast<std::size_t>(n - 1)];
        p.ordered = orderedRadio->isChecked();
        p.rederive(tree);
        lengthLabel->setText(QString::number(tree.length));
        const auto st = p.treestatistics(tree.root, charCombo->currentIndex());
        ensembleCILabel->setText(QString::fromStdString(st.ensembleCI));
        ensembleRILabel->setText(QString::fromStdString(st.ensembleRI));
        ciLabel->setText(QString::fromStdString(st.CI));
        riLabel->setText(QString::fromStdString(st.RI));
      },
      {}, fpcheck::off);
}

void TparsimonyForm::treeSpinChange() { treeplot(); }

void TparsimonyForm::charComboChange() {
  if (charCombo->count() > 1) treeplot();
}

void TparsimonyForm::copyButtonClick() {
  const int tab = TabControl1->currentIndex();
  if (tab == 1) PaintBox1->copybitmap();
  if (tab == 2) PaintBox2->copybitmap();
  if (tab == 3) PaintBox3->copybitmap();
}

}  // namespace lumo
