/*
 * Runs the unitary associations method on samples grouped into sections and shows its results in a
 * tabbed window. The window holds a state of the same kind as a run: compute gives a separate
 * Tuastate a copy of the data and options, runstages works on that in a task, and on completion
 * the results are moved into the window, whose tables and graphs are then filled. Inside a run the
 * order is fixed: samples become levels, taxon ranges are filled in, maximal horizons are picked
 * out, and taxa are compared pairwise for the later stages. Levels are numbered from the top down,
 * so a smaller index lies higher within a section.
 */
#include "analyses/stratigraphy/unitaryUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <deque>

#include "analyses/stratigraphy/unitaryfiles.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/resultanchors.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "fileio/filetext.h"
#include "graph/graphbox.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::getopenfilename;
using platform::getsavefilename;
using platform::showerror;

namespace {

// A taxon is present in a sample with a value above 0; an empty cell or "?" says nothing, so it
// counts as absent rather than as the large number that stands for it.
bool present(double v) { return v > 0 && v != missingvalue; }

// Group numbers count from 1 while the names are stored from 0; a number without a name shows as
// "?".
QString groupname(const Tmyarray& a, std::int32_t g) {
  return g >= 1 && g <= a.group1names.size() ? a.group1names[g - 1] : QStringLiteral("?");
}

QWidget* pagewith(QTabWidget* tabs, const QString& caption) {
  auto* page = new QWidget;
  tabs->addTab(page, caption);
  return page;
}

// A read-only input table with its header row, its Load and Save buttons below it and, when given,
// a note between.
Tresultgrid* inputpage(QTabWidget* tabs, const QString& caption, const char* name, int columns, int width,
                       const QString& note, QPushButton*& load, QPushButton*& save, const char* loadname,
                       const char* savename) {
  QWidget* page = pagewith(tabs, caption);
  auto* layout = new QVBoxLayout(page);
  auto* grid = withname(new Tresultgrid(page), name);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  // Starts with the header and one blank row. load and save are references to the caller's
  // members, set here so that the constructor can connect them later.
  grid->setsize(columns, 2);
  grid->setfixedrows(1);
  grid->setdefaultcolwidth(width);
  layout->addWidget(grid, 1);
  if (!note.isEmpty()) layout->addWidget(new QLabel(note, page));
  auto* buttons = new QHBoxLayout;
  load = withname(new QPushButton(QStringLiteral("Load from file"), page), loadname);
  save = withname(new QPushButton(QStringLiteral("Save to file"), page), savename);
  for (QPushButton* b : {load, save}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  layout->addLayout(buttons);
  return grid;
}

// Sorts ra[1..n] descending, moving rb, rc and rd along: a heapsort on the smaller child, so pairs of
// equal value come out in the heap's order.
void sort4(std::int32_t n, TarrayI& ra, TarrayI& rb, TarrayI& rc, TarrayI& rd) {
  // Works on places 1 to n and leaves place 0 alone. The smallest value is kept at the root and
  // moved to the end of the shrinking heap, which gives descending order: 10, 30, 20 goes through
  // the heap and comes out as 30, 20, 10. The four arrays must move in step, as an index
  // identifies one record across them.
  if (n < 2) return;
  std::int32_t l = n / 2 + 1, ir = n;
  for (;;) {
    std::int32_t a, b, c, d;
    if (l > 1) {
      --l;
      a = ra.at(l), b = rb.at(l), c = rc.at(l), d = rd.at(l);
    } else {
      a = ra.at(ir), b = rb.at(ir), c = rc.at(ir), d = rd.at(ir);
      ra.at(ir) = ra.at(1), rb.at(ir) = rb.at(1), rc.at(ir) = rc.at(1), rd.at(ir) = rd.at(1);
      // With one element left in the heap the held record belongs in place 1, and the sort is
      // done.
      if (--ir == 1) {
        ra.at(1) = a, rb.at(1) = b, rc.at(1) = c, rd.at(1) = d;
        return;
      }
    }
    std::int32_t i = l, j = l + l;
    while (j <= ir) {
      // Chooses the smaller child. The test j < ir keeps the comparison from reading the sorted
      // part that begins right after the heap.
      if (j < ir && ra.at(j) > ra.at(j + 1)) ++j;
      if (a > ra.at(j)) {
        ra.at(i) = ra.at(j), rb.at(i) = rb.at(j), rc.at(i) = rc.at(j), rd.at(i) = rd.at(j);
        i = j;
        j += j;
      } else {
        // The held value is no greater than the smaller child, so its place is found; moving j
        // past the heap ends the loop.
        j = ir + 1;
      }
    }
    ra.at(i) = a, rb.at(i) = b, rc.at(i) = c, rd.at(i) = d;
  }
}

// "All", then one item per node 1..n, the first selected; the graph is drawn after.
void refillcombo(QComboBox& combo, std::int32_t n) {
  // Clearing, adding the first item and setting the index can each change the current index, and
  // every such signal would redraw a graph. Callers that want the graph redrawn call its plot
  // method themselves.
  const QSignalBlocker quiet(combo);
  combo.clear();
  combo.addItem(QStringLiteral("All"));
  for (std::int32_t k = 1; k <= n; ++k)
    combo.addItem(QString::number(k));
  combo.setCurrentIndex(0);
}

}  // namespace

// Builds the pages first and connects the signals last, so that setting up the controls does not
// start a redraw. The order in which pages are added matters beyond their looks: copysources_ is
// indexed by the outer and inner tab position.
TunitaryForm::TunitaryForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("unitaryForm"), QStringLiteral("Unitary Associations"), 641, 480);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  auto innertabs = [this](const QString& caption, const char* name) {
    auto* tabs = withname(new QTabWidget, name);
    TabControl1->addTab(tabs, caption);
    return tabs;
  };
  controlTabs = innertabs(QStringLiteral("Control"), "controlTabs");
  taxaTabs = innertabs(QStringLiteral("Taxa"), "taxaTabs");
  cliquesTabs = innertabs(QStringLiteral("Cliques"), "cliquesTabs");
  cliqgraphTabs = innertabs(QStringLiteral("Cliques graph"), "cliqgraphTabs");
  uaTabs = innertabs(QStringLiteral("UAs"), "uaTabs");

  // Control > Run: the sections on the left, the options, counts and "Compute" on the right.
  QWidget* run = pagewith(controlTabs, QStringLiteral("Run"));
  auto* rl = new QHBoxLayout(run);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("Select sections from list:"), run));
  sectionListBox = withname(new QListWidget(run), "sectionListBox");
  sectionListBox->setSelectionMode(QAbstractItemView::MultiSelection);
  left->addWidget(sectionListBox, 1);
  rl->addLayout(left, 1);
  auto* right = new QVBoxLayout;
  endemicCheck = namedcheckbox("endemicCheck", "Null endemic taxa");
  skipmaxCheck = namedcheckbox("skipmaxCheck", "Skip max cliques step");
  right->addWidget(endemicCheck);
  right->addWidget(skipmaxCheck);
  auto* merge = new QHBoxLayout;
  merge->addWidget(new QLabel(QStringLiteral("Gk merge threshold:"), run));
  mergeNumber = withname(new Tnumberbox(0, 100, 0, run), "mergeNumber");
  merge->addWidget(mergeNumber);
  right->addLayout(merge);
  auto* counts = new QGridLayout;
  int row = 0;
  auto count = [&](const char* caption, const char* name) {
    counts->addWidget(new QLabel(QLatin1String(caption), run), row, 0);
    auto* label = withname(new QLabel(run), name);
    counts->addWidget(label, row++, 1);
    return label;
  };
  reshorLabel = count("Residual horizons:", "reshorLabel");
  maxcliqLabel = count("Maximal cliques:", "maxcliqLabel");
  uaLabel = count("Unitary associations:", "uaLabel");
  contraLabel = count("Contradictions:", "contraLabel");
  cyclesLabel = count("Cliques in cycles:", "cyclesLabel");
  virtuaLabel = count("Resid. virtual edges:", "virtuaLabel");
  right->addLayout(counts);
  statusLabel = withname(new QLabel(run), "statusLabel");
  right->addWidget(statusLabel);
  goButton = withname(new QPushButton(QStringLiteral("Compute"), run), "goButton");
  goButton->setAutoDefault(false);
  right->addWidget(goButton);
  progressBar = withname(new QProgressBar(run), "progressBar");
  progressBar->setRange(0, 100);
  progressBar->setTextVisible(false);
  progressBar->hide();
  right->addWidget(progressBar);
  task_ = std::make_unique<Tpooltask>(this, processing, progressBar);
  QPushButton* stop = task_->addstopbutton();
  right->addWidget(stop);
  // After the task's own handler, which has ended the run.
  connect(stop, &QPushButton::clicked, this, [this] { statusLabel->setText(QStringLiteral("Stopped")); });
  right->addStretch();
  rl->addLayout(right);

  secsimGrid = addgridtab(controlTabs, QStringLiteral("secsimGrid"), QStringLiteral("Section similarities"));
  hardsuperposGrid = inputpage(controlTabs, QStringLiteral("Hard taxon superpositions"), "hardsuperposGrid",
                               2, 200, QString(), hardsuperpos_loadButton, hardsuperpos_saveButton,
                               "hardsuperpos_loadButton", "hardsuperpos_saveButton");
  markerGrid = inputpage(controlTabs, QStringLiteral("Hard marker beds"), "markerGrid", 3, 150,
                         QStringLiteral("Note: Only one of \"Sample below\" or \"Sample above\" needed"),
                         loadmarkerButton, savemarkerButton, "loadmarkerButton", "savemarkerButton");

  biostratlabelCheck = namedcheckbox("biostratlabelCheck", "Taxon names");
  biostratedgeCheck = namedcheckbox("biostratedgeCheck", "Co-occurrences", true);
  biostratarcCheck = namedcheckbox("biostratarcCheck", "Superpositions");
  biostratcycleCheck = namedcheckbox("biostratcycleCheck", "Cn cycles");
  biostrats3Check = namedcheckbox("biostrats3Check", "S3 cycles");
  biostratCombo = withname(new QComboBox, "biostratCombo");
  PaintBox3 = addgraphtab(taxaTabs, this, QStringLiteral("PaintBox3"), QStringLiteral("Biostrat graph"),
                          {biostratlabelCheck, biostratedgeCheck, biostratarcCheck, biostratcycleCheck,
                           biostrats3Check, new QLabel(QStringLiteral("Show taxa")), biostratCombo},
                          graphsetButton3);
  cooccurGrid = addgridtab(taxaTabs, QStringLiteral("cooccurGrid"), QStringLiteral("Co-occurrences"));
  virtualedgesGrid =
      addgridtab(taxaTabs, QStringLiteral("virtualedgesGrid"), QStringLiteral("Virtual Edges"));
  taxfreqGrid = addgridtab(taxaTabs, QStringLiteral("taxfreqGrid"), QStringLiteral("Frequency"));
  distributionGrid = addgridtab(taxaTabs, QStringLiteral("distributionGrid"), QStringLiteral("Distribution"));
  {
    // The chooser goes into the page that addgridtab made around the grid, at position 0 of its
    // layout and so above the table.
    QWidget* page = distributionGrid->parentWidget();
    auto* choose = new QHBoxLayout;
    choose->addWidget(new QLabel(QStringLiteral("Taxon:"), page));
    taxdistribSpin = withname(new QSpinBox(page), "taxdistribSpin");
    taxdistribSpin->setMinimum(1);
    choose->addWidget(taxdistribSpin);
    taxLabel2 = withname(new QLabel(page), "taxLabel2");
    taxLabel3 = withname(new QLabel(page), "taxLabel3");
    choose->addWidget(taxLabel2);
    choose->addWidget(taxLabel3);
    choose->addStretch();
    qobject_cast<QVBoxLayout*>(page->layout())->insertLayout(0, choose);
  }
  diachronGrid = addgridtab(taxaTabs, QStringLiteral("diachronGrid"), QStringLiteral("Diachronism"));
  Z4Grid = addgridtab(taxaTabs, QStringLiteral("Z4Grid"), QStringLiteral("Z4 cycles"));
  {
    QWidget* page = Z4Grid->parentWidget();
    auto* z4counts = new QHBoxLayout;
    z4counts->addWidget(new QLabel(QStringLiteral("Number of Z4 cycles:"), page));
    z4Label = withname(new QLabel(page), "z4Label");
    z4counts->addWidget(z4Label);
    z4counts->addWidget(new QLabel(QStringLiteral("Saturation index:"), page));
    z4satLabel = withname(new QLabel(page), "z4satLabel");
    z4counts->addWidget(z4satLabel);
    z4counts->addStretch();
    qobject_cast<QVBoxLayout*>(page->layout())->addLayout(z4counts);
  }

  maxcliqGrid = addgridtab(cliquesTabs, QStringLiteral("maxcliqGrid"), QStringLiteral("Maximal cliques"));
  maxcliq_dictCheck = namedcheckbox("maxcliq_dictCheck", "Dictionary names");
  qobject_cast<QVBoxLayout*>(maxcliqGrid->parentWidget()->layout())->addWidget(maxcliq_dictCheck);
  contrasGrid = addgridtab(cliquesTabs, QStringLiteral("contrasGrid"), QStringLiteral("Contradictions"));
  statsGrid = addgridtab(cliquesTabs, QStringLiteral("statsGrid"), QStringLiteral("Statistics"));

  hardCheck = namedcheckbox("hardCheck", "Hard superpositions", true);
  noncontraCheck = namedcheckbox("noncontraCheck", "Simple superpositions", true);
  contraCheck = namedcheckbox("contraCheck", "Contradictory superpos.", true);
  cycleCheck = namedcheckbox("cycleCheck", "Cycles");
  maxcliqCombo = withname(new QComboBox, "maxcliqCombo");
  PaintBox1 =
      addgraphtab(cliqgraphTabs, this, QStringLiteral("PaintBox1"), QStringLiteral("Graph of cliques"),
                  {hardCheck, noncontraCheck, contraCheck, cycleCheck,
                   new QLabel(QStringLiteral("Show cliques")), maxcliqCombo},
                  graphsetButton1);
  longestGrid = addgridtab(cliqgraphTabs, QStringLiteral("longestGrid"), QStringLiteral("Longest path"));
  cherryGrid = addgridtab(cliqgraphTabs, QStringLiteral("cherryGrid"), QStringLiteral("Dead ends+islands"));
  unmergedGrid =
      addgridtab(cliqgraphTabs, QStringLiteral("unmergedGrid"), QStringLiteral("Unmerged cliques"));

  uaGrid = addgridtab(uaTabs, QStringLiteral("uaGrid"), QStringLiteral("UA table"));
  {
    auto* options = new QHBoxLayout;
    dictCheck = namedcheckbox("dictCheck", "Dictionary names");
    sortCheck = namedcheckbox("sortCheck", "Sort taxa", true);
    observedCheck = namedcheckbox("observedCheck", "Discontinuities");
    transposeCheck = namedcheckbox("transposeCheck", "Transpose");
    uasaveButton = withname(new QPushButton(QStringLiteral("Save as SVG")), "uasaveButton");
    uasaveButton->setAutoDefault(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{dictCheck, sortCheck, observedCheck, transposeCheck, uasaveButton})
      options->addWidget(w);
    options->addStretch();
    qobject_cast<QVBoxLayout*>(uaGrid->parentWidget()->layout())->addLayout(options);
  }
  corrGrid = addgridtab(uaTabs, QStringLiteral("corrGrid"), QStringLiteral("Correlations"));
  reproGrid = addgridtab(uaTabs, QStringLiteral("reproGrid"), QStringLiteral("Reproducibility"));
  reprosuperCheck = namedcheckbox("reprosuperCheck", "Superpositions", true);
  repromergeCheck = namedcheckbox("repromergeCheck", "Suggested merges");
  PaintBox2 = addgraphtab(uaTabs, this, QStringLiteral("PaintBox2"), QStringLiteral("Reprod. graph"),
                          {reprosuperCheck, repromergeCheck}, graphsetButton2);
  PaintBox4 = addgraphtab(uaTabs, this, QStringLiteral("PaintBox4"), QStringLiteral("Cumulative"), {},
                          graphsetButton4);
  realarcsGrid = addgridtab(uaTabs, QStringLiteral("realarcsGrid"), QStringLiteral("Real arcs"));

  // What Copy takes from each inner page, by outer and inner position.
  copysources_ = {
      {{}, {secsimGrid}, {hardsuperposGrid}, {markerGrid}},
      {{nullptr, PaintBox3},
       {cooccurGrid},
       {virtualedgesGrid},
       {taxfreqGrid},
       {distributionGrid},
       {diachronGrid},
       {Z4Grid}},
      {{maxcliqGrid}, {contrasGrid}, {statsGrid}},
      {{nullptr, PaintBox1}, {longestGrid}, {cherryGrid}, {unmergedGrid}},
      {{uaGrid}, {corrGrid}, {reproGrid}, {nullptr, PaintBox2}, {nullptr, PaintBox4}, {realarcsGrid}},
  };

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("unitary.html"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, Layout1, bottomPanel);

  connect(goButton, &QPushButton::clicked, this, &TunitaryForm::goButtonClick);
  // Stage counts and texts go to the labels of the window. A run gets a handler of its own in
  // compute, and this one is set again after the run's state has been moved in.
  shown = [this](uashown where, const QString& text) { label(where)->setText(text); };
  // The graphs start on bitmaps of one size and without their settings until first drawn.
  QPushButton* settings[] = {graphsetButton1, graphsetButton2, graphsetButton3, graphsetButton4};
  for (int k = 1; k <= 4; ++k) {
    Tgraphbox* box = graphbox(k);
    QImage bitmap(472, 392, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    box->graph()->bitmap = bitmap;
    box->installEventFilter(this);
    QPushButton* b = settings[k - 1];
    b->setObjectName(QStringLiteral("graphsetButton%1").arg(k));
    // Any connection from the button to the box is dropped before its click is tied to
    // graphsetButtonClick; otherwise one click would be handled twice.
    b->disconnect(box);
    connect(b, &QPushButton::clicked, this, [this, k] { graphsetButtonClick(k); });
  }
  // Option changes redraw one graph from the kept run, but not while a run is rebuilding it.
  auto redraw = [this](void (TunitaryForm::*plot)()) {
    // Returns the slot itself: the plot method is captured by value, since redraw's argument is
    // gone by the time the signal fires. processing is read on each signal, not when the
    // connection is made.
    return [this, plot] {
      if (!processing) runguarded([this, plot] { (this->*plot)(); }, {}, fpcheck::off);
    };
  };
  for (QCheckBox* c : {hardCheck, noncontraCheck, contraCheck, cycleCheck})
    connect(c, &QCheckBox::toggled, this, redraw(&TunitaryForm::graphcliqplot));
  connect(maxcliqCombo, &QComboBox::currentIndexChanged, this, redraw(&TunitaryForm::graphcliqplot));
  for (QCheckBox* c : {reprosuperCheck, repromergeCheck})
    connect(c, &QCheckBox::toggled, this, redraw(&TunitaryForm::graphreproplot));
  for (QCheckBox* c :
       {biostratlabelCheck, biostratedgeCheck, biostratarcCheck, biostratcycleCheck, biostrats3Check})
    connect(c, &QCheckBox::toggled, this, redraw(&TunitaryForm::graphbioplot));
  connect(biostratCombo, &QComboBox::currentIndexChanged, this, redraw(&TunitaryForm::graphbioplot));
  onanchorclick(*contrasGrid, [this](int c, int r, const QString& anchor) {
    runguarded([&] { contrasGridCellAnchorClick(c, r, anchor); }, {}, fpcheck::off);
  });
  for (QCheckBox* box : {dictCheck, sortCheck, observedCheck, transposeCheck})
    connect(box, &QCheckBox::toggled, this, [this] { drawUAtable(); });
  connect(maxcliq_dictCheck, &QCheckBox::toggled, this, [this] { maxcliqfillgrid(numspecies); });
  connect(taxdistribSpin, &QSpinBox::valueChanged, this, [this] { filldistributiongrid(); });
  connect(uasaveButton, &QPushButton::clicked, this, &TunitaryForm::uasaveButtonClick);
  setuptablegrids();
  connect(hardsuperpos_loadButton, &QPushButton::clicked, this, &TunitaryForm::hardsuperpos_loadButtonClick);
  connect(hardsuperpos_saveButton, &QPushButton::clicked, this, &TunitaryForm::hardsuperpos_saveButtonClick);
  connect(loadmarkerButton, &QPushButton::clicked, this, &TunitaryForm::loadmarkerButtonClick);
  connect(savemarkerButton, &QPushButton::clicked, this, &TunitaryForm::savemarkerButtonClick);
}

// The task goes first, while the members it refers to, such as processing and the progress bar,
// still exist. The graph boxes are child widgets and are destroyed only by the QWidget base, after
// this class's members, so their callbacks are cut here to keep a late replot from calling into a
// window already taken apart. The array is handed back only while the main form exists.
TunitaryForm::~TunitaryForm() {
  task_.reset();
  for (int k = 1; k <= 4; ++k)
    graphbox(k)->graph()->plotcallback = nullptr;
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TunitaryForm::execute() {
  // A run in progress keeps its copy and its tables: the command only brings its window up.
  if (processing) {
    show();
    bringtofront(this);
    return;
  }
  // When no array is obtained the window stays as it was, with its earlier results.
  if (!mainForm()->replacearray(arr, false)) return;
  const char* refusal = nullptr;
  if (arr->numcolumns >= 4096)
    refusal = "Too many taxa (max 4095)";
  else if (arr->numcolumns <= 1)
    refusal = "Too few taxa (min 2)";
  else if (arr->numgroups < 1)
    refusal = "Need one group column (sections)";
  // A selection that cannot be analysed is given back at once and the window hidden, so compute
  // finds no array and returns.
  if (refusal) {
    showerror(QLatin1String(refusal));
    mainForm()->freearray(arr);
    hide();
    return;
  }
  MMM = 0;
  for (QLabel* l : {statusLabel, reshorLabel, maxcliqLabel, uaLabel, contraLabel, cyclesLabel, virtuaLabel})
    l->clear();
  releaseresults();
  // Only the lists are dropped. The rows in the two input grids stay, because the fill methods
  // called below write the headers and return when their list is null; the next run reads the rows
  // again through takeoptions.
  markerlist.reset();
  hardsupertaxlist.reset();
  sectionListBox->clear();
  for (const QString& name : arr->group1names)
    sectionListBox->addItem(name);
  sectionListBox->selectAll();
  fillsecsimgrid();
  hardsuperposfillgrid();
  markerfillgrid();
  show();
}

// Maps each kind of message to its label. status leaves the switch and shares the final return
// with any value that has no case.
QLabel* TunitaryForm::label(uashown where) const {
  switch (where) {
    case uashown::reshor: return reshorLabel;
    case uashown::maxcliq: return maxcliqLabel;
    case uashown::contra: return contraLabel;
    case uashown::cycles: return cyclesLabel;
    case uashown::virtua: return virtuaLabel;
    case uashown::ua: return uaLabel;
    case uashown::z4: return z4Label;
    case uashown::z4sat: return z4satLabel;
    case uashown::status: break;
  }
  return statusLabel;
}

// Empties the results and everything that displays them, but keeps the array, the options and the
// input grids. It is called for a new selection and again just before a finished run is moved in.
void TunitaryForm::releaseresults() {
  for (TlevellistP* l : {&BGA, &BGB, &BGC, &BGE, &BG1, &BGM, &BGI})
    freelist(*l);
  markerlinklist.reset();
  contralist.reset();
  pathmax.reset();
  cooccur = {};
  // The reach of a level is remembered by its index in BGA, so it must go together with that list.
  reach_.clear();
  // Nothing of an earlier run stays for the tables, graphs and options to show: after a new
  // selection, and in a run that stops at a stage, they are empty, never drawn from the matrices of
  // another run.
  computed = false;
  numspecies = uaM = uaN = 0;
  for (TarrayII* a : {&BGD, &BGDOrig, &BGF, &BGG, &BGH, &BGL, &Bp, &uar2, &uaarray})
    *a = TarrayII();
  for (Tresultgrid* g : {cooccurGrid, virtualedgesGrid, taxfreqGrid, distributionGrid, diachronGrid, Z4Grid,
                         maxcliqGrid, contrasGrid, statsGrid, longestGrid, cherryGrid, unmergedGrid, uaGrid,
                         corrGrid, reproGrid, realarcsGrid})
    g->clearcells();
  for (QLabel* l : {z4Label, z4satLabel})
    l->clear();
  refillcombo(*maxcliqCombo, 0);
  refillcombo(*biostratCombo, 0);
  for (int k = 1; k <= 4; ++k)
    if (graphmade_[k - 1]) {
      cleargraph(graphbox(k)->graph());
      graphbox(k)->replot();
    }
}

void TunitaryForm::goButtonClick() { compute(); }

// The order of the stages is a chain of dependencies, each reading what earlier ones left in the
// state. An early return, after a cycle between sections, with fewer than two residual horizons or
// on a nonzero maximumpath, leaves computed false, and the window then shows the counts reached so
// far but no tables.
void Tuastate::runstages() {
  const std::int32_t N = arr->numcolumns;
  say(uashown::status, QStringLiteral("Setting up data ..."));
  buildlevels();
  // Needs the levels, because the marker samples are looked up by their labels in BGA, and must
  // come before rangethrough, which follows the links.
  makemarkerlinklist();
  // Must precede rangethrough: that copies taxa to origtaxa before it fills the ranges, so taxa
  // removed here are missing from both.
  if (endemics) nullendemics(N);
  if (!rangethrough(N)) return;
  local_maximal_horizons(static_cast<std::int32_t>(BGA->size()), N);
  say(uashown::status, QStringLiteral("Residual horizons ..."));
  residual_maximal_horizons(N);
  say(uashown::reshor, QString::number(BGC->size()));
  // With a single horizon left, nothing lies above or below anything else and the later stages
  // have nothing to order.
  if (BGC->size() < 2) {
    showerror(QStringLiteral("Only one residual horizon - no stratigraphic information"));
    return;
  }
  // The choice rests on whether the list exists, not on whether it has links. The fast builder
  // compares taxa only within a section, so superpositions that follow from a link between
  // sections need the other one.
  if (markerlinklist)
    makematrix_A(N);
  else
    makematrix_A_fast(N);
  cooccur.build(BGD, N);
  say(uashown::status, QStringLiteral("Maximal cliques ..."));
  // Both branches fill BGE, which the following stages read, so skipping the search needs no
  // special case further on.
  if (skipmax)
    copyBGCtoBGE();
  else
    maximal_cliques(N);
  say(uashown::maxcliq, QString::number(BGE->size()));
  say(uashown::status, QString());
  say(uashown::contra, QString::number(makematrix_h(N)));
  say(uashown::cycles, QString::number(connexe(N)));
  if (maximumpath(N) != 0) return;
  say(uashown::status, QStringLiteral("Generating UAs ..."));
  continuity(N);
  say(uashown::virtua, QString::number(insertedge(N)));
  residualarcs(N);
  say(uashown::ua, QString::number(BGI->size()));
  correlate();
  reproducibility();
  computeBp(N);
  reducebiozones(N);
  // Set only once the stages that the tables depend on have finished; the window tests computed
  // before it fills anything.
  numspecies = N;
  computed = true;
  say(uashown::status, QStringLiteral("Z4 cycles ..."));
  countZ4(false);
  cliquestats();
}

// Must run on the UI thread, as it reads widgets. sectiontaken is indexed by group number from 1,
// so list item 0 goes to entry 1 and entry 0 stays false.
void TunitaryForm::takeoptions(Tuastate& state) {
  state.sectiontaken.assign(static_cast<std::size_t>(sectionListBox->count()) + 1, false);
  for (int p = 1; p <= sectionListBox->count(); ++p)
    state.sectiontaken[static_cast<std::size_t>(p)] = sectionListBox->item(p - 1)->isSelected();
  state.endemics = endemicCheck->isChecked();
  state.skipmax = skipmaxCheck->isChecked();
  state.mergesetting = mergeNumber->value();
  // These two read the grids into the window's own lists, which are then copied to the state when
  // that is a separate one.
  setupmarkers();
  readhardsuperpositions();
  if (&state == this) return;
  // A null marker list stays null in the copy, since that is what selects the run without links.
  // The other list needs no test because readhardsuperpositions leaves one behind even without
  // rows.
  state.markerlist.reset();
  if (markerlist) state.markerlist = std::make_unique<std::vector<markerT>>(*markerlist);
  state.hardsupertaxlist = std::make_unique<std::vector<hardsupertaxT>>(*hardsupertaxlist);
}

std::shared_ptr<Tuastate> TunitaryForm::newrun() {
  // The run reads a copy of the selection, so that the window keeps its results, and may close,
  // while it goes on.
  auto run = std::make_shared<Tuastate>();
  run->arr = std::make_unique<Tmyarray>(*arr);
  takeoptions(*run);
  return run;
}

// Checks the names, starts a run on a copy of the data and returns; the tables are filled later,
// by the completion handler. Without an array it does nothing.
void TunitaryForm::compute() {
  if (!arr) return;
  const std::int32_t N = arr->numcolumns;
  // Compares each taxon with those before it. The break leaves only the inner loop, so names A, B,
  // A, A give two messages, and the run starts all the same.
  for (std::int32_t i = 2; i <= N; ++i)
    for (std::int32_t j = 1; j < i; ++j)
      if (arr->colnames.at(j - 1) == arr->colnames.at(i - 1)) {
        showerror(QStringLiteral("Taxon ") + arr->colnames.at(i - 1) + QStringLiteral(" duplicated"));
        break;
      }
  const std::shared_ptr<Tuastate> run = newrun();
  // Kept for comparison only: a status text still in the queue is shown only if current_ is the
  // run it came from. The completion handler sets it to null, after which such texts are dropped.
  current_ = run.get();
  // The counts a stage shows wait for the end of the run, so that a stopped run leaves those of
  // the last; its stage is shown as it goes, queued to the UI thread, where a window gone or a run
  // stopped or replaced meanwhile drops it.
  auto counts = std::make_shared<std::vector<std::pair<uashown, QString>>>();
  const QPointer<TunitaryForm> self = this;
  const Tuastate* id = run.get();
  run->shown = [counts, self, id](uashown where, const QString& text) {
    if (where != uashown::status) {
      // A stage that reports the same count repeatedly replaces its last entry, so the list does
      // not grow with every update.
      if (!counts->empty() && counts->back().first == where)
        counts->back().second = text;
      else
        counts->emplace_back(where, text);
      return;
    }
    // Queued to the application object rather than to the window, so that the call does not need
    // the window to exist; self is null once the window is destroyed and is tested first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, id, text] {
          if (self && self->processing && self->current_ == id) self->statusLabel->setText(text);
        },
        Qt::QueuedConnection);
  };
  statusLabel->setText(QStringLiteral("Setting up data ..."));
  task_->start(
      {goButton, sectionListBox, endemicCheck, skipmaxCheck, mergeNumber, hardsuperpos_loadButton,
       loadmarkerButton},
      [run](Ttaskcontrol& control) {
        // Each of the six stages named ("... ...") takes a share of the bar, its loops moving through
        // it; the bar never goes back, where the loops of one stage each start again from 0.
        constexpr int stagecount = 6;
        auto stages = std::make_shared<int>(0);
        // The handler is copied before it is replaced, because the wrapper would otherwise call
        // itself. The wrapper counts only status texts that end in " ...", so the wording of those
        // texts drives the bar.
        auto shown = run->shown;
        run->shown = [shown, stages](uashown where, const QString& text) {
          if (where == uashown::status && text.endsWith(QStringLiteral(" ..."))) ++*stages;
          shown(where, text);
        };
        auto reached = std::make_shared<double>(0);
        // Finished stages plus the share of the current one: half way through the third stage
        // gives 2 + 0.5 = 2.5 of 6. If another loop of that stage then starts at 0, the maximum
        // keeps 2.5 instead of falling to 2. The clamp confines a loop to its own stage.
        run->step = [&control, stages, reached](double done) {
          *reached = std::max(*reached, std::max(*stages - 1, 0) + std::clamp(done, 0.0, 1.0));
          control.step(*reached, stagecount);
        };
        control.guarded([&] { run->runstages(); });
        // Both handlers are cleared before the state leaves the task: step holds control by
        // reference, which must not be used after this function, and the state is about to be
        // moved into the window.
        run->shown = nullptr;
        run->step = nullptr;
      },
      [this, run, counts](bool completed) {
        current_ = nullptr;
        // A run that did not complete changes nothing but the status text; tables, graphs and
        // counts remain those of the last one.
        if (!completed) {
          statusLabel->clear();
          return;
        }
        runguarded(
            [&] {
              releaseresults();
              // The move would replace the window's array with the run's copy, while the one to
              // hand back to the main form is the window's own. It is therefore set aside before
              // the move and put back afterwards, which frees the copy.
              TmyarrayP mine = std::move(arr);
              static_cast<Tuastate&>(*this) = std::move(*run);
              arr = std::move(mine);
              shown = [this](uashown where, const QString& text) { label(where)->setText(text); };
              // Cleared first, so that a count the run did not reach shows as blank rather than as
              // the value of the run before.
              for (QLabel* l : {reshorLabel, maxcliqLabel, uaLabel, contraLabel, cyclesLabel, virtuaLabel})
                l->clear();
              for (const auto& [where, text] : *counts)
                label(where)->setText(text);
              // The run ended at an early stage. Its counts stay visible, and the tables stay as
              // releaseresults left them, empty.
              if (!computed) return;
              showZ4();
              const std::int32_t N = numspecies;
              prepareUA(*BGI, *BGE, *BGA, N);
              drawUAtable();
              fillcorrtable();
              maxcliqfillgrid(N);
              uareprofillgrid();
              longestfillgrid();
              cooccurfillgrid();
              fillcherrygrid();
              filltaxfreqgrid();
              filldiachrongrid();
              fillunmergedgrid();
              fillstatsgrid();
              fillcontrasgrid();
              fillrealarcsgrid();
              fillvirtualedges();
              setupdistribution();
              filldistributiongrid();
              // Refilled with their signals blocked, so the graphs are drawn by the explicit calls
              // below, once both lists match the new results.
              refillcombo(*biostratCombo, N);
              refillcombo(*maxcliqCombo, static_cast<std::int32_t>(BGE->size()));
              graphcliqplot();
              graphreproplot();
              graphbioplot();
              cumulplot();
            },
            {}, fpcheck::off);
        statusLabel->clear();
      });
}

// Turns the rows of the selected sections into the levels of BGA, in row order. Each block of rows
// with one group number becomes a section of its own: groups 1, 1, 2, 2, 1, all selected, give
// sections 1, 2, 3 with sectionstart_ 0, 2, 4 and seclist 1, 2, 1. Later stages rely on a section
// being one unbroken block of the list.
void Tuastate::buildlevels() {
  const std::int32_t rows = arr->numrows;
  seclist.setlength(rows + 1, 0);
  BGA = std::make_unique<Tlevellist>();
  sectionstart_.clear();
  std::int32_t running = -1, p = 0, k = 0, position = 0;
  bool selected = false;
  for (std::int32_t r = 1; r <= rows; ++r) {
    const std::int32_t g = arr->group1nums.at(r);
    if (g != running) {
      // A block of the section's rows is the section of its group's list item, also when the rows of
      // one group come in several blocks.
      p = g;
      position = 1;
      running = g;
      // A group number outside the list counts as not selected, which also keeps the index within
      // sectiontaken.
      selected = p >= 1 && static_cast<std::size_t>(p) < sectiontaken.size() &&
                 sectiontaken[static_cast<std::size_t>(p)];
      if (selected) {
        // Sections are numbered from 1 in the order met, and unselected blocks get no number. Its
        // first level will be the next one appended, hence the present size as start.
        ++k;
        seclist.at(k - 1) = p;
        sectionstart_.push_back(static_cast<std::int32_t>(BGA->size()));
      }
    }
    if (selected) {
      levelP l = newlevel(*BGA, k, position, r);
      l->levelabel = arr->rownames.value(r - 1);
      l->levetag = g;
      for (std::int32_t t = 1; t <= arr->numcolumns; ++t)
        if (present(arr->arr.at(r, t))) includeset16(l->taxa, t);
      l->visited = false;
      // The index of the level in BGA itself. The reduced list BGB carries it along, so that a
      // horizon can be traced back to its place here.
      l->orglevel = static_cast<std::int32_t>(BGA->size()) - 1;
    }
    ++position;
  }
  numsections = k;
}

// Removes the taxa found in exactly one section, which cannot tie that section to another. Since a
// section is one block of the list, comparing with the last section seen is enough to count it
// once, however many of its levels hold the taxon.
void Tuastate::nullendemics(std::int32_t N) {
  for (std::int32_t t = 1; t <= N; ++t) {
    std::int32_t sections = 0, last = -1;
    for (const auto& l : *BGA)
      if (inset16(t, l->taxa) && l->section != last) {
        ++sections;
        last = l->section;
      }
    if (sections == 1)
      for (auto& l : *BGA)
        subtractfrom(l->taxa, t);
  }
}

// Fills the gaps in each taxon's range, so that it counts as present from its highest to its
// lowest level in a section. False means that the links form a cycle, which has already been
// reported, and the run must stop.
bool Tuastate::rangethrough(std::int32_t N) {
  // Keeps what was observed before ranges are filled in, as taxa no longer tells the two apart
  // afterwards.
  for (auto& l : *BGA)
    l->origtaxa = l->taxa;
  const auto size = static_cast<std::int32_t>(BGA->size());
  const bool linked = markerlinklist && !markerlinklist->empty();
  for (std::int32_t t = 1; t <= N; ++t)
    for (std::size_t s = 0; s < sectionstart_.size(); ++s) {
      if (s == 0) stepped(static_cast<double>(t - 1) / N);
      const std::int32_t first = sectionstart_[s];
      const std::int32_t last = s + 1 < sectionstart_.size() ? sectionstart_[s + 1] - 1 : size - 1;
      // An empty range to begin with: for a taxon not found, E stays above F and nothing is
      // filled. Found at levels 1 and 3 it becomes E = 1 and F = 3, and level 2 gains the taxon.
      std::int32_t E = nolevel, F = -1;
      if (!linked) {
        // Without links a walk stays in the section: t is above a level once it occurs at or above
        // it, so the range is that of its first and last occurrence.
        for (std::int32_t l = first; l <= last; ++l)
          if (inset16(t, (*BGA)[static_cast<std::size_t>(l)]->taxa)) {
            E = std::min(E, l);
            F = l;
          }
      } else {
        for (std::int32_t l = first; l <= last; ++l) {
          bool err = false;
          // A level belongs to the range if the taxon occurs at or above it and also at or below
          // it, where links may lead into other sections. E becomes the first level with the
          // former and F the last with the latter, so a range can extend past the occurrences in
          // this section.
          if (foundabove(t, l, err) && l < E) E = l;
          if (err) return false;
          if (foundbelow(t, l, err) && l > F) F = l;
          if (err) return false;
        }
      }
      if (E <= F)
        for (std::int32_t l = E; l <= F; ++l)
          includeset16(BGA->at(static_cast<std::size_t>(l))->taxa, t);
    }
  return true;
}

namespace {

// The walk up or down the levels from one level, across the links, as a depth-first search kept on
// a stack of its own: a section as long as the selection cannot exhaust the program's stack. The
// levels on the current path are marked, so coming back to one is a cycle.
bool sectionwalk(Tlevellist& A, const std::vector<markerlinkT>* links, std::int32_t tax, std::int32_t level,
                 bool up, bool& err) {
  struct frame {
    std::int32_t level;
    std::size_t next;  // 0: the neighbour in the section; k + 1: link k
  };
  std::vector<frame> stack;
  const auto size = static_cast<std::int32_t>(A.size());
  // Hands out the neighbours of a frame's level one at a time and remembers in next how far it
  // got: first the adjoining level of the same section, then the other ends of its links. -1 means
  // there are none left.
  auto nextcandidate = [&](frame& f) -> std::int32_t {
    const levelT& L = *A.at(static_cast<std::size_t>(f.level));
    for (;;) {
      if (f.next == 0) {
        ++f.next;
        const std::int32_t nb = up ? f.level - 1 : f.level + 1;
        if (nb >= 0 && nb < size && A[static_cast<std::size_t>(nb)]->section == L.section) return nb;
        continue;
      }
      const std::size_t k = f.next - 1;
      if (!links || k >= links->size()) return -1;
      ++f.next;
      const markerlinkT& link = (*links)[k];
      // Upwards a link is followed from its lower end to its upper, downwards the other way round.
      if ((up ? link.lower : link.upper) == f.level) return up ? link.upper : link.lower;
    }
  };
  // Takes the marks off the current path. Both exits that leave levels on the stack need it, since
  // a mark left behind would look like a cycle to the next walk.
  auto unwind = [&] {
    for (const frame& f : stack)
      A[static_cast<std::size_t>(f.level)]->visited = false;
    stack.clear();
  };
  std::int32_t candidate = level;
  for (;;) {
    // Try the candidate: its own answer, or a new frame to search from.
    levelT& C = *A.at(static_cast<std::size_t>(candidate));
    bool answer = false;
    // Tested before the taxon, since only a level on the current path is marked. Meeting one again
    // means the links put a level above itself.
    if (C.visited) {
      showerror(QStringLiteral("Cycle in section superpositions"));
      err = true;
      unwind();
      return false;
    }
    // The starting level is tried too, so a taxon at the level itself counts as found.
    if (inset16(tax, C.taxa)) {
      answer = true;
    } else {
      C.visited = true;
      stack.push_back({candidate, 0});
    }
    if (answer) {
      unwind();
      return true;
    }
    // The next level to try, leaving the frames whose tries are spent (their answer is false).
    candidate = -1;
    while (!stack.empty()) {
      candidate = nextcandidate(stack.back());
      if (candidate >= 0) break;
      // A spent level is unmarked as it leaves the path, so that reaching it again by another
      // route is not mistaken for a cycle.
      A[static_cast<std::size_t>(stack.back().level)]->visited = false;
      stack.pop_back();
    }
    if (candidate < 0) return false;
  }
}

}  // namespace

bool Tuastate::foundabove(std::int32_t tax, std::int32_t level, bool& err) {
  return sectionwalk(*BGA, markerlinklist.get(), tax, level, true, err);
}

bool Tuastate::foundbelow(std::int32_t tax, std::int32_t level, bool& err) {
  return sectionwalk(*BGA, markerlinklist.get(), tax, level, false, err);
}

// Gives, for each section number, the highest level at or below alevel that can be reached, or
// nolevel if none can. The answer is worked out once per level and kept in reach_. The reference
// holds until reach_ is cleared or resized.
const std::vector<std::int32_t>& Tuastate::reachfrom(std::int32_t alevel) {
  if (reach_.size() != BGA->size()) reach_.assign(BGA->size(), {});
  std::vector<std::int32_t>& m = reach_.at(static_cast<std::size_t>(alevel));
  if (!m.empty()) return m;
  // From a level the walk reaches every level below it in its section, and from each of those the
  // lower ends of their links: per section, all from its highest level reached downwards.
  m.assign(static_cast<std::size_t>(numsections) + 1, nolevel);
  std::deque<std::int32_t> changed;
  auto reached = [&](std::int32_t l) {
    const auto s = static_cast<std::size_t>(BGA->at(static_cast<std::size_t>(l))->section);
    // A section is queued again only when a higher level of it is reached. Its entry can only
    // fall, so the loop ends even if the links run in a circle.
    if (l < m.at(s)) {
      m[s] = l;
      changed.push_back(static_cast<std::int32_t>(s));
    }
  };
  reached(alevel);
  while (!changed.empty()) {
    const auto s = static_cast<std::size_t>(changed.front());
    changed.pop_front();
    if (!markerlinklist) continue;
    for (const markerlinkT& link : *markerlinklist)
      if (link.upper >= m[s] &&
          BGA->at(static_cast<std::size_t>(link.upper))->section == static_cast<std::int32_t>(s))
        reached(link.lower);
  }
  return m;
}

// Tells whether alevel lies at or above blevel, within a section or across links. If reachfrom
// gives 9 for the section of blevel, level 10 is below alevel and level 8 is not. A section out of
// reach has nolevel, which is greater than any level index, and so gives false.
bool Tuastate::superpos_level(std::int32_t alevel, std::int32_t blevel) {
  if (alevel == blevel) return true;
  const levelT& B = *BGA->at(static_cast<std::size_t>(blevel));
  return blevel >= reachfrom(alevel).at(static_cast<std::size_t>(B.section));
}

namespace {

// Copies the first count levels of from that no other unmarked level holds (within its section
// when bysection) to a new list, marking the others notmax as it goes: of equal levels the later
// stays.
TlevellistP maximalhorizons(Tlevellist& from, std::size_t count, std::int32_t N, bool bysection) {
  auto to = std::make_unique<Tlevellist>();
  count = std::min(count, from.size());
  // The sizes are counted once, as a cheap test before the set comparison: a set with fewer taxa
  // cannot hold the other.
  std::vector<std::int32_t> card(count);
  for (std::size_t p = 0; p < count; ++p)
    card[p] = countset(from[p]->taxa, N);
  // A section's levels are one block of the list, so only that block is searched.
  std::size_t lo = 0, hi = count;
  for (std::size_t p = 0; p < count; ++p) {
    levelT& P = *from[p];
    // Searching the block alone is what makes the result local to the section. Without bysection,
    // lo and hi keep the whole list.
    if (bysection && (p == 0 || from[p - 1]->section != P.section)) {
      lo = p;
      for (hi = p + 1; hi < count && from[hi]->section == P.section;)
        ++hi;
    }
    bool dropped = false;
    for (std::size_t q = lo; q < hi && !dropped; ++q) {
      const levelT& Q = *from[q];
      // Marked levels can be passed over, because whatever holds them holds their subsets as well.
      // With the sets {1,2}, {1,2}, {1} the first is dropped for the second, the second stays
      // because the first is now marked, and the third is dropped for the second.
      dropped = q != p && !Q.notmax && card[q] >= card[p] && setsetin(P.taxa, Q.taxa);
    }
    if (dropped) {
      P.notmax = true;
      continue;
    }
    levelP h = newlevel(*to, P.section, P.level, P.gridrow);
    h->taxa = P.taxa;
    h->levelabel = P.levelabel;
    // Set for the list made by section only, where the index into BGA is needed to compare levels
    // across links.
    if (bysection) h->orglevel = P.orglevel;
  }
  return to;
}

}  // namespace

void Tuastate::local_maximal_horizons(std::int32_t M, std::int32_t N) {
  // A negative M is raised to 0 before the conversion, which would otherwise turn it into a huge
  // unsigned count.
  BGB = maximalhorizons(*BGA, static_cast<std::size_t>(std::max(M, 0)), N, true);
}

void Tuastate::residual_maximal_horizons(std::int32_t N) {
  // Starts from the local horizons and compares them across all sections. A horizon that lies
  // within one from another section is left out, so fewer may remain than there are sections.
  BGC = maximalhorizons(*BGB, BGB->size(), N, false);
}

void TunitaryForm::readhardsuperpositions() {
  hardsupertaxlist = std::make_unique<std::vector<hardsupertaxT>>();
  // Reads up to the last row with both names filled in. Incomplete rows before it are taken as
  // they are, and hardsuperpositions passes over a pair when either name is not found.
  int last = 0;
  for (int r = 1; r < hardsuperposGrid->rowcount(); ++r)
    if (!hardsuperposGrid->cell(0, r).isEmpty() && !hardsuperposGrid->cell(1, r).isEmpty()) last = r;
  for (int r = 1; r <= last; ++r)
    hardsupertaxlist->push_back({hardsuperposGrid->cell(0, r), hardsuperposGrid->cell(1, r)});
}

// Starts the taxon matrices afresh and enters the superpositions given by the user. It must run
// before the pairwise comparison, which leaves these pairs alone. The matrices are indexed from 1,
// hence N + 1.
void Tuastate::hardsuperpositions(std::int32_t N) {
  if (!hardsupertaxlist) hardsupertaxlist = std::make_unique<std::vector<hardsupertaxT>>();
  BGD.setlength(0, 0);
  revers.setlength(0, 0);
  BGD.setlength(N + 1, N + 1, 0);
  revers.setlength(N + 1, N + 1, 0);
  auto taxon = [&](const QString& name) {
    for (std::int32_t t = 1; t <= N; ++t)
      if (arr->colnames.at(t - 1) == name) return t;
    return 0;
  };
  for (const hardsupertaxT& h : *hardsupertaxlist) {
    const std::int32_t a = taxon(h.abovetaxon), b = taxon(h.belowtaxon);
    // The row is the lower taxon and the column the upper one, the orientation used throughout
    // BGD. A name that matches no column gives 0 and the pair is skipped.
    if (a > 0 && b > 0) BGD.at(b, a) = hardsuperpos;
  }
}

namespace {

// The contradictory pairs, below in some sections and above in others, count as co-occurring; the
// counts stay in BGDOrig.
void marksymmetric(std::int32_t N, TarrayII& BGD, TarrayII& BGDOrig, const Tarray2<std::uint8_t>& revers) {
  BGDOrig.setlength(0, 0);
  BGDOrig.setlength(N + 1, N + 1, 0);
  for (std::int32_t i = 1; i <= N; ++i)
    for (std::int32_t j = 1; j <= N; ++j) {
      BGDOrig.at(i, j) = BGD.at(i, j);
      // If i lies below j in two sections and above it in one, BGD(i, j) is 2 with revers set; it
      // becomes -1, the mark for co-occurrence, while BGDOrig keeps the 2. The cell (j, i) holds 1
      // with revers set and turns into -1 as well, so the relation ends up symmetric.
      if (BGD.at(i, j) > 0 && revers.at(i, j)) BGD.at(i, j) = -1;
    }
}

}  // namespace

// Fills BGD for a run without markers: positive where i lies below j, as the number of sections
// showing it, -1 where they co-occur, and 0 where no section puts i below j. Needs BGB, with each
// section in one block.
void Tuastate::makematrix_A_fast(std::int32_t N) {
  say(uashown::status, QStringLiteral("Superpositions of taxa ..."));
  hardsuperpositions(N);
  // The first and last BGB position of each taxon in each section (a run of equal section), so that
  // a pair of taxa is compared once per section instead of once per horizon.
  const Tlevellist& B = *BGB;
  std::vector<std::size_t> runstart;
  for (std::size_t p = 0; p < B.size(); ++p)
    if (p == 0 || B[p]->section != B[p - 1]->section) runstart.push_back(p);
  const std::size_t S = runstart.size();
  // One entry per taxon and section, found at t * S + s; -1 means the taxon does not occur there.
  std::vector<std::int32_t> first(static_cast<std::size_t>(N + 1) * S, -1), last(first.size(), -1);
  std::vector<std::vector<std::size_t>> occurs(static_cast<std::size_t>(N) + 1);
  for (std::size_t s = 0; s < S; ++s) {
    const std::size_t end = s + 1 < S ? runstart[s + 1] : B.size();
    for (std::size_t p = runstart[s]; p < end; ++p)
      for (std::int32_t t = 1; t <= N; ++t)
        if (inset16(t, B[p]->taxa)) {
          const std::size_t at = static_cast<std::size_t>(t) * S + s;
          if (first[at] < 0) {
            first[at] = static_cast<std::int32_t>(p);
            // A section is entered at the first occurrence only, so occurs holds it once, and the
            // pair loop below visits only sections that have taxon i.
            occurs[static_cast<std::size_t>(t)].push_back(s);
          }
          last[at] = static_cast<std::int32_t>(p);
        }
  }
  for (std::int32_t i = 1; i <= N; ++i)
    for (std::int32_t j = 1; j <= N; ++j) {
      if (j == 1) stepped(static_cast<double>(i - 1) / N);
      // A superposition set by the user overrides the data in both directions: this cell keeps its
      // value, and the opposite one stays as it was set up.
      if (BGD.at(i, j) == hardsuperpos || BGD.at(j, i) == hardsuperpos) continue;
      std::int32_t d = 0;
      std::uint8_t rev = 0;
      for (const std::size_t s : occurs[static_cast<std::size_t>(i)]) {
        // One co-occurrence decides the pair, whatever the other sections show.
        if (d < 0) break;
        const std::size_t is = static_cast<std::size_t>(i) * S + s, js = static_cast<std::size_t>(j) * S + s;
        if (first[js] < 0) continue;
        const std::int32_t fi = first[is], ei = last[is], cj = first[js], mj = last[js];
        // Overlapping ranges count as co-occurrence. Otherwise one range lies wholly above the
        // other: with i at positions 4 to 6 and j at 1 to 2, j is above and d goes up by one; the
        // other way round only rev is set.
        if (mj >= fi && ei >= cj)
          d = -1;
        else if (fi < cj && ei < mj)
          rev = 1;
        else
          ++d;
      }
      BGD.at(i, j) = d;
      revers.at(i, j) = rev;
    }
  // Has to wait until all pairs are done, as it copies the plain counts to BGDOrig before it
  // changes any of them.
  marksymmetric(N, BGD, BGDOrig, revers);
}

// Looks up the lowest and highest level of a taxon in one section. As indices grow downwards, fad
// is the greatest orglevel and lad the least. For a taxon that is absent they keep their starting
// values, -1 and nolevel.
void Tuastate::findfadlad(std::int32_t taxon, std::int32_t section, std::int32_t& fad,
                              std::int32_t& lad) const {
  fad = -1;
  lad = nolevel;
  for (const auto& b : *BGB)
    if (b->section == section && inset16(taxon, b->taxa)) {
      fad = std::max(fad, b->orglevel);
      lad = std::min(lad, b->orglevel);
    }
}

// The builder for runs with markers. It fills the same matrices with the same meaning as the fast
// one, but also compares taxa between sections, where superpos_level follows the links. It works
// with orglevel, because the links and the reach of a level refer to BGA, not to BGB.
void Tuastate::makematrix_A(std::int32_t N) {
  hardsuperpositions(N);
  BGDOrig.setlength(0, 0);
  BGDOrig.setlength(N + 1, N + 1, 0);
  // Each taxon's lowest and highest occurrence in each section, read once.
  const auto S = static_cast<std::size_t>(numsections);
  // Sections count from 1 here, so a taxon takes S + 1 entries and the first of them is unused.
  std::vector<std::int32_t> fad(static_cast<std::size_t>(N + 1) * (S + 1), -1), lad(fad.size(), nolevel);
  for (const auto& b : *BGB)
    for (std::int32_t t = 1; t <= N; ++t)
      if (inset16(t, b->taxa)) {
        const std::size_t at = static_cast<std::size_t>(t) * (S + 1) + static_cast<std::size_t>(b->section);
        fad.at(at) = std::max(fad[at], b->orglevel);
        lad.at(at) = std::min(lad[at], b->orglevel);
      }
  std::vector<std::vector<std::size_t>> occurs(static_cast<std::size_t>(N) + 1);
  for (std::int32_t t = 1; t <= N; ++t)
    for (std::size_t k = 1; k <= S; ++k)
      if (fad[static_cast<std::size_t>(t) * (S + 1) + k] >= 0)
        occurs[static_cast<std::size_t>(t)].push_back(k);
  for (std::int32_t i = 1; i <= N; ++i) {
    // The text does not end in " ...", so the bar does not take every taxon for a new stage.
    say(uashown::status, QStringLiteral("Superpositions: taxon ") + QString::number(i));
    stepped(static_cast<double>(i - 1) / N);
    for (std::int32_t j = 1; j <= N; ++j) {
      if (BGD.at(i, j) == hardsuperpos || BGD.at(j, i) == hardsuperpos) continue;
      std::int32_t d = 0;
      std::uint8_t rev = 0;
      for (const std::size_t k : occurs[static_cast<std::size_t>(i)]) {
        const std::int32_t fi = fad[static_cast<std::size_t>(i) * (S + 1) + k];
        const std::int32_t li = lad[static_cast<std::size_t>(i) * (S + 1) + k];
        for (const std::size_t l : occurs[static_cast<std::size_t>(j)]) {
          // Leaves the inner loop only, but d stays negative, so for the remaining sections of i
          // that loop stops at its first step.
          if (d < 0) break;
          const std::int32_t fj = fad[static_cast<std::size_t>(j) * (S + 1) + l];
          const std::int32_t lj = lad[static_cast<std::size_t>(j) * (S + 1) + l];
          if (k == l) {
            // Within one section the ranges are compared directly: an overlap is a co-occurrence,
            // i above j sets rev, and the remaining case has i below j.
            if (fj >= li && fi >= lj)
              d = -1;
            else if (li < lj && fi < fj)
              rev = 1;
            else
              ++d;
          } else if (superpos_level(fj, li)) {
            ++d;
          } else if (superpos_level(fi, lj)) {
            rev = 1;
          }
        }
      }
      BGD.at(i, j) = d;
      revers.at(i, j) = rev;
    }
  }
  marksymmetric(N, BGD, BGDOrig, revers);
}

// Reads the marker rows up to the last with a sample in either column; a marker name alone does
// not count. With no such row the list stays null, which makes the run do without links and use
// the fast builder.
void TunitaryForm::setupmarkers() {
  markerlist.reset();
  int last = 0;
  for (int r = 1; r < markerGrid->rowcount(); ++r)
    if (!markerGrid->cell(0, r).isEmpty() || !markerGrid->cell(1, r).isEmpty()) last = r;
  if (last == 0) return;
  markerlist = std::make_unique<std::vector<markerT>>();
  for (int r = 1; r <= last; ++r) {
    markerT m;
    m.abovesample = markerGrid->cell(1, r);
    m.belowsample = markerGrid->cell(0, r);
    m.markername = markerGrid->cell(2, r);
    markerlist->push_back(m);
  }
}

// Places each marker bed between two neighbouring levels and then links sections that share a bed.
// It fills in the levels of the run's own marker list. The first row that cannot be placed ends
// the work before any link is made.
void Tuastate::makemarkerlinklist() {
  if (!markerlist) return;
  markerlinklist = std::make_unique<std::vector<markerlinkT>>();
  const Tlevellist& A = *BGA;
  const auto size = static_cast<std::int32_t>(A.size());
  for (markerT& m : *markerlist) {
    std::int32_t a = 0, b = 0, pa = -1, pb = -1;
    for (std::int32_t p = 0; p < size; ++p) {
      const QString& label = A[static_cast<std::size_t>(p)]->levelabel;
      // Counts the matches as well as keeping the position, since a sample label is usable only if
      // it occurs once.
      if (label == m.abovesample) ++a, pa = p;
      if (label == m.belowsample) ++b, pb = p;
    }
    QString message;
    if (a == 0 && b == 0) {
      if (!m.abovesample.isEmpty())
        message = QStringLiteral("Marker bed sample ") + m.abovesample + QStringLiteral(" not found");
      else if (!m.belowsample.isEmpty())
        message = QStringLiteral("Marker bed sample ") + m.belowsample + QStringLiteral(" not found");
      else
        message = QStringLiteral("Marker bed above and below sample are blank");
    } else if (a >= 2) {
      message = QStringLiteral("Marker bed sample ") + m.abovesample + QStringLiteral(" not unique");
    } else if (b >= 2) {
      message = QStringLiteral("Marker bed sample ") + m.belowsample + QStringLiteral(" not unique");
    } else if (a == 1 && b == 1) {
      message = QStringLiteral("Both below and above sample given for marker bed - exiting");
    } else if (a == 1) {
      m.abovelevel = pa;
      // The level on the other side of the bed is the next one down in the same section. With none
      // there, nolevel keeps this side out of the links; in the case below -1 does the same for
      // the side above.
      m.belowlevel = pa + 1 < size && A[static_cast<std::size_t>(pa + 1)]->section ==
                                          A[static_cast<std::size_t>(pa)]->section
                         ? pa + 1
                         : nolevel;
    } else {
      m.belowlevel = pb;
      m.abovelevel =
          pb > 0 && A[static_cast<std::size_t>(pb - 1)]->section == A[static_cast<std::size_t>(pb)]->section
              ? pb - 1
              : -1;
    }
    if (!message.isEmpty()) {
      // The run goes on without links, but with the list, so the marker builder is used.
      showerror(message);
      return;
    }
  }
  for (const markerT& p : *markerlist)
    for (const markerT& q : *markerlist)
      if (&p != &q && p.markername == q.markername && p.abovelevel >= 0 && q.belowlevel < nolevel)
        markerlinklist->push_back({p.abovelevel, q.belowlevel});
}

// Compares every two sections by the taxa they share, as a percentage of the taxa found in either,
// and lists the pairs from most to least alike.
void TunitaryForm::fillsecsimgrid() {
  if (processing || !arr) return;
  // The sections are the runs of one group number over every row, selected in the list or not.
  std::vector<std::int32_t> groups;
  std::vector<setofbyte16> sets;
  std::int32_t running = -1;
  for (std::int32_t r = 1; r <= arr->numrows; ++r) {
    const std::int32_t g = arr->group1nums.at(r);
    // The test for an empty list opens the first section whatever its group number, even one equal
    // to the starting value of running.
    if (g != running || groups.empty()) {
      groups.push_back(g);
      sets.emplace_back();
      running = g;
    }
    for (std::int32_t t = 1; t <= arr->numcolumns; ++t)
      if (present(arr->arr.at(r, t))) includeset16(sets.back(), t);
  }
  const auto n = static_cast<std::int32_t>(groups.size());
  // Four sections give six pairs. The arrays have one place more, as sort4 counts from 1.
  const std::int32_t pairs = n * (n - 1) / 2;
  TarrayI percent(pairs + 1, 0), first(pairs + 1, 0), second(pairs + 1, 0), common(pairs + 1, 0);
  std::int32_t k = 0;
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = a + 1; b < n; ++b) {
      setofbyte16 both, either;
      intersect(both, sets[static_cast<std::size_t>(a)], sets[static_cast<std::size_t>(b)]);
      addsets(either, sets[static_cast<std::size_t>(a)], sets[static_cast<std::size_t>(b)]);
      const std::int32_t c = countset(both, arr->numcolumns), u = countset(either, arr->numcolumns);
      ++k;
      first.at(k) = a;
      second.at(k) = b;
      common.at(k) = c;
      // Two sections without a taxon share nothing.
      percent.at(k) = u > 0 ? static_cast<std::int32_t>(100LL * c / u) : 0;
    }
  // Sorted on the percentage, with the two section indices and the count moved along, so that each
  // row below still describes one pair.
  if (pairs > 1) sort4(pairs, percent, first, second, common);
  Tresultupdate update(*secsimGrid);
  secsimGrid->setsize(4, pairs + 1);
  secsimGrid->setfixedrows(1);
  const char* headers[] = {"Section 1", "Section 2", "Common species", "Percentage"};
  for (int c = 0; c < 4; ++c)
    secsimGrid->setcell(c, 0, QLatin1String(headers[c]));
  for (std::int32_t i = 1; i <= pairs; ++i) {
    secsimGrid->setcell(0, i, groupname(*arr, groups[static_cast<std::size_t>(first.at(i))]));
    secsimGrid->setcell(1, i, groupname(*arr, groups[static_cast<std::size_t>(second.at(i))]));
    secsimGrid->setcell(2, i, QString::number(common.at(i)));
    secsimGrid->setcell(3, i, QString::number(percent.at(i)));
  }
}

// Writes the headers and, if there is a list, its rows, as far as the grid has room; it does not
// add rows to the grid.
void TunitaryForm::hardsuperposfillgrid() {
  if (processing) return;
  Tresultupdate update(*hardsuperposGrid);
  hardsuperposGrid->setcell(0, 0, QStringLiteral("Taxon above"));
  hardsuperposGrid->setcell(1, 0, QStringLiteral("Taxon below"));
  if (!hardsupertaxlist) return;
  for (std::size_t k = 0;
       k < hardsupertaxlist->size() && static_cast<int>(k) + 1 < hardsuperposGrid->rowcount(); ++k) {
    hardsuperposGrid->setcell(0, static_cast<int>(k) + 1, (*hardsupertaxlist)[k].abovetaxon);
    hardsuperposGrid->setcell(1, static_cast<int>(k) + 1, (*hardsupertaxlist)[k].belowtaxon);
  }
}

void TunitaryForm::markerfillgrid() {
  if (processing) return;
  Tresultupdate update(*markerGrid);
  markerGrid->setcell(0, 0, QStringLiteral("Sample below"));
  markerGrid->setcell(1, 0, QStringLiteral("Sample above"));
  markerGrid->setcell(2, 0, QStringLiteral("Marker name"));
  if (!markerlist) return;
  for (std::size_t k = 0; k < markerlist->size() && static_cast<int>(k) + 1 < markerGrid->rowcount(); ++k) {
    const markerT& m = (*markerlist)[k];
    markerGrid->setcell(0, static_cast<int>(k) + 1, m.belowsample);
    markerGrid->setcell(1, static_cast<int>(k) + 1, m.abovesample);
    markerGrid->setcell(2, static_cast<int>(k) + 1, m.markername);
  }
}

// Fills an input grid from a chosen file. Refused while a run is going, and a cancelled dialog,
// which gives an empty name, changes nothing. The lists are not touched here, as takeoptions reads
// the grids when a run starts.
void TunitaryForm::loadgrid(Tresultgrid& grid, int columns) {
  if (processing) return;
  const QString name = getopenfilename(QStringLiteral("Load from file"),
                                       QStringLiteral("All files (*.*);;Text files (*.txt)"));
  if (name.isEmpty()) return;
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly)) {
    showerror(QStringLiteral("Could not open file"));
    return;
  }
  readgridfile(grid, f.readAll(), columns);
}

void TunitaryForm::savegrid(const Tresultgrid& grid, int columns) {
  const QString name = getsavefilename(QStringLiteral("Save to file"), QStringLiteral("Text (*.txt)"));
  if (name.isEmpty()) return;
  // savefilebytes returns the error text, so an empty string means the file was written.
  if (const QString error = savefilebytes(name, writegridfile(grid, columns)); !error.isEmpty())
    showerror(error);
}

void TunitaryForm::hardsuperpos_loadButtonClick() { loadgrid(*hardsuperposGrid, 2); }
void TunitaryForm::hardsuperpos_saveButtonClick() { savegrid(*hardsuperposGrid, 2); }
void TunitaryForm::loadmarkerButtonClick() { loadgrid(*markerGrid, 3); }
void TunitaryForm::savemarkerButtonClick() { savegrid(*markerGrid, 3); }

// Finds what Copy should take from the two current tab positions. copysources_ must therefore list
// the pages in the order in which the constructor adds them; a page inserted without its entry
// would shift those after it. A position outside the table gives an empty source.
TunitaryForm::Tcopysource TunitaryForm::shownpage() const {
  const int outer = TabControl1->currentIndex();
  if (outer < 0 || outer >= static_cast<int>(copysources_.size())) return {};
  const auto* inner = qobject_cast<const QTabWidget*>(TabControl1->widget(outer));
  const int i = inner ? inner->currentIndex() : -1;
  const auto& pages = copysources_[static_cast<std::size_t>(outer)];
  if (i < 0 || i >= static_cast<int>(pages.size())) return {};
  return pages[static_cast<std::size_t>(i)];
}

void TunitaryForm::copyButtonClick() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  const Tcopysource page = shownpage();
  // A source has a grid, a graph or neither. The Run page has neither, so Copy leaves the
  // clipboard as it is there.
  if (page.grid)
    clipboard->setText(gridtotext(*page.grid));
  else if (page.graph)
    page.graph->copybitmap();
}

}  // namespace lumo
