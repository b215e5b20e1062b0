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

// Whether a call on a thread of its own has ended.
struct Tcallstate {
  bool done = false;
  std::mutex lock;
  std::condition_variable finished;
};

// Runs body on a thread of its own while progress is told the time gone against the expected
// seconds. body holds everything it reads and writes, so that when progress throws (the task
// stopped) the exception goes on at once and the call ends on its own, unseen.
void detachedcall(std::function<void()> body, double expected, const std::function<void(double, double)>& progress) {
  auto state = std::make_shared<Tcallstate>();
  std::thread worker([state, body = std::move(body)] {
    body();
    std::lock_guard<std::mutex> hold(state->lock);
    state->done = true;
    state->finished.notify_all();
  });
  // The library tells nothing of its steps: the bar follows the time, never reaching its end
  // before the call does.
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> hold(state->lock);
  while (!state->done) {
    state->finished.wait_for(hold, std::chrono::milliseconds(40));
    if (state->done) break;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    hold.unlock();
    try {
      progress(1 - std::exp(-seconds / expected), 1);
    } catch (...) {
      ++abandoned;
      std::thread finishing([worker = std::move(worker)]() mutable {
        worker.join();
        --abandoned;
      });
      finishing.detach();
      throw;
    }
    hold.lock();
  }
  hold.unlock();
  worker.join();
}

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
  struct Tcall {
    TarrayDD a, v;
    TarrayD d;
    bool ok = false;
  };
  auto call = std::make_shared<Tcall>();
  call->a = std::move(a);
  lapack::detachedcall(
      [call, n, first, last] { call->ok = lapackeigen(call->a, n, call->d, call->v, first, last); },
      std::max(0.2, 3e-10 * double(n) * n * n), progress);
  d = std::move(call->d);
  v = std::move(call->v);
  return call->ok;
}

bool lapacksingular(const TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v,
                    const std::function<void(double, double)>& progress) {
  if (!progress || std::min(m, n) < 1) return lapacksingular(a, m, n, w, v);
  struct Tcall {
    TarrayDD a, v;
    TarrayD w;
    bool ok = false;
  };
  auto call = std::make_shared<Tcall>();
  call->a = a;
  lapack::detachedcall([call, m, n] { call->ok = lapacksingular(call->a, m, n, call->w, call->v); },
                       std::max(0.2, 4e-10 * double(m) * n * n), progress);
  w = std::move(call->w);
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
