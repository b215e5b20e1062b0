// The superposition matrix of the taxa without marker beds: every ordered pair of 1000 taxa
// compared in each of 60 sections of 50 local maximal horizons (3000 in all), and the co-occurrence
// table of the same taxa. The Z4 cycles of a random co-occurrence graph of 200 taxa (edge
// probability 0.1), whose edge list goes to unitary_z4edges.txt for bench/unitary_z4.R; and the
// relation, cycle breaking and longest path of 1000 overlapping cliques. The biostratigraphic graph
// of those 1000 ranged taxa with their co-occurrences and superpositions drawn.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QFile>
#include <algorithm>
#include <cstdint>

#include "analyses/stratigraphy/unitaryUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "guibench.h"
#include "platform/dialogs.h"

using namespace lumo;

namespace {

// 1000 taxa ranging through stretches of 60 sections of 50 horizons each.
void rangedsections(TunitaryForm& window) {
  const int N = 1000, sections = 60, horizons = 50;
  window.arr = std::make_unique<Tmyarray>();
  for (int t = 1; t <= N; ++t)
    window.arr->colnames << QStringLiteral("t%1").arg(t);
  window.arr->numcolumns = N;
  window.BGB = std::make_unique<Tlevellist>();
  // Each taxon ranges through a stretch of each section, its ends drawn from a fixed generator.
  std::uint32_t h = 20261216;
  auto next = [&h](int n) {
    h = h * 1664525u + 1013904223u;
    return static_cast<int>((h >> 8) % static_cast<std::uint32_t>(n));
  };
  std::vector<std::pair<int, int>> range(static_cast<std::size_t>(N) + 1);
  for (int s = 1; s <= sections; ++s) {
    for (int t = 1; t <= N; ++t) {
      const int a = next(horizons), b = next(horizons);
      range[static_cast<std::size_t>(t)] =
          next(3) == 0 ? std::pair{-1, -1} : std::pair{std::min(a, b), std::max(a, b)};
    }
    for (int l = 0; l < horizons; ++l) {
      levelP level = newlevel(*window.BGB, s, l + 1, 0);
      level->orglevel = static_cast<std::int32_t>(window.BGB->size()) - 1;
      for (int t = 1; t <= N; ++t)
        if (range[static_cast<std::size_t>(t)].first <= l && l <= range[static_cast<std::size_t>(t)].second)
          includeset16(level->taxa, t);
    }
  }
  window.numsections = sections;
  window.numspecies = N;
}

void matrixfast(benchmark::State& state) {
  TunitaryForm window(nullptr);
  rangedsections(window);
  for (auto _ : state) {
    window.makematrix_A_fast(window.numspecies);
    benchmark::DoNotOptimize(window.BGD.data());
  }
}

// The co-occurrence table of those taxa: every pair compared in the sections both occur in, and a
// row for each pair found together.
void cooccurrences(benchmark::State& state) {
  TunitaryForm window(nullptr);
  rangedsections(window);
  window.makematrix_A_fast(window.numspecies);
  for (auto _ : state) {
    window.cooccurfillgrid();
    benchmark::DoNotOptimize(window.cooccurGrid->rowcount());
  }
  state.counters["rows"] = window.cooccurGrid->rowcount() - 1;
}

// Every pair of the 1000 taxa is a chord or a two-part relation: objects added in one pass and the
// graph drawn once, on the window's 472 x 392 bitmap.
void biostratgraph(benchmark::State& state) {
  TunitaryForm window(nullptr);
  rangedsections(window);
  window.makematrix_A_fast(window.numspecies);
  window.biostratarcCheck->setChecked(true);
  window.computed = true;
  for (auto _ : state) {
    window.graphbioplot();
    benchmark::DoNotOptimize(window.PaintBox3->graph()->bitmap.constBits());
  }
  state.counters["objects"] = static_cast<double>(window.PaintBox3->graph()->grobjects.size());
}

// The generator of the benchmarks, so that R reads the same graph.
struct lcg {
  std::uint32_t h;
  double uniform() {
    h = h * 1664525u + 1013904223u;
    return (h >> 8) / 16777216.0;
  }
};

void z4random(benchmark::State& state) {
  const int N = 200;
  TarrayII BGD(N + 1, N + 1, 0);
  lcg g{20261216};
  QByteArray edges;
  for (int i = 1; i <= N; ++i) {
    BGD[i][i] = -1;
    for (int j = i + 1; j <= N; ++j)
      if (g.uniform() < 0.1) {
        BGD[i][j] = BGD[j][i] = -1;
        edges += QByteArray::number(i) + ' ' + QByteArray::number(j) + '\n';
      }
  }
  QFile f(QStringLiteral("unitary_z4edges.txt"));
  if (f.open(QIODevice::WriteOnly)) f.write(edges);
  Tcooccurrence co;
  co.build(BGD, N);
  std::int64_t k = 0;
  for (auto _ : state) {
    k = countz4(co, [](std::int64_t, const Tz4cycle&) { return true; });
    benchmark::DoNotOptimize(k);
  }
  state.counters["cycles"] = static_cast<double>(k);
}

// 1000 cliques of five taxa each, clique c holding taxa 2c-1 .. 2c+3, so that neighbours overlap;
// taxon a lies below b once they no longer overlap, with a contradiction in one pair of fifty.
struct cliquerun {
  TunitaryForm window{nullptr};
  int N = 2003, M = 1000;
  cliquerun() {
    window.arr = std::make_unique<Tmyarray>();
    window.arr->numcolumns = N;
    window.BGE = std::make_unique<Tlevellist>();
    for (int c = 1; c <= M; ++c) {
      levelP l = newlevel(*window.BGE, 1, c, 0);
      for (int t = 2 * c - 1; t <= 2 * c + 3; ++t)
        includeset16(l->taxa, t);
    }
    window.BGD.setlength(N + 1, N + 1, 0);
    lcg g{7};
    for (int a = 1; a <= N; ++a)
      for (int b = 1; b <= N; ++b)
        if (std::abs(a - b) <= 4)
          window.BGD[a][b] = -1;
        else if (a < b && b - a < 60)
          (g.uniform() < 0.02 ? window.BGD[b][a] : window.BGD[a][b]) = 1 + static_cast<int>(3 * g.uniform());
  }
};

void cliquerelation(benchmark::State& state) {
  cliquerun r;
  for (auto _ : state)
    benchmark::DoNotOptimize(r.window.makematrix_h(r.N));
}

void cyclebreaking(benchmark::State& state) {
  cliquerun r;
  r.window.makematrix_h(r.N);
  std::int32_t incycle = 0;
  for (auto _ : state)
    incycle = r.window.connexe(r.N);
  state.counters["incycle"] = incycle;
}

// Messages of the run (cliques left unmerged) are not shown: nothing may wait for an answer.
class silent : public platform::dialoghandler {
public:
  void message(platform::msgkind, const QString&) override {}
  bool question(const QString&) override { return true; }
  bool inputquery(const QString&, const QString&, QString&) override { return false; }
  QString openfilename(const QString&, const QString&, const QString&) override { return {}; }
  QString savefilename(const QString&, const QString&, const QString&, QString&) override { return {}; }
  bool printdialog(QPrinter&) override { return false; }
  int execdialog(QDialog&) override { return 0; }
};

void longestpath(benchmark::State& state) {
  auto previous = platform::sethandler(std::make_unique<silent>());
  cliquerun r;
  r.window.makematrix_h(r.N);
  r.window.connexe(r.N);
  for (auto _ : state)
    benchmark::DoNotOptimize(r.window.maximumpath(r.N));
  state.counters["path"] = r.window.bghM;
  platform::sethandler(std::move(previous));
}

}  // namespace

BENCHMARK(matrixfast)->Unit(benchmark::kMillisecond);
BENCHMARK(cooccurrences)->Unit(benchmark::kMillisecond);
BENCHMARK(biostratgraph)->Unit(benchmark::kMillisecond);
BENCHMARK(z4random)->Unit(benchmark::kMillisecond);
BENCHMARK(cliquerelation)->Unit(benchmark::kMillisecond);
BENCHMARK(cyclebreaking)->Unit(benchmark::kMillisecond);
BENCHMARK(longestpath)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
