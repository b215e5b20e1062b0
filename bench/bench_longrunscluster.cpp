// Neighbour joining and the two two-way ANOSIM windows, which compute as background tasks, at the
// sizes users have: the time the UI thread spends starting a run (ui_ms) and taking its hand-over
// (handover_ms) beside the whole run (wall time), and with Arg 1 Stop a second into the run and the
// time until the work has ended (stop_ms).
#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <memory>
#include <random>

#include "analyses/clustering/neighjoinUnit.h"
#include "analyses/multitests/twowayanosimNorepUnit.h"
#include "analyses/multitests/twowayanosimUnit.h"
#include "app/numberbox.h"
#include "guibench.h"

using namespace lumo;

namespace {

// rows x columns of uniform values, the same at every run, with level a(i) and b(i) of the two
// group columns.
template <class A, class B>
TmyarrayP generated(int rows, int columns, A a, B b, int levelsA, int levelsB) {
  std::mt19937 draw(159);
  auto data = std::make_unique<Tmyarray>();
  data->numrows = rows;
  data->numcolumns = columns;
  data->arr = TarrayDD(rows + 1, columns + 1, 0.0);
  data->group1nums = TarrayI(rows + 1, 0);
  data->group2nums = TarrayI(rows + 1, 0);
  data->rowcolors = TarrayCol(rows + 1, opaqueblack);
  for (int j = 1; j <= columns; ++j)
    data->datatypes << QStringLiteral("-");
  for (int i = 1; i <= rows; ++i) {
    data->rownames << QStringLiteral("r%1").arg(i);
    for (int j = 1; j <= columns; ++j)
      data->arr[i][j] = draw() % 10000 / 100.0;
    data->group1nums[i] = a(i);
    data->group2nums[i] = b(i);
  }
  data->numgroups = 2;
  data->numgroups1 = levelsA;
  data->numgroups2 = levelsB;
  data->group1name = QStringLiteral("A");
  data->group2name = QStringLiteral("B");
  return data;
}

// Args: Stop (1) or a run to the end, rows, bootstrap replicates; 10 columns.
void BM_neighjoinwindow(benchmark::State& state) {
  TneighjoinForm w(nullptr);
  const int rows = static_cast<int>(state.range(1));
  w.data = generated(
      rows, 10, [](int) { return 0; }, [](int) { return 0; }, 0, 0);
  w.M = rows;
  w.N = 10;
  w.bootEdit->setvalue(static_cast<double>(state.range(2)));
  windowrun(
      state, w, [&] { w.rerun(); }, state.range(0) == 1);
}
BENCHMARK(BM_neighjoinwindow)
    ->Args({0, 2000, 0})
    ->Args({1, 2000, 1000})
    ->Args({1, 4000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

template <class Form>
void twowayrun(benchmark::State& state, Form& w, TmyarrayP data, const char* permutations) {
  w.M = data->numrows;
  w.N = data->numcolumns;
  w.nfacA = data->numgroups1;
  w.nfacB = data->numgroups2;
  w.arr = std::move(data);
  w.NEdit->setText(QString::fromLatin1(permutations));
  windowrun(
      state, w, [&] { w.compute(); }, state.range(0) == 1);
}

// Args: Stop (1) or a run to the end, rows; 2 x 4 levels of equal size, 4 columns.
void BM_twowayanosimwindow(benchmark::State& state) {
  TtwowayanosimForm w(nullptr);
  const int rows = static_cast<int>(state.range(1));
  twowayrun(state, w,
            generated(
                rows, 4, [](int i) { return i % 2 + 1; }, [](int i) { return (i / 2) % 4 + 1; }, 2, 4),
            state.range(0) == 1 ? "9999" : "999");
}
BENCHMARK(BM_twowayanosimwindow)
    ->Args({0, 2000})
    ->Args({1, 2000})
    ->Args({1, 5000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Args: Stop (1) or a run to the end, levels of each factor (one row for each pair); 4 columns.
void BM_twowayanosimnorepwindow(benchmark::State& state) {
  TtwowayanosimNorepForm w(nullptr);
  const int k = static_cast<int>(state.range(1));
  twowayrun(
      state, w,
      generated(
          k * k, 4, [k](int i) { return (i - 1) % k + 1; }, [k](int i) { return (i - 1) / k + 1; }, k, k),
      state.range(0) == 1 ? "9999" : "99");
}
BENCHMARK(BM_twowayanosimnorepwindow)
    ->Args({0, 50})
    ->Args({1, 50})
    ->Args({1, 70})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
