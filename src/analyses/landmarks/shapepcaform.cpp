/*
 * Builds the tabs, takes the selection, runs the PCA and draws its results for a window that has
 * these parts as its base. The calls build on each other: buildfronttabs, then buildbacktabs, then
 * connectplotoptions, since each uses widgets the earlier ones made. After that takeselection
 * fills orgarr with the sheet data, and startshapes computes on a private copy in the background
 * and moves the outcome into res. The tables and plots read orgarr and res together and do nothing
 * until ready() holds. compoCombo is used when the component lists are filled but not made here,
 * so the window has to set it before its first startshapes.
 */
#include "analyses/landmarks/shapepcaform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/common/cacparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
namespace shapepcaform {
// The first item added to an empty list becomes the current one, so currentIndex() is 0 and not -1
// before the user has chosen. startshapes depends on that, as it casts the index straight to an
// enum.
QComboBox* newcombo(const char* name, std::initializer_list<const char*> items) {
  auto* c = withname(new QComboBox, name);
  for (const char* item : items)
    c->addItem(QLatin1String(item));
  return c;
}
}  // namespace shapepcaform
}  // namespace

// The task goes first, because its end handler works on this object's selection and widgets. The
// selection is handed back only while there is still a main form to take it.
Tshapepcaparts::~Tshapepcaparts() {
  task.reset();
  if (orgarr && mainForm()) mainForm()->freearray(orgarr);
}

// Tabs stand in the order they are added, so a tab the window adds between this call and
// buildbacktabs comes after the scores and before the loadings.
void Tshapepcaparts::buildfronttabs(QWidget* window, QWidget* bootcontrol) {
  Layout1 = withname(new QWidget(window), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  // Summary: the eigenvalue table beside the options that take effect at "Recompute".
  auto* summarytab = new QWidget;
  summaryGrid = withname(new Tresultgrid(summarytab), "summaryGrid");
  summaryGrid->setSelectionMode(QAbstractItemView::NoSelection);
  auto* options = new QWidget(summarytab);
  // At least the design width, wider when a caption or a combo's longest item needs it.
  options->setMinimumWidth(180);
  // The options keep their own width while the grid, with its stretch of 1, takes up the rest when
  // the window is widened.
  options->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* ol = new QVBoxLayout(options);
  // The order of the items here and in missingCombo is part of the logic: startshapes casts the
  // index to Tshapegroups and Tshapemissing, so a new item has to go where the enum has its value.
  groupsCombo = shapepcaform::newcombo("groupsCombo", {"Disregard", "Within-group", "Between-group"});
  missingCombo = shapepcaform::newcombo(
      "missingCombo", {"Mean value imputation", "Iterative imputation", "Pairwise deletion"});
  recomputeButton = withname(new QPushButton(QStringLiteral("Recompute")), "recomputeButton");
  recomputeButton->setAutoDefault(false);
  ol->addWidget(captionabove("Groups", groupsCombo));
  ol->addWidget(captionabove("Missing values", missingCombo));
  ol->addWidget(captionabove("Bootstrap N:", bootcontrol));
  ol->addWidget(recomputeButton);
  ol->addStretch();
  auto* sl = new QHBoxLayout(summarytab);
  sl->addWidget(summaryGrid, 1);
  sl->addWidget(options);
  TabControl1->addTab(summarytab, QStringLiteral("Summary"));

  // Both axis lists stay empty until a result arrives and startshapes fills them; columnsplot1
  // returns early while they are.
  pc1Combo = withname(new QComboBox, "pc1Combo");
  pc2Combo = withname(new QComboBox, "pc2Combo");
  ellipseCheck = namedcheckbox("ellipseCheck", "95% ellipses");
  convexCheck = namedcheckbox("convexCheck", "Convex hulls");
  mstCheck = namedcheckbox("mstCheck", "Min. spanning tree");
  labelsCheck = namedcheckbox("labelsCheck", "Row labels");
  biplotCheck = namedcheckbox("biplotCheck", "Biplot");
  scaleCheck = namedcheckbox("scaleCheck", "Eigenvalue scale");
  grouplabelsCheck = namedcheckbox("grouplabelsCheck", "Group labels");
  PaintBox1 = addgraphtab(TabControl1, window, QStringLiteral("PaintBox1"), QStringLiteral("Scatter plot"),
                          {captionabove("X axis:", pc1Combo), captionabove("Y axis:", pc2Combo), ellipseCheck,
                           convexCheck, mstCheck, labelsCheck, biplotCheck, scaleCheck, grouplabelsCheck},
                          graphsetButton);
  // addgraphtab has made the button and stored it in graphsetButton, so it can be named only after
  // that call.
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Scores"));
  TMSFMXGrid1->setdefaultcolwidth(80);
}

// The four references are results: each is set here before it is used, so the caller may pass
// pointers that are not yet initialised.
void addloadingsandscree(QWidget* window, QTabWidget* tabs, Tresultgrid*& loadings, QCheckBox*& brokenstick,
                         Tgraphbox*& scree, QPushButton*& screesettings) {
  loadings = addgridtab(tabs, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Loadings"));
  loadings->setdefaultcolwidth(80);
  brokenstick = namedcheckbox("brstickCheck", "Broken stick");
  scree = addgraphtab(tabs, window, QStringLiteral("PaintBox3"), QStringLiteral("Scree plot"), {brokenstick},
                      screesettings);
  screesettings->setObjectName(QStringLiteral("graphsetButton3"));
}

// The graph contexts are stored in the caller's variables before the callbacks are installed, so a
// plot function that draws through grc1 or grc3 finds them set.
void setscatterandscree(Tgraphbox* scatter, grcontext*& grc1, std::function<void()> plot1, Tgraphbox* scree,
                        grcontext*& grc3, std::function<void()> plot3) {
  grc1 = scatter->graph();
  grc1->axes = true;
  grc1->centerAx = true;
  grc3 = scree->graph();
  grc3->axes = true;
  grc3->xlabeltext = QStringLiteral("Component");
  grc3->ylabeltext = QStringLiteral("Eigenvalue %");
  grc1->plotcallback = std::move(plot1);
  grc3->plotcallback = std::move(plot3);
}

// Needs TabControl1, Layout1 and PaintBox1 from buildfronttabs.
void Tshapepcaparts::buildbacktabs(QWidget* window, const QString& helppage, std::function<void()> copy) {
  addloadingsandscree(window, TabControl1, TMSFMXGrid2, brstickCheck, PaintBox3, graphsetButton3);
  for (Tgraphbox* box : {PaintBox1, PaintBox3})
    box->setMinimumSize(381, 346);

  bottomPanel = new Tbottompanel(window, Layout1, helppage);
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  bottomPanel->copyhandler = std::move(copy);
  placecontent(window, Layout1, bottomPanel);
  // The task needs the progress bar, which the bottom panel has just made. It also works on
  // processing, which is declared before it in the class so that it outlives the task.
  task = std::make_unique<Tpooltask>(window, processing, TMSFMXProgressBar1);
  task->addstopbutton();

  // The callbacks hold this object by pointer, so it must stay alive as long as the two graphs can
  // still ask for a redraw.
  setscatterandscree(
      PaintBox1, grc1, [this] { columnsplot1(); }, PaintBox3, grc3, [this] { columnsplot3(); });
}

// The flag behind waiting is read afresh at each signal, so it has to live as long as the window.
// Given the same flag as startshapes gets for filling, the axis lists do not redraw the plot for
// each change while they are refilled.
void Tshapepcaparts::connectplotoptions(QWidget* window, const bool* waiting) {
  for (QComboBox* c : {pc1Combo, pc2Combo})
    QObject::connect(c, &QComboBox::currentIndexChanged, window, [this, waiting] {
      if (!waiting || !*waiting) columnsplot1();
    });
  for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, biplotCheck, grouplabelsCheck})
    QObject::connect(c, &QCheckBox::toggled, window, [this] { columnsplot1(); });
  // The scale changes the scores themselves and not just how they are drawn, so the table is
  // filled again along with the plot.
  QObject::connect(scaleCheck, &QCheckBox::toggled, window, [this] {
    columnsplot1();
    fillscoretable();
  });
  QObject::connect(brstickCheck, &QCheckBox::toggled, window, [this] { columnsplot3(); });
}

// Too few rows and too few columns share one message: with mincolumns 4, both a 1 by 6 and a 5 by
// 3 selection are dropped with toofew.
bool Tshapepcaparts::takeselection(QWidget* window, int mincolumns, const char* toofew) {
  if (!mainForm()->replacearray(orgarr, false)) return false;
  M = orgarr->numrows;
  N = orgarr->numcolumns;
  if (M < 2 || N < mincolumns) {
    dropselection(window, toofew);
    return false;
  }
  if (N > 10000) {
    dropselection(window, "PCA handles maximum 10,000 columns");
    return false;
  }
  nmiss = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (orgarr->arr[i][j] == missingvalue) ++nmiss;
  // Greying out a list does not change its index. startshapes still passes the missing-value
  // choice on, whereas it ignores the grouping choice when there are fewer than two groups.
  missingCombo->setEnabled(nmiss > 0);
  groupsCombo->setEnabled(orgarr->numgroups1 > 1);
  return true;
}

// A null message closes the window silently. The result is cleared together with the selection so
// that no later replot pairs old scores with data that is gone.
void Tshapepcaparts::dropselection(QWidget* window, const char* message) {
  if (message) platform::showerror(QLatin1String(message));
  mainForm()->freearray(orgarr);
  res = Tshapepca();
  window->hide();
}

// The options are read from the widgets before the start and passed by value. The work then
// touches only run and its control, while res, err and the widgets are left to the end handler.
void Tshapepcaparts::startshapes(bool* filling, std::function<void()> noboot, std::function<void()> shown,
                                 std::function<void()> failed) {
  struct Trun {
    Tmyarray copy;  // the work's own: a new selection releases the window's
    Tshapepca next;
    TarrayDD bootfrom;
    std::int32_t err = 0;
    bool computed = false, booted = false;
  };
  // The work and the end handler share this record, so it lasts until the later of the two is
  // gone, even when another start replaces this one.
  auto run = std::make_shared<Trun>();
  run->copy = *orgarr;
  ng = orgarr->numgroups1;
  const auto mode = ng > 1 ? static_cast<Tshapegroups>(groupsCombo->currentIndex()) : Tshapegroups::disregard;
  const auto imputation = static_cast<Tshapemissing>(missingCombo->currentIndex());
  const int columns = N, B = bootn;
  task->start(
      {},
      [run, mode, imputation, columns, B](Ttaskcontrol& control) {
        control.step(0, 1);
        control.guarded([&] {
          run->computed = shapepcacompute(run->copy, 1, columns, mode, imputation, run->next,
                                          B > 0 ? &run->bootfrom : nullptr, run->err);
        });
        // Goes by the mode the result reports, not the one asked for; bootfrom was filled only if
        // B is above 0.
        if (!run->computed || B <= 0 || run->next.mode != Tshapegroups::disregard) return;
        control.guarded([&] {
          run->booted = shapebootstrap(run->bootfrom, run->next, B,
                                       [&control](double done, double total) { control.step(done, total); });
        });
      },
      [this, run, filling, noboot = std::move(noboot), shown = std::move(shown),
       failed = std::move(failed)](bool completed) {
        if (!completed) return;
        if (!run->computed) {
          // A failure without a code of its own still has to show in err: 0 becomes 1, while 3
          // stays 3.
          err = run->err ? run->err : 1;
          failed();
          return;
        }
        res = std::move(run->next);
        {
          // The earlier state is restored, not just set to false, so a caller that had already
          // raised the flag keeps it raised.
          bool was = filling ? *filling : false;
          if (filling) *filling = true;
          fillshapelists({pc1Combo, pc2Combo, compoCombo}, res);
          if (filling) *filling = was;
        }
        if (bootn > 0 && res.mode != Tshapegroups::disregard) {
          platform::showerror(
              QStringLiteral("Bootstrapping not yet supported for within- or between-group PCA"));
          bootn = 0;
          noboot();
        }
        fillshapesummary(summaryGrid, res, bootn != 0);
        // The limits are filled in only if the replicates ran through, so a failed bootstrap still
        // leaves the PCA itself on show.
        if (bootn > 0 && run->booted) fillshapebootcolumns(summaryGrid, res);
        shown();
      });
}

void Tshapepcaparts::fillscoretable() {
  if (ready()) fillshapescores(TMSFMXGrid1, res, orgarr->rownames, scaleCheck->isChecked());
}

void Tshapepcaparts::filloadtable() {
  if (ready()) fillshapeloadings(TMSFMXGrid2, res, orgarr->colnames);
}

void Tshapepcaparts::columnsplot1() {
  if (!ready() || pc1Combo->count() == 0) return;
  Tshapescatter o;
  // List positions count from 0 and components from 1: position 1 is component 2. With nothing
  // chosen the index is -1, which the max turns into component 1.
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

void Tshapepcaparts::columnsplot3() {
  if (!ready()) return;
  drawshapescree(grc3, res, brstickCheck->isChecked());
  PaintBox3->replot();
}

}  // namespace lumo
