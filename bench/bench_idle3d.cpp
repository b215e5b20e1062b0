// An open 3-D view that nobody touches should cost next to nothing: each window is opened on a small
// table, left to draw its first frames, and the process's processor time (all its threads, the
// renderer's among them) is then counted over a span of idle time, as a share of one core.
//
//   scripts/xvfbtest.sh build/bench_idle3d [--idle=5]
//
// The views draw only on a display with OpenGL, hence the X server of the wrapper.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <set>

#include "app/application.h"
#include "app/mainUnit.h"
#include "app/startup.h"
#include "support/workbench.h"

namespace {

double idleseconds = 5;

double processorseconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// The event loop run for that long, as the program's own loop would be while the user looks.
void runevents(lumo::test::workbench& bench, double seconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < qint64(seconds * 1000)) {
    bench.processevents();
    QThread::msleep(10);
  }
}

// Four rows of three columns, as a 3-D scatter or a surface takes them.
const char* const table = "\t-\t-\t-\nname\tx\ty\tz\nr1\t0\t0\t0\nr2\t1\t2\t3\nr3\t2\t1\t1\nr4\t3\t3\t0";

void idle3d(benchmark::State& state, QString path) {
  for (auto _ : state) {
    lumo::test::workbench bench;
    bench.fill(QString::fromLatin1(table), lumo::namecol, lumo::typerow);
    bench.mainform().fixgrid();
    std::set<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
      before.insert(w);
    bench.select("all");
    bench.command(path);
    bench.waitidle(20000);
    // The first frames, the scene's textures and the shaders, are not what is measured.
    runevents(bench, 2);
    const double start = processorseconds();
    QElapsedTimer clock;
    clock.start();
    runevents(bench, idleseconds);
    const double used = processorseconds() - start, spent = double(clock.elapsed()) / 1000;
    state.counters["idle_cpu_percent"] = 100 * used / spent;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!before.count(w) && w->isWindow()) w->close();
    bench.processevents();
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--idle=", 0) == 0) idleseconds = std::max(1.0, std::atof(argv[i] + 7));
  lumo::Tapplication app(argc, argv);
  lumo::installnumlibhook();
  lumo::installgraphhooks();
  for (const char* path : {"Plot/3D plots/Scatter/bubble/line", "Plot/3D plots/Surface plot"})
    benchmark::RegisterBenchmark(path, idle3d, QString::fromLatin1(path))
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
