// The summary statistics window's bootstrap on one column: the resampling (one sort and ten
// statistics per replicate) and the jackknife of the bias-corrected limits (n statistics on n - 1
// values each).
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QComboBox>

#include "analyses/univariate/unisummaryUnit.h"
#include "app/numberbox.h"
#include "guibench.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

TcolumnsP onecolumn(int n) {
  auto set = std::make_unique<Tcolumns>();
  auto col = std::make_unique<Tcolumn>();
  col->name = QStringLiteral("All");
  col->datatype = QStringLiteral("-");
  col->nall = col->n = n;
  col->vec.setlength(n + 1);
  for (int i = 1; i <= n; ++i)
    col->vec[i] = 1 + (i * 7919 % 1000) / 10.0;
  set->columnlist.push_back(std::move(col));
  set->numcolumns = 1;
  return set;
}

void run(benchmark::State& state, const char* type, int B) {
  TunisummaryForm window(nullptr);
  window.columns = onecolumn(static_cast<int>(state.range(0)));
  window.bootComb->setCurrentText(QString::fromLatin1(type));
  window.bootnNumber->setvalue(B);
  window.bootCheck->blockSignals(true);
  window.bootCheck->setChecked(true);
  window.bootCheck->blockSignals(false);
  setrandomseed(-2);
  for (auto _ : state)
    window.compute();
}

void BM_percentilebootstrap(benchmark::State& state) { run(state, "Percentile", 9999); }
BENCHMARK(BM_percentilebootstrap)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// With 1 replicate the jackknife is nearly all the work.
void BM_bcajackknife(benchmark::State& state) { run(state, "BCa", 1); }
BENCHMARK(BM_bcajackknife)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
