/*
 * Supplies the steps an ordination window with two coordinates goes through: take a selection,
 * compute its distances, hand them to a layout, then list and plot the result. A window calls
 * buildoptions, makes its scatter tab and then calls buildpages, since the later steps use widgets
 * made by the earlier ones. After that takeinput sets arr, n and dims, and runembedding passes the
 * distances to the window's layout function in a background task. The worker's data travel in a
 * shared embeddingrun, and dist is replaced before show runs. Distances and coordinates are
 * indexed from 1.
 */
#include "analyses/ordination/embeddingparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <string>

#include "analyses/common/distancebyindex.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/groverlays.h"
#include "graph/grscale.h"
#include "numlib/distanceprogress.h"
#include "numlib/distances.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

// The divisions round down, and the added 1 keeps the result above 0: 2 rows give 2, 100 give 51,
// 101 to 200 give 50 and 201 give 21, so the preset falls again past 200.
std::int32_t embedneighbours(std::int32_t n) {
  if (n <= 100) return n / 2 + 1;
  if (n <= 200) return 50;
  return n / 10 + 1;
}

bool takeembeddinginput(QWidget* window, TmyarrayP& arr, const QString& toomany, std::int32_t& n,
                        std::int32_t& dims) {
  // When no new selection is taken, n and dims keep their old values and no message is added here.
  if (!mainForm()->replacearray(arr, false)) return false;
  n = arr->numrows;
  dims = arr->numcolumns;
  QString refusal;
  // The limit bounds the n by n distance matrix that a run allocates; exactly 10000 rows still
  // pass.
  if (n < 2 || dims < 2)
    refusal = QStringLiteral("At least 2 rows and 2 columns required");
  else if (n > 10000)
    refusal = toomany;
  if (refusal.isEmpty()) return true;
  platform::showerror(refusal);
  mainForm()->freearray(arr);
  window->hide();
  return false;
}

Tembedchecks newembedchecks(QWidget* window, const std::function<void()>& redraw) {
  // The initialisers follow the member order of Tembedchecks, so a reordering there has to be
  // repeated here.
  const Tembedchecks checks = {
      namedcheckbox("ellipseCheck", "95% ellipses"), namedcheckbox("convexCheck", "Convex hulls"),
      namedcheckbox("mstCheck", "Min. spanning tree"), namedcheckbox("labelsCheck", "Row labels"),
      namedcheckbox("grouplabelsCheck", "Group labels")};
  // With window as the context object, Qt drops these connections when the window is destroyed, so
  // redraw is not called for a dead window.
  for (QCheckBox* c : {checks.ellipseCheck, checks.convexCheck, checks.mstCheck, checks.labelsCheck,
                       checks.grouplabelsCheck})
    QObject::connect(c, &QCheckBox::toggled, window, redraw);
  return checks;
}

void fillembedding(Tresultgrid* grid, const Tmyarray& arr, const TarrayDD& coords, std::int32_t n) {
  grid->beginupdate();
  grid->setsize(3, n + 1);
  grid->setfixedrows(1);
  grid->setfixedcols(1);
  for (int c = 1; c <= 2; ++c)
    grid->Cells(c, 0) = QStringLiteral("Coord ") + QString::number(c);
  for (std::int32_t r = 1; r <= n; ++r) {
    // Row names count from 0 while grid rows and coords count from 1, so grid row 1 shows rownames
    // entry 0.
    grid->Cells(0, r) = arr.rownames.value(r - 1);
    for (int c = 1; c <= 2; ++c)
      grid->Cells(c, r) = QString::fromStdString(formatg(coords[r][c], 5));
  }
  grid->endupdate();
}

void plotembedding(Tgraphbox* box, const Tmyarray* arr, bool drawn, const TarrayD& x, const TarrayD& y,
                   std::int32_t n, const TarrayDD& dist, const Tembedchecks& checks) {
  grcontextP grc = box->graph();
  // Clearing comes before the test of drawn, so a plot without results also loses its old points
  // and overlays.
  cleargraph(grc);
  grc->xlabeltext = QStringLiteral("Coordinate 1");
  grc->ylabeltext = QStringLiteral("Coordinate 2");
  setscale(grc);
  if (!drawn || !arr) return;
  addpoints(grc, x, y, 1, arr->rowsymbols, arr->rownames, arr->rowcolors, false);
  addgroupkey(grc, arr->group1nums, arr->group1names, arr->rowsymbols, arr->rowcolors);
  // Always added, so that turning the labels on only shows them.
  addlabels(grc, x, y, blue, arr->rownames, checks.labelsCheck->isChecked(), false);
  if (checks.ellipseCheck->isChecked()) addgroupellipses(grc, x, y, arr->group1nums, arr->rowcolors, false);
  if (checks.convexCheck->isChecked())
    addgrouphulls(grc, x, y, arr->group1nums, arr->numgroups1, arr->rowcolors, false);
  if (checks.grouplabelsCheck->isChecked())
    addgrouplabels(grc, x, y, arr->group1nums, arr->group1names, false);
  // The tree of the data's distances, drawn between the plotted points.
  if (checks.mstCheck->isChecked()) addspanningtree(grc, x, y, n, dist, true, false);
  // Scaling comes after the points and overlays have been added, so that they are there when the
  // axes are fitted.
  autoscale(grc, true, true);
  box->replot();
}

// The selection goes back through the main form, which is tested first because it may already be
// gone.
Tembeddingparts::~Tembeddingparts() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

QLabel* Tembeddingparts::buildoptions(QWidget* window, const std::function<void()>& redraw) {
  Layout1 = withname(new QWidget(window), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* corrLabel = new QLabel(QStringLiteral("Similarity index"));
  corrCombo = withname(new QComboBox, "corrCombo");
  // The list keeps the order of distancelabels, because runembedding uses the current position in
  // the combo box as the index into it.
  for (const std::string& label : distancelabels())
    corrCombo->addItem(QString::fromStdString(label));
  corrCombo->setMaxVisibleItems(25);
  recomputeButton = withname(new QPushButton(QStringLiteral("Compute")), "recomputeButton");
  recomputeButton->setAutoDefault(false);
  const Tembedchecks checks = newembedchecks(window, redraw);
  ellipseCheck = checks.ellipseCheck;
  convexCheck = checks.convexCheck;
  mstCheck = checks.mstCheck;
  labelsCheck = checks.labelsCheck;
  grouplabelsCheck = checks.grouplabelsCheck;
  return corrLabel;
}

// Needs PaintBox1 from the scatter tab and TabControl1 and Layout1 from buildoptions. The progress
// bar is made before task_, which receives it together with the processing flag.
void Tembeddingparts::buildpages(QWidget* window, const QString& helppage, std::function<void()> recompute) {
  PaintBox1->resize(461, 429);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Scores"));

  bottomPanel = new Tbottompanel(window, Layout1, helppage);
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(window, Layout1, bottomPanel);
  task_ = std::make_unique<Tpooltask>(window, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
  PaintBox1->graph()->axes = true;

  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  QObject::connect(recomputeButton, &QPushButton::clicked, window, std::move(recompute));
}

bool Tembeddingparts::takeinput(QWidget* window, const QString& toomany) {
  // While a run is busy the selection stays as it is, because show later uses arr and n and they
  // must still match the run's result.
  if (processing) return false;
  err = 0;
  return takeembeddinginput(window, arr, toomany, n, dims);
}

namespace {

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct embeddingrun {
  TarrayDD X;
  QStringList types;
  TarrayDD dist;
  bool asked = false;  // the distances were taken on the window's thread
  bool failed = false;
};

}  // namespace

void Tembeddingparts::runembedding(QWidget* window, double distshare,
                                   std::function<void(TarrayDD& distances, Ttaskcontrol& control)> layout,
                                   std::function<void()> show) {
  // Both task functions hold this pointer, so the run lives until the last of them is gone. The
  // index and the sizes are copied beside it, which keeps the worker away from the combo box and
  // the members.
  auto run = std::make_shared<embeddingrun>();
  const int index = corrCombo->currentIndex();
  const std::int32_t rows = n, columns = dims;
  runguarded(
      [&] {
        // One extra row and column make room for indices 1 to n: 3 rows need a 4 by 4 matrix.
        run->dist.setlength(n + 1, n + 1);
        // "Mixed" asks its user for its indices, so its distances are taken here.
        if (distancelabels().at(static_cast<std::size_t>(index)) == "Mixed") {
          // A false result ends the command before the task starts, so dist and the shown scores
          // stay.
          if (!distancebyindex(index, arr->arr, n, dims, arr->datatypes, window, run->dist)) {
            err = 1;
            return;
          }
          run->asked = true;
        } else {
          run->X = arr->arr;
          run->types = arr->datatypes;
        }
        task_->start(
            {},
            [run, index, rows, columns, distshare, layout = std::move(layout)](Ttaskcontrol& control) {
              if (!run->asked) {
                // Must stay in scope during distancebyindex to pass its progress on. With
                // distshare 0.1, 50 of 100 done is reported as 5 of 100.
                const Tdistanceprogress scope(
                    [&control, distshare](double done, double total) { control.step(distshare * done, total); });
                // No window is passed, as this runs on the worker thread; the index that asks its
                // user was handled before the start.
                if (!distancebyindex(index, run->X, rows, columns, run->types, nullptr, run->dist)) {
                  run->failed = true;
                  return;
                }
                // Releases the data matrix before the layout, which works on the distances alone.
                run->X = TarrayDD();
              }
              layout(run->dist, control);
            },
            [this, run, show = std::move(show)](bool completed) {
              // The worker records its failure in run, and err is set here, on the window's
              // thread.
              if (run->failed) err = 1;
              if (!completed || run->failed) return;
              // The new distances go in before show, whose redraw may draw the spanning tree from
              // dist.
              dist = std::move(run->dist);
              show();
            });
      },
      {}, fpcheck::off);
}

void Tembeddingparts::copyButtonClick() { copyshownresult(Layout1, {PaintBox1}); }

}  // namespace lumo
