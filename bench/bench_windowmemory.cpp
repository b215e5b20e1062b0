// A window frees what it made when it closes: every command window is opened on a small table and
// closed again 20 times, and the resident memory after the last close is compared with that after
// the first. A window whose memory grows by more than 5 MB is reported and fails its run.
//
//   build/bench_windowmemory [--benchmark_filter=PCA] [--opens=20]
//
// Offscreen by default; the 3-D views and the map draw only on a display with OpenGL:
//   scripts/xvfbtest.sh build/bench_windowmemory
// Each window's line gives first_MB, growth_MB and heap_growth_MB: the objects still in use. Growth
// in the resident memory without growth in use is what the OpenGL driver or the browser keep.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmapCache>
#include <QPointer>
#include <cstdio>
#include <fstream>
#include <set>

#include "app/application.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "app/menutable.h"
#include "app/startup.h"
#include "support/workbench.h"

namespace {

int opens = 20;
constexpr double limitmb = 5;
struct Tleak {
  std::string path;
  double resident, heap;
};
std::vector<Tleak> leaks;

// Resident memory, after the allocator has handed back what is free. The style's cache of drawn
// controls is emptied first: it is bounded (10 MB) and fills as windows are painted, whichever.
double residentmb() {
  QPixmapCache::clear();
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What the allocator holds in use: the objects still alive, wherever the pages went. A window whose
// resident memory grows while this does not keeps nothing of its own; the growth is in what the
// libraries map beside the heap (the OpenGL driver's contexts and buffers, the browser's).
double heapinusemb() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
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
    const double first = residentmb(), firstheap = heapinusemb();
    for (int k = 2; k <= opens; ++k)
      openandclose(bench, path, before);
    const double last = residentmb();
    state.counters["first_MB"] = first;
    state.counters["growth_MB"] = last - first;
    state.counters["heap_growth_MB"] = heapinusemb() - firstheap;
    if (last - first > limitmb) {
      leaks.push_back({path.toStdString(), last - first, heapinusemb() - firstheap});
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
  // As the program starts: the browser shares the OpenGL contexts and is told how to start.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  lumo::preparewebengine(lumo::currentwebenginehost());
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
  for (const Tleak& l : leaks)
    std::printf("leaks: %s grew by %.1f MB over %d opens (objects in use: %+.1f MB)\n", l.path.c_str(),
                l.resident, opens, l.heap);
  return leaks.empty() ? 0 : 1;
}
