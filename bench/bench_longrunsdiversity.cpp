// The diversity windows that compute as background tasks, at the sizes users have (10^5 taxa x 100
// samples; two samples of 200,000 individuals for the permutation test): the time the UI thread
// spends starting a run (ui_ms) and taking its hand-over (handover_ms), the whole run to its
// hand-over (wall time), and with Arg 1 Stop after a second and the time until the work has ended
// (stop_ms). Runs of many minutes (the limits of every sample) are measured by Stop alone.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <memory>
#include <random>
#include <vector>

#include "analyses/diversity/distinctUnit.h"
#include "analyses/diversity/divcompareUnit.h"
#include "analyses/diversity/divfamilyUnit.h"
#include "analyses/diversity/quadratUnit.h"
#include "analyses/diversity/rarefactUnit.h"
#include "guibench.h"
#include "numlib/randomgenerators.h"
#include "sheet/selectioncopy.h"
#include "taskrun.h"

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

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
