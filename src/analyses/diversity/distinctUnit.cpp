#include "analyses/diversity/distinctUnit.h"

#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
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
  placecontent(this, content, bottomPanel);
}

void TdistinctForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP arr;
  if (!m->getarray(arr, false)) return;
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freearray(arr);
    hide();
  };
  if (arr->numrows < 2) return refuse("At least two rows must be selected");
  if (arr->numgroups < 1) return refuse("At least one Group column must be included");
  // The subsamples are drawn from the pooled individuals, one by one.
  double pooled = 0;
  for (int t = 1; t <= arr->numrows; ++t)
    for (int s = 1; s <= arr->numcolumns; ++s)
      if (const double v = arr->arr[t][s]; !ismissing(v) && v > 0) pooled += std::trunc(v);
  if (pooled > static_cast<double>(distinctmaxindividuals)) {
    platform::showerror(QStringLiteral("At most 100,000,000 individuals in all (the selection holds %1)")
                            .arg(QString::fromStdString(formatg(pooled, 15))));
    m->freearray(arr);
    hide();
    return;
  }
  Tresultgrid& grid = *distinctGrid;
  {
    Tresultupdate bracket(grid);
    grid.clearcells();
    grid.setsize(arr->numcolumns + 1, 7);
    const char* const labels[6] = {"Diversity",    "Lower limit", "Upper limit",
                                   "Distinctness", "Lower limit", "Upper limit"};
    for (int r = 1; r <= 6; ++r)
      grid.Cells(0, r) = QString::fromLatin1(labels[r - 1]);
  }
  runguarded([&] { compute(*arr); }, {}, fpcheck::off);
  // The window keeps only the table.
  m->freearray(arr);
  show();
  bringtofront(this);
}

void TdistinctForm::compute(const Tmyarray& arr) {
  const TarrayI Tmyarray::*const levels[6] = {&Tmyarray::group1nums, &Tmyarray::group2nums,
                                              &Tmyarray::group3nums, &Tmyarray::group4nums,
                                              &Tmyarray::group5nums, &Tmyarray::group6nums};
  std::vector<TarrayI> groups;
  for (int k = 0; k < std::min(arr.numgroups, 6); ++k) {
    TarrayI g = arr.*levels[k];
    // A taxon whose group is "?" shares that level with no other.
    for (std::ptrdiff_t t = 1; t < g.length(); ++t)
      if (g[t] == missinggroup) g[t] = 0;
    groups.push_back(std::move(g));
  }
  const Ttaxonomy taxonomy(groups, arr.numrows);
  const std::vector<Tdistinctness> d = taxonomicdistinctness(taxonomy, arr.arr, arr.numcolumns, replicates);
  Tresultgrid& grid = *distinctGrid;
  Tresultupdate bracket(grid);
  for (int s = 1; s <= arr.numcolumns; ++s) {
    grid.Cells(s, 0) = arr.colnames.value(s - 1);
    const Tdistinctness& r = d[s - 1];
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
