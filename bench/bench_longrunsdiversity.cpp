// The diversity windows that compute as background tasks, at the sizes users have (10^5 taxa x 100
// samples; two samples of 200,000 individuals for the permutation test), and beside them the
// parsimony search (12 taxa without an informative character) and the summary statistics (10^5
// values x 95 columns): the time the UI thread spends starting a run (ui_ms) and taking its
// hand-over (handover_ms), the whole run to its hand-over (wall time), and with Arg 1 Stop after a
// second and the time until the work has ended (stop_ms). Runs of many minutes (the limits of every
// sample, the branch and bound over 654,729,075 trees, 9999 replicates of every column) are measured
// by Stop alone.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QRadioButton>
#include <memory>
#include <random>
#include <vector>

#include "analyses/diversity/distinctUnit.h"
#include "analyses/diversity/divcompareUnit.h"
#include "analyses/diversity/divfamilyUnit.h"
#include "analyses/diversity/quadratUnit.h"
#include "analyses/diversity/rarefactUnit.h"
#include "analyses/phylogenetic/parsimonyUnit.h"
#include "analyses/univariate/unisummaryUnit.h"
#include "app/numberbox.h"
#include "guibench.h"
#include "numlib/randomgenerators.h"
#include "sheet/selectioncopy.h"

using namespace lumo;

namespace {

// rows taxa x columns samples, a quarter of the cells 1..49 individuals, the rest 0.
std::shared_ptr<const Tmyarray> communities(int rows, int columns) {
  std::mt19937 draw(11);
  auto a = std::make_shared<Tmyarray>();
  a->numrows = rows;
  a->numcolumns = columns;
  a->arr = TarrayDD(rows + 1, columns + 1, 0.0);
  for (int t = 1; t <= rows; ++t)
    for (int c = 1; c <= columns; ++c)
      a->arr[t][c] = draw() % 4 == 0 ? static_cast<double>(draw() % 49 + 1) : 0.0;
  for (int c = 1; c <= columns; ++c)
    a->colnames << QStringLiteral("S%1").arg(c);
  return a;
}

const int taxa = 100000, samples = 100;

void BM_permutationwindow(benchmark::State& state) {
  TdivcompareForm w(nullptr);
  // 10^4 taxa of 1..19 individuals in each sample: about 200,000 together, the most the test takes.
  std::mt19937 draw(5);
  w.arr = std::make_unique<Tmyarray>();
  w.arr->numrows = 10000;
  w.arr->numcolumns = 2;
  w.arr->arr = TarrayDD(10001, 3, 0.0);
  for (int t = 1; t <= 10000; ++t)
    for (int c = 1; c <= 2; ++c)
      w.arr->arr[t][c] = static_cast<double>(draw() % 19 + 1);
  w.arr->colnames = QStringList{"a", "b"};
  windowrun(
      state, w, [&] { w.compute(); }, state.range(0) == 1);
}
BENCHMARK(BM_permutationwindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_quadratwindow(benchmark::State& state) {
  TquadratForm w(nullptr);
  w.arr = communities(taxa, samples);
  w.n = taxa;
  w.m = samples;
  windowrun(
      state, w, [&] { w.compute(); }, state.range(0) == 1);
}
BENCHMARK(BM_quadratwindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Genera of 10 taxa in families of 100. Only Stop: 1000 subsamples of every sample of some 600,000
// individuals are an hour's work.
void BM_distinctnesswindow(benchmark::State& state) {
  TdistinctForm w(nullptr);
  const std::shared_ptr<const Tmyarray> a = communities(taxa, samples);
  std::vector<TarrayI> groups(2, TarrayI(taxa + 1));
  for (int t = 1; t <= taxa; ++t) {
    groups[0][t] = (t - 1) / 10 + 1;
    groups[1][t] = (t - 1) / 100 + 1;
  }
  windowrun(
      state, w, [&] { w.compute(a, groups); }, true);
}
BENCHMARK(BM_distinctnesswindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The profiles alone to the end; with the limits (2000 replicates of every sample) only Stop.
void BM_profileswindow(benchmark::State& state) {
  TdivfamilyForm w(nullptr);
  const std::shared_ptr<const Tmyarray> a = communities(taxa, samples);
  w.bootCheck->setChecked(state.range(0) == 1);
  windowrun(
      state, w, [&] { w.compute(a); }, state.range(0) == 1);
}
BENCHMARK(BM_profileswindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_rarefactionwindow(benchmark::State& state) {
  TrarefactForm w(nullptr);
  const std::shared_ptr<const Tmyarray> a = communities(taxa, samples);
  windowrun(
      state, w, [&] { w.compute(a); }, state.range(0) == 1);
}
BENCHMARK(BM_rarefactionwindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_parsimonywindow(benchmark::State& state) {
  TparsimonyForm w(nullptr);
  auto taxa = std::make_unique<Tmyarray>();
  taxa->numrows = 12;
  taxa->numcolumns = 2;
  taxa->arr = TarrayDD(13, 3, 0.0);
  taxa->arr[2][1] = taxa->arr[4][2] = 1;  // two singletons
  taxa->colnames = QStringList{"c1", "c2"};
  for (int t = 1; t <= 12; ++t)
    taxa->rownames << QStringLiteral("t%1").arg(t);
  w.open(std::move(taxa));
  w.branchboundRadio->setChecked(true);
  windowrun(
      state, w, [&] { w.computeButtonClick(); }, true);
}
BENCHMARK(BM_parsimonywindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Without the bootstrap to the end; with 9999 replicates only Stop.
void BM_summarywindow(benchmark::State& state) {
  TunisummaryForm w(nullptr);
  std::mt19937 draw(2);
  auto columns = std::make_shared<Tcolumns>();
  for (int c = 1; c <= 95; ++c) {
    auto column = std::make_unique<Tcolumn>();
    column->name = QStringLiteral("c%1").arg(c);
    column->colnum = c;
    column->firstrow = 1;
    column->nall = column->n = 100000;
    column->vec = TarrayD(100001);
    for (int i = 1; i <= 100000; ++i)
      column->vec[i] = draw() / 4294967296.0 * 100;
    columns->columnlist.push_back(std::move(column));
  }
  columns->numcolumns = 95;
  columns->numrows = 100000;
  // Checked before there is a copy, so that the box starts no run of its own.
  w.bootCheck->setChecked(state.range(0) == 1);
  w.columns = columns;
  windowrun(
      state, w, [&] { w.compute(); }, state.range(0) == 1);
}
BENCHMARK(BM_summarywindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
