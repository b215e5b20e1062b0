#include "numlib/lapack.h"

#include <lapacke.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "numlib/parallelfor.h"

namespace lumo {

namespace lapack {

// Transposes the leading n x n block of rows and columns 1..n in place, a block at a time so that
// both rows and columns are read a cache line at a time.
void transposesquare(TarrayDD& v, int n) {
  constexpr int block = 32;
  for (int i0 = 1; i0 <= n; i0 += block)
    for (int j0 = i0; j0 <= n; j0 += block) {
      const int i1 = std::min(n, i0 + block - 1), j1 = std::min(n, j0 + block - 1);
      for (int i = i0; i <= i1; i++)
        for (int j = std::max(j0, i + 1); j <= j1; j++)
          std::swap(v[i][j], v[j][i]);
    }
}

// Library calls a stopped task has left behind, still running on threads of their own.
std::atomic<int> abandoned{0};

// One decomposition on a thread of its own, holding everything it reads and writes, so that the
// caller may leave it (its progress throwing) and it ends on its own without touching freed memory.
struct Tcall {
  TarrayDD a, v;
  TarrayD d;
  int n = 0, first = 1, last = 0;
  bool ok = false, done = false;
  std::mutex lock;
  std::condition_variable finished;
};

}  // namespace lapack

bool lapackallowed() { return !inparallelfor(); }

bool lapackidle(int timeoutms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
  while (lapack::abandoned.load() > 0) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool lapackeigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v,
                 const std::function<void(double, double)>& progress, int first, int last) {
  if (!progress || n < 1) return lapackeigen(a, n, d, v, first, last);
  auto call = std::make_shared<lapack::Tcall>();
  call->a = std::move(a);
  call->n = n;
  call->first = first;
  call->last = last;
  std::thread worker([call] {
    const bool ok = lapackeigen(call->a, call->n, call->d, call->v, call->first, call->last);
    std::lock_guard<std::mutex> hold(call->lock);
    call->ok = ok;
    call->done = true;
    call->finished.notify_all();
  });
  // The library tells nothing of its steps: the bar follows the time against the time the order
  // should take, never reaching its end before the call does.
  const double expected = std::max(0.2, 3e-10 * double(n) * n * n);
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> hold(call->lock);
  while (!call->done) {
    call->finished.wait_for(hold, std::chrono::milliseconds(40));
    if (call->done) break;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    hold.unlock();
    try {
      progress(1 - std::exp(-seconds / expected), 1);
    } catch (...) {
      ++lapack::abandoned;
      std::thread finishing([call, worker = std::move(worker)]() mutable {
        worker.join();
        --lapack::abandoned;
      });
      finishing.detach();
      throw;
    }
    hold.lock();
  }
  hold.unlock();
  worker.join();
  d = std::move(call->d);
  v = std::move(call->v);
  return call->ok;
}

bool lapackeigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, int first, int last) {
  const bool all = first > last;
  if (all) {
    first = 1;
    last = n;
  }
  const int count = std::max(0, last - first + 1);
  d.setlength(n + 1);
  if (all && (v.length() < n + 1 || v.width() < n + 1)) v.setlength(n + 1, n + 1);
  if (!all) v.setlength(n + 1, count + 1);
  if (n < 1 || count == 0) return true;
  // Rows of a are columns of LAPACK's column-major view (the matrix is symmetric), the row stride
  // skipping the unused row and column 0. All vectors come back as rows of v's storage; a few go to
  // a column-major block of their own.
  std::vector<lapack_int> support(2 * static_cast<std::size_t>(std::max(count, 1)));
  std::vector<double> block(all ? 0 : static_cast<std::size_t>(n) * count);
  double* z = all ? &v[1][1] : block.data();
  const lapack_int ldz = all ? static_cast<lapack_int>(v.width()) : n;
  lapack_int found = 0;
  const lapack_int info = LAPACKE_dsyevr(LAPACK_COL_MAJOR, 'V', all ? 'A' : 'I', 'L', n, &a[1][1],
                                         static_cast<lapack_int>(a.width()), 0, 0, first, last, 0, &found,
                                         &d[1], z, ldz, support.data());
  if (info != 0 || found != count) return false;
  if (all) {
    lapack::transposesquare(v, n);
  } else {
    for (int k = 1; k <= count; k++)
      for (int i = 1; i <= n; i++)
        v[i][k] = block[static_cast<std::size_t>(k - 1) * n + (i - 1)];
    for (int k = count + 1; k <= n; k++)
      d[k] = 0;
  }
  return true;
}

bool lapacksingular(const TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v) {
  const int k = std::min(m, n);
  w.setlength(n + 1);
  v.setlength(n + 1, n + 1);
  if (k < 1) return true;
  // The column-major copy LAPACK works on: each column contiguous.
  std::vector<double> c(static_cast<std::size_t>(m) * n);
  for (int i = 1; i <= m; i++) {
    const double* row = a[i];
    for (int j = 1; j <= n; j++)
      c[static_cast<std::size_t>(j - 1) * m + (i - 1)] = row[j];
  }
  std::vector<double> vt(static_cast<std::size_t>(n) * n), superb(static_cast<std::size_t>(k));
  double unused = 0;
  const lapack_int info = LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'N', 'A', m, n, c.data(), m, &w[1], &unused, 1,
                                         vt.data(), n, superb.data());
  if (info != 0) return false;
  // Row r of V^T is singular vector r.
  for (int r = 1; r <= n; r++)
    for (int i = 1; i <= n; i++)
      v[i][r] = vt[static_cast<std::size_t>(i - 1) * n + (r - 1)];
  for (int r = k + 1; r <= n; r++)
    w[r] = 0;
  return true;
}

void orientcolumns(TarrayDD& v, int rows, int cols, TarrayDD* partner, int partnerrows) {
  for (int k = 1; k <= cols; k++) {
    int top = 1;
    double largest = -1;
    for (int i = 1; i <= rows; i++)
      if (const double m = std::fabs(v[i][k]); m > largest) {
        largest = m;
        top = i;
      }
    if (rows < 1 || v[top][k] >= 0) continue;
    for (int i = 1; i <= rows; i++)
      v[i][k] = -v[i][k];
    if (partner)
      for (int i = 1; i <= partnerrows; i++)
        (*partner)[i][k] = -(*partner)[i][k];
  }
}

}  // namespace lumo
