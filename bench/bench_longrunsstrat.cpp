// The ranking-scaling and unitary associations windows, which compute as background tasks, at the
// sizes users have: per window the UI thread's share of a run (ui_ms to start it, handover_ms to
// show it, freeze_ms the longest the event loop stood still), the whole run to its hand-over (wall
// time), and with Arg 1 Stop after a second and the time until the work has ended (stop_ms).
// windowrun in guibench.h measures them. The stratigraphic chart computes nothing of weight: what
// takes its time is drawing, which stays on the UI thread; its redraw at 10^5 levels is measured.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "analyses/stratigraphy/rankingUnit.h"
#include "analyses/stratigraphy/stratchartUnit.h"
#include "analyses/stratigraphy/unitaryUnit.h"
#include "app/application.h"
#include "app/mainUnit.h"
#include "app/startup.h"
#include "guibench.h"
#include "support/workbench.h"

using namespace lumo;

namespace {

QStringList names(const char* stem, int n) {
  QStringList l;
  for (int i = 1; i <= n; ++i)
    l << QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(i);
  return l;
}

// wells by events, each event at its own depth give or take a few places, about one in eight
// missing (level 0).
TmyarrayP wells(int M, int N) {
  auto a = std::make_unique<Tmyarray>();
  a->numrows = M;
  a->numcolumns = N;
  a->arr = TarrayDD(M + 1, N + 1);
  for (int w = 1; w <= M; ++w)
    for (int e = 1; e <= N; ++e) {
      const int h = (e * 7919 + w * 104729 + e * w * 31) % 1009;
      a->arr[w][e] = h % 8 == 0 ? 0 : e + 10 + h % 7;
    }
  a->rownames = names("w", M);
  a->colnames = names("E", N);
  return a;
}

// 3,000 events in 300 wells.
void BM_rankingwindow(benchmark::State& state) {
  TrankingForm w(nullptr);
  w.arr = wells(300, 3000);
  windowrun(state, w, [&] { w.goButtonClick(); });
}
BENCHMARK(BM_rankingwindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// sections of rows samples each of taxa taxa, the section its group: taxon t ranges around row
// 2t/3 of every section, and is seen where a fixed hash says so.
TmyarrayP samples(int sections, int rows, int taxa) {
  auto a = std::make_unique<Tmyarray>();
  const int R = sections * rows;
  a->numrows = R;
  a->numcolumns = taxa;
  a->arr = TarrayDD(R + 1, taxa + 1);
  a->group1nums = TarrayI(R + 1);
  for (int r = 1; r <= R; ++r) {
    const int section = (r - 1) / rows, row = (r - 1) % rows;
    a->group1nums[r] = section + 1;
    for (int t = 1; t <= taxa; ++t) {
      const bool inrange = std::abs(row - (2 * t / 3) % rows) < 12;
      a->arr[r][t] = inrange && (r * 7919 + t * 104729) % 13 < 9 ? 1 : 0;
    }
  }
  a->group1names = names("S", sections);
  a->numgroups = 1;
  a->numgroups1 = sections;
  a->rownames = names("r", R);
  a->colnames = names("t", taxa);
  return a;
}

// 1,000 taxa in 30 sections of 200 samples.
void BM_unitarywindow(benchmark::State& state) {
  TunitaryForm w(nullptr);
  w.arr = samples(30, 200, 1000);
  for (const QString& name : w.arr->group1names)
    w.sectionListBox->addItem(name);
  w.sectionListBox->selectAll();
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_unitarywindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 10^5 levels (depth 1 to 10^5) and 94 data columns, one panel for each of panels columns: the whole
// chart drawn anew with its scale reset, as a change of the level range or a panel does; open_ms the
// command taking the selection and showing the chart, panels_ms adding the panels.
void BM_stratchartredraw(benchmark::State& state) {
  const int rows = 100000, columns = 94, panels = static_cast<int>(state.range(0));
  QString text = QStringLiteral("\t-"), names = QStringLiteral("name\tdepth");
  for (int c = 1; c <= columns; ++c) {
    text += QStringLiteral("\t-");
    names += QStringLiteral("\tv%1").arg(c);
  }
  text += QStringLiteral("\n") + names;
  for (int r = 1; r <= rows; ++r) {
    text += QStringLiteral("\nr%1\t%1").arg(r);
    for (int c = 1; c <= columns; ++c)
      text += QStringLiteral("\t%1").arg(std::sin(r * 0.001 * c) * 100 + c, 0, 'f', 3);
  }
  test::workbench bench;
  bench.fill(text, namecol, typerow);
  bench.mainform().fixgrid();
  bench.select(QStringLiteral("all"));
  QElapsedTimer clock;
  clock.start();
  bench.command(QStringLiteral("Stratigraphy/Stratigraphic chart"));
  state.counters["open_ms"] = clock.nsecsElapsed() / 1e6;
  TstratchartForm& chart = *stratchartForm();
  clock.restart();
  for (int p = 1; p <= panels; ++p) {
    bench.click(QStringLiteral("addgraphButton"));
    chart.graphs.back()->dataCombo->setCurrentIndex(p + 1);
  }
  state.counters["panels_ms"] = clock.nsecsElapsed() / 1e6;
  for (auto _ : state)
    chart.redrawchart(true);
}
BENCHMARK(BM_stratchartredraw)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return workbenchbenchmain(argc, argv, {}); }
