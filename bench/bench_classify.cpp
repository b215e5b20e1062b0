// Clustering and classification at the sizes that matter: DBSCAN on 10,000 rows of 5 variables
// (eps 1, MinPts 10) with the distance matrix and with the distances computed a row at a time as the
// window does, the naive Bayes leave-one-out pass on 20,000 rows of 10
// variables in 3 groups, and the k-nearest-neighbour leave-one-out pass on 10,000 rows with K = 5,
// on the matrix and a row at a time.
//
// The data are the standard normal deviates of normaldeviates.h; the classifiers' groups are the
// rows in turn (1, 2, 3, 1, ...), group g shifted by g / 2 in every variable.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "normaldeviates.h"
#include "numlib/classifiers.h"
#include "numlib/distancerows.h"
#include "numlib/distances.h"

using namespace lumo;
using lumo::bench::euclidean;
using lumo::bench::normaldata;

namespace {

TarrayI grouped(TarrayDD& x) {
  const auto m = static_cast<std::int32_t>(x.length() - 1), n = static_cast<std::int32_t>(x.width() - 1);
  TarrayI group(m + 1);
  for (std::int32_t i = 1; i <= m; ++i) {
    group[i] = (i - 1) % 3 + 1;
    for (std::int32_t j = 1; j <= n; ++j)
      x[i][j] += group[i] / 2.0;
  }
  return group;
}

// DBSCAN with eps and MinPts and the k-distances on n rows of m variables, on the rows distances(y) gives.
template <class Distances>
void dbscanpass(benchmark::State& state, const Distances& distances, std::int32_t n = 10000, std::int32_t m = 5,
                double eps = 1.0, std::int32_t minpts = 10) {
  const TarrayDD y = normaldata(n, m);
  std::int32_t clusters = 0, noise = 0;
  for (auto _ : state) {
    const auto held = distances(y);
    const Tdistancerows& d = held.rows();
    TarrayI labels;
    clusters = dbscan(d, eps, minpts, labels);
    const TarrayD k = kdistances(d, minpts);
    benchmark::DoNotOptimize(k.data());
    noise = 0;
    for (std::int32_t i = 1; i <= n; ++i)
      noise += labels[i] == -1;
  }
  state.counters["clusters"] = clusters;
  state.counters["noise"] = noise;
}

// The distance matrix with its rows.
struct matrixheld {
  TarrayDD d;
  Tmatrixrows r;
  explicit matrixheld(const TarrayDD& y) : d(euclidean(y)), r(d, static_cast<std::int32_t>(y.length() - 1)) {}
  matrixheld(const matrixheld&) = delete;  // r reads d
  const Tdistancerows& rows() const { return r; }
};
// The Euclidean distances computed a row at a time.
struct rowsheld {
  std::unique_ptr<Tdistancerows> r;
  explicit rowsheld(const TarrayDD& y) {
    std::int32_t err = 0;
    r = rowwisedistances(distanceindices()[0], y, static_cast<std::int32_t>(y.length() - 1),
                         static_cast<std::int32_t>(y.width() - 1), err);
  }
  const Tdistancerows& rows() const { return *r; }
};
// The same rows read in full, as before the k-d tree: every distance of every row.
class Treadall : public Tdistancerows {
public:
  explicit Treadall(const Tdistancerows& d) : d_(d) {}
  std::int32_t count() const override { return d_.count(); }
  const double* row(std::int32_t i, std::vector<double>& buffer) const override { return d_.row(i, buffer); }

private:
  const Tdistancerows& d_;
};
struct readallheld {
  rowsheld held;
  Treadall r;
  explicit readallheld(const TarrayDD& y) : held(y), r(held.rows()) {}
  readallheld(const readallheld&) = delete;  // r reads held
  const Tdistancerows& rows() const { return r; }
};

// The same as R's dbscan::dbscan(dist(Y), 1, 10) with the distances, and the k-distances.
void BM_dbscan10000x5(benchmark::State& state) {
  dbscanpass(state, [](const TarrayDD& y) { return matrixheld(y); });
}
// The same a row at a time, no matrix held.
void BM_dbscanrows10000x5(benchmark::State& state) {
  dbscanpass(state, [](const TarrayDD& y) { return rowsheld(y); });
}

void BM_naivebayesloo20000x10(benchmark::State& state) {
  TarrayDD x = normaldata(20000, 10);
  const TarrayI group = grouped(x);
  std::int32_t correct = 0;
  for (auto _ : state) {
    const Tnaivebayes nb(x, 20000, 10, group, 3);
    correct = nb.leaveoneoutcorrect();
  }
  state.counters["correct"] = correct;
}

// DBSCAN on 100,000 rows of 10 variables, eps 1.5 and MinPts 20 (about the window's own: a tenth of the largest distance, twice the variables), with the k-distances: through the
// k-d tree, and reading every distance (bench/dbscan_knn.R times R's dbscan and kNNdist on the same
// rows: 295 s of one core here, with the same one cluster and 24,671 noise rows).
void BM_dbscanrows100000x10(benchmark::State& state) {
  dbscanpass(state, [](const TarrayDD& y) { return rowsheld(y); }, 100000, 10, 1.5, 20);
}
void BM_dbscanreadall100000x10(benchmark::State& state) {
  dbscanpass(state, [](const TarrayDD& y) { return readallheld(y); }, 100000, 10, 1.5, 20);
}

// The window's default eps, a tenth of the largest distance, of the same rows.
void BM_dbscanlargest100000x10(benchmark::State& state) {
  const TarrayDD y = normaldata(100000, 10);
  const rowsheld held(y);
  double largest = 0;
  for (auto _ : state)
    largest = largestdistance(held.rows());
  state.counters["largest"] = largest;
}

// The k-nearest-neighbour leave-one-out pass with K = 5 on n rows of m variables, through the
// k-d tree or reading every distance (FNN's knn.cv in bench/dbscan_knn.R, plain vote: 27 s here).
template <bool tree>
void knnloopass(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0)), m = static_cast<std::int32_t>(state.range(1));
  TarrayDD x = normaldata(n, m);
  const TarrayI group = grouped(x);
  std::int32_t correct = 0;
  for (auto _ : state) {
    std::int32_t err = 0;
    const std::unique_ptr<Tdistancerows> d = rowwisedistances(distanceindices()[0], x, n, m, err);
    const Treadall all(*d);
    Tknnclassifier knn(tree ? static_cast<const Tdistancerows&>(*d) : all, group, 3);
    correct = knn.leaveoneoutcorrect(5, knnweighting::dudani);
  }
  state.counters["correct"] = correct;
}

void BM_knnloo10000k5(benchmark::State& state) {
  TarrayDD x = normaldata(10000, 5);
  const TarrayI group = grouped(x);
  const TarrayDD d = euclidean(x);
  std::int32_t correct = 0;
  for (auto _ : state) {
    Tknnclassifier knn(d, 10000, group, 3);
    correct = knn.leaveoneoutcorrect(5, knnweighting::dudani);
  }
  state.counters["correct"] = correct;
}

void BM_knnrowsloo10000k5(benchmark::State& state) {
  TarrayDD x = normaldata(10000, 5);
  const TarrayI group = grouped(x);
  std::int32_t correct = 0;
  for (auto _ : state) {
    std::int32_t err = 0;
    const std::unique_ptr<Tdistancerows> d = rowwisedistances(distanceindices()[0], x, 10000, 5, err);
    Tknnclassifier knn(*d, group, 3);
    correct = knn.leaveoneoutcorrect(5, knnweighting::dudani);
  }
  state.counters["correct"] = correct;
}

}  // namespace

BENCHMARK(BM_dbscan10000x5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_dbscanrows10000x5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_naivebayesloo20000x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_knnloo10000k5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_knnrowsloo10000k5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dbscanrows100000x10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_dbscanlargest100000x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dbscanreadall100000x10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_TEMPLATE(knnloopass, true)->Args({100000, 5})->Args({100000, 10})->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(knnloopass, false)->Args({100000, 5})->Unit(benchmark::kMillisecond)->Iterations(1);
