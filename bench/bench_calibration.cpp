// The whole WA-PLS computation of the window: the fit on all modern samples and one leave-one-out fit
// per sample, 5 components, 500 modern samples x 100 taxa with unimodal responses along a gradient.
// The dissimilarities of the modern analog window with Bray-Curtis: 1000 modern samples x 100 taxa
// against each other and 100 downcore samples against them.
// CABFAC's "Leave one out": the whole model rebuilt for each of 200 samples x 30 taxa, 4 factors.
// The weighted-averaging windows at 10^4 modern samples x 89 taxa: the leave-one-out fits one after
// another on one core, and the window's background task (the fits on all cores), with the time the
// UI thread spends starting it (ui_ms) and taking its hand-over (handover_ms); Stop after a second,
// and the time until its work has ended (stop_ms). The CABFAC window the same way, its leave-one-out
// on 4,000 samples x 30 taxa. bench/wa_loo.R times the same leave-one-out fits in R on the table that
// LUMO_WA_EXPORT names.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

#include "analyses/calibration/analogmeasures.h"
#include "analyses/calibration/cabfacUnit.h"
#include "analyses/calibration/cabfacfile.h"
#include "analyses/calibration/matUnit.h"
#include "analyses/calibration/waPLSUnit.h"
#include "analyses/calibration/waUnit.h"
#include "app/pooltask.h"
#include "guibench.h"

using namespace lumo;

namespace {

TarrayDD gradientdata(int n, int ntax, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> position(0, 30);
  std::poisson_distribution<int> noise(2);
  TarrayDD a(n + 1, ntax + 2);
  TarrayD optimum(ntax + 1);
  for (int k = 1; k <= ntax; ++k)
    optimum[k] = position(gen);
  for (int i = 1; i <= n; ++i) {
    const double e = position(gen);
    a[i][1] = e;
    for (int k = 1; k <= ntax; ++k)
      a[i][k + 1] = std::round(50 * std::exp(-(e - optimum[k]) * (e - optimum[k]) / 18)) + noise(gen);
  }
  return a;
}

void BM_waplscompute(benchmark::State& state) {
  const int n = 500, ntax = 100, ncomp = 5;
  const TarrayDD a = gradientdata(n, ntax, 1);
  for (auto _ : state) {
    Twaplsfit fit, scratch;
    computepls(a, n, 0, ntax, 0, ncomp, fit);
    double s = 0;
    for (int i = 1; i <= n; ++i)
      s += computepls(a, n, 0, ntax, i, ncomp, scratch);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_waplscompute)->Unit(benchmark::kMillisecond)->Iterations(3);

// The proportions of the rows of a, taxa in columns 2..ntax + 1, as rows 1..n of a matrix of taxa.
TarrayDD taxonproportions(const TarrayDD& a, int n, int ntax) {
  TarrayDD p(n + 1, ntax + 1);
  for (int i = 1; i <= n; ++i) {
    double s = 0;
    for (int k = 1; k <= ntax; ++k)
      s += a[i][k + 1];
    for (int k = 1; k <= ntax; ++k)
      p[i][k] = a[i][k + 1] / s;
  }
  return p;
}

// The analogue window's dissimilarities: the modern pairs and the downcore samples against them.
void BM_matnewdistance(benchmark::State& state) {
  const int nmod = 1000, npal = 100, ntax = 100, braycurtis = 7;
  const TarrayDD modern = taxonproportions(gradientdata(nmod, ntax, 2), nmod, ntax);
  const TarrayDD pal = taxonproportions(gradientdata(npal, ntax, 3), npal, ntax);
  TarrayDD moddist(nmod + 1, nmod + 1), crossdist(npal + 1, nmod + 1);
  for (auto _ : state) {
    matdissimilarity(braycurtis, moddist, modern, modern, nmod, nmod, ntax);
    matdissimilarity(braycurtis, crossdist, pal, modern, npal, nmod, ntax);
    benchmark::DoNotOptimize(moddist[nmod][1]);
  }
}
BENCHMARK(BM_matnewdistance)->Unit(benchmark::kMillisecond);

void BM_cabfacleaveoneout(benchmark::State& state) {
  const int n = 200, ntax = 30;
  const TarrayDD a = gradientdata(n, ntax, 3);
  // bench/cabfac_loo.R times the same folds in R on this table (environment first, then the taxa).
  if (const char* path = std::getenv("LUMO_CABFAC_EXPORT")) {
    std::ofstream out(path);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= ntax + 1; ++j)
        out << a[i][j] << (j <= ntax ? '\t' : '\n');
  }
  for (auto _ : state) {
    TarrayD recon = cabfaccrossvalidate(a, n, ntax, 4, 1);
    benchmark::DoNotOptimize(recon.data());
  }
}
BENCHMARK(BM_cabfacleaveoneout)->Unit(benchmark::kMillisecond)->Iterations(3);

// The window's copy of a selection of n modern samples and npal downcore ones.
Tcalibcopy calibcopy(int n, int npal, int ntax) {
  auto arr = std::make_shared<Tmyarray>();
  const TarrayDD modern = gradientdata(n, ntax, 4), downcore = gradientdata(npal, ntax, 5);
  arr->numrows = n + npal;
  arr->numcolumns = ntax + 1;
  arr->arr = TarrayDD(n + npal + 1, ntax + 2);
  arr->rowcolors = TarrayCol(n + npal + 1);
  arr->group1nums = TarrayI(n + npal + 1);
  arr->colnames << QStringLiteral("Temp");
  for (int k = 1; k <= ntax; ++k)
    arr->colnames << QStringLiteral("T%1").arg(k);
  for (int i = 1; i <= n + npal; ++i) {
    arr->rownames << QStringLiteral("r%1").arg(i);
    arr->rowsymbols << QStringLiteral("Dot");
    for (int j = 1; j <= ntax + 1; ++j)
      arr->arr[i][j] = i <= n ? modern[i][j] : downcore[i - n][j];
    if (i > n) arr->arr[i][1] = missingvalue;
  }
  return {arr, {ntax, n, npal}};
}

constexpr int windowrows = 10000, windowtaxa = 89;

void BM_waforeground(benchmark::State& state) {
  const Tcalibcopy c = calibcopy(windowrows, 100, windowtaxa);
  const Tcalibsizes& s = c.sizes;
  if (const char* path = std::getenv("LUMO_WA_EXPORT")) {
    std::ofstream out(path);
    for (int i = 1; i <= s.nmod; ++i)
      for (int j = 1; j <= s.ntax + 1; ++j)
        out << c.arr->arr[i][j] << (j <= s.ntax ? '\t' : '\n');
  }
  for (auto _ : state) {
    Twafit fit;
    computewa(c.arr->arr, s.nmod, s.npal, s.ntax, 0, true, fit);
    double sum = 0;
    for (int i = 1; i <= s.nmod; ++i)
      sum += computewa(c.arr->arr, s.nmod, s.npal, s.ntax, i, true, fit);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_waforeground)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_waplsforeground(benchmark::State& state) {
  const Tcalibcopy c = calibcopy(windowrows, 100, windowtaxa);
  const Tcalibsizes& s = c.sizes;
  for (auto _ : state) {
    Twaplsfit fit, scratch;
    computepls(c.arr->arr, s.nmod, s.npal, s.ntax, 0, 1, fit);
    double sum = 0;
    for (int i = 1; i <= s.nmod; ++i)
      sum += computepls(c.arr->arr, s.nmod, s.npal, s.ntax, i, 1, scratch);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_waplsforeground)->Unit(benchmark::kMillisecond)->Iterations(1);

template <class Form>
void weightedrun(benchmark::State& state) {
  Form w(nullptr);
  w.input = calibcopy(windowrows, 100, windowtaxa);
  windowrun(
      state, w, [&] { w.compute(); }, state.range(0) == 1);
}

void BM_watask(benchmark::State& state) { weightedrun<TwaForm>(state); }
BENCHMARK(BM_watask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
void BM_waplstask(benchmark::State& state) { weightedrun<TwaPLSForm>(state); }
BENCHMARK(BM_waplstask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The CABFAC window on a new selection with "Leave one out" chosen: eigenanalysis, rotation, fit
// and the 4,000 refits.
void BM_cabfactask(benchmark::State& state) {
  TcabfacForm w(nullptr);
  w.crossvalCombo->setCurrentIndex(1);
  std::shared_ptr<const Tmyarray> selection = calibcopy(4000, 0, 30).arr;
  windowrun(
      state, w, [&] { w.open(selection, true); }, state.range(0) == 1);
}
BENCHMARK(BM_cabfactask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Reconstruction from CABFAC: the reading of a transfer-function file of state.range(0) training
// samples x 100 taxa (10^7 values, the most a file may hold, at 10^5) and the reconstruction of 10^5
// samples, the work of the window's background task.
void BM_cabfacreconstruction(benchmark::State& state) {
  const int M = static_cast<int>(state.range(0)), N = 100, n = 100000;
  const TarrayDD a = gradientdata(M, N, 6);
  std::vector<int> all(static_cast<std::size_t>(M));
  std::iota(all.begin(), all.end(), 1);
  Tcabfacmodel m;
  TarrayD env;
  cabfactraining(a, N, all, m, env);
  cabfaceigen(m, true);
  cabfacrotate(m, 4);
  TarrayD fitted;
  cabfacfit(m, env, fitted, true);
  const QString text = cabfacfiletext(m);
  const TarrayDD rows = gradientdata(n, N, 7);
  TarrayDD taxa(n + 1, N + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= N; ++j)
      taxa[i][j] = rows[i][j + 1];
  for (auto _ : state) {
    Tcabfacfile f;
    if (readcabfacfile(text, N, f) != cabfacread::ok) state.SkipWithError("file not read");
    TarrayD recon = cabfacreconstruct(f, taxa, n);
    benchmark::DoNotOptimize(recon.data());
  }
}
BENCHMARK(BM_cabfacreconstruction)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
