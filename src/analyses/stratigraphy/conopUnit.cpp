/*
 * Runs an annealing search for a composite order of first and last appearances and shows its
 * history, a table of ranges and a range plot. execute copies the selection, empties the old
 * results and lets conoprefusal turn bad data away. goButtonClick builds the problem, hands the
 * search to task_ and, once it completes, moves the results into the form and sets computed.
 * optimplot, fillrangegrid and sectionsplot draw from those members and return at once while
 * computed is false. The last two also read names from arr, so arr must stay the copy the results
 * came from.
 */
#include "analyses/stratigraphy/conopUnit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

namespace {
constexpr int graphwidth = 424, graphheight = 370;

// A blank cell says no more than a 0: the event was not seen in that section.
double observed(double v) { return ismissing(v) ? 0 : v; }

}  // namespace

// A value that fails its test is replaced by a default after a message, so the run still goes
// ahead. Fractions are cut off first: 1.9 cooling steps become 1, which is too few, and 300 is
// used. A cooling ratio of 95 becomes the factor 0.95.
Tconopoptions checkconopoptions(double coolsteps, double trials, double temperature, double coolpercent) {
  Tconopoptions o;
  o.coolsteps = static_cast<int>(std::trunc(coolsteps));
  if (!(o.coolsteps > 1)) {
    showerror(QStringLiteral("Invalid cooling steps, using 300"));
    o.coolsteps = 300;
  }
  o.trials = static_cast<int>(std::trunc(trials));
  if (!(o.trials >= 1)) {
    showerror(QStringLiteral("Invalid trials per step, using 100"));
    o.trials = 100;
  }
  o.temperature = temperature;
  if (!(o.temperature > 0)) {
    showerror(QStringLiteral("Invalid initial temperature, using 400"));
    o.temperature = 400;
  }
  o.ratio = coolpercent / 100;
  // Put as a negation so that a NaN, which fails such comparisons, gets the default too.
  if (!(o.ratio > 0 && o.ratio <= 1)) {
    showerror(QStringLiteral("Invalid cooling ratio, using 95"));
    o.ratio = 0.95;
  }
  return o;
}

// Returns the first objection found, or an empty string when the data may be run. Taxon t has its
// FAD in column 2t - 1 and its LAD in column 2t, counted from 1. FAD 3 with LAD 2 is refused,
// while FAD 3 with a blank or 0 LAD passes, since that event was not seen there.
QString conoprefusal(const Tmyarray& a) {
  if (a.numcolumns % 2 != 0)
    return QStringLiteral("Even number of columns required (FAD and LAD of each taxon)");
  const int taxa = a.numcolumns / 2;
  if (taxa < 2) return QStringLiteral("At least two taxa (four columns) required");
  // t and s count from 1, the name lists from 0, and a taxon goes by the heading of its FAD
  // column: taxon 2 by entry 2, the third column.
  auto where = [&](int t, int s) {
    return QStringLiteral(" of ") + a.colnames.value(2 * t - 2) + QStringLiteral(" in section ") +
           a.rownames.value(s - 1);
  };
  for (int s = 1; s <= a.numrows; ++s)
    for (int t = 1; t <= taxa; ++t) {
      const double fad = observed(a.arr.at(s, 2 * t - 1)), lad = observed(a.arr.at(s, 2 * t));
      if (fad < 0 || lad < 0) return QStringLiteral("Negative level") + where(t, s);
      // The range of moves of such a taxon would be empty.
      if (fad > 0 && lad > 0 && fad > lad) return QStringLiteral("FAD above LAD") + where(t, s);
    }
  // The two events of a taxon may come from different sections, but each has to turn up somewhere.
  // A selection without rows fails here as well.
  for (int t = 1; t <= taxa; ++t) {
    bool fad = false, lad = false;
    for (int s = 1; s <= a.numrows; ++s) {
      fad = fad || observed(a.arr.at(s, 2 * t - 1)) != 0;
      lad = lad || observed(a.arr.at(s, 2 * t)) != 0;
    }
    if (!fad)
      return QStringLiteral("No FAD of ") + a.colnames.value(2 * t - 2) + QStringLiteral(" in any section");
    if (!lad)
      return QStringLiteral("No LAD of ") + a.colnames.value(2 * t - 2) + QStringLiteral(" in any section");
  }
  return {};
}

TconopForm::TconopForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("conopForm"), QStringLiteral("Constrained optimization"), 640, 480);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* control = new QWidget;
  auto* cl = new QGridLayout(control);
  int row = 0;
  auto numberrow = [&](const char* caption, const char* name, double min, double max, double value) {
    cl->addWidget(new QLabel(QLatin1String(caption), control), row, 0);
    auto* box = withname(new Tnumberbox(min, max, value, control), name);
    cl->addWidget(box, row++, 1);
    return box;
  };
  coolstepsNumber = numberrow("Cooling steps", "coolstepsNumber", 1, 100000, 300);
  trialsNumber = numberrow("Trials per step", "trialsNumber", 1, 100000, 20);
  tempNumber = numberrow("Initial temperature", "tempNumber", 1, 10000, 400);
  coolNumber = numberrow("Cooling ratio", "coolNumber", 50, 2147483647.0, 95);

  GroupBox1 = withname(new QGroupBox(QStringLiteral("Intitial sequence"), control), "GroupBox1");
  auto* gl = new QVBoxLayout(GroupBox1);
  firstRadio = withname(new QRadioButton(QStringLiteral("First section"), GroupBox1), "firstRadio");
  randomRadio = withname(new QRadioButton(QStringLiteral("Random"), GroupBox1), "randomRadio");
  firstRadio->setChecked(true);
  // Every run starts from the first section's order.
  randomRadio->setEnabled(false);
  gl->addWidget(firstRadio);
  gl->addWidget(randomRadio);
  cl->addWidget(GroupBox1, row++, 0, 1, 2);

  goButton = withname(new QPushButton(QStringLiteral("Compute"), control), "goButton");
  goButton->setAutoDefault(false);
  cl->addWidget(goButton, row++, 0);
  cl->addWidget(new QLabel(QStringLiteral("Temperature:"), control), row, 0);
  tempLabel = withname(new QLabel(QStringLiteral("-"), control), "tempLabel");
  cl->addWidget(tempLabel, row++, 1);
  cl->addWidget(new QLabel(QStringLiteral("Penalty:"), control), row, 0);
  penaltyLabel = withname(new QLabel(QStringLiteral("-"), control), "penaltyLabel");
  cl->addWidget(penaltyLabel, row++, 1);
  TMSFMXProgressBar1 = withname(new QProgressBar(control), "TMSFMXProgressBar1");
  TMSFMXProgressBar1->setRange(0, 100);
  TMSFMXProgressBar1->setTextVisible(false);
  TMSFMXProgressBar1->hide();
  cl->addWidget(TMSFMXProgressBar1, row++, 0, 1, 2);
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  cl->addWidget(task_->addstopbutton(), row++, 0, 1, 2);
  cl->setRowStretch(row, 1);
  cl->setColumnStretch(2, 1);
  TabControl1->addTab(control, QStringLiteral("Control"));

  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"),
                          QStringLiteral("Optimization history"), {}, graphsetButton1);
  rangeGrid = addgridtab(TabControl1, QStringLiteral("rangeGrid"), QStringLiteral("Composite ranges"));
  rangeGrid->setSelectionMode(QAbstractItemView::NoSelection);
  sectionCombo = withname(new QComboBox, "sectionCombo");
  PaintBox2 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Plot ranges"),
                          {new QLabel(QStringLiteral("Section:")), sectionCombo}, graphsetButton2);
  graphsetButton1->setObjectName(QStringLiteral("graphsetButton1"));
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));
  for (Tgraphbox* b : {PaintBox1, PaintBox2})
    b->setMinimumSize(graphwidth, graphheight);
  // Before the first run there is no graph worth setting.
  for (auto [button, box] : {std::pair{graphsetButton1, PaintBox1}, std::pair{graphsetButton2, PaintBox2}}) {
    // Direct connections from the button to its box go first; one left in place would reach the
    // box without the test of computed.
    disconnect(button, nullptr, box, nullptr);
    connect(button, &QPushButton::clicked, this, [this, box = box] {
      if (computed) box->graphsettingsButtonClick();
    });
  }

  grcontextP g1 = PaintBox1->graph();
  g1->axes = true;
  g1->xlabeltext = QStringLiteral("Cooling step");
  g1->ylabeltext = QStringLiteral("T and penalty");
  grcontextP g2 = PaintBox2->graph();
  g2->axes = true;
  g2->ylabeltext = QStringLiteral("Ranked level");
  g2->xlabels = true;

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("conop.html"),
                                 Tbottompanel::closebutton | Tbottompanel::copybutton |
                                     Tbottompanel::printbutton | Tbottompanel::helpbutton);
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1, PaintBox2}); };
  placecontent(this, Layout1, bottomPanel);

  // Wraps a member function as a callback that goes through runguarded. The functions wrapped
  // below do nothing while computed is false, so a redraw or a change of section before the first
  // run is harmless.
  auto guarded = [this](void (TconopForm::*plot)()) {
    return [this, plot] { runguarded([this, plot] { (this->*plot)(); }, {}, fpcheck::off); };
  };
  PaintBox1->graph()->plotcallback = guarded(&TconopForm::optimplot);
  PaintBox2->graph()->plotcallback = guarded(&TconopForm::sectionsplot);

  connect(goButton, &QPushButton::clicked, this, &TconopForm::goButtonClick);
  connect(sectionCombo, &QComboBox::currentIndexChanged, this, guarded(&TconopForm::sectionComboChange));
}

TconopForm::~TconopForm() {
  // The task goes first, while the members and widgets its completion handler uses are still
  // there. The plot callbacks hold this and are cleared because the boxes, as child widgets, are
  // deleted by the QWidget destructor, after the form's own members are gone.
  task_.reset();
  for (Tgraphbox* b : {PaintBox1, PaintBox2})
    b->graph()->plotcallback = nullptr;
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TconopForm::execute() {
  // A run in progress keeps its copy and its tables: the command only brings its window up.
  if (processing) {
    show();
    bringtofront(this);
    return;
  }
  if (!mainForm()->replacearray(arr, false)) return;
  arrM = arr->numrows;
  arrN = arr->numcolumns;
  // Has to come before the check: a refused copy is freed below, and with computed still true a
  // redraw would read its column names.
  clearresults();
  const QString refusal = conoprefusal(*arr);
  if (!refusal.isEmpty()) {
    showerror(refusal);
    mainForm()->freearray(arr);
    hide();
    return;
  }
  // These are warnings alone, and the run stays possible. 20 sections or 75 taxa (150 columns)
  // still pass without one.
  if (arrM > 20) showerror(QString::number(arrM) + QStringLiteral(" sections - will be slow!"));
  if (arrN / 2 > 75) showerror(QString::number(arrN / 2) + QStringLiteral(" taxa - will be slow!"));
  {
    const QSignalBlocker quiet(sectionCombo);
    sectionCombo->clear();
    // Composite takes index 0, so index k is section k counted from 1, which sectionsplot relies
    // on to find its column.
    sectionCombo->addItem(QStringLiteral("Composite"));
    for (int r = 0; r < arrM; ++r)
      sectionCombo->addItem(arr->rownames.value(r));
    sectionCombo->setCurrentIndex(0);
  }
  show();
  bringtofront(this);
}

void TconopForm::clearresults() {
  // Cleared before the graphs are touched, so that a plot callback coming in meanwhile finds
  // nothing to draw.
  computed = false;
  processing = false;
  tempLabel->setText(QStringLiteral("-"));
  penaltyLabel->setText(QStringLiteral("-"));
  {
    Tresultupdate bracket(*rangeGrid);
    rangeGrid->clearcells();
    rangeGrid->setsize(0, 0);
  }
  for (Tgraphbox* b : {PaintBox1, PaintBox2}) {
    cleargraph(b->graph());
    b->replot();
  }
}

// The search works on its own Trun, shared by the worker and the completion handler, so the form's
// members keep the last results meanwhile. The boxes are read and arr is built into the problem
// here, before the start, because widgets belong to the UI thread and the worker then needs
// neither.
void TconopForm::goButtonClick() {
  if (!arr) return;
  struct Trun {
    Tconop conop;
    TarrayD Thistory, Phistory;
    TarrayI BSTPRM;
    double BSTPEN = 0;
    int overlaps = 0;  // taxa of more than two sections
  };
  auto run = std::make_shared<Trun>();
  const int NSCT = arrM, NSPC = arrN / 2;
  run->conop.allocate(NSCT, NSPC);
  run->overlaps = static_cast<int>(run->conop.build(arr->arr).size());
  const Tconopoptions o = checkconopoptions(coolstepsNumber->value(), trialsNumber->value(),
                                            tempNumber->value(), coolNumber->value());
  for (int k = 0; k < run->overlaps; ++k)
    showerror(QStringLiteral("I>TWOSPC"));
  // The temperature and the best penalty of the run go to their labels as it runs, queued to the
  // UI thread, where a window gone meanwhile drops them.
  const QPointer<TconopForm> self = this;
  task_->start(
      {goButton},
      [run, o, self](Ttaskcontrol& control) {
        TarrayI INIPRM;
        run->conop.START(1, INIPRM);
        Tannealhooks hooks;
        hooks.progress = [&control](int percent) { control.progress(percent); };
        hooks.temperature = [self](double T) {
          // The receiver is the application object and not the form: the form is deleted on the UI
          // thread, so self is tested there, inside the queued call, and not in the worker.
          QMetaObject::invokeMethod(
              QCoreApplication::instance(),
              [self, T] {
                if (self) self->tempLabel->setText(formatnumber(T, 4) + QStringLiteral("       "));
              },
              Qt::QueuedConnection);
        };
        hooks.penalty = [self](double p) {
          QMetaObject::invokeMethod(
              QCoreApplication::instance(),
              [self, p] {
                if (self) self->penaltyLabel->setText(formatnumber(p, 5) + QStringLiteral("   "));
              },
              Qt::QueuedConnection);
        };
        hooks.trial = [&control] { control.step(0, 0); };
        double T = o.temperature;
        control.guarded([&] {
          // ANNEAL starts from the INIPRM that START filled and leaves its best order in BSTPRM,
          // which FNABR takes, so the three calls must keep this order.
          run->conop.ANNEAL(INIPRM, o.coolsteps, o.trials, run->BSTPEN, run->BSTPRM, o.ratio, T,
                            run->Thistory, run->Phistory, hooks);
          run->conop.FNABR(run->BSTPRM);
        });
      },
      [this, run](bool completed) {
        // A run that did not complete leaves the earlier results and computed as they were; its
        // Trun goes with the last lambda that holds it.
        if (!completed) return;
        conop = std::move(run->conop);
        Thistory = std::move(run->Thistory);
        Phistory = std::move(run->Phistory);
        BSTPRM = std::move(run->BSTPRM);
        BSTPEN = run->BSTPEN;
        // Set once the members have their values and before the drawing, because the three
        // functions called below test it.
        computed = true;
        runguarded(
            [this] {
              optimplot();
              fillrangegrid();
              sectionsplot();
            },
            {}, fpcheck::off);
      });
}

void TconopForm::optimplot() {
  if (!computed) return;
  grcontextP grc = PaintBox1->graph();
  // The graph is emptied first, or a second run would add its curves to those of the first;
  // autoscale comes after the series because it fits the axes to them.
  cleargraph(grc);
  setscale(grc);
  addlineseries(grc, Thistory, 1, red, Tstrokedash::dash, false);
  addlineseries(grc, Phistory, 1, blue, Tstrokedash::solid, false);
  autoscale(grc, false, false);
  PaintBox1->replot();
}

// BSTPRM holds the positions of the NSPC FADs first and then those of the LADs. With 5 taxa, the
// row of taxon 2 reads elements 2 and 7 and takes its name from entry 2 of the zero-based
// headings.
void TconopForm::fillrangegrid() {
  if (!computed) return;
  const int NSPC = conop.NSPC;
  Tresultgrid& grid = *rangeGrid;
  Tresultupdate bracket(grid);
  grid.clearcells();
  grid.setsize(3, NSPC + 1);
  grid.setfixedrows(1);
  grid.Cells(0, 0) = QStringLiteral("Taxon");
  grid.Cells(1, 0) = QStringLiteral("FAD");
  grid.Cells(2, 0) = QStringLiteral("LAD");
  for (int t = 1; t <= NSPC; ++t) {
    grid.Cells(0, t) = arr->colnames.value(2 * t - 2);
    grid.Cells(1, t) = QString::number(BSTPRM.at(t));
    grid.Cells(2, t) = QString::number(BSTPRM.at(NSPC + t));
  }
}

// Draws taxon t as a bar from FAD to LAD at x = t. The composite takes the ends from BSTPRM; a
// section takes them from EVENTS, where column 1 is the taxon, column 2 the kind of event (1 FAD,
// 2 LAD) and column k + 5 the level in section k, so section 1 is column 6.
void TconopForm::sectionsplot() {
  if (!computed) return;
  const int NSPC = conop.NSPC;
  grcontextP grc = PaintBox2->graph();
  cleargraph(grc);
  setscale(grc);
  grc->M = NSPC;
  auto names = std::make_unique<QStringList>();
  for (int t = 1; t <= NSPC; ++t)
    names->append(arr->colnames.value(2 * t - 2));
  grc->xlabelstringlist = std::move(names);
  auto bar = [&](int t, double y1, double y2) {
    // Equal ends would make a line of no length, so they get a dot.
    if (y1 == y2)
      adddot(grc, t, y1, 1, blue);
    else
      addline(grc, t, y1, t, y2, 1, blue, Tstrokedash::solid, -1);
  };
  const int k = sectionCombo->currentIndex();
  if (k <= 0) {
    for (int t = 1; t <= NSPC; ++t)
      bar(t, BSTPRM.at(t), BSTPRM.at(NSPC + t));
  } else {
    const TarrayDD& E = conop.EVENTS;
    TarrayI ladrow(NSPC + 1);  // the first row of each taxon's LAD in the event list
    // Going backwards lets the lowest row win: with LAD rows 4 and 9 for a taxon, 9 is stored and
    // then overwritten by 4. A taxon without one keeps 0 and is passed over below.
    for (int r = conop.NOBS; r >= 1; --r)
      if (E.at(r, 2) == 2) ladrow.at(static_cast<int>(E.at(r, 1))) = r;
    for (int r = 1; r <= conop.NOBS; ++r) {
      if (E.at(r, 2) != 1) continue;
      const int t = static_cast<int>(E.at(r, 1));
      if (ladrow.at(t) > 0) bar(t, E.at(r, k + 5), E.at(ladrow.at(t), k + 5));
    }
  }
  autoscale(grc, false, false);
  // Comes after autoscale so that this range is the one that stands. With 5 taxa the axis runs
  // from 0 to 6, leaving a free unit beside the bars at 1 and 5.
  grc->xscalestart = 0;
  grc->xscaleend = NSPC + 1;
  PaintBox2->replot();
}

void TconopForm::sectionComboChange() { sectionsplot(); }

}  // namespace lumo
