// main of the benchmarks whose windows need an application: they run without a screen.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

namespace lumo {

inline int guibenchmain(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace lumo
