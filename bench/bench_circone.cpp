// The circular one-sample statistics on one column: the 5000-replicate bootstrap of the mean
// direction, the 999-replicate Monte Carlo of Rao's test and Watson's test with its 1000-step
// distribution function per value.
#include <benchmark/benchmark.h>

#include "analyses/directional/circoneUnit.h"
#include "guibench.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

TcolumnsP anglecolumn(int n) {
  auto set = std::make_unique<Tcolumns>();
  auto col = std::make_unique<Tcolumn>();
  col->name = QStringLiteral("Angle");
  col->datatype = QStringLiteral("-");
  col->nall = col->n = n;
  col->vec.setlength(n + 1);
  // Clustered about 60 degrees, with a spread that leaves a concentration near 2.
  for (int i = 1; i <= n; ++i)
    col->vec[i] = 60 + ((i * 7919) % 2001 - 1000) * 0.09;
  set->columnlist.push_back(std::move(col));
  set->numcolumns = 1;
  set->numrows = n;
  return set;
}

void BM_circonerecompute(benchmark::State& state) {
  TcirconeForm window(nullptr);
  window.columns = anglecolumn(static_cast<int>(state.range(0)));
  window.column = window.columns->columnlist[0].get();
  setrandomseed(-2);
  for (auto _ : state)
    window.recompute();
}
BENCHMARK(BM_circonerecompute)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
