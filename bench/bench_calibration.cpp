// The whole WA-PLS computation of the window: the fit on all modern samples and one leave-one-out fit
// per sample, 5 components, 500 modern samples x 100 taxa with unimodal responses along a gradient.
// The dissimilarities of the modern analog window with Bray-Curtis: 1000 modern samples x 100 taxa
// against each other and 100 downcore samples against them.
// CABFAC's "Leave one out": the whole model rebuilt for each of 200 samples x 30 taxa, 4 factors.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>

#include "analyses/calibration/cabfacUnit.h"
#include "analyses/calibration/matUnit.h"
#include "analyses/calibration/waPLSUnit.h"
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

void BM_matnewdistance(benchmark::State& state) {
  const int nmod = 1000, npal = 100, ntax = 100;
  TmatForm w(nullptr);
  w.corrCombo->setCurrentText(QStringLiteral("Bray-Curtis"));  // no copy yet: nothing is computed
  w.nmod = nmod;
  w.npal = npal;
  w.ntax = ntax;
  w.modernarr = taxonproportions(gradientdata(nmod, ntax, 2), nmod, ntax);
  w.palarr = taxonproportions(gradientdata(npal, ntax, 3), npal, ntax);
  for (auto _ : state) {
    w.newdistance();
    benchmark::DoNotOptimize(w.moddist[nmod][1]);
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

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
