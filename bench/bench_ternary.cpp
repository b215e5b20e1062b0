// The ternary window's maps, which are computed afresh at every replot: the gridded map (a dense
// solve in the number of distinct points, then every grid node against every point) at 500 and
// 2000 points, and the density map of 10^5 rows. The compositions are the fractional parts of
// multiples of three irrational numbers, which a numpy script forms alike for the comparison with
// scipy's RBFInterpolator.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QRadioButton>
#include <cmath>

#include "analyses/plot/ternaryUnit.h"
#include "guibench.h"

using namespace lumo;

namespace {

TmyarrayP compositions(int n) {
  auto a = std::make_unique<Tmyarray>();
  a->numrows = n;
  a->numcolumns = 4;
  a->arr = TarrayDD(n + 1, 5);
  a->rowcolors = TarrayCol(n + 1, opaqueblack);
  a->group1nums = TarrayI(n + 1, 1);
  a->numgroups1 = 1;
  a->group1names = QStringList{QStringLiteral("All")};
  a->colnames = QStringList{"a", "b", "c", "v"};
  for (int i = 1; i <= n; ++i) {
    const double p = std::fmod(i * 0.7548776662, 1.0) + 0.01, q = std::fmod(i * 0.5698402910, 1.0) + 0.01,
                 r = std::fmod(i * 0.4142135624, 1.0) + 0.01;
    a->arr[i][1] = p;
    a->arr[i][2] = q;
    a->arr[i][3] = r;
    a->arr[i][4] = std::sin(7 * p / (p + q + r)) + r / (p + q + r);
    a->rownames << QString();
    a->rowsymbols << QStringLiteral("Dot");
  }
  return a;
}

void BM_ternarygridfit(benchmark::State& state) {
  TternaryForm w(nullptr);
  const TmyarrayP a = compositions(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    w.trigrid(a->arr);
    cleargraph(w.grc);
  }
  state.counters["points"] = w.M2;
}

void BM_ternarygridreplot(benchmark::State& state) {
  TternaryForm w(nullptr);
  w.resize(541, 420);
  w.mapRadio->setChecked(true);
  w.arr = compositions(static_cast<int>(state.range(0)));
  for (auto _ : state)
    w.columnsplot();
}

void BM_ternarydensity(benchmark::State& state) {
  TternaryForm w(nullptr);
  const TmyarrayP a = compositions(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    w.tridensity(a->arr);
    cleargraph(w.grc);
  }
}

// The whole replot with the density map: the points, their names and the render as well.
void BM_ternarydensityreplot(benchmark::State& state) {
  TternaryForm w(nullptr);
  w.resize(541, 420);
  w.densityCheck->setChecked(true);
  w.arr = compositions(static_cast<int>(state.range(0)));
  w.arr->numcolumns = 3;
  for (auto _ : state)
    w.columnsplot();
}

}  // namespace

BENCHMARK(BM_ternarygridfit)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ternarygridreplot)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ternarydensity)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ternarydensityreplot)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
