// Independent pieces of one computation on all cores. Each index of [0, count) is handed to body once,
// in an order nobody may rely on; body writes only what belongs to its index, so that the results are
// the same on any number of cores. A fault thrown by body ends the remaining work and reaches the
// caller (the first one thrown).
#pragma once

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace lumo {

// Called before each piece of work of a long computation with the pieces done and their total; it
// may end the computation by throwing.
using Tstepfunction = std::function<void(double done, double total)>;

// True while the calling thread runs a piece of a parallelfor; libraries with threads of their own
// run single-threaded there.
inline bool& inparallelfor() {
  thread_local bool inside = false;
  return inside;
}

// The cores this process may run on: those of its affinity mask where the system tells them (a
// program started under taskset or in a container limited to two cores gets two workers), else all.
inline int parallelcores() {
  static const int workers = [] {
    unsigned cores = std::thread::hardware_concurrency();
#if defined(__linux__)
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0)
      cores = static_cast<unsigned>(CPU_COUNT(&mask));
#endif
    return static_cast<int>(std::clamp(cores, 1u, 64u));
  }();
  return workers;
}

// A worker count set in place of the cores, 0 when none is: results that must not depend on the
// number of workers are checked on one, two and more workers than the machine has cores.
inline std::atomic<int>& parallelworkersset() {
  static std::atomic<int> workers{0};
  return workers;
}

// The workers parallelfor runs on: the count set, else the cores.
inline int parallelworkers() {
  const int set = parallelworkersset().load(std::memory_order_relaxed);
  return set > 0 ? set : parallelcores();
}

// While one lives, parallelfor runs on workers workers (1 to 64); the count before comes back after.
class Tparallelworkers {
public:
  explicit Tparallelworkers(int workers)
      : before_(parallelworkersset().exchange(std::clamp(workers, 1, 64))) {}
  ~Tparallelworkers() { parallelworkersset().store(before_); }
  Tparallelworkers(const Tparallelworkers&) = delete;
  Tparallelworkers& operator=(const Tparallelworkers&) = delete;

private:
  int before_;
};

template <class Body>
void parallelfor(std::int64_t count, Body&& body) {
  const int workers = static_cast<int>(std::min<std::int64_t>(parallelworkers(), count));
  if (workers <= 1) {
    for (std::int64_t i = 0; i < count; ++i)
      body(i);
    return;
  }
  std::atomic<std::int64_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr fault;
  std::mutex faultlock;
  auto run = [&] {
    bool& inside = inparallelfor();
    const bool outer = inside;
    inside = true;
    struct restore {
      bool& flag;
      bool value;
      ~restore() { flag = value; }
    } back{inside, outer};
    for (;;) {
      const std::int64_t i = next.fetch_add(1);
      if (i >= count || failed.load()) return;
      try {
        body(i);
      } catch (...) {
        std::lock_guard<std::mutex> hold(faultlock);
        if (!fault) fault = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(workers - 1));
  for (int t = 1; t < workers; ++t)
    threads.emplace_back(run);
  run();
  for (std::thread& t : threads)
    t.join();
  if (fault) std::rethrow_exception(fault);
}

// body(from, to) over the blocks [from, to) of [0, count), blocksize items each, on all cores, with
// step(blocks done, blocks) between rounds of two blocks a core, so that a stop is seen soon also
// where the program has fewer cores than the machine. The floating-point faults the blocks raise
// are raised on the calling thread as well, as the one loop would raise them there.
template <class Body>
void parallelblocks(std::int64_t count, std::int64_t blocksize, Body&& body, const Tstepfunction& step = {}) {
  constexpr int faults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  const std::int64_t blocks = count > 0 ? (count + blocksize - 1) / blocksize : 0;
  const std::int64_t round = std::max(1, parallelworkers()) * 2;
  const int before = std::fetestexcept(faults);
  std::atomic<int> raised{0};
  for (std::int64_t first = 0; first < blocks; first += round) {
    if (step) step(static_cast<double>(first), static_cast<double>(blocks));
    parallelfor(std::min(round, blocks - first), [&](std::int64_t k) {
      std::feclearexcept(faults);
      const std::int64_t from = (first + k) * blocksize;
      body(from, std::min(count, from + blocksize));
      raised.fetch_or(std::fetestexcept(faults));
    });
  }
  if (const int all = before | raised.load()) std::feraiseexcept(all);
}

// Batches of a serial computation (draws that must follow one another) whose results are
// evaluated on other cores while the next batch is made. draw(first, m, slot) makes batch
// [first, first + m) into slot 0 or 1 on the caller's thread; evaluate(slot, m) then runs on a thread
// of its own (it may use parallelfor) while the next batch is drawn into the other slot; tally(slot,
// m) takes its results on the caller's thread, in batch order, once it has ended. A fault of either
// reaches the caller after the evaluation under way has ended.
template <class Draw, class Evaluate, class Tally>
void pipelinedbatches(std::int64_t total, std::int64_t batch, Draw draw, Evaluate evaluate, Tally tally) {
  if (total <= 0 || batch <= 0) return;
  std::thread evaluator;
  std::exception_ptr fault;
  std::int64_t evaluating = 0;  // the size of the batch being evaluated
  int evaluatingslot = 0;
  auto collect = [&] {
    if (evaluator.joinable()) evaluator.join();
    if (fault) std::rethrow_exception(fault);
    if (evaluating > 0) tally(evaluatingslot, evaluating);
    evaluating = 0;
  };
  try {
    int slot = 0;
    for (std::int64_t first = 0; first < total; first += batch, slot ^= 1) {
      const std::int64_t m = std::min(batch, total - first);
      draw(first, m, slot);
      collect();
      evaluating = m;
      evaluatingslot = slot;
      evaluator = std::thread([&evaluate, &fault, slot, m] {
        try {
          evaluate(slot, m);
        } catch (...) {
          fault = std::current_exception();
        }
      });
    }
    collect();
  } catch (...) {
    if (evaluator.joinable()) evaluator.join();
    throw;
  }
}

}  // namespace lumo
