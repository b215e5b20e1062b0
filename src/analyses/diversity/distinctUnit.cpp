/*
 * Computes taxonomic diversity and distinctness with confidence limits for each sample column and
 * shows them in a grid. execute checks the selection, collects up to six group levels and passes
 * both to compute, which runs the statistics as a pool task. The task works on its own shared data
 * and touches no widget. fillgrid runs at the hand-over, and only for a run that completed, so a
 * stopped run leaves the grid as it was.
 */
#include "analyses/diversity/distinctUnit.h"

#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <vector>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/distinctness.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "sheet/selectioncopy.h"

namespace lumo {

namespace {

constexpr std::int32_t replicates = 1000;

// A value that is not finite leaves its cell empty.
QString g4(double x) { return std::isfinite(x) ? QString::fromStdString(formatg(x, 4, 2)) : QString(); }

}  // namespace

TdistinctForm::TdistinctForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("distinctForm"),
                     QStringLiteral("Taxonomic distinctness with pooled 95% conf."), 520, 260);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  distinctGrid = new Tresultgrid(content);
  distinctGrid->setObjectName(QStringLiteral("distinctGrid"));
  distinctGrid->setsize(6, 7);
  distinctGrid->setfixedrows(1);
  distinctGrid->setfixedcols(1);
  distinctGrid->setdefaultcolwidth(90);
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(distinctGrid, 1);
  bottomPanel = new Tbottompanel(this, content, QStringLiteral("distinctness.html"));
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  placecontent(this, content, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();
}

// The task goes first, while the progress bar and the processing flag it was given still exist.
TdistinctForm::~TdistinctForm() { task_.reset(); }

void TdistinctForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP copy;
  if (!m->getarray(copy, false)) return;
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    hide();
  };
  if (copy->numrows < 2) return refuse("At least two rows must be selected");
  if (copy->numgroups < 1) return refuse("At least one Group column must be included");
  // The subsamples are drawn from the pooled individuals, one by one.
  double pooled = 0;
  // Abundances count as whole individuals, so 2.7 adds 2, and missing or negative cells add
  // nothing. The sum is a double, which a huge table cannot overflow as it could an integer.
  for (int t = 1; t <= copy->numrows; ++t)
    for (int s = 1; s <= copy->numcolumns; ++s)
      if (const double v = copy->arr[t][s]; !ismissing(v) && v > 0) pooled += std::trunc(v);
  if (pooled > static_cast<double>(distinctmaxindividuals)) {
    platform::showerror(QStringLiteral("At most 100,000,000 individuals in all (the selection holds %1)")
                            .arg(QString::fromStdString(formatg(pooled, 15))));
    hide();
    return;
  }
  // The window keeps no copy: the task holds the one it reads.
  std::shared_ptr<const Tmyarray> arr = std::move(copy);
  // Pointers to members let the loop below reach the six separately named group arrays by level
  // number; levels beyond the selection's numgroups are not read.
  const TarrayI Tmyarray::*const levels[6] = {&Tmyarray::group1nums, &Tmyarray::group2nums,
                                              &Tmyarray::group3nums, &Tmyarray::group4nums,
                                              &Tmyarray::group5nums, &Tmyarray::group6nums};
  std::vector<TarrayI> groups;
  for (int k = 0; k < std::min(arr->numgroups, 6); ++k) {
    // g is a copy because arr is const from here on; the change to its missing groups must not
    // reach the table shared with the task.
    TarrayI g = (*arr).*levels[k];
    // A taxon whose group is "?" shares that level with no other.
    for (std::ptrdiff_t t = 1; t < g.length(); ++t)
      if (g[t] == missinggroup) g[t] = 0;
    groups.push_back(std::move(g));
  }
  compute(std::move(arr), std::move(groups));
  show();
  bringtofront(this);
}

// Each call makes its own result, held by both functions: the pool thread fills it and the
// hand-over reads it afterwards. A run that has been replaced therefore cannot write into the
// values of its successor. arr is held by both as well, since fillgrid still needs the column
// names and count.
void TdistinctForm::compute(std::shared_ptr<const Tmyarray> arr, std::vector<TarrayI> groups) {
  // The subsamples are the task's; the table changes at the hand-over alone.
  auto result = std::make_shared<std::vector<Tdistinctness>>();
  task_->start(
      {},
      [arr, groups = std::move(groups), result](Ttaskcontrol& control) {
        const Ttaxonomy taxonomy(groups, arr->numrows);
        *result = taxonomicdistinctness(taxonomy, arr->arr, arr->numcolumns, replicates,
                                        [&](double done, double total) { control.step(done, total); });
      },
      [this, arr, result](bool completed) {
        if (completed) fillgrid(*arr, *result);
      });
}

// Cells takes the column first and then the row, so samples run across and the six figures down. d
// is counted from 0 and must hold an entry for each sample column: sample 1 is d[0].
void TdistinctForm::fillgrid(const Tmyarray& arr, const std::vector<Tdistinctness>& d) {
  Tresultgrid& grid = *distinctGrid;
  Tresultupdate bracket(grid);
  grid.clearcells();
  grid.setsize(arr.numcolumns + 1, 7);
  const char* const labels[6] = {"Diversity",    "Lower limit", "Upper limit",
                                 "Distinctness", "Lower limit", "Upper limit"};
  for (int r = 1; r <= 6; ++r)
    grid.Cells(0, r) = QString::fromLatin1(labels[r - 1]);
  for (int s = 1; s <= arr.numcolumns; ++s) {
    grid.Cells(s, 0) = arr.colnames.value(s - 1);
    const Tdistinctness& r = d[s - 1];
    // A sample with nothing observed keeps its name in the header and, as the grid was cleared,
    // six blank cells.
    if (!r.observed) continue;
    grid.Cells(s, 1) = g4(r.delta);
    grid.Cells(s, 2) = g4(r.deltalo);
    grid.Cells(s, 3) = g4(r.deltahi);
    grid.Cells(s, 4) = g4(r.deltastar);
    grid.Cells(s, 5) = g4(r.starlo);
    grid.Cells(s, 6) = g4(r.starhi);
  }
}

}  // namespace lumo
