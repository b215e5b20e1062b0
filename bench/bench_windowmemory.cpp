// A window frees what it made when it closes: every command window is opened on a small table and
// closed again 20 times, and the resident memory after the last close is compared with that after
// the first. A window whose memory grows by more than 5 MB is reported and fails its run.
//
//   build/bench_windowmemory [--benchmark_filter=PCA] [--opens=20]
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <fstream>
#include <set>

#include "app/application.h"
#include "app/mainUnit.h"
#include "app/menutable.h"
#include "app/startup.h"
#include "support/workbench.h"

namespace {

int opens = 20;
constexpr double limitmb = 5;
std::vector<std::pair<std::string, double>> leaks;

// Resident memory, after the allocator has handed back what is free.
double residentmb() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Twelve rows of four positive columns: every numeric window takes it.
QString table() {
  QString s = "\t-\t-\t-\t-\nname\ta\tb\tc\td";
  for (int r = 1; r <= 12; ++r) {
    s += QString("\nr%1").arg(r);
    for (int c = 1; c <= 4; ++c)
      s += QString("\t%1").arg(1 + (r * 7 + c * 3) % 11 + 0.25 * c);
  }
  return s;
}

std::set<QWidget*> toplevels() {
  std::set<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    out.insert(w);
  return out;
}

void openandclose(lumo::test::workbench& bench, const QString& path, const std::set<QWidget*>& before) {
  bench.select("all");
  bench.command(path);
  bench.waitidle(20000);
  bench.processevents();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!before.count(w) && w->isWindow()) w->close();
  bench.processevents();
  // Windows that only hide on close are the same window next time; those are not the question here.
}

void windowmemory(benchmark::State& state, QString path) {
  for (auto _ : state) {
    lumo::test::workbench bench;
    bench.fill(table(), lumo::namecol, lumo::typerow);
    bench.mainform().fixgrid();
    const std::set<QWidget*> before = toplevels();
    openandclose(bench, path, before);
    const double first = residentmb();
    for (int k = 2; k <= opens; ++k)
      openandclose(bench, path, before);
    const double last = residentmb();
    state.counters["first_MB"] = first;
    state.counters["growth_MB"] = last - first;
    if (last - first > limitmb) {
      leaks.emplace_back(path.toStdString(), last - first);
      state.SkipWithError("resident memory grew by more than 5 MB");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Offscreen unless a display is asked for (the 3-D views build their scene only on one).
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--opens=", 0) == 0) opens = std::max(2, std::atoi(argv[i] + 8));
  lumo::Tapplication app(argc, argv);
  lumo::installnumlibhook();
  lumo::installgraphhooks();
  for (const lumo::Tmenuitem& item : lumo::menutable())
    if (item.run.kind == lumo::Tmenuaction::window && item.run.execute)
      benchmark::RegisterBenchmark(item.path().toStdString().c_str(), windowmemory, item.path())
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [path, mb] : leaks)
    std::printf("leaks: %s grew by %.1f MB over %d opens\n", path.c_str(), mb, opens);
  return leaks.empty() ? 0 : 1;
}
